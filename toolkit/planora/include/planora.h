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
#include "preview_calls.h"

#ifdef __cplusplus
extern "C" {
#endif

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
struct BitmapAlign {
  float p0x, p0y, p1x, p1y, p2x, p2y;
  int32_t repeatCount;
  float stepX, stepY;
  float wrapWidth;
  int32_t zOrder;
};

HWND jCreatePreviewWindowEx(DWORD exStyle, DWORD style, HWND parent, int id, HINSTANCE instance);
int jPreviewGetScope(HWND window, float *scaleX, float *scaleY);
int jPreviewGetStartPoint(HWND window, float *startX, float *startY);

/* The dotted rectangle drawn on top, given by two corners. */
int jPreviewSetMouseArea(HWND window, float x0, float y0, float x1, float y1);
int jPreviewGetMouseArea(HWND window, float *x0, float *y0, float *x1, float *y1);

/* Ruler rectangles and guide markers as of the last paint. */
int jPreviewGetHRulerRect(HWND window, RECT *rect);
int jPreviewGetVRulerRect(HWND window, RECT *rect);
int jPreviewGetGuideMarker(HWND window, int *along, int *across);
int jPreviewUpdateXGuide(HWND window, int index, float position, int resort);
int jPreviewUpdateYGuide(HWND window, int index, float position, int resort);
int jPreviewGetXGuidePointByIndex(HWND window, int index, float *position);
int jPreviewGetYGuidePointByIndex(HWND window, int index, float *position);
int jPreviewGetXGuideIndexByPoint(HWND window, float x, float y);
int jPreviewGetYGuideIndexByPoint(HWND window, float x, float y);

/* Selection, painting order, hit-testing and duplication of bitmaps. */
int jPreviewGetBitmapOriginalSize(HWND window, int index, float *width, float *height);
int jPreviewGetBitmapByPoint(HWND window, float x, float y, int first);
int jPreviewGetBitmapByZOrder(HWND window, int zOrder);
int jPreviewGetBitmapSelectFlag(HWND window, int index);
int jPreviewSetBitmapSelectFlag(HWND window, int index, int flag);  /* 2: select index alone */
int jPreviewSetBitmapSelectFlagAll(HWND window, int flag);
int jPreviewGetBitmapSelectArea(HWND window, float *x0, float *y0, float *x1, float *y1);
int jPreviewCopyBitmap(HWND window, int index);

/* The same picture painted into a caller's device context (the window's
 * client size, without the window fill). */
int jPreviewDrawBuffer(HWND window, HDC dc);

#ifdef __cplusplus
}
#endif

#if defined(__cplusplus)
static_assert(sizeof(BitmapAlign) == 44, "BitmapAlign is eleven 32-bit words");
#endif

#endif
