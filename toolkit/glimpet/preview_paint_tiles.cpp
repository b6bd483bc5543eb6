// Glimpet's bitmap layer: bitmaps in list order, placed singly, repeated
// in rows, or tiled over an area (repeat count < 0) with alternate tiles
// optionally mirrored. Images are stretched in HALFTONE mode.
#include "preview_core.h"
#include <algorithm>

namespace {

struct Box {
  float minX, minY, maxX, maxY;
};

// Step-and-repeat copies, until one lies wholly below the area.
void PaintCopies(const PreviewState *s, HDC dc, HDC image, const PreviewBitmap &b, const RECT &a) {
  ForEachCopy(b, [&](float ox, float oy) {
    POINT pt[4];
    for (int j = 0; j < 4; ++j) pt[j] = {MapX(s, a, b.p[j].x + ox), MapY(s, a, b.p[j].y + oy)};
    RECT box = {pt[0].x, pt[0].y, pt[0].x, pt[0].y};
    for (int j = 1; j < 4; ++j) {
      box.left = std::min(box.left, pt[j].x);
      box.right = std::max(box.right, pt[j].x);
      box.top = std::min(box.top, pt[j].y);
      box.bottom = std::max(box.bottom, pt[j].y);
    }
    if (box.top > a.bottom) return false;
    RECT shown;
    if (IntersectRect(&shown, &box, &a)) {
      DrawPlacedImage(dc, pt, image, b);
    }
    return true;
  });
}

// Tiled fill of the area minX .. minX + W wide and maxY down to maxY - E
// high. A negative step makes neighbouring tiles overlap; each tile is
// clipped to its cell so that every seam hides the same amount of both
// tiles. The fill ends below the area, skips the parts of rows outside it,
// and never starts when its tiles would not move on.
void PaintTiles(const PreviewState *s, HDC dc, HDC image, const PreviewBitmap &b, const RECT &a, HRGN keep) {
  const float fillW = b.wrapWidth, fillH = b.fillHeight;
  if (!(fillH > 0) || !TileFillAdvances(b)) return;
  Box box;
  BitmapBounds(b, &box.minX, &box.minY, &box.maxX, &box.maxY);
  const float w = box.maxX - box.minX, h = box.maxY - box.minY;
  const float sx = b.stepX, sy = b.stepY;
  const bool mirror = b.mirror == 1;
  int kept = GetClipRgn(dc, keep);
  float dx = 0, dy = 0;
  int row = 0, col = 0;
  for (;;) {
    RECT cell;
    float right = box.maxX + dx + (sx < 0 ? sx : 0) + (sx < 0 && col > 0 ? sx : 0);
    float bottom = box.minY + dy - (sy < 0 ? sy : 0) - (sy < 0 && row > 0 ? sy : 0);
    if (right > box.minX + fillW) right = box.minX + fillW;
    if (bottom < box.maxY - fillH) bottom = box.maxY - fillH;
    cell.left = MapX(s, a, box.minX + dx);
    cell.right = MapX(s, a, right);
    cell.top = MapY(s, a, box.maxY + dy);
    cell.bottom = MapY(s, a, bottom);
    if (cell.top > a.bottom) break;
    RECT shown;
    if (IntersectRect(&shown, &cell, &a)) {
      bool flipX = mirror && (col & 1), flipY = mirror && (row & 1);
      POINT pt[3];
      for (int j = 0; j < 3; ++j) {
        float x = flipX ? box.minX + box.maxX - b.p[j].x : b.p[j].x;
        float y = flipY ? box.minY + box.maxY - b.p[j].y : b.p[j].y;
        if (sx < 0 && col > 0) x += sx;
        if (sy < 0 && row > 0) y -= sy;
        pt[j] = {MapX(s, a, x + dx) - (flipX ? 1 : 0), MapY(s, a, y + dy) - (flipY ? 1 : 0)};
      }
      IntersectClipRect(dc, cell.left, cell.top, cell.right, cell.bottom);
      DrawPlacedImage(dc, pt, image, b);
      SelectClipRgn(dc, kept == 1 ? keep : NULL);
    }
    // Tiles further along a row lie further right, and a row above the
    // area shows nothing: both end the row early.
    bool rowDone = cell.left >= a.right || cell.bottom <= a.top;
    float nextX = dx + w + sx + (sx < 0 && col > 0 ? sx : 0);
    ++col;
    if (rowDone || nextX >= fillW || nextX == dx) {
      float nextY = dy - (h + sy) - (sy < 0 && row > 0 ? sy : 0);
      if (nextY == dy) break;  // too small a step to tell apart at this height
      dx = 0;
      dy = nextY;
      ++row;
      col = 0;
    } else {
      dx = nextX;
    }
    if (!(fillH + dy > 0)) break;
  }
}

}  // namespace

void PaintBitmapLayer(PreviewState *s, HDC dc, const RECT &a) {
  HDC image = CreateCompatibleDC(dc);
  if (!image) return;
  HRGN keep = CreateRectRgn(0, 0, 0, 0);
  int oldMode = SetStretchBltMode(dc, HALFTONE);
  for (int i = 0; i < s->bitmaps->count; ++i) {
    const PreviewBitmap &b = s->bitmaps->items[i];
    if (!b.bitmap || !b.width || !b.height || b.repeatCount == 0) continue;
    float minX, minY, maxX, maxY;
    BitmapBounds(b, &minX, &minY, &maxX, &maxY);
    if (!(maxX - minX > 0) || !(maxY - minY > 0)) continue;
    HGDIOBJ old = SelectObject(image, b.bitmap);
    if (b.repeatCount > 0)
      PaintCopies(s, dc, image, b, a);
    else if (keep)
      PaintTiles(s, dc, image, b, a, keep);
    SelectObject(image, old);
  }
  SetStretchBltMode(dc, oldMode);
  SetBrushOrgEx(dc, 0, 0, NULL);
  if (keep) DeleteObject(keep);
  DeleteDC(image);
}
