// The bitmap list: each entry holds the preview's own copy of a caller's
// bitmap and its placement (three corners, the fourth derived, and the
// repeat rule). Index = position in the list.
#include "preview_internal.h"

#if !PREVIEW_SMALL
namespace {

// A placement the list accepts (Glimpet checks its own).
bool PlacementValid(const BitmapAlign &a) { return a.repeatCount > 0 && a.wrapWidth >= 0; }

}  // namespace
#endif

PreviewBitmap *BitmapAt(PreviewState *s, int index) {
  return s && ListHas(s->bitmaps, index) ? &s->bitmaps->items[index] : NULL;
}

void BitmapBounds(const PreviewBitmap &b, float *minX, float *minY, float *maxX, float *maxY) {
  *minX = *maxX = b.p[0].x;
  *minY = *maxY = b.p[0].y;
  for (int i = 1; i < 4; ++i) {
    if (b.p[i].x < *minX) *minX = b.p[i].x;
    if (b.p[i].x > *maxX) *maxX = b.p[i].x;
    if (b.p[i].y < *minY) *minY = b.p[i].y;
    if (b.p[i].y > *maxY) *maxY = b.p[i].y;
  }
}

#if PREVIEW_SMALL
// A tiled fill has a width to fill and moves on by a positive amount from
// tile to tile and row to row; a negative step counts twice after the
// first tile or row.
bool TileFillAdvances(const PreviewBitmap &b) {
  float minX, minY, maxX, maxY;
  BitmapBounds(b, &minX, &minY, &maxX, &maxY);
  float w = maxX - minX, h = maxY - minY;
  float s = b.stepX, t = b.stepY;
  bool across = w + s > 0 && (s >= 0 || w + 2 * s > 0);
  bool down = h + t > 0 && (t >= 0 || h + 2 * t > 0);
  return b.wrapWidth > 0 && across && down;
}

// A bitmap compatible with the preview window's device context, filled
// from the caller's bitmap.
HBITMAP CopyCallerBitmap(HWND window, HBITMAP bitmap, int32_t *width, int32_t *height) {
  BITMAP info;
  if (GetObjectA(bitmap, sizeof info, &info) != sizeof info || info.bmWidth <= 0 || info.bmHeight <= 0)
    return NULL;
  HDC screen = GetDC(window);
  if (!screen) return NULL;
  HBITMAP copy = CreateCompatibleBitmap(screen, info.bmWidth, info.bmHeight);
  HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
  bool done = false;
  if (copy && from && to) {
    HGDIOBJ oldFrom = SelectObject(from, bitmap);
    HGDIOBJ oldTo = SelectObject(to, copy);
    done = oldFrom && oldTo && BitBlt(to, 0, 0, info.bmWidth, info.bmHeight, from, 0, 0, SRCCOPY);
    if (oldFrom) SelectObject(from, oldFrom);
    if (oldTo) SelectObject(to, oldTo);
  }
  if (from) DeleteDC(from);
  if (to) DeleteDC(to);
  ReleaseDC(window, screen);
  if (!done) {
    if (copy) DeleteObject(copy);
    return NULL;
  }
  *width = info.bmWidth;
  *height = info.bmHeight;
  return copy;
}
#else
// A DIB-section copy of the caller's bitmap.
HBITMAP CopyCallerBitmap(HWND, HBITMAP bitmap, int32_t *width, int32_t *height) {
  BITMAP info;
  if (GetObjectA(bitmap, sizeof info, &info) != sizeof info || info.bmWidth <= 0 || info.bmHeight <= 0)
    return NULL;
  HBITMAP copy = (HBITMAP)CopyImage(bitmap, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  if (!copy) return NULL;
  *width = info.bmWidth;
  *height = info.bmHeight;
  return copy;
}
#endif

int AppendBitmapEntry(PreviewState *s, const PreviewBitmap &entry) {
  if (!s->bitmaps) s->bitmaps = (BitmapList *)jMemAlloc(sizeof(BitmapList));
  if (!s->bitmaps || !ListReserve(*s->bitmaps, kBitmapStep)) return -1;
  int index = s->bitmaps->count++;
  s->bitmaps->items[index] = entry;
#if !PREVIEW_SMALL
  s->bitmaps->items[index].zOrder = index;
  s->bitmaps->items[index].selected = 0;
#endif
  return index;
}

int AppendPlacedBitmap(HWND window, HBITMAP bitmap, PreviewBitmap entry) {
  PreviewState *s = PreviewFind(window);
  if (!s || !bitmap) return -1;
  entry.bitmap = CopyCallerBitmap(window, bitmap, &entry.width, &entry.height);
  if (!entry.bitmap) return -1;
  int index = AppendBitmapEntry(s, entry);
  if (index < 0) DeleteObject(entry.bitmap);
  return index;
}

#if !PREVIEW_SMALL
extern "C" int jPreviewAppendBitmap(HWND window, HBITMAP bitmap, const BitmapAlign *align) {
  if (!PreviewFind(window) || !bitmap || (align && !PlacementValid(*align))) return -1;
  PreviewBitmap entry = {};
  if (align) {
    PlaceShared(entry, *align);
    float minX, minY, maxX, maxY;
    PreviewBitmap corners = entry;
    corners.p[3] = corners.p[0];  // the box around P0, P1 and P2
    BitmapBounds(corners, &minX, &minY, &maxX, &maxY);
    entry.originalWidth = maxX - minX;
    entry.originalHeight = maxY - minY;
  }
  return AppendPlacedBitmap(window, bitmap, entry);
}

extern "C" int jPreviewSetBitmapAlign(HWND window, int index, const BitmapAlign *align) {
  PreviewBitmap *b = BitmapAt(PreviewFind(window), index);
  if (!b || !align || !PlacementValid(*align)) return 0;
  PlaceShared(*b, *align);
  b->zOrder = align->zOrder;
  return 1;
}

extern "C" int jPreviewGetBitmapAlign(HWND window, int index, BitmapAlign *align) {
  PreviewBitmap *b = BitmapAt(PreviewFind(window), index);
  if (!b || !align) return 0;
  AlignShared(align, *b);
  align->zOrder = b->zOrder;
  return 1;
}
#endif

extern "C" int jPreviewGetBitmapNum(HWND window) {
  PreviewState *s = PreviewFind(window);
  return s && s->bitmaps ? s->bitmaps->count : -1;
}

extern "C" int jPreviewRemoveBitmap(HWND window, int index) {
  PreviewState *s = PreviewFind(window);
  PreviewBitmap *b = BitmapAt(s, index);
  if (!b) return 0;
  if (b->bitmap) DeleteObject(b->bitmap);
  FreeTurnedImages(*b);
  ListRemoveAt(*s->bitmaps, index);
  return 1;
}

extern "C" void jPreviewClearBitmap(HWND window) {
  PreviewState *s = PreviewFind(window);
  if (!s || !s->bitmaps) return;
  while (s->bitmaps->count > 0) jPreviewRemoveBitmap(window, s->bitmaps->count - 1);
}
