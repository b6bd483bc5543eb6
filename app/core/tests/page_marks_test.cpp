// Crop marks, the colour strip and the information lines: where they land
// in rendered bands, in which colour, and how far they grow the page.
#include <gtest/gtest.h>

#include "compose_test_util.h"
#include "page_compose_internal.h"

namespace {

using PageMarksTest = ComposeTest;

// Whether any pixel of the rectangle (mm) was drawn black.
bool AnyBlack(const Rendered &band, float x0, float y0, float x1, float y1, float step = 0.1f) {
  for (float y = y0; y < y1; y += step)
    for (float x = x0; x < x1; x += step)
      if (IsRgb(band.At(x, y), kBlack, 40)) return true;
  return false;
}

// Around the item (0, -50, 100, 0).
TEST_F(PageMarksTest, CropMarksLandAtTheCornersAndGrowThePage) {
  struct Case {
    int32_t tombo;
    FloatRect grown;
    std::vector<FloatPoint> black, clear;
  } cases[] = {
      // L outside each corner, arms running away along the edges.
      {1, {-11, -61, 111, 11}, {{105, 0.05f}, {100.05f, 5}, {-5, 0.05f}, {-0.05f, -55}}, {{105, 1}, {50, -25}}},
      // Bars continuing the edges after a 3 mm gap.
      {2, {-12, -62, 112, 12}, {{107, 0.05f}, {0.05f, 107 - 100}, {-7, -50.05f}}, {{101.5f, 0.05f}, {0.05f, 1.5f}}},
      // L inside each corner.
      {3, {-0.2f, -50.2f, 100.2f, 0.2f}, {{5, -49.95f}, {0.05f, -45}, {95, -0.05f}}, {{-5, 0.05f}, {50, -25}}},
  };
  const FloatRect item{0, -50, 100, 0};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.tombo);
    jGdcClear(gdc());
    FloatRect page = item;
    ASSERT_EQ(PageMarkProcOf(c.tombo)(&pass, &item, &page), 1);
    EXPECT_TRUE(SameRect(page, c.grown)) << Text(page);
    Rendered band(gdc(), -15, -65, 115, 15, 10);
    ASSERT_TRUE(band.ok());
    for (const FloatPoint &p : c.black) EXPECT_TRUE(IsRgb(band.At(p.x, p.y), kBlack)) << p.x << ", " << p.y;
    for (const FloatPoint &p : c.clear) EXPECT_TRUE(IsEmpty(band.At(p.x, p.y))) << p.x << ", " << p.y;
    // Without a page to grow the marks are still drawn.
    EXPECT_EQ(PageMarkProcOf(c.tombo)(&pass, &item, nullptr), 1);
    FloatRect flat{0, 0, 100, 0};
    EXPECT_EQ(PageMarkProcOf(c.tombo)(&pass, &flat, &page), 0);
    EXPECT_EQ(PageMarkProcOf(c.tombo)(&pass, nullptr, &page), 0);
  }
}

// Four patches left of the page: black, cyan, magenta, yellow in CMYK.
TEST_F(PageMarksTest, ColourStripPatchesAndTheirDensity) {
  struct Case {
    int32_t density;
    int value;
  } cases[] = {{50, 127}, {150, 255}, {-10, 0}, {100, 255}};
  layout().STRIPE_W = 5;
  layout().STRIPE_DIS = 2;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.density);
    layout().STRIPE_DEN = c.density;
    jGdcClear(gdc());
    FloatRect page{0, -100, 200, 0};
    ASSERT_EQ(ColourStrip(&pass, &page), 1);
    EXPECT_FLOAT_EQ(page.x0, -22);
    Rendered band(gdc(), -30, -110, 10, 10, 2, RENDCOL_CMYK);
    ASSERT_TRUE(band.ok());
    int v = c.value;
    EXPECT_TRUE(IsCmyk(band.At(-19.5f, -50), 0, 0, 0, v)) << Describe(band.At(-19.5f, -50));
    EXPECT_TRUE(IsCmyk(band.At(-14.5f, -50), v, 0, 0, 0)) << Describe(band.At(-14.5f, -50));
    EXPECT_TRUE(IsCmyk(band.At(-9.5f, -50), 0, v, 0, 0)) << Describe(band.At(-9.5f, -50));
    EXPECT_TRUE(IsCmyk(band.At(-4.5f, -50), 0, 0, v, 0)) << Describe(band.At(-4.5f, -50));
    EXPECT_TRUE(IsEmpty(band.At(-1, -50)));
    EXPECT_TRUE(IsEmpty(band.At(-23, -50)));
    EXPECT_TRUE(IsEmpty(band.At(-10, 1)));
  }
}

// On a sheet the patches keep off the margins, shifted right by OFS_LEFT.
TEST_F(PageMarksTest, ColourStripOnASheetKeepsOffTheMargins) {
  layout().TYPE = LAYOUT_PAGINATION;
  layout().OFS_LEFT = layout().OFS_TOP = layout().OFS_BOTTOM = 10;
  layout().STRIPE_W = 5;
  layout().STRIPE_DIS = 2;
  layout().STRIPE_DEN = 100;
  FloatRect page{-10, -190, 320, 10};
  ASSERT_EQ(ColourStrip(&pass, &page), 1);
  EXPECT_FLOAT_EQ(page.x0, -32);
  Rendered band(gdc(), -40, -200, 0, 20, 2, RENDCOL_CMYK);
  EXPECT_TRUE(IsCmyk(band.At(-19.5f, -100), 0, 0, 0, 255));
  EXPECT_TRUE(IsCmyk(band.At(-4.5f, -179), 0, 0, 255, 0));
  EXPECT_TRUE(IsEmpty(band.At(-4.5f, -181)));
  EXPECT_TRUE(IsEmpty(band.At(-4.5f, 1)));
  EXPECT_TRUE(IsEmpty(band.At(-25, -100)));
}

// A divided job prints several pages per copy: the counter shows the copy
// being printed out of the copies, whatever the pages output so far.
TEST_F(PageMarksTest, CopyCounterShowsTheCopyOfADividedJob) {
  char text[64];
  pass.copies = 1;
  EXPECT_EQ(PrintInfoCounterText(&pass, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
  pass.copies = 2;
  const char *expected[4] = {"[ 1 / 2 ]", "[ 1 / 2 ]", "[ 2 / 2 ]", "[ 2 / 2 ]"};
  for (int page = 0; page < 4; ++page) {
    SCOPED_TRACE(page);
    pass.copyIndex = page / 2;   // two parts a copy
    pass.pagesOutput = page;
    ASSERT_EQ(PrintInfoCounterText(&pass, text, sizeof text), 1);
    EXPECT_STREQ(text, expected[page]);
  }
}

TEST_F(PageMarksTest, TextToEmfPlacesTheTextByItsTopLeftCorner) {
  HFONT font = CreateFontA(11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, NULL);
  ASSERT_TRUE(font);
  FloatRect out;
  EXPECT_EQ(TextToEmf(gdc(), "", font, 0, 0, 0, &out), 0);
  EXPECT_EQ(TextToEmf(gdc(), "x", NULL, 0, 0, 0, &out), 0);
  EXPECT_EQ(TextToEmf(nullptr, "x", font, 0, 0, 0, &out), 0);
  ASSERT_EQ(TextToEmf(gdc(), "HHHH", font, RGB(0, 0, 0), 10, -5, &out), 1);
  DeleteObject(font);
  EXPECT_FLOAT_EQ(out.x0, 10);
  EXPECT_FLOAT_EQ(out.y1, -5);
  float height = out.y1 - out.y0, width = out.x1 - out.x0;
  EXPECT_NEAR(height, 11 * 25.4f / 72, 2 * 25.4f / 72);   // 72 font units to the inch
  EXPECT_GT(width, 2 * 25.4f / 72 * 4);
  Rendered band(gdc(), 5, -15, 30, 0, 10);
  ASSERT_TRUE(band.ok());
  EXPECT_TRUE(AnyBlack(band, out.x0, out.y0, out.x1, out.y1));
  EXPECT_TRUE(IsRgb(band.At(out.x1 - 0.05f, out.y1 - 0.05f), kWhite));   // the box is white behind the text
  EXPECT_TRUE(IsEmpty(band.At(out.x1 + 0.5f, out.y1 - 1)));
  EXPECT_TRUE(IsEmpty(band.At(out.x0 + 1, out.y1 + 0.5f)));
}

TEST_F(PageMarksTest, DateLineGoesThreeMillimetresBelowThePage) {
  layout().PRINT_INFO = 1;
  FloatRect page{0, -50, 100, 0};
  ASSERT_EQ(PageExtras(&pass, &page), 1);
  EXPECT_EQ(jGdcGetObjectNum(gdc()), 1);   // one copy: no counter; no machine: no setup line
  EXPECT_LT(page.y0, -53 - 2);
  EXPECT_GT(page.y0, -53 - 6);
  EXPECT_FLOAT_EQ(page.x0, 0);
  Rendered band(gdc(), -5, -62, 105, 2, 10);
  ASSERT_TRUE(band.ok());
  EXPECT_TRUE(AnyBlack(band, 0, page.y0, 20, -53));
  EXPECT_FALSE(AnyBlack(band, -5, -62, 0, 2));      // nothing left of the page
  EXPECT_FALSE(AnyBlack(band, 0, -52.9f, 100, 2));   // nor above the line
}

// With the strip first, the information lines start under its left edge.
TEST_F(PageMarksTest, StripThenInformationLinesOnASheetWithCopies) {
  layout().TYPE = LAYOUT_PAGINATION;
  layout().OFS_LEFT = 10;
  layout().STRIPE = layout().PRINT_INFO = 1;
  layout().STRIPE_W = 5;
  layout().STRIPE_DIS = 2;
  pass.copies = 3;
  FloatRect page{0, -50, 100, 0};
  ASSERT_EQ(PageExtras(&pass, &page), 1);
  EXPECT_FLOAT_EQ(page.x0, -22);
  EXPECT_EQ(jGdcGetObjectNum(gdc()), 4 + 2);   // patches, counter, date line
  Rendered band(gdc(), -25, -60, 105, 2, 10);
  ASSERT_TRUE(band.ok());
  // The counter begins OFS_LEFT right of the strip's left edge.
  EXPECT_FALSE(AnyBlack(band, -25, -58, -12.1f, -53));
  EXPECT_TRUE(AnyBlack(band, -12, -58, -9, -53));
}

// A sheet 2500 mm high gets labels 1m and 2m right of it.
TEST_F(PageMarksTest, StepAndRepeatSheetGetsMetreLabels) {
  layout().TYPE = LAYOUT_PAGINATION;
  layout().STEPREP = 1;
  layout().PRINT_INFO = 1;
  FloatRect page{-10, -2490, 490, 10};
  ASSERT_EQ(PrintInfoText(&pass, &page), 1);
  EXPECT_EQ(jGdcGetObjectNum(gdc()), 3);
  EXPECT_GT(page.x1, 493);
  Rendered band(gdc(), 490, -2000, 510, -980, 4);
  ASSERT_TRUE(band.ok());
  EXPECT_TRUE(AnyBlack(band, 493, -995, page.x1, -990, 0.25f));
  EXPECT_TRUE(AnyBlack(band, 493, -1995, page.x1, -1990, 0.25f));
  EXPECT_FALSE(AnyBlack(band, 490, -1985, 510, -1000, 0.25f));
}

// The machine's setup text goes directly under the date line.
TEST_F(PageMarksTest, SetupLineOfTheMachineUnderTheDateLine) {
  PrintingMachine machine;
  ASSERT_TRUE(machine.ok());
  ASSERT_GT(jPdeviceGetSetupText(machine.entry(), nullptr), 0);
  pass.device = machine.device();
  layout().PRINT_INFO = 1;
  FloatRect page{0, -50, 100, 0};
  ASSERT_EQ(PrintInfoText(&pass, &page), 1);
  EXPECT_EQ(jGdcGetObjectNum(machine.device()->drawingContext), 2);
  EXPECT_LT(page.y0, -53 - 2 * 2.5f);
  Rendered band(machine.device()->drawingContext, 0, page.y0, 100, -53, 10);
  float middle = (-53 + page.y0) / 2;
  EXPECT_TRUE(AnyBlack(band, 0, page.y0, 60, middle));
  EXPECT_TRUE(AnyBlack(band, 0, middle, 60, -53));
}

TEST(TransformPointsTest, AppliesTheMatrix) {
  const float turn[6] = {0, -1, 1, 0, 10, 20};
  FloatPoint in[2] = {{1, 0}, {2, 3}}, out[2];
  EXPECT_EQ(TransformPoints(turn, out, in, 2), 1);
  EXPECT_FLOAT_EQ(out[0].x, 10);
  EXPECT_FLOAT_EQ(out[0].y, 21);
  EXPECT_FLOAT_EQ(out[1].x, 7);
  EXPECT_FLOAT_EQ(out[1].y, 22);
  EXPECT_EQ(TransformPoints(nullptr, out, in, 2), 0);
  EXPECT_EQ(TransformPoints(turn, out, in, 0), 0);
  EXPECT_EQ(TransformPoints(turn, nullptr, in, 1), 0);
}

}  // namespace
