// Saving through the host: the head setters, the savers of every plug-in,
// and rows handed over out of order (a half-turned page comes in blocks,
// the lowest block first).
#include "host_test_util.h"

namespace {

// Tests the saver handles by writing small files through them and reading the result back through
// the host. The head setters come first, then the open, then rows in any order, then the close,
// which also delivers rows still waiting. Covered are blocks handed over from the bottom up, rows
// left out or given as NULL, and calls refused for a bad handle, state or row number.
std::vector<uint8_t> Row(int r) { return {(uint8_t)r, (uint8_t)(r + 1), (uint8_t)(r + 2)}; }

TEST(HostSave, BlocksInReverseOrder) {
  const int height = 9;
  for (const char *file : {"host_blocks.kxb", "host_blocks.png", "host_blocks.bmp"}) {
    SCOPED_TRACE(file);
    std::string path = TestPath(file);
    PixorbSaver *saver = jImgSaver_CreateInstance(path.c_str());
    ASSERT_TRUE(saver);
    ASSERT_EQ(1, jImgSaver_SetImageWidth(saver, 1));
    ASSERT_EQ(1, jImgSaver_SetImageHeight(saver, height));
    ASSERT_EQ(1, jImgSaver_SetColorSpace(saver, IMGCS_RGB));
    ASSERT_EQ(1, jImgSaver_SetResolution(saver, 100, 100));
    ASSERT_NE(0, jImgSaver_OpenImage(saver));
    EXPECT_EQ(0, jImgSaver_SetImageWidth(saver, 2));   // the head is fixed once open
    // The rows arrive as 6, 7, 8, 3, 4, 5, 0, 1, 2. The first six wait in the spool file, rows 0
    // to 2 go straight through, and writing row 2 releases 3 to 8 in one go.
    for (int block = 2; block >= 0; --block) {
      for (int r = block * 3; r < block * 3 + 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(1, jImgSaver_WriteImage(saver, r, Row(r).data()));
      }
      if (block == 2) {
        // A waiting row may be given again: the later bytes overwrite the earlier ones in the
        // spool file, and the row is still counted once.
        EXPECT_EQ(1, jImgSaver_WriteImage(saver, 7, Row(70).data()));   // replaced while waiting
      }
    }
    // All nine rows are out by now and the next expected row is 9, so row 4 lies behind it; row 9
    // itself is outside the image.
    EXPECT_EQ(0, jImgSaver_WriteImage(saver, 4, Row(4).data()));   // already written
    EXPECT_EQ(0, jImgSaver_WriteImage(saver, height, Row(0).data()));
    EXPECT_EQ(1, jImgSaver_Close(saver));
    // Closing must also remove the spool file beside the output.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((path + ".rows").c_str()));

    HostImage image;
    ASSERT_TRUE(HostRead(path, &image));
    ASSERT_EQ(height, image.height);
    bool bmp = strstr(file, ".bmp") != NULL;
    for (int r = 0; r < height; ++r) {
      SCOPED_TRACE(r);
      const uint8_t *p = &image.rows[(size_t)r * image.length];
      std::vector<uint8_t> got = bmp ? std::vector<uint8_t>{p[2], p[1], p[0]} : std::vector<uint8_t>(p, p + 3);
      EXPECT_EQ(Row(r == 7 ? 70 : r), got);
    }
  }
}

// Rows never given, ahead of the others, are written blank.
TEST(HostSave, GapsAndBlankRows) {
  std::string path = TestPath("host_gaps.kxb");
  PixorbSaver *saver = jImgSaver_CreateInstance(path.c_str());
  ASSERT_TRUE(saver);
  jImgSaver_SetImageWidth(saver, 1);
  jImgSaver_SetImageHeight(saver, 6);
  jImgSaver_SetColorSpace(saver, IMGCS_GRAY);
  jImgSaver_SetResolution(saver, 0, 0);
  ASSERT_NE(0, jImgSaver_OpenImage(saver));
  const uint8_t ink = 77;
  // Rows 4 and 1 wait in the spool file, while the NULL row 2 is accepted without being stored.
  // Row 0 never comes, so nothing is written until the close, which steps over 0, writes 1, steps
  // over 2 and 3 and writes 4. Row 5 is never handed on and still reads as 0.
  EXPECT_EQ(1, jImgSaver_WriteImage(saver, 4, &ink));
  EXPECT_EQ(1, jImgSaver_WriteImage(saver, 2, NULL));
  EXPECT_EQ(1, jImgSaver_WriteImage(saver, 1, &ink));
  EXPECT_EQ(1, jImgSaver_Close(saver));
  HostImage image;
  ASSERT_TRUE(HostRead(path, &image));
  EXPECT_EQ((std::vector<uint8_t>{0, 77, 0, 0, 77, 0}), image.rows);
}

TEST(HostSave, RefusedRequests) {
  EXPECT_EQ(NULL, jImgSaver_CreateInstance(TestPath("host.jpg").c_str()));
  EXPECT_EQ(NULL, jImgSaver_CreateInstance(TestPath("host.tif").c_str()));   // read only
  EXPECT_EQ(NULL, jImgSaver_CreateInstance(NULL));
  PixorbSaver *saver = jImgSaver_CreateInstance(TestPath("host_refused.png").c_str());
  ASSERT_TRUE(saver);
  // The setters take any value; the zero width is only refused at the open.
  jImgSaver_SetImageWidth(saver, 0);
  jImgSaver_SetImageHeight(saver, 5);
  jImgSaver_SetColorSpace(saver, IMGCS_RGB);
  EXPECT_EQ(0, jImgSaver_OpenImage(saver));
  EXPECT_EQ(0, jImgSaver_WriteImage(saver, 0, "abc"));
  // The handle never opened, so there are no rows to deliver and closing it still succeeds.
  EXPECT_EQ(1, jImgSaver_Close(saver));
  EXPECT_EQ(0, jImgSaver_Close(NULL));
  EXPECT_EQ(0, jImgSaver_SetImageWidth(NULL, 1));
  EXPECT_EQ(0, jImgSaver_OpenImage(NULL));
  EXPECT_EQ(0, jImgSaver_WriteImage(NULL, 0, "abc"));
}

}  // namespace
