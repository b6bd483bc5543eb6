// The small drawing, tooltip and memory helpers of the toolkit's controls
// and the font each control owns.
#include "control_internal.h"
#include <string.h>

// Gives the controls shared ways to paint, hit-test, notify their parent, show tooltips and grow
// arrays. Painting takes two passes, the background inside BeginPaint and EndPaint and then the
// items on a second DC. A tooltip tool is found by its control and id, and it is moved or emptied,
// not removed. A font slot owns what it holds: ControlFont fills it on first use, and
// ControlSetFont deletes the font it replaces.
HFONT ControlFont(HFONT *font, const LOGFONTA *face) {
  if (!*font && face) *font = CreateFontIndirectA(face);
  return *font;
}

// Setting the handle already held deletes nothing, since the slot would otherwise keep a dead
// font. NULL empties the slot, after which ControlFont can create a font again.
void ControlSetFont(HFONT *font, HFONT given) {
  if (*font && *font != given) DeleteObject(*font);
  *font = given;
}

SIZE ControlMeasureText(HWND window, HFONT font, const char *text, UINT flags) {
  SIZE size = {0, 0};
  if (!text || !*text) return size;
  HDC dc = GetDC(window);
  if (!dc) return size;
  HGDIOBJ old = font ? SelectObject(dc, font) : NULL;
  RECT r = {0, 0, 0, 0};
  // DT_CALCRECT sizes the rectangle to the text and draws nothing.
  DrawTextA(dc, text, -1, &r, DT_CALCRECT | flags);
  if (old) SelectObject(dc, old);
  ReleaseDC(window, dc);
  size.cx = r.right - r.left;
  size.cy = r.bottom - r.top;
  return size;
}

void ControlDrawText(HDC dc, HFONT font, const char *text, RECT *rect, COLORREF color, UINT flags) {
  HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, color);
  SetBkMode(dc, TRANSPARENT);
  DrawTextA(dc, text, -1, rect, flags);
  SelectObject(dc, old);
}

void ControlPaint(HWND window, const RECT *items, int count, bool exclude, bool postPaint,
                  const std::function<void(HDC, const RECT *)> &background,
                  const std::function<void(HDC, const RECT *)> &item) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(window, &client);
  // Cutting the items out of the clip keeps the background from painting over them, so their old
  // pixels stay until the second pass replaces them.
  for (int i = 0; exclude && i < count; ++i) {
    const RECT &r = items[i];
    if (!IsRectEmpty(&r)) ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
  }
  background(dc, &client);
  if (postPaint) ControlCustomDraw(window, CDDS_POSTPAINT, dc, &client, 0, 0);
  // The update rectangle is kept for the second pass, because a DC from GetDC is not clipped to
  // the update region as BeginPaint's is.
  RECT update = ps.rcPaint;
  EndPaint(window, &ps);
  HDC wdc = GetDC(window);
  if (!wdc) return;
  item(wdc, &update);
  ReleaseDC(window, wdc);
}

// The first match wins where rectangles overlap. Right and bottom edges lie outside, so with
// neighbours 0-80 and 80-160 a point at x = 80 hits the second. A null array gives -1.
int ControlItemAt(const RECT *rects, int count, POINT p) {
  for (int i = 0; rects && i < count; ++i)
    if (PtInRect(&rects[i], p)) return i;
  return -1;
}

void ControlHoldCapture(HWND window, bool hold) {
  if (hold) {
    if (GetCapture() != window) SetCapture(window);
  } else if (GetCapture() == window) {
    ReleaseCapture();
  }
}

LRESULT ControlNotify(HWND window, UINT code) {
  NMHDR header = {window, (UINT_PTR)GetDlgCtrlID(window), code};
  return SendMessageA(GetParent(window), WM_NOTIFY, header.idFrom, (LPARAM)&header);
}

void ControlPaintDivider(HDC dc, const RECT *client, COLORREF color) {
  RECT row = {client->left, client->top, client->right, client->top + 1};
  FillColor(dc, &row, ColorDarken(color, 30.0f));
  OffsetRect(&row, 0, 1);
  FillColor(dc, &row, ColorLighten(color, 50.0f));
}

HWND ControlTooltipCreate(HWND owner, HINSTANCE instance) {
  return CreateWindowExA(0, TOOLTIPS_CLASSA, NULL, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, owner, NULL, instance, NULL);
}

// An empty rectangle contains no mouse position, so the tool stays silent but registered. A later
// ControlTooltipSet with the same control and id gives it a new rectangle.
void ControlTooltipClear(HWND tooltip) {
  if (!tooltip) return;
  int count = (int)SendMessageA(tooltip, TTM_GETTOOLCOUNT, 0, 0);
  for (int i = 0; i < count; ++i) {
    TOOLINFOA info = {};
    info.cbSize = sizeof info;
    if (!SendMessageA(tooltip, TTM_ENUMTOOLSA, i, (LPARAM)&info)) continue;
    SetRectEmpty(&info.rect);
    SendMessageA(tooltip, TTM_NEWTOOLRECTA, 0, (LPARAM)&info);
  }
}

void ControlTooltipSet(HWND tooltip, HWND control, UINT_PTR id, const RECT *rect,
                       HINSTANCE instance) {
  if (!tooltip) return;
  TOOLINFOA info = {};
  info.cbSize = sizeof info;
  info.hwnd = control;
  info.uId = id;
  // A tool that already exists is only moved, so repeated layouts add no duplicates.
  if (SendMessageA(tooltip, TTM_GETTOOLINFOA, 0, (LPARAM)&info)) {
    info.rect = *rect;
    SendMessageA(tooltip, TTM_NEWTOOLRECTA, 0, (LPARAM)&info);
    return;
  }
  memset(&info, 0, sizeof info);
  info.cbSize = sizeof info;
  info.uFlags = TTF_SUBCLASS;
  info.hwnd = control;
  info.uId = id;
  info.rect = *rect;
  info.hinst = instance;
  // The tooltip asks the control for the text when it needs it, with TTN_GETDISPINFO, so no string
  // has to be kept here.
  info.lpszText = LPSTR_TEXTCALLBACKA;
  SendMessageA(tooltip, TTM_ADDTOOLA, 0, (LPARAM)&info);
}

void ControlCustomDraw(HWND control, DWORD stage, HDC dc, const RECT *rect, DWORD_PTR item,
                       UINT itemState) {
  NMCUSTOMDRAW draw = {};
  draw.hdr.hwndFrom = control;
  draw.hdr.idFrom = (UINT_PTR)GetDlgCtrlID(control);
  draw.hdr.code = NM_CUSTOMDRAW;
  draw.dwDrawStage = stage;
  draw.hdc = dc;
  if (rect) draw.rc = *rect;
  draw.dwItemSpec = item;
  draw.uItemState = itemState;
  SendMessageA(GetParent(control), WM_NOTIFY, draw.hdr.idFrom, (LPARAM)&draw);
}

void *ArrayAlloc(long long count, size_t size) {
  // Dividing the limit avoids overflow in the product: at 16 bytes an element, the highest count
  // accepted is 134217727.
  if (count <= 0 || size == 0 || (unsigned long long)count > 0x7FFFFFFFull / size) return NULL;
  return jMemAlloc((DWORD)(count * size));
}

// Ensures room for one more element by doubling: with first = 8 the capacity runs 8, 16, 32. The
// old block is freed only once its contents are copied, so a failed allocation leaves the array as
// it was. Elements move as raw bytes and must tolerate that.
bool ArrayGrow(void **items, int32_t *capacity, int32_t count, size_t size, int32_t first) {
  if (count < *capacity) return true;
  long long grown = *capacity > 0 ? 2LL * *capacity : first;  // ArrayAlloc refuses past 2 GB
  void *block = ArrayAlloc(grown, size);
  if (!block) return false;
  if (count > 0 && *items) memcpy(block, *items, (size_t)count * size);
  if (*items) jMemFree(*items);
  *items = block;
  *capacity = (int32_t)grown;
  return true;
}

void FreePictureSet(HDC *dcs, HBITMAP *bitmaps, HGDIOBJ *olds, int count) {
  for (int i = 0; i < count; ++i) {
    if (dcs[i]) {
      // The original bitmap goes back in first, because GDI will not delete one that is still
      // selected into a DC.
      SelectObject(dcs[i], olds[i]);
      DeleteDC(dcs[i]);
    }
    if (bitmaps[i]) DeleteObject(bitmaps[i]);
    dcs[i] = NULL;
    bitmaps[i] = NULL;
    olds[i] = NULL;
  }
}

// Runs draw on black and on white, because the difference between the two results shows how opaque
// each pixel is without an alpha channel. The grey version is then blended over what dc already
// shows. If a bitmap cannot be made, dc stays unchanged.
void DrawGreyed(HDC dc, int x, int y, int width, int height,
                const std::function<void(HDC, int, int)> &draw) {
  DibImage onBlack(dc, width, height), onWhite(dc, width, height), shown(dc, width, height);
  if (!onBlack.ok() || !onWhite.ok() || !shown.ok()) return;
  const size_t count = (size_t)width * (size_t)height;
  for (size_t i = 0; i < count; ++i) {
    onBlack.bits[i] = 0;
    onWhite.bits[i] = 0xFFFFFF;
  }
  draw(onBlack.dc, 0, 0);
  draw(onWhite.dc, 0, 0);
  BitBlt(shown.dc, 0, 0, width, height, dc, x, y, SRCCOPY);
  // GDI may batch its calls, so they must finish before the bits are read directly.
  GdiFlush();
  for (size_t i = 0; i < count; ++i) {
    uint32_t black = onBlack.bits[i], white = onWhite.bits[i], &out = shown.bits[i];
    // Cover: 255 where both pictures agree, 0 where the image left them.
    int cover = 0, light = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      int b = (int)(black >> shift) & 255, w = (int)(white >> shift) & 255;
      cover += 255 - (w - b < 0 ? 0 : w - b);
    }
    cover /= 3;
    if (cover == 0) continue;
    // Brightness of the image's colour (black holds it premultiplied).
    int r = (int)(black >> 16) & 255, g = (int)(black >> 8) & 255, bl = (int)black & 255;
    // Scaling by 255 / cover undoes the premultiplication. With 100 on black and 227 on white in
    // each channel, cover is 128, light 199 and grey 227, and a destination value of 50 becomes
    // 138.
    light = (r * 299 + g * 587 + bl * 114) / 1000 * 255 / cover;
    // Halving lifts the greys into 128-255, so black turns mid-grey and white stays white.
    int grey = 128 + (light > 255 ? 255 : light) / 2;
    uint32_t mixed = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      int under = (int)(out >> shift) & 255;
      mixed |= (uint32_t)(under + (grey - under) * cover / 255) << shift;
    }
    out = mixed;
  }
  BitBlt(dc, x, y, width, height, shown.dc, 0, 0, SRCCOPY);
}
