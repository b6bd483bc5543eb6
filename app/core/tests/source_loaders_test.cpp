// Single sources become jobs: raster images made by ImageMagick (PNG, BMP,
// TIFF), PostScript and EPS made by Ghostscript, a PDF, a Word document
// made by LibreOffice and a drawing, each with its sizes, colour space,
// thumbnail file and 80 x 80 thumbnail; the row conversion, the BMP file
// image and the loader options store.
//
// tests/data, made once:
//   photo_4000x2000.png  convert -size 4000x2000 xc:#FF0000 -fill #0000FF
//                        -draw "rectangle 0,0 1999,999" -density 300 (dpi)
//   panel_60x40.bmp      60 x 40 green, top-left 30 x 20 yellow, 96 dpi, BMP3
//   chart_cmyk.tif       60 x 30 black, top-left 30 x 15 cyan, turned into
//                        CMYK, 200 dpi, uncompressed
//   alpha_rgba.png       64 x 32 blue at alpha 0.5, left 32 x 32 opaque red
//   dpi_1.png, dpi_6000.png  100 x 10 gray at 1 and 6000 dpi
//   bilevel_64x32.tif    one bit a pixel, black 21 columns on the left, 72 dpi
//   label.pdf            gs pdfwrite: 288 x 144 pt, left half red, right blue
//   pages_rgb.pdf        gs pdfwrite: three pages red, green, blue
//   letter.doc           soffice --convert-to "doc:MS Word 97" of two lines
#include <gtest/gtest.h>

#include "gs_test_util.h"
#include "loader_test_util.h"
#include "pixorb.h"
#include "unixrun.h"

namespace {

// The PostScript behind label.pdf, for Ghostscript to write PS and EPS from.
const char kLabelPostScript[] =
    "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 288 144\n<< /PageSize [288 144] >> setpagedevice\n"
    "1 0 0 setrgbcolor 0 0 144 144 rectfill\n0 0 1 setrgbcolor 144 0 144 144 rectfill\nshowpage\n";

const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0), kYellow = RGB(255, 255, 0),
               kWhite = RGB(255, 255, 255);

bool HaveLibreOffice() {
  PrivateFolder folder;
  UnixRunOptions options;
  options.folder = folder.Path();
  return folder.Ok() && UnixRun({"sh", "-c", "command -v soffice"}, options) == 0;
}

// Pixels of the 80 x 80 list thumbnail that are not white.
int InkedListPixels(const JobRecord *job) {
  int n = 0;
  for (uint32_t p : job->thumbnail) n += (p & 0xFFFFFF) != 0xFFFFFF;
  return n;
}

class SourceLoaderTest : public LoaderTest {};

// ---------------------------------------------------------------------
// Row conversion and BMP file image

TEST(PixelRowToDibTest, EveryColourSpaceInPlace) {
  struct Case {
    const char *name;
    int32_t space;
    std::vector<uint8_t> input;
    int32_t width;
    int32_t bytes;
    std::vector<uint8_t> output;
  } cases[] = {
      {"bilevel, first bit highest", 1, {0xA0}, 3, 4, {0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 255}},
      {"gray is black ink", 2, {7, 200}, 2, 4, {0, 0, 0, 7, 0, 0, 0, 200}},
      {"RGB to BGR", 11, {1, 2, 3, 4, 5, 6}, 2, 3, {3, 2, 1, 6, 5, 4}},
      {"RGBA over white", 12, {200, 100, 50, 255, 200, 100, 50, 0, 255, 0, 0, 128}, 3, 3,
       {50, 100, 200, 255, 255, 255, 127, 127, 255}},
      {"CMYK unchanged", 13, {1, 2, 3, 4}, 1, 4, {1, 2, 3, 4}},
      {"BGR unchanged", 21, {1, 2, 3}, 1, 3, {1, 2, 3}},
      // A colour above its alpha would wrap to 189, 89, 39 in 8 bits.
      {"BGRA clamped at white", 22, {200, 100, 50, 10, 10, 20, 30, 40}, 2, 3, {255, 255, 255, 225, 235, 245}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> row(c.input);
    row.resize((size_t)c.width * 4, 0xEE);
    ASSERT_EQ(PixelRowToDib(c.space, row.data(), c.width), c.bytes);
    EXPECT_EQ(std::vector<uint8_t>(row.begin(), row.begin() + c.output.size()), c.output);
  }
  uint8_t row[8] = {};
  EXPECT_EQ(PixelRowToDib(3, row, 2), 0);
  EXPECT_EQ(PixelRowToDib(11, row, 0), 0);
  EXPECT_EQ(PixelRowToDib(11, NULL, 2), 0);
}

TEST(BmpFileImageTest, HeadersAndPaddedRows) {
  uint32_t size = 0;
  BITMAPINFOHEADER *info = NULL;
  uint8_t *pixels = NULL;
  void *image = BmpFileImageCreate(5, 3, &size, &info, &pixels);
  ASSERT_TRUE(image != NULL);
  const uint8_t *bytes = (const uint8_t *)image;
  EXPECT_EQ(size, 54u + 16u * 3u);   // rows of 15 bytes padded to 16
  EXPECT_EQ(memcmp(bytes, "BM", 2), 0);
  EXPECT_EQ(pixels, bytes + 54);
  EXPECT_EQ((uint8_t *)info, bytes + 14);
  EXPECT_EQ(info->biWidth, 5);
  EXPECT_EQ(info->biHeight, 3);
  EXPECT_EQ(info->biBitCount, 24);
  EXPECT_EQ(info->biSizeImage, 48u);
  EXPECT_EQ(info->biXPelsPerMeter, 0);
  EXPECT_EQ(info->biYPelsPerMeter, 0);
  BmpFileImageFree(image);
  EXPECT_TRUE(BmpFileImageCreate(0, 3, &size, NULL, NULL) == NULL);
  EXPECT_TRUE(BmpFileImageCreate(3, -1, NULL, NULL, NULL) == NULL);
  BmpFileImageFree(NULL);
}

// ---------------------------------------------------------------------
// The loader options

TEST_F(SourceLoaderTest, LoaderParamStoreHoldsTheJobsRipKeys) {
  std::string scratch = ProgramFolder() + "\\tmp.rgs";
  std::string before = ReadBytes(scratch);
  job()->rip.dpiX = 720;
  job()->rip.quality = 2;
  const int32_t page = 3;
  for (const int32_t *p : {&page, (const int32_t *)NULL}) {
    SCOPED_TRACE(p ? "page 3" : "no page");
    HREGS store = LoaderParamStoreCreate(job(), p);
    ASSERT_TRUE(store != NULL);
    for (const char *section : {"\\PIXORB_EPS", "\\PIXORB_DOC"}) {
      char value[REGS_VALUE_BUFFER];
      ASSERT_TRUE(jRegsOpenDirectory(store, section));
      EXPECT_TRUE(jRegsGetKey(store, "DPI_X", value));
      EXPECT_STREQ(value, "720");
      EXPECT_TRUE(jRegsGetKey(store, "QUALITY", value));
      EXPECT_STREQ(value, "2");
      EXPECT_EQ(jRegsGetKey(store, "TARGET_PAGE", value) == 1, p != NULL);
      if (p) {
        EXPECT_STREQ(value, "3");
      }
    }
    jRegsClose(store);
  }
  // "@tmp" is never written back.
  EXPECT_EQ(ReadBytes(scratch), before);
  EXPECT_TRUE(LoaderParamStoreCreate(NULL, &page) == NULL);
}

// ---------------------------------------------------------------------
// Raster images

TEST_F(SourceLoaderTest, RasterImagesBecomeJobsWithSampledThumbnails) {
  struct Case {
    const char *data;
    int32_t width, height;            // of the thumbnail
    int32_t pixelsX, pixelsY, space;
    float dpiX;                       // the job's after the load
    std::vector<Probe> probes;
  } cases[] = {
      // Sampled down to fit 1000 x 1000.
      {"photo_4000x2000.png", 1000, 500, 4000, 2000, 11, 300, {{100, 100, kBlue}, {700, 100, kRed}, {300, 400, kRed}}},
      // Never enlarged.
      {"panel_60x40.bmp", 60, 40, 60, 40, 21, 96, {{5, 5, kYellow}, {50, 30, kGreen}, {40, 5, kGreen}}},
      // CMYK through the colour conversion: cyan, and black.
      {"chart_cmyk.tif", 60, 30, 60, 30, 13, 200, {{5, 5, RGB(0, 160, 233)}, {50, 25, RGB(0, 0, 0)}}},
      // One bit a pixel, ink on the left.
      {"bilevel_64x32.tif", 64, 32, 64, 32, 1, 72, {{10, 10, RGB(0, 0, 0)}, {40, 10, RGB(255, 255, 255)}}},
      // Alpha over white; no resolution in the file: the job keeps its own.
      {"alpha_rgba.png", 64, 32, 64, 32, 12, 360, {{5, 5, kRed}, {50, 20, RGB(127, 127, 255)}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.data);
    JobPlace fresh;
    ASSERT_TRUE(fresh.ok());
    JobRecord *j = fresh.job();
    j->dpiX = j->dpiY = 360;
    std::string source = fresh.Bring(c.data, c.data);
    ASSERT_EQ(JobLoadSource(j, source.c_str(), 0), 1) << JobLoadLastFailure();
    EXPECT_EQ(JobLoadLastFailure(), JOB_LOAD_OK);
    EXPECT_STREQ(j->sourceFile, c.data);
    EXPECT_EQ(ReadBytes(fresh.InJob(c.data)), ReadBytes(TestData(c.data)));
    EXPECT_TRUE(Exists(source));   // copied, not moved
    EXPECT_EQ(j->fileSize, (uint32_t)ReadBytes(source).size());
    EXPECT_EQ(j->pixelsX, c.pixelsX);
    EXPECT_EQ(j->pixelsY, c.pixelsY);
    EXPECT_EQ(j->colorSpace, c.space);
    EXPECT_FLOAT_EQ(j->dpiX, c.dpiX);
    EXPECT_NEAR(j->realWidth, c.pixelsX * 25.4 / c.dpiX, 0.01);
    EXPECT_NEAR(j->realHeight, c.pixelsY * 25.4 / c.dpiX, 0.01);
    BmpPicture thumbnail(fresh.InJob("sys\\thumbnail.bmp"));
    ASSERT_TRUE(thumbnail.ok());
    EXPECT_EQ(thumbnail.width, c.width);
    EXPECT_EQ(thumbnail.height, c.height);
    ExpectProbes(thumbnail, c.probes, 40);
    EXPECT_GT(InkedListPixels(j), 1000);
    // The thumbnail's settings are put back and the guess is spent.
    EXPECT_EQ(j->rip.dpiX, 360);
    EXPECT_EQ(j->rip.colorMode, 0);
    EXPECT_EQ(j->rip.csGuess, -1);
  }
}

TEST_F(SourceLoaderTest, ImageResolutionOutsideTwoTo5000KeepsTheJobs) {
  struct Case {
    const char *data;
    float dpi;   // the job's afterwards
  } cases[] = {{"dpi_1.png", 720}, {"dpi_6000.png", 720}, {"photo_4000x2000.png", 300}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.data);
    JobPlace fresh;
    ASSERT_TRUE(fresh.ok());
    fresh.job()->dpiX = fresh.job()->dpiY = 720;
    ASSERT_EQ(JobLoadSource(fresh.job(), fresh.Bring(c.data, c.data).c_str(), 0), 1);
    EXPECT_FLOAT_EQ(fresh.job()->dpiX, c.dpi);
    EXPECT_FLOAT_EQ(fresh.job()->dpiY, c.dpi);
    EXPECT_NEAR(fresh.job()->realWidth, fresh.job()->pixelsX * 25.4 / c.dpi, 0.001);
  }
}

TEST_F(SourceLoaderTest, ColourSpaceGuessFromTheFileName) {
  struct Case {
    int32_t guess;
    const char *name;
    int32_t before, after;
  } cases[] = {
      {2, "cmyk_photo.png", 0, 1},   // lower case counts
      {2, "RGB_photo.png", 1, 0},
      {2, "photo.png", 1, 1},
      {1, "cmyk_photo.png", 0, 0},   // from the data: the name is not looked at
      {0, "CMYK_photo.png", 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.guess << " " << c.name);
    JobPlace fresh;
    ASSERT_TRUE(fresh.ok());
    JobRecord *j = fresh.job();
    j->rip.csGuess = c.guess;
    j->rip.colorSpace = c.before;
    j->rip.dpiX = 720;
    j->rip.dpiY = 360;
    j->rip.colorMode = 0;
    ASSERT_EQ(JobLoadSource(j, fresh.Bring("alpha_rgba.png", c.name).c_str(), 0), 1);
    EXPECT_EQ(j->rip.colorSpace, c.after);
    EXPECT_EQ(j->rip.csGuess, -1);
    EXPECT_EQ(j->rip.dpiX, 720);
    EXPECT_EQ(j->rip.dpiY, 360);
    EXPECT_EQ(j->rip.colorMode, 0);
  }
}

// ---------------------------------------------------------------------
// Interpreted sources

TEST_F(SourceLoaderTest, PostScriptEpsAndPdfAreDrawnByTheInterpreter) {
  PrivateFolder gs;
  ASSERT_TRUE(gs.Ok());
  std::string program = WriteTestFile(gs, "label-source.ps", kLabelPostScript);
  ASSERT_EQ(RunGs(gs, {"-sDEVICE=ps2write", "-sOutputFile=label.ps"}, program), 0);
  ASSERT_EQ(RunGs(gs, {"-sDEVICE=eps2write", "-sOutputFile=label.eps"}, program), 0);
  struct Case {
    std::string source;
    const char *name;
  } cases[] = {
      {gs.File("label.ps"), "label.ps"},
      {gs.File("label.eps"), "Label.EPS"},
      {TestData("label.pdf"), "label.pdf"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    JobPlace fresh;
    ASSERT_TRUE(fresh.ok());
    JobRecord *j = fresh.job();
    j->rip.colorSpace = 1;
    std::string source = fresh.InHot(c.name);
    ASSERT_TRUE(CopyFileA(c.source.c_str(), source.c_str(), FALSE));
    ASSERT_EQ(JobLoadSource(j, source.c_str(), 1), 1) << JobLoadLastFailure();
    EXPECT_FALSE(Exists(source));   // moved
    EXPECT_TRUE(Exists(fresh.InJob(c.name)));
    EXPECT_EQ(JobNeedsInterpreter(j), 1);
    // Decided when rasterising; the thumbnail's colour mode (CMYK, as the
    // job's COLORSPACE asked) becomes COLORSPACE.
    EXPECT_EQ(j->colorSpace, 0);
    EXPECT_EQ(j->rip.colorSpace, 1);
    // 4 x 2 inches at 180 dpi; red, and blue through CMYK.
    BmpPicture thumbnail(fresh.InJob("sys\\thumbnail.bmp"));
    ASSERT_TRUE(thumbnail.ok());
    EXPECT_EQ(thumbnail.width, 720);
    EXPECT_EQ(thumbnail.height, 360);
    COLORREF left = thumbnail.At(100, 180), right = thumbnail.At(600, 180);
    EXPECT_TRUE(GetRValue(left) > 200 && GetGValue(left) < 80 && GetBValue(left) < 80) << std::hex << left;
    EXPECT_TRUE(GetBValue(right) > 120 && GetRValue(right) < 100 && GetGValue(right) < 100) << std::hex << right;
    EXPECT_GT(InkedListPixels(j), 1000);
  }
}

TEST_F(SourceLoaderTest, WordDocumentIsDrawnThroughTheConverter) {
  if (!UnixIsWine()) GTEST_SKIP() << "the converter runs LibreOffice under Wine";
  if (!HaveLibreOffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  std::string source = place.Bring("letter.doc", "letter.doc");
  ASSERT_EQ(JobLoadSource(job(), source.c_str(), 0), 1) << JobLoadLastFailure();
  EXPECT_STREQ(job()->extension, ".doc");
  EXPECT_EQ(job()->colorSpace, 0);
  BmpPicture thumbnail(place.InJob("sys\\thumbnail.bmp"));
  ASSERT_TRUE(thumbnail.ok());
  // A portrait page at 180 dpi, sampled down to 1000 pixels high (the
  // scaled height is truncated).
  EXPECT_NEAR(thumbnail.height, 1000, 1);
  EXPECT_GT(thumbnail.width, 650);
  EXPECT_LT(thumbnail.width, 800);
  int dark = 0;
  for (int y = 0; y < thumbnail.height; y += 2)
    for (int x = 0; x < thumbnail.width; x += 2) dark += GetRValue(thumbnail.At(x, y)) < 128;
  EXPECT_GT(dark, 20);   // the text is there
}

// ---------------------------------------------------------------------
// Drawings

TEST_F(SourceLoaderTest, DrawingIsEnlargedToFillTheBox) {
  // The kept drawings: 40 x 20 mm of red with a blue top-left quarter, and
  // 10 x 10 mm of a blue top-left and a red bottom-right quarter with
  // nothing (white) between.
  struct Case {
    const char *name;
    float width, height;
    int thumbWidth, thumbHeight;
    std::vector<Probe> probes;
  } cases[] = {
      {"sign.zmr", 40, 20, 1000, 500, {{100, 100, kBlue}, {800, 300, kRed}, {300, 300, kRed}, {800, 100, kRed}}},
      {"corner.zmr", 10, 10, 1000, 1000, {{100, 100, kBlue}, {800, 800, kRed}, {800, 200, kWhite}, {200, 800, kWhite}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    JobPlace fresh;
    ASSERT_TRUE(fresh.ok());
    JobRecord *j = fresh.job();
    const std::string bytes = KeptDrawingBytes(c.name);
    std::string source = fresh.Write(c.name, bytes);
    ASSERT_EQ(JobLoadSource(j, source.c_str(), 0), 1) << JobLoadLastFailure();
    EXPECT_FLOAT_EQ(j->realWidth, c.width);
    EXPECT_FLOAT_EQ(j->realHeight, c.height);
    EXPECT_EQ(j->colorSpace, IMGCS_BGR);
    EXPECT_EQ(j->dpiX, 0);
    EXPECT_EQ(j->fileSize, (uint32_t)bytes.size());
    EXPECT_STREQ(j->extension, ".zmr");
    BmpPicture thumbnail(fresh.InJob("sys\\thumbnail.bmp"));
    ASSERT_TRUE(thumbnail.ok());
    EXPECT_EQ(thumbnail.width, c.thumbWidth);
    EXPECT_EQ(thumbnail.height, c.thumbHeight);
    ExpectProbes(thumbnail, c.probes);
  }
}

// ---------------------------------------------------------------------
// Bringing the source in, and what is refused

TEST_F(SourceLoaderTest, ReadOnlySourceGivesAWritableCopy) {
  std::string source = place.Bring("panel_60x40.bmp", "panel.bmp");
  ASSERT_TRUE(SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  ASSERT_EQ(JobLoadSource(job(), source.c_str(), 0), 1);
  EXPECT_EQ(GetFileAttributesA(place.InJob("panel.bmp").c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
            0u);
  EXPECT_TRUE(Exists(source));
  SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(SourceLoaderTest, SourcesNoLoaderTakesAreRefused) {
  struct Case {
    const char *name;
    std::string bytes;   // "" for no file at all
    int32_t failure;
  } cases[] = {
      {"missing.png", "", JOB_LOAD_NO_SOURCE},
      {"notes.xyz", "some text", JOB_LOAD_UNKNOWN_KIND},
      {"broken.png", "not a picture at all", JOB_LOAD_NOT_RENDERED},
      {"broken.zmr", "ZMR nothing", JOB_LOAD_NOT_RENDERED},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    JobPlace fresh;
    ASSERT_TRUE(fresh.ok());
    JobRecord *j = fresh.job();
    j->rip.dpiX = 720;
    std::string path = c.bytes.empty() ? fresh.InHot(c.name) : fresh.Write(c.name, c.bytes);
    EXPECT_EQ(JobLoadSource(j, path.c_str(), 1), 0);
    EXPECT_EQ(JobLoadLastFailure(), c.failure);
    EXPECT_EQ(Exists(path), !c.bytes.empty());   // a refused file stays where it was
    EXPECT_FALSE(Exists(fresh.InJob("sys\\thumbnail.bmp")));
    EXPECT_EQ(j->rip.dpiX, 720);
  }
  EXPECT_EQ(JobLoadSource(NULL, "x.png", 0), 0);
  EXPECT_EQ(JobLoadLastFailure(), JOB_LOAD_BAD_ARGUMENT);
  EXPECT_EQ(JobLoadSource(job(), NULL, 0), 0);
}

}  // namespace
