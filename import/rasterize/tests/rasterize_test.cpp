// Page images: the raster road (turns, mirrors, colour forms), the drawing
// road through the drawing-file extension, progress and cancel.
#include <gtest/gtest.h>

#include "imbrel.h"
#include "imbrel_testing.h"
#include "rasterize.h"
#include "rasterize_test_util.h"

namespace {

// Renders small sources of known pixels to a page image, reads the result back and compares single
// pixels, sizes and resolutions. Colours are compared as B, G, R whatever order the loader
// delivers. The progress test passes the address of a counter structure as user value; the open
// callback returns it as the handle, so the later callbacks all count in the same structure and
// one of them can ask for a stop. The fixture removes the working files after each test.
struct Calls {
  int opened = 0, closed = 0, updates = 0, polls = 0;
  int stopAt = -1;   // poll number that answers 0
};

intptr_t OnOpen(intptr_t user) {
  ++reinterpret_cast<Calls *>(user)->opened;
  return user;
}
void OnClose(intptr_t handle) { ++reinterpret_cast<Calls *>(handle)->closed; }
void OnUpdate(intptr_t handle, int32_t, const char *) { ++reinterpret_cast<Calls *>(handle)->updates; }
int32_t OnContinue(intptr_t handle) {
  Calls *c = reinterpret_cast<Calls *>(handle);
  // The count is raised before the comparison, so stopAt 2 refuses the second poll. The default -1
  // can't equal a count that starts at 1, and rendering then runs to the end.
  return ++c->polls == c->stopAt ? 0 : 1;
}

class RasterizeTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(HasDrawingExtension());
    jImbrel_ScanFtype();
  }
  void TearDown() override {
    for (const char *f : {"rast_src.png", "rast_src.kxb", "rast_out.kxb", "rast_tall.png", "rast_drawing.zmr"}) DeleteFileA(f);
  }
};

// 3 x 2 RGB: red, green, blue / white, black, gray.
void SaveSmall() {
  SaveImage("rast_src.png", 3, 2, IMGCS_RGB,
            {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128});
}

// B, G, R of output pixel (x, y); the .kxb loader reads 24-bit pages as RGB.
std::vector<int> Bgr(const ReadBack &image, int x, int y) {
  const uint8_t *p = image.rows[y].data() + 3 * x;
  // Any other colour space is taken to be stored as B, G, R already. The caller must pass a 24-bit
  // image, since the offset above assumes three bytes a pixel.
  if (image.space == IMGCS_RGB) return {p[2], p[1], p[0]};
  return {p[0], p[1], p[2]};
}

// Turns run counter-clockwise: at 90 the source's top-right pixel (2, 0) lands at (0, 0) and the 3
// x 2 image becomes 2 x 3. Mirroring swaps left and right, so 180 with mirror only turns the image
// upside down: blue goes to (2, 1) and white from (0, 1) to (0, 0).
TEST_F(RasterizeTest, RastersAreTurnedAndMirrored) {
  SaveSmall();
  const std::vector<int> red{0, 0, 255}, blue{255, 0, 0}, white{255, 255, 255}, gray{128, 128, 128};
  struct Case {
    int rotation, mirror, width, height;
    int x, y;                  // where the source's top-right (blue) pixel lands
    std::vector<int> topLeft;  // output pixel (0, 0)
  } cases[] = {
      {0, 0, 3, 2, 2, 0, red},   {0, 1, 3, 2, 0, 0, blue},  {90, 0, 2, 3, 0, 0, blue},
      {180, 0, 3, 2, 0, 1, gray}, {180, 1, 3, 2, 2, 1, white}, {270, 0, 2, 3, 1, 2, white},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.rotation << " mirror " << c.mirror);
    // The printed size of 30 x 20 at 72 dpi does not change the pixel count of a raster source;
    // the output keeps its 3 x 2 pixels, exchanged for quarter turns.
    ASSERT_EQ(1, jRasterizeCreateBitmap("rast_src.png", "rast_out.kxb", 30, 20, 72, 72, 2, nullptr, c.rotation,
                                        c.mirror, 1, nullptr));
    ReadBack image = ReadImage("rast_out.kxb");
    ASSERT_EQ(c.width, image.width);
    ASSERT_EQ(c.height, image.height);
    EXPECT_TRUE(image.space == IMGCS_BGR || image.space == IMGCS_RGB);
    EXPECT_EQ(blue, Bgr(image, c.x, c.y));
    EXPECT_EQ(c.topLeft, Bgr(image, 0, 0));
  }
}

TEST_F(RasterizeTest, ColourFormsOfTheOutput) {
  // RGBA is composited onto white; gray and CMYK are kept.
  SaveImage("rast_src.png", 2, 1, IMGCS_RGBA, {200, 100, 50, 128, 10, 20, 30, 0});
  ASSERT_EQ(1, jRasterizeCreateBitmap("rast_src.png", "rast_out.kxb", 10, 10, 72, 72, 2, nullptr, 0, 0, 1, nullptr));
  ReadBack image = ReadImage("rast_out.kxb");
  ASSERT_EQ(2, image.width);
  // Alpha 128 leaves 127 of white, and each product is divided with truncation: 50 gives 25 + 127
  // = 152, 100 gives 50 + 127 = 177 and 200 gives 100 + 127 = 227. The second pixel has alpha 0,
  // so its colour must vanish completely.
  EXPECT_EQ((std::vector<int>{50 * 128 / 255 + 127, 100 * 128 / 255 + 127, 200 * 128 / 255 + 127}), Bgr(image, 0, 0));
  EXPECT_EQ((std::vector<int>{255, 255, 255}), Bgr(image, 1, 0));

  // Different resolutions for x and y show that a quarter turn does not exchange them, although
  // width and height do change places.
  SaveImage("rast_src.kxb", 2, 1, IMGCS_GRAY, {0, 200}, 300, 150);
  ASSERT_EQ(1, jRasterizeCreateBitmap("rast_src.kxb", "rast_out.kxb", 10, 10, 72, 72, 2, nullptr, 90, 0, 1, nullptr));
  image = ReadImage("rast_out.kxb");
  EXPECT_EQ(IMGCS_GRAY, image.space);
  EXPECT_EQ(300, image.xdpi);   // the source's resolutions, unchanged
  EXPECT_EQ(150, image.ydpi);
  ASSERT_EQ(1, image.width);
  // The counter-clockwise turn brings the right pixel, 200, to the top and the left one, 0, below
  // it.
  EXPECT_EQ(200, image.rows[0][0]);
  EXPECT_EQ(0, image.rows[1][0]);
}

TEST_F(RasterizeTest, DrawingsRenderAtTheirPrintedSizeWithWhiteWhereNothingIsDrawn) {
  // A 10 x 10 mm drawing of a blue top-left and a red bottom-right quarter.
  ASSERT_TRUE(CopyFileA(KeptDrawing("corner.zmr").c_str(), "rast_drawing.zmr", FALSE));
  const std::vector<int> red{0, 0, 255}, blue{255, 0, 0}, white{255, 255, 255};
  ASSERT_EQ(1, jRasterizeCreateBitmap("rast_drawing.zmr", "rast_out.kxb", 20, 20, 254, 254, 2, nullptr, 0, 0, 1,
                                      nullptr));
  ReadBack image = ReadImage("rast_out.kxb");
  // 20 mm at 254 dpi from a 10 mm drawing: rendered at 508 dpi, 200 pixels.
  ASSERT_EQ(200, image.width);
  ASSERT_EQ(200, image.height);
  EXPECT_EQ(508, image.xdpi);
  // The quarters meet at pixel 100, so the probes at 10 and 150 lie well inside them, away from
  // any blended edge.
  EXPECT_EQ(blue, Bgr(image, 10, 10));
  EXPECT_EQ(red, Bgr(image, 150, 150));
  EXPECT_EQ(white, Bgr(image, 10, 150));
  EXPECT_EQ(white, Bgr(image, 150, 10));

  // Turned; the page reaches the extension as TARGET_PAGE of its options.
  HREGS store = jRegsOpen("@rast_options");
  // Emptied first so that the TARGET_PAGE found below can only come from this call.
  jRegsClear(store);
  // At its own size of 10 mm the drawing needs no higher resolution: 10 / 25.4 * 254 = 100 pixels.
  ASSERT_EQ(1, jRasterizeCreateBitmap("rast_drawing.zmr", "rast_out.kxb", 10, 10, 254, 254, 2, store, 180, 0, 2,
                                      nullptr));
  char page[REGS_VALUE_BUFFER] = "";
  // Keys are looked up in the store's current directory, so the extension's directory has to be
  // opened before the value is read.
  EXPECT_EQ(1, jRegsOpenDirectory(store, "\\IMBREL_ZMR"));
  EXPECT_EQ(1, jRegsGetKey(store, "TARGET_PAGE", page));
  EXPECT_STREQ("2", page);
  jRegsClose(store);
  image = ReadImage("rast_out.kxb");
  ASSERT_EQ(100, image.width);
  EXPECT_EQ(red, Bgr(image, 10, 10));     // the red quarter now top-left
  EXPECT_EQ(blue, Bgr(image, 90, 90));    // the blue one bottom-right
  // A half turn exchanges the two undrawn quarters, so this corner stays white.
  EXPECT_EQ(white, Bgr(image, 90, 10));
}

TEST_F(RasterizeTest, ProgressOpensOnceAndCancelStopsTheRendering) {
  std::vector<uint8_t> tall(4 * 100 * 3, 90);
  SaveImage("rast_tall.png", 4, 100, IMGCS_RGB, tall);
  Calls calls;
  RastProgress *progress = jRastPgsOpen((intptr_t)&calls, OnOpen, OnClose, 0, OnUpdate, OnContinue, "page");
  ASSERT_TRUE(progress);
  EXPECT_STREQ("page", progress->text);
  ASSERT_EQ(1, jRasterizeCreateBitmap("rast_tall.png", "rast_out.kxb", 10, 10, 72, 72, 2, nullptr, 0, 0, 1, progress));
  EXPECT_EQ(1, calls.opened);
  EXPECT_EQ(1, calls.closed);
  // The handle is back to 0 once the page is done, which lets the same progress object open again
  // for the renderings below.
  EXPECT_EQ(0, progress->handle);
  EXPECT_GE(calls.updates, 5);

  for (int rotation : {0, 90}) {
    SCOPED_TRACE(rotation);
    // Resets the counters in place. The progress object holds the address of this structure, so it
    // must not be replaced by another one.
    calls = Calls();
    calls.stopAt = 2;   // the second poll, at row 20
    EXPECT_EQ(0, jRasterizeCreateBitmap("rast_tall.png", "rast_out.kxb", 10, 10, 72, 72, 2, nullptr, rotation, 0, 1,
                                        progress));
    // Exactly two polls: after the refusal rendering must not ask again. The progress is closed
    // even though the page was cancelled.
    EXPECT_EQ(2, calls.polls);
    EXPECT_EQ(1, calls.closed);
  }
  jRastPgsClose(progress);
  jRastPgsClose(nullptr);
}

TEST_F(RasterizeTest, PostScriptIsRenderedForItsPrintedSize) {
  // A 1-inch EPS: printed at 25.4 mm it keeps the given resolution, at
  // 50.8 mm the resolution doubles so that the pixels fill the printed size.
  WriteText("rast_page.eps",
            "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 72\n0 0 1 setrgbcolor 0 0 36 72 rectfill\nshowpage\n");
  struct Case {
    float size;
    int pixels;
  } cases[] = {{25.4f, 100}, {25.5f, 100}, {50.8f, 200}};
  // One inch at 100 dpi is 100 pixels, and 50.8 mm doubles that to 200. The 25.5 mm case would be
  // 100.4 pixels, a difference too small to matter within the tolerance of one pixel.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    HREGS store = jRegsOpen("@rast_options");
    jRegsClear(store);
    int result = jRasterizeCreateBitmap("rast_page.eps", "rast_out.kxb", c.size, c.size, 100, 100, 2, store, 0, 0, 1,
                                        nullptr);
    jRegsClose(store);
    if (!result) {
      // GTEST_SKIP leaves the test at once, so the source is deleted first; the fixture's clean-up
      // does not list it.
      DeleteFileA("rast_page.eps");
      GTEST_SKIP() << "no PostScript loader or interpreter here";
    }
    ReadBack image = ReadImage("rast_out.kxb");
    EXPECT_NEAR(c.pixels, image.width, 1);
    EXPECT_NEAR(c.pixels, image.height, 1);
    // Stops before the probes below, which would index outside the rows of an image that is too
    // small.
    ASSERT_GT(image.width, 10);
    EXPECT_EQ((std::vector<int>{255, 0, 0}), Bgr(image, 2, image.height / 2));                 // blue left half
    EXPECT_EQ((std::vector<int>{255, 255, 255}), Bgr(image, image.width - 3, image.height / 2));
  }
  DeleteFileA("rast_page.eps");
}

// A null name, a missing source, a zero width and an unknown or absent extension must each answer
// 0. The angle 45 * 9 = 405 is 45 beyond a full turn, so reducing it by 360 still leaves no
// quarter turn.
TEST_F(RasterizeTest, RefusesWhatItCannotRender) {
  SaveSmall();
  struct Case {
    const char *source, *output;
    float sx;
    int rotation;
  } cases[] = {
      {nullptr, "rast_out.kxb", 10, 0}, {"rast_src.png", nullptr, 10, 0}, {"missing.png", "rast_out.kxb", 10, 0},
      {"rast_src.png", "rast_out.kxb", 0, 0}, {"rast_src.png", "rast_out.kxb", 10, 45 * 9},
      {"rast_src.png", "rast_out.xyz", 10, 0}, {"noextension", "rast_out.kxb", 10, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << (c.source ? c.source : "null") << " " << c.rotation);
    EXPECT_EQ(0, jRasterizeCreateBitmap(c.source, c.output, c.sx, 10, 72, 72, 2, nullptr, c.rotation, 0, 1, nullptr));
  }
}

}  // namespace
