/*
 * Planora: the layout preview window.
 *
 * A child window that shows a sheet (the domain) in a model space whose y
 * axis points up, with rulers, guides, semi-transparent frames, placed
 * bitmaps and a dotted mouse-area rectangle. The window only paints: the
 * caller handles the mouse and keyboard, changes the model through these
 * calls and invalidates the window itself; no call repaints.
 *
 * Contract: every call takes the preview window first. A NULL window, a
 * window without preview state or a NULL required pointer makes the call
 * fail: 0 for calls returning a success flag, -1 for calls returning an
 * index, a count or a previous value (0xFFFF for jPreviewSetRulerStyle).
 * Colours are COLORREF values; -1 means "none" where noted. A bitmap handed
 * to the preview stays the caller's: the preview keeps its own copy.
 */
#ifndef PLANORA_H
#define PLANORA_H

#include <windows.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PREVIEW_CLASS_NAME "_GLIMPET_CLASS_"
#define PREVIEW_PROP_NAME "_GLIMPET_PROP_"

/* Placement of a bitmap: the image's top-left, top-right and bottom-left
 * corners in model space (the bottom-right one is derived), repeated
 * repeatCount times in rows that wrap at wrapWidth (0: one row).
 *
 *   word  0..5   p0x p0y p1x p1y p2x p2y   float
 *   word  6      repeatCount               int32, > 0
 *   word  7, 8   stepX stepY               float, gaps between copies / rows
 *   word  9      wrapWidth                 float, >= 0
 *   word 10      zOrder                    int32, painting order
 */
typedef struct BitmapAlign {
  float p0x, p0y, p1x, p1y, p2x, p2y;
  int32_t repeatCount;
  float stepX, stepY;
  float wrapWidth;
  int32_t zOrder;
} BitmapAlign;

/* ---------------------------------------------------------------------
 * Window, domain, scope
 * ------------------------------------------------------------------- */

HWND jCreatePreviewWindowEx(DWORD exStyle, DWORD style, HWND parent, int id, HINSTANCE instance);

int jPreviewSetDomain(HWND window, float x0, float y0, float x1, float y1);
int jPreviewGetDomain(HWND window, float *x0, float *y0, float *x1, float *y1);
int jPreviewSetDomainColor(HWND window, COLORREF background, COLORREF fill, COLORREF edge, int edgePenStyle);

int jPreviewSetScope(HWND window, float startX, float startY, float scaleX, float scaleY);
int jPreviewGetScope(HWND window, float *scaleX, float *scaleY);
int jPreviewGetStartPoint(HWND window, float *startX, float *startY);
int jPreviewFitScopeToArea(HWND window, float x0, float y0, float x1, float y1, int margin);
int jPreviewGetScopingRect(HWND window, RECT *rect);
int jPreviewGetPointByScope(HWND window, int x, int y, float *modelX, float *modelY);

int jPreviewSetMouseArea(HWND window, float x0, float y0, float x1, float y1);
int jPreviewGetMouseArea(HWND window, float *x0, float *y0, float *x1, float *y1);

/* ---------------------------------------------------------------------
 * Rulers
 * ------------------------------------------------------------------- */

#define PREVIEW_RULER_BOTTOM 0x0001   /* horizontal ruler at the bottom */
#define PREVIEW_RULER_RIGHT 0x0002    /* vertical ruler at the right */
#define PREVIEW_RULER_NEG_H 0x0004    /* horizontal labels negated */
#define PREVIEW_RULER_NEG_V 0x0008    /* vertical labels negated */

int jPreviewGetRulerFlag(HWND window);
int jPreviewSetRulerFlag(HWND window, int flag);          /* negative toggles; old flag */
int jPreviewSetRulerDepth(HWND window, int depth);        /* old depth */
WORD jPreviewSetRulerStyle(HWND window, WORD style);      /* old style */
int jPreviewSetRulerColor(HWND window, COLORREF line, COLORREF fill, COLORREF windowFill);
int jPreviewSetRulerLabel(HWND window, int fontHeight, int shortTick);
int jPreviewGetHRulerRect(HWND window, RECT *rect);
int jPreviewGetVRulerRect(HWND window, RECT *rect);

/* ---------------------------------------------------------------------
 * Guides: sorted positions of vertical (x) and horizontal (y) guides
 * ------------------------------------------------------------------- */

int jPreviewGetGuideFlag(HWND window);
int jPreviewSetGuideFlag(HWND window, int flag);          /* negative toggles; old flag */
int jPreviewSetGuideColor(HWND window, COLORREF marker, COLORREF line, int linePenStyle);
int jPreviewGetGuideMarker(HWND window, int *along, int *across);
int jPreviewSetGuideMarker(HWND window, int along, int across);

int jPreviewAppendXGuide(HWND window, float position);
int jPreviewAppendYGuide(HWND window, float position);
int jPreviewUpdateXGuide(HWND window, int index, float position, int resort);
int jPreviewUpdateYGuide(HWND window, int index, float position, int resort);
int jPreviewRemoveXGuide(HWND window, int index);
int jPreviewRemoveYGuide(HWND window, int index);
void jPreviewClearXGuide(HWND window);
void jPreviewClearYGuide(HWND window);
int jPreviewGetXGuideNum(HWND window);
int jPreviewGetYGuideNum(HWND window);
int jPreviewGetXGuidePointByIndex(HWND window, int index, float *position);
int jPreviewGetYGuidePointByIndex(HWND window, int index, float *position);
int jPreviewGetXGuideIndexByPoint(HWND window, float x, float y);
int jPreviewGetYGuideIndexByPoint(HWND window, float x, float y);

/* ---------------------------------------------------------------------
 * Frames: semi-transparent rectangles; only those with a non-zero flag
 * are drawn, the lookups see all of them.
 * ------------------------------------------------------------------- */

int jPreviewSetFrameColor(HWND window, COLORREF fill, COLORREF edge, int opacity);
int jPreviewAppendFrame(HWND window, float x0, float y0, float x1, float y1, int flag);
int jPreviewRemoveFrame(HWND window, int index);
void jPreviewClearFrame(HWND window);
int jPreviewGetFrameNum(HWND window);
int jPreviewGetFrameFlag(HWND window, int index);
int jPreviewSetFrameFlag(HWND window, int index, int flag);
int jPreviewGetFrameByPoint(HWND window, float x, float y, int first);

/* ---------------------------------------------------------------------
 * Bitmaps
 * ------------------------------------------------------------------- */

int jPreviewAppendBitmap(HWND window, HBITMAP bitmap, const BitmapAlign *align);
int jPreviewSetBitmapAlign(HWND window, int index, const BitmapAlign *align);
int jPreviewGetBitmapAlign(HWND window, int index, BitmapAlign *align);
int jPreviewGetBitmapNum(HWND window);
int jPreviewGetBitmapOriginalSize(HWND window, int index, float *width, float *height);
int jPreviewGetBitmapByPoint(HWND window, float x, float y, int first);
int jPreviewGetBitmapByZOrder(HWND window, int zOrder);
int jPreviewGetBitmapSelectFlag(HWND window, int index);
int jPreviewSetBitmapSelectFlag(HWND window, int index, int flag);  /* 2: select index alone */
int jPreviewSetBitmapSelectFlagAll(HWND window, int flag);
int jPreviewGetBitmapSelectArea(HWND window, float *x0, float *y0, float *x1, float *y1);
int jPreviewCopyBitmap(HWND window, int index);
int jPreviewRemoveBitmap(HWND window, int index);
void jPreviewClearBitmap(HWND window);

/* ---------------------------------------------------------------------
 * Painting into a caller's device context (the window's client size)
 * ------------------------------------------------------------------- */

int jPreviewDrawBuffer(HWND window, HDC dc);

#ifdef __cplusplus
}
#endif

#if defined(__cplusplus)
static_assert(sizeof(BitmapAlign) == 44, "BitmapAlign is eleven 32-bit words");
#endif

#endif
