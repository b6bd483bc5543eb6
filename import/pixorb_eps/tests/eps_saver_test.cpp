// The EPS saver: the file's lines, the pixel conversions, blank rows, the
// whole-bitmap form, refusals; and gs reads what it writes.
#include "plugin_test_util.h"
#include "gs_test_util.h"

#include <gtest/gtest.h>

namespace {

// Saves small images through the entry points of the loaded EPS plug-in and compares the text left
// on disk with literal lines and hex digits. The fixture loads the library and names one output
// path in a private folder, which the tests write again and again. Lines splits that file and Data
// picks the pixel digits out of the result; both read the file afresh at every call, so they
// belong after a finished save or svClose. The last test hands the same path to Ghostscript and
// compares rendered pixels instead.
class EpsSaverTest : public ::testing::Test {
 protected:
  // The checks sit here and not in a constructor because a fatal failure in SetUp keeps the test
  // body from running with a library that did not load.
  void SetUp() override {
    ASSERT_TRUE(eps.module != NULL);
    ASSERT_TRUE(folder.Ok());
    path = folder.File("out.eps");
  }
  std::vector<std::string> Lines() {
    std::string text = ReadWholeFile(path);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2) {
      lines.push_back(text.substr(start, at - start));
    }
    // After the loop start is just past the last CR LF found, so it equals the size only when
    // nothing follows that pair. An empty file passes too and gives no lines.
    EXPECT_EQ(start, text.size());   // every line ends with CR LF
    return lines;
  }
  // The hex data lines: between "colorimage" and "grestore".
  std::string Data() {
    std::vector<std::string> lines = Lines();
    std::string data;
    bool in = false;
    for (const std::string &line : lines) {
      if (line == "grestore") break;
      if (in) {
        // The saver declares a 48-byte picstr, and 48 bytes are 96 hex digits; the last line is
        // padded to that length as well.
        EXPECT_EQ(line.size(), 96u);
        data += line;
      }
      // Set after the append above, so the "colorimage" line itself does not end up in the data.
      if (line == "colorimage") in = true;
    }
    return data;
  }

  PluginLib eps{"Pixorb_Eps.dll"};
  PrivateFolder folder;
  std::string path;
};

TEST_F(EpsSaverTest, TenByTenRgbFile) {
  std::vector<std::vector<uint8_t>> rows(10, std::vector<uint8_t>(30, 0x12));
  ASSERT_TRUE(eps.Save(path.c_str(), 10, 10, IMGCS_RGB, 300, rows));   // 2.4 points
  std::vector<std::string> lines = Lines();
  // Six comment lines up to the creation date and 14 setup lines make the 20; then come 7 data
  // lines and 6 closing lines. The box is 10 x 72 / 300 = 2.4 points, cut to 2 in the whole-number
  // BoundingBox.
  ASSERT_EQ(lines.size(), 20u + 7 + 6);
  const char *expected[] = {"%!PS-Adobe-3.0 EPSF-3.0", "%%BoundingBox: 0 0 2 2",
                            "%%HiResBoundingBox: 0.0000 0.0000 2.4000 2.4000", "%%Creator: ImageSaver_Eps",
                            "%%Title: (ImageSaver EPS file-out)"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(lines[(size_t)i], expected[i]);
  // The date differs from run to run, so just the 17 characters before it are compared.
  EXPECT_EQ(lines[5].compare(0, 17, "%%CreationDate: ("), 0);
  // The translate moves the origin to the top edge and the negative y scale turns the axis down,
  // which is why rows can go out from the top. "false 3" tells colorimage to expect one data
  // source with three interleaved components.
  const char *setup[] = {"%%EndComments", "%", "% -------------------------------------",
                         "% Image object (RGB or CMYK)", "gsave", "/picstr 48 string def",
                         "0.000 2.400 translate", "2.400 -2.400 scale", "10 10 8", "[10 0 0 10 0 0]",
                         "{currentfile", "picstr readhexstring pop}", "false 3", "colorimage"};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(lines[(size_t)(6 + i)], setup[i]);
  std::string data = Data();
  ASSERT_EQ(data.size(), 7u * 96);   // 300 bytes in 7 lines of 48
  std::string pixels;
  for (int i = 0; i < 300; ++i) pixels += "12";
  EXPECT_EQ(data.substr(0, 600), pixels);
  // 7 x 48 = 336 bytes hold the 300 pixel bytes, so 36 zero bytes, 72 digits, fill the last line.
  EXPECT_EQ(data.substr(600), std::string(72, '0'));
  const char *end[] = {"grestore", "%", "% -------------------------------------", "% Ending operation", "showpage",
                       "%%EOF"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(lines[lines.size() - 6 + (size_t)i], end[i]);
}

TEST_F(EpsSaverTest, PixelConversions) {
  // Bilevel and gray go out as CMYK with the value in K: 0x40 has its second pixel set, giving
  // 00000000 and 000000ff. Alpha is laid onto white: for rgba 100 at alpha 128, 128 x 100 / 255 =
  // 50 and 50 - 128 + 255 = 177, hex b1. The bgra values are already multiplied, so 30 becomes 30
  // - 128 + 255 = 157, hex 9d.
  struct Case {
    const char *name;
    int colorSpace;
    std::vector<uint8_t> row;   // two pixels
    const char *hex;
  } cases[] = {
      {"bilevel", IMGCS_BILEVEL, {0x40}, "00000000000000ff"},
      {"gray", IMGCS_GRAY, {0, 200}, "00000000000000c8"},
      {"rgb", IMGCS_RGB, {1, 2, 3, 4, 5, 6}, "010203040506"},
      {"cmyk", IMGCS_CMYK, {1, 2, 3, 4, 5, 6, 7, 8}, "0102030405060708"},
      {"bgr", IMGCS_BGR, {1, 2, 3, 4, 5, 6}, "030201060504"},
      {"rgba", IMGCS_RGBA, {255, 0, 100, 0, 255, 0, 100, 128}, "ffffffff7fb1"},
      {"bgra", IMGCS_BGRA, {0, 0, 0, 0, 10, 20, 30, 128}, "ffffff9d9389"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(eps.Save(path.c_str(), 2, 1, c.colorSpace, 300, {c.row}));
    std::string data = Data();
    // A prefix is compared because two pixels fill 6 or 8 of the 48 bytes in a data line.
    EXPECT_EQ(data.substr(0, strlen(c.hex)), c.hex);
  }
}

TEST_F(EpsSaverTest, SkippedRowsAreBlankAndOrderIsEnforced) {
  ImageInstanceHeader *s = eps.svCreateInstance(path.c_str());
  ASSERT_TRUE(s != NULL);
  s->width = 1, s->height = 6, s->xResolution = s->yResolution = 72, s->colorSpace = IMGCS_RGB;
  ASSERT_EQ(eps.svOpenImage(s), 1);
  EXPECT_EQ(s->bytesPerRow, 3);
  uint8_t px[3] = {1, 2, 3};
  EXPECT_EQ(eps.svWriteImageBits(s, 0, px), 1);
  EXPECT_EQ(eps.svWriteImageBits(s, 3, px), 1);
  // Row 3 is already out and rows are written in sequence, so row 2 cannot be added any more.
  EXPECT_EQ(eps.svWriteImageBits(s, 2, px), 0);
  EXPECT_EQ(eps.svWriteImageBits(s, 6, px), 0);
  // A null row is accepted and becomes a blank one, unlike the two refused calls before it.
  EXPECT_EQ(eps.svWriteImageBits(s, 4, NULL), 1);
  EXPECT_EQ(eps.svClose(s), 1);
  // Rows 1 and 2 were filled when row 3 arrived, row 4 came from the null pointer and row 5 was
  // filled by svClose. Six rows of three bytes give the 36 digits.
  EXPECT_EQ(Data().substr(0, 36), "010203ffffffffffff010203ffffffffffff");
}

TEST_F(EpsSaverTest, RefusedImages) {
  struct Case {
    const char *name;
    int width, height, colorSpace, xDpi, yDpi;
  } cases[] = {
      {"zero width", 0, 5, IMGCS_RGB, 72, 72},   {"zero height", 5, 0, IMGCS_RGB, 72, 72},
      {"unknown colour", 5, 5, 99, 72, 72},      {"zero x resolution", 5, 5, IMGCS_RGB, 0, 72},
      {"zero y resolution", 5, 5, IMGCS_CMYK, 72, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ImageInstanceHeader *s = eps.svCreateInstance(path.c_str());
    ASSERT_TRUE(s != NULL);
    s->width = c.width, s->height = c.height, s->colorSpace = c.colorSpace;
    s->xResolution = c.xDpi, s->yResolution = c.yDpi;
    EXPECT_EQ(eps.svOpenImage(s), 0);
    // Closing must succeed after a refused open too, since the caller still holds the instance.
    EXPECT_EQ(eps.svClose(s), 1);
  }
  EXPECT_TRUE(eps.svCreateInstance(folder.File("out.pdf").c_str()) == NULL);
  EXPECT_EQ(eps.svIsPathAvailable("x.PS"), 1);
  EXPECT_EQ(eps.svIsPathAvailable("x.ai"), 0);
  std::vector<std::string> names;
  // The callback is a plain function pointer, so the lambda may not capture; a static pointer
  // gives it access to the local list.
  static std::vector<std::string> *collect;
  collect = &names;
  EXPECT_EQ(eps.svEnumFtype([](const FileTypeRecord *r) {
    collect->push_back(r->FILTER);
    return 1;
  }),
            1);
  EXPECT_EQ(names, std::vector<std::string>{"*.eps;*.ps"});
}

TEST_F(EpsSaverTest, WholeMemoryBmp) {
  typedef int (*SaveFunc)(const void *, const char *);
  SaveFunc save = reinterpret_cast<SaveFunc>(eps.svSaveImage);
  ASSERT_TRUE(save != NULL);
  struct Case {
    const char *name;
    int bits;
    uint32_t compression;
    std::vector<uint32_t> palette;
    std::vector<uint8_t> row;
    const char *hex, *components;
  } cases[] = {
      {"cmyk mark", 32, BMP_COMPRESSION_CMYK, {}, {10, 20, 30, 40}, "1e140a28", "false 4"},
      {"24 bits", 24, 0, {}, {1, 2, 3}, "030201", "false 3"},
      {"32 bits premultiplied", 32, 0, {}, {0, 0, 0, 0}, "ffffff", "false 3"},
      {"8-bit palette", 8, 0, {0x000000, 0x102030}, {1}, "102030", "false 3"},
      {"4-bit palette", 4, 0, {0x0, 0xabcdef}, {0x10}, "abcdef", "false 3"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bmp = MakeMemoryBmp(1, 2, c.bits, c.compression, 2835, c.palette, {c.row, c.row});
    ASSERT_EQ(save(bmp.data(), path.c_str()), 1);
    EXPECT_EQ(Data().substr(0, strlen(c.hex)), c.hex);
    std::vector<std::string> lines = Lines();
    // Index 18 is the thirteenth setup line, after the six comment lines; it carries the component
    // count.
    EXPECT_EQ(lines[18], c.components);
    EXPECT_EQ(lines[1], "%%BoundingBox: 0 0 0 1");   // 0.9999 x 1.9997 points, cut
  }
  // Without a resolution there is no size in points, and the save is refused.
  std::vector<uint8_t> noResolution = MakeMemoryBmp(1, 1, 24, 0, 0, {}, {{1, 2, 3}});
  EXPECT_EQ(save(noResolution.data(), path.c_str()), 0);
  std::vector<uint8_t> sixteen = MakeMemoryBmp(1, 1, 16, 0, 2835, {}, {{1, 2}});
  EXPECT_EQ(save(sixteen.data(), path.c_str()), 0);
  EXPECT_EQ(save(NULL, path.c_str()), 0);
}

TEST_F(EpsSaverTest, GhostscriptReadsTheFileBack) {
  if (!UnixIsWine()) GTEST_SKIP() << "gs runs under Wine";
  std::vector<std::vector<uint8_t>> rows;
  // The first byte is 0, 60, 120, 180 down the image, so a flipped or shifted page shows up as a
  // wrong row.
  for (int y = 0; y < 4; ++y) rows.push_back({(uint8_t)(60 * y), 0, 255, 0, 255, 0, 255, 255, 255});
  ASSERT_TRUE(eps.Save(path.c_str(), 3, 4, IMGCS_RGB, 72, rows));
  // At 72 dpi a pixel is one point, and gs renders at 72 too, so pixels map one to one and the
  // bytes can be compared exactly.
  std::vector<std::vector<uint8_t>> pages = GsPages(folder, path, {"-dEPSCrop", "-r72"}, "ppmraw", 3 * 4 * 3);
  ASSERT_EQ(pages.size(), 1u);
  for (int y = 0; y < 4; ++y) {
    SCOPED_TRACE(y);
    std::vector<uint8_t> got(pages[0].begin() + y * 9, pages[0].begin() + y * 9 + 9);
    EXPECT_EQ(got, rows[(size_t)y]);
  }
}

}  // namespace
