// Selection, painting order and hit-testing of the preview's bitmaps, and
// their duplication. Only the first copy of a repeated bitmap counts here.
#include "preview_internal.h"

namespace {

// A missing state or list counts as empty, so loops bounded by this count never touch a null
// pointer.
int BitmapCount(PreviewState *s) { return s && s->bitmaps ? s->bitmaps->count : 0; }

}  // namespace

extern "C" int jPreviewGetBitmapOriginalSize(HWND window, int index, float *width, float *height) {
  PreviewBitmap *b = BitmapAt(PreviewFind(window), index);
  if (!b || !width || !height) return 0;
  *width = b->originalWidth;
  *height = b->originalHeight;
  return 1;
}

// Tests the upright bounding box, edges included, so a point beside a slanted image can still hit
// it. List order decides, not z-order: if entries 0 and 2 both contain the point, first == 1 gives
// 0 and other values give 2. Without a hit the result is -1.
extern "C" int jPreviewGetBitmapByPoint(HWND window, float x, float y, int first) {
  PreviewState *s = PreviewFind(window);
  int found = -1;
  for (int i = 0; i < BitmapCount(s); ++i) {
    float minX, minY, maxX, maxY;
    BitmapBounds(s->bitmaps->items[i], &minX, &minY, &maxX, &maxY);
    if (minX <= x && x <= maxX && minY <= y && y <= maxY) {
      found = i;
      if (first == 1) break;
    }
  }
  return found;
}

// The lowest index wins among equal ids, the same choice PaintBitmapLayer makes.
extern "C" int jPreviewGetBitmapByZOrder(HWND window, int zOrder) {
  PreviewState *s = PreviewFind(window);
  for (int i = 0; i < BitmapCount(s); ++i)
    if (s->bitmaps->items[i].zOrder == zOrder) return i;
  return -1;
}

// An unknown index gives 0, just like an unselected bitmap.
extern "C" int jPreviewGetBitmapSelectFlag(HWND window, int index) {
  PreviewBitmap *b = BitmapAt(PreviewFind(window), index);
  return b ? b->selected : 0;
}

extern "C" int jPreviewSetBitmapSelectFlag(HWND window, int index, int flag) {
  PreviewState *s = PreviewFind(window);
  // Flag 2 selects this bitmap alone. An index that matches no entry clears the whole selection
  // and still returns 1 as long as the list is not empty.
  if (flag == 2) {
    int count = BitmapCount(s);
    for (int i = 0; i < count; ++i) s->bitmaps->items[i].selected = i == index ? 1 : 0;
    return count > 0 ? 1 : 0;
  }
  PreviewBitmap *b = BitmapAt(s, index);
  if (!b) return 0;
  // The value is stored as given, but painting and the selection area count only 1 as selected.
  b->selected = flag;
  return 1;
}

extern "C" int jPreviewSetBitmapSelectFlagAll(HWND window, int flag) {
  PreviewState *s = PreviewFind(window);
  int count = BitmapCount(s);
  for (int i = 0; i < count; ++i) s->bitmaps->items[i].selected = flag;
  return count > 0 ? 1 : 0;
}

// Returns 1 whenever there are bitmaps. If none of them is selected, the area comes back as four
// zeros, so callers cannot tell an empty selection from the result alone.
extern "C" int jPreviewGetBitmapSelectArea(HWND window, float *x0, float *y0, float *x1, float *y1) {
  PreviewState *s = PreviewFind(window);
  if (!x0 || !y0 || !x1 || !y1 || BitmapCount(s) == 0) return 0;
  bool any = false;
  float box[4] = {0, 0, 0, 0};
  for (int i = 0; i < s->bitmaps->count; ++i) {
    const PreviewBitmap &b = s->bitmaps->items[i];
    if (b.selected != 1) continue;
    float minX, minY, maxX, maxY;
    BitmapBounds(b, &minX, &minY, &maxX, &maxY);
    // Until a selected bitmap has been seen, its bounds overwrite the zeros instead of being
    // compared with them.
    if (!any || minX < box[0]) box[0] = minX;
    if (!any || minY < box[1]) box[1] = minY;
    if (!any || maxX > box[2]) box[2] = maxX;
    if (!any || maxY > box[3]) box[3] = maxY;
    any = true;
  }
  *x0 = box[0];
  *y0 = box[1];
  *x1 = box[2];
  *y1 = box[3];
  return 1;
}

extern "C" int jPreviewCopyBitmap(HWND window, int index) {
  PreviewState *s = PreviewFind(window);
  PreviewBitmap *b = BitmapAt(s, index);
  if (!b) return -1;
  // The struct copy also duplicates the handles. The turned images are cleared and the bitmap is
  // replaced below, as two entries holding one handle would both delete it in FreeBitmapList.
  PreviewBitmap entry = *b;
  memset(entry.turned, 0, sizeof entry.turned);  // the copy turns its own image
  entry.bitmap = CopyCallerBitmap(window, b->bitmap, &entry.width, &entry.height);
  if (!entry.bitmap) return -1;
  int copy = AppendBitmapEntry(s, entry);
  // The new bitmap has no owner until the entry is in the list.
  if (copy < 0) DeleteObject(entry.bitmap);
  return copy;
}
