// Colour of band pixels: conversion of a row, removal, monotone, spot
// transfer with ink balancing, white coverage, and the making of the links.
#include <gtest/gtest.h>

#include "driver_test_util.h"

namespace {


// Values use the 0 ... 4080 scale, 16 steps for each 8-bit step. The defaults describe a four-ink
// process pixel.
LinePixel Line(int c, int m, int y, int k, int kind = 4, int pixelClass = LINE_CLASS_PROCESS) {
  return LinePixel{{(int16_t)c, (int16_t)m, (int16_t)y, (int16_t)k}, (int16_t)kind, (int16_t)pixelClass};
}

void ExpectValues(const LinePixel &p, int c, int m, int y, int k) {
  EXPECT_EQ(c, p.value[0]);
  EXPECT_EQ(m, p.value[1]);
  EXPECT_EQ(y, p.value[2]);
  EXPECT_EQ(k, p.value[3]);
}

// SetUp resets the counter but not the answer, so a test that depends on the answer has to set it
// itself.
int32_t gAnswer = 1, gAsked = 0;
int32_t Answer() {
  ++gAsked;
  return gAnswer;
}

// Each test gets its own open machine. TearDown releases the links while that machine is still
// open, because the member is destroyed only afterwards.
class BandColourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    c = machine.context();
    ASSERT_NE(nullptr, c);
    // (157 * 255 + 50) / 100 = 400 in 8-bit steps, which is 6400 on the 4080 scale; the ink
    // balancing cases are built around that sum.
    c->inkLimit8 = (157 * 255 + 50) / 100;
    gProfileQuestion = Answer;
    gAsked = 0;
  }
  void TearDown() override {
    if (c->rgbLink) jColAttrReleaseLink(c->rgbLink);
    if (c->cmykLink) jColAttrReleaseLink(c->cmykLink);
    c->rgbLink = c->cmykLink = NULL;
    gProfileQuestion = NULL;
  }
  TestMachine machine;
  DriverContext *c = nullptr;
};

TEST_F(BandColourTest, RowConversionByKindAndRenderingSpace) {
  strcpy(c->colour.printerProfile, "*");
  ASSERT_EQ(1, PrintCmsSetupEx(c, &c->colour));
  // The four bytes are in the order K, C, M, Y, as in the Cmyk helper. Multiplied by 16 and
  // reordered, they give the expected 320, 480, 640, 160.
  GdcPixel direct = {{10, 20, 30, 40}, {0, 0, 0}, 9};
  GdcPixel row[] = {GdcPixel{{255, 255, 255, 0}, {0, 0, 0}, 0}, Rgb(255, 255, 255), Rgb(0, 0, 0), Rgb(0, 0, 0),
                    Cmyk(0, 0, 0, 0), Cmyk(128, 0, 0, 0), direct};
  LinePixel out[7];
  c->rendColSpace = RENDCOL_RGB;
  ColourConvertRow(c, row, 7, out);
  // The first pixel has white values but space 0, and it is the space that makes it empty; the
  // real RGB white after it becomes kind 1.
  EXPECT_EQ(LINE_CLASS_EMPTY, out[0].pixelClass);
  EXPECT_EQ(1, out[1].kind);  // process white
  ExpectValues(out[2], 0, 0, 0, 4080);
  ExpectValues(out[3], 0, 0, 0, 4080);  // the run's repeat
  EXPECT_EQ(LINE_CLASS_PROCESS, out[5].pixelClass);
  EXPECT_EQ(9, out[6].kind);
  EXPECT_EQ(LINE_CLASS_SPOT, out[6].pixelClass);
  ExpectValues(out[6], 320, 480, 640, 160);

  // The same row again with the other rendering space: now CMYK pixels keep their values, 128 * 16
  // = 2048, and RGB pixels are converted.
  c->rendColSpace = RENDCOL_CMYK;
  ColourConvertRow(c, row, 7, out);
  EXPECT_EQ(1, out[1].kind);  // RGB white becomes CMYK 0, 0, 0, 0
  EXPECT_EQ(1, out[4].kind);
  ExpectValues(out[5], 2048, 0, 0, 0);  // passed through
}

TEST_F(BandColourTest, SpotColoursAreLookedUpAndTransferred) {
  const char map[] = "<PIGMARA>\r\n    COMPONENT = 3\r\n    OUTPUT = 4\r\n    SCALE = 255\r\n"
                     "    <COLOR_0000>\r\n        NAME = Red\r\n        INPUT = 255,0,0\r\n"
                     "        VALUE = 0,255,255,0\r\n    </COLOR_0000>\r\n</PIGMARA>\r\n";
  ASSERT_EQ(1, jPigmaraReadBuffer(c->rgbSpots, map, (int32_t)strlen(map), 0));
  // Preparing for 4080 rescales the map's outputs from its SCALE of 255, so 255 is expected back
  // as 4080.
  ASSERT_EQ(1, jPigmaraPrepare(c->rgbSpots, 4080));
  strcpy(c->colour.printerProfile, "*");
  ASSERT_EQ(1, PrintCmsSetupEx(c, &c->colour));
  // The second red is one step off the map's INPUT and must stay a process colour: the lookup is
  // exact.
  GdcPixel row[] = {Rgb(255, 0, 0), Rgb(254, 0, 0)};
  LinePixel out[2];
  ColourConvertRow(c, row, 2, out);
  EXPECT_EQ(LINE_CLASS_SPOT, out[0].pixelClass);
  EXPECT_EQ(3, out[0].kind);
  EXPECT_EQ(0, out[0].value[3]);
  EXPECT_EQ(LINE_CLASS_PROCESS, out[1].pixelClass);
  // Conversion only marks the spot pixel and leaves it at kind 3; this second step puts in the
  // four mapped inks and sets kind 4.
  ColourSpotTransfer(c, out, 2);
  ExpectValues(out[0], 0, 4080, 4080, 0);
  EXPECT_EQ(4, out[0].kind);
}

TEST_F(BandColourTest, InkBalancing) {
  struct Case {
    LinePixel in;
    int keepPureBlack;
    int c, m, y, k;
  } cases[] = {
      {Line(1600, 1600, 1600, 1600), 0, 1600, 1600, 1600, 1600},  // the sum is the limit
      {Line(4080, 4080, 4080, 4080), 0, 4080, 4080, 4080, 4080},  // K cannot take more
      {Line(4080, 4080, 4080, 0), 0, 1160, 1160, 1160, 2920},     // over: h = min(2920, 4080)
      {Line(0, 0, 0, 4080), 0, 1160, 1160, 1160, 2920},           // under: black gains colour
      {Line(0, 0, 0, 4080), 1, 0, 0, 0, 4080},                    // kept pure
  };
  // Moving h between black and the three colours changes the sum by 2h. Over the limit, 12240 -
  // 6400 = 5840 gives h = 2920, leaving 3 * 1160 + 2920 = 6400. Under it, 6400 - 4080 = 2320 gives
  // h = 1160, taken from black and added to each colour, again reaching 6400.
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << k.in.value[0] << "," << k.in.value[3] << " keep " << k.keepPureBlack);
    c->colour.keepPureBlack = k.keepPureBlack;
    LinePixel p = k.in;
    ColourSpotTransfer(c, &p, 1);
    ExpectValues(p, k.c, k.m, k.y, k.k);
  }
  // The last case left keepPureBlack at 1. A white pixel has no black to trade, so it stays
  // without ink and only its kind changes to 4.
  c->colour.keepPureBlack = 0;
  LinePixel white = Line(0, 0, 0, 0, 1);
  ColourSpotTransfer(c, &white, 1);
  ExpectValues(white, 0, 0, 0, 0);
  EXPECT_EQ(4, white.kind);
}

TEST_F(BandColourTest, RemovalAndMonotone) {
  struct Case {
    int filter;
    float tolerance;
    LinePixel in;
    bool removed;
  } cases[] = {
      {0, 0.0f, Line(16, 0, 0, 0), false},
      {0, 1.0f, Line(100, 0, 0, 0), true},     {0, 1.0f, Line(0, 0, 0, 200), false},
      {1, 1.0f, Line(40, 40, 40, 0), true},    {1, 1.0f, Line(0, 0, 0, 41), false},
  };
  // Removal shows as kind 1, the kind of white. With filter 1 the values 40 and 41 lie on either
  // side of 40.8, one percent of 4080. With filter 0 a cyan of 100 goes while a black of 200
  // stays, so that filter does not apply one limit to all inks.
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << k.filter << " " << k.tolerance << " " << k.in.value[0]);
    c->removalFilter = k.filter;
    c->removalTolerance = k.tolerance;
    LinePixel p = k.in;
    ColourRemoval(c, &p, 1);
    EXPECT_EQ(k.removed, p.kind == 1);
  }
  // Ink index 3 is black: three full colours end up as black alone.
  c->monotoneInk = 3;
  LinePixel p = Line(4080, 4080, 4080, 0);
  ColourMonotone(c, &p, 1);
  ExpectValues(p, 0, 0, 0, 4080);
}

TEST_F(BandColourTest, WhiteCoverageLimit) {
  c->whiteCoverage = 150;
  // Both pixels carry 4080 in the fourth value. It is dropped over three full values and kept
  // where the other three are 0.
  LinePixel full = Line(4080, 4080, 4080, 4080), clear = Line(0, 0, 0, 4080);
  WhiteCoverageLimit(c, &full);
  WhiteCoverageLimit(c, &clear);
  EXPECT_EQ(0, full.value[3]);
  EXPECT_EQ(4080, clear.value[3]);
}

// Three values are read as RGB and four as CMYK. The result has red in the lowest byte: 255, 128,
// 0 gives 0x0080FF. In the half-tone case 2040 of 4080 is 127.5, cut to 127.
TEST(SpotColorPreviewTest, DisplayColours) {
  struct Case {
    std::vector<int16_t> values;
    int32_t maximum;
    uint32_t expected;
  } cases[] = {
      {{0, 0, 0, 4080}, 4080, 0x000000},     {{0, 0, 0, 1}, 1, 0x000000},
      {{4080, 0, 0, 0}, 4080, 0xFFFF00},     {{0, 0, 0, 0}, 4080, 0xFFFFFF},
      {{255, 128, 0}, 255, 0x0080FF},        {{300, -5, 0}, 255, 0x0000FF},   // clamped
      {{2040, 0, 0, 2040}, 4080, 0x808041},  // R = 255 - (127 + 127 * 128 / 255), G = B = 255 - 127
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << k.values.size() << " values, first " << k.values[0]);
    EXPECT_EQ(k.expected, SpotColorPreview(k.values.data(), (int32_t)k.values.size(), k.maximum));
  }
  int16_t v[4] = {0, 0, 0, 0};
  // No values, a count of 2 and a maximum of 0 all give white.
  EXPECT_EQ(0xFFFFFFu, SpotColorPreview(nullptr, 3, 255));
  EXPECT_EQ(0xFFFFFFu, SpotColorPreview(v, 2, 255));
  EXPECT_EQ(0xFFFFFFu, SpotColorPreview(v, 4, 0));
}

TEST(BandRowsTest, BandsHoldAboutTwentyMegabytes) {
  // The expected rows fit 20,000,000 / (8 * width), held between 1 and the page height: width 4960
  // gives 504, width 1000 gives 2500 or the full 700 of a short page. Width 2500001 would give 0
  // and is raised to 1; the largest width checks that the product does not overflow.
  struct Case {
    int32_t w, h, rows;
  } cases[] = {{1000, 100000, 2500}, {1000, 700, 700}, {2500000, 10, 1}, {2500001, 10, 1},
               {4960, 7015, 504}, {0x7FFFFFFF, 5, 1}, {0, 5, 1}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.w);
    EXPECT_EQ(k.rows, JobBandRows(k.w, k.h));
  }
}

// Only the three callback names are taken: any other name (a settings
// file can hold anything) gives the default, never another export.
TEST_F(BandColourTest, CallbackNamesOutsideTheThreeGiveTheDefault) {
  struct Case {
    const char *name;
    ColourCallback expected;
  } cases[] = {{"RgbToCmykFunc16_80", RgbToCmykFunc16_80},
               {"RgbToCmyFunc16", RgbToCmyFunc16},
               {"", RgbToCmykFunc16},
               {"jPrintEndDoc", RgbToCmykFunc16},
               {"rgbtocmykfunc16_80", RgbToCmykFunc16}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(k.expected, ColourCallbackByName(k.name, "RgbToCmykFunc16"));
  }
  // Through a link: "jPrintEndDoc" samples the default callback (black 0,0,0 -> K 4080).
  strcpy(c->colour.printerProfile, "*");
  strcpy(c->colour.callbackName, "jPrintEndDoc");
  // This link belongs to the test, not to the context, so TearDown does not release it and the
  // test must.
  LinkProfile *link = jPrintCmsSetup(&c->colour, RENDCOL_RGB);
  ASSERT_NE(nullptr, link);
  int v[4] = {0, 0, 0, 0};
  jTintraCOLtoCMYK16(link, v);
  EXPECT_EQ(4080, v[3]);
  jColAttrReleaseLink(link);
}

// Without a printer profile the question is asked (here answered by the
// test): yes goes on with "*", no fails and keeps no link.
TEST_F(BandColourTest, MissingProfileQuestion) {
  c->colour.printerProfile[0] = 0;
  gAnswer = 0;
  EXPECT_EQ(0, PrintCmsSetupEx(c, &c->colour));
  EXPECT_EQ(1, gAsked);
  EXPECT_EQ(nullptr, c->rgbLink);
  EXPECT_STREQ("", c->colour.printerProfile);
  // After a yes, "*" is written into the settings themselves, which is why printerProfile is
  // checked as well as the link.
  gAnswer = 1;
  EXPECT_EQ(1, PrintCmsSetupEx(c, &c->colour));
  EXPECT_STREQ("*", c->colour.printerProfile);
  EXPECT_NE(nullptr, c->cmykLink);
  EXPECT_EQ(0, jPrintCmsSetupEx(nullptr, &c->colour));
  EXPECT_EQ(nullptr, jPrintCmsSetup(nullptr, RENDCOL_RGB));
}

}  // namespace
