/*
 * The preview core: the state of a preview window and the code that
 * Planora and Glimpet share (window class, model, guides, frames, bitmap
 * list, rulers and the painting layers). It is a static library built
 * twice: preview_core for Planora and preview_core_small (PREVIEW_SMALL
 * set to 1) for Glimpet. Each DLL adds its bitmap layer and the calls in
 * which its variant differs: window creation, the scope getter and the
 * placement record (BitmapAlign) of its public header.
 *
 * C++ only; everything here runs on the preview window's thread.
 */
#ifndef PREVIEW_CORE_H
#define PREVIEW_CORE_H

#ifndef PREVIEW_SMALL
#define PREVIEW_SMALL 0
#endif

#include <windows.h>
#include <stdint.h>

#include "preview_calls.h"

/* ---------------------------------------------------------------------
 * State
 * ------------------------------------------------------------------- */

// A growable array in jMemAlloc blocks: count, capacity, items. It grows
// by its step when an insertion finds count + 1 >= capacity; freed slots
// are zeroed.
template <class T>
struct PreviewList {
  int32_t count;
  int32_t capacity;
  T *items;
};

struct PointF {
  float x, y;
};

struct PreviewFrame {
  float x0, y0, x1, y1;
  int32_t flag;
};

struct PreviewBitmap {
  HBITMAP bitmap;        // the preview's own copy
  int32_t width, height;
  PointF p[4];           // P0 top-left, P1 top-right, P2 bottom-left, P3 derived
  int32_t repeatCount;   // 0: unplaced
  float stepX, stepY, wrapWidth;
  mutable HBITMAP turned[8];  // by orientation (preview_turn.cpp); [0] unused
#if PREVIEW_SMALL
  float fillHeight;
  int32_t mirror;
#else
  int32_t selected;
  int32_t zOrder;
  float originalWidth, originalHeight;
#endif
};

typedef PreviewList<float> GuideList;
typedef PreviewList<PreviewFrame> FrameList;
typedef PreviewList<PreviewBitmap> BitmapList;

struct PreviewState {
  BitmapList *bitmaps;
  float domainX, domainY, domainWidth, domainHeight;
  COLORREF backgroundColor;
  COLORREF domainFillColor;   // -1: none
  COLORREF domainEdgeColor;   // -1: none
  int32_t domainEdgeStyle;
  int32_t guideFlag;
  GuideList *xGuides, *yGuides;
  COLORREF markerColor;
  COLORREF guideColor;
  int32_t guideStyle;
  int32_t markerAlong, markerAcross;
  FrameList *frames;
  COLORREF frameFillColor, frameEdgeColor;
  int32_t frameOpacity;
  int32_t rulerFlag;
  int32_t rulerDepth;
  WORD rulerStyle;
  RECT hRuler, vRuler;
  HFONT labelFont;
  COLORREF rulerLineColor;
  COLORREF rulerFillColor;
  COLORREF windowFillColor;
  int32_t shortTick;
  float startX, startY;
  float scaleX, scaleY;
  RECT scopingRect;
#if !PREVIEW_SMALL
  float mouseX0, mouseY0, mouseX1, mouseY1;
#endif
};

// The state of a preview window; NULL for NULL, a foreign window or one
// created without memory.
PreviewState *PreviewFind(HWND window);

// Registers the window class once per process and creates a preview window
// with the given styles and its default state; NULL when the class or the
// window cannot be made. Without memory the window has no state.
HWND CreatePreview(DWORD exStyle, DWORD style, HWND parent, int id, HINSTANCE instance);

/* ---------------------------------------------------------------------
 * Coordinate model
 * ------------------------------------------------------------------- */

// A pixel distance truncated toward zero; values beyond what GDI can
// draw (and NaN) are held at a far but safe distance.
inline int TruncPixel(float v) {
  const float kFar = 1.0e8f;
  if (!(v < kFar)) return v != v ? 0 : (int)kFar;
  if (!(v > -kFar)) return -(int)kFar;
  return (int)v;
}

// Model to pixel against a drawing area (left, bottom).
inline int MapX(const PreviewState *s, const RECT &area, float x) {
  return area.left + TruncPixel((x - s->startX) * s->scaleX);
}
inline int MapY(const PreviewState *s, const RECT &area, float y) {
  return area.bottom - TruncPixel((y - s->startY) * s->scaleY);
}

/* ---------------------------------------------------------------------
 * Bitmaps
 * ------------------------------------------------------------------- */

// Bitmap index of the list, NULL when there is none.
PreviewBitmap *BitmapAt(PreviewState *s, int index);

// Appends the placed entry with the preview's own copy of the caller's
// bitmap; its index, or -1 (nothing appended) for a window without state,
// a NULL or unreadable bitmap or without memory.
int AppendPlacedBitmap(HWND window, HBITMAP bitmap, PreviewBitmap entry);

// The words both variants' BitmapAlign records share (corners, repeat
// count, steps and wrap width) into an entry, P3 derived, and back.
template <class Align>
void PlaceShared(PreviewBitmap &b, const Align &a) {
  b.p[0] = {a.p0x, a.p0y};
  b.p[1] = {a.p1x, a.p1y};
  b.p[2] = {a.p2x, a.p2y};
  b.p[3] = {a.p2x + a.p1x - a.p0x, a.p2y + a.p1y - a.p0y};
  b.repeatCount = a.repeatCount;
  b.stepX = a.stepX;
  b.stepY = a.stepY;
  b.wrapWidth = a.wrapWidth;
}

template <class Align>
void AlignShared(Align *a, const PreviewBitmap &b) {
  a->p0x = b.p[0].x;
  a->p0y = b.p[0].y;
  a->p1x = b.p[1].x;
  a->p1y = b.p[1].y;
  a->p2x = b.p[2].x;
  a->p2y = b.p[2].y;
  a->repeatCount = b.repeatCount;
  a->stepX = b.stepX;
  a->stepY = b.stepY;
  a->wrapWidth = b.wrapWidth;
}

// Corner bounds of a bitmap and its step-and-repeat copies.
void BitmapBounds(const PreviewBitmap &b, float *minX, float *minY, float *maxX, float *maxY);

// Calls visit(ox, oy) for each step-and-repeat copy of b in order while it
// returns true. Nothing for a box without width or height, or a positive
// wrap width smaller than the box.
template <class Visit>
void ForEachCopy(const PreviewBitmap &b, Visit visit) {
  float minX, minY, maxX, maxY;
  BitmapBounds(b, &minX, &minY, &maxX, &maxY);
  float w = maxX - minX, h = maxY - minY;
  if (!(w > 0) || !(h > 0) || (b.wrapWidth > 0 && b.wrapWidth < w)) return;
  float ox = 0, oy = 0;
  for (int32_t k = 0; k < b.repeatCount; ++k) {
    if (!visit(ox, oy)) return;
    ox += b.stepX + w;
    if (b.wrapWidth > 0 && ox + w > b.wrapWidth) {
      ox = 0;
      oy -= b.stepY + h;
    }
  }
}

#if PREVIEW_SMALL
// Whether the tiles of a tiled fill move on: a positive wrap width, and
// positive advances across and down.
bool TileFillAdvances(const PreviewBitmap &b);
#endif

/* ---------------------------------------------------------------------
 * Painting
 * ------------------------------------------------------------------- */

// Draws the image of b, selected into `image`, onto the parallelogram whose
// top-left, top-right and bottom-left corners are pt[0..2]; nothing for a
// flat one. Quarter turns and mirrors use b's turned images (made at the
// first use); the brush origin is reset afterwards for HALFTONE stretching.
void DrawPlacedImage(HDC dc, const POINT *pt, HDC image, const PreviewBitmap &b);

// The bitmap layer over the drawing area; each DLL has its own.
void PaintBitmapLayer(PreviewState *s, HDC dc, const RECT &area);

#endif
