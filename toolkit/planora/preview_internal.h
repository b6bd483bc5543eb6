// State of a preview window and the pieces every source of the preview
// shares. The same sources build Planora and, with PREVIEW_SMALL set to 1,
// Glimpet; the few differences sit under that switch.
#ifndef PREVIEW_INTERNAL_H
#define PREVIEW_INTERNAL_H

#ifndef PREVIEW_SMALL
#define PREVIEW_SMALL 0
#endif

#if PREVIEW_SMALL
#include "glimpet.h"
#else
#include "planora.h"
#endif
#include "base.h"
#include <stdint.h>
#include <string.h>

// A growable array in jMemAlloc blocks: count, capacity, items. It grows
// by its step when an insertion finds count + 1 >= capacity; freed slots
// are zeroed.
template <class T>
struct PreviewList {
  int32_t count;
  int32_t capacity;
  T *items;
};

// Makes room for one more item; false (list unchanged) without memory.
template <class T>
bool ListReserve(PreviewList<T> &list, int32_t step) {
  if (list.items && list.count + 1 < list.capacity) return true;
  int32_t capacity = list.items ? list.capacity + step : step;
  T *items = (T *)jMemAlloc((DWORD)(sizeof(T) * (size_t)capacity));
  if (!items) return false;
  if (list.items) {
    memcpy(items, list.items, sizeof(T) * (size_t)list.count);
    jMemFree(list.items);
  }
  list.items = items;
  list.capacity = capacity;
  return true;
}

// Removes item index; the later ones move down and the last slot is zeroed.
template <class T>
void ListRemoveAt(PreviewList<T> &list, int32_t index) {
  memmove(list.items + index, list.items + index + 1, sizeof(T) * (size_t)(list.count - index - 1));
  --list.count;
  memset(list.items + list.count, 0, sizeof(T));
}

template <class T>
void ListFree(PreviewList<T> &list) {
  if (list.items) jMemFree(list.items);
  memset(&list, 0, sizeof list);
}

template <class T>
bool ListHas(const PreviewList<T> *list, int index) {
  return list && index >= 0 && index < list->count;
}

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

const int32_t kGuideStep = 10;
const int32_t kFrameStep = 100;
const int32_t kBitmapStep = 10;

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

const COLORREF kNoColor = (COLORREF)-1;

// The rule of the flag setters: a negative flag toggles (1 when the old
// flag was <= 0, else 0); any other flag is taken as it is.
inline int32_t NextFlag(int32_t old, int flag) { return flag < 0 ? (old <= 0 ? 1 : 0) : flag; }

// The state of a preview window; NULL for NULL, a foreign window or one
// created without memory.
PreviewState *PreviewFind(HWND window);

// Label font of the given height in the preview's attributes.
HFONT PreviewCreateLabelFont(int height);

// A pixel distance truncated toward zero; values beyond what GDI can
// draw (and NaN) are held at a far but safe distance.
inline int TruncPixel(float v) {
  const float kFar = 1.0e8f;
  if (!(v < kFar)) return v != v ? 0 : (int)kFar;
  if (!(v > -kFar)) return -(int)kFar;
  return (int)v;
}

// Coordinate model: model to pixel against a drawing area (left, bottom).
inline int MapX(const PreviewState *s, const RECT &area, float x) {
  return area.left + TruncPixel((x - s->startX) * s->scaleX);
}
inline int MapY(const PreviewState *s, const RECT &area, float y) {
  return area.bottom - TruncPixel((y - s->startY) * s->scaleY);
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

// Painting: every layer after the window fill into dc, starting from the
// client rectangle; area receives the drawing area and, when record is
// set, the ruler rectangles are stored in the state.
void PaintLayers(PreviewState *s, HDC dc, RECT clientRect, bool record, RECT *area);

// Draws the image of b, selected into `image`, onto the parallelogram whose
// top-left, top-right and bottom-left corners are pt[0..2]; nothing for a
// flat one. Quarter turns and mirrors use b's turned images (made at the
// first use); the brush origin is reset afterwards for HALFTONE stretching.
void DrawPlacedImage(HDC dc, const POINT *pt, HDC image, const PreviewBitmap &b);

// Frees b's turned images (the entry's own bitmap stays).
void FreeTurnedImages(const PreviewBitmap &b);

// The bitmap layer; each build has its own.
void PaintBitmapLayer(PreviewState *s, HDC dc, const RECT &area);

// The preview's own copy of a caller's bitmap; NULL on failure.
HBITMAP CopyCallerBitmap(HWND window, HBITMAP bitmap, int32_t *width, int32_t *height);

// Bitmap index of the list, NULL when there is none.
PreviewBitmap *BitmapAt(PreviewState *s, int index);

// Appends an entry (the list is created at the first append); its index,
// -1 without memory.
int AppendBitmapEntry(PreviewState *s, const PreviewBitmap &entry);

#if PREVIEW_SMALL
// Whether the tiles of a tiled fill move on: a positive wrap width, and
// positive advances across and down.
bool TileFillAdvances(const PreviewBitmap &b);
#endif

#endif
