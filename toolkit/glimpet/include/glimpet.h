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
#include "preview_calls.h"

#ifdef __cplusplus
extern "C" {
#endif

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
struct BitmapAlign {
  float p0x, p0y, p1x, p1y, p2x, p2y;
  int32_t repeatCount;
  float stepX, stepY;
  float wrapWidth;
  float fillHeight;
  int32_t mirror;
};

HWND jCreatePreviewWindowEx(DWORD exStyle, HWND parent, int id, HINSTANCE instance);
int jPreviewGetScope(HWND window, float *startX, float *startY, float *scaleX, float *scaleY);

#ifdef __cplusplus
}
#endif

#if defined(__cplusplus)
static_assert(sizeof(BitmapAlign) == 48, "BitmapAlign is twelve 32-bit words");
#endif

#endif
