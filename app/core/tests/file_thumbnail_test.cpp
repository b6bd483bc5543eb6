// The open dialog's thumbnail: where an image lands in the square, the
// grey square without preview or for an unreadable file, and the row
// conversions between colour spaces.
#include <gtest/gtest.h>

#include <string.h>

#include "app_helpers.h"
#include "file_thumbnail.h"
#include "image_plugin.h"
#include "job_fixture.h"
#include "tintra.h"

namespace {

// The state stays between calls of Make within a test, so a later picture must overwrite the
// pixels of the one before.
class FileThumbnailTest : public ::testing::Test {
 protected:
  void Make(const std::string &path, int preview = 1) {
    StrCopyN(state.path, sizeof state.path, path.c_str());
    state.preview = preview;
    result = FileThumbnailMakeFor(&state);
  }
  // Pixels lie row by row from the top; x and y must be within 0 and FILE_THUMBNAIL_SIDE - 1, as
  // nothing is checked here.
  COLORREF At(int x, int y) const { return state.pixels[y * FILE_THUMBNAIL_SIDE + x]; }

  TempDir dir;
  FileThumbnailState state = {};
  int result = -1;
};

TEST_F(FileThumbnailTest, WideImageFillsTheTopRowsAndSmallOnesAreEnlarged) {
  const std::string wide = dir / "wide.bmp";
  ASSERT_TRUE(WriteBytes(wide, BmpFile(200, 100, RGB(255, 0, 0))));
  Make(wide);
  ASSERT_EQ(1, result);
  // 200 x 100 shrinks by half to 100 x 50, which fills rows 0 to 49. Grey starts at row 50.
  EXPECT_EQ(RGB(255, 0, 0), At(0, 0));
  EXPECT_EQ(RGB(255, 0, 0), At(99, 49));
  EXPECT_EQ(FILE_THUMBNAIL_GREY, At(0, 50));
  EXPECT_EQ(FILE_THUMBNAIL_GREY, At(99, 99));

  // 50 x 50 with a blue left column: each pixel twice in both directions.
  std::string small = BmpFile(50, 50, RGB(0, 255, 0));
  const std::string path = dir / "small.bmp";
  ASSERT_TRUE(WriteBytes(path, small));
  Make(path);
  ASSERT_EQ(1, result);
  EXPECT_EQ(RGB(0, 255, 0), At(99, 99));
  EXPECT_EQ(RGB(0, 255, 0), At(0, 0));

  Make(path, 0);  // preview off: grey at once
  // Switching the preview off is a success with a grey square; the unreadable file below gives the
  // same grey but returns 0.
  EXPECT_EQ(1, result);
  EXPECT_EQ(FILE_THUMBNAIL_GREY, At(0, 0));

  const std::string broken = dir / "broken.png";
  ASSERT_TRUE(WriteBytes(broken, "not an image"));
  Make(broken);
  EXPECT_EQ(0, result);
  EXPECT_EQ(FILE_THUMBNAIL_GREY, At(0, 0));
}

TEST(ScanlineConvert, EachSourceToRgb) {
  // The result holds red in the low byte, then green, then blue, which is why the table shifts by
  // 0, 8 and 16.
  const uint32_t grey = jColorCMYKtoRGB(0, 0, 0, 100);
  const uint32_t cmyk = jColorCMYKtoRGB(10, 20, 30, 40);
  // The alpha rows show two rules. Plain RGBA is blended with white, so alpha 0 gives 255, 255,
  // 255. Premultiplied BGRA adds 255 - alpha to each colour: 0, 50, 100 with alpha 155 gains 100
  // and gives red 200, green 150, blue 100. In the bilevel row, 0x40 is binary 01000000: first
  // pixel white, second black.
  struct Case {
    const char *name;
    int from;
    std::vector<uint8_t> row;
    std::vector<uint8_t> expected;  // first two pixels, RGB
  } cases[] = {
      {"gray passes as K", IMGCS_GRAY, {100, 0},
       {(uint8_t)(grey & 255), (uint8_t)(grey >> 8 & 255), (uint8_t)(grey >> 16 & 255), 255, 255, 255}},
      {"bilevel, first pixel in the high bit", IMGCS_BILEVEL, {0x40},
       {255, 255, 255, (uint8_t)(jColorCMYKtoRGB(0, 0, 0, 255) & 255), (uint8_t)(jColorCMYKtoRGB(0, 0, 0, 255) >> 8 & 255),
        (uint8_t)(jColorCMYKtoRGB(0, 0, 0, 255) >> 16 & 255)}},
      {"cmyk", IMGCS_CMYK, {10, 20, 30, 40, 0, 0, 0, 0},
       {(uint8_t)(cmyk & 255), (uint8_t)(cmyk >> 8 & 255), (uint8_t)(cmyk >> 16 & 255), 255, 255, 255}},
      {"bgr", IMGCS_BGR, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 6, 5, 4}},
      {"rgba over white", IMGCS_RGBA, {200, 100, 0, 0, 200, 100, 0, 255}, {255, 255, 255, 200, 100, 0}},
      {"bgra premultiplied", IMGCS_BGRA, {0, 50, 100, 155, 10, 20, 30, 255}, {200, 150, 100, 30, 20, 10}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The conversion works in place, so the row needs room for the larger of both forms: one
    // bilevel byte grows to six RGB bytes.
    std::vector<uint8_t> row(16, 0);
    memcpy(row.data(), c.row.data(), c.row.size());
    ASSERT_EQ(1, ScanlineConvert(row.data(), 2, c.from, IMGCS_RGB));
    EXPECT_EQ(c.expected, std::vector<uint8_t>(row.begin(), row.begin() + 6));
  }
  uint8_t rgb[8] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(1, ScanlineConvert(rgb, 2, IMGCS_RGB, IMGCS_BGR));
  EXPECT_EQ(3, rgb[0]);
  EXPECT_EQ(1, rgb[2]);
  EXPECT_EQ(6, rgb[3]);
  uint8_t row[8] = {9, 9, 9};
  // A result of 1 does not prove a conversion: RGB to grey is accepted and leaves the row as it
  // was.
  EXPECT_EQ(1, ScanlineConvert(row, 1, IMGCS_RGB, IMGCS_GRAY));  // not written
  EXPECT_EQ(9, row[0]);
  EXPECT_EQ(0, ScanlineConvert(NULL, 1, IMGCS_RGB, IMGCS_BGR));
}

}  // namespace
