// The calls in which Glimpet differs from Planora: the window is created
// with the style WS_CHILD alone, the scope getter gives the start point
// with the scales, and a placement (BitmapAlign, twelve words) also holds
// the tiled fill's height and its mirror flag. Everything else is the
// preview core's.
#include "glimpet.h"
#include "preview_core.h"

namespace {

void Place(PreviewBitmap &b, const BitmapAlign &a) {
  PlaceShared(b, a);
  b.fillHeight = a.fillHeight;
  b.mirror = a.mirror;
}

// A placement the list accepts: a repeat count other than 0, no negative
// wrap width or fill height, and a tiled fill whose tiles move on.
bool PlacementValid(const BitmapAlign &a) {
  if (a.repeatCount == 0 || !(a.wrapWidth >= 0) || !(a.fillHeight >= 0)) return false;
  if (a.repeatCount < 0) {
    PreviewBitmap probe = {};
    Place(probe, a);
    return TileFillAdvances(probe);
  }
  return true;
}

}  // namespace

extern "C" HWND jCreatePreviewWindowEx(DWORD exStyle, HWND parent, int id, HINSTANCE instance) {
  return CreatePreview(exStyle, WS_CHILD, parent, id, instance);
}

extern "C" int jPreviewGetScope(HWND window, float *startX, float *startY, float *scaleX, float *scaleY) {
  PreviewState *s = PreviewFind(window);
  if (!s || !startX || !startY || !scaleX || !scaleY) return 0;
  *startX = s->startX;
  *startY = s->startY;
  *scaleX = s->scaleX;
  *scaleY = s->scaleY;
  return 1;
}

extern "C" int jPreviewAppendBitmap(HWND window, HBITMAP bitmap, const BitmapAlign *align) {
  if (!PreviewFind(window) || !bitmap || (align && !PlacementValid(*align))) return -1;
  PreviewBitmap entry = {};
  if (align) Place(entry, *align);
  return AppendPlacedBitmap(window, bitmap, entry);
}

extern "C" int jPreviewSetBitmapAlign(HWND window, int index, const BitmapAlign *align) {
  PreviewBitmap *b = BitmapAt(PreviewFind(window), index);
  if (!b || !align || !PlacementValid(*align)) return 0;
  Place(*b, *align);
  return 1;
}

extern "C" int jPreviewGetBitmapAlign(HWND window, int index, BitmapAlign *align) {
  PreviewBitmap *b = BitmapAt(PreviewFind(window), index);
  if (!b || !align) return 0;
  AlignShared(align, *b);
  align->fillHeight = b->fillHeight;
  align->mirror = b->mirror;
  return 1;
}
