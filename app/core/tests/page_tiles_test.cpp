// The sheet layouts: the tile grid with its margins, gaps and bottom limit,
// drawn under the sheet's mask, and the step-and-repeat page with its job
// text for the printer driver.
#include <gtest/gtest.h>

#include "compose_test_util.h"

namespace {

class SheetTest : public ComposeTest {
 protected:
  void SetUp() override {
    ComposeTest::SetUp();
    layout().TYPE = LAYOUT_PAGINATION;
    layout().SW = 330;
    layout().SH = 200;
    layout().OFS_LEFT = layout().OFS_RIGHT = layout().OFS_TOP = layout().OFS_BOTTOM = 10;
    layout().DISX = layout().DISY = 5;
    pass.imageDrawer = RecordingDrawer;
  }
  // The box and the one sheet page of the layout.
  void Sheet(FloatRect *box, FloatRect *page) {
    ASSERT_TRUE(Table());
    ASSERT_EQ(table->box(box, &pass), box);
    std::vector<FloatRect> pages = Pages(*box);
    ASSERT_EQ(pages.size(), 1u);
    *page = pages[0];
  }
};

// The tile in row r and column c of a 100 x 50 mm image with 5 mm gaps.
FloatRect Tile(int r, int c) { return FloatRect{105.0f * c, -50 - 55.0f * r, 100 + 105.0f * c, -55.0f * r}; }

// Image 100 x 50 mm, sheet 330 wide, margins 10, gaps 5: three columns.
TEST_F(SheetTest, TileGridStopsAtTheCountAndTheBottomMargin) {
  struct Case {
    const char *name;
    int32_t num;
    float sheetHeight;
    int tiles;           // drawn, in rows of three
    float raisedBottom;  // the bottom limit where the last row's items end, 0 when none is raised
  } cases[] = {
      {"seven tiles", 7, 200, 7, 0},
      {"ten: the fourth row still starts above the limit", 10, 200, 10, -180},
      {"lower sheet", 7, 150, 7, -130},
      {"two rows only", 7, 100, 6, -80},
      {"no tile asked for", 0, 200, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    layout().NUM = c.num;
    layout().SH = c.sheetHeight;
    FloatRect box, page;
    Sheet(&box, &page);
    EXPECT_TRUE(SameRect(box, FloatRect{0, -50, 100, 0}));
    EXPECT_TRUE(SameRect(page, FloatRect{-10, 10 - c.sheetHeight, 320, 10})) << Text(page);
    drawn.targets.clear();
    jGdcClear(gdc());
    EXPECT_EQ(table->draw(&pass, &box, &page), c.tiles > 0 ? 1 : 0);
    int32_t n = -2;
    std::vector<FloatRect> items = Items(box, page, &n);
    EXPECT_EQ(n, c.tiles);
    ASSERT_EQ(drawn.targets.size(), (size_t)c.tiles);
    ASSERT_EQ(items.size(), (size_t)c.tiles);
    for (int i = 0; i < c.tiles; ++i) {
      SCOPED_TRACE(i);
      FloatRect tile = Tile(i / 3, i % 3);
      EXPECT_TRUE(SameRect(drawn.targets[(size_t)i], tile)) << Text(drawn.targets[(size_t)i]);
      if (c.raisedBottom != 0 && tile.y0 < c.raisedBottom) tile.y0 = c.raisedBottom;
      EXPECT_TRUE(SameRect(items[(size_t)i], tile)) << Text(items[(size_t)i]);
    }
  }
}

TEST_F(SheetTest, TilesAreDrawnUnderTheSheetsMask) {
  layout().NUM = 10;
  FloatRect box, page;
  Sheet(&box, &page);
  ASSERT_EQ(table->draw(&pass, &box, &page), 1);
  Rendered band(gdc(), -10, -230, 330, 10, 1);
  ASSERT_TRUE(band.ok());
  EXPECT_TRUE(IsRgb(band.At(50, -25), kBlue));     // the first tile
  EXPECT_TRUE(IsEmpty(band.At(102.5f, -25)));      // the gap
  EXPECT_TRUE(IsRgb(band.At(260, -135), kBlue));   // the ninth
  EXPECT_TRUE(IsRgb(band.At(50, -185), kBlue));    // the tenth, above the sheet's edge
  EXPECT_TRUE(IsEmpty(band.At(50, -200)));         // and below it: masked
  EXPECT_TRUE(IsEmpty(band.At(150, -185)));        // no eleventh
}

TEST_F(SheetTest, ImageWiderThanTheSheetLeavesItEmpty) {
  job()->realWidth = 400;
  layout().NUM = 3;
  FloatRect box, page;
  Sheet(&box, &page);
  EXPECT_EQ(table->draw(&pass, &box, &page), 1);
  EXPECT_TRUE(drawn.targets.empty());
  EXPECT_EQ(jGdcGetObjectNum(gdc()), 0);
  int32_t n = -2;
  EXPECT_TRUE(Items(box, page, &n).empty());
  EXPECT_EQ(n, 1);   // one mark call without an item
  EXPECT_EQ(table->mark(&pass, nullptr, &page), 0);
  // An empty box draws and lists nothing.
  FloatRect flat{0, 0, 0, -50};
  EXPECT_EQ(table->draw(&pass, &flat, &page), 0);
  EXPECT_TRUE(Items(flat, page, &n).empty());
  EXPECT_EQ(n, 0);
}

TEST_F(SheetTest, FailingDrawerStopsTheGrid) {
  layout().NUM = 7;
  drawn.failAt = 2;
  FloatRect box, page;
  Sheet(&box, &page);
  EXPECT_EQ(table->draw(&pass, &box, &page), 0);
  EXPECT_EQ(drawn.targets.size(), 2u);
}

// Image 100 x 50 mm, sheet 500 x 1000 mm, margins 10.
TEST_F(SheetTest, StepAndRepeatDrawsOnceAndAddsTheJobText) {
  struct Case {
    float lapX, lapY;
    int32_t invert;
    const char *text;
  } cases[] = {
      {0, 0, 0,
       "<STEP_N_REPEAT>area=0.00,-50.00,100.00,0.00;width=480.00;height=980.00;xlap=0.00;ylap=0.00;invert=0"
       "</STEP_N_REPEAT>"},
      {1.5f, 2.25f, 1,
       "<STEP_N_REPEAT>area=0.00,-50.00,100.00,0.00;width=480.00;height=980.00;xlap=1.50;ylap=2.25;invert=1"
       "</STEP_N_REPEAT>"},
  };
  layout().STEPREP = 1;
  layout().SW = 500;
  layout().SH = 1000;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    layout().LAPX = c.lapX;
    layout().LAPY = c.lapY;
    layout().INVERT = c.invert;
    FloatRect box, page;
    Sheet(&box, &page);
    EXPECT_TRUE(SameRect(page, FloatRect{-10, -990, 490, 10})) << Text(page);
    drawn.targets.clear();
    jGdcClear(gdc());
    ASSERT_EQ(table->draw(&pass, &box, &page), 1);
    ASSERT_EQ(drawn.targets.size(), 1u);
    EXPECT_TRUE(SameRect(drawn.targets[0], box));
    int32_t last = jGdcGetObjectNum(gdc()) - 1;
    ASSERT_TRUE(jGdcGetObjectText(gdc(), last));
    EXPECT_STREQ(jGdcGetObjectText(gdc(), last), c.text);
    std::vector<FloatRect> items = Items(box, page);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(SameRect(items[0], FloatRect{0, -980, 480, 0})) << Text(items[0]);
  }
  drawn.targets.clear();
  drawn.failAt = 0;
  FloatRect box, page;
  Sheet(&box, &page);
  jGdcClear(gdc());
  EXPECT_EQ(table->draw(&pass, &box, &page), 0);
  EXPECT_EQ(jGdcGetObjectNum(gdc()), 0);   // no text without the image
}

}  // namespace
