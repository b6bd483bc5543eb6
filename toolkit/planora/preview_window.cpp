// The preview window: class registration, creation with its default state,
// and the window procedure, which answers only painting and destruction.
#include "preview_internal.h"
#include "window_layer.h"

namespace {

HINSTANCE gModule = NULL;   // written by the entry only

#if PREVIEW_SMALL
// The layout follows from the client size, so a change of width or height must repaint the whole
// window and not just the uncovered strip.
const UINT kClassStyle = CS_HREDRAW | CS_VREDRAW;
#else
const UINT kClassStyle = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
#endif

const int kLabelFontHeight = 10;

// The list owns its bitmaps and their turned versions, so these go before the storage that holds
// their handles. Unlike FreeList, this needs a non-null list.
void FreeBitmapList(BitmapList *list) {
  for (int32_t i = 0; i < list->count; ++i) {
    if (list->items[i].bitmap) DeleteObject(list->items[i].bitmap);
    FreeTurnedImages(list->items[i]);
  }
  ListFree(*list);
  jMemFree(list);
}

template <class T>
void FreeList(PreviewList<T> *list) {
  if (!list) return;
  ListFree(*list);
  jMemFree(list);
}

void DestroyState(HWND window, PreviewState *s) {
  // The state is detached before it is freed, because messages such as WM_NCDESTROY still reach
  // PreviewProc after WM_DESTROY and look it up again.
  WindowStateTake(window, WindowSlot::Property(PREVIEW_PROP_NAME));
  if (s->bitmaps) FreeBitmapList(s->bitmaps);
  FreeList(s->xGuides);
  FreeList(s->yGuides);
  FreeList(s->frames);
  if (s->labelFont) DeleteObject(s->labelFont);
  jMemFree(s);
}

// Composes everything in a memory bitmap and copies it over in one go, which avoids flicker. With
// an empty client area or no buffer nothing is drawn, but EndPaint still runs, since BeginPaint
// must be paired with it.
void PaintWindow(HWND window, PreviewState *s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(window, &client);
  int width = client.right - client.left, height = client.bottom - client.top;
  HDC memory = width > 0 && height > 0 ? CreateCompatibleDC(dc) : NULL;
  HBITMAP buffer = memory ? CreateCompatibleBitmap(dc, width, height) : NULL;
  if (buffer) {
    HGDIOBJ old = SelectObject(memory, buffer);
    HBRUSH fill = CreateSolidBrush(s->windowFillColor);
    // This colour stays visible in the corner between the rulers, which neither covers: with both
    // at the default depth of 15, a square of 15 by 15 pixels.
    FillRect(memory, &client, fill);
    DeleteObject(fill);
    RECT area;
    // Recording is on here, so the ruler rectangles and the drawing area kept in the state
    // describe what the window shows.
    PaintLayers(s, memory, client, true, &area);
    s->scopingRect = area;
    BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(buffer);
  }
  if (memory) DeleteDC(memory);
  EndPaint(window, &ps);
}

// Messages sent while the window is being created arrive before its state is attached and take the
// default path, as they do for a window left without state.
LRESULT CALLBACK PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  PreviewState *s = PreviewFind(window);
  if (s && message == WM_PAINT) {
    PaintWindow(window, s);
    return 0;
  }
  if (s && message == WM_DESTROY) {
    DestroyState(window, s);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Colours are COLORREF values, with blue in the high byte: 0x993333 is a blue and 0x0033CC an
// orange red. The frame opacity runs from 0 to 255, so 150 is about 59 percent.
void SetDefaults(PreviewState *s) {
  s->backgroundColor = 0x666666;
  s->domainFillColor = 0xFFFFFF;
  s->domainEdgeColor = 0x333333;
  s->domainEdgeStyle = PS_DOT;
  s->guideFlag = 1;
  s->markerColor = 0x993333;
  s->guideColor = 0xCC9933;
  s->guideStyle = PS_SOLID;
  s->markerAlong = 7;
  s->markerAcross = 7;
  s->frameFillColor = 0x0033CC;
  s->frameEdgeColor = 0x0033CC;
  s->frameOpacity = 150;
  s->rulerFlag = 1;
  s->rulerDepth = 15;
  s->labelFont = PreviewCreateLabelFont(kLabelFontHeight);
  s->rulerLineColor = 0x222222;
  s->rulerFillColor = 0xCCCCCC;
  s->windowFillColor = 0xDDDDDD;
  s->shortTick = 4;
}

}  // namespace

// The window starts at zero size, so the caller has to size it before anything shows. The state is
// a window property and can only be attached once the window exists.
HWND CreatePreview(DWORD exStyle, DWORD style, HWND parent, int id, HINSTANCE instance) {
  WindowClassInfo info;
  info.name = PREVIEW_CLASS_NAME;
  info.proc = PreviewProc;
  info.style = kClassStyle;
  if (!WindowRegisterClass(instance, info)) return NULL;
  HWND window = CreateWindowExA(exStyle, PREVIEW_CLASS_NAME, "", style, 0, 0, 0, 0, parent,
                                (HMENU)(INT_PTR)id, instance, NULL);
  if (!window) return NULL;
  PreviewState *s = (PreviewState *)jMemAlloc(sizeof(PreviewState));
  if (!s) return window;  // a window without state: it paints nothing of its own
  SetDefaults(s);
  // If attaching fails, nothing else refers to the state, so it is released here with its font.
  // The window is still returned and lookups find no state for it.
  if (!WindowStateSet(window, WindowSlot::Property(PREVIEW_PROP_NAME), s)) {
    if (s->labelFont) DeleteObject(s->labelFont);
    jMemFree(s);
  }
  return window;
}

PreviewState *PreviewFind(HWND window) {
  return WindowState<PreviewState>(window, PREVIEW_PROP_NAME);
}

// Labels hold only digits, '-' and 'm': the ANSI character set keeps the
// face itself under a double-byte system code page, where the default set
// would be mapped to another face.
HFONT PreviewCreateLabelFont(int height) {
  // A positive height asks for the cell height, not the character height. The caller owns the
  // font.
  return CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
}

#if !PREVIEW_SMALL
extern "C" HWND jCreatePreviewWindowEx(DWORD exStyle, DWORD style, HWND parent, int id, HINSTANCE instance) {
  // WS_CHILD is forced because CreateWindowEx reads its menu argument as a child id only for child
  // windows.
  return CreatePreview(exStyle, style | WS_CHILD, parent, id, instance);
}

// Paints straight into the caller's DC without recording, so the stored ruler and area rectangles
// keep describing the window. The window fill is not painted, so the corner between the rulers
// keeps what the DC held.
extern "C" int jPreviewDrawBuffer(HWND window, HDC dc) {
  PreviewState *s = PreviewFind(window);
  if (!s || !dc) return 0;
  RECT client, area;
  GetClientRect(window, &client);
  PaintLayers(s, dc, client, false, &area);
  return 1;
}
#endif

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) gModule = instance;
  return TRUE;
}
