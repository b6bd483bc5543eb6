// Pixorb_Bmp: files made by ImageMagick (bottom-up, top-down, indexed,
// 32-bit), the CMYK mark, every colour space through the saver, whole
// MemoryBmps, and damaged headers.
#include <gtest/gtest.h>

#include <fstream>

#include "plugin_support.h"
#include "plugin_test_util.h"

namespace {

// The path is relative, so the tests depend on the working directory containing testdata.
std::string DataPath(const char *name) { return std::string("testdata\\bmp\\") + name; }

// The B, G, R rows of a plain-text PPM or PBM, each row padded to 4 bytes.
std::vector<uint8_t> BgrRows(const char *name, int pad = 4) {
  // Reads plain whitespace-separated numbers; a comment line in the image file would break the
  // parsing.
  std::ifstream in(DataPath(name));
  std::string magic;
  int width, height, max = 1;
  in >> magic >> width >> height;
  // PBM has no maximum value. For PPM it is read just to step past it, so samples must already run
  // from 0 to 255.
  if (magic != "P1") in >> max;
  std::vector<uint8_t> out;
  for (int y = 0; y < height; ++y) {
    size_t start = out.size();
    for (int x = 0; x < width; ++x) {
      int r, g, b;
      if (magic == "P1") {
        in >> r;
        // In a PBM, 1 is black and 0 is white.
        r = g = b = r ? 0 : 255;
      } else {
        in >> r >> g >> b;
      }
      out.push_back((uint8_t)b);
      out.push_back((uint8_t)g);
      out.push_back((uint8_t)r);
      // A pad of 0 doubles as the request for 4-byte pixels, with the alpha expected of
      // bgra32.bmp.
      if (pad == 0) out.push_back(128);
    }
    while (pad && (out.size() - start) % pad) out.push_back(0);
  }
  return out;
}

// The tests drive the built library through its exports. They share one output path, so a file
// written by one case is overwritten by the next.
class Bmp : public ::testing::Test {
 protected:
  PluginLib lib{"Pixorb_Bmp.dll"};
  std::string path = TestPath("bmp_test.bmp");
  void SetUp() override { ASSERT_TRUE(lib.module); }

  // The header is copied out before ldClose ends the instance. An empty result means the open
  // failed, and `copy` is then unchanged.
  std::vector<uint8_t> OpenAndRead(const std::string &file, ImageInstanceHeader *copy) {
    ImageInstanceHeader *h = lib.Open(file.c_str());
    if (!h) return {};
    *copy = *h;
    std::vector<uint8_t> data = lib.ReadAll(h);
    lib.ldClose(h);
    return data;
  }
};

// Bottom-up and top-down files are compared with the same expected rows, which proves that reading
// hides the stored order. Indexed files must arrive as padded B, G, R: 6 pixels give 18 bytes
// padded to 20, and 5 give 15 padded to 16.
TEST_F(Bmp, ReadsImageMagickFiles) {
  struct Case {
    const char *file;
    int colorSpace, width, height, bytesPerRow;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"bgr24.bmp", IMGCS_BGR, 4, 3, 12, BgrRows("src.ppm")},
      {"bgr24_topdown.bmp", IMGCS_BGR, 4, 3, 12, BgrRows("src.ppm")},
      {"pal4.bmp", IMGCS_BGR, 4, 3, 12, BgrRows("src.ppm")},
      {"pal8.bmp", IMGCS_BGR, 6, 3, 20, BgrRows("many.ppm")},
      {"pal8_topdown.bmp", IMGCS_BGR, 6, 3, 20, BgrRows("many.ppm")},
      {"mono1.bmp", IMGCS_BGR, 5, 2, 16, BgrRows("mono.pbm")},
      {"bgra32.bmp", IMGCS_BGRA, 4, 3, 16, BgrRows("src.ppm", 0)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    ImageInstanceHeader h = {};
    std::vector<uint8_t> data = OpenAndRead(DataPath(c.file), &h);
    // Stops the test on a size mismatch, since the loops below index both vectors.
    ASSERT_EQ(c.expected.size(), data.size());
    EXPECT_EQ(c.colorSpace, h.colorSpace);
    EXPECT_EQ(c.width, h.width);
    EXPECT_EQ(c.height, h.height);
    EXPECT_EQ(c.bytesPerRow, h.bytesPerRow);
    for (int y = 0; y < c.height; ++y) {
      // Covers the pixel bytes of a row and leaves its padding out.
      for (int i = 0; i < c.width * (c.colorSpace == IMGCS_BGRA ? 4 : 3); ++i) {
        size_t at = (size_t)y * c.bytesPerRow + i;
        bool alpha = c.colorSpace == IMGCS_BGRA && i % 4 == 3;
        // Alpha may differ by one step, while colour must match exactly.
        EXPECT_NEAR(c.expected[at], data[at], alpha ? 1 : 0) << "row " << y << " byte " << i;
      }
    }
  }
}

// Bit-field masks other than B, G, R, A are not read as if they were.
TEST_F(Bmp, BitFieldMasks) {
  // The unchanged file is opened first as a control, so the later refusal can be put down to the
  // masks alone.
  std::vector<uint8_t> file = ReadFileBytes(DataPath("bgra32.bmp"));
  ASSERT_EQ(3u, Le32(&file[30]));
  ASSERT_TRUE(WriteFileBytes(path, file));
  ImageInstanceHeader h = {};
  // 4 by 3 pixels of 4 bytes each.
  EXPECT_EQ(48u, OpenAndRead(path, &h).size());
  PutLe32(&file[54], 0x000000ff);   // red in the low byte
  // Offset 54 holds the red mask and 62 the blue one; exchanging them describes R, G, B, A pixels.
  PutLe32(&file[62], 0x00ff0000);
  ASSERT_TRUE(WriteFileBytes(path, file));
  EXPECT_TRUE(OpenAndRead(path, &h).empty());
}

// Files built here for the cases ImageMagick does not write.
TEST_F(Bmp, PaletteAndCmykForms) {
  // Expected rows include padding. In the 4-bit case 0x10 is index 1, then index 0, so white
  // precedes black. Index 7 with a one-colour palette must read as black. The 24-bit case has
  // palette entries before its pixels, so the header's pixel offset has to be used.
  struct Case {
    const char *what;
    int bits;
    uint32_t compression;
    std::vector<uint32_t> palette;
    std::vector<uint8_t> row;   // one row of two pixels
    int colorSpace;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"4 bit black white", 4, 0, {0x000000, 0xffffff}, {0x10}, IMGCS_BGR, {255, 255, 255, 0, 0, 0, 0, 0}},
      {"index beyond the palette", 8, 0, {0x112233}, {0, 7}, IMGCS_BGR, {0x33, 0x22, 0x11, 0, 0, 0, 0, 0}},
      {"24 bit with colours used", 24, 0, {0x111111, 0x222222}, {1, 2, 3, 4, 5, 6}, IMGCS_BGR,
       {1, 2, 3, 4, 5, 6, 0, 0}},
      {"32 bit CMYK", 32, BMP_COMPRESSION_CMYK, {}, {1, 2, 3, 4, 5, 6, 7, 8}, IMGCS_CMYK, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"8 bit CMYK", 8, BMP_COMPRESSION_CMYK, {0x04030201, 0x08070605}, {1, 0}, IMGCS_CMYK,
       {5, 6, 7, 8, 1, 2, 3, 4}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // 11811 pixels per metre must come back as 300 dpi.
    std::vector<uint8_t> bmp = MakeMemoryBmp(2, 1, c.bits, c.compression, 11811, c.palette, {c.row});
    ASSERT_TRUE(WriteFileBytes(path, bmp));
    ImageInstanceHeader h;
    std::vector<uint8_t> data = OpenAndRead(path, &h);
    EXPECT_EQ(c.colorSpace, h.colorSpace);
    EXPECT_EQ(300, h.xResolution);
    // A failed open returns no data, which becomes zeros here and still differs from the expected
    // rows.
    data.resize(c.expected.size());
    EXPECT_EQ(c.expected, data);
  }
}

// The colours-used count is held to the palette that indices can reach and
// to the file; every other header field is checked against the file too.
TEST_F(Bmp, DamagedHeaders) {
  // All entries are equal, so whatever index a pixel holds, its first expanded byte is the blue
  // value 3.
  const std::vector<uint32_t> palette256(256, 0x010203);
  // Each case damages one field of a valid 4 by 4 bitmap or cuts the file short. A huge
  // colours-used count is limited to 256 entries: they fit when the full palette is present, but
  // with two colours the file is just 54 + 8 + 16 = 78 bytes long, so the open must fail.
  struct Case {
    const char *what;
    int bits;
    size_t paletteSize;
    size_t at;       // field to change (SIZE_MAX: cut the file to `value`)
    uint32_t value;
    bool opens;
  } cases[] = {
      {"colours used huge, full palette", 8, 256, 46, 0x7fffffff, true},
      {"colours used huge, short palette", 8, 2, 46, 0x7fffffff, false},
      {"colours used past the file", 8, 2, 46, 300, false},
      {"not BM", 24, 0, 0, 'X', false},
      {"16 bits", 24, 0, 28, 16, false},
      {"width zero", 24, 0, 18, 0, false},
      {"width negative", 24, 0, 18, 0xfffffffe, false},
      {"height zero", 24, 0, 22, 0, false},
      {"run-length compressed", 8, 256, 30, 1, false},
      {"info header past the file", 24, 0, 14, 0x10000, false},
      {"info header short", 24, 0, 14, 12, false},
      {"pixels past the end", 24, 0, 10, 0x1000, false},
      {"pixels inside the header", 24, 0, 10, 20, false},
      {"height past the pixels", 24, 0, 22, 1000, false},
      {"pixels cut", 24, 0, SIZE_MAX, 60, false},
      {"header cut", 24, 0, SIZE_MAX, 30, false},
      {"empty", 24, 0, SIZE_MAX, 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> palette(palette256.begin(), palette256.begin() + c.paletteSize);
    std::vector<uint8_t> bmp = MakeMemoryBmp(4, 4, c.bits, 0, 0, palette, {});
    // The offset selects the width of the change: one byte of the signature, two for the bit count
    // so that compression beside it stays intact, and four for the other fields.
    if (c.at == SIZE_MAX) {
      bmp.resize(c.value);
    } else if (c.at == 0) {
      bmp[0] = (uint8_t)c.value;
    } else if (c.at == 28) {
      PutLe16(&bmp[c.at], (uint16_t)c.value);
    } else {
      PutLe32(&bmp[c.at], c.value);
    }
    ASSERT_TRUE(WriteFileBytes(path, bmp));
    // Creating an instance succeeds even for a damaged file; the refusal has to come from
    // ldOpenImage.
    ImageInstanceHeader *h = lib.ldCreateInstance(path.c_str());
    ASSERT_TRUE(h);
    EXPECT_EQ(c.opens ? 1 : 0, lib.ldOpenImage(h));
    // Room for four rows of 16 bytes, more than the 12 that four B, G, R pixels need.
    std::vector<uint8_t> rows(16 * 4);
    // Reading after a refused open must deliver no rows.
    EXPECT_EQ(c.opens ? 4 : 0, lib.ldReadImageBits(h, 0, 4, rows.data()));
    if (c.opens) {
      EXPECT_EQ(3, rows[0]);
    }
    // An instance whose open failed must still close normally.
    EXPECT_EQ(1, lib.ldClose(h));
  }
}

// Writes two pixels in each colour space, checks the raw header, then reads the file back through
// the loader. Bilevel 0x80 is ink, then paper, so black then white; gray 200 is ink and returns as
// 255 - 200 = 55.
TEST_F(Bmp, SaverHeaderAndColourSpaces) {
  uint8_t cyan[3];
  // The expected colour comes from the same converter, so the test checks channel order and
  // placement rather than the conversion itself.
  PluginCmykToRgb(255, 0, 0, 0, cyan);
  struct Case {
    int colorSpace;
    std::vector<uint8_t> pixels;   // two pixels
    int fileBits;
    int headRow;
    int readSpace;
    std::vector<uint8_t> expected;
  } cases[] = {
      {IMGCS_BILEVEL, {0x80}, 1, 4, IMGCS_BGR, {0, 0, 0, 255, 255, 255}},
      {IMGCS_GRAY, {0, 200}, 8, 4, IMGCS_BGR, {255, 255, 255, 55, 55, 55}},
      {IMGCS_RGB, {1, 2, 3, 4, 5, 6}, 24, 8, IMGCS_BGR, {3, 2, 1, 6, 5, 4}},
      {IMGCS_BGR, {1, 2, 3, 4, 5, 6}, 24, 8, IMGCS_BGR, {1, 2, 3, 4, 5, 6}},
      // Straight colour becomes premultiplied.
      {IMGCS_RGBA, {200, 100, 50, 128, 1, 2, 3, 0}, 32, 8, IMGCS_BGRA, {25, 50, 100, 128, 0, 0, 0, 0}},
      {IMGCS_BGRA, {1, 2, 3, 4, 5, 6, 7, 8}, 32, 8, IMGCS_BGRA, {1, 2, 3, 4, 5, 6, 7, 8}},
      {IMGCS_CMYK, {0, 0, 0, 0, 255, 0, 0, 0}, 24, 8, IMGCS_BGR, {255, 255, 255, cyan[2], cyan[1], cyan[0]}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.colorSpace);
    ImageInstanceHeader *s = lib.NewSaver(path.c_str(), 2, 1, c.colorSpace, 300);
    ASSERT_TRUE(s);
    // Differs from the horizontal value so that exchanged axes would show.
    s->yResolution = 150;
    ASSERT_EQ(1, lib.svOpenImage(s));
    EXPECT_EQ(c.headRow, s->bytesPerRow);
    EXPECT_EQ(1, lib.svWriteImageBits(s, 0, c.pixels.data()));
    EXPECT_EQ(1, lib.svClose(s));
    std::vector<uint8_t> file = ReadFileBytes(path);
    ASSERT_GE(file.size(), 54u);
    int palette = c.fileBits == 1 ? 2 : c.fileBits == 8 ? 256 : 0;
    // Bits are rounded up to bytes, then to a multiple of 4: two 1-bit pixels take 4 bytes, two
    // 24-bit pixels take 8.
    size_t rowSize = ((2 * c.fileBits + 7) / 8 + 3) & ~3;
    EXPECT_EQ(file.size(), Le32(&file[2]));
    EXPECT_EQ(54 + 4 * palette + rowSize, file.size());
    EXPECT_EQ(54u + 4 * palette, Le32(&file[10]));
    EXPECT_EQ(0xffffffffu, Le32(&file[22]));   // height -1: rows from the top
    EXPECT_EQ(c.fileBits, Le16(&file[28]));
    EXPECT_EQ(11811u, Le32(&file[38]));
    // 150 dpi is 5905.5 pixels per metre, and the fraction is dropped.
    EXPECT_EQ(5905u, Le32(&file[42]));
    ImageInstanceHeader h;
    std::vector<uint8_t> data = OpenAndRead(path, &h);
    EXPECT_EQ(c.readSpace, h.colorSpace);
    EXPECT_EQ(300, h.xResolution);
    // Cuts off the row padding before comparing.
    data.resize(c.expected.size());
    EXPECT_EQ(c.expected, data);
  }
}

// Writing row 3 straight after row 0 must fill rows 1 and 2 with white. Row 1 is then already in
// the file and is refused, row 5 lies beyond the height, and closing supplies row 4.
TEST_F(Bmp, SaverRowOrder) {
  ImageInstanceHeader *s = lib.NewSaver(path.c_str(), 1, 5, IMGCS_RGB);
  ASSERT_TRUE(s);
  ASSERT_EQ(1, lib.svOpenImage(s));
  const uint8_t red[3] = {255, 0, 0};
  EXPECT_EQ(1, lib.svWriteImageBits(s, 0, red));
  EXPECT_EQ(1, lib.svWriteImageBits(s, 3, red));
  EXPECT_EQ(0, lib.svWriteImageBits(s, 1, red));
  EXPECT_EQ(0, lib.svWriteImageBits(s, 5, red));
  EXPECT_EQ(1, lib.svClose(s));
  ImageInstanceHeader h;
  std::vector<uint8_t> data = OpenAndRead(path, &h);
  // Five rows of one 3-byte pixel, each padded to 4.
  ASSERT_EQ(20u, data.size());
  for (int r = 0; r < 5; ++r) {
    SCOPED_TRACE(r);
    bool isRed = r == 0 || r == 3;
    // Blue tells the two colours apart: 0 in red, 255 in white. Red is 255 in both.
    EXPECT_EQ(isRed ? 0 : 255, data[r * 4]);
    EXPECT_EQ(255, data[r * 4 + 2]);
  }
  // The cases cover a zero width, a zero height, an unsupported colour space and an image whose
  // 300000-byte rows times 100000 exceed the 32-bit size fields.
  struct { int width, height, colorSpace; } refused[] = {
      {0, 1, IMGCS_RGB}, {1, 0, IMGCS_RGB}, {1, 1, 5}, {100000, 100000, IMGCS_RGB}};
  for (const auto &c : refused) {
    SCOPED_TRACE(c.width);
    s = lib.NewSaver(path.c_str(), c.width, c.height, c.colorSpace);
    ASSERT_TRUE(s);
    EXPECT_EQ(0, lib.svOpenImage(s));
    EXPECT_EQ(1, lib.svClose(s));
  }
}

// Saving a whole bitmap takes no instance, just the bitmap in memory and a path.
TEST_F(Bmp, SavesMemoryBmps) {
  auto save = reinterpret_cast<ImgSaveImageFunc>(lib.svSaveImage);
  ASSERT_TRUE(save);
  // Without the CMYK mark: byte for byte.
  std::vector<uint8_t> rgb = MakeMemoryBmp(2, 2, 32, 0, 11811, {}, {{1, 2, 3, 4, 5, 6, 7, 8}});
  ASSERT_EQ(1, save(rgb.data(), path.c_str()));
  EXPECT_EQ(rgb, ReadFileBytes(path));

  uint8_t cyan[3];
  PluginCmykToRgb(255, 0, 0, 0, cyan);
  // With it: a 24-bit file without resolution, rows in the same order.
  std::vector<uint8_t> cmyk =
      MakeMemoryBmp(2, 2, 32, BMP_COMPRESSION_CMYK, 11811, {}, {{0, 0, 255, 0, 0, 0, 0, 0}, {}});
  ASSERT_EQ(1, save(cmyk.data(), path.c_str()));
  std::vector<uint8_t> file = ReadFileBytes(path);
  // Two rows of 6 bytes, each padded to 8, follow the headers.
  ASSERT_EQ(54u + 16, file.size());
  EXPECT_EQ(70u, Le32(&file[2]));
  EXPECT_EQ(54u, Le32(&file[10]));
  EXPECT_EQ(40u, Le32(&file[14]));
  // The height stays positive, so the rows remain bottom-up as in the source.
  EXPECT_EQ(2u, Le32(&file[22]));
  EXPECT_EQ(24, Le16(&file[28]));
  EXPECT_EQ(0u, Le32(&file[30]));
  EXPECT_EQ(0u, Le32(&file[38]));
  ImageInstanceHeader h;
  std::vector<uint8_t> data = OpenAndRead(path, &h);
  EXPECT_EQ(IMGCS_BGR, h.colorSpace);
  EXPECT_EQ(0, h.xResolution);
  ASSERT_EQ(16u, data.size());
  // The pixel with 255 in byte 2 must come out as full first ink, and the pixel without ink as
  // white.
  EXPECT_EQ((std::vector<uint8_t>{cyan[2], cyan[1], cyan[0], 255, 255, 255}),
            std::vector<uint8_t>(data.begin(), data.begin() + 6));

  std::vector<uint8_t> indexed =
      MakeMemoryBmp(2, 1, 4, BMP_COMPRESSION_CMYK, 0, {0x00112233, 0x00445566}, {{0x10}});
  ASSERT_EQ(1, save(indexed.data(), path.c_str()));
  data = OpenAndRead(path, &h);
  // Indexed colours are written as B, G, R without ink conversion, even under the CMYK mark. 0x10
  // picks entry 1 first, hence 66 55 44.
  EXPECT_EQ((std::vector<uint8_t>{0x66, 0x55, 0x44, 0x33, 0x22, 0x11}),
            std::vector<uint8_t>(data.begin(), data.begin() + 6));

  std::vector<uint8_t> damaged = rgb;
  // The size field now claims 40 bytes, less than the 54 bytes of headers.
  PutLe32(&damaged[2], 40);
  EXPECT_EQ(0, save(damaged.data(), path.c_str()));
  EXPECT_EQ(0, save(nullptr, path.c_str()));
  // The bitmap is valid here, so the failure comes from creating the file in a missing folder.
  EXPECT_EQ(0, save(rgb.data(), TestPath("no_such_folder\\x.bmp").c_str()));
}

}  // namespace
