// Reading PNG files made by ImageMagick: every colour type and depth comes
// back as 8-bit RGB or RGBA with the source picture's values.
#include "png_test_util.h"

namespace {

// Opens sample PNG files through the plug-in's loader functions and compares the decoded rows with
// the plain-text pictures. An instance is created, opened, read and closed in that order, and a
// file can fail at opening or only once its rows are read. A read names a first row and an
// exclusive end row, and answers 0 when it delivers nothing. Damaged files and bad arguments must
// be refused with a plain return value.
class PngRead : public PngTest {};

TEST_F(PngRead, EveryKindOfFile) {
  const Netpbm rgb = ReadNetpbm(DataPath("src.ppm"));
  const Netpbm gray = ReadNetpbm(DataPath("gray.pgm"));
  const Netpbm mono = ReadNetpbm(DataPath("mono.pbm"));
  // 4 x 3 pixels of 3 samples. ReadNetpbm returns no samples for a file it cannot open, so a
  // missing picture stops the test here, before the table is built from it.
  ASSERT_EQ(36u, rgb.samples.size());
  std::vector<uint8_t> blueTransparent;
  for (size_t i = 0; i < rgb.samples.size(); i += 3) {
    bool blue = rgb.samples[i] == 0 && rgb.samples[i + 1] == 0 && rgb.samples[i + 2] == 255;
    // One alpha value per pixel, matching palette_trns.png, where pure blue is the transparent
    // entry.
    blueTransparent.push_back(blue ? 0 : 255);
  }
  struct Case {
    const char *file;
    int colorSpace, width, height, dpi;
    // WithAlpha repeats a short alpha list, so {128} covers all 12 pixels. The mono picture is
    // inverted by AsRgb because a 1 in a PBM is black.
    std::vector<uint8_t> expected;
  } cases[] = {
      {"rgb.png", IMGCS_RGB, 4, 3, 0, AsRgb(rgb)},
      {"rgb16.png", IMGCS_RGB, 4, 3, 0, AsRgb(rgb)},
      {"interlaced.png", IMGCS_RGB, 4, 3, 0, AsRgb(rgb)},
      {"dpi300.png", IMGCS_RGB, 4, 3, 300, AsRgb(rgb)},
      {"palette.png", IMGCS_RGB, 4, 3, 0, AsRgb(rgb)},
      {"palette_trns.png", IMGCS_RGBA, 4, 3, 0, WithAlpha(AsRgb(rgb), blueTransparent)},
      {"rgba.png", IMGCS_RGBA, 4, 3, 0, WithAlpha(AsRgb(rgb), {128})},
      {"gray.png", IMGCS_RGB, 4, 3, 0, AsRgb(gray)},
      {"gray1.png", IMGCS_RGB, 5, 2, 0, AsRgb(mono, true)},
      {"graya.png", IMGCS_RGBA, 4, 3, 0, WithAlpha(AsRgb(gray), {64})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    ImageInstanceHeader *h = lib.Open(DataPath(c.file).c_str());
    ASSERT_TRUE(h);
    EXPECT_EQ(c.colorSpace, h->colorSpace);
    EXPECT_EQ(c.width, h->width);
    EXPECT_EQ(c.height, h->height);
    EXPECT_EQ(c.dpi, h->xResolution);
    EXPECT_EQ(c.dpi, h->yResolution);
    // Rows are packed without padding: 5 RGB pixels take 15 bytes, not 16.
    EXPECT_EQ(c.width * (c.colorSpace == IMGCS_RGBA ? 4 : 3), h->bytesPerRow);
    std::vector<uint8_t> data = lib.ReadAll(h);
    // Must stop on a mismatch, since the loop below indexes both vectors by the length of data.
    ASSERT_EQ(c.expected.size(), data.size());
    for (size_t i = 0; i < data.size(); ++i) {
      // ImageMagick rounds 50 % and 25 % alpha either way.
      bool alphaByte = c.colorSpace == IMGCS_RGBA && i % 4 == 3;
      EXPECT_NEAR(c.expected[i], data[i], alphaByte ? 1 : 0) << "byte " << i;
    }
    EXPECT_EQ(1, lib.ldClose(h));
  }
}

// Rows of a plain stream come in order: later rows are decoded past,
// earlier ones are refused rather than answered with the wrong pixels.
TEST_F(PngRead, StreamOrder) {
  const std::vector<uint8_t> rgb = AsRgb(ReadNetpbm(DataPath("src.ppm")));
  for (const char *file : {"rgb.png", "interlaced.png"}) {
    SCOPED_TRACE(file);
    bool interlaced = strcmp(file, "interlaced.png") == 0;
    ImageInstanceHeader *h = lib.Open(DataPath(file).c_str());
    ASSERT_TRUE(h);
    std::vector<uint8_t> row(12);
    // An empty range (1 to 1) and an end past the height of 3 are both refused. Neither call may
    // use up rows, or the read of row 1 below would fail.
    EXPECT_EQ(0, lib.ldReadImageBits(h, 1, 1, row.data()));
    EXPECT_EQ(0, lib.ldReadImageBits(h, 2, 4, row.data()));
    EXPECT_EQ(1, lib.ldReadImageBits(h, 1, 2, row.data()));
    EXPECT_EQ(std::vector<uint8_t>(rgb.begin() + 12, rgb.begin() + 24), row);
    // Row 0 now lies behind the plain stream and is refused, while the interlaced picture can
    // still deliver it.
    EXPECT_EQ(interlaced ? 1 : 0, lib.ldReadImageBits(h, 0, 1, row.data()));
    // The refusal above must leave the stream usable: row 2 still follows.
    EXPECT_EQ(1, lib.ldReadImageBits(h, 2, 3, row.data()));
    EXPECT_EQ(std::vector<uint8_t>(rgb.begin() + 24, rgb.end()), row);
    lib.ldClose(h);
  }
}


TEST_F(PngRead, DamagedFiles) {
  const std::vector<uint8_t> good = ReadFileBytes(DataPath("rgb.png"));
  const std::vector<uint8_t> interlaced = ReadFileBytes(DataPath("interlaced.png"));
  // Guards the fixed offsets edited below, up to byte 46, and the cuts of 20 bytes.
  ASSERT_GT(good.size(), 60u);
  // IHDR data starts at byte 16: width 16, height 20, depth 24, colour 25.
  struct Case {
    const char *what;
    std::vector<uint8_t> bytes;
    // Damaged pixel data in a plain file shows only when rows are read, but a cut interlaced file
    // is already refused at opening.
    bool opens;   // the header is sound; the rows are not
  } cases[] = {
      {"empty", {}, false},
      {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8), false},
      {"not a PNG", ReadFileBytes(DataPath("src.ppm")), false},
      {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 20), false},
      {"width zero", good, false},
      {"bad header checksum", good, false},
      {"bit depth 3", good, false},
      {"pixel data cut", std::vector<uint8_t>(good.begin(), good.end() - 20), true},
      {"pixel data damaged", good, true},
      {"interlaced data cut", std::vector<uint8_t>(interlaced.begin(), interlaced.end() - 20), false},
  };
  // The edits address cases by position, so a row inserted into the table shifts these indexes.
  cases[4].bytes[16] = cases[4].bytes[17] = cases[4].bytes[18] = cases[4].bytes[19] = 0;
  // IHDR has 13 data bytes, 16 to 28, so byte 29 is the first of its checksum.
  cases[5].bytes[29] ^= 0xff;
  cases[6].bytes[24] = 3;
  cases[8].bytes[45] ^= 0x55;
  cases[8].bytes[46] ^= 0x55;
  std::string path = TestPath("png_damaged.png");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFileBytes(path, c.bytes));
    // Creation succeeds even for the empty file; only opening looks at the contents.
    ImageInstanceHeader *h = lib.ldCreateInstance(path.c_str());
    ASSERT_TRUE(h);
    EXPECT_EQ(c.opens ? 1 : 0, lib.ldOpenImage(h));
    std::vector<uint8_t> rows(12 * 3);
    if (c.opens) {
      EXPECT_LT(lib.ldReadImageBits(h, 0, 3, rows.data()), 3);
    }
    // After a failed open or a broken read, asking again from row 0 must give nothing.
    EXPECT_EQ(0, lib.ldReadImageBits(h, 0, 3, rows.data()));
    // A failed instance is still the caller's to close.
    EXPECT_EQ(1, lib.ldClose(h));
  }
}

TEST_F(PngRead, TypeAndArguments) {
  // Only the last extension counts, in either case: "a.png.bmp" is refused, and so is a bare
  // "png".
  struct { const char *path; int expected; } cases[] = {
      {"a.png", 1}, {"A.PNG", 1}, {"a.png.bmp", 0}, {"a", 0}, {".", 0}, {"png", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(c.expected, lib.ldIsPathAvailable(c.path));
  }
  EXPECT_EQ(nullptr, lib.ldCreateInstance(nullptr));
  EXPECT_EQ(0, lib.ldOpenImage(nullptr));
  EXPECT_EQ(0, lib.ldReadImageBits(nullptr, 0, 1, nullptr));
  EXPECT_EQ(0, lib.ldClose(nullptr));
  // With the extension this makes 304 characters, more than MAX_PATH (260).
  std::string tooLong(300, 'a');
  EXPECT_EQ(nullptr, lib.ldCreateInstance((tooLong + ".png").c_str()));
}

}  // namespace
