// The pictures of the shadow and shape dialogs, drawn into memory.
#include <windows.h>

#include "suite_testing.h"
#include "weld_previews.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0);

// The box around the pixels of one colour: {left, top, right, bottom}, or
// all -1 when there is none.
RECT Extent(const MemoryCanvas &canvas, COLORREF colour) {
  RECT r = {-1, -1, -1, -1};
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) {
      if (canvas.At(x, y) != colour) continue;
      if (r.left < 0 || x < r.left) r.left = x;
      if (r.top < 0) r.top = y;
      if (x > r.right) r.right = x;
      r.bottom = y;
    }
  return r;
}

TEST(WeldPreviewTest, ShadowPreviewDrawsTheObjectAtScale) {
  MemoryCanvas canvas(256, 300, RGB(0, 128, 0));
  // 100 pixels for the larger side: a 50 by 100 object is 50 by 100 pixels.
  WeldShadowParams params = {WELD_SHADOW_DROP, 0, 0, 0, 0, 0, 50, 100, 0};
  ShadowPreviewPaint(canvas.dc(), 256, 300, &params);
  EXPECT_EQ(50 * 100, canvas.Count(kRed));
  RECT red = Extent(canvas, kRed);
  EXPECT_EQ((256 - 50 - 4) / 2, red.left);
  EXPECT_EQ((300 - 100 - 4) / 2, red.top);
  // Clipped to (1, 1)-(width - 3, height - 3), filled white.
  EXPECT_EQ(RGB(0, 128, 0), canvas.At(0, 0));
  EXPECT_EQ(kWhite, canvas.At(1, 1));
  EXPECT_EQ(RGB(0, 128, 0), canvas.At(253, 297));
}

TEST(WeldPreviewTest, ShadowPreviewKinds) {
  struct Case {
    const char *name;
    WeldShadowParams params;
    POINT black;  // a pixel of the shadow
    POINT white;  // a pixel that stays white
  };
  // Object 100 by 50 pixels at (76, 73)-(175, 122) in a 256 by 200 area.
  const Case cases[] = {
      {"drop moves up for a positive Y", {1, 0, 20, 20, 0, 0, 100, 50, 0}, {180, 60}, {180, 120}},
      {"block joins the sides", {0, 0, 20, 20, 0, 0, 100, 50, 0}, {180, 70}, {70, 130}},
      {"cast on the bottom edge", {2, 0, 20, 20, 0, 0, 100, 50, 0}, {180, 108}, {70, 60}},
      {"perspective shrinks the far face", {3, 0, 40, 0, 50, 0, 100, 50, 0}, {185, 98}, {200, 78}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MemoryCanvas canvas(256, 200);
    ShadowPreviewPaint(canvas.dc(), 256, 200, &c.params);
    EXPECT_EQ(100 * 50, canvas.Count(kRed));
    EXPECT_EQ(kBlack, canvas.At(c.black.x, c.black.y));
    EXPECT_EQ(kWhite, canvas.At(c.white.x, c.white.y));
  }
}

// Without width and height the scale would divide by zero: only the white
// area is painted.
TEST(WeldPreviewTest, ShadowPreviewOfAnObjectWithoutSizePaintsWhiteOnly) {
  for (float size : {0.0f, -5.0f}) {
    MemoryCanvas canvas(120, 100, RGB(0, 128, 0));
    WeldShadowParams params = {WELD_SHADOW_CAST, 0, 10, 10, 0, 0, size, size, 0};
    ShadowPreviewPaint(canvas.dc(), 120, 100, &params);
    EXPECT_EQ(0, canvas.Count(kRed));
    EXPECT_EQ(0, canvas.Count(kBlack));
    EXPECT_EQ(kWhite, canvas.At(60, 50));
  }
}

TEST(WeldPreviewTest, ShapeCellOnRedWhenSelectedAndCentred) {
  // A cell of 40 by 44 pixels; a "wide" box (200 by 100) of a shape moving y.
  MemoryCanvas plain(40, 44, RGB(0, 128, 0)), selected(40, 44, RGB(0, 128, 0));
  ShapePreviewPaint(plain.dc(), 40, 44, 10, 10, 210, 110, 1, 0.45f);
  ShapePreviewPaint(selected.dc(), 40, 44, 10, 10, 210, 110, 101, 0.45f);
  EXPECT_EQ(0, plain.Count(kRed));
  EXPECT_GT(selected.Count(kRed), 0);
  EXPECT_EQ(kWhite, plain.At(1, 1));
  EXPECT_EQ(kRed, selected.At(1, 1));
  // Clipped to (0, 0)-(width - 2, height - 2).
  EXPECT_EQ(RGB(0, 128, 0), plain.At(39, 43));
  EXPECT_EQ(RGB(0, 128, 0), selected.At(38, 43));
  // Fitting height 300 is not below 200: k = 0.8 (44 - 2) / 300; the box
  // is centred across.
  RECT black = Extent(plain, kBlack);
  const double k = 0.8 * 42 / 300;
  EXPECT_NEAR((38 - k * 200) / 2, black.left, 1);
  EXPECT_NEAR((38 + k * 200) / 2, black.right, 1);
}

TEST(WeldPreviewTest, LargePreviewShowsTheShapeWithTheYAxisDown) {
  // Shape 1 arches the box upward (y up), so on screen the top edge rises
  // at the middle: the middle column's black starts above the corners'.
  MemoryCanvas canvas(200, 240);
  ShapePreviewPaint(canvas.dc(), 200, 240, 0, 0, 200, 100, 1, 1.0f);
  RECT black = Extent(canvas, kBlack);
  int middleTop = -1, cornerTop = -1;
  for (int y = 0; y < 240 && (middleTop < 0 || cornerTop < 0); ++y) {
    if (middleTop < 0 && canvas.At(99, y) == kBlack) middleTop = y;
    if (cornerTop < 0 && canvas.At(black.left + 1, y) == kBlack) cornerTop = y;
  }
  EXPECT_LT(middleTop, cornerTop - 5);
}

// A box without width or height has no shape: background only.
TEST(WeldPreviewTest, ShapePreviewOfAFlatBoxPaintsTheBackgroundOnly) {
  for (int code : {3, 103, 21}) {
    SCOPED_TRACE(code);
    MemoryCanvas canvas(60, 60);
    ShapePreviewPaint(canvas.dc(), 60, 60, 10, 10, 10, 50, code, 0.5f);
    EXPECT_EQ(0, canvas.Count(kBlack));
    ShapePreviewPaint(canvas.dc(), 60, 60, 10, 10, 50, 10, code, 0.5f);
    EXPECT_EQ(0, canvas.Count(kBlack));
  }
}

}  // namespace
