// What the toolkit's controls (menu bar, tab control, status bar, toolbar)
// share: class registration, an owned font, text measuring, the divider,
// tooltips, custom-draw notices, jMemAlloc arrays and 32-bit DIB sections.
#ifndef VARNIC_CONTROL_INTERNAL_H
#define VARNIC_CONTROL_INTERNAL_H

#include "varnic_internal.h"
#include <commctrl.h>
#include "text_field.h"
#include <functional>

// Control skeleton shared by the toolkit's controls: the class registered
// once per process, a font owned by the control and made from the captured
// metrics when none was given.
bool ControlRegisterClass(const char *name, WNDPROC proc, HINSTANCE instance, bool *registered);
// The class registered at the first call, then the window; NULL on failure.
HWND ControlCreateWindow(const char *className, WNDPROC proc, bool *registered, DWORD exStyle,
                         DWORD style, int x, int y, int width, int height, HWND parent, UINT id,
                         HINSTANCE instance);
// WM_SETFONT, WM_GETFONT and CWM_GETDESIGN, which every control answers
// alike from its font and private copy: true when the message was one.
bool ControlCommonMessage(UINT message, WPARAM wParam, LPARAM lParam, HFONT *font, HREGS copy,
                          LRESULT *result);
// A tooltip's request for a tool's text goes on to the parent unchanged.
void ControlForwardTooltipNotice(HWND control, WPARAM wParam, LPARAM lParam);
HFONT ControlFont(HFONT *font, const LOGFONTA *face);
void ControlSetFont(HFONT *font, HFONT given);
// Size of a text drawn with DrawText and DT_CALCRECT | flags in the font.
SIZE ControlMeasureText(HWND window, HFONT font, const char *text, UINT flags);
// The divider of the status bar and the toolbar: the top row darkened by
// 30 %, the second lightened by 50 %.
void ControlPaintDivider(HDC dc, const RECT *client, COLORREF color);
// Tooltips of the tab control and the toolbar: every tool of the control
// gets an empty rectangle, then each item its rectangle (added with the
// text by callback when the tool is new).
HWND ControlTooltipCreate(HWND owner, HINSTANCE instance);
void ControlTooltipClear(HWND tooltip);
void ControlTooltipSet(HWND tooltip, HWND control, UINT_PTR id, const RECT *rect,
                       HINSTANCE instance);
// Frees a jMemAlloc block unless it is NULL (which jMemFree reports) and
// forgets it.
template <class T>
void FreeBlock(T *&block) {
  if (block) jMemFree((void *)block);
  block = nullptr;
}

// A zero-filled jMemAlloc block of count elements of size bytes; NULL when
// count is not positive or the block would pass 2 GB.
void *ArrayAlloc(long long count, size_t size);

// A 32-bit top-down DIB section (NULL on failure) and its pixels.
HBITMAP CreateDib32(HDC dc, int width, int height, uint32_t **bits);

// A 32-bit top-down DIB section selected into a memory context of its own.
struct DibImage {
  HDC dc = NULL;
  HBITMAP bitmap = NULL;
  HGDIOBJ old = NULL;
  uint32_t *bits = nullptr;
  int width = 0, height = 0;
  DibImage(HDC like, int w, int h) {
    if (w <= 0 || h <= 0) return;
    dc = CreateCompatibleDC(like);
    if (dc) bitmap = CreateDib32(dc, w, h, &bits);
    if (bitmap) {
      old = SelectObject(dc, bitmap);
      width = w;
      height = h;
    } else {
      bits = nullptr;
    }
  }
  ~DibImage() {
    if (old) SelectObject(dc, old);
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
  }
  DibImage(const DibImage &) = delete;
  DibImage &operator=(const DibImage &) = delete;
  bool ok() const { return bits != nullptr; }
};

// Draws an image greyed at (x, y): draw(target, left, top) paints it once
// over black and once over white, which tells each pixel's cover; covered
// pixels become light greys of their brightness over what dc shows.
void DrawGreyed(HDC dc, int x, int y, int width, int height,
                const std::function<void(HDC, int, int)> &draw);

// NM_CUSTOMDRAW post-paint notices of a control to its parent.
void ControlCustomDraw(HWND control, DWORD stage, HDC dc, const RECT *rect, DWORD_PTR item,
                       UINT itemState);

#endif
