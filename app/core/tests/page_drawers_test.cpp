// The image drawers: the drawer chosen from the pre-RIP file, a drawing
// placed through the image extension, shuffle print layouts with filled
// rectangles and clip masks, multi-alignment layouts as the nesting editor
// writes them, and layouts whose names lead out of the job folder.
#include <gtest/gtest.h>

#include "compose_test_util.h"

namespace {

// Each test writes input files into the job's folders, calls a drawer or the drawer selection
// directly, and judges it by the return value and usually by what the drawing context gdc() then
// renders. The context collects output across calls, so tests that draw repeatedly clear it in
// between. Coordinates are millimetres with y growing upwards, so a target such as (10, -110, 110,
// -10) has its top at -10. Image and layout failures are expected as a return of 0, and refusal
// cases are paired with a similar one that draws.
const COLORREF kYellow = RGB(255, 255, 0);

using PageDrawersTest = ComposeTest;

// The two text layouts and notes.xyz get the same bytes, so among them only the ending can decide.
// The upper-case SHF must be accepted as well.
TEST_F(PageDrawersTest, DrawerIsChosenFromThePreRipFile) {
  struct Case {
    const char *name;
    ImageDrawProc drawer;   // NULL: none takes it
  } cases[] = {{"image.png", DrawLoaderImage}, {"drawing.zmr", DrawImbrelImage}, {"sheet.SHF", DrawShfLayout},
               {"sheet.maf", DrawMafLayout},   {"notes.xyz", nullptr}};
  layout().REPEAT = 3;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = PreRip(c.name);
    if (strstr(c.name, ".png"))
      SaveSolid(path, kRed);
    else if (strstr(c.name, ".zmr"))
      ASSERT_TRUE(WriteBytes(path, KeptDrawingBytes("sign.zmr")));
    else
      ASSERT_TRUE(WriteBytes(path, "<X>\r\n</X>\r\n"));
    // The pass is refilled for each name with numbers that do not fit a fresh start. Copies can
    // only become 3 by being taken from REPEAT, and counters left from an earlier pass must go
    // back to 0.
    pass = PrintDevice{job(), &record, 0, 7, 2, nullptr};
    EXPECT_EQ(PrintDeviceSelectDrawer(&pass), c.drawer ? 1 : 0);
    EXPECT_EQ(pass.imageDrawer, c.drawer);
    if (c.drawer) {
      EXPECT_EQ(pass.copies, 3);
      EXPECT_EQ(pass.pagesOutput, 0);
      EXPECT_EQ(pass.copyIndex, 0);
    }
  }
  job()->preRip.file[0] = '\0';
  EXPECT_EQ(PrintDeviceSelectDrawer(&pass), 0);
  // The ending is one the selection accepts, but no such file was written, so a known ending alone
  // is not enough.
  strcpy(job()->preRip.file, "gone.png");
  EXPECT_EQ(PrintDeviceSelectDrawer(&pass), 0);
  EXPECT_EQ(PrintDeviceSelectDrawer(nullptr), 0);
}

// The kept drawing: 40 x 20 mm of red with a blue top-left quarter.
TEST_F(PageDrawersTest, DrawingIsPlacedOnTheRectangleThroughTheExtension) {
  ASSERT_TRUE(WriteBytes(PreRip("drawing.zmr"), KeptDrawingBytes("sign.zmr")));
  // The target is 40 x 20 mm, the drawing's own size. Its top-left quarter is therefore x 10 to
  // 30, y -20 to -10, where the blue probe (15, -12) lies; (55, -20) is just right of the target
  // and (30, -32) just below it.
  FloatRect target{10, -30, 50, -10};
  ASSERT_EQ(DrawImbrelImage(job(), &record, &target), 1);
  Rendered band(gdc(), 0, -40, 60, 0, 2);
  ASSERT_TRUE(band.ok());
  EXPECT_TRUE(IsRgb(band.At(45, -25), kRed));
  EXPECT_TRUE(IsRgb(band.At(15, -12), kBlue));
  EXPECT_TRUE(IsEmpty(band.At(55, -20)));
  EXPECT_TRUE(IsEmpty(band.At(30, -32)));
  EXPECT_EQ(DrawLoaderImage(job(), &record, &target), 0);   // not an image of the loader host
}

// AREA 0,0,100,100 drawn into (10, -110, 110, -10): an element rectangle
// moves by (10, -110).
TEST_F(PageDrawersTest, ShufflePrintRectanglesMasksAndImages) {
  std::string folder = place.InJob("prerip");
  SaveSolid(PreRip("photo.png"), kBlue);
  SaveSolid(folder + "\\small.png", kYellow);
  // The order of elements matters. The photo covers the whole frame but is clipped to the mask,
  // which lands on (10, -60, 60, -10), so the red and white rectangles drawn earlier survive. The
  // rewind ends the clipping; without it the small image, at (70, -110, 110, -70), would not
  // appear.
  ASSERT_TRUE(WriteBytes(PreRip("sheet.shf"), Shf("0,0,100,100", "", {
                                                                           {"(Rect)", "50,50,100,100", "255,0,0"},
                                                                           {"(Rect)", "0,0,50,50", ""},
                                                                           {"(Mask)", "0,50,50,100", "0,255,0"},
                                                                           {"@photo.png", "0,0,100,100", ""},
                                                                           {"(RewindMask)", "0,0,1,1", ""},
                                                                           {"@small.png", "60,0,100,40", ""},
                                                                       })));
  FloatRect target{10, -110, 110, -10};
  ASSERT_EQ(DrawShfLayout(job(), &record, &target), 1);
  Rendered band(gdc(), 0, -120, 120, 0, 2);
  ASSERT_TRUE(band.ok());
  // Since kBlack is the marker for an empty spot, this table cannot be used to expect black ink.
  // The probe (65, -90) lies between the white rectangle, ending at x 60, and the small image,
  // starting at x 70, so only an unclipped photo could reach it.
  struct Probe {
    float x, y;
    COLORREF colour;   // kBlack here: nothing drawn
  } probes[] = {
      {85, -35, kRed},     // the red rectangle; the photo is masked off there
      {35, -35, kBlue},    // the photo inside the mask, over the mask's green fill
      {35, -85, kWhite},   // a rectangle without COLOR is white
      {90, -90, kYellow},  // after the rewind: not clipped
      {65, -90, kBlack},
      {5, -50, kBlack},
  };
  for (const Probe &p : probes) {
    SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
    GdcPixel seen = band.At(p.x, p.y);
    if (p.colour == kBlack)
      EXPECT_TRUE(IsEmpty(seen)) << Describe(seen);
    else
      EXPECT_TRUE(IsRgb(seen, p.colour)) << Describe(seen);
  }
  // The mask's own colour shows where the photo does not reach.
  jGdcClear(gdc());
  // The image now covers just the 10 x 10 mm at the mask's top-left corner, (10, -20, 20, -10),
  // leaving (35, -35) to the mask's fill.
  ASSERT_TRUE(WriteBytes(PreRip("sheet.shf"), Shf("0,0,100,100", "", {{"(Mask)", "0,50,50,100", "0,255,0"},
                                                                       {"@small.png", "0,90,10,100", ""}})));
  ASSERT_EQ(DrawShfLayout(job(), &record, &target), 1);
  Rendered masked(gdc(), 0, -120, 120, 0, 2);
  EXPECT_TRUE(IsRgb(masked.At(15, -15), kYellow));
  EXPECT_TRUE(IsRgb(masked.At(35, -35), kGreen));
}

TEST_F(PageDrawersTest, ShufflePrintMirroredForAJobWithReverse) {
  ASSERT_TRUE(WriteBytes(PreRip("sheet.shf"), Shf("0,0,100,100", "", {{"(Rect)", "0,0,50,100", "255,0,0"}})));
  FloatRect target{10, -110, 110, -10};
  // The red half lies at x 10 to 60 unmirrored and at 60 to 110 mirrored. REV alone swaps the
  // halves; with ROTATE also set, red is expected on the left again. The rectangle fills the full
  // height, so the probes tell left from right only.
  struct Case {
    int32_t rev, rotate;
    float red, empty;
  } cases[] = {{0, 0, 35, 85}, {1, 0, 85, 35}, {1, 1, 35, 85}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "REV " << c.rev << " ROTATE " << c.rotate);
    layout().REV = c.rev;
    layout().ROTATE = c.rotate;
    // Without clearing, the red half of the previous case would still fill the spot that must now
    // be empty.
    jGdcClear(gdc());
    ASSERT_EQ(DrawShfLayout(job(), &record, &target), 1);
    Rendered band(gdc(), 0, -120, 120, 0, 2);
    EXPECT_TRUE(IsRgb(band.At(c.red, -60), kRed));
    EXPECT_TRUE(IsEmpty(band.At(c.empty, -60)));
  }
}

TEST_F(PageDrawersTest, ShufflePrintFilesThatDrawNothing) {
  SaveSolid(PreRip("photo.png"), kBlue);
  // This file really exists, so the cases naming it are refused for where it lies and not because
  // it is missing.
  SaveSolid(place.InHot("outside.png"), kBlue);
  std::string inside = place.InJob("prerip\\photo.png");
  // One drawn element is enough for a result of 1, even when others are skipped. A frame needs at
  // least four numbers and a width above zero; a fifth number is ignored.
  struct Case {
    const char *name;
    std::string text;
    int result;
  } cases[] = {
      {"another word in parentheses", Shf("0,0,100,100", "", {{"(Circle)", "0,0,10,10", ""}}), 0},
      {"every element without AREA", Shf("0,0,100,100", "", {{"(Rect)", "", ""}, {"@photo.png", "", ""}}), 0},
      {"no element with NAME", Shf("0,0,100,100", "", {{"", "0,0,10,10", ""}}), 0},
      {"a frame of three numbers", Shf("0,0,100", "", {{"(Rect)", "0,0,10,10", ""}}), 0},
      {"an empty frame", Shf("0,0,0,100", "", {{"(Rect)", "0,0,10,10", ""}}), 0},
      {"a missing image", Shf("0,0,100,100", "", {{"@gone.png", "0,0,10,10", ""}}), 0},
      {"a name leading out of the folder", Shf("0,0,100,100", "", {{"@..\\..\\outside.png", "0,0,10,10", ""}}), 0},
      {"a full path outside the job folder", Shf("0,0,100,100", "", {{place.InHot("outside.png"), "0,0,10,10", ""}}),
       0},
      {"a full path inside the job folder", Shf("0,0,100,100", "", {{inside, "0,0,10,10", ""}}), 1},
      {"skipped and drawn elements", Shf("0,0,100,100", "", {{"(Rect)", "", ""}, {"(Rect)", "0,0,10,10", ""}}), 1},
      {"a short AREA is skipped", Shf("0,0,100,100", "", {{"(Rect)", "0,0,10", ""}, {"(Rect)", "0,0,1,1", ""}}), 1},
      {"a frame of five numbers", Shf("0,0,100,100,7", "", {{"(Rect)", "0,0,10,10", ""}}), 1},
  };
  FloatRect target{0, -100, 100, 0};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteBytes(PreRip("sheet.shf"), c.text));
    jGdcClear(gdc());
    EXPECT_EQ(DrawShfLayout(job(), &record, &target), c.result);
  }
  // The last case left a drawable sheet behind, so these zeros come from the null record and from
  // the wrong kind of layout.
  EXPECT_EQ(DrawShfLayout(job(), nullptr, &target), 0);
  EXPECT_EQ(DrawMafLayout(job(), &record, &target), 0);   // not a multi-alignment file
}

// A layout as the nesting editor writes it: upright, turned and a page of a
// PDF, each element drawn upright into the box of its corners.
TEST_F(PageDrawersTest, MultiAlignmentFromTheNestingEditor) {
  std::string layoutFile = PreRip("sheet.maf"), folder = place.InJob("prerip");
  SavePicture(folder + "\\left.png", 20, 20, kBlue, kRed);
  SavePicture(folder + "\\turned.png", 20, 20, kBlue, kRed);
  ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\testdata\\compose\\pages_rgb.pdf").c_str(),
                        (folder + "\\pages.pdf").c_str(), FALSE));
  // The corners name where the image's own corners go, here with its top edge down the sheet's
  // right side. Their box is x 60 to 100, y 0 to 50.
  MafPlacement turned = {};
  strcpy(turned.file, "@turned.png");
  turned.lt[0] = 100, turned.lt[1] = 50;   // its top-left corner at the sheet's top right
  turned.rt[0] = 100, turned.rt[1] = 0;
  turned.lb[0] = 60, turned.lb[1] = 50;
  turned.rb[0] = 60, turned.rb[1] = 0;
  turned.page = 1;
  MafPlacement placements[3] = {Upright("@left.png", 0, 0, 50, 50), turned, Upright("@pages.pdf", 50, 0, 60, 50, 3)};
  const float paper[4] = {0, 0, 100, 50};
  ASSERT_EQ(MafWriteLayout(layoutFile.c_str(), paper, placements, 3, NULL), 1);
  FloatRect target{0, -50, 100, 0};
  ASSERT_EQ(DrawMafLayout(job(), &record, &target), 1);
  Rendered band(gdc(), 0, -50, 100, 0, 2);
  ASSERT_TRUE(band.ok());
  // The sheet moves by (0, -50) into the target. Red at (65, -5) proves the turned element is
  // drawn upright: if the image were rotated to its corners, its red quarter would be at x 80 to
  // 100 instead. The probe at x 55 falls in the PDF page's strip.
  struct Probe {
    float x, y;
    COLORREF colour;
  } probes[] = {{10, -10, kRed}, {40, -40, kBlue}, {65, -5, kRed}, {95, -45, kBlue}, {55, -25, kBlue}};
  for (const Probe &p : probes) {
    SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
    EXPECT_TRUE(IsRgb(band.At(p.x, p.y), p.colour, 40)) << Describe(band.At(p.x, p.y));
  }
}

TEST_F(PageDrawersTest, MultiAlignmentFilesThatDrawNothing) {
  std::string path = PreRip("sheet.maf"), folder = place.InJob("prerip");
  SaveSolid(folder + "\\a.png", kRed);
  // This placement is complete; its corner is removed from the written text later.
  MafPlacement lacking = Upright("@a.png", 0, 0, 10, 10);
  const float paper[4] = {0, 0, 100, 50}, flat[4] = {0, 0, 0, 50};
  FloatRect target{0, -50, 100, 0};
  struct Case {
    const char *name;
    const float *paper;
    MafPlacement placement;
    bool dropCorner;
    int result;
  } cases[] = {
      {"drawn", paper, Upright("@a.png", 0, 0, 10, 10), false, 1},
      {"an element without a corner", paper, lacking, true, 0},
      {"a name leading out of the folder", paper, Upright("@..\\a.png", 0, 0, 10, 10), false, 0},
      {"a missing image", paper, Upright("@gone.png", 0, 0, 10, 10), false, 0},
      {"an empty sheet", flat, Upright("@a.png", 0, 0, 10, 10), false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Writing must succeed in every case, even for a sheet of zero width or a missing image, so a
    // 0 below is the drawer's own refusal.
    ASSERT_EQ(MafWriteLayout(path.c_str(), c.paper, &c.placement, 1, NULL), 1);
    if (c.dropCorner) {
      std::string text = ReadBytes(path);
      size_t at = text.find("        RBY = ");
      ASSERT_NE(at, std::string::npos);
      // The erased length runs through the line feed, taking out the whole RBY line and leaving
      // its neighbours intact. The check before it matters because erasing at npos would throw.
      text.erase(at, text.find('\n', at) + 1 - at);
      ASSERT_TRUE(WriteBytes(path, text));
    }
    EXPECT_EQ(DrawMafLayout(job(), &record, &target), c.result);
  }
}

}  // namespace
