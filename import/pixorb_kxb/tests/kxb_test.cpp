// Pixorb_Kxb: the file layout byte by byte, every colour space through the
// row saver and back, the saver's row order, whole MemoryBmps and damaged
// files.
#include <gtest/gtest.h>

#include "plugin_support.h"
#include "plugin_test_util.h"

namespace {

// Runs the plug-in through its exported functions and checks both the bytes on disk and what comes
// back through the loader. Most tests save an image, read the file as raw bytes or open it again,
// and compare with literal values. Two of them patch bytes of a saved file before opening it, so
// they depend on the exact entry order that the layout test pins down. Directory positions are
// worked out as 16 header bytes plus the strip, 8 count bytes and 20 bytes per entry.
class Kxb : public ::testing::Test {
 protected:
  PluginLib lib{"Pixorb_Kxb.dll"};
  void SetUp() override { ASSERT_TRUE(lib.module); }
};

uint16_t U16(const std::vector<uint8_t> &b, size_t at) { return Le16(&b[at]); }
uint64_t U64(const std::vector<uint8_t> &b, size_t at) { return Le64(&b[at]); }

// File-level variables, because the enumeration takes a plain function pointer with no room for a
// context.
int CollectCount;
FileTypeRecord Collected;
int Collect(const FileTypeRecord *r) {
  ++CollectCount;
  Collected = *r;
  return 0;
}

TEST_F(Kxb, OneFileTypeMatchedByExtension) {
  CollectCount = 0;
  EXPECT_EQ(1, lib.ldEnumFtype(Collect));
  EXPECT_EQ(1, CollectCount);
  EXPECT_STREQ("(*.kxb)", Collected.EXT);
  EXPECT_STREQ("*.kxb", Collected.FILTER);
  EXPECT_NE(nullptr, strstr(Collected.DLL, "Pixorb_Kxb.dll"));
  EXPECT_EQ(1, lib.svEnumFtype(Collect));
  // What counts is the extension at the very end of the path, whatever its case; one in a folder
  // name or before another extension does not match.
  struct { const char *path; int expected; } cases[] = {
      {"page.kxb", 1}, {"C:\\out\\PAGE.KXB", 1}, {"page", 0}, {"page.", 0},
      {"page.kxb.bmp", 0}, {"dir.kxb\\page", 0}, {"", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(c.expected, lib.ldIsPathAvailable(c.path));
    EXPECT_EQ(c.expected, lib.svIsPathAvailable(c.path));
  }
  // Creation already refuses a foreign extension, before any file is looked at.
  EXPECT_EQ(nullptr, lib.ldCreateInstance("page.bmp"));
  EXPECT_EQ(0, lib.ldIsPathAvailable(nullptr));
}

TEST_F(Kxb, RgbFileLayout) {
  std::string path = TestPath("kxb_layout.kxb");
  std::vector<std::vector<uint8_t>> rows = {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}};
  ASSERT_TRUE(lib.Save(path.c_str(), 3, 2, IMGCS_RGB, 300, rows));
  std::vector<uint8_t> b = ReadFileBytes(path);
  // 16 header bytes, 18 strip bytes, 8 for the count, 14 x 20 = 280 for entries and 8 for the next
  // directory offset.
  ASSERT_EQ(330u, b.size());
  EXPECT_EQ('I', b[0]);
  EXPECT_EQ('I', b[1]);
  EXPECT_EQ(43, U16(b, 2));
  EXPECT_EQ(8, U16(b, 4));
  EXPECT_EQ(0, U16(b, 6));
  // The directory follows the strip directly: 16 + 2 rows x 9 bytes.
  EXPECT_EQ(34u, U64(b, 8));
  EXPECT_EQ(0, memcmp(&b[16], rows[0].data(), 9));
  EXPECT_EQ(0, memcmp(&b[25], rows[1].data(), 9));
  EXPECT_EQ(14u, U64(b, 34));
  // The order in which KxbFinish puts the entries, which is not ascending by tag. Other tests
  // address entries by their index in this list, such as 6 for photometric.
  const uint16_t order[] = {254, 256, 257, 278, 258, 259, 262, 277, 284, 296, 282, 283, 273, 279};
  const uint16_t types[] = {4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 5, 5, 16, 16};
  const uint64_t counts[] = {1, 1, 1, 1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  for (int i = 0; i < 14; ++i) {
    SCOPED_TRACE(i);
    // The entries start behind the 8 count bytes at 34, hence 42.
    size_t e = 42 + 20 * i;
    EXPECT_EQ(order[i], U16(b, e));
    EXPECT_EQ(types[i], U16(b, e + 2));
    EXPECT_EQ(counts[i], U64(b, e + 4));
  }
  EXPECT_EQ(3u, U64(b, 42 + 20 * 1 + 12));    // width
  EXPECT_EQ(2u, U64(b, 42 + 20 * 3 + 12));    // rows per strip
  EXPECT_EQ(8, U16(b, 42 + 20 * 4 + 12));     // bits per sample, three times
  EXPECT_EQ(8, U16(b, 42 + 20 * 4 + 16));
  // Three samples use three of the four shorts in the value bytes; the fourth has to stay zero.
  EXPECT_EQ(0, U16(b, 42 + 20 * 4 + 18));
  EXPECT_EQ(2, U16(b, 42 + 20 * 6 + 12));     // photometric RGB
  // 300 dpi is stored as the rational 30000 / 100.
  EXPECT_EQ(30000u, Le32(&b[42 + 20 * 10 + 12]));
  EXPECT_EQ(100u, Le32(&b[42 + 20 * 10 + 16]));
  EXPECT_EQ(16u, U64(b, 42 + 20 * 12 + 12));
  EXPECT_EQ(18u, U64(b, 42 + 20 * 13 + 12));
  EXPECT_EQ(0u, U64(b, 322));

  ImageInstanceHeader *h = lib.Open(path.c_str());
  ASSERT_TRUE(h);
  EXPECT_EQ(3, h->width);
  EXPECT_EQ(2, h->height);
  EXPECT_EQ(9, h->bytesPerRow);
  EXPECT_EQ(300, h->xResolution);
  EXPECT_EQ(300, h->yResolution);
  EXPECT_EQ(IMGCS_RGB, h->colorSpace);
  std::vector<uint8_t> data = lib.ReadAll(h);
  ASSERT_EQ(18u, data.size());
  EXPECT_EQ(0, memcmp(data.data(), &b[16], 18));
  std::vector<uint8_t> one(9);
  // The end row is exclusive, so 1 to 1 is an empty band and counts as refused, like a negative
  // start or an end past the height of 2.
  EXPECT_EQ(0, lib.ldReadImageBits(h, 1, 1, one.data()));
  EXPECT_EQ(0, lib.ldReadImageBits(h, -1, 1, one.data()));
  EXPECT_EQ(0, lib.ldReadImageBits(h, 1, 3, one.data()));
  EXPECT_EQ(1, lib.ldReadImageBits(h, 1, 2, one.data()));
  EXPECT_EQ(rows[1], one);
  EXPECT_EQ(1, lib.ldClose(h));
}

// Each colour space written through the saver and read back.
TEST_F(Kxb, ColourSpacesRoundTrip) {
  // In the bilevel byte 0xa0 the third bit lies beyond the two pixels; it must survive, since such
  // rows are copied whole. For RGBA, 100 at alpha 128 gives 50 - 128 + 255 = 177. For BGRA, the
  // premultiplied 30 at alpha 40 gives 30 - 40 + 255 = 245.
  struct Case {
    int colorSpace;
    std::vector<uint8_t> pixel;      // two pixels
    int readSpace;
    std::vector<uint8_t> expected;   // as read back
  } cases[] = {
      {IMGCS_BILEVEL, {0xa0}, IMGCS_BILEVEL, {0xa0}},
      {IMGCS_GRAY, {0, 200}, IMGCS_GRAY, {0, 200}},
      {IMGCS_RGB, {1, 2, 3, 4, 5, 6}, IMGCS_RGB, {1, 2, 3, 4, 5, 6}},
      {IMGCS_BGR, {1, 2, 3, 4, 5, 6}, IMGCS_RGB, {3, 2, 1, 6, 5, 4}},
      // Onto white: a x v / 255 - a + 255.
      {IMGCS_RGBA, {255, 0, 100, 0, 255, 0, 100, 128}, IMGCS_RGB, {255, 255, 255, 255, 127, 177}},
      // Premultiplied onto white: min(255, v - a + 255).
      {IMGCS_BGRA, {0, 0, 255, 255, 10, 20, 30, 40}, IMGCS_RGB, {255, 0, 0, 245, 235, 225}},
      {IMGCS_CMYK, {1, 2, 3, 4, 5, 6, 7, 8}, IMGCS_CMYK, {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  std::string path = TestPath("kxb_space.kxb");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.colorSpace);
    ASSERT_TRUE(lib.Save(path.c_str(), 2, 1, c.colorSpace, 0, {c.pixel}));
    ImageInstanceHeader *h = lib.Open(path.c_str());
    ASSERT_TRUE(h);
    EXPECT_EQ(c.readSpace, h->colorSpace);
    // The image was saved with 0 dpi, and an unknown resolution must come back as 0 and not as
    // some default.
    EXPECT_EQ(0, h->xResolution);
    EXPECT_EQ(c.expected, lib.ReadAll(h));
    lib.ldClose(h);
  }
}

TEST_F(Kxb, SaverRowOrderAndBlankRows) {
  std::string path = TestPath("kxb_rows.kxb");
  ImageInstanceHeader *s = lib.NewSaver(path.c_str(), 2, 10, IMGCS_CMYK);
  ASSERT_TRUE(s);
  ASSERT_EQ(1, lib.svOpenImage(s));
  EXPECT_EQ(8, s->bytesPerRow);
  std::vector<uint8_t> ink(8, 0x55);
  EXPECT_EQ(1, lib.svWriteImageBits(s, 0, ink.data()));
  // Jumping from row 0 to row 5 makes the saver write rows 1 to 4 as blanks first.
  EXPECT_EQ(1, lib.svWriteImageBits(s, 5, ink.data()));
  // Rows 3 and 5 are already in the file by now, and row 10 is past the last one, so the three
  // calls fail without disturbing the output.
  EXPECT_EQ(0, lib.svWriteImageBits(s, 3, ink.data()));
  EXPECT_EQ(0, lib.svWriteImageBits(s, 5, ink.data()));
  EXPECT_EQ(0, lib.svWriteImageBits(s, 10, ink.data()));
  // Closing fills rows 6 to 9; without that the row count would fall short of the height and the
  // file would get no directory.
  EXPECT_EQ(1, lib.svClose(s));
  ImageInstanceHeader *h = lib.Open(path.c_str());
  ASSERT_TRUE(h);
  std::vector<uint8_t> data = lib.ReadAll(h);
  ASSERT_EQ(80u, data.size());
  for (int r = 0; r < 10; ++r) {
    SCOPED_TRACE(r);
    // Blank CMYK rows are 0, no ink, unlike the white 255 of RGB.
    uint8_t want = (r == 0 || r == 5) ? 0x55 : 0;
    EXPECT_EQ(std::vector<uint8_t>(8, want), std::vector<uint8_t>(&data[r * 8], &data[r * 8 + 8]));
  }
  lib.ldClose(h);

  // RGB blanks are white.
  ASSERT_TRUE(lib.Save(path.c_str(), 1, 3, IMGCS_RGB, 0, {}));
  h = lib.Open(path.c_str());
  ASSERT_TRUE(h);
  // No row was handed over, so the 3 rows of 3 bytes come entirely from the filling at close.
  EXPECT_EQ(std::vector<uint8_t>(9, 255), lib.ReadAll(h));
  lib.ldClose(h);
}

TEST_F(Kxb, SaverRefusesBadHeads) {
  // The last two heads have a valid size but colour space numbers for which the saver has no file
  // form.
  struct { int width, height, colorSpace; } cases[] = {{0, 1, IMGCS_RGB}, {1, 0, IMGCS_RGB}, {1, 1, 3}, {1, 1, 0}};
  std::string path = TestPath("kxb_refused.kxb");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.colorSpace);
    ImageInstanceHeader *s = lib.NewSaver(path.c_str(), c.width, c.height, c.colorSpace);
    ASSERT_TRUE(s);
    EXPECT_EQ(0, lib.svOpenImage(s));
    // A refused open leaves the instance alive, and closing it must still succeed.
    EXPECT_EQ(1, lib.svClose(s));
  }
  EXPECT_EQ(0, lib.svClose(nullptr));
  EXPECT_EQ(0, lib.ldClose(nullptr));
  EXPECT_EQ(0, lib.ldOpenImage(nullptr));
}

// Black-is-zero files are read as amounts of ink; unit 3 is per centimetre.
TEST_F(Kxb, PhotometricOneAndCentimetres) {
  std::string path = TestPath("kxb_photo.kxb");
  ASSERT_TRUE(lib.Save(path.c_str(), 2, 1, IMGCS_GRAY, 0, {{0, 200}}));
  std::vector<uint8_t> b = ReadFileBytes(path);
  // Two gray pixels make a 2-byte strip, so the directory is at 18 and its first entry at 26.
  // Entries 6, 9, 10 and 11 are photometric, unit and the two resolutions.
  b[26 + 20 * 6 + 12] = 1;                 // photometric
  b[26 + 20 * 9 + 12] = 3;                 // unit: centimetre
  PutLe32(&b[26 + 20 * 10 + 12], 11811);   // 118.11 pixels per cm
  PutLe32(&b[26 + 20 * 11 + 12], 11811);
  ASSERT_TRUE(WriteFileBytes(path, b));
  ImageInstanceHeader *h = lib.Open(path.c_str());
  ASSERT_TRUE(h);
  EXPECT_EQ(IMGCS_GRAY, h->colorSpace);
  // 11811 / 100 is cut to 118 per centimetre, and 118 x 2.54 = 299.72 rounds to 300.
  EXPECT_EQ(300, h->xResolution);
  // Each sample is inverted: 0 becomes 255 and 200 becomes 55.
  EXPECT_EQ((std::vector<uint8_t>{255, 55}), lib.ReadAll(h));
  lib.ldClose(h);
}

TEST_F(Kxb, DamagedFilesFailToOpen) {
  std::string path = TestPath("kxb_good.kxb");
  ASSERT_TRUE(lib.Save(path.c_str(), 4, 4, IMGCS_RGB, 72, {}));
  const std::vector<uint8_t> good = ReadFileBytes(path);
  // Header plus strip: 4 rows of 4 pixels with 3 bytes each are 48 bytes.
  const size_t dir = 16 + 48;
  struct Case {
    const char *what;
    size_t at;          // byte to change (SIZE_MAX: cut the file to `value` bytes)
    uint64_t value;
    int width;          // 8 writes 64 bits
  } cases[] = {
      {"byte order", 0, 'M', 1},
      {"version", 2, 42, 2},
      {"directory beyond the end", 8, 1u << 30, 8},
      {"directory inside an entry", 8, dir + 3, 8},
      {"entry count huge", dir, 1ull << 40, 8},
      {"entry count zero", dir, 0, 8},
      {"second directory", dir + 8 + 14 * 20, 16, 8},
      {"strip beyond the end", dir + 8 + 12 * 20 + 12, 1u << 20, 8},
      {"strip count short", dir + 8 + 13 * 20 + 12, 10, 8},
      {"width zero", dir + 8 + 1 * 20 + 12, 0, 4},
      {"width huge", dir + 8 + 1 * 20 + 12, 0x7fffffff, 4},
      {"compressed", dir + 8 + 5 * 20 + 12, 5, 2},
      {"bits per sample", dir + 8 + 4 * 20 + 12, 16, 2},
      {"unknown photometric", dir + 8 + 6 * 20 + 12, 3, 2},
      {"truncated in the strip", SIZE_MAX, 40, 0},
      {"truncated in the directory", SIZE_MAX, dir + 100, 0},
      {"header only", SIZE_MAX, 8, 0},
      {"empty", SIZE_MAX, 0, 0},
  };
  std::string bad = TestPath("kxb_bad.kxb");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> b = good;
    if (c.at == SIZE_MAX) {
      b.resize((size_t)c.value);
    } else {
      // Writes the value little-endian, as the file stores it, over as many bytes as the field
      // has.
      for (int i = 0; i < c.width; ++i) b[c.at + i] = (uint8_t)(c.value >> (8 * i));
    }
    ASSERT_TRUE(WriteFileBytes(bad, b));
    ImageInstanceHeader *h = lib.ldCreateInstance(bad.c_str());
    // Creating an instance judges the name alone, so it succeeds for a damaged file and the
    // failure belongs to the open.
    ASSERT_TRUE(h);
    EXPECT_EQ(0, lib.ldOpenImage(h));
    std::vector<uint8_t> row(64);
    // Reading after the failed open must give no rows, though the buffer is large enough for one.
    EXPECT_EQ(0, lib.ldReadImageBits(h, 0, 1, row.data()));
    EXPECT_EQ(1, lib.ldClose(h));
  }
  ImageInstanceHeader *h = lib.ldCreateInstance(TestPath("kxb_missing.kxb").c_str());
  ASSERT_TRUE(h);
  EXPECT_EQ(0, lib.ldOpenImage(h));
  lib.ldClose(h);
}

TEST_F(Kxb, SavesMemoryBmps) {
  auto save = reinterpret_cast<ImgSaveImageFunc>(lib.svSaveImage);
  ASSERT_TRUE(save);
  std::string path = TestPath("kxb_bmp.kxb");
  // 11811 pixels per metre x 0.0254 = 299.9994, which has to come back as 300 dpi.
  const int32_t ppm300 = 11811;
  struct Case {
    const char *what;
    int bits;
    uint32_t compression;
    std::vector<uint32_t> palette;
    std::vector<std::vector<uint8_t>> rows;   // from the top, 2 pixels
    int photometric;                          // in the file
    int readSpace;
    std::vector<uint8_t> expected;            // read back, both rows
  } cases[] = {
      // Black, white: stored as is with black is zero, read back as ink.
      {"1 bit black white", 1, 0, {0x000000, 0xffffff}, {{0x40}, {0x80}}, 1, IMGCS_BILEVEL, {0xbf, 0x7f}},
      {"1 bit white black", 1, 0, {0xffffff, 0x000000}, {{0x40}, {0x80}}, 0, IMGCS_BILEVEL, {0x40, 0x80}},
      {"1 bit coloured", 1, 0, {0x0000ff, 0x00ff00}, {{0x40}, {0x80}}, 2, IMGCS_RGB,
       {0, 0, 255, 0, 255, 0, 0, 255, 0, 0, 0, 255}},
      {"4 bit", 4, 0, {0x000000, 0xffffff, 0x102030}, {{0x21}, {0x12}}, 2, IMGCS_RGB,
       {0x10, 0x20, 0x30, 255, 255, 255, 255, 255, 255, 0x10, 0x20, 0x30}},
      {"8 bit index beyond the palette", 8, 0, {0x112233}, {{0, 9}, {9, 0}}, 2, IMGCS_RGB,
       {0x11, 0x22, 0x33, 0, 0, 0, 0, 0, 0, 0x11, 0x22, 0x33}},
      {"24 bit", 24, 0, {}, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}, 2, IMGCS_RGB,
       {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}},
      {"32 bit", 32, 0, {}, {{0, 0, 0, 0, 10, 20, 30, 40}, {1, 2, 3, 255, 4, 5, 6, 255}}, 2, IMGCS_RGB,
       {255, 255, 255, 245, 235, 225, 3, 2, 1, 6, 5, 4}},
      // Stored Y, M, C, K; written C, M, Y, K.
      {"32 bit CMYK", 32, BMP_COMPRESSION_CMYK, {}, {{1, 2, 3, 4, 5, 6, 7, 8}, {0, 0, 0, 9, 0, 0, 0, 0}}, 5,
       IMGCS_CMYK, {3, 2, 1, 4, 7, 6, 5, 8, 0, 0, 0, 9, 0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bmp = MakeMemoryBmp(2, 2, c.bits, c.compression, ppm300, c.palette, c.rows);
    ASSERT_EQ(1, save(bmp.data(), path.c_str()));
    std::vector<uint8_t> file = ReadFileBytes(path);
    size_t dir = (size_t)Le64(&file[8]);
    // Makes sure the photometric value, entry 6, lies inside the file before it is read.
    ASSERT_LT(dir + 8 + 6 * 20 + 14, file.size());
    EXPECT_EQ(c.photometric, Le16(&file[dir + 8 + 6 * 20 + 12]));
    ImageInstanceHeader *h = lib.Open(path.c_str());
    ASSERT_TRUE(h);
    EXPECT_EQ(c.readSpace, h->colorSpace);
    EXPECT_EQ(300, h->xResolution);
    EXPECT_EQ(c.expected, lib.ReadAll(h));
    lib.ldClose(h);
  }
  // 16-bit pixels have no conversion here, so the save must report 0.
  std::vector<uint8_t> bmp = MakeMemoryBmp(2, 2, 16, 0, 0, {}, {});
  EXPECT_EQ(0, save(bmp.data(), path.c_str()));
  bmp = MakeMemoryBmp(2, 2, 24, 0, 0, {}, {});
  // Offset 2 holds the file size in a BMP header. Two rows of 6 bytes, padded to 8, behind 54
  // header bytes need 70, so 60 contradicts the dimensions.
  PutLe32(&bmp[2], 60);   // file size smaller than the pixels
  EXPECT_EQ(0, save(bmp.data(), path.c_str()));
  EXPECT_EQ(0, save(nullptr, path.c_str()));
  EXPECT_EQ(0, save(bmp.data(), nullptr));
}

// Files for the TIFF reader check in kxb_tiffinfo.sh.
TEST_F(Kxb, WritesFilesForOtherReaders) {
  // Row lengths must match the form: 4 RGB pixels are 12 bytes, 5 CMYK pixels are 20, and 9
  // bilevel pixels round up to 2.
  std::vector<std::vector<uint8_t>> rgb(3, std::vector<uint8_t>(12, 0x80));
  EXPECT_TRUE(lib.Save(TestPath("kxb_check_rgb.kxb").c_str(), 4, 3, IMGCS_RGB, 300, rgb));
  std::vector<std::vector<uint8_t>> cmyk(2, std::vector<uint8_t>(20, 0x20));
  EXPECT_TRUE(lib.Save(TestPath("kxb_check_cmyk.kxb").c_str(), 5, 2, IMGCS_CMYK, 600, cmyk));
  std::vector<std::vector<uint8_t>> bilevel(4, std::vector<uint8_t>(2, 0xf0));
  EXPECT_TRUE(lib.Save(TestPath("kxb_check_bilevel.kxb").c_str(), 9, 4, IMGCS_BILEVEL, 1200, bilevel));
}

}  // namespace
