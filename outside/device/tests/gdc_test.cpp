// Drawing contexts: display lists rendered into GdcPixel bands, checked
// pixel by pixel at 1 dot per millimetre unless a test says otherwise.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "device.h"
#include "device_testing.h"
#include "gs_test_util.h"

namespace {

struct Gdc {
  HGDC gdc = jGdcOpen();
  Gdc() { jGdcSetup(gdc, 1.0, 1.0); }
  ~Gdc() { jGdcClose(gdc); }
  // Pixels of the w x h page from the origin, top row first.
  std::vector<GdcPixel> Draw(int w, int h, int space = RENDCOL_RGB) {
    std::vector<GdcPixel> band((size_t)w * h);
    EXPECT_EQ(1, jGdcDraw(gdc, band.data(), 0, 0, w, h, space));
    return band;
  }
  void Rect(float x0, float y0, float x1, float y1, int flags) {
    ASSERT_EQ(1, jGdcBeginPath(gdc, 5));
    jGdcMoveTo(gdc, x0, y0);
    jGdcLineTo(gdc, x1, y0);
    jGdcLineTo(gdc, x1, y1);
    jGdcLineTo(gdc, x0, y1);
    jGdcClosePath(gdc);
    ASSERT_EQ(1, jGdcEndPath(gdc, flags));
  }
};

// The pixel at device (x, y) of a page drawn from the origin, h rows high.
const GdcPixel &At(const std::vector<GdcPixel> &band, int w, int h, int x, int y) {
  return band[(size_t)(h - 1 - y) * w + x];
}

bool IsEmpty(const GdcPixel &p) {
  return p.kind == 0 && p.value[0] == 255 && p.value[1] == 255 && p.value[2] == 255;
}

bool IsRgb(const GdcPixel &p, int r, int g, int b) {
  return p.kind == RENDCOL_RGB && p.value[0] == r && p.value[1] == g && p.value[2] == b;
}

const uint32_t kRed = 0x0000FF;
const uint32_t kBlue = 0xFF0000;

// A bottom-up 32-bit BMP file image of w x h from top-down B, G, R, A texels.
std::vector<uint8_t> Bmp32(int w, int h, const std::vector<uint32_t> &bgraTopDown, uint32_t compression = 0) {
  std::vector<uint8_t> bmp(54 + (size_t)4 * w * h);
  uint8_t *p = bmp.data();
  auto le32 = [](uint8_t *q, uint32_t v) { memcpy(q, &v, 4); };
  p[0] = 'B';
  p[1] = 'M';
  le32(p + 2, (uint32_t)bmp.size());
  le32(p + 10, 54);
  le32(p + 14, 40);
  le32(p + 18, w);
  le32(p + 22, h);
  p[26] = 1;
  p[28] = 32;
  le32(p + 30, compression);
  le32(p + 34, 4 * w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) le32(p + 54 + ((size_t)(h - 1 - y) * w + x) * 4, bgraTopDown[y * w + x]);
  return bmp;
}

TEST(GdcTest, FillsCoverTheirPixelsAndLeaveTheRestEmpty) {
  Gdc g;
  jGdcSetFillColorEx(g.gdc, RENDCOL_RGB, kRed, 0);
  g.Rect(2, 2, 6, 5, GDC_PATH_WINDING);
  auto band = g.Draw(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      bool inside = x >= 2 && x < 6 && y >= 2 && y < 5;
      EXPECT_TRUE(inside ? IsRgb(At(band, 8, 8, x, y), 255, 0, 0) : IsEmpty(At(band, 8, 8, x, y)));
    }
}

TEST(GdcTest, ColourKindsLandInTheirBytes) {
  struct Case {
    int space;
    uint32_t value;
    int band;
    uint8_t bytes[4];
    uint8_t kind;
  } cases[] = {
      {RENDCOL_RGB, 0x332211, RENDCOL_RGB, {0x11, 0x22, 0x33, 0}, 255},
      // PackedCmyk C=0x10 M=0x20 Y=0x30 K=0x40 lands as K, C, M, Y.
      {RENDCOL_CMYK, 0x10203040, RENDCOL_CMYK, {0x40, 0x10, 0x20, 0x30}, 254},
      // Asked for RGB, CMYK becomes 255 - (C + K) and so on.
      {RENDCOL_CMYK, 0x10203040, RENDCOL_RGB, {255 - 0x50, 255 - 0x60, 255 - 0x70, 0}, 255},
      // A direct value keeps its kind in either band.
      {7, 0x01020304, RENDCOL_RGB, {0x04, 0x01, 0x02, 0x03}, 7},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.space);
    Gdc g;
    ASSERT_EQ(1, jGdcSetFillColorEx(g.gdc, c.space, c.value, 0));
    g.Rect(0, 0, 2, 2, GDC_PATH_WINDING);
    auto band = g.Draw(2, 2, c.band);
    EXPECT_EQ(c.kind, band[0].kind);
    EXPECT_EQ(0, memcmp(band[0].value, c.bytes, 4));
  }
}

TEST(GdcTest, RefusesBadArguments) {
  Gdc g;
  GdcPixel pixel;
  EXPECT_EQ(0, jGdcDraw(nullptr, &pixel, 0, 0, 1, 1, 255));
  EXPECT_EQ(0, jGdcDraw(g.gdc, nullptr, 0, 0, 1, 1, 255));
  EXPECT_EQ(0, jGdcDraw(g.gdc, &pixel, 0, 0, 0, 1, 255));
  EXPECT_EQ(0, jGdcDraw(g.gdc, &pixel, 0, 0, 1, 1, 3));
  EXPECT_EQ(0, jGdcSetup(g.gdc, 0, 1));
  // Kinds 3 and 4 would read as spot references, 0 as nothing drawn.
  for (int space : {0, 3, 4, 256}) EXPECT_EQ(0, jGdcSetFillColorEx(g.gdc, space, 0, 0)) << space;
  EXPECT_EQ(0, jGdcLineTo(g.gdc, 1, 1));   // no path begun
  EXPECT_EQ(0, jGdcEndPath(g.gdc, 16));
  jGdcBeginPath(g.gdc, -1);
  EXPECT_EQ(0, jGdcEndPath(g.gdc, 48));    // both fill rules
  EXPECT_EQ(0, jGdcCreateBmp(g.gdc, nullptr, nullptr, nullptr));
  const char junk[60] = "BMjunk";
  GdcPoint corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  EXPECT_EQ(0, jGdcCreateBmp(g.gdc, junk, corners, nullptr));
  EXPECT_EQ(0, jGdcCreateEmf(g.gdc, junk, sizeof junk, 0, 0, 1, 1));
  EXPECT_EQ(0, jGdcDrawImageFileEx(g.gdc, nullptr, nullptr, 0, 0, 1, 1));
  EXPECT_EQ(0, jGdcAppendXmlText(g.gdc, nullptr));
  EXPECT_EQ(-1, jGdcGetObjectNum(nullptr));
  EXPECT_EQ(0, jGdcGetObjectNum(g.gdc));
  EXPECT_EQ(0, jGdcClose(nullptr));
}

TEST(GdcTest, BandsOfAnyHeightGiveThePage) {
  Gdc g;
  jGdcSetFillColorEx(g.gdc, RENDCOL_RGB, kRed, 0);
  g.Rect(1, 1, 9, 7, GDC_PATH_WINDING);
  jGdcSetPenWidth(g.gdc, 1.0f);
  jGdcSetPenColorEx(g.gdc, RENDCOL_CMYK, 0xFF000000, 0);
  jGdcBeginPath(g.gdc, -1);
  jGdcMoveTo(g.gdc, 0, 0);
  GdcPoint curve[3] = {{3, 9}, {7, -2}, {10, 8}};
  jGdcBez3To(g.gdc, curve, 3);
  jGdcEndPath(g.gdc, GDC_PATH_STROKE);
  const int w = 10, h = 9;
  auto page = g.Draw(w, h, RENDCOL_CMYK);
  for (int bandHeight : {1, 2, 4}) {
    SCOPED_TRACE(bandHeight);
    std::vector<GdcPixel> band((size_t)w * bandHeight);
    for (int top = h; top > 0; top -= bandHeight) {
      int bottom = top - bandHeight < 0 ? 0 : top - bandHeight;
      ASSERT_EQ(1, jGdcDraw(g.gdc, band.data(), 0, bottom, w, top, RENDCOL_CMYK));
      EXPECT_EQ(0, memcmp(band.data(), page.data() + (size_t)(h - top) * w, (size_t)w * (top - bottom) * 8));
    }
  }
  // A band off the origin: device (3, 2) is pixel (0, 0) of a band 3..6 x 2..3.
  std::vector<GdcPixel> part(3);
  ASSERT_EQ(1, jGdcDraw(g.gdc, part.data(), 3, 2, 6, 3, RENDCOL_CMYK));
  EXPECT_EQ(0, memcmp(part.data(), &At(page, w, h, 3, 2), 3 * 8));
}

TEST(GdcTest, WideBandsRenderInSeveralTiles) {
  // Wider than one tile's pixel budget for two rows: the rows come from
  // separate tiles and must still line up.
  Gdc g;
  jGdcSetFillColorEx(g.gdc, RENDCOL_RGB, kBlue, 0);
  const int w = 600000, h = 5;
  g.Rect(100, 1, (float)w - 100, 4, GDC_PATH_WINDING);
  auto band = g.Draw(w, h);
  for (int y = 0; y < h; ++y)
    for (int x : {0, 99, 100, w / 2, w - 101, w - 100}) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      bool inside = y >= 1 && y < 4 && x >= 100 && x < w - 100;
      EXPECT_TRUE(inside ? IsRgb(At(band, w, h, x, y), 0, 0, 255) : IsEmpty(At(band, w, h, x, y)));
    }
}

TEST(GdcTest, FillRulesDifferOnAHole) {
  for (int rule : {GDC_PATH_WINDING, GDC_PATH_ALTERNATE}) {
    SCOPED_TRACE(rule);
    Gdc g;
    jGdcSetFillColor(g.gdc, kRed);
    jGdcBeginPath(g.gdc, -1);
    for (float inset : {0.0f, 3.0f}) {   // two squares turning the same way
      jGdcMoveTo(g.gdc, inset, inset);
      jGdcLineTo(g.gdc, 9 - inset, inset);
      jGdcLineTo(g.gdc, 9 - inset, 9 - inset);
      jGdcLineTo(g.gdc, inset, 9 - inset);
      jGdcClosePath(g.gdc);
    }
    jGdcEndPath(g.gdc, rule);
    auto band = g.Draw(9, 9);
    EXPECT_TRUE(IsRgb(At(band, 9, 9, 1, 1), 255, 0, 0));
    EXPECT_EQ(rule == GDC_PATH_WINDING, IsRgb(At(band, 9, 9, 4, 4), 255, 0, 0));
  }
}

TEST(GdcTest, MasksClipUntilRewound) {
  Gdc g;
  g.Rect(0, 0, 4, 8, GDC_PATH_WINDING | GDC_PATH_MASK);
  g.Rect(0, 4, 8, 8, GDC_PATH_ALTERNATE | GDC_PATH_MASK);   // nested: top-left quarter
  jGdcSetFillColor(g.gdc, kRed);
  g.Rect(0, 0, 8, 8, GDC_PATH_WINDING);
  jGdcRewindMask(g.gdc);                                     // back to the left half
  jGdcSetFillColor(g.gdc, kBlue);
  g.Rect(0, 0, 8, 2, GDC_PATH_WINDING);
  jGdcRewindMask(g.gdc);
  jGdcRewindMask(g.gdc);                                     // one too many: ignored
  jGdcSetFillColor(g.gdc, 0x00FF00);
  g.Rect(7, 7, 8, 8, GDC_PATH_WINDING);
  auto band = g.Draw(8, 8);
  EXPECT_TRUE(IsRgb(At(band, 8, 8, 1, 6), 255, 0, 0));   // inside both masks
  EXPECT_TRUE(IsEmpty(At(band, 8, 8, 1, 3)));             // outside the quarter
  EXPECT_TRUE(IsEmpty(At(band, 8, 8, 6, 6)));
  EXPECT_TRUE(IsRgb(At(band, 8, 8, 1, 1), 0, 0, 255));   // the left half again
  EXPECT_TRUE(IsEmpty(At(band, 8, 8, 6, 1)));
  EXPECT_TRUE(IsRgb(At(band, 8, 8, 7, 7), 0, 255, 0));   // no mask left
  // A mask and its rewind draw nothing and add nothing to the extent.
  RECT extent;
  ASSERT_EQ(1, jGdcGetExtent(g.gdc, &extent));
  EXPECT_EQ(0, extent.left);
  EXPECT_EQ(8, extent.top);
}

// The page composition's mask: GDC_PATH_MASK alone clips by the winding
// rule and paints nothing; a stroke cannot be a mask.
TEST(GdcTest, MaskAloneClipsWithoutPainting) {
  Gdc g;
  jGdcSetFillColor(g.gdc, kBlue);
  g.Rect(0, 0, 4, 8, GDC_PATH_MASK);
  jGdcSetFillColor(g.gdc, kRed);
  g.Rect(0, 0, 8, 8, GDC_PATH_WINDING);
  jGdcRewindMask(g.gdc);
  auto band = g.Draw(8, 8);
  EXPECT_TRUE(IsRgb(At(band, 8, 8, 1, 1), 255, 0, 0));
  EXPECT_TRUE(IsEmpty(At(band, 8, 8, 6, 1)));
  jGdcBeginPath(g.gdc, -1);
  jGdcMoveTo(g.gdc, 0, 0);
  jGdcLineTo(g.gdc, 1, 1);
  EXPECT_EQ(0, jGdcEndPath(g.gdc, GDC_PATH_MASK | GDC_PATH_STROKE));
}

TEST(GdcTest, StrokesFollowPenWidthAndDash) {
  Gdc g;
  jGdcSetPenColor(g.gdc, kRed);
  jGdcSetPenWidth(g.gdc, 2.0f);
  jGdcSetPenCap(g.gdc, 0);
  jGdcBeginPath(g.gdc, 2);
  jGdcMoveTo(g.gdc, 2, 10);
  jGdcLineTo(g.gdc, 18, 10);
  jGdcEndPath(g.gdc, GDC_PATH_STROKE);
  float dash[6] = {2, 2, 0, 0, 0, 0};
  jGdcSetDash(g.gdc, dash);
  jGdcSetPenWidth(g.gdc, 0);
  jGdcBeginPath(g.gdc, 2);
  jGdcMoveTo(g.gdc, 0, 3);
  jGdcLineTo(g.gdc, 20, 3);
  jGdcEndPath(g.gdc, GDC_PATH_STROKE);
  auto band = g.Draw(20, 20);
  EXPECT_TRUE(IsRgb(At(band, 20, 20, 10, 10), 255, 0, 0));
  EXPECT_TRUE(IsRgb(At(band, 20, 20, 10, 9), 255, 0, 0));
  EXPECT_TRUE(IsEmpty(At(band, 20, 20, 10, 13)));
  EXPECT_TRUE(IsEmpty(At(band, 20, 20, 10, 7)));
  EXPECT_TRUE(IsEmpty(At(band, 20, 20, 0, 10)));      // flat cap ends at the point
  // The dashed hairline has gaps.
  int drawn = 0;
  for (int x = 0; x < 20; ++x) drawn += IsRgb(At(band, 20, 20, x, 3), 255, 0, 0) ? 1 : 0;
  for (int x = 0; x < 20; ++x) drawn += IsRgb(At(band, 20, 20, x, 2), 255, 0, 0) ? 1 : 0;
  EXPECT_GT(drawn, 5);
  EXPECT_LT(drawn, 15);
}

TEST(GdcTest, BitmapsLandOnTheirFourCorners) {
  // 2 x 2: top row red, green; bottom row blue, white (B, G, R, A words).
  auto bmp = Bmp32(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
  struct Case {
    const char *name;
    GdcPoint corners[4];
    int redX, redY;     // device pixel (2 x 2 block) where the red texel lands
  } cases[] = {
      {"upright", {{0, 0}, {0, 4}, {4, 4}, {4, 0}}, 0, 2},
      {"mirrored", {{4, 0}, {4, 4}, {0, 4}, {0, 0}}, 2, 2},
      {"quarter turn", {{0, 4}, {4, 4}, {4, 0}, {0, 0}}, 2, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Gdc g;
    ASSERT_EQ(1, jGdcCreateBmp(g.gdc, bmp.data(), c.corners, nullptr));
    bmp[60] ^= 0xFF;   // the context holds its own copy
    auto band = g.Draw(4, 4);
    bmp[60] ^= 0xFF;
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx) EXPECT_TRUE(IsRgb(At(band, 4, 4, c.redX + dx, c.redY + dy), 255, 0, 0));
  }
}

TEST(GdcTest, BitmapsBlendAndCarryCmyk) {
  // Premultiplied alpha: transparent, half-covering red, opaque green.
  auto rgba = Bmp32(3, 1, {0x00000000, 0x80800000, 0xFF00FF00});
  GdcPoint corners[4] = {{0, 0}, {0, 1}, {3, 1}, {3, 0}};
  const uint8_t blend[4] = {0, 0, 255, 1};
  Gdc g;
  ASSERT_EQ(1, jGdcCreateBmp(g.gdc, rgba.data(), corners, blend));
  auto band = g.Draw(3, 1);
  EXPECT_TRUE(IsEmpty(band[0]));
  EXPECT_TRUE(IsRgb(band[1], 255, 127, 127));   // 128 + 255 * 127 / 255 on white
  EXPECT_TRUE(IsRgb(band[2], 0, 255, 0));

  // Compression 100: Y, M, C, K stored; the pixel holds K, C, M, Y.
  auto cmyk = Bmp32(1, 1, {0x04030201}, 100);
  Gdc h;
  GdcPoint one[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  ASSERT_EQ(1, jGdcCreateBmp(h.gdc, cmyk.data(), one, nullptr));
  auto px = h.Draw(1, 1, RENDCOL_CMYK);
  EXPECT_EQ(RENDCOL_CMYK, px[0].kind);
  const uint8_t expected[4] = {4, 3, 2, 1};
  EXPECT_EQ(0, memcmp(px[0].value, expected, 4));
}

TEST(GdcTest, MetafilesDrawOnlyWhatTheyPaint) {
  HDC emfDc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(emfDc);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT half{0, 0, 50, 100};   // left half; a dot at the far corner sets the frame
  FillRect(emfDc, &half, red);
  SetPixel(emfDc, 99, 99, RGB(0, 0, 0));
  DeleteObject(red);
  HENHMETAFILE emf = CloseEnhMetaFile(emfDc);
  UINT size = GetEnhMetaFileBits(emf, 0, nullptr);
  std::vector<uint8_t> bits(size);
  GetEnhMetaFileBits(emf, size, bits.data());
  DeleteEnhMetaFile(emf);

  Gdc g;
  ASSERT_EQ(1, jGdcCreateEmf(g.gdc, bits.data(), (int32_t)size, 0, 0, 10, 10));
  auto band = g.Draw(10, 10);
  EXPECT_TRUE(IsRgb(At(band, 10, 10, 2, 5), 255, 0, 0));
  EXPECT_TRUE(IsEmpty(At(band, 10, 10, 8, 5)));
}

TEST(GdcTest, ObjectsTextsAndExtentForTheDriver) {
  Gdc g;
  jGdcSetup(g.gdc, 2.0, 4.0);
  jGdcAppendXmlText(g.gdc, "<JOB/>");
  g.Rect(1, 2, 3, 5, GDC_PATH_WINDING);
  jGdcAppendXmlText(g.gdc, "<STEP_N_REPEAT>area=0,0,1,1</STEP_N_REPEAT>");
  EXPECT_EQ(3, jGdcGetObjectNum(g.gdc));
  EXPECT_STREQ("<JOB/>", jGdcGetObjectText(g.gdc, 0));
  EXPECT_EQ(nullptr, jGdcGetObjectText(g.gdc, 1));
  EXPECT_STREQ("<STEP_N_REPEAT>area=0,0,1,1</STEP_N_REPEAT>", jGdcGetObjectText(g.gdc, 2));
  EXPECT_EQ(nullptr, jGdcGetObjectText(g.gdc, 3));
  RECT extent;
  ASSERT_EQ(1, jGdcGetExtent(g.gdc, &extent));
  EXPECT_EQ(2, extent.left);
  EXPECT_EQ(8, extent.bottom);
  EXPECT_EQ(6, extent.right);
  EXPECT_EQ(20, extent.top);
  jGdcClear(g.gdc);
  EXPECT_EQ(0, jGdcGetObjectNum(g.gdc));
  ASSERT_EQ(1, jGdcGetExtent(g.gdc, &extent));
  EXPECT_EQ(0, extent.right);
}

// A 24-bit BMP file of 2 x 2: top row red, green; bottom row blue, black.
std::string WriteBmpFile(const char *name) {
  uint8_t file[54 + 16] = {};
  auto le32 = [](uint8_t *q, uint32_t v) { memcpy(q, &v, 4); };
  file[0] = 'B';
  file[1] = 'M';
  le32(file + 2, sizeof file);
  le32(file + 10, 54);
  le32(file + 14, 40);
  le32(file + 18, 2);
  le32(file + 22, 2);
  file[26] = 1;
  file[28] = 24;
  le32(file + 34, 16);
  const uint8_t bottom[8] = {255, 0, 0, 0, 0, 0, 0, 0};     // blue, black, padding
  const uint8_t top[8] = {0, 0, 255, 0, 255, 0, 0, 0};      // red, green, padding
  memcpy(file + 54, bottom, 8);
  memcpy(file + 62, top, 8);
  HANDLE h = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(h, file, sizeof file, &written, nullptr);
  CloseHandle(h);
  return name;
}

TEST(GdcTest, ImageFilesAreReadThroughTheHostWhenBandsRender) {
  // The loader host and its BMP plug-in are found beside the program.
  if (GetFileAttributesA("Pixorb.dll") == INVALID_FILE_ATTRIBUTES ||
      GetFileAttributesA("Pixorb_Bmp.dll") == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "no loader host in this build";
  std::string path = WriteBmpFile("gdc_test_image.bmp");
  struct Case {
    float x0, x1;
    int redX;
  } cases[] = {{0, 4, 0}, {4, 0, 2}};   // x0 > x1 mirrors
  for (const Case &c : cases) {
    SCOPED_TRACE(c.x0);
    Gdc g;
    ASSERT_EQ(1, jGdcDrawImageFileEx(g.gdc, path.c_str(), nullptr, c.x0, 0, c.x1, 4));
    // Top band first, then the rest: the reader goes on down the image.
    std::vector<GdcPixel> page(16);
    ASSERT_EQ(1, jGdcDraw(g.gdc, page.data(), 0, 3, 4, 4, RENDCOL_RGB));
    ASSERT_EQ(1, jGdcDraw(g.gdc, page.data() + 4, 0, 0, 4, 3, RENDCOL_RGB));
    EXPECT_TRUE(IsRgb(At(page, 4, 4, c.redX, 3), 255, 0, 0));
    EXPECT_TRUE(IsRgb(At(page, 4, 4, c.redX, 0), 0, 0, 255));
    EXPECT_TRUE(IsRgb(At(page, 4, 4, 2 - c.redX, 0), 0, 0, 0));
    // Drawn again from the top: the image is read anew.
    auto again = g.Draw(4, 4);
    EXPECT_EQ(0, memcmp(again.data(), page.data(), 16 * 8));
    jGdcEndPage(g.gdc);
  }
  Gdc g;
  ASSERT_EQ(1, jGdcDrawImageFileEx(g.gdc, "no_such_image.bmp", nullptr, 0, 0, 2, 2));
  auto band = g.Draw(2, 2);
  EXPECT_TRUE(IsEmpty(band[0]));
  DeleteFileA(path.c_str());
}

TEST(GdcTest, LoaderOptionsAreTakenWholeWhateverDirectoryTheCallerLeftCurrent) {
  // A PDF of three pages (red, green, blue) through the PostScript loader,
  // with the page chosen in \PIXORB_EPS of the caller's store.
  if (!UnixIsWine()) GTEST_SKIP() << "the interpreter runs Debian's gs under Wine";
  if (GetFileAttributesA("Pixorb.dll") == INVALID_FILE_ATTRIBUTES ||
      GetFileAttributesA("Pixorb_Eps.dll") == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "no PostScript loader in this build";
  PrivateFolder folder;
  ASSERT_TRUE(folder.Ok());
  std::string ps = WriteTestFile(folder, "three.ps",
                                 "%!PS\n<< /PageSize [60 30] >> setpagedevice\n"
                                 "1 0 0 setrgbcolor 0 0 60 30 rectfill showpage\n"
                                 "0 1 0 setrgbcolor 0 0 60 30 rectfill showpage\n"
                                 "0 0 1 setrgbcolor 0 0 60 30 rectfill showpage\n");
  ASSERT_EQ(0, RunGs(folder, {"-sDEVICE=pdfwrite", "-sOutputFile=three.pdf"}, ps));
  std::string pdf = folder.File("three.pdf");
  ScratchStore options("gdc_test_options.rgs");
  ASSERT_TRUE(options.store != nullptr);
  ASSERT_TRUE(jRegsOpenDirectory(options.store, "\\PIXORB_EPS"));
  ASSERT_TRUE(jRegsSetKey(options.store, "TARGET_PAGE", "3"));
  ASSERT_TRUE(jRegsSetKey(options.store, "DEVNAME", "ktif"));
  ASSERT_TRUE(jRegsOpenDirectory(options.store, "\\PIXORB_EPS\\INNER"));
  struct Case {
    const char *current;   // left current by the caller
  } cases[] = {{"\\"}, {"\\PIXORB_EPS"}, {"\\PIXORB_EPS\\INNER"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.current);
    ASSERT_TRUE(jRegsOpenDirectory(options.store, c.current));
    Gdc g;
    ASSERT_EQ(1, jGdcDrawImageFileEx(g.gdc, pdf.c_str(), options.store, 0, 0, 4, 4));
    // The caller's directory is current again.
    char value[REGS_VALUE_BUFFER];
    EXPECT_EQ(strcmp(c.current, "\\PIXORB_EPS") == 0 ? 1 : 0, jRegsGetKey(options.store, "TARGET_PAGE", value));
    auto band = g.Draw(4, 4);
    EXPECT_TRUE(IsRgb(At(band, 4, 4, 2, 2), 0, 0, 255));   // page 3
    jGdcEndPage(g.gdc);
  }
}

}  // namespace
