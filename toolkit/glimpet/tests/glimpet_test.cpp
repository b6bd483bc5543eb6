// Glimpet: the small preview's own calls (creation, scope, twelve-word
// placements) and its bitmap layer with the tiled fill, read back from the
// painted window.
#include "glimpet.h"
#include "preview_test_util.h"
#include <vector>

namespace {

// Distinct solid colours for exact comparison. The background is the fill that Show hands to
// jPreviewSetDomainColor, so reading it back means no bitmap covered that pixel.
const COLORREF kRed = RGB(220, 0, 0), kBlue = RGB(0, 0, 230), kGreen = RGB(0, 200, 0);
const COLORREF kBackground = 0x666666;

// The 20 x 10 image of the tiling examples: P0 (0, 10), P1 (20, 10), P2 (0, 0).
BitmapAlign Tiled(float wrap, float fill, float stepX = 0, float stepY = 0, int mirror = 0) {
  // Repeat count -1 selects the tiled fill. It grows right and down from the image's top-left
  // corner: wrap 50 and fill 25 cover x 0 to 50 and y 10 down to -15.
  BitmapAlign a = {0, 10, 20, 10, 0, 0, -1, stepX, stepY, wrap, fill, mirror};
  return a;
}

// Fixture that runs the shared preview tests' window through Glimpet's own creation call. A
// painting test appends its bitmaps, calls Show, shows the window, fills canvas_ with PaintInto
// and then samples it with At. Show has to come before At, which reuses the scope stored there.
class GlimpetTest : public PreviewFixture {
 protected:
  HWND CreatePreview(HWND host) override { return jCreatePreviewWindowEx(0, host, 7, GetModuleHandleA(NULL)); }
  // Shown, rulers off, no sheet: model (x, y) is pixel ((x - sx) * scale,
  // 420 - (y - sy) * scale).
  void Show(float sx, float sy, float scale) {
    PlacePreview(preview_, kWidth, kHeight);
    jPreviewSetRulerFlag(preview_, 0);
    jPreviewSetDomainColor(preview_, kBackground, (COLORREF)-1, (COLORREF)-1, PS_SOLID);
    // The scope is kept in sx_, sy_ and scale_ as well, so that At maps points as the window does.
    // This holds only while the rulers are off, because they move the drawing area's left edge.
    jPreviewSetScope(preview_, sx, sy, scale, scale);
    sx_ = sx;
    sy_ = sy;
    scale_ = scale;
  }
  COLORREF At(float x, float y) {
    // Pixel rows grow downward, hence the subtraction from kHeight. Tests sample at half units to
    // stay clear of edges: with scope (-5, -30, 4), model (2.5, 8.5) is pixel (30, 266), two
    // pixels from the nearest unit boundary.
    return canvas_.At((int)((x - sx_) * scale_), (int)(kHeight - (y - sy_) * scale_));
  }
  // Takes the placement by value so that a temporary from Tiled can be passed. Returns the new
  // index, or -1 when the placement is refused.
  int Append(HBITMAP bitmap, BitmapAlign a) { return jPreviewAppendBitmap(preview_, bitmap, &a); }
  // A 20 x 10 image: red, with a blue 5 x 3 block at its top-left corner.
  HBITMAP MarkedImage() {
    // Placed at 20 x 10 units, the block covers x 0 to 5 and y 7 to 10. Being off centre on both
    // axes, it reveals a flip in either direction. The caller deletes the returned bitmap.
    HBITMAP image = SolidBitmap(20, 10, kRed);
    PaintBlock(image, RECT{0, 0, 5, 3}, kBlue);
    return image;
  }

  Canvas canvas_{kWidth, kHeight};
  float sx_ = 0, sy_ = 0, scale_ = 1;
};

}  // namespace

TEST_F(GlimpetTest, WindowIsAHiddenChildWithoutDoubleClicks) {
  // Compares the whole style word, so an extra bit such as WS_VISIBLE fails too. The class style
  // below is compared the same way, which rules out CS_DBLCLKS.
  EXPECT_EQ((LONG)WS_CHILD, GetWindowLongA(preview_, GWL_STYLE));
  EXPECT_EQ((DWORD)(CS_HREDRAW | CS_VREDRAW), (DWORD)GetClassLongPtrA(preview_, GCL_STYLE));
  char name[64];
  GetClassNameA(preview_, name, sizeof name);
  EXPECT_STREQ("_GLIMPET_CLASS_", name);
  EXPECT_EQ(7, GetDlgCtrlID(preview_));
  EXPECT_TRUE(GetPropA(preview_, "_GLIMPET_PROP_") != NULL);
}

TEST_F(GlimpetTest, ExportsOnlyTheSmallSet) {
  // GetModuleHandleA only finds a module that is already loaded and adds no reference, so nothing
  // has to be freed.
  HMODULE dll = GetModuleHandleA("Glimpet.dll");
  ASSERT_TRUE(dll != NULL);
  for (const char *name : {"jCreatePreviewWindowEx", "jPreviewSetBitmapAlign", "jPreviewGetScope",
                           "jPreviewSetGuideMarker", "jPreviewGetFrameByPoint", "jPreviewSetRulerLabel"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(GetProcAddress(dll, name) != NULL);
  }
  // These names are declared in Planora's header; finding one here would mean that the small
  // library exports more than its own set.
  for (const char *name : {"jPreviewDrawBuffer", "jPreviewGetStartPoint", "jPreviewSetMouseArea",
                           "jPreviewCopyBitmap", "jPreviewUpdateXGuide", "jPreviewGetHRulerRect",
                           "jPreviewGetGuideMarker", "jPreviewGetBitmapByZOrder"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(GetProcAddress(dll, name) == NULL);
  }
}

TEST_F(GlimpetTest, GetScopeReturnsTheStartPointFirst) {
  // Four different values, so a swapped pair shows; each is exact in a float, so comparing with ==
  // is sound.
  ASSERT_EQ(1, jPreviewSetScope(preview_, 3, 4, 0.5f, 2));
  float v[4];
  ASSERT_EQ(1, jPreviewGetScope(preview_, &v[0], &v[1], &v[2], &v[3]));
  EXPECT_EQ((std::vector<float>{3, 4, 0.5f, 2}), std::vector<float>(v, v + 4));
  EXPECT_EQ(0, jPreviewGetScope(preview_, &v[0], &v[1], NULL, &v[3]));
  EXPECT_EQ(0, jPreviewGetScope(NULL, &v[0], &v[1], &v[2], &v[3]));
}

TEST_F(GlimpetTest, PlacementChecks) {
  // A tiled fill whose tiles would not move on is refused: the painter
  // would otherwise never leave WM_PAINT.
  struct Case {
    const char *name;
    BitmapAlign align;
    bool accepted;
  };
  BitmapAlign rows = {0, 10, 20, 10, 0, 0, 3, 5, 5, 0, 0, 0};
  // A step of -30 moves 20-unit copies backwards, yet this is accepted: the advance check applies
  // only to negative repeat counts, and three copies end by themselves.
  BitmapAlign overlappingRows = {0, 10, 20, 10, 0, 0, 3, -30, 0, 0, 0, 0};
  BitmapAlign zero = Tiled(50, 25), negativeWrap = rows, negativeFill = Tiled(50, 25);
  zero.repeatCount = 0;
  negativeWrap.wrapWidth = -1;
  negativeFill.fillHeight = -1;
  // A negative step counts twice. Steps -9 and -4 leave 20 - 18 = 2 and 10 - 8 = 2, so the tiles
  // advance; step x -10 leaves 0, and step y -6 leaves -2 although 10 - 6 alone is positive. Fill
  // height 0 is accepted because the painter returns before its loop.
  const Case cases[] = {
      {"tiled fill", Tiled(50, 25), true},
      {"tiled fill with overlaps", Tiled(50, 25, -9, -4), true},
      {"tiled fill of height 0", Tiled(50, 0), true},
      {"rows", rows, true},
      {"rows that overlap", overlappingRows, true},
      {"repeat count 0", zero, false},
      {"negative wrap width", negativeWrap, false},
      {"negative fill height", negativeFill, false},
      {"tiled fill, wrap width 0", Tiled(0, 25), false},
      {"tiled fill, w + s = 0", Tiled(50, 25, -20, 0), false},
      {"tiled fill, w + 2s = 0", Tiled(50, 25, -10, 0), false},
      {"tiled fill, h + t < 0", Tiled(50, 25, 0, -11), false},
      {"tiled fill, h + 2t < 0", Tiled(50, 25, 0, -6), false},
      {"tiled fill of a point", {0, 0, 0, 0, 0, 0, -1, 0, 0, 50, 25, 0}, false},
  };
  HBITMAP image = SolidBitmap(20, 10, kRed);
  // Stays at index 0 throughout. Its values differ from those of the cases, so a refused call that
  // still wrote something would show.
  BitmapAlign before = Tiled(60, 30, 1, 2, 1), after;
  ASSERT_EQ(0, Append(image, before));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int appended = Append(image, c.align);
    EXPECT_EQ(c.accepted, appended >= 0);
    // Index 0 is taken, so an accepted placement lands at 1 and a refused one gives -1. Removing
    // it keeps the list at one entry for the next case.
    if (appended > 0) jPreviewRemoveBitmap(preview_, appended);
    EXPECT_EQ(c.accepted ? 1 : 0, jPreviewSetBitmapAlign(preview_, 0, &c.align));
    ASSERT_EQ(1, jPreviewGetBitmapAlign(preview_, 0, &after));
    // A bytewise comparison works because the struct is twelve 32-bit words without padding. After
    // a refusal the old placement must still be there unchanged.
    EXPECT_EQ(0, memcmp(c.accepted ? &c.align : &before, &after, sizeof after));
    jPreviewSetBitmapAlign(preview_, 0, &before);
  }
  EXPECT_EQ(1, jPreviewGetBitmapNum(preview_));
  DeleteObject(image);
}

TEST_F(GlimpetTest, TiledFillCoversTheAreaAndCutsTheLastTiles) {
  HBITMAP image = MarkedImage();
  ASSERT_EQ(0, Append(image, Tiled(50, 25)));
  // Deleted before painting, so the picture can only come from the preview's own copy.
  DeleteObject(image);
  Show(-5, -30, 4);
  ShowWindow(preview_, SW_SHOWNOACTIVATE);
  PaintInto(preview_, &canvas_);
  // Tiles at x offsets 0, 20, 40 (cut at 50) and y offsets 0, -10, -20
  // (cut at -15).
  for (int oy = 0; oy >= -20; oy -= 10)
    for (int ox = 0; ox <= 40; ox += 20) {
      SCOPED_TRACE(testing::Message() << "tile at " << ox << "," << oy);
      EXPECT_EQ(kBlue, At(ox + 2.5f, oy + 8.5f));
      EXPECT_EQ(kRed, At(ox + 7.5f, oy + 8.5f));
      // The last row spans y -20 to -10 but is cut at -15; its lower sample, at -18.5, would fall
      // outside the fill.
      if (oy > -20) {
        EXPECT_EQ(kRed, At(ox + 7.5f, oy + 1.5f));
      }
    }
  // Pairs of samples half a unit either side of an edge pin the cut: x = 50 is pixel 220, and the
  // samples read pixels 222 and 218.
  EXPECT_EQ(kBackground, At(50.5f, 5.5f));    // right of the cut
  EXPECT_EQ(kRed, At(49.5f, 5.5f));
  EXPECT_EQ(kRed, At(7.5f, -14.5f));          // above the cut
  EXPECT_EQ(kBackground, At(7.5f, -15.5f));   // below it
  EXPECT_EQ(kBackground, At(-0.5f, 5.5f));
  EXPECT_EQ(kBackground, At(5.5f, 10.5f));
}

TEST_F(GlimpetTest, MirrorFlagFlipsOddColumnsAndRows) {
  HBITMAP image = MarkedImage();
  ASSERT_EQ(0, Append(image, Tiled(50, 25, 0, 0, 1)));
  DeleteObject(image);
  Show(-5, -30, 4);
  ShowWindow(preview_, SW_SHOWNOACTIVATE);
  PaintInto(preview_, &canvas_);
  // Where the blue block of each tile lies: left or right, top or bottom.
  struct Case {
    int ox, oy;
    bool right, bottom;
  };
  // Flips go by column and row number, not position: column 2 at x 40 is even and keeps its block
  // on the left, while row 1 at y -10 is odd and has it at the bottom.
  const Case cases[] = {{0, 0, false, false},   {20, 0, true, false},   {40, 0, false, false},
                        {0, -10, false, true},  {20, -10, true, true},  {40, -10, false, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "tile at " << c.ox << "," << c.oy);
    // Mirroring moves the block from x 0-5 to 15-20 and from y 7-10 to 0-3, so its centre goes
    // from (2.5, 8.5) to (17.5, 1.5).
    float x = c.ox + (c.right ? 17.5f : 2.5f), y = c.oy + (c.bottom ? 1.5f : 8.5f);
    float otherX = c.ox + (c.right ? 2.5f : 17.5f), otherY = c.oy + (c.bottom ? 8.5f : 1.5f);
    if (c.ox + 17.5f > 50) otherX = c.ox + 7.5f;  // the cut column shows its left part only
    EXPECT_EQ(kBlue, At(x, y));
    EXPECT_EQ(kRed, At(otherX, y));
    EXPECT_EQ(kRed, At(x, otherY));
  }
}

TEST_F(GlimpetTest, NegativeStepOverlapsTilesAndHidesEachSeamEvenly) {
  // Blue left edge, green right edge, 3 units each.
  HBITMAP image = SolidBitmap(20, 10, kRed);
  PaintBlock(image, RECT{0, 0, 3, 10}, kBlue);
  PaintBlock(image, RECT{17, 0, 20, 10}, kGreen);
  // The fill height equals the tile height, so the painter stops after one row.
  ASSERT_EQ(0, Append(image, Tiled(50, 10, -2, 0)));
  DeleteObject(image);
  Show(-5, -30, 4);
  ShowWindow(preview_, SW_SHOWNOACTIVATE);
  PaintInto(preview_, &canvas_);
  // Tile 0 at 0..20 shown to 18; tile 1 drawn at 16..36 (4 units left of
  // 20..40) shown from 18 to 34; tile 2 drawn at 32..52 shown from 34 to
  // the cut at 50, where its green edge begins.
  struct Case {
    float x;
    COLORREF color;
  };
  // Each seam leaves one unit of both 3-unit edges: green 17 to 18 beside blue 18 to 19, then
  // green 33 to 34 beside blue 34 to 35. An uneven split would lose one of these colours.
  const Case cases[] = {{1.5f, kBlue},   {10.5f, kRed},   {17.5f, kGreen}, {18.5f, kBlue}, {26.5f, kRed},
                        {33.5f, kGreen}, {34.5f, kBlue},  {45.5f, kRed},   {49.5f, kGreen},  {50.5f, kBackground}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x);
    EXPECT_EQ(c.color, At(c.x, 5.5f));
  }
  EXPECT_EQ(kBackground, At(10.5f, -0.5f)) << "one row only";
}

TEST_F(GlimpetTest, FillHeightZeroDrawsNothingAndLaterBitmapsCoverEarlierOnes) {
  HBITMAP red = SolidBitmap(20, 10, kRed), blue = SolidBitmap(20, 10, kBlue);
  ASSERT_EQ(0, Append(red, Tiled(50, 0)));
  BitmapAlign single = {0, 10, 20, 10, 0, 0, 1, 0, 0, 0, 0, 0};
  ASSERT_EQ(1, Append(red, single));
  // Both left corners move together and the right one follows, keeping the image 20 wide and
  // upright. It now covers 10 to 30, so x 15.5 lies in both singles and shows which was painted
  // last.
  single.p0x = single.p2x = 10;
  single.p1x = 30;
  ASSERT_EQ(2, Append(blue, single));
  DeleteObject(red);
  DeleteObject(blue);
  Show(-5, -30, 4);
  ShowWindow(preview_, SW_SHOWNOACTIVATE);
  PaintInto(preview_, &canvas_);
  EXPECT_EQ(kRed, At(5.5f, 5.5f));
  EXPECT_EQ(kBlue, At(15.5f, 5.5f));
  EXPECT_EQ(kBlue, At(25.5f, 5.5f));
  EXPECT_EQ(kBackground, At(35.5f, 5.5f)) << "the tiled fill of height 0 shows nowhere";
}

TEST_F(GlimpetTest, RepeatedRowsWrapAndPaintWithRulers) {
  HBITMAP image = MarkedImage();
  BitmapAlign rows = {0, 10, 20, 10, 0, 0, 5, 5, 5, 50, 0, 0};
  ASSERT_EQ(0, Append(image, rows));
  DeleteObject(image);
  Show(-5, -30, 4);
  // Must follow Show, which switches the rulers off.
  jPreviewSetRulerFlag(preview_, 1);  // drawing area (15, 15)-(620, 420)
  ShowWindow(preview_, SW_SHOWNOACTIVATE);
  PaintInto(preview_, &canvas_);
  EXPECT_EQ((COLORREF)0xDDDDDD, canvas_.At(5, 5));
  RECT scope;
  jPreviewGetScopingRect(preview_, &scope);
  EXPECT_EQ((RECT{15, 15, 620, 420}), scope);
  // Copies at x offsets 0, 25 in rows 0, -15, -30.
  struct Case {
    float ox, oy;
    bool drawn;
  };
  // Copies advance by 20 + 5 across and 10 + 5 down. A third copy in a row would start at 50, the
  // wrap width, so five copies fall 2, 2 and 1, and the place at (25, -30) stays empty.
  const Case cases[] = {{0, 0, true},    {25, 0, true},   {50, 0, false}, {0, -15, true},
                        {25, -15, true}, {0, -30, true},  {25, -30, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "copy at " << c.ox << "," << c.oy);
    // At knows nothing of the rulers, so the 15-pixel left offset is added here. The area still
    // ends at the window's bottom, so y needs no correction: copy (0, 0) is sampled at (45, 266).
    POINT p = {15 + (LONG)((c.ox + 2.5f + 5) * 4), (LONG)(kHeight - (c.oy + 8.5f + 30) * 4)};
    EXPECT_EQ(c.drawn ? kBlue : kBackground, canvas_.At(p.x, p.y));
  }
}
