// Guides: two sorted lists of positions, vertical guides at x and
// horizontal guides at y, each with a marker on its ruler. The x and y
// calls are twins working on their own list.
#include "preview_internal.h"

namespace {

// Gives the address of the list pointer, not the list, so that GuideListCreated can store a new
// list in the state through it.
GuideList **GuideSlot(PreviewState *s, bool vertical) { return vertical ? &s->xGuides : &s->yGuides; }

GuideList *GuideListCreated(PreviewState *s, bool vertical) {
  GuideList **slot = GuideSlot(s, vertical);
  if (!*slot) *slot = (GuideList *)jMemAlloc(sizeof(GuideList));
  return *slot;
}

int AppendGuide(HWND window, float position, bool vertical) {
  PreviewState *s = PreviewFind(window);
  if (!s) return -1;
  GuideList *list = GuideListCreated(s, vertical);
  // Room is secured before the count goes up; when memory runs out, the guides already in the list
  // are unchanged.
  if (!list || !ListReserve(*list, kGuideStep)) return -1;
  int index = list->count++;
  list->items[index] = position;
  // The new value sinks from the end past greater ones. The comparison is strict, so an equal
  // value lands after those already there: appending 20 to 10, 20, 30 moves only the 30 and
  // returns index 2.
  while (index > 0 && list->items[index - 1] > position) {
    list->items[index] = list->items[index - 1];
    list->items[--index] = position;
  }
  return index;
}

int RemoveGuide(HWND window, int index, bool vertical) {
  PreviewState *s = PreviewFind(window);
  if (!s) return 0;
  GuideList *list = *GuideSlot(s, vertical);
  // ListHas also answers false for a NULL list, which covers a window that has had no guide on
  // this axis.
  if (!ListHas(list, index)) return 0;
  ListRemoveAt(*list, index);
  return 1;
}

void ClearGuides(HWND window, bool vertical) {
  PreviewState *s = PreviewFind(window);
  if (!s) return;
  GuideList *list = *GuideSlot(s, vertical);
  if (!list || !list->items) return;
  // Zeroes only the used slots, so it must run while count still holds their number. The block is
  // kept for reuse.
  memset(list->items, 0, sizeof(float) * (size_t)list->count);
  list->count = 0;
}

int GuideNum(HWND window, bool vertical) {
  PreviewState *s = PreviewFind(window);
  GuideList *list = s ? *GuideSlot(s, vertical) : NULL;
  return list ? list->count : -1;
}

#if !PREVIEW_SMALL
// Moves the value at index left past greater neighbours, then right past
// smaller ones; equal values keep their order.
void Resort(GuideList *list, int index) {
  float *v = list->items;
  // Just one value is out of place, so at most one of the two loops moves it. Setting index 0 of
  // 10, 20, 30 to 25 skips this loop, and the second one swaps once to give 20, 25, 30.
  while (index > 0 && v[index - 1] > v[index]) {
    float t = v[index - 1];
    v[index - 1] = v[index];
    v[index] = t;
    --index;
  }
  while (index + 1 < list->count && v[index + 1] < v[index]) {
    float t = v[index + 1];
    v[index + 1] = v[index];
    v[index] = t;
    ++index;
  }
}

int UpdateGuide(HWND window, int index, float position, int resort, bool vertical) {
  PreviewState *s = PreviewFind(window);
  if (!s) return -1;
  GuideList *list = GuideListCreated(s, vertical);
  if (!list) return -1;
  // The list is created above even when there is nothing to update, so an unknown index gives 0,
  // while -1 is kept for a missing state or lack of memory.
  if (!ListHas(list, index)) return 0;
  list->items[index] = position;
  // Without resort the value stays at its index, so the caller's indices remain valid but the
  // order may be broken. AppendGuide relies on that order, since it stops at the first value that
  // is not greater.
  if (resort) Resort(list, index);
  return 1;
}

int GuidePoint(HWND window, int index, float *position, bool vertical) {
  PreviewState *s = PreviewFind(window);
  if (!s || !position) return 0;
  GuideList *list = *GuideSlot(s, vertical);
  if (!ListHas(list, index)) return 0;
  *position = list->items[index];
  return 1;
}

// The first guide whose ruler marker holds the model point, as recorded at
// the last paint: a box (along + 1) / 2 pixels to each side of the guide
// and "across" pixels deep from the ruler's base line.
int GuideByPoint(HWND window, float x, float y, bool vertical) {
  PreviewState *s = PreviewFind(window);
  if (!s) return -1;
  GuideList *list = *GuideSlot(s, vertical);
  if (!list) return -1;
  const RECT &scope = s->scopingRect;
  // The point is mapped with the current start and scale against the recorded drawing area, which
  // puts it in the same window pixels as the ruler rectangles.
  POINT p = {MapX(s, scope, x), MapY(s, scope, y)};
  // Rounds up for odd sizes: 7 and 8 both give 4.
  int half = (s->markerAlong + 1) / 2;
  for (int i = 0; i < list->count; ++i) {
    float g = list->items[i];
    RECT box;
    if (vertical) {
      const RECT &r = s->hRuler;
      int c = r.left + TruncPixel((g - s->startX) * s->scaleX);
      // A guide scrolled beyond the ends of the ruler cannot be hit, even if part of its box would
      // reach back into it.
      if (c < r.left || c > r.right) continue;
      bool bottom = s->rulerStyle & PREVIEW_RULER_BOTTOM;
      // The base line is the top edge of a bottom ruler and the bottom edge of a top one. For a
      // ruler from 100 to 120 and an across of 6, the box spans 100 to 106 or 114 to 120.
      SetRect(&box, c - half, bottom ? r.top : r.bottom - s->markerAcross, c + half,
              bottom ? r.top + s->markerAcross : r.bottom);
    } else {
      const RECT &r = s->vRuler;
      // Model y grows upwards and pixel rows grow downwards, so the offset is taken from the
      // bottom edge.
      int row = r.bottom - TruncPixel((g - s->startY) * s->scaleY);
      if (row < r.top || row > r.bottom) continue;
      bool right = s->rulerStyle & PREVIEW_RULER_RIGHT;
      SetRect(&box, right ? r.left : r.right - s->markerAcross, row - half,
              right ? r.left + s->markerAcross : r.right, row + half);
    }
    // PtInRect leaves out the right and bottom edges, so a half of 4 covers the pixels from c - 4
    // to c + 3. Where boxes overlap, the lower index wins.
    if (PtInRect(&box, p)) return i;
  }
  return -1;
}
#endif

}  // namespace

extern "C" int jPreviewAppendXGuide(HWND window, float position) { return AppendGuide(window, position, true); }
extern "C" int jPreviewAppendYGuide(HWND window, float position) { return AppendGuide(window, position, false); }
extern "C" int jPreviewRemoveXGuide(HWND window, int index) { return RemoveGuide(window, index, true); }
extern "C" int jPreviewRemoveYGuide(HWND window, int index) { return RemoveGuide(window, index, false); }
extern "C" void jPreviewClearXGuide(HWND window) { ClearGuides(window, true); }
extern "C" void jPreviewClearYGuide(HWND window) { ClearGuides(window, false); }
extern "C" int jPreviewGetXGuideNum(HWND window) { return GuideNum(window, true); }
extern "C" int jPreviewGetYGuideNum(HWND window) { return GuideNum(window, false); }

// Planora alone edits guides in place and finds them by their markers.
#if !PREVIEW_SMALL
extern "C" int jPreviewUpdateXGuide(HWND window, int index, float position, int resort) {
  return UpdateGuide(window, index, position, resort, true);
}
extern "C" int jPreviewUpdateYGuide(HWND window, int index, float position, int resort) {
  return UpdateGuide(window, index, position, resort, false);
}
extern "C" int jPreviewGetXGuidePointByIndex(HWND window, int index, float *position) {
  return GuidePoint(window, index, position, true);
}
extern "C" int jPreviewGetYGuidePointByIndex(HWND window, int index, float *position) {
  return GuidePoint(window, index, position, false);
}
// Both coordinates matter although the guide has only an x: y decides whether the point lies
// within the marker's depth on the horizontal ruler.
extern "C" int jPreviewGetXGuideIndexByPoint(HWND window, float x, float y) {
  return GuideByPoint(window, x, y, true);
}
extern "C" int jPreviewGetYGuideIndexByPoint(HWND window, float x, float y) {
  return GuideByPoint(window, x, y, false);
}
#endif
