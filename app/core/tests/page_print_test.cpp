// Whole passes printed through the built-in printer driver as the print
// worker drives them: every page composed, marked, given its extras and
// sent as one document; the driver's raster is read back and checked at
// known millimetres. Red prints magenta and yellow, blue cyan and magenta,
// black as screened black over some cyan, magenta and yellow.
#include <gtest/gtest.h>

#include <memory>

#include "compose_test_util.h"

namespace {

enum { kK = PrintedPage::kK, kC = PrintedPage::kC, kM = PrintedPage::kM, kY = PrintedPage::kY };

class PagePrintTest : public ComposeTest {
 protected:
  void SetUp() override {
    ComposeTest::SetUp();
    machine.reset(new PrintingMachine);
    ASSERT_TRUE(machine->ok());
    pass.device = machine->device();
  }
  void TearDown() override {
    machine.reset();
    ComposeTest::TearDown();
  }
  // The job's pre-RIP raster: w x h pixels, blue with a red top-left quarter.
  void Raster(int w, int h) {
    SavePicture(PreRip("image.png"), w, h, kBlue, kRed);
    ASSERT_EQ(PrintDeviceSelectDrawer(&pass), 1);
  }
  std::vector<PrintedPage> Print(bool *failed = nullptr) {
    std::vector<PrintedPage> pages;
    if (Table()) pages = PrintPass(&pass, table, machine.get(), failed);
    for (const PrintedPage &p : pages) EXPECT_TRUE(p.raster.ok) << p.raster.error;
    return pages;
  }
  // Red at the rectangle (mm, 1 mm in from its edges), or blue.
  void ExpectRed(const PrintedPage &p, float x0, float y0, float x1, float y1) {
    EXPECT_GT(p.Density(kY, x0 + 1, y0 + 1, x1 - 1, y1 - 1), 0.97) << x0 << ", " << y0;
    EXPECT_LT(p.Density(kC, x0 + 1, y0 + 1, x1 - 1, y1 - 1), 0.03) << x0 << ", " << y0;
  }
  void ExpectBlue(const PrintedPage &p, float x0, float y0, float x1, float y1) {
    EXPECT_GT(p.Density(kC, x0 + 1, y0 + 1, x1 - 1, y1 - 1), 0.97) << x0 << ", " << y0;
    EXPECT_LT(p.Density(kY, x0 + 1, y0 + 1, x1 - 1, y1 - 1), 0.03) << x0 << ", " << y0;
  }

  std::unique_ptr<PrintingMachine> machine;
};

// Image 40 x 20 mm on paper 80 x 50 mm, OFSX 20, OFSY 15: the page is
// (-20, -35, 60, 15) before the strip moves its left edge to -39.
TEST_F(PagePrintTest, SinglePageWithCropMarksStripAndInformation) {
  job()->realWidth = 40;
  job()->realHeight = 20;
  layout().PW = 80;
  layout().PH = 50;
  layout().OFSX = 20;
  layout().OFSY = 15;
  layout().TOMBO = 1;
  layout().STRIPE = 1;
  layout().STRIPE_W = 4;
  layout().STRIPE_DIS = 3;
  layout().STRIPE_DEN = 100;
  layout().PRINT_INFO = 1;
  Raster(40, 20);
  std::vector<PrintedPage> pages = Print();
  ASSERT_EQ(pages.size(), 1u);
  const PrintedPage &p = pages[0];
  EXPECT_FLOAT_EQ(p.page.x0, -39);
  EXPECT_FLOAT_EQ(p.page.x1, 60);
  EXPECT_FLOAT_EQ(p.page.y1, 15);
  EXPECT_LT(p.page.y0, -38 - 2 * 2.5f);   // the date and setup lines
  EXPECT_EQ(p.raster.rows.size(), (size_t)(p.top - (int32_t)(p.page.y0 * p.dots)));
  EXPECT_EQ(pass.pagesOutput, 1);

  ExpectRed(p, 0, -10, 20, 0);
  ExpectBlue(p, 20, -20, 40, -10);
  // The top-right corner mark: an arm along the top edge and one up the
  // right edge, 0.4 mm wide, 11 mm long.
  EXPECT_GT(p.Ink(42, -0.1f, 50, 0.1f), 0.8);
  EXPECT_GT(p.Ink(39.9f, 2, 40.1f, 10), 0.8);
  EXPECT_EQ(p.Ink(42, 0.5f, 50, 1.5f), 0);
  EXPECT_EQ(p.Ink(41, 1, 50, 10), 0);
  // The bottom-left mark reaches 11 mm below the image.
  EXPECT_GT(p.Ink(-0.1f, -30, 0.1f, -22), 0.8);
  EXPECT_EQ(p.Ink(0.5f, -34, 10, -32), 0);
  // The strip: black, cyan, magenta, yellow from x -39, 4 mm each.
  EXPECT_GT(p.Ink(-38.5f, -30, -35.5f, 10), 0.8);
  EXPECT_GT(p.Density(kC, -34.5f, -30, -31.5f, 10), 0.97);
  EXPECT_LT(p.Density(kM, -34.5f, -30, -31.5f, 10), 0.03);
  EXPECT_GT(p.Density(kM, -30.5f, -30, -27.5f, 10), 0.97);
  EXPECT_LT(p.Density(kY, -30.5f, -30, -27.5f, 10), 0.03);
  EXPECT_GT(p.Density(kY, -26.5f, -30, -23.5f, 10), 0.97);
  EXPECT_LT(p.Density(kC, -26.5f, -30, -23.5f, 10), 0.03);
  EXPECT_EQ(p.Ink(-22.5f, -30, -20.5f, 10), 0);   // the gap between strip and paper
  // The information lines from the strip's left edge, 3 mm below the paper.
  EXPECT_EQ(p.Ink(-39, -37.9f, 60, -35.1f), 0);
  EXPECT_GT(p.Ink(-39, -42, -20, -38), 0.02);
  EXPECT_GT(p.Ink(-39, p.page.y0, -10, p.page.y0 + 3), 0.02);
  // Blank paper.
  EXPECT_EQ(p.Ink(45, -30, 60, -22), 0);
}

// Image 10 x 5 mm, sheet 50 x 30 mm, margins 2: the driver repeats the
// image over 46 x 26 mm from the image's top-left corner.
TEST_F(PagePrintTest, StepAndRepeatIsRepeatedByTheDriver) {
  std::string repeat = ProgramFolder() + "\\repeat";
  CreateDirectoryA(repeat.c_str(), NULL);
  job()->realWidth = 10;
  job()->realHeight = 5;
  layout().TYPE = LAYOUT_PAGINATION;
  layout().STEPREP = 1;
  layout().SW = 50;
  layout().SH = 30;
  layout().OFS_LEFT = layout().OFS_RIGHT = layout().OFS_TOP = layout().OFS_BOTTOM = 2;
  Raster(20, 10);
  for (int invert = 0; invert < 2; ++invert) {
    SCOPED_TRACE(invert);
    layout().INVERT = invert;
    std::vector<PrintedPage> pages = Print();
    ASSERT_EQ(pages.size(), 1u);
    const PrintedPage &p = pages[0];
    EXPECT_TRUE(SameRect(p.page, FloatRect{-2, -28, 48, 2})) << Text(p.page);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 5; ++j) {
        SCOPED_TRACE(testing::Message() << "copy " << i << ", " << j);
        bool across = invert && i % 2 == 1, down = invert && j % 2 == 1;
        float x = 10.0f * i + (across ? 5 : 0), top = -5.0f * j - (down ? 2.5f : 0);
        EXPECT_GT(p.Density(kY, x + 0.3f, top - 2.2f, x + 4.7f, top - 0.3f), 0.97);
        float ox = 10.0f * i + (across ? 0 : 5);
        EXPECT_LT(p.Density(kY, ox + 0.3f, top - 2.2f, ox + 4.7f, top - 0.3f), 0.03);
      }
    EXPECT_GT(p.Density(kY, 40.3f, -2.2f, 44.7f, -0.3f), 0.97);   // the fifth column, cut at 46
    EXPECT_EQ(p.Ink(46.3f, -28, 48, 2), 0);
    EXPECT_EQ(p.Ink(-2, -28, 48, -26.3f), 0);
    EXPECT_EQ(p.Ink(-2, 0.2f, 48, 2), 0);
  }
  RemoveTree(repeat);
}

// Image 12 x 12 mm, sheet 50 x 36 mm, margins 2, gaps 2, five tiles with
// inner corner marks: three in the first row, two in the second.
TEST_F(PagePrintTest, TilesPrintInTheirGrid) {
  job()->realWidth = 12;
  job()->realHeight = 12;
  layout().TYPE = LAYOUT_PAGINATION;
  layout().SW = 50;
  layout().SH = 36;
  layout().OFS_LEFT = layout().OFS_RIGHT = layout().OFS_TOP = layout().OFS_BOTTOM = 2;
  layout().DISX = layout().DISY = 2;
  layout().NUM = 5;
  layout().TOMBO = 3;
  Raster(24, 24);   // red: the top-left 6 x 6 mm of each tile
  std::vector<PrintedPage> pages = Print();
  ASSERT_EQ(pages.size(), 1u);
  const PrintedPage &p = pages[0];
  EXPECT_TRUE(SameRect(p.page, FloatRect{-2, -34, 48, 2})) << Text(p.page);
  for (int t = 0; t < 5; ++t) {
    SCOPED_TRACE(t);
    float x = 14.0f * (t % 3), top = -14.0f * (t / 3);
    EXPECT_GT(p.Density(kY, x + 0.6f, top - 5.4f, x + 5.4f, top - 0.6f), 0.97);
    EXPECT_GT(p.Density(kC, x + 6.6f, top - 11.4f, x + 11.4f, top - 6.6f), 0.97);
    EXPECT_GT(p.Ink(x + 11.85f, top - 10, x + 11.95f, top - 1), 0.8);   // the inner mark along the right edge
  }
  EXPECT_EQ(p.Ink(28.5f, -25.5f, 39.5f, -14.5f), 0);   // no sixth tile
  EXPECT_EQ(p.Ink(12.4f, -11, 13.6f, -1), 0);           // the gap
}

// Two parts of 25 x 20 mm overlapping by 10 mm, two copies: the parts go
// out in order for each copy, each its own document.
TEST_F(PagePrintTest, DividedJobPrintsEachPartForEachCopy) {
  job()->realWidth = 40;
  job()->realHeight = 20;
  layout().TYPE = LAYOUT_PARTITION;
  layout().XNUM = 2;
  layout().YNUM = 1;
  layout().DIV_NUM = 2;
  layout().SELECT[0] = layout().SELECT[1] = 1;
  const float frames[2][4] = {{0, 0, 25, 20}, {15, 0, 40, 20}};
  memcpy(layout().FRAME, frames, sizeof frames);
  layout().REPEAT = 2;
  Raster(40, 20);   // red at 0 ... 20 across, 10 ... 20 up
  std::vector<PrintedPage> pages = Print();
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_EQ(pass.pagesOutput, 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const PrintedPage &p = pages[(size_t)i];
    const float *f = frames[i % 2];
    EXPECT_TRUE(SameRect(p.page, FloatRect{f[0], f[1], f[2], f[3]})) << Text(p.page);
    ExpectRed(p, f[0], 10, 20, 20);
    ExpectBlue(p, 20, 10, f[2], 20);
    ExpectBlue(p, f[0], 0, f[2], 10);
  }
}

TEST_F(PagePrintTest, FailingDrawingEndsThePass) {
  job()->realWidth = 40;
  job()->realHeight = 20;
  layout().PW = 50;
  layout().PH = 30;
  layout().REPEAT = 2;
  pass.imageDrawer = RecordingDrawer;
  drawn.failAt = 1;   // the second copy's page
  bool failed = false;
  std::vector<PrintedPage> pages = Print(&failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(pages.size(), 1u);
  EXPECT_EQ(pass.pagesOutput, 1);
}

}  // namespace
