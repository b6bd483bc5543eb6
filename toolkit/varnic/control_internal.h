// What the toolkit's controls (menu bar, tab control, status bar, toolbar)
// share beside their window base (control_base.h): an owned font, text
// measuring and drawing, the painting skeleton, the divider, tooltips,
// hot tracking, custom-draw notices and jMemAlloc arrays (their canvases
// are DibImage, dib_image.h).
#ifndef VARNIC_CONTROL_INTERNAL_H
#define VARNIC_CONTROL_INTERNAL_H

#include "control_base.h"
#include <commctrl.h>
#include "dib_image.h"
#include "text_field.h"
#include <functional>

// The control's font, made from face at the first use when none was given.
HFONT ControlFont(HFONT *font, const LOGFONTA *face);
void ControlSetFont(HFONT *font, HFONT given);
// Size of a text drawn with DrawText and DT_CALCRECT | flags in the font.
SIZE ControlMeasureText(HWND window, HFONT font, const char *text, UINT flags);
// A text drawn in the font and colour over what dc shows.
void ControlDrawText(HDC dc, HFONT font, const char *text, RECT *rect, COLORREF color, UINT flags);

// WM_PAINT of a control of items: background(dc, client) in the paint
// context (outside the non-empty item rectangles when exclude; followed by
// the CDDS_POSTPAINT notice when postPaint), then item(dc, update) on a
// window context after the paint ends.
void ControlPaint(HWND window, const RECT *items, int count, bool exclude, bool postPaint,
                  const std::function<void(HDC, const RECT *)> &background,
                  const std::function<void(HDC, const RECT *)> &item);

// SaveDC and the clip cut to clip (nothing without clip); restored at the end.
class ScopedClip {
 public:
  ScopedClip(HDC dc, const RECT *clip) : dc_(clip ? dc : NULL) {
    if (!dc_) return;
    saved_ = SaveDC(dc_);
    IntersectClipRect(dc_, clip->left, clip->top, clip->right, clip->bottom);
  }
  ~ScopedClip() {
    if (dc_) RestoreDC(dc_, saved_);
  }
  ScopedClip(const ScopedClip &) = delete;
  ScopedClip &operator=(const ScopedClip &) = delete;

 private:
  HDC dc_;
  int saved_ = 0;
};

// Mouse points and items: the point of a mouse message, the item whose
// rectangle holds it (-1 none), the capture held while an item is hot.
inline POINT ControlPoint(LPARAM lParam) { return POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)}; }
int ControlItemAt(const RECT *rects, int count, POINT p);
void ControlHoldCapture(HWND window, bool hold);
// A notice of only its header to the parent; its answer.
LRESULT ControlNotify(HWND window, UINT code);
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
// Room for one more of count elements: *items doubled (first when empty)
// with the count kept elements copied; false, and nothing changed, without
// memory.
bool ArrayGrow(void **items, int32_t *capacity, int32_t count, size_t size, int32_t first);
template <class T>
bool ArrayGrow(T **items, int32_t *capacity, int32_t count, int32_t first) {
  void *block = *items;
  if (!ArrayGrow(&block, capacity, count, sizeof(T), first)) return false;
  *items = (T *)block;
  return true;
}

// Memory contexts holding pictures (tab strips, toolbar faces): each
// context's old object put back, the contexts and bitmaps deleted, all
// entries cleared.
void FreePictureSet(HDC *dcs, HBITMAP *bitmaps, HGDIOBJ *olds, int count);

// Draws an image greyed at (x, y): draw(target, left, top) paints it once
// over black and once over white, which tells each pixel's cover; covered
// pixels become light greys of their brightness over what dc shows.
void DrawGreyed(HDC dc, int x, int y, int width, int height,
                const std::function<void(HDC, int, int)> &draw);

// NM_CUSTOMDRAW post-paint notices of a control to its parent.
void ControlCustomDraw(HWND control, DWORD stage, HDC dc, const RECT *rect, DWORD_PTR item,
                       UINT itemState);

#endif
