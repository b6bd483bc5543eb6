// The image model: row conversions, plate lists, the tile grid and
// loading single images and plate sets.
#include <string.h>

#include <string>
#include <vector>

#include "pixorb.h"
#include "quorvel_test_util.h"
#include "suite_testing.h"

namespace {

// Expected values come from the same library call that WritePixel uses, so the tests check channel
// order and pixel handling, not the colour formula.
std::vector<uint8_t> Cmyk(int r, int g, int b) {
  uint32_t v = jColorRGBtoCMYK(r, g, b);
  return {(uint8_t)(v >> 24), (uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v};
}

// Byte 0 is blue and byte 2 is red, as in a BGR row.
std::vector<uint8_t> Bgr(int c, int m, int y, int k) {
  uint32_t v = jColorCMYKtoRGB(c, m, y, k);
  return {(uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v};
}

TEST(ColourSpaceBits, BitsOfEachLayout) {
  // The codes are written as plain numbers, so a change to the value of an IMGCS constant fails
  // here. The last three are not layouts and must give 0.
  const int cases[][2] = {{1, 1}, {2, 8}, {11, 24}, {12, 32}, {13, 32}, {21, 24}, {22, 32}, {0, 0}, {3, 0}, {99, 0}};
  for (const auto &c : cases) EXPECT_EQ(c[1], ColourSpaceBits(c[0])) << c[0];
}

// The two alpha cases tell the formulas apart. Straight black at alpha 128 becomes 127 in each
// channel; premultiplied red 100 at alpha 128 becomes 100 - 128 + 255 = 227, while its zero
// channels become 127.
TEST(RowToColourSpace, ConvertsOnePixelOfEachLayout) {
  struct Case {
    const char *name;
    int from, to;
    std::vector<uint8_t> in, out;
  } cases[] = {
      {"RGB to CMYK", IMGCS_RGB, IMGCS_CMYK, {200, 100, 50}, Cmyk(200, 100, 50)},
      {"BGR to CMYK", IMGCS_BGR, IMGCS_CMYK, {50, 100, 200}, Cmyk(200, 100, 50)},
      {"RGBA over white", IMGCS_RGBA, IMGCS_CMYK, {0, 0, 0, 128}, Cmyk(127, 127, 127)},
      {"BGRA premultiplied", IMGCS_BGRA, IMGCS_CMYK, {0, 0, 100, 128}, Cmyk(227, 127, 127)},
      {"grey to CMYK", IMGCS_GRAY, IMGCS_CMYK, {77}, {0, 0, 0, 77}},
      {"bilevel to CMYK", IMGCS_BILEVEL, IMGCS_CMYK, {0x80}, {0, 0, 0, 255}},
      {"CMYK stays", IMGCS_CMYK, IMGCS_CMYK, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"CMYK to BGR", IMGCS_CMYK, IMGCS_BGR, {10, 20, 30, 40}, Bgr(10, 20, 30, 40)},
      {"RGB to BGR", IMGCS_RGB, IMGCS_BGR, {1, 2, 3}, {3, 2, 1}},
      {"grey to BGR", IMGCS_GRAY, IMGCS_BGR, {55}, {200, 200, 200}},
      {"bilevel to BGR", IMGCS_BILEVEL, IMGCS_BGR, {0x00}, {255, 255, 255}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Larger than any input, because the conversion widens in place: one grey byte grows to four.
    uint8_t row[16] = {};
    memcpy(row, c.in.data(), c.in.size());
    EXPECT_EQ(1, RowToColourSpace(row, 1, c.from, c.to));
    EXPECT_EQ(c.out, std::vector<uint8_t>(row, row + c.out.size()));
  }
}

TEST(RowToColourSpace, WholeRowsInPlaceBothWays) {
  // Widening walks backwards, narrowing forwards: every pixel survives.
  uint8_t row[8 * 4];
  for (int i = 0; i < 8; ++i) row[i] = (uint8_t)(i * 30);
  RowToColourSpace(row, 8, IMGCS_GRAY, IMGCS_CMYK);
  for (int i = 0; i < 8; ++i) EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, (uint8_t)(i * 30)}),
                                        std::vector<uint8_t>(row + i * 4, row + i * 4 + 4)) << i;
  // 0xA5 is 10100101, so pixels 0, 2, 5 and 7 carry ink. All eight share byte 0, which is
  // overwritten only when pixel 0 is written last.
  uint8_t bits[8 * 4] = {0xA5};
  RowToColourSpace(bits, 8, IMGCS_BILEVEL, IMGCS_CMYK);
  for (int i = 0; i < 8; ++i) EXPECT_EQ((0xA5 & (0x80 >> i)) ? 255 : 0, bits[i * 4 + 3]) << i;
  uint8_t cmyk[3 * 4] = {0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 128};
  RowToColourSpace(cmyk, 3, IMGCS_CMYK, IMGCS_BGR);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Bgr(0, 0, 0, i == 0 ? 0 : i == 1 ? 255 : 128),
                                        std::vector<uint8_t>(cmyk + i * 3, cmyk + i * 3 + 3)) << i;
  // A null row is accepted and reported as 1, like any other row that needs no work.
  EXPECT_EQ(1, RowToColourSpace(NULL, 3, IMGCS_RGB, IMGCS_CMYK));
}

// The explicit lengths keep the nulls inside the literals. An unknown letter (xq) and a name equal
// to the prefix (x) leave their slots empty but still count, hence a result of 2 with one path
// set.
TEST(PlateListParse, PlacesNamesByTheLetterAfterTheirCommonPrefix) {
  struct Case {
    std::string list;
    int count;
    std::vector<std::string> paths;
  } cases[] = {
      {std::string("C:\\a\\photo.tif\0", 16), 1, {"C:\\a\\photo.tif", "", "", ""}},
      {std::string("C:\\a\0one.tif\0", 14), 1, {"C:\\a\\one.tif", "", "", ""}},
      {std::string("C:\\a\0p._K.tif\0p._C.tif\0p._m.tif\0p._Y.tif\0", 42), 4,
       {"C:\\a\\p._C.tif", "C:\\a\\p._m.tif", "C:\\a\\p._Y.tif", "C:\\a\\p._K.tif"}},
      {std::string("C:\\a\0xB\0xc\0", 12), 2, {"C:\\a\\xc", "", "", "C:\\a\\xB"}},
      {std::string("C:\\a\0xq\0xc\0", 12), 2, {"C:\\a\\xc", "", "", ""}},
      {std::string("C:\\a\0x\0xc\0", 11), 2, {"C:\\a\\xc", "", "", ""}},
      {std::string("\0", 1), 0, {"", "", "", ""}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.list.c_str());
    // Ends every list with an empty string whatever length the case was given.
    std::string list = c.list + std::string("\0\0", 2);
    char paths[4][MAX_PATH];
    EXPECT_EQ(c.count, PlateListParse(list.c_str(), paths));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.paths[(size_t)i], paths[i]) << i;
  }
}

// For 100 x 100 a tile is 7 high, giving 15 rows with 2 left for the last, and 7 rounded up to 32
// wide, giving 4 columns with 4 left. For 513 the step is 33 rounded to 64, so a ninth column
// holds a single pixel.
TEST(SeparatorTiles, GridOfAtMostSixteenTilesEachWay) {
  struct Case {
    int width, height, depth;
    int rows, columns, tileWidth, tileHeight, lastWidth, lastHeight, rowBytes;
  } cases[] = {
      {100, 100, 24, 15, 4, 32, 7, 4, 2, 96},
      {1000, 33, 8, 11, 16, 64, 3, 40, 3, 64},
      {513, 16, 1, 16, 9, 64, 1, 1, 1, 8},
      {5, 5, 4, 5, 1, 5, 1, 5, 1, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    SeparatorImage image;
    SeparatorImageInit(&image);
    ASSERT_EQ(1, SeparatorTilesAllocate(&image, c.width, c.height, c.depth));
    EXPECT_EQ(c.rows, image.tileRows);
    EXPECT_EQ(c.columns, image.tileColumns);
    // In the 5 x 5 case the step is 32, but the only column is also the last, so its tile is just
    // 5 wide.
    EXPECT_EQ(c.tileWidth, image.tiles[0][0].width);
    EXPECT_EQ(c.tileHeight, image.tiles[0][0].height);
    EXPECT_EQ(c.lastWidth, image.tiles[c.rows - 1][c.columns - 1].width);
    EXPECT_EQ(c.lastHeight, image.tiles[c.rows - 1][c.columns - 1].height);
    // Includes the padding: five 4-bit pixels fill 3 bytes and take 4.
    EXPECT_EQ(c.rowBytes, image.tiles[0][0].rowBytes);
    SeparatorImageReset(&image);
  }
}

// The image is initialised before each test, since a load resets it and would otherwise free stray
// pointers. It is reset before the base class tears down, so its tiles are gone by then.
class ImageLoad : public MemLeakCheck {
 protected:
  void SetUp() override {
    MemLeakCheck::SetUp();
    SeparatorImageInit(&image_);
  }
  void TearDown() override {
    SeparatorImageReset(&image_);
    MemLeakCheck::TearDown();
  }
  COLORREF At(int x, int y) { return TilePixel(image_, x, y); }
  // Builds the folder form of a list: folder, then names, each closed by a null, and one more null
  // at the end.
  std::string List(std::initializer_list<std::string> names) {
    std::string list = dir_.path() + std::string("\0", 1);
    for (const std::string &name : names) list += name + std::string("\0", 1);
    return list + std::string("\0", 1);
  }
  TempDir dir_;
  SeparatorImage image_;
};

// Grey and bilevel sources count ink, so 55 shows as 200 and set bits show as black. The CMYK
// expectation reads Bgr from back to front because RGB takes red first.
TEST_F(ImageLoad, SingleImagesOfEachLayout) {
  struct Case {
    const char *name;
    TestImage source;
    int depth;
    COLORREF pixel;
  } cases[] = {
      {"rgb", FlatImage(40, 30, IMGCS_RGB, {200, 100, 50}), 24, RGB(200, 100, 50)},
      {"cmyk", FlatImage(40, 30, IMGCS_CMYK, {0, 0, 0, 255}), 24,
       RGB(Bgr(0, 0, 0, 255)[2], Bgr(0, 0, 0, 255)[1], Bgr(0, 0, 0, 255)[0])},
      {"grey", FlatImage(40, 30, IMGCS_GRAY, {55}), 8, RGB(200, 200, 200)},
      {"bilevel", FlatImage(40, 30, IMGCS_BILEVEL, {0xFF}), 1, RGB(0, 0, 0)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_ / (std::string(c.name) + ".tif");
    ASSERT_TRUE(WriteTiff(path, c.source));
    // A full path followed by two nulls is the single-file form. The mask of 0 does no harm here,
    // as it applies to plate sets only.
    ASSERT_EQ(1, SeparatorImageLoad(&image_, (path + std::string("\0\0", 2)).c_str(), 0, NULL));
    EXPECT_EQ(1, image_.count);
    EXPECT_EQ(c.depth, image_.depth);
    EXPECT_EQ(c.source.colourSpace, image_.colourSpace);
    EXPECT_EQ(40, image_.width);
    EXPECT_EQ(30, image_.height);
    EXPECT_EQ(path, image_.paths[0]);
    EXPECT_EQ(c.pixel, At(0, 0));
    // At 40 x 30 the tiles are 32 x 2, so this corner lies in the second column and the last row
    // of the grid and checks the offsets as well.
    EXPECT_EQ(c.pixel, At(39, 29));
  }
}

TEST_F(ImageLoad, ResolutionZeroCountsAs72) {
  ASSERT_TRUE(WriteTiff(dir_ / "z.tif", FlatImage(8, 8, IMGCS_GRAY, {0}, 0)));
  ASSERT_EQ(1, SeparatorImageLoad(&image_, List({"z.tif"}).c_str(), 0, NULL));
  EXPECT_EQ(72, image_.xResolution);
  EXPECT_EQ(72, image_.yResolution);
}

// K at 102 lets 255 - 102 = 153 through, and full C removes red, so all four plates give (0, 153,
// 153). Mask 8 shows K alone, mask 1 shows C alone, and mask 2 shows the empty M plate as white.
TEST_F(ImageLoad, GreyPlatesShowTheirCompositeAndTheMaskedPlates) {
  ASSERT_TRUE(WriteTiff(dir_ / "p._C.tif", FlatImage(20, 10, IMGCS_GRAY, {255})));
  ASSERT_TRUE(WriteTiff(dir_ / "p._M.tif", FlatImage(20, 10, IMGCS_GRAY, {0})));
  ASSERT_TRUE(WriteTiff(dir_ / "p._Y.tif", FlatImage(20, 10, IMGCS_GRAY, {0})));
  ASSERT_TRUE(WriteTiff(dir_ / "p._K.tif", FlatImage(20, 10, IMGCS_GRAY, {102})));
  struct Case {
    int mask;
    COLORREF pixel;
  } cases[] = {
      {15, RGB(0, 153, 153)}, {8, RGB(153, 153, 153)}, {1, RGB(0, 255, 255)}, {2, RGB(255, 255, 255)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mask);
    ASSERT_EQ(1, SeparatorImageLoad(&image_, List({"p._C.tif", "p._M.tif", "p._Y.tif", "p._K.tif"}).c_str(),
                                    c.mask, NULL));
    EXPECT_EQ(4, image_.count);
    EXPECT_EQ(24, image_.depth);
    EXPECT_EQ(c.pixel, At(5, 5));
    // The K path must survive even when the mask leaves that plate out, or a later reload could
    // not bring it back.
    EXPECT_EQ(dir_ / "p._K.tif", image_.paths[3]);
  }
}

// From the left, C covers pixels 0 to 3, Y covers 2 to 5 and K covers 7. Pixel 2 therefore has
// index 8 + 2 = 10, which is green. There is no M plate, so its bit stays clear.
TEST_F(ImageLoad, BilevelPlatesIndexTheSixteenColourPalette) {
  ASSERT_TRUE(WriteTiff(dir_ / "p._C.tif", FlatImage(16, 4, IMGCS_BILEVEL, {0xF0})));
  ASSERT_TRUE(WriteTiff(dir_ / "p._Y.tif", FlatImage(16, 4, IMGCS_BILEVEL, {0x3C})));
  ASSERT_TRUE(WriteTiff(dir_ / "p._K.tif", FlatImage(16, 4, IMGCS_BILEVEL, {0x01})));
  ASSERT_EQ(1, SeparatorImageLoad(&image_, List({"p._C.tif", "p._Y.tif", "p._K.tif"}).c_str(), 15, NULL));
  EXPECT_EQ(4, image_.depth);
  EXPECT_EQ(RGB(0, 255, 255), At(0, 0));   // C
  EXPECT_EQ(RGB(0, 255, 0), At(2, 0));     // C + Y
  EXPECT_EQ(RGB(255, 255, 0), At(4, 0));   // Y
  EXPECT_EQ(RGB(255, 255, 255), At(6, 0)); // nothing
  EXPECT_EQ(RGB(0, 0, 0), At(7, 0));       // K
}

// The p plates differ by one pixel in width. The q plates match each other but are RGB, and only
// grey or bilevel plates can be combined; both cases give -1.
TEST_F(ImageLoad, RefusesMismatchingPlatesAndUnusableLayouts) {
  ASSERT_TRUE(WriteTiff(dir_ / "p._C.tif", FlatImage(20, 10, IMGCS_GRAY, {1})));
  ASSERT_TRUE(WriteTiff(dir_ / "p._M.tif", FlatImage(21, 10, IMGCS_GRAY, {1})));
  ASSERT_TRUE(WriteTiff(dir_ / "q._C.tif", FlatImage(20, 10, IMGCS_RGB, {1, 2, 3})));
  ASSERT_TRUE(WriteTiff(dir_ / "q._M.tif", FlatImage(20, 10, IMGCS_RGB, {1, 2, 3})));
  EXPECT_EQ(-1, SeparatorImageLoad(&image_, List({"p._C.tif", "p._M.tif"}).c_str(), 15, NULL));
  // A failed load leaves a reset image whose status alone records the failure.
  EXPECT_EQ(0, image_.count);
  EXPECT_EQ(-1, image_.status);
  EXPECT_EQ(-1, SeparatorImageLoad(&image_, List({"q._C.tif", "q._M.tif"}).c_str(), 15, NULL));
  // An empty mask opens nothing.
  EXPECT_EQ(0, SeparatorImageLoad(&image_, List({"p._C.tif", "q._M.tif"}).c_str(), 0, NULL));
  // Missing and broken files.
  ASSERT_TRUE(WriteBytes(dir_ / "broken.tif", "II*\0garbage"));
  // Files that cannot be opened give 0, which keeps them apart from the -1 for plates that do not
  // fit together.
  EXPECT_EQ(0, SeparatorImageLoad(&image_, List({"missing.tif"}).c_str(), 0, NULL));
  EXPECT_EQ(0, SeparatorImageLoad(&image_, List({"broken.tif"}).c_str(), 0, NULL));
  // An empty list is turned down before the image is touched.
  EXPECT_EQ(0, SeparatorImageLoad(&image_, "\0\0", 0, NULL));
  EXPECT_EQ(0, SeparatorImageLoad(NULL, NULL, 0, NULL));
}

// A PNG states its resolution in pixels per metre (30 x 15 pixels at 150
// dots per inch).
TEST_F(ImageLoad, APngTakesTheResolutionOfItsFile) {
  // 150 dots per inch is about 5905.5 pixels per metre, and a PNG stores a whole number, so the
  // value has to come back rounded to 150.
  ASSERT_EQ(1, SeparatorImageLoad(&image_, (TestData("green150.png") + std::string("\0\0", 2)).c_str(), 0, NULL));
  EXPECT_EQ(30, image_.width);
  EXPECT_EQ(150, image_.xResolution);
  EXPECT_EQ(150, image_.yResolution);
}

// 140 x 92 does not divide evenly: tiles of 32 x 6 leave a last column 12 wide and a last row 2
// high.
TEST_F(ImageLoad, ThePhotoLoadsWhole) {
  ASSERT_EQ(1, SeparatorImageLoad(&image_, (TestData("photo_rgb.tif") + std::string("\0\0", 2)).c_str(), 0, NULL));
  EXPECT_EQ(140, image_.width);
  EXPECT_EQ(92, image_.height);
  EXPECT_EQ(IMGCS_RGB, image_.colourSpace);
}

}  // namespace
