// The bitmap list: placement, the preview's own copies, z-order ids,
// selection, hit-testing and duplication.
#include "planora_fixture.h"
#include <vector>

namespace {

// Holds one 8 x 6 source image that the tests append. Its pixel size differs from the sizes it is
// placed at, so a size read back shows which of the two was kept.
class BitmapTest : public PreviewTest {
 protected:
  void SetUp() override {
    // The base set-up runs first because it makes preview_, which Append needs.
    PreviewTest::SetUp();
    image_ = SolidBitmap(8, 6, RGB(200, 10, 10));
  }
  void TearDown() override {
    // The test owns image_. It can go before the preview is destroyed because the preview draws
    // from its own copy.
    DeleteObject(image_);
    PreviewTest::TearDown();
  }
  // Gives back the new bitmap's index, or -1 when the bitmap or the placement is refused.
  int Append(const BitmapAlign &a) { return jPreviewAppendBitmap(preview_, image_, &a); }
  HBITMAP image_ = NULL;
};

}  // namespace

TEST_F(BitmapTest, AppendRefusesBadBitmapsAndPlacements) {
  // Made and deleted at once, to get a handle whose object no longer exists.
  HBITMAP deleted = SolidBitmap(4, 4, RGB(1, 1, 1));
  DeleteObject(deleted);
  BitmapAlign zero = Upright(0, 0, 10, 10, 0), negative = Upright(0, 0, 10, 10, -2), wrap = Upright(0, 0, 10, 10);
  wrap.wrapWidth = -1;
  struct Case {
    const char *name;
    HBITMAP bitmap;
    const BitmapAlign *align;
  };
  // One fault per row: the first three pass no placement, which append accepts with a good bitmap,
  // and the last three pass a good bitmap with one bad field.
  const Case cases[] = {{"NULL bitmap", NULL, NULL},
                        {"not a bitmap", (HBITMAP)GetStockObject(WHITE_BRUSH), NULL},
                        {"deleted bitmap", deleted, NULL},
                        {"repeat count 0", image_, &zero},
                        {"negative repeat count", image_, &negative},
                        {"negative wrap width", image_, &wrap}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(-1, jPreviewAppendBitmap(preview_, c.bitmap, c.align));
  }
  // -1 means that no list exists yet, so a refused append must not create one. An emptied list
  // would give 0.
  EXPECT_EQ(-1, jPreviewGetBitmapNum(preview_));
}

TEST_F(BitmapTest, AppendWithoutPlacementLeavesTheBitmapUnplaced) {
  EXPECT_EQ(0, jPreviewAppendBitmap(preview_, image_, NULL));
  EXPECT_EQ(1, jPreviewGetBitmapNum(preview_));
  BitmapAlign a;
  // Filled with a non-zero pattern so that the zeros checked below must have been written by the
  // call.
  memset(&a, 0x55, sizeof a);
  ASSERT_EQ(1, jPreviewGetBitmapAlign(preview_, 0, &a));
  EXPECT_EQ(0, a.repeatCount);
  EXPECT_FLOAT_EQ(0, a.p1x);
  EXPECT_EQ(0, a.zOrder);
  float w = 1, h = 1;
  ASSERT_EQ(1, jPreviewGetBitmapOriginalSize(preview_, 0, &w, &h));
  EXPECT_FLOAT_EQ(0, w);
  EXPECT_FLOAT_EQ(0, h);
  EXPECT_EQ(0, jPreviewGetBitmapSelectFlag(preview_, 0));
}

// The original size is the box around the corners at append time. A later placement of 5 x 5 still
// reports 40 wide.
TEST_F(BitmapTest, PlacementIsKeptAndTheOriginalSizeFixedAtAppend) {
  BitmapAlign a = Upright(10, 20, 40, 30, 3);
  // P1 rises from y 50 to 55 while P2 stays at 20, hence the height of 35.
  a.p1y += 5;  // sheared: the box around P0, P1, P2 is 40 x 35
  a.stepX = 2;
  a.stepY = 4;
  a.wrapWidth = 200;
  a.zOrder = 9;  // ignored: the id is the index
  ASSERT_EQ(0, Append(a));
  BitmapAlign out;
  ASSERT_EQ(1, jPreviewGetBitmapAlign(preview_, 0, &out));
  EXPECT_EQ(0, out.zOrder);
  // Puts the one field that append replaced back to 9, so that the whole structure can be compared
  // at once.
  out.zOrder = a.zOrder;
  EXPECT_EQ(0, memcmp(&a, &out, sizeof a));
  float w, h;
  jPreviewGetBitmapOriginalSize(preview_, 0, &w, &h);
  EXPECT_FLOAT_EQ(40, w);
  EXPECT_FLOAT_EQ(35, h);
  BitmapAlign moved = Upright(0, 0, 5, 5, 1);
  // Unlike append, setting a placement stores the caller's id: the 4 must come back though the
  // index is 0.
  moved.zOrder = 4;
  EXPECT_EQ(1, jPreviewSetBitmapAlign(preview_, 0, &moved));
  ASSERT_EQ(1, jPreviewGetBitmapAlign(preview_, 0, &out));
  EXPECT_EQ(0, memcmp(&moved, &out, sizeof moved));
  jPreviewGetBitmapOriginalSize(preview_, 0, &w, &h);
  EXPECT_FLOAT_EQ(40, w);
  // Refused placements change nothing.
  BitmapAlign bad = Upright(1, 1, 1, 1, 0);
  EXPECT_EQ(0, jPreviewSetBitmapAlign(preview_, 0, &bad));
  bad.repeatCount = 1;
  bad.wrapWidth = -0.5f;
  EXPECT_EQ(0, jPreviewSetBitmapAlign(preview_, 0, &bad));
  // Index 1 is one past the single bitmap.
  EXPECT_EQ(0, jPreviewSetBitmapAlign(preview_, 1, &moved));
  EXPECT_EQ(0, jPreviewSetBitmapAlign(preview_, 0, NULL));
  ASSERT_EQ(1, jPreviewGetBitmapAlign(preview_, 0, &out));
  EXPECT_EQ(0, memcmp(&moved, &out, sizeof moved));
}

TEST_F(BitmapTest, RemovalRenumbersNoZOrderIds) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(i, Append(Upright(10.0f * i, 0, 5, 5)));
  EXPECT_EQ(1, jPreviewRemoveBitmap(preview_, 1));
  // Two bitmaps are left, at indices 0 and 1, so index 2 is refused.
  EXPECT_EQ(0, jPreviewRemoveBitmap(preview_, 2));
  EXPECT_EQ(2, jPreviewGetBitmapNum(preview_));
  // Index and id part here: id 1 went with its bitmap, and id 2 now belongs to index 1.
  EXPECT_EQ(0, jPreviewGetBitmapByZOrder(preview_, 0));
  EXPECT_EQ(-1, jPreviewGetBitmapByZOrder(preview_, 1));
  EXPECT_EQ(1, jPreviewGetBitmapByZOrder(preview_, 2));
  // A new bitmap takes the count as its id: two now hold id 2.
  EXPECT_EQ(2, Append(Upright(0, 0, 5, 5)));
  // Indices 1 and 2 both hold id 2; the lookup answers with the lower index.
  EXPECT_EQ(1, jPreviewGetBitmapByZOrder(preview_, 2));
  // Clearing leaves an empty list, so the count is 0 and not -1.
  jPreviewClearBitmap(preview_);
  EXPECT_EQ(0, jPreviewGetBitmapNum(preview_));
  EXPECT_EQ(-1, jPreviewGetBitmapByZOrder(preview_, 0));
}

TEST_F(BitmapTest, SelectionFlagsAndArea) {
  float v[4] = {1, 1, 1, 1};
  EXPECT_EQ(0, jPreviewSetBitmapSelectFlag(preview_, 0, 2));
  EXPECT_EQ(0, jPreviewSetBitmapSelectFlagAll(preview_, 1));
  EXPECT_EQ(0, jPreviewGetBitmapSelectArea(preview_, &v[0], &v[1], &v[2], &v[3]));
  Append(Upright(0, 0, 10, 10));
  Append(Upright(100, 50, 10, 20, 4));  // repeats do not count
  Append(Upright(-30, -40, 5, 5));
  auto Flags = [&] {
    std::vector<int> f;
    for (int i = 0; i < 3; ++i) f.push_back(jPreviewGetBitmapSelectFlag(preview_, i));
    return f;
  };
  // The call succeeds with four zeros when nothing is selected, so its result alone does not tell
  // whether there is a selection.
  auto Area = [&] {
    EXPECT_EQ(1, jPreviewGetBitmapSelectArea(preview_, &v[0], &v[1], &v[2], &v[3]));
    return std::vector<float>(v, v + 4);
  };
  EXPECT_EQ((std::vector<float>{0, 0, 0, 0}), Area());
  EXPECT_EQ(1, jPreviewSetBitmapSelectFlag(preview_, 1, 2));
  EXPECT_EQ((std::vector<int>{0, 1, 0}), Flags());
  EXPECT_EQ((std::vector<float>{100, 50, 110, 70}), Area());
  EXPECT_EQ(1, jPreviewSetBitmapSelectFlag(preview_, 2, 1));
  // The union of (100, 50)-(110, 70) and (-30, -40)-(-25, -35): a flag of 1 adds to the selection.
  EXPECT_EQ((std::vector<float>{-30, -40, 110, 70}), Area());
  EXPECT_EQ(1, jPreviewSetBitmapSelectFlag(preview_, 7, 2));  // deselects all
  EXPECT_EQ((std::vector<int>{0, 0, 0}), Flags());
  // With flag 1 an index out of range is an error; with flag 2, just above, it is the way to
  // deselect.
  EXPECT_EQ(0, jPreviewSetBitmapSelectFlag(preview_, 7, 1));
  EXPECT_EQ(1, jPreviewSetBitmapSelectFlag(preview_, 0, 3));  // stored, but only 1 counts
  EXPECT_EQ((std::vector<float>{0, 0, 0, 0}), Area());
  EXPECT_EQ(1, jPreviewSetBitmapSelectFlagAll(preview_, 1));
  EXPECT_EQ((std::vector<int>{1, 1, 1}), Flags());
  EXPECT_EQ(0, jPreviewGetBitmapSelectFlag(preview_, 3));
}

TEST_F(BitmapTest, ByPointPicksTheFirstOrLastBoxHoldingThePoint) {
  Append(Upright(0, 0, 50, 50));
  Append(Upright(25, 25, 50, 50, 3));
  struct Case {
    float x, y;
    int first, found;
  };
  // The boxes are (0, 0)-(50, 50) and (25, 25)-(75, 75), edges included. At (30, 30), inside both,
  // a non-zero last argument gives the higher index 1's rival, 0 gives the last one; see the found
  // column for which is which.
  const Case cases[] = {{30, 30, 1, 0}, {30, 30, 0, 1}, {10, 10, 0, 0},  {75, 75, 1, 1},
                        {0, 0, 0, 0},   {80, 30, 0, -1}, {130, 30, 0, -1} /* a repeated copy */};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " first " << c.first);
    EXPECT_EQ(c.found, jPreviewGetBitmapByPoint(preview_, c.x, c.y, c.first));
  }
}

TEST_F(BitmapTest, CopyDuplicatesImageAndPlacementAsANewUnselectedBitmap) {
  BitmapAlign a = Upright(10, 10, 20, 20, 2);
  Append(a);
  jPreviewSetBitmapSelectFlag(preview_, 0, 1);
  a.zOrder = 0;
  jPreviewSetBitmapAlign(preview_, 0, &a);
  EXPECT_EQ(1, jPreviewCopyBitmap(preview_, 0));
  EXPECT_EQ(-1, jPreviewCopyBitmap(preview_, 5));
  BitmapAlign out;
  jPreviewGetBitmapAlign(preview_, 1, &out);
  // The copy takes the count before it, 1, as its id, as an appended bitmap does.
  EXPECT_EQ(1, out.zOrder);
  out.zOrder = 0;
  EXPECT_EQ(0, memcmp(&a, &out, sizeof a));
  // Bitmap 0 is selected at this point, so a copied flag would show.
  EXPECT_EQ(0, jPreviewGetBitmapSelectFlag(preview_, 1));
  float w, h;
  jPreviewGetBitmapOriginalSize(preview_, 1, &w, &h);
  EXPECT_FLOAT_EQ(20, w);
  // Indices 2 to 26 follow the two bitmaps already there, 27 in all.
  for (int i = 0; i < 25; ++i) EXPECT_EQ(2 + i, jPreviewCopyBitmap(preview_, 0));  // grows past its steps
  EXPECT_EQ(27, jPreviewGetBitmapNum(preview_));
}
