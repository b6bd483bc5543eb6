/*
 * Exercises BMP file images held in one memory block: BmpMemCreate builds the block,
 * BmpMemDescribe checks it and yields pointers into it, and BmpMemSetPixel writes through that
 * description. Because the description points into the block, it is used only until BmpMemFree
 * releases the block. Tables of cases cover sizes, palettes and refusals.
 */
#include <gtest/gtest.h>

#include <string.h>

#include "bmp_mem.h"

namespace {

struct Created {
  int32_t width, height, bits;
  uint32_t stride, paletteEntries;
};

TEST(BmpMem, FileImagesOfEveryBitCount) {
  // Columns are width, height, bits, stride and palette entries. Strides round up to four bytes: 9
  // pixels at 4 bits are 36 bits, so 5 bytes become 8.
  const Created cases[] = {
      {3, 2, 1, 4, 2}, {9, 1, 4, 8, 16}, {5, 3, 8, 8, 256}, {3, 2, 24, 12, 0}, {1, 4, 24, 4, 0}, {7, 2, 32, 28, 0},
  };
  for (const Created &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << "x" << c.bits);
    uint32_t size = 0;
    void *block = BmpMemCreate(c.width, c.height, c.bits, &size);
    ASSERT_NE(nullptr, block);
    // The headers take 14 + 40 = 54 bytes and a palette entry four, so the 8-bit case has its
    // pixels at 54 + 1024 = 1078.
    const uint32_t offset = 54 + 4 * c.paletteEntries;
    EXPECT_EQ(offset + c.stride * (uint32_t)c.height, size);
    const uint8_t *b = (const uint8_t *)block;
    EXPECT_EQ(0, memcmp(b, "BM", 2));
    BITMAPFILEHEADER file;
    BITMAPINFOHEADER info;
    // The info header starts at byte 14, not a multiple of four, so the headers are copied into
    // aligned locals instead of being read in place.
    memcpy(&file, b, sizeof file);
    memcpy(&info, b + 14, sizeof info);
    EXPECT_EQ(size, file.bfSize);
    EXPECT_EQ(offset, file.bfOffBits);
    EXPECT_EQ(40u, info.biSize);
    EXPECT_EQ(c.height, info.biHeight);
    EXPECT_EQ(1, info.biPlanes);
    EXPECT_EQ(c.stride * (uint32_t)c.height, info.biSizeImage);
    EXPECT_EQ(2834, info.biXPelsPerMeter);
    EXPECT_EQ(2834, info.biYPelsPerMeter);
    EXPECT_EQ(c.paletteEntries, info.biClrUsed);
    BmpMemDescription d;
    ASSERT_EQ(1, BmpMemDescribe(block, &d));
    EXPECT_EQ(c.bits, d.bitCount);
    EXPECT_EQ((int32_t)c.stride, d.stride);
    EXPECT_EQ(size, d.fileSize);
    EXPECT_EQ(b + offset, d.bits);
    EXPECT_EQ(b + 14, (const uint8_t *)d.info);
    EXPECT_EQ(c.paletteEntries ? (const void *)(b + 54) : nullptr, (const void *)d.palette);
    EXPECT_EQ(1, BmpMemFree(block));
  }
}

TEST(BmpMem, RefusedSizesAndBitCounts) {
  // The last case needs 40000 * 40000 * 4 = 6,400,000,000 bytes, more than the 32-bit size can
  // hold.
  const int32_t refused[][3] = {{4, 4, 16}, {4, 4, 2}, {4, 4, 0}, {0, 4, 24}, {4, -1, 24}, {40000, 40000, 32}};
  for (const auto &r : refused) {
    SCOPED_TRACE(::testing::Message() << r[0] << "x" << r[1] << "x" << r[2]);
    // Starts nonzero so that the check for 0 proves a refusal writes the size.
    uint32_t size = 99;
    EXPECT_EQ(nullptr, BmpMemCreate(r[0], r[1], r[2], &size));
    EXPECT_EQ(0u, size);
  }
  EXPECT_EQ(1, BmpMemFree(nullptr));
}

TEST(BmpMem, DescribeRefusesWhatIsNoWholeImage) {
  void *block = BmpMemCreate(4, 4, 24, nullptr);
  ASSERT_NE(nullptr, block);
  BmpMemDescription d;
  EXPECT_EQ(0, BmpMemDescribe(nullptr, &d));
  EXPECT_EQ(0, BmpMemDescribe(block, nullptr));
  BITMAPFILEHEADER *file = (BITMAPFILEHEADER *)block;
  file->bfSize -= 1;  // the rows no longer fit the recorded size
  EXPECT_EQ(0, BmpMemDescribe(block, &d));
  // With the size restored, only the damaged signature can cause the next refusal.
  file->bfSize += 1;
  ((uint8_t *)block)[0] = 'X';
  EXPECT_EQ(0, BmpMemDescribe(block, &d));
  BmpMemFree(block);
}

TEST(BmpMem, SetPixelWritesBgrIntoRowY) {
  void *block = BmpMemCreate(3, 2, 24, nullptr);
  BmpMemDescription d;
  ASSERT_EQ(1, BmpMemDescribe(block, &d));
  EXPECT_EQ(1, BmpMemSetPixel(d.bits, &d, 2, 1, 10, 20, 30, 40));
  // Row 1 starts one stride (12 bytes) in, and pixel 2 lies 2 * 3 = 6 bytes further.
  const uint8_t *p = d.bits + 12 + 6;
  EXPECT_EQ(30, p[0]);
  EXPECT_EQ(20, p[1]);
  EXPECT_EQ(10, p[2]);
  EXPECT_EQ(0, d.bits[12 + 9]);  // row padding untouched
  const int32_t outside[][2] = {{3, 0}, {0, 2}, {-1, 0}, {0, -1}};
  for (const auto &o : outside) EXPECT_EQ(0, BmpMemSetPixel(d.bits, &d, o[0], o[1], 1, 2, 3, 4));
  BmpMemFree(block);

  block = BmpMemCreate(2, 1, 32, nullptr);
  ASSERT_EQ(1, BmpMemDescribe(block, &d));
  EXPECT_EQ(1, BmpMemSetPixel(d.bits, &d, 1, 0, 1, 2, 3, 4));
  // At 32 bits the fourth value is stored as well, after blue, green and red.
  EXPECT_EQ(0, memcmp(d.bits + 4, "\x03\x02\x01\x04", 4));
  BmpMemFree(block);

  block = BmpMemCreate(2, 1, 8, nullptr);
  ASSERT_EQ(1, BmpMemDescribe(block, &d));
  // The coordinates are in range here; the 8-bit format is what gets refused.
  EXPECT_EQ(0, BmpMemSetPixel(d.bits, &d, 0, 0, 1, 2, 3, 4));
  EXPECT_EQ(0, BmpMemSetPixel(nullptr, &d, 0, 0, 1, 2, 3, 4));
  BmpMemFree(block);
}

TEST(BmpMem, BitsPerPixelOfColorSpace) {
  const int32_t cases[][2] = {{1, 1},  {2, 8},  {11, 24}, {21, 24}, {12, 32}, {13, 32},
                              {22, 32}, {0, 0}, {3, 0},   {14, 0},  {23, 0},  {-1, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c[0]);
    EXPECT_EQ(c[1], BitsPerPixelOfColorSpace(c[0]));
  }
}

}  // namespace
