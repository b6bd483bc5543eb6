// A Planora preview in a shown host window, checked for freed memory when
// the host is destroyed, and the upright placement most tests use.
#ifndef PLANORA_FIXTURE_H
#define PLANORA_FIXTURE_H

#include "planora.h"
#include "preview_test_util.h"

class PreviewTest : public PreviewFixture {
 protected:
  HWND CreatePreview(HWND host) override {
    HWND preview = jCreatePreviewWindowEx(0, 0, host, 100, GetModuleHandleA(NULL));
    if (preview) PlacePreview(preview, kWidth, kHeight);
    return preview;
  }
  // Rulers off, start (0, 0), scale 1: model x is the pixel column and
  // model y counts up from the bottom row.
  void PlainScope() {
    jPreviewSetRulerFlag(preview_, 0);
    jPreviewSetScope(preview_, 0, 0, 1, 1);
  }
};

// An upright image on the box (x, y)-(x + w, y + h).
inline BitmapAlign Upright(float x, float y, float w, float h, int repeat = 1) {
  BitmapAlign a = {};
  a.p0x = x;
  a.p0y = y + h;
  a.p1x = x + w;
  a.p1y = y + h;
  a.p2x = x;
  a.p2y = y;
  a.repeatCount = repeat;
  return a;
}

#endif
