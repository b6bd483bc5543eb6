// The bitmap button control. Its state record lives on the window property
// BMPBTN_DATA_PROP from WM_CREATE to WM_DESTROY; the window region made from
// the normal image belongs to the window once it is applied. Images the
// button loaded from resources are freed with the window; the caller's
// images are never touched.
#include "bmp_button.h"

#include <stdint.h>
#include <string.h>

#include <new>
#include <vector>

#include "dib_section.h"
#include "no_throw.h"
#include "scoped_handle.h"
#include "window_layer.h"

namespace {

// A child window class driven by BmpButtonWndProc, with one heap record per window shared by the
// messages and the exported calls. WM_CREATE makes the record, and later messages and calls look
// it up by window handle. Pixels go from a bitmap through ReadPixels32 to MakeRegion, and
// ApplyNormalImage gives the resulting region to the window. Mouse messages change hover and
// state, ShownImage turns those two into an image, and painting copies it. BmpButtonCreate depends
// on its order: load the images, find the mask colour, make the window, hand over ownership, then
// apply mask, images and options.
const WindowSlot kStateSlot = WindowSlot::Property(BMPBTN_DATA_PROP);

// The module holding this code: it registers the class and holds the
// resources (the program itself when linked into a program).
HINSTANCE CodeModule() {
  HMODULE module = NULL;
  // FROM_ADDRESS makes the second argument an address inside the module instead of a name. The
  // reference count stays as it is, so the handle must not be passed to FreeLibrary.
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(&CodeModule), &module))
    return GetModuleHandleA(NULL);
  return module;
}

BmpButtonState *StateOf(HWND window) {
  if (!window || !IsWindow(window)) return nullptr;
  return WindowState<BmpButtonState>(window, kStateSlot);
}

// A handle to another kind of GDI object, such as a pen or a region, fails here as well as NULL.
bool IsBitmap(HBITMAP bitmap) { return bitmap && GetObjectType(bitmap) == OBJ_BITMAP; }

// The bitmap's pixels as 32-bit top-down rows (blue, green, red, unused).
bool ReadPixels32(HBITMAP bitmap, int *width, int *height, std::vector<uint32_t> *pixels) {
  BITMAP bm;
  if (!IsBitmap(bitmap) || GetObjectA(bitmap, sizeof bm, &bm) != (int)sizeof bm) return false;
  if (bm.bmWidth <= 0 || bm.bmHeight <= 0) return false;
  // resize can throw, so callers reach this function through NoThrow.
  pixels->resize((size_t)bm.bmWidth * (size_t)bm.bmHeight);
  BITMAPINFO info;
  // The negative height set by Dib32Header makes row 0 the top line, whichever way up the source
  // is stored.
  Dib32Header(&info, bm.bmWidth, bm.bmHeight);
  ScopedMemoryDC dc(CreateCompatibleDC(NULL));
  if (!dc) return false;
  if (GetDIBits(dc.get(), bitmap, 0, bm.bmHeight, pixels->data(), &info, DIB_RGB_COLORS) != bm.bmHeight)
    return false;
  *width = bm.bmWidth;
  *height = bm.bmHeight;
  return true;
}

// The pixel has blue in its low byte and COLORREF has red there, so the outer bytes change places:
// 0x00FF8000 (red 255, green 128, blue 0) becomes 0x000080FF.
COLORREF PixelColor(uint32_t bgrx) { return RGB((bgrx >> 16) & 0xFF, (bgrx >> 8) & 0xFF, bgrx & 0xFF); }

// Scans each row for stretches without the mask colour and turns each into a rectangle one pixel
// high, right and bottom exclusive. If row 3 holds mask, mask, A, B, mask, C, it yields {2, 3, 4,
// 4} and {5, 3, 6, 4}.
HRGN MakeRegion(HBITMAP bitmap, COLORREF maskColor) {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  if (!ReadPixels32(bitmap, &width, &height, &pixels)) return NULL;
  // PixelColor gives a zero top byte, so a mask with high bits set would match no pixel.
  maskColor &= 0xFFFFFF;
  std::vector<RECT> runs;
  for (int y = 0; y < height; ++y) {
    const uint32_t *row = pixels.data() + (size_t)y * width;
    for (int x = 0; x < width;) {
      if (PixelColor(row[x]) == maskColor) {
        ++x;
        continue;
      }
      int left = x;
      while (x < width && PixelColor(row[x]) != maskColor) ++x;
      runs.push_back(RECT{left, y, x, y + 1});
    }
  }
  // The pixels are no longer needed, and the rectangles are about to be copied into a second
  // buffer.
  pixels.clear();
  pixels.shrink_to_fit();
  // RGNDATA: the header, then the rectangles.
  std::vector<uint8_t> data(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
  RGNDATAHEADER header = {};
  header.dwSize = sizeof header;
  header.iType = RDH_RECTANGLES;
  header.nCount = (DWORD)runs.size();
  header.nRgnSize = (DWORD)(runs.size() * sizeof(RECT));
  header.rcBound = RECT{0, 0, width, height};
  memcpy(data.data(), &header, sizeof header);
  // An image entirely in the mask colour has no runs, and only the header is passed on.
  if (!runs.empty()) memcpy(data.data() + sizeof header, runs.data(), runs.size() * sizeof(RECT));
  return ExtCreateRegion(NULL, (DWORD)data.size(), reinterpret_cast<const RGNDATA *>(data.data()));
}

// State outranks hover: a disabled, pressed or latched button looks the same with or without the
// mouse over it. Latched shares the pressed image.
HBITMAP ShownImage(const BmpButtonState *s) {
  if (s->state == BMPBTN_DISABLED) return s->images[BMPBTN_IMAGE_DISABLED];
  if (s->state == BMPBTN_PRESSED || s->state == BMPBTN_LATCHED) return s->images[BMPBTN_IMAGE_PRESSED];
  return s->images[s->hover ? BMPBTN_IMAGE_HOVER : BMPBTN_IMAGE_NORMAL];
}

// FALSE leaves the background unerased, and UpdateWindow sends WM_PAINT before returning, so the
// caller sees the new look at once.
void Repaint(HWND window) {
  InvalidateRect(window, NULL, FALSE);
  UpdateWindow(window);
}

// Makes the region of the normal image, hands it to the window and sizes
// the window to the image. False with nothing changed when the image cannot
// be read or the region cannot be made.
bool ApplyNormalImage(HWND window, BmpButtonState *s, HBITMAP image) {
  BITMAP bm;
  if (!IsBitmap(image) || GetObjectA(image, sizeof bm, &bm) != (int)sizeof bm) return false;
  // The scoped handle deletes the region if SetWindowRgn refuses it; after success the window owns
  // it, so release() must follow.
  ScopedGdi<HRGN> region(NoThrow<HRGN>(NULL, [&] { return MakeRegion(image, s->maskColor); }));
  if (!region) return false;
  if (!SetWindowRgn(window, region.get(), TRUE)) return false;
  s->region = region.release();  // the window's now; it frees the previous one
  s->images[BMPBTN_IMAGE_NORMAL] = image;
  // Position comes from the record, so an image of another size keeps the top-left corner where it
  // is.
  SetWindowPos(window, NULL, s->x, s->y, bm.bmWidth, bm.bmHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

// Goes by owned, not images, because BmpButtonSetImage can put a caller's bitmap in images. A
// loaded bitmap replaced that way stays in owned until the window goes.
void FreeOwnedImages(BmpButtonState *s) {
  for (int i = 0; i < 4; ++i) {
    if (!s->owned[i]) continue;
    for (int j = i + 1; j < 4; ++j)
      if (s->owned[j] == s->owned[i]) s->owned[j] = NULL;  // each handle once
    DeleteObject(s->owned[i]);
    s->owned[i] = NULL;
  }
}

// Posting, unlike sending, lets the current message finish first, so a parent that destroys the
// button in response does not free the record while it is in use.
void PostToParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND parent = GetParent(window);
  if (parent) PostMessageA(parent, message, wParam, lParam);
}

// Returning -1 makes CreateWindowExA fail with NULL. The record goes onto the window last, after
// the normal image has been applied.
LRESULT OnCreate(HWND window, const CREATESTRUCTA *create) {
  HBITMAP normal = static_cast<HBITMAP>(create->lpCreateParams);
  BmpButtonState *s = new (std::nothrow) BmpButtonState();
  if (!s) return -1;
  // For a child window hMenu carries the control id.
  s->id = (UINT)(UINT_PTR)create->hMenu;
  s->x = create->x;
  s->y = create->y;
  // Slots that are not set later go on showing the normal image.
  for (HBITMAP &image : s->images) image = normal;
  // A starting value: BmpButtonCreate replaces it through BmpButtonSetMaskColor, so it lasts only
  // for windows made directly from the class.
  s->maskColor = RGB(0, 0, 255);
  if (!ApplyNormalImage(window, s, normal) || !WindowStateSet(window, kStateSlot, s)) {
    delete s;
    return -1;
  }
  return 0;
}

// Copies the shown image to (0, 0) in its own size; an empty slot paints
// nothing.
void DrawImage(HDC dc, const BmpButtonState *s) {
  HBITMAP image = ShownImage(s);
  BITMAP bm;
  if (!IsBitmap(image) || GetObjectA(image, sizeof bm, &bm) != (int)sizeof bm) return;
  ScopedMemoryDC source(CreateCompatibleDC(dc));
  if (!source) return;
  // Declared after the DC, so it is undone first and the bitmap is out of the DC before the DC is
  // deleted.
  ScopedSelect keep(source.get(), image);
  BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, source.get(), 0, 0, SRCCOPY);
}

void OnPaint(HWND window, const BmpButtonState *s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (!dc) return;
  // DrawImage may return early without drawing, but EndPaint still runs to match BeginPaint.
  DrawImage(dc, s);
  EndPaint(window, &ps);
}

}  // namespace

extern "C" LRESULT CALLBACK BmpButtonWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) return OnCreate(window, reinterpret_cast<const CREATESTRUCTA *>(lParam));
  BmpButtonState *s = WindowState<BmpButtonState>(window, kStateSlot);
  // Messages that come before WM_CREATE or after WM_DESTROY find no record and get default
  // handling.
  if (!s) return DefWindowProcA(window, message, wParam, lParam);
  const bool forward = (s->options & BMPBTN_FORWARD_MOUSE) != 0;
  switch (message) {
    case WM_PAINT:
      OnPaint(window, s);
      return 0;
    case WM_PRINTCLIENT:
      if (wParam) DrawImage(reinterpret_cast<HDC>(wParam), s);
      return 0;
    case WM_MOUSEMOVE:
      // Only the first move after entering gets here. A TrackMouseEvent request ends with the
      // WM_MOUSELEAVE it delivers, which clears hover, so the next entry asks again.
      if (!s->hover) {
        s->hover = 1;
        TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, window, 0};
        TrackMouseEvent(&track);
        Repaint(window);
      } else {
        SetCursor(LoadCursorA(NULL, (LPCSTR)IDC_HAND));
      }
      // lParam is passed on unchanged, so the parent receives coordinates relative to the button's
      // client area.
      if (forward) PostToParent(window, WM_MOUSEMOVE, wParam, lParam);
      break;
    case WM_MOUSELEAVE:
      s->hover = 0;
      // Latched and disabled are left alone here; only an unfinished press is dropped.
      if (s->state == BMPBTN_PRESSED) {
        SetCursor(LoadCursorA(NULL, (LPCSTR)IDC_ARROW));
        s->state = BMPBTN_NORMAL;  // a press released outside is no click
      }
      Repaint(window);
      if (forward) PostToParent(window, WM_NCMOUSEMOVE, wParam, lParam);
      break;
    case WM_NCMOUSEMOVE:
      if (forward) PostToParent(window, WM_NCMOUSEMOVE, wParam, lParam);
      break;
    case WM_LBUTTONDOWN:
      // Latched and disabled buttons do not take the pressed state.
      if (s->state == BMPBTN_NORMAL) {
        s->state = BMPBTN_PRESSED;
        Repaint(window);
      }
      break;
    case WM_LBUTTONUP:
      // A click needs a press that began on the button and was not cancelled by leaving it. A
      // latched button reports the click and stays latched, while a disabled one reports nothing.
      if (s->state == BMPBTN_PRESSED) {
        s->state = BMPBTN_NORMAL;
        Repaint(window);
        PostToParent(window, WM_COMMAND, (WPARAM)s->id, 0);
      } else if (s->state == BMPBTN_LATCHED) {
        PostToParent(window, WM_COMMAND, (WPARAM)s->id, 0);
      }
      break;
    case WM_MOVE:
      // The cast to short keeps negative positions: a low word of 0xFFFB becomes -5, not 65531.
      s->x = (short)LOWORD(lParam);
      s->y = (short)HIWORD(lParam);
      return 0;
    case WM_DESTROY:
      // The property is removed first, so no later message can find the record once it is deleted.
      WindowStateTake(window, kStateSlot);
      FreeOwnedImages(s);  // also when the parent takes the button down
      delete s;
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

extern "C" ATOM BmpButtonRegisterClass(const char *className) {
  const HINSTANCE module = CodeModule();
  WindowClassInfo info;
  info.name = className ? className : BMPBTN_CLASS_NAME;
  info.proc = BmpButtonWndProc;
  info.style = 0;
  // The atom of a class registered now; 0 when it was there already.
  WNDCLASSEXA known = {};
  known.cbSize = sizeof known;
  // Finding the class already registered is the usual case from the second button on, so
  // BmpButtonCreate ignores the 0 and goes on.
  if (GetClassInfoExA(module, info.name, &known) || !WindowRegisterClass(module, info)) return 0;
  return (ATOM)GetClassInfoExA(module, info.name, &known);
}

extern "C" HRGN BmpButtonMakeRegion(HBITMAP bitmap, COLORREF maskColor) {
  return NoThrow<HRGN>(NULL, [&] { return MakeRegion(bitmap, maskColor); });
}

extern "C" HWND BmpButtonCreate(HWND parent, UINT id, int x, int y, HBITMAP normal, HBITMAP hover, HBITMAP pressed,
                                HBITMAP disabled, DWORD maskWord, DWORD options) {
  if (!parent || !IsWindow(parent)) return NULL;
  // The order must match the BMPBTN_IMAGE_ slot numbers.
  HBITMAP images[4] = {normal, hover, pressed, disabled};
  const bool fromResources = (maskWord & BMPBTN_FROM_RESOURCES) != 0;
  // Kept apart from images so that cleanup deletes only what was loaded here, never the caller's
  // bitmaps.
  HBITMAP loaded[4] = {};
  auto freeLoaded = [&] {
    for (HBITMAP &b : loaded)
      if (b) DeleteObject(b), b = NULL;
  };
  if (fromResources) {
    HINSTANCE module = CodeModule();
    for (int i = 0; i < 4; ++i) {
      // NULL means no image was given; that slot falls back to the normal image, except slot 0,
      // which the IsBitmap check below rejects.
      if (!images[i]) continue;
      loaded[i] = LoadBitmapA(module, reinterpret_cast<LPCSTR>(images[i]));
      if (!loaded[i]) {
        freeLoaded();
        return NULL;
      }
      images[i] = loaded[i];
    }
  }
  if (!IsBitmap(images[0])) {
    freeLoaded();
    return NULL;
  }
  // The flags lie above the colour bits: 0x0800FFFF asks for resources and masks yellow, 0x00FFFF.
  COLORREF mask = maskWord & 0xFFFFFF;
  if (maskWord & BMPBTN_MASK_TOPLEFT) {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    if (!NoThrow(false, [&] { return ReadPixels32(images[0], &width, &height, &pixels); })) {
      freeLoaded();
      return NULL;
    }
    // Rows are top-down, so element 0 is the top-left pixel. It exists because ReadPixels32
    // rejects empty sizes.
    mask = PixelColor(pixels[0]);
  }
  BmpButtonRegisterClass(NULL);
  // Width and height start at 0 because OnCreate sizes the window to the image passed as the last
  // argument.
  HWND button = CreateWindowExA(0, BMPBTN_CLASS_NAME, "", WS_CHILD | WS_VISIBLE, x, y, 0, 0, parent,
                                (HMENU)(UINT_PTR)id, CodeModule(), images[0]);
  if (!button) {
    freeLoaded();
    return NULL;
  }
  BmpButtonState *s = StateOf(button);
  if (!s) {  // a class of that name that is not this control
    DestroyWindow(button);
    freeLoaded();
    return NULL;
  }
  // Past this block, failure must go through DestroyWindow, whose WM_DESTROY frees the images;
  // calling freeLoaded as well would delete them twice.
  if (fromResources) {
    // Owned from here on: freed with the window whatever happens next.
    memcpy(s->owned, loaded, sizeof loaded);
    s->ownsImages = 1;
  }
  // WM_CREATE shaped the window with the starting mask colour, so the region is made again with
  // the requested one.
  if (!BmpButtonSetMaskColor(button, mask)) {
    DestroyWindow(button);
    return NULL;
  }
  for (int i = 1; i < 4; ++i)
    if (images[i]) BmpButtonSetImage(button, i, images[i]);
  // The record starts zeroed, so no mouse messages are forwarded to the parent until setup reaches
  // this point.
  s->options = options;
  ShowWindow(button, SW_SHOWNA);
  UpdateWindow(button);
  return button;
}

extern "C" int BmpButtonDestroy(HWND button) {
  // DestroyWindow works only on the thread that created the button.
  if (StateOf(button)) DestroyWindow(button);  // owned images go with the window
  return 1;
}

extern "C" int BmpButtonGetState(HWND button) {
  BmpButtonState *s = StateOf(button);
  return s ? s->state : -1;
}

extern "C" int BmpButtonSetState(HWND button, int state, int redraw) {
  BmpButtonState *s = StateOf(button);
  if (!s) return -1;
  int previous = s->state;
  if (state >= BMPBTN_NORMAL && state <= BMPBTN_DISABLED) s->state = state;
  // Only the exact value 1 repaints; other nonzero values do not.
  if (redraw == 1) Repaint(button);
  return previous;
}

extern "C" int BmpButtonSetImage(HWND button, int slot, HBITMAP image) {
  BmpButtonState *s = StateOf(button);
  if (!s || slot < 0 || slot > 3) return 0;
  if (slot == BMPBTN_IMAGE_NORMAL) {
    if (!ApplyNormalImage(button, s, image)) return 0;
  } else {
    // Stored without a check, since DrawImage tests the handle at each paint. The button does not
    // take ownership, so the caller must keep the bitmap alive while it is in the slot.
    s->images[slot] = image;
  }
  Repaint(button);
  return 1;
}

extern "C" int BmpButtonSetMaskColor(HWND button, COLORREF color) {
  BmpButtonState *s = StateOf(button);
  if (!s) return 0;
  COLORREF previous = s->maskColor;
  // ApplyNormalImage reads the colour from the record, so it is stored first and put back if the
  // region fails.
  s->maskColor = color & 0xFFFFFF;
  if (!ApplyNormalImage(button, s, s->images[BMPBTN_IMAGE_NORMAL])) {
    s->maskColor = previous;
    return 0;
  }
  Repaint(button);
  return 1;
}

extern "C" HBITMAP BmpButtonCutImage(HBITMAP source, int x, int y, int width, int height) {
  return NoThrow<HBITMAP>(NULL, [&]() -> HBITMAP {
    BITMAP bm;
    if (!IsBitmap(source) || GetObjectA(source, sizeof bm, &bm) != (int)sizeof bm) return NULL;
    if (x < 0 || y < 0 || x >= bm.bmWidth || y >= bm.bmHeight || width <= 0 || height <= 0) return NULL;
    // Subtracting from the source size avoids the overflow x + width could cause. With a source
    // 100 wide, x = 80 and width = 50, the cut is 20 wide.
    if (width > bm.bmWidth - x) width = bm.bmWidth - x;
    if (height > bm.bmHeight - y) height = bm.bmHeight - y;
    ScopedMemoryDC sourceDC(CreateCompatibleDC(NULL));
    ScopedMemoryDC cutDC(CreateCompatibleDC(NULL));
    if (!sourceDC || !cutDC) return NULL;
    // The header (and for 1, 4 and 8 bits the colour table) of the source.
    std::vector<uint8_t> infoBytes(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    BITMAPINFO *info = reinterpret_cast<BITMAPINFO *>(infoBytes.data());
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = bm.bmWidth;
    info->bmiHeader.biHeight = bm.bmHeight;
    info->bmiHeader.biPlanes = bm.bmPlanes;
    info->bmiHeader.biBitCount = bm.bmBitsPixel;
    info->bmiHeader.biCompression = BI_RGB;
    // With no pixel buffer, GetDIBits only fills in the header and the colour table behind it,
    // which is why infoBytes has room for 256 entries.
    if (bm.bmBitsPixel <= 8) GetDIBits(sourceDC.get(), source, 0, 0, NULL, info, DIB_RGB_COLORS);
    // GetDIBits may have rewritten header fields, so they are set again, now with the size of the
    // cut.
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;
    info->bmiHeader.biPlanes = bm.bmPlanes;
    info->bmiHeader.biBitCount = bm.bmBitsPixel;
    info->bmiHeader.biCompression = BI_RGB;
    info->bmiHeader.biSizeImage = 0;
    void *bits = nullptr;
    ScopedGdi<HBITMAP> cut(CreateDIBSection(cutDC.get(), info, DIB_RGB_COLORS, &bits, NULL, 0));
    if (!cut || !bits) return NULL;
    {
      // The inner scope takes both bitmaps out of their DCs before the result is released; a
      // bitmap still selected could not be selected into the caller's DC.
      ScopedSelect keepSource(sourceDC.get(), source);
      ScopedSelect keepCut(cutDC.get(), cut.get());
      if (!BitBlt(cutDC.get(), 0, 0, width, height, sourceDC.get(), x, y, SRCCOPY)) return NULL;
    }
    return cut.release();
  });
}
