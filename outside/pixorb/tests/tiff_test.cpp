// TIFF files read by the host itself: files made by ImageMagick (strips,
// both byte orders, both photometric forms of gray and bilevel, CMYK) and
// the separation tool's plate layout.
#include "host_test_util.h"

namespace {

// Checks the host's own TIFF reading against known pixels. Expected values come from plain-text
// pictures in the data folder, converted to the host's convention in which a set bit or a high
// gray value means ink. A second group of files is built in memory as single-strip plates, first
// intact and then with one field damaged at a time, where each damaged file must fail to open.
std::vector<uint8_t> RgbBytes() {
  std::vector<uint8_t> out;
  for (int v : NetpbmSamples("src.ppm")) out.push_back((uint8_t)v);
  return out;
}

// The bilevel rows of mono.pbm (1 = black = ink), packed from the high bit.
std::vector<uint8_t> MonoInk() {
  std::vector<int> s = NetpbmSamples("mono.pbm");
  std::vector<uint8_t> out;
  for (int y = 0; y < 2; ++y) {
    uint8_t byte = 0;
    // The leftmost pixel goes to bit 7, and five pixels leave the low three bits zero: 1 0 1 1 0
    // becomes 0xB0.
    for (int x = 0; x < 5; ++x) byte |= (uint8_t)(s[y * 5 + x] << (7 - x));
    out.push_back(byte);
  }
  return out;
}

TEST(HostTiff, ImageMagickFiles) {
  std::vector<uint8_t> grayInk;
  // PGM counts light and the host counts ink, so white 255 becomes 0 and black 0 becomes 255.
  for (int v : NetpbmSamples("gray.pgm")) grayInk.push_back((uint8_t)(255 - v));
  struct Case {
    const char *file;
    int colorSpace, width, height, dpi;
    std::vector<uint8_t> expected;   // empty: not compared
  } cases[] = {
      {"rgb.tif", IMGCS_RGB, 4, 3, 300, RgbBytes()},
      {"rgb_msb.tif", IMGCS_RGB, 4, 3, 0, RgbBytes()},
      {"rgb_cm.tif", IMGCS_RGB, 4, 3, 127, RgbBytes()},
      {"gray_strips.tif", IMGCS_GRAY, 4, 3, 0, grayInk},
      {"mono.tif", IMGCS_BILEVEL, 5, 2, 0, MonoInk()},
      {"mono_white.tif", IMGCS_BILEVEL, 5, 2, 0, MonoInk()},
      {"rgba.tif", IMGCS_RGBA, 4, 3, 0, {}},
      {"cmyk.tif", IMGCS_CMYK, 4, 3, 200, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    HostImage image;
    ASSERT_TRUE(HostRead(HostData(c.file), &image));
    EXPECT_EQ(c.colorSpace, image.colorSpace);
    EXPECT_EQ(c.width, image.width);
    EXPECT_EQ(c.height, image.height);
    EXPECT_EQ(c.dpi, image.xDpi);
    EXPECT_EQ(c.dpi, image.yDpi);
    if (!c.expected.empty()) {
      EXPECT_EQ(c.expected, image.rows);
    }
  }
  // CMYK of the first row: red, green, blue, white.
  HostImage cmyk;
  ASSERT_TRUE(HostRead(HostData("cmyk.tif"), &cmyk));
  EXPECT_EQ((std::vector<uint8_t>{0, 255, 255, 0, 255, 0, 255, 0, 255, 255, 0, 0, 0, 0, 0, 0}),
            std::vector<uint8_t>(cmyk.rows.begin(), cmyk.rows.begin() + 16));
  HostImage rgba;
  ASSERT_TRUE(HostRead(HostData("rgba.tif"), &rgba));
  EXPECT_EQ(255, rgba.rows[0]);
  // Half opacity has no exact 8-bit value, so a difference of one is allowed.
  EXPECT_NEAR(128, rgba.rows[3], 1);
}

// The separation tool's plate: one strip at 208, white is zero.
std::vector<uint8_t> Plate(int bits, uint32_t width, uint32_t height, const std::vector<uint8_t> &strip) {
  // The offsets below are fixed: header 0 to 7, entry count at 8, 14 entries of 12 bytes from 10
  // to 177, a zero next-directory offset at 178, the description at 182, two resolutions at 192
  // and 200, and the strip at 208. Adding an entry would shift everything after it.
  std::vector<uint8_t> b(208, 0);
  b[0] = b[1] = 'I';
  PutLe16(&b[2], 42);
  PutLe32(&b[4], 8);
  PutLe16(&b[8], 14);
  // Bilevel rows are rounded up to whole bytes: 10 pixels take 2 bytes, so two rows make a 4-byte
  // strip.
  uint32_t rowBytes = bits == 8 ? width : (width + 7) / 8;
  struct { uint16_t tag, type; uint32_t count, value; } entries[14] = {
      {254, 4, 1, 0}, {256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 1, (uint32_t)bits},
      {259, 3, 1, 1}, {262, 3, 1, 0},     {270, 2, 10, 182},   {273, 4, 1, 208},
      {277, 3, 1, 1}, {278, 4, 1, height}, {279, 4, 1, height * rowBytes},
      {282, 5, 1, 192}, {283, 5, 1, 200}, {296, 3, 1, 2},
  };
  for (int i = 0; i < 14; ++i) {
    uint8_t *e = &b[10 + 12 * i];
    PutLe16(e, entries[i].tag);
    PutLe16(e + 2, entries[i].type);
    PutLe32(e + 4, entries[i].count);
    // In little-endian order a 16-bit value written as 32 bits lands in the first two bytes of the
    // field, where TIFF expects it, so both types share this line.
    PutLe32(e + 8, entries[i].value);
  }
  // The tenth byte is the terminating zero, which the entry's count of 10 includes.
  memcpy(&b[182], "screening", 10);
  PutLe32(&b[192], 600);
  PutLe32(&b[196], 1);
  PutLe32(&b[200], 600);
  PutLe32(&b[204], 1);
  b.insert(b.end(), strip.begin(), strip.end());
  return b;
}

TEST(HostTiff, SeparationPlates) {
  struct Case {
    int bits;
    uint32_t width, height;
    std::vector<uint8_t> strip;
    int colorSpace;
  } cases[] = {
      {1, 10, 2, {0xff, 0xc0, 0x01, 0x00}, IMGCS_BILEVEL},
      {8, 3, 2, {0, 128, 255, 1, 2, 3}, IMGCS_GRAY},
  };
  // The name has two dots; the last extension has to select the TIFF reader.
  std::string path = TestPath("host_plate._K.tif");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bits);
    ASSERT_TRUE(WriteFileBytes(path, Plate(c.bits, c.width, c.height, c.strip)));
    HostImage image;
    ASSERT_TRUE(HostRead(path, &image));
    EXPECT_EQ(c.colorSpace, image.colorSpace);
    EXPECT_EQ((int)c.width, image.width);
    EXPECT_EQ(600, image.xDpi);
    EXPECT_EQ(c.strip, image.rows);   // set = ink, unchanged
  }
}

TEST(HostTiff, DamagedFiles) {
  const std::vector<uint8_t> good = Plate(8, 3, 2, {0, 1, 2, 3, 4, 5});
  // 10 + 12 * i + 8 is the value field of entry i, so 10 + 12 * 7 + 8 = 102 holds the strip
  // offset. The width is the number of bytes replaced, 2 for 16-bit fields and 4 for 32-bit ones,
  // which leaves neighbouring fields intact.
  struct Case {
    const char *what;
    size_t at;       // SIZE_MAX: cut the file to `value` bytes
    uint32_t value;
    int width;
  } cases[] = {
      {"byte order", 0, 'X', 1},
      {"version", 2, 43, 2},
      {"directory past the end", 4, 100000, 4},
      {"no entries", 8, 0, 2},
      {"entries past the end", 8, 5000, 2},
      {"strip past the end", 10 + 12 * 7 + 8, 100000, 4},
      {"strip count short", 10 + 12 * 10 + 8, 2, 4},
      {"width huge", 10 + 12 * 1 + 8, 0x40000000, 4},
      {"height zero", 10 + 12 * 2 + 8, 0, 4},
      {"compressed", 10 + 12 * 4 + 8, 5, 2},
      {"16 bits", 10 + 12 * 3 + 8, 16, 2},
      {"strip cut", SIZE_MAX, 210, 0},
  };
  std::string path = TestPath("host_damaged_plate.tif");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> b = good;
    if (c.at == SIZE_MAX) {
      // The whole file is 214 bytes, so 210 keeps the directory and only 2 of the strip's 6 bytes.
      b.resize(c.value);
    } else {
      for (int i = 0; i < c.width; ++i) b[c.at + i] = (uint8_t)(c.value >> (8 * i));
    }
    ASSERT_TRUE(WriteFileBytes(path, b));
    EXPECT_EQ(NULL, jPixorb_Open(path.c_str()));
  }
  EXPECT_EQ(NULL, jPixorb_Open(HostData("rgb_lzw.tif").c_str()));
}

}  // namespace
