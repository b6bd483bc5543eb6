// Planora's bitmap layer: bitmaps in z-order, each copy mapped onto its
// parallelogram (preview_turn.cpp), and one selection box with eight handles
// around every selected copy.
#include "preview_internal.h"
#include <algorithm>

namespace {

// Mapped corners of a copy at offset (ox, oy) and their pixel bounds.
void MapCopy(const PreviewState *s, const RECT &a, const PreviewBitmap &b, float ox, float oy, POINT pt[4],
             RECT *bounds) {
  for (int j = 0; j < 4; ++j) pt[j] = {MapX(s, a, b.p[j].x + ox), MapY(s, a, b.p[j].y + oy)};
  *bounds = {pt[0].x, pt[0].y, pt[0].x, pt[0].y};
  for (int j = 1; j < 4; ++j) {
    if (pt[j].x < bounds->left) bounds->left = pt[j].x;
    if (pt[j].x > bounds->right) bounds->right = pt[j].x;
    if (pt[j].y < bounds->top) bounds->top = pt[j].y;
    if (pt[j].y > bounds->bottom) bounds->bottom = pt[j].y;
  }
}

// The dotted red outline is laid over a solid white one of the same size, so in transparent
// background mode the gaps between the dots show white instead of the image below.
void SelectionBox(HDC dc, const RECT &box) {
  HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  HPEN red = CreatePen(PS_DOT, 1, RGB(255, 0, 0));
  HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, white);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, box.left, box.top, box.right, box.bottom);
  SelectObject(dc, red);
  Rectangle(dc, box.left, box.top, box.right, box.bottom);
  int midX = (box.left + box.right) / 2, midY = (box.top + box.bottom) / 2;
  // Each handle is a white square inside a black ring. Rectangle leaves out its right and bottom
  // edge, so with box.left = 10 the white pass covers pixels 10 to 12 and the black pass 9 to 13.
  // The handles at the right end on pixel box.right - 1, where the outline itself runs.
  for (int i = 0; i < 2; ++i) {
    SelectObject(dc, i == 0 ? white : black);
    int xs[3][2] = {{box.left - i, box.left + i + 3}, {midX - 1 - i, midX + 2 + i}, {box.right - 3 - i, box.right + i}};
    int ys[3][2] = {{box.top - i, box.top + i + 3}, {midY - 1 - i, midY + 2 + i}, {box.bottom - 3 - i, box.bottom + i}};
    for (auto &x : xs)
      for (auto &y : ys) Rectangle(dc, x[0], y[0], x[1], y[1]);
  }
  // The old objects go back first, because a pen must not be deleted while it is selected into a
  // DC.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(white);
  DeleteObject(red);
  DeleteObject(black);
}

}  // namespace

// Paints in ascending z-order without sorting, through an index from z-order id to list entry. Ids
// outside 0 to count - 1 are not painted, and of entries sharing an id the lowest index wins: ids
// 2, 0, 2 give first = {1, -1, 0}, so entry 1 is painted, then entry 0. PaintLayers has already
// checked that the list exists and is not empty.
void PaintBitmapLayer(PreviewState *s, HDC dc, const RECT &a) {
  const BitmapList &list = *s->bitmaps;
  // first[k]: the first bitmap holding z-order id k, -1 for none.
  int *first = (int *)jMemAlloc((DWORD)(sizeof(int) * (size_t)list.count));
  if (!first) return;
  for (int k = 0; k < list.count; ++k) first[k] = -1;
  for (int i = 0; i < list.count; ++i) {
    int z = list.items[i].zOrder;
    if (z >= 0 && z < list.count && first[z] < 0) first[z] = i;
  }
  HDC image = CreateCompatibleDC(dc);
  if (!image) {
    jMemFree(first);
    return;
  }
  int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
  RECT selection = {0, 0, 0, 0};
  bool anySelected = false;
  for (int k = 0; k < list.count; ++k) {
    if (first[k] < 0) continue;
    const PreviewBitmap &b = list.items[first[k]];
    if (!b.bitmap || !b.width || !b.height) continue;
    // A bitmap can be selected into only one DC at a time, so each one is taken out of the shared
    // DC again after its copies are drawn.
    HGDIOBJ old = SelectObject(image, b.bitmap);
    ForEachCopy(b, [&](float ox, float oy) {
      POINT pt[4];
      RECT box, shown;
      MapCopy(s, a, b, ox, oy, pt, &box);
      // This comes before the visibility test, so selected copies outside the drawing area still
      // extend the box.
      if (b.selected == 1) {
        // The first selected copy replaces the zero rectangle, which would otherwise pull the box
        // to the origin.
        if (!anySelected) selection = box;
        selection.left = std::min(selection.left, box.left);
        selection.top = std::min(selection.top, box.top);
        selection.right = std::max(selection.right, box.right);
        selection.bottom = std::max(selection.bottom, box.bottom);
        anySelected = true;
      }
      if (IntersectRect(&shown, &box, &a)) {
        DrawPlacedImage(dc, pt, image, b);
      }
      return true;
    });
    SelectObject(image, old);
  }
  SetStretchBltMode(dc, oldMode);
  DeleteDC(image);
  jMemFree(first);
  // Drawn after the loop, so that no bitmap higher in the z-order covers the box.
  if (anySelected) SelectionBox(dc, selection);
}
