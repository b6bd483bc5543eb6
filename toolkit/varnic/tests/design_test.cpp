// Design input: value forms, colour arithmetic, tiling, rotation
// coefficients, image references and the private design copy.
#include "test_util.h"
#include "varnic_internal.h"
#include <vector>

namespace {

TEST(DesignColorParse, AcceptsThreeNumbersAndRefusesFewer) {
  // The numbers are not checked for range (256 passes), empty fields are skipped, text after the
  // digits is ignored and so is a fourth number. Fewer than three numbers, or a word, is refused.
  struct Case {
    const char *text;
    int ok;
    int32_t r, g, b;
  } cases[] = {
      {"255,128,0", 1, 255, 128, 0}, {"1,2", 0, 0, 0, 0},          {"1,2,3,4", 1, 1, 2, 3},
      {"256,0,0", 1, 256, 0, 0},     {",1,,2,3", 1, 1, 2, 3},      {"", 0, 0, 0, 0},
      {" 7, -8 ,+9", 1, 7, -8, 9},   {"transparent", 0, 0, 0, 0}, {"1x,2y,3z", 1, 1, 2, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    int32_t r = 0, g = 0, b = 0;
    EXPECT_EQ(c.ok, DesignColorParse(c.text, ",", &r, &g, &b));
    // On a refusal just the return value is tested; what the outputs hold then is left open.
    if (c.ok) {
      EXPECT_EQ(c.r, r);
      EXPECT_EQ(c.g, g);
      EXPECT_EQ(c.b, b);
    }
  }
  // The output pointers may be NULL, which turns the call into a plain check of the form; a NULL
  // text is refused.
  EXPECT_EQ(1, DesignColorParse("1,2,3", ",", NULL, NULL, NULL));
  EXPECT_EQ(0, DesignColorParse(NULL, ",", NULL, NULL, NULL));
}

TEST(DesignNumber, ReadsLeadingDecimal) {
  // Text without leading digits gives 0, and values beyond 32 bits stop at the limits instead of
  // wrapping. The smallest value is written as a subtraction because its positive counterpart does
  // not fit an int.
  struct Case {
    const char *text;
    int value;
  } cases[] = {{"42", 42}, {"  -7px", -7}, {"+3", 3}, {"x1", 0}, {"", 0},
               {"99999999999", 0x7FFFFFFF}, {"-99999999999", -0x7FFFFFFF - 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.value, DesignNumber(c.text));
  }
}

TEST(ColorArithmetic, LightenAndDarkenClampThePercentage) {
  // Lightening moves a channel towards 255: 100 at 50 percent is 100 + 77.5, cut to 177. Darkening
  // scales it down: 255 at 30 percent is 178.5, cut to 178. Percentages below 0 act as 0, those
  // above 100 as 100.
  struct Case {
    bool lighten;
    float percent;
    COLORREF in, out;
  } cases[] = {
      {true, 50, RGB(100, 200, 255), RGB(177, 227, 255)},
      {false, 30, RGB(100, 200, 255), RGB(70, 140, 178)},
      {true, -20, RGB(100, 200, 255), RGB(100, 200, 255)},
      {true, 300, RGB(100, 200, 255), RGB(255, 255, 255)},
      {false, 130, RGB(100, 200, 255), RGB(0, 0, 0)},
      {false, -1, RGB(1, 2, 3), RGB(1, 2, 3)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.percent);
    // Lightening gets a colour with its top byte set, to show that this byte is cleared and not
    // carried along.
    COLORREF out = c.lighten ? ColorLighten(c.in | 0x55000000, c.percent) : ColorDarken(c.in, c.percent);
    EXPECT_EQ(c.out, out);  // the fourth byte is always 0
  }
}

TEST(Tiling, StartLiesInTheFirstTileAndCoversTheExtent) {
  // With repeat the start lies above -size and at most at 0: offset 5 with size 10 starts at -5,
  // and so does -15. The counts equal extent / size rounded up, plus one, so 11 tiles from -5
  // reach 105 and cover 100. Without repeat the offset is the start and one tile is drawn.
  struct Case {
    int offset, extent, size;
    bool repeat;
    int start, count;
  } cases[] = {
      {5, 100, 10, true, -5, 11},  {10, 100, 10, true, 0, 11}, {-15, 100, 10, true, -5, 11},
      {0, 95, 10, true, 0, 11},    {7, 100, 10, false, 7, 1},  {-3, 1, 4, true, -3, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.offset);
    // 99 is none of the expected values, so an output that was not written is noticed.
    int start = 99, count = 99;
    TileAxis(c.offset, c.extent, c.size, c.repeat, &start, &count);
    EXPECT_EQ(c.start, start);
    EXPECT_EQ(c.count, count);
  }
}

// A two-pixel tile, red then blue.
HBITMAP TwoPixelTile() {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 2;
  info.bmiHeader.biHeight = 1;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  uint32_t *bits = NULL;
  HBITMAP bitmap = CreateDIBSection(NULL, &info, DIB_RGB_COLORS, (void **)&bits, NULL, 0);
  // Pixels of a 32-bit DIB are 0x00RRGGBB while a COLORREF has red in the lowest byte, so 0xFF0000
  // is red here and reads back as RGB(255, 0, 0).
  bits[0] = 0xFF0000;
  bits[1] = 0x0000FF;
  return bitmap;
}

TEST(Tiling, PaintsFillThenCopiesFromTheShiftedStartWithinTheClip) {
  Picture picture(8, 3);
  // The background takes over the tile's bitmap, which is released at the end through
  // background.image. With the tile starting at x = -1, even columns are blue and odd ones red.
  DesignBackground background = {RGB(0, 255, 0), {TwoPixelTile(), 2, 1}, 1, 1, 1};
  RECT client = {0, 0, 8, 3};
  PaintBackground(picture.dc(), &client, &background, NULL, true);
  EXPECT_EQ(RGB(0, 255, 0), picture.At(0, 0));  // y offset 1: row 0 is only filled
  EXPECT_EQ(RGB(0, 0, 255), picture.At(0, 1));  // x offset 1 starts at -1
  EXPECT_EQ(RGB(255, 0, 0), picture.At(1, 1));
  EXPECT_EQ(RGB(0, 0, 255), picture.At(6, 1));
  EXPECT_EQ(RGB(255, 0, 0), picture.At(7, 1));
  EXPECT_EQ(RGB(0, 255, 0), picture.At(3, 2));  // y does not repeat
  // A marker colour over the whole picture lets the second pass tell painted pixels from untouched
  // ones.
  picture.Fill(RGB(1, 2, 3));
  RECT clip = {0, 0, 2, 3};
  // Without a fill colour the rows beside the tile must keep the marker, which is what (0, 0)
  // checks.
  background.color = kNoColor;
  PaintBackground(picture.dc(), &client, &background, &clip, true);
  EXPECT_EQ(RGB(0, 0, 255), picture.At(0, 1));
  EXPECT_EQ(RGB(1, 2, 3), picture.At(2, 1));  // outside the clip
  EXPECT_EQ(RGB(1, 2, 3), picture.At(0, 0));  // no colour: not filled
  DesignImageFree(&background.image);
}

TEST(RotationCoefficients, ForwardAndInverseUndoEachOther) {
  int32_t forward[4], inverse[4];
  // The four numbers are a 2 x 2 matrix stored row by row, as the product further down shows.
  ASSERT_EQ(1, RotationCoefficients(1, 0, forward, inverse));
  EXPECT_EQ((std::vector<int32_t>{0, -1, 1, 0}), std::vector<int32_t>(forward, forward + 4));
  EXPECT_EQ((std::vector<int32_t>{0, 1, -1, 0}), std::vector<int32_t>(inverse, inverse + 4));
  // Asking for neither matrix is refused, while the next call shows that the inverse alone may be
  // left out.
  EXPECT_EQ(0, RotationCoefficients(1, 0, NULL, NULL));
  ASSERT_EQ(1, RotationCoefficients(1, 1, forward, NULL));
  EXPECT_EQ((std::vector<int32_t>{0, 1, 1, 0}), std::vector<int32_t>(forward, forward + 4));
  // Values outside the tables act as no turn and no mirror.
  ASSERT_EQ(1, RotationCoefficients(7, 5, forward, NULL));
  EXPECT_EQ((std::vector<int32_t>{1, 0, 0, 1}), std::vector<int32_t>(forward, forward + 4));
  for (int r = 0; r < 4; ++r)
    for (int m = 0; m < 3; ++m) {
      // Reads as turn and mirror: 21 is turn 2 with mirror 1. The loops cover 12 pairs.
      SCOPED_TRACE(r * 10 + m);
      ASSERT_EQ(1, RotationCoefficients(r, m, forward, inverse));
      // Elements of inverse times forward; for a true inverse the product is the identity 1, 0, 0,
      // 1.
      int32_t a = inverse[0] * forward[0] + inverse[1] * forward[2];
      int32_t b = inverse[0] * forward[1] + inverse[1] * forward[3];
      int32_t c = inverse[2] * forward[0] + inverse[3] * forward[2];
      int32_t d = inverse[2] * forward[1] + inverse[3] * forward[3];
      EXPECT_EQ((std::vector<int32_t>{1, 0, 0, 1}), (std::vector<int32_t>{a, b, c, d}));
    }
}

TEST(DesignImagePath, JoinsTheReferenceFolderAndRefusesLongPaths) {
  char path[MAX_PATH];
  // A leading "@" stands for the reference folder and is replaced by it and a backslash; a path
  // without "@" is taken as it is.
  ASSERT_EQ(1, DesignImagePath("C:\\Design", "@img\\bar.bmp", path, sizeof path));
  EXPECT_STREQ("C:\\Design\\img\\bar.bmp", path);
  ASSERT_EQ(1, DesignImagePath("C:\\Design", "D:\\x.bmp", path, sizeof path));
  EXPECT_STREQ("D:\\x.bmp", path);
  // 9 characters of folder, a backslash and 255 of name make 265, more than the buffer holds. The
  // call then leaves an empty string and not a cut path.
  std::string longName(255, 'a');
  EXPECT_EQ(0, DesignImagePath("C:\\Design", ("@" + longName).c_str(), path, sizeof path));
  EXPECT_STREQ("", path);
  // The longest path that fits: 4 + 1 + 254 is 259 characters, and the terminator fills the 260 of
  // MAX_PATH.
  EXPECT_EQ(1, DesignImagePath("C:\\D", ("@" + std::string(254, 'a')).c_str(), path, sizeof path));
}

class DesignReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = jRegsOpen("@vtest_reader");
    // The store is cleared at the start and not in TearDown, so a test must not rely on keys set
    // by the one before it.
    jRegsClear(store_);
  }
  void TearDown() override { jRegsClose(store_); }
  HREGS store_ = NULL;
};

TEST_F(DesignReaderTest, ColorKeysKeepTheirDefaultOnRefusedValues) {
  SetDesignKey(store_, "\\K", "A", "TRANSPARENT");
  SetDesignKey(store_, "\\K", "B", "transparent");
  SetDesignKey(store_, "\\K", "C", "1,2");
  SetDesignKey(store_, "\\K", "D", "256,1,2");
  DesignReader reader(store_);
  ASSERT_TRUE(reader.Open("\\K"));
  // 5 stands for the caller's default; a key that is missing or refused must leave it in place.
  COLORREF a = 5, aPlain = 5, b = 5, c = 5, d = 5, missing = 5;
  reader.Color("A", &a, true);
  reader.Color("A", &aPlain, false);
  reader.Color("B", &b, true);
  reader.Color("C", &c, true);
  reader.Color("D", &d, false);
  reader.Color("E", &missing, false);
  // The word for transparency counts when the caller allows it with the last argument, and in
  // capitals alone: "B" holds it in small letters and is refused.
  EXPECT_EQ(kNoColor, a);
  EXPECT_EQ(5u, aPlain);
  EXPECT_EQ(5u, b);
  EXPECT_EQ(5u, c);
  // 256 passes the parser and is then cut to a byte, so it becomes 0 and is not refused.
  EXPECT_EQ(RGB(0, 1, 2), d);
  EXPECT_EQ(5u, missing);
}

TEST_F(DesignReaderTest, NumbersAreClampedOrIgnoredOutsideTheirSet) {
  SetDesignKey(store_, "\\K", "BIG", "900");
  SetDesignKey(store_, "\\K", "NEG", "-4");
  DesignReader reader(store_);
  ASSERT_TRUE(reader.Open("\\K"));
  // Two ways to treat a value out of range: the clamping readers pull it to the nearest limit (900
  // to 50, -4 to 0), while IntInSet drops it and keeps the 1 given here.
  int clamp = 1, least = 1, set = 1, setBig = 1;
  reader.IntClamp("BIG", &clamp, 0, 50);
  reader.IntAtLeast("NEG", &least, 0);
  reader.IntInSet("NEG", &set, 0, 3);
  reader.IntInSet("BIG", &setBig, 0, 3);
  EXPECT_EQ(50, clamp);
  EXPECT_EQ(0, least);
  EXPECT_EQ(1, set);
  EXPECT_EQ(1, setBig);
}

TEST_F(DesignReaderTest, ReferenceFolderLosesOneTrailingBackslash) {
  struct Case {
    const char *refDir;
    const char *expected;
  } cases[] = {{"C:\\Design\\", "C:\\Design"}, {"C:\\Design", "C:\\Design"},
               {"C:\\D\\\\", "C:\\D\\"},
               // 0x95 0x5C is one double-byte character; its trail byte stays.
               {"C:\\\x95\x5C", "C:\\\x95\x5C"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.refDir);
    SetDesignKey(store_, "\\K", "REF_DIR", c.refDir);
    DesignReader reader(store_);
    ASSERT_TRUE(reader.Open("\\K"));
    reader.ReadRefDir();
    EXPECT_STREQ(c.expected, reader.refDir());
  }
  jRegsOpenDirectory(store_, "\\K");
  // With the key gone the reader has to fall back to the process's current directory, which the
  // last check compares.
  jRegsDeleteKey(store_, "REF_DIR");
  DesignReader reader(store_);
  ASSERT_TRUE(reader.Open("\\K"));
  reader.ReadRefDir();
  char current[MAX_PATH];
  GetCurrentDirectoryA(sizeof current, current);
  EXPECT_STREQ(current, reader.refDir());
}

TEST_F(DesignReaderTest, ImagesLoadAtTheirNaturalSizeOrStayUnset) {
  // The added backslash is the one ReadRefDir takes off again; the "@" names below are joined to
  // the result.
  SetDesignKey(store_, "\\K", "REF_DIR", (SampleDesignFolder() + "\\").c_str());
  SetDesignKey(store_, "\\K", "IMG", "@frame_lt.bmp");
  SetDesignKey(store_, "\\K", "GONE", "@missing.bmp");
  DesignReader reader(store_);
  ASSERT_TRUE(reader.Open("\\K"));
  reader.ReadRefDir();
  DesignImage image = {NULL, 0, 0}, gone = {NULL, 0, 0};
  reader.Image("IMG", &image);
  reader.Image("GONE", &gone);
  ASSERT_NE(nullptr, image.bitmap);
  EXPECT_EQ(8, image.width);
  EXPECT_EQ(30, image.height);
  // A file that cannot be loaded leaves the image unset, with no error to handle.
  EXPECT_EQ(nullptr, gone.bitmap);
  DesignImageFree(&image);
  // Freeing also resets the handle, so the structure does not keep a dead bitmap.
  EXPECT_EQ(nullptr, image.bitmap);
  EXPECT_EQ(nullptr, DesignImageLoad(NULL));
}

TEST_F(DesignReaderTest, PrivateCopyHoldsExactlyTheKindDirectory) {
  SetDesignKey(store_, "\\MENUBAR_DESIGN\\BACKGROUND", "COLOR", "1,2,3");
  SetDesignKey(store_, "\\OTHER", "X", "1");
  HREGS copy = DesignCopyOpen();
  ASSERT_NE(nullptr, copy);
  // Planted to show that DesignReadBegin empties the copy before it fills it.
  jRegsSetKey(copy, "STALE", "1");
  DesignReader reader(store_);
  ASSERT_TRUE(DesignReadBegin(copy, store_, "\\MENUBAR_DESIGN", &reader));
  HREGS out = jRegsOpen("@vtest_out");
  jRegsClear(out);
  // DesignCopyGet writes below the directory that is current in the target, so the result is
  // expected under HOLDER.
  jRegsOpenDirectory(out, "\\HOLDER");
  ASSERT_EQ(1, DesignCopyGet(copy, out));
  char slots[REGS_NAME_SLOT * 4] = "";
  // Opened again, so the listing does not depend on which directory the copying left current.
  jRegsOpenDirectory(out, "\\HOLDER");
  // Names come back in slots of REGS_NAME_SLOT bytes, the first at the start of the buffer; the
  // answer is the number of directories, and "\OTHER" must not be among them.
  ASSERT_EQ(1, jRegsEnumDirectory(out, slots));
  EXPECT_STREQ("MENUBAR_DESIGN", slots);
  EXPECT_EQ(0, jRegsEnumKey(out, NULL));  // no stale key came along
  char value[REGS_VALUE_BUFFER] = "";
  jRegsOpenDirectory(out, "\\HOLDER\\MENUBAR_DESIGN\\BACKGROUND");
  EXPECT_EQ(1, jRegsGetKey(out, "COLOR", value));
  EXPECT_STREQ("1,2,3", value);
  // Without a design nothing is read and the copy is emptied.
  EXPECT_FALSE(DesignReadBegin(copy, NULL, "\\MENUBAR_DESIGN", &reader));
  EXPECT_EQ(0, jRegsEnumDirectory(copy, NULL));
  // A missing copy is answered with 0.
  EXPECT_EQ(0, DesignCopyGet(NULL, out));
  jRegsClose(out);
  DesignCopyClose(copy);
}

TEST(ShadowPixels, FadesOverTheLengthAndRoundsTheCorners) {
  const int w = 40, h = 30, length = 8;
  std::vector<uint32_t> pixels(w * h);
  const int noRadii[4] = {0, 0, 0, 0};
  ShadowPixels(pixels.data(), w, h, 1.0f, length, noRadii, RGB(255, 0, 0));
  // Alpha is the top byte of a pixel. It grows with the square of the distance from the outer
  // edge, and becomes 0 again where the frame itself will stand.
  auto alpha = [&](int x, int y) { return (int)(pixels[y * w + x] >> 24); };
  EXPECT_EQ(0, alpha(0, 15));
  EXPECT_EQ(49, alpha(7, 15));      // 1 x 7 x 7
  EXPECT_EQ(0, alpha(20, 15));      // under the frame: clear
  EXPECT_EQ(0, alpha(length, length));
  EXPECT_EQ(0, alpha(w - 1 - length, h - 1 - length));
  EXPECT_EQ(49, alpha(w - 8, 15));  // mirrored on the right
  EXPECT_EQ(4, alpha(10, 2));       // top edge: 2 x 2
  // Premultiplied: red 255 at alpha 49 gives 49.
  EXPECT_EQ(49u, (pixels[15 * w + 7] >> 16) & 255);
  EXPECT_EQ(0u, pixels[15 * w + 7] & 0xFFFF);
  const int radii[4] = {6, 6, 6, 6};
  // The buffer is used again without clearing, so the checks below also need the old shadow to be
  // overwritten.
  ShadowPixels(pixels.data(), w, h, 2.0f, length, radii, RGB(0, 0, 0));
  EXPECT_EQ(0, alpha(0, 0));   // outside the rounded corner
  EXPECT_EQ(6, alpha(3, 3));  // d = 6 - sqrt(18) = 1.757, 2 x d^2 = 6.18
}

}  // namespace
