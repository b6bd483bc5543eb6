/*
 * Glimpet: the small layout preview of the print dialog.
 *
 * The same window as Planora's preview (class "_GLIMPET_CLASS_", property
 * "_GLIMPET_PROP_"): a sheet with rulers, guides, frames and placed
 * bitmaps, drawn in list order. A bitmap is placed singly, repeated in
 * rows, or tiled over an area with optional alternate mirroring. There is
 * no selection, z-order, mouse area or drawing into a caller's context.
 *
 * Contract: every call takes the preview window first. A NULL window, a
 * window without preview state or a NULL required pointer makes the call
 * fail: 0 for calls returning a success flag, -1 for calls returning an
 * index, a count or a previous value (0xFFFF for jPreviewSetRulerStyle).
 * A bitmap handed to the preview stays the caller's: the preview keeps its
 * own copy. No call repaints.
 */
#ifndef GLIMPET_H
#define GLIMPET_H

#include <windows.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PREVIEW_CLASS_NAME "_GLIMPET_CLASS_"
#define PREVIEW_PROP_NAME "_GLIMPET_PROP_"

/* Placement of a bitmap (twelve 32-bit words):
 *
 *   word  0..5   p0x p0y p1x p1y p2x p2y   float: top-left, top-right and
 *                                          bottom-left corners of the image
 *   word  6      repeatCount               int32: > 0 copies in rows,
 *                                          < 0 tiled fill, 0 refused
 *   word  7, 8   stepX stepY               float: gaps (negative: overlap)
 *   word  9      wrapWidth                 float, >= 0: row width; in a
 *                                          tiled fill the area's width (> 0)
 *   word 10      fillHeight                float, >= 0: the tiled area's height
 *   word 11      mirror                    int32: 1 mirrors every second tile
 *
 * A tiled fill whose tiles would not advance (wrap width 0, or the box
 * width plus step x, the box height plus step y, counting a negative step
 * twice, not positive) is refused.
 */
typedef struct BitmapAlign {
  float p0x, p0y, p1x, p1y, p2x, p2y;
  int32_t repeatCount;
  float stepX, stepY;
  float wrapWidth;
  float fillHeight;
  int32_t mirror;
} BitmapAlign;

HWND jCreatePreviewWindowEx(DWORD exStyle, HWND parent, int id, HINSTANCE instance);

int jPreviewSetDomain(HWND window, float x0, float y0, float x1, float y1);
int jPreviewGetDomain(HWND window, float *x0, float *y0, float *x1, float *y1);
int jPreviewSetDomainColor(HWND window, COLORREF background, COLORREF fill, COLORREF edge, int edgePenStyle);

int jPreviewSetScope(HWND window, float startX, float startY, float scaleX, float scaleY);
int jPreviewGetScope(HWND window, float *startX, float *startY, float *scaleX, float *scaleY);
int jPreviewFitScopeToArea(HWND window, float x0, float y0, float x1, float y1, int margin);
int jPreviewGetScopingRect(HWND window, RECT *rect);
int jPreviewGetPointByScope(HWND window, int x, int y, float *modelX, float *modelY);

#define PREVIEW_RULER_BOTTOM 0x0001   /* horizontal ruler at the bottom */
#define PREVIEW_RULER_RIGHT 0x0002    /* vertical ruler at the right */
#define PREVIEW_RULER_NEG_H 0x0004    /* horizontal labels negated */
#define PREVIEW_RULER_NEG_V 0x0008    /* vertical labels negated */

int jPreviewGetRulerFlag(HWND window);
int jPreviewSetRulerFlag(HWND window, int flag);
int jPreviewSetRulerDepth(HWND window, int depth);
WORD jPreviewSetRulerStyle(HWND window, WORD style);
int jPreviewSetRulerColor(HWND window, COLORREF line, COLORREF fill, COLORREF windowFill);
int jPreviewSetRulerLabel(HWND window, int fontHeight, int shortTick);

int jPreviewGetGuideFlag(HWND window);
int jPreviewSetGuideFlag(HWND window, int flag);
int jPreviewSetGuideColor(HWND window, COLORREF marker, COLORREF line, int linePenStyle);
int jPreviewSetGuideMarker(HWND window, int along, int across);
int jPreviewAppendXGuide(HWND window, float position);
int jPreviewAppendYGuide(HWND window, float position);
int jPreviewRemoveXGuide(HWND window, int index);
int jPreviewRemoveYGuide(HWND window, int index);
void jPreviewClearXGuide(HWND window);
void jPreviewClearYGuide(HWND window);
int jPreviewGetXGuideNum(HWND window);
int jPreviewGetYGuideNum(HWND window);

int jPreviewSetFrameColor(HWND window, COLORREF fill, COLORREF edge, int opacity);
int jPreviewAppendFrame(HWND window, float x0, float y0, float x1, float y1, int flag);
int jPreviewRemoveFrame(HWND window, int index);
void jPreviewClearFrame(HWND window);
int jPreviewGetFrameNum(HWND window);
int jPreviewGetFrameFlag(HWND window, int index);
int jPreviewSetFrameFlag(HWND window, int index, int flag);
int jPreviewGetFrameByPoint(HWND window, float x, float y, int first);

int jPreviewAppendBitmap(HWND window, HBITMAP bitmap, const BitmapAlign *align);
int jPreviewSetBitmapAlign(HWND window, int index, const BitmapAlign *align);
int jPreviewGetBitmapAlign(HWND window, int index, BitmapAlign *align);
int jPreviewGetBitmapNum(HWND window);
int jPreviewRemoveBitmap(HWND window, int index);
void jPreviewClearBitmap(HWND window);

#ifdef __cplusplus
}
#endif

#if defined(__cplusplus)
static_assert(sizeof(BitmapAlign) == 48, "BitmapAlign is twelve 32-bit words");
#endif

#endif
