// Frames: semi-transparent rectangles over the sheet. Only frames with a
// non-zero flag are drawn; the lookups see every frame.
#include "preview_internal.h"

namespace {

PreviewFrame *FrameAt(HWND window, int index) {
  PreviewState *s = PreviewFind(window);
  return s && ListHas(s->frames, index) ? &s->frames->items[index] : NULL;
}

}  // namespace

extern "C" int jPreviewAppendFrame(HWND window, float x0, float y0, float x1, float y1, int flag) {
  PreviewState *s = PreviewFind(window);
  // Negated comparisons also turn away NaN corners, so a stored box has a positive width and
  // height.
  if (!s || !(x0 < x1) || !(y0 < y1)) return 0;
  if (!s->frames) s->frames = (FrameList *)jMemAlloc(sizeof(FrameList));
  if (!s->frames || !ListReserve(*s->frames, kFrameStep)) return 0;
  s->frames->items[s->frames->count++] = PreviewFrame{x0, y0, x1, y1, flag};
  return 1;
}

extern "C" int jPreviewRemoveFrame(HWND window, int index) {
  PreviewState *s = PreviewFind(window);
  if (!s || !ListHas(s->frames, index)) return 0;
  ListRemoveAt(*s->frames, index);
  return 1;
}

extern "C" void jPreviewClearFrame(HWND window) {
  PreviewState *s = PreviewFind(window);
  if (!s || !s->frames || !s->frames->items) return;
  // The zeroing needs the old count, so it comes first. The block and its capacity stay for later
  // appends.
  memset(s->frames->items, 0, sizeof(PreviewFrame) * (size_t)s->frames->count);
  s->frames->count = 0;
}

extern "C" int jPreviewGetFrameNum(HWND window) {
  PreviewState *s = PreviewFind(window);
  // -1 means that no list exists yet; a cleared list gives 0.
  return s && s->frames ? s->frames->count : -1;
}

extern "C" int jPreviewGetFrameFlag(HWND window, int index) {
  PreviewFrame *f = FrameAt(window, index);
  return f ? f->flag : -1;
}

extern "C" int jPreviewSetFrameFlag(HWND window, int index, int flag) {
  PreviewFrame *f = FrameAt(window, index);
  if (!f) return 0;
  // A negative flag on a frame holding 3 stores 0, and a second one stores 1; the 3 is not
  // restored.
  f->flag = NextFlag(f->flag, flag);
  return 1;
}

extern "C" int jPreviewGetFrameByPoint(HWND window, float x, float y, int first) {
  PreviewState *s = PreviewFind(window);
  if (!s || !s->frames) return -1;
  int found = -1;
  for (int i = 0; i < s->frames->count; ++i) {
    const PreviewFrame &f = s->frames->items[i];
    // All four edges count as inside, so a point on an edge shared by two frames matches both.
    if (f.x0 <= x && x <= f.x1 && f.y0 <= y && y <= f.y1) {
      found = i;
      // With first equal to 1 the lowest matching index wins. Any other value lets the scan run
      // on, so the last match in the list is returned.
      if (first == 1) break;
    }
  }
  return found;
}
