// Layout files become jobs: shuffle print files and multi-alignment files
// written from the format's own examples are read, drawn and copied with
// their images; images of the same name stay apart; layouts that name
// files outside their folder, images that are missing, or too many
// elements are refused and touch nothing outside the job folder; the job
// copy of a multi-alignment file opens as the nesting editor reads it.
#include <gtest/gtest.h>

#include "layout_files.h"
#include "loader_test_util.h"
#include "pixorb.h"

namespace {

const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0), kWhite = RGB(255, 255, 255);

// A BMP file of one colour, as the nesting editor's thumbnail.
void SaveBmp(const std::string &path, int width, int height, COLORREF colour) {
  // The ASSERT macros return from this helper alone, so after a failure here the calling test
  // still runs on.
  uint32_t size = 0;
  uint8_t *pixels = NULL;
  void *image = BmpFileImageCreate(width, height, &size, NULL, &pixels);
  ASSERT_TRUE(image);
  // Bitmap rows are padded to a multiple of 4 bytes: 10 pixels take 30 bytes and get a stride of
  // 32, while 100 pixels take exactly 300. Leaving out the padding would shift the rows for widths
  // that are not a multiple of 4.
  size_t stride = ((size_t)width * 3 + 3) / 4 * 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t *p = pixels + y * stride + x * 3;
      // Bitmap pixels are stored blue first, the reverse of the order in which RGB() takes its
      // arguments.
      p[0] = GetBValue(colour);
      p[1] = GetGValue(colour);
      p[2] = GetRValue(colour);
    }
  ASSERT_TRUE(WriteBytes(path, std::string((const char *)image, size)));
  BmpFileImageFree(image);
}

// ---------------------------------------------------------------------
// Shuffle print files

// The NAME (or FILE) values of a layout file's elements, in order.
std::vector<std::string> ElementValues(const std::string &file, const char *top, const char *key) {
  // An empty list stands for a file that cannot be opened or listed, so a comparison with the
  // expected names fails instead of the helper crashing.
  std::vector<std::string> values;
  HREGS store = jRegsOpen(file.c_str());
  int32_t count = 0;
  if (!store || LayoutListElements(store, top, NULL, 0, &count) != LAYOUT_OK) {
    if (store) jRegsClose(store);
    return values;
  }
  // Listing takes two calls: the first, with no buffer, only counts, and the second fills one slot
  // of REGS_NAME_SLOT bytes for each element. Name i therefore starts at byte i * REGS_NAME_SLOT.
  std::vector<char> names((size_t)count * REGS_NAME_SLOT);
  LayoutListElements(store, top, names.data(), count, &count);
  for (int32_t i = 0; i < count; ++i) {
    std::string dir = std::string("\\") + top + "\\" + &names[(size_t)i * REGS_NAME_SLOT];
    // A new buffer for each element keeps the value of one from showing up under the next. The
    // list still gets one entry per element, so positions match the layout's order.
    char value[REGS_VALUE_BUFFER] = "";
    jRegsOpenDirectory(store, dir.c_str());
    jRegsGetKey(store, key, value);
    values.push_back(value);
  }
  jRegsClose(store);
  return values;
}

// Adds nothing to the fixture it derives from; it gives these tests a suite name of their own and
// a base for HostileLayoutTest.
class LayoutLoaderTest : public LoaderTest {};

TEST_F(LayoutLoaderTest, SheetAreaSetsTheThumbnailScale) {
  SaveSolid(place.InHot("tile.png"), kBlue);
  struct Case {
    // The image is given in the same coordinates as the sheet, not relative to the sheet's corner.
    // In the third case the sheet runs from 10 to 110 and from 20 to 70, so it is 100 by 50, and a
    // piece with the same four numbers fills it.
    const char *sheet, *piece;
    float width, height;
  } cases[] = {
      {"0,0,1000,500", "0,0,1000,500", 1000, 500},   // 1 pixel a millimetre
      {"0,0,100,50", "0,0,100,50", 100, 50},         // 10 pixels a millimetre
      {"10, 20, 110, 70, 99", "10,20,110,70", 100, 50},   // a fifth number is ignored
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.sheet);
    // Each case gets a job and folders of its own, so neither the files nor the job fields of the
    // previous import can satisfy the checks. The image has to be copied along because "@" names a
    // file beside the layout.
    JobPlace fresh;
    ASSERT_TRUE(fresh.ok());
    ASSERT_TRUE(CopyFileA(place.InHot("tile.png").c_str(), fresh.InHot("tile.png").c_str(), FALSE));
    std::string layout = fresh.Write("sheet.shf", Shf(c.sheet, "", {{"@tile.png", c.piece, ""}}));
    ASSERT_EQ(JobLoadSource(fresh.job(), layout.c_str(), 0), 1) << JobLoadLastFailure();
    BmpPicture thumbnail(fresh.InJob("sys\\thumbnail.bmp"));
    // The longer side comes to 1000 pixels whatever the sheet measures: 1000 mm at 1 pixel each
    // and 100 mm at 10 pixels each give the same 1000 by 500 thumbnail. Only realWidth and
    // realHeight tell the cases apart.
    EXPECT_EQ(thumbnail.width, 1000);
    EXPECT_EQ(thumbnail.height, 500);
    EXPECT_TRUE(Near(thumbnail.At(500, 250), kBlue));
    EXPECT_FLOAT_EQ(fresh.job()->realWidth, c.width);
    EXPECT_FLOAT_EQ(fresh.job()->realHeight, c.height);
    EXPECT_EQ(fresh.job()->dpiX, 0);
    EXPECT_STREQ(fresh.job()->sourceFile, "sheet.shf");
    // The size is compared with the layout's copy in the job folder, not with the source, because
    // the import may rewrite image names in the copy and so change its length.
    EXPECT_EQ(fresh.job()->fileSize, (uint32_t)ReadBytes(fresh.InJob("sheet.shf")).size());
  }
}

TEST_F(LayoutLoaderTest, RectanglesMasksAndImagesAreDrawnInOrder) {
  SaveSolid(place.InHot("blue.png"), kBlue);
  SaveSolid(place.InHot("red.png"), kRed);
  // Sheet 0..100 x 0..50 on a green background, 10 pixels a millimetre.
  std::string layout = place.Write(
      "pieces.shf", Shf("0,0,100,50", "0,128,0",
                        {
                            {"(Rect)", "0,25,20,50", ""},          // the sheet's colour: green
                            {"(Rect)", "0,0,20,25", "255,0,0"},    // its own: red
                            {"(Mask)", "40,0,60,50", ""},          // clip to x 40..60
                            {"@blue.png", "30,0,70,50", ""},       // larger than the mask
                            {"(RewindMask)", "", ""},              // no AREA needed
                            {"@red.png", "80,0,100,50", ""},       // unclipped again
                            {"(Circle)", "", ""},                  // unknown word without AREA: skipped
                            {"", "0,0,100,50", ""},                // no NAME: skipped
                        }));
  ASSERT_EQ(JobLoadSource(job(), layout.c_str(), 0), 1) << JobLoadLastFailure();
  BmpPicture t = Thumbnail();
  ASSERT_EQ(t.width, 1000);
  ASSERT_EQ(t.height, 500);
  const COLORREF sheet = RGB(0, 128, 0);
  // Probes count pixels from the top left, while layout y grows upwards. Pixel (100, 100) is x 10,
  // y 40 and falls in the upper rectangle; (100, 400) is y 10 and falls in the red one. Blue spans
  // pixels 300 to 700 but the mask leaves 400 to 600, so 350 and 650 show the sheet. Red at 900
  // appears only if the mask was lifted.
  ExpectProbes(t, {{100, 100, sheet}, {100, 400, kRed}, {350, 250, sheet}, {500, 250, kBlue}, {650, 250, sheet},
                   {900, 250, kRed}, {750, 250, sheet}});
  EXPECT_EQ(FolderNames(place.folder()), (std::vector<std::string>{"blue.png", "pieces.shf", "red.png", "sys"}));
}

TEST_F(LayoutLoaderTest, OneImageShownTwiceIsLoadedAndCopiedOnce) {
  SavePicture(place.InHot("logo.png"), 40, 20, kGreen, kRed);
  std::string logo = place.InHot("logo.png");
  // The same file is named once by "@" and once by its full path. The two have to be recognised as
  // one image by where they lead, not by their spelling.
  std::string layout =
      place.Write("twice.shf", Shf("0,0,100,50", "", {{"@logo.png", "0,0,50,50", ""}, {logo, "50,0,100,50", ""}}));
  ASSERT_EQ(JobLoadShufflePrint(job(), layout.c_str(), 0), 1) << JobLoadLastFailure();
  EXPECT_EQ(FolderNames(place.folder()), (std::vector<std::string>{"logo.png", "sys", "twice.shf"}));
  // Both spellings end as the same "@" name. Had the full path been taken for a second image, the
  // second entry would be "@logo_2.png".
  EXPECT_EQ(ElementValues(place.InJob("twice.shf"), SHF_DIRECTORY, "NAME"),
            (std::vector<std::string>{"@logo.png", "@logo.png"}));
  BmpPicture t = Thumbnail();
  // The picture's top-left corner is red and the rest green. The second placement starts 500
  // pixels further right, so 50 and 550 are the same spot in the two drawings.
  EXPECT_TRUE(Near(t.At(50, 50), kRed));
  EXPECT_TRUE(Near(t.At(550, 50), kRed));
  EXPECT_TRUE(Near(t.At(400, 400), kGreen));
}

TEST_F(LayoutLoaderTest, ImagesOfOneNameFromTwoFoldersStayApart) {
  for (const char *sub : {"\\a", "\\b", "\\c"}) CreateDirectoryA((place.hot() + sub).c_str(), NULL);
  SaveSolid(place.hot() + "\\a\\logo.png", kRed);
  SaveSolid(place.hot() + "\\b\\logo.png", kBlue);
  // Windows compares file names without regard to case, so LOGO.png would overwrite logo.png in
  // the job folder if the two were treated as different names.
  SaveSolid(place.hot() + "\\c\\LOGO.png", kGreen);
  SaveSolid(place.InHot("logo_2.png"), kWhite);
  std::string layout = place.Write("apart.shf", Shf("0,0,100,50", "0,0,0",
                                                    {{place.hot() + "\\a\\logo.png", "0,0,25,50", ""},
                                                     {place.hot() + "\\b\\logo.png", "25,0,50,50", ""},
                                                     {"@logo_2.png", "50,0,75,50", ""},
                                                     {place.hot() + "\\c\\LOGO.png", "75,0,100,50", ""}}));
  ASSERT_EQ(JobLoadShufflePrint(job(), layout.c_str(), 0), 1) << JobLoadLastFailure();
  std::string copy = place.InJob("apart.shf");
  std::vector<std::string> names = ElementValues(copy, SHF_DIRECTORY, "NAME");
  // Names are given out in element order. The first logo.png keeps its name and the second becomes
  // logo_2.png. That name is then taken when the real logo_2.png arrives, so it becomes
  // logo_2_2.png. LOGO.png finds both logo and logo_2 in use, ignoring case, and gets the number 3
  // with its own capitals kept.
  ASSERT_EQ(names, (std::vector<std::string>{"@logo.png", "@logo_2.png", "@logo_2_2.png", "@LOGO_3.png"}));
  // Each name in the job copy leads to the image that its element placed.
  const char *sources[] = {"\\a\\logo.png", "\\b\\logo.png", "\\logo_2.png", "\\c\\LOGO.png"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(names[i]);
    // substr(1) drops the "@". The four images have different colours and hence different bytes,
    // so two names swapped in the copy would be noticed here. The size check above is fatal, which
    // keeps the index within the list.
    EXPECT_EQ(ReadBytes(place.InJob(names[i].substr(1))), ReadBytes(place.hot() + sources[i]));
  }
  BmpPicture t = Thumbnail();
  EXPECT_TRUE(Near(t.At(100, 250), kRed));
  EXPECT_TRUE(Near(t.At(350, 250), kBlue));
  EXPECT_TRUE(Near(t.At(600, 250), kWhite));
  EXPECT_TRUE(Near(t.At(850, 250), kGreen));
}

TEST_F(LayoutLoaderTest, ShufflePrintFilesThatCannotBeImported) {
  SaveSolid(place.InHot("tile.png"), kBlue);
  // Some cases sit close to accepted layouts. "(Circle)" without an AREA is merely skipped in the
  // drawing test, but with an AREA it is refused. The last case names the layout itself as its
  // image: the file exists, so the name and existence checks pass and the import fails only when
  // it comes to drawing.
  struct Case {
    const char *name;
    std::string text;
    int32_t failure;
  } cases[] = {
      {"only rectangles and masks", Shf("0,0,100,50", "", {{"(Rect)", "0,0,10,10", ""}, {"(Mask)", "0,0,5,5", ""}}),
       JOB_LOAD_NO_ELEMENTS},
      {"unknown word with an area", Shf("0,0,100,50", "", {{"@tile.png", "0,0,10,10", ""}, {"(Circle)", "0,0,5,5", ""}}),
       JOB_LOAD_BAD_ELEMENT},
      {"no elements", Shf("0,0,100,50", "", {}), JOB_LOAD_NO_ELEMENTS},
      {"sheet without area", StoreText({"<SHUFFLE_PRINT>", "    <P>", "        NAME = @tile.png",
                                        "        AREA = 0,0,1,1", "    </P>", "</SHUFFLE_PRINT>"}),
       JOB_LOAD_BAD_SHEET},
      {"degenerate sheet", Shf("0,0,100,0", "", {{"@tile.png", "0,0,10,10", ""}}), JOB_LOAD_BAD_SHEET},
      {"inverted sheet", Shf("100,0,0,50", "", {{"@tile.png", "0,0,10,10", ""}}), JOB_LOAD_BAD_SHEET},
      {"sheet of three numbers", Shf("0,0,100", "", {{"@tile.png", "0,0,10,10", ""}}), JOB_LOAD_BAD_SHEET},
      {"element area of three numbers", Shf("0,0,100,50", "", {{"@tile.png", "0,0,10", ""}}), JOB_LOAD_BAD_ELEMENT},
      {"colour of two numbers", Shf("0,0,100,50", "", {{"(Rect)", "0,0,10,10", "1,2"}, {"@tile.png", "0,0,9,9", ""}}),
       JOB_LOAD_BAD_ELEMENT},
      {"another kind first", StoreText({"<MULTI_ALIGNMENT>", "    PAPER = 0,0,1,1", "</MULTI_ALIGNMENT>",
                                        "<SHUFFLE_PRINT>", "    AREA = 0,0,1,1", "</SHUFFLE_PRINT>"}),
       JOB_LOAD_NOT_A_LAYOUT},
      {"an image that is no image", Shf("0,0,100,50", "", {{"@sheet.shf", "0,0,10,10", ""}}), JOB_LOAD_NOT_RENDERED},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    JobPlace fresh;
    ASSERT_TRUE(fresh.ok());
    ASSERT_TRUE(CopyFileA(place.InHot("tile.png").c_str(), fresh.InHot("tile.png").c_str(), FALSE));
    // A value set beforehand shows whether a failed import leaves the job's settings as they were;
    // it is compared again after the call.
    fresh.job()->rip.dpiX = 720;
    std::string layout = fresh.Write("sheet.shf", c.text);
    EXPECT_EQ(JobLoadSource(fresh.job(), layout.c_str(), 1), 0);
    EXPECT_EQ(JobLoadLastFailure(), c.failure);
    EXPECT_TRUE(Exists(layout));   // a move deletes the layout only after success
    EXPECT_EQ(fresh.job()->rip.dpiX, 720);
  }
  // Here the loader is called directly, with shuffle print text under a .maf name. The text has no
  // elements, which under a .shf name gives JOB_LOAD_NO_ELEMENTS, so the different code shows that
  // the file name is judged first.
  EXPECT_EQ(JobLoadShufflePrint(job(), place.Write("sheet.maf", Shf("0,0,1,1", "", {})).c_str(), 0), 0);
  EXPECT_EQ(JobLoadLastFailure(), JOB_LOAD_NOT_A_LAYOUT);
}

TEST_F(LayoutLoaderTest, ColourVoteOfTheImagesDecidesTheColourSpace) {
  SaveSolid(place.InHot("rgb.png"), kBlue);
  CopyFileA(TestData("chart_cmyk.tif").c_str(), place.InHot("cmyk.tif").c_str(), FALSE);
  struct Case {
    const char *layoutName;
    // Colour space 0 is RGB and 1 is CMYK. One RGB image gives 0 and one CMYK image gives 1. With
    // one of each there is no majority and the job keeps what it had, which is why the mixed pair
    // runs twice, once from 1 and once from 0.
    int32_t guess, before;
    std::vector<ShfElement> elements;
    int32_t after;
  } cases[] = {
      // The name asks for CMYK, every image is RGB: the vote wins.
      {"CMYK_sheet.shf", 2, 0, {{"@rgb.png", "0,0,10,10", ""}}, 0},
      {"sheet.shf", 0, 0, {{"@cmyk.tif", "0,0,10,10", ""}}, 1},
      {"sheet.shf", 0, 1, {{"@rgb.png", "0,0,10,10", ""}, {"@cmyk.tif", "10,0,20,10", ""}}, 1},   // no majority
      {"sheet.shf", 0, 0, {{"@rgb.png", "0,0,10,10", ""}, {"@cmyk.tif", "10,0,20,10", ""}}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.layoutName);
    JobPlace fresh;
    ASSERT_TRUE(fresh.ok());
    for (const char *image : {"rgb.png", "cmyk.tif"})
      ASSERT_TRUE(CopyFileA(place.InHot(image).c_str(), fresh.InHot(image).c_str(), FALSE));
    fresh.job()->rip.csGuess = c.guess;
    fresh.job()->rip.colorSpace = c.before;
    std::string layout = fresh.Write(c.layoutName, Shf("0,0,20,10", "", c.elements));
    ASSERT_EQ(JobLoadSource(fresh.job(), layout.c_str(), 0), 1) << JobLoadLastFailure();
    EXPECT_EQ(fresh.job()->rip.colorSpace, c.after);
    // The guess ends at -1 whichever way the vote goes, ties included.
    EXPECT_EQ(fresh.job()->rip.csGuess, -1);
  }
}

TEST_F(LayoutLoaderTest, MoveModeDeletesOnlyTheLayout) {
  SaveSolid(place.InHot("tile.png"), kBlue);
  std::string layout = place.Write("moved.shf", Shf("0,0,100,50", "", {{"@tile.png", "0,0,100,50", ""}}));
  // The last argument asks for a move. It applies to the layout alone: the image is copied even
  // then, so it must be found both in its old place and in the job folder.
  ASSERT_EQ(JobLoadSource(job(), layout.c_str(), 1), 1) << JobLoadLastFailure();
  EXPECT_FALSE(Exists(layout));
  EXPECT_TRUE(Exists(place.InHot("tile.png")));
  EXPECT_TRUE(Exists(place.InJob("moved.shf")));
  EXPECT_TRUE(Exists(place.InJob("tile.png")));
}

// ---------------------------------------------------------------------
// Hostile layouts: refused with the reason, nothing outside the job folder
// touched, no image brought in.

struct HostileCase {
  const char *name;
  // The text goes into NAME of a shuffle print element or FILE of a multi-alignment element, so
  // one table serves both formats and both must answer with the same failure.
  std::string value;
  int32_t failure;
};

// The table is built for a given place because some values need full paths into that test's own
// folders. Names are judged before files are looked for: "@sub\inner.png" would lead to a folder
// that does not exist below the layout's, yet the expected answer is the unsafe name, not the
// missing image. Only the last two values are well formed and simply have no file.
std::vector<HostileCase> HostileValues(const JobPlace &place) {
  return {
      {"parent steps after @", "@..\\..\\outside.png", JOB_LOAD_UNSAFE_NAME},
      {"slash steps after @", "@../outside.png", JOB_LOAD_UNSAFE_NAME},
      {"drive after @", "@" + place.root() + "\\outside.png", JOB_LOAD_UNSAFE_NAME},
      {"UNC path after @", "@\\\\server\\share\\outside.png", JOB_LOAD_UNSAFE_NAME},
      {"subfolder after @", "@sub\\inner.png", JOB_LOAD_UNSAFE_NAME},
      {"dot dot after @", "@..", JOB_LOAD_UNSAFE_NAME},
      {"relative path", "..\\..\\outside.png", JOB_LOAD_UNSAFE_NAME},
      {"path with slashes", "C:/windows/outside.png", JOB_LOAD_UNSAFE_NAME},
      {"full path ending in a folder step", place.hot() + "\\sub\\..", JOB_LOAD_UNSAFE_NAME},
      {"missing image by full path", place.root() + "\\missing.png", JOB_LOAD_IMAGE_MISSING},
      {"missing image beside", "@missing.png", JOB_LOAD_IMAGE_MISSING},
  };
}

class HostileLayoutTest : public LayoutLoaderTest {
 protected:
  void SetUp() override {
    LayoutLoaderTest::SetUp();
    CreateDirectoryA((place.hot() + "\\sub").c_str(), NULL);
    // This image really exists, so a layout that reached it would find something to load. A
    // refusal therefore comes from the name and not from a missing file.
    SaveSolid(place.root() + "\\outside.png", kRed);
    SaveSolid(place.hot() + "\\sub\\inner.png", kRed);
    SaveSolid(place.hot() + "\\sub\\good.png", kBlue);
  }
  // Imports the layout text and checks the refusal.
  void ExpectRefused(const std::string &layoutName, const std::string &text, int32_t failure) {
    JobPlace &p = place;
    std::string layout = p.hot() + "\\sub\\" + layoutName;
    ASSERT_TRUE(WriteBytes(layout, text));
    // The snapshot is taken after the layout is written, so the comparison below covers the layout
    // too. The import runs in move mode, and a refused move must not delete it.
    std::map<std::string, std::string> before = Snapshot(p.root(), p.folder());
    EXPECT_EQ(JobLoadSource(job(), layout.c_str(), 1), 0);
    EXPECT_EQ(JobLoadLastFailure(), failure);
    EXPECT_EQ(Snapshot(p.root(), p.folder()), before);
    // The layouts may also hold elements whose image is fine. Finding only sys here means that
    // nothing was copied before the refusal, not even those. It also lets one test call this
    // helper repeatedly on the same job, as no case leaves files for the next.
    EXPECT_EQ(FolderNames(p.folder()), (std::vector<std::string>{"sys"}));
    EXPECT_EQ(FolderNames(p.folder() + "\\sys"), (std::vector<std::string>{"colattr"}));
  }
};

TEST_F(HostileLayoutTest, ShufflePrintNamesThatLeadElsewhere) {
  for (const HostileCase &c : HostileValues(place)) {
    SCOPED_TRACE(c.name);
    // The good image stands first on purpose: an import that checked and copied one element at a
    // time would already have brought it in when it met the second.
    ExpectRefused("hostile.shf",
                  Shf("0,0,100,50", "", {{"@good.png", "0,0,50,50", ""}, {c.value, "50,0,100,50", ""}}), c.failure);
  }
}

// Builds a multi-alignment text in which each file is a square of 10 by 10 on the bottom edge, the
// next one 10 further right. An empty file name leaves out the FILE line, an empty paper leaves
// PAPER without numbers, and extra adds one more line to the sheet's own directory.
std::string MafText(const std::string &paper, const std::vector<std::string> &files, const std::string &extra = "") {
  std::vector<std::string> lines = {"<MULTI_ALIGNMENT>", "    PAPER = " + paper};
  if (!extra.empty()) lines.push_back("    " + extra);
  int n = 0;
  for (const std::string &file : files) {
    char dir[32];
    // The number is padded to three digits but not cut: element 1000 becomes IMAGE_1000. Names
    // thus stay different even in the layout with more than LAYOUT_MAX_ELEMENTS elements, which
    // would otherwise be refused for repeated names.
    snprintf(dir, sizeof dir, "IMAGE_%03d", n);
    double x = 10.0 * n;
    char corners[256];
    // The order must match the keys below: left top, right top, left bottom, right bottom, each as
    // x then y. Element 1 gives 10, 10, 20, 10, 10, 0, 20, 0. The two decimals matter to
    // MultiAlignmentFilesThatCannotBeImported, which searches for the exact line of RBY.
    snprintf(corners, sizeof corners, "%.2f|%.2f|%.2f|%.2f|%.2f|%.2f|%.2f|%.2f", x, 10.0, x + 10, 10.0, x, 0.0,
             x + 10, 0.0);
    std::string keys[8] = {"LTX", "LTY", "RTX", "RTY", "LBX", "LBY", "RBX", "RBY"};
    lines.push_back(std::string("    <") + dir + ">");
    if (!file.empty()) lines.push_back("        FILE = " + file);
    std::string values = corners;
    for (int k = 0; k < 8; ++k) {
      // Each round takes the text up to the next bar and keeps the rest. In the eighth round there
      // is no bar: substr with npos then returns all that is left, and values becomes empty.
      size_t bar = values.find('|');
      lines.push_back("        " + keys[k] + " = " + values.substr(0, bar));
      values = bar == std::string::npos ? "" : values.substr(bar + 1);
    }
    lines.push_back("        PAGE = 1");
    lines.push_back("        CS = -1");
    lines.push_back(std::string("    </") + dir + ">");
    ++n;
  }
  lines.push_back("</MULTI_ALIGNMENT>");
  return StoreText(lines);
}

TEST_F(HostileLayoutTest, MultiAlignmentFilesThatLeadElsewhere) {
  for (const HostileCase &c : HostileValues(place)) {
    SCOPED_TRACE(c.name);
    ExpectRefused("hostile.maf", MafText("0,0,100,50", {"@good.png", c.value}), c.failure);
  }
}

TEST_F(HostileLayoutTest, TenThousandAndOneElements) {
  // One element above the limit, all with the same good image and different directory names, so
  // that the count is the only ground for refusal. The loop for the shuffle print file reaches the
  // same count by running up to and including the limit.
  std::vector<std::string> files(LAYOUT_MAX_ELEMENTS + 1, "@good.png");
  std::string text = MafText("0,0,100,50", files);
  ExpectRefused("crowded.maf", text, JOB_LOAD_TOO_MANY_ELEMENTS);
  std::vector<std::string> lines = {"<SHUFFLE_PRINT>", "    AREA = 0,0,100,50"};
  for (int i = 0; i <= LAYOUT_MAX_ELEMENTS; ++i) {
    lines.push_back("    <E" + std::to_string(i) + ">");
    lines.push_back("        NAME = @good.png");
    lines.push_back("        AREA = 0,0,1,1");
    lines.push_back("    </E" + std::to_string(i) + ">");
  }
  lines.push_back("</SHUFFLE_PRINT>");
  ExpectRefused("crowded.shf", StoreText(lines), JOB_LOAD_TOO_MANY_ELEMENTS);
  // The limit itself is allowed.
  std::string last = place.hot() + "\\sub\\limit.maf";
  files.pop_back();
  ASSERT_TRUE(WriteBytes(last, MafText("0,0,100,50", files)));
  // At the limit only the counting call is checked, without an import of that many elements. With
  // no buffer it must report success and the full count.
  HREGS store = jRegsOpen(last.c_str());
  int32_t count = 0;
  EXPECT_EQ(LayoutListElements(store, MAF_DIRECTORY, NULL, 0, &count), LAYOUT_OK);
  EXPECT_EQ(count, LAYOUT_MAX_ELEMENTS);
  jRegsClose(store);
}

TEST_F(HostileLayoutTest, ElementDirectoriesThatCannotBeReachedByName) {
  // Elements are read by opening a path made from the listed name. A repeated name cannot tell two
  // directories apart, a backslash in a name reads as a step between directories, and 70 letters
  // do not fit a name slot, so the listed name is no longer the directory's. Images and corners
  // are valid in each case, leaving the name as the only fault.
  std::string longName(70, 'L');
  struct Case {
    const char *name;
    std::vector<std::string> directories;
  } cases[] = {
      {"repeated", {"IMAGE_000", "IMAGE_000"}},
      {"backslash", {"IMAGE_000", "A\\B"}},
      {"parent step", {"IMAGE_000", ".."}},
      {"cut to its slot", {"IMAGE_000", longName}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = {"<MULTI_ALIGNMENT>", "    PAPER = 0,0,100,50"};
    for (const std::string &d : c.directories) {
      lines.push_back("    <" + d + ">");
      for (const char *key : {"FILE = @good.png", "LTX = 0", "LTY = 10", "RTX = 10", "RTY = 10", "LBX = 0",
                              "LBY = 0", "RBX = 10", "RBY = 0"})
        lines.push_back(std::string("        ") + key);
      lines.push_back("    </" + d + ">");
    }
    lines.push_back("</MULTI_ALIGNMENT>");
    ExpectRefused("names.maf", StoreText(lines), JOB_LOAD_BAD_ELEMENT_NAME);
  }
}

// ---------------------------------------------------------------------
// Multi-alignment files

TEST_F(LayoutLoaderTest, EditorWritesTheLayoutFormat) {
  // 420.5 and 150.25 have exact binary forms, so the written text can be compared byte for byte
  // without depending on how a float is rounded.
  const float paper[4] = {0, 0, 420.5f, 297};
  // After the file come left, bottom, right and top, then the page and the colour space.
  MafPlacement placements[2] = {Upright("@a.png", 10, 20, 110, 70, 1, 0),
                                Upright("C:\\images\\b.pdf", 200, 0, 300, 150.25f, 3, 1)};
  std::string path = place.InHot("written.maf");
  ASSERT_EQ(MafWriteLayout(path.c_str(), paper, placements, 2, "@thumbnail.bmp"), 1);
  EXPECT_TRUE(MatchesGolden(ReadBytes(path), "testdata\\loaders\\written_layout.maf"));
  // Written again over an old file: the store is emptied first.
  ASSERT_EQ(MafWriteLayout(path.c_str(), paper, placements, 2, "@thumbnail.bmp"), 1);
  EXPECT_TRUE(MatchesGolden(ReadBytes(path), "testdata\\loaders\\written_layout.maf"));
  // Without a paper there is no sheet to write, and the call reports 0.
  EXPECT_EQ(MafWriteLayout(path.c_str(), NULL, placements, 2, NULL), 0);
}

TEST_F(LayoutLoaderTest, SentLayoutBringsTheEditorsThumbnailAndDrawsNothing) {
  // Images that no loader could draw: the import must not try.
  std::string first = place.Write("first.png", "not drawn"), second = place.Write("second.pdf", "not drawn either");
  std::string editorThumbnail = place.InHot("sent-thumbnail.bmp");
  SaveBmp(editorThumbnail, 200, 100, RGB(10, 20, 30));
  MafPlacement placements[2] = {Upright(first, 0, 0, 50, 50, 1, 1), Upright(second, 50, 0, 100, 50, 2, 1)};
  const float paper[4] = {0, 0, 100, 50};
  std::string layout = place.InHot("sent.maf");
  // The thumbnail is given by its full path, which is what makes the import take it over. In
  // SavedProjectGetsAThumbnailDrawnHere it is given as "@thumbnail.bmp" and the import draws its
  // own instead.
  ASSERT_EQ(MafWriteLayout(layout.c_str(), paper, placements, 2, editorThumbnail.c_str()), 1);
  // The job starts as RGB so that the 1 checked below has to come from the CS values of the
  // elements. The images cannot supply it, being plain text.
  job()->rip.colorSpace = 0;
  ASSERT_EQ(JobLoadSource(job(), layout.c_str(), 1), 1) << JobLoadLastFailure();
  // The editor's bitmap is 200 by 100, while a thumbnail drawn by the import is 1000 pixels wide,
  // so equal bytes show that it was copied and not redrawn.
  EXPECT_EQ(ReadBytes(place.InJob("sys\\thumbnail.bmp")), ReadBytes(editorThumbnail));
  EXPECT_EQ(ReadBytes(place.InJob("first.png")), "not drawn");
  EXPECT_EQ(ReadBytes(place.InJob("second.pdf")), "not drawn either");
  EXPECT_EQ(job()->rip.colorSpace, 1);   // every CS says CMYK
  EXPECT_FALSE(Exists(layout));
  EXPECT_TRUE(Exists(editorThumbnail) && Exists(first));
  EXPECT_FLOAT_EQ(job()->realWidth, 100);
  EXPECT_FLOAT_EQ(job()->realHeight, 50);
}

TEST_F(LayoutLoaderTest, JobCopyOpensInTheEditor) {
  CreateDirectoryA((place.hot() + "\\far").c_str(), NULL);
  SaveSolid(place.hot() + "\\far\\photo.png", kRed);
  SaveSolid(place.InHot("photo.png"), kBlue);
  std::string editorThumbnail = place.InHot("t.bmp");
  SaveBmp(editorThumbnail, 100, 50, kWhite);
  MafPlacement placements[3] = {Upright(place.hot() + "\\far\\photo.png", 0, 0, 50, 50),
                                Upright("@photo.png", 50, 0, 100, 50), Upright("@photo.png", 0, 0, 10, 10)};
  const float paper[4] = {0, 0, 100, 50};
  std::string layout = place.InHot("project.maf");
  ASSERT_EQ(MafWriteLayout(layout.c_str(), paper, placements, 3, editorThumbnail.c_str()), 1);
  ASSERT_EQ(JobLoadSource(job(), layout.c_str(), 0), 1) << JobLoadLastFailure();

  std::string copy = place.InJob("project.maf");
  // The source layout pointed at a bitmap in the editor's folder. The job has its thumbnail in
  // sys, and its copy of the layout must not go on naming the other one.
  EXPECT_FALSE(StoreValue(copy, "\\MULTI_ALIGNMENT", "THUMBNAIL", NULL));
  // The element order decides who keeps the name, not which image lies beside the layout: the one
  // from far comes first and stays photo.png. The one beside becomes photo_2.png, and the third
  // element, which shows the same file, shares that copy.
  EXPECT_EQ(ElementValues(copy, MAF_DIRECTORY, "FILE"),
            (std::vector<std::string>{"@photo.png", "@photo_2.png", "@photo_2.png"}));
  // What the nesting editor reads of it.
  HREGS store = jRegsOpen(copy.c_str());
  double sheet[4];
  ASSERT_EQ(MafReadPaper(store, sheet), LAYOUT_OK);
  EXPECT_EQ(sheet[2], 100);
  int32_t count = 0;
  ASSERT_EQ(LayoutListElements(store, MAF_DIRECTORY, NULL, 0, &count), LAYOUT_OK);
  std::vector<char> names((size_t)count * REGS_NAME_SLOT);
  LayoutListElements(store, MAF_DIRECTORY, names.data(), count, &count);
  for (int32_t i = 0; i < count; ++i) {
    MafPlacement p;
    ASSERT_EQ(MafReadPlacement(store, &names[(size_t)i * REGS_NAME_SLOT], &p), LAYOUT_OK);
    // Masking before comparing demands all the keys the editor needs; testing the mask for
    // non-zero would pass with a single one. Further keys do no harm.
    EXPECT_EQ(p.keys & MAF_KEYS_EDITOR, MAF_KEYS_EDITOR);
    char image[MAX_PATH];
    // The name is resolved against the job folder, as the job copy now lies there. The bytes then
    // show that each element still leads to its own picture: the first to the red one, the other
    // two to the blue one.
    ASSERT_EQ(LayoutImagePath(p.file, place.folder().c_str(), image), LAYOUT_OK);
    EXPECT_EQ(ReadBytes(image), ReadBytes(i == 0 ? place.hot() + "\\far\\photo.png" : place.InHot("photo.png")));
  }
  jRegsClose(store);
}

TEST_F(LayoutLoaderTest, SavedProjectGetsAThumbnailDrawnHere) {
  SaveSolid(place.InHot("a.png"), kRed);
  SavePicture(place.InHot("b.png"), 40, 20, kGreen, kBlue);
  // Black occurs nowhere in the expected drawing, so the probes fail if this bitmap is used as the
  // thumbnail. It must not be copied into the job folder either, as the list at the end shows.
  SaveBmp(place.InHot("thumbnail.bmp"), 100, 50, RGB(0, 0, 0));
  // b is turned a quarter clockwise: its top-left corner at the sheet's top right.
  MafPlacement turned = Upright("@b.png", 0, 0, 0, 0);
  // From left top to right top, the picture's width runs 80 mm down the sheet's right edge; from
  // left top to left bottom, its height runs 40 mm to the left. That keeps the 2 to 1 shape of the
  // 40 by 20 image. The zeros passed to Upright are all replaced.
  turned.lt[0] = 100, turned.lt[1] = 100;
  turned.rt[0] = 100, turned.rt[1] = 20;
  turned.lb[0] = 60, turned.lb[1] = 100;
  turned.rb[0] = 60, turned.rb[1] = 20;
  MafPlacement placements[3] = {Upright("@a.png", 0, 0, 40, 40), turned, Upright("@a.png", 0, 50, 40, 90)};
  const float paper[4] = {0, 0, 100, 100};
  std::string layout = place.InHot("project.maf");
  ASSERT_EQ(MafWriteLayout(layout.c_str(), paper, placements, 3, "@thumbnail.bmp"), 1);
  // The third element loses one of its eight corners: it is skipped.
  HREGS store = jRegsOpen(layout.c_str());
  ASSERT_TRUE(jRegsOpenDirectory(store, "\\MULTI_ALIGNMENT\\IMAGE_002"));
  jRegsDeleteKey(store, "RBY");
  jRegsOpenDirectory(store, "\\");
  // The import opens the file anew by its path, so the deleted key has to have reached the disk
  // before then.
  ASSERT_TRUE(jRegsFlush(store));
  jRegsClose(store);

  ASSERT_EQ(JobLoadSource(job(), layout.c_str(), 0), 1) << JobLoadLastFailure();
  BmpPicture t = Thumbnail();
  ASSERT_EQ(t.width, 1000);
  ASSERT_EQ(t.height, 1000);
  // At 10 pixels a millimetre and with y counted from the top, (200, 300) is x 20, y 70, the
  // middle of the skipped element, and must stay white. (950, 100) is x 95, y 90, within the
  // quarter of b that covers x 80 to 100 and y 60 to 100. (500, 500) lies in the gap between a,
  // which ends at 40, and b, which starts at 60.
  ExpectProbes(t,
               {
                   {200, 800, kRed},     // a
                   {200, 300, kWhite},   // the skipped element
                   {950, 100, kBlue},    // b's top-left quarter, turned to the top right
                   {650, 100, kGreen},
                   {950, 600, kGreen},
                   {500, 500, kWhite},
               },
               40);
  EXPECT_EQ(FolderNames(place.folder()), (std::vector<std::string>{"a.png", "b.png", "project.maf", "sys"}));
}

TEST_F(LayoutLoaderTest, PageOfAPdfIsDrawn) {
  CopyFileA(TestData("pages_rgb.pdf").c_str(), place.InHot("pages.pdf").c_str(), FALSE);
  // Both halves of the sheet show page 3 of one file, so the second placement has to draw the page
  // as well as the first. The probes below are the centres of the two halves: 25 mm and 75 mm
  // across, 12.5 mm down.
  MafPlacement placements[2] = {Upright("@pages.pdf", 0, 0, 50, 25, 3), Upright("@pages.pdf", 50, 0, 100, 25, 3)};
  const float paper[4] = {0, 0, 100, 25};
  std::string layout = place.InHot("pages.maf");
  // No thumbnail is named, so the import has to draw the pages itself.
  ASSERT_EQ(MafWriteLayout(layout.c_str(), paper, placements, 2, NULL), 1);
  ASSERT_EQ(JobLoadSource(job(), layout.c_str(), 0), 1) << JobLoadLastFailure();
  BmpPicture t = Thumbnail();
  EXPECT_TRUE(Near(t.At(250, 125), kBlue, 40)) << std::hex << t.At(250, 125);
  EXPECT_TRUE(Near(t.At(750, 125), kBlue, 40));
  EXPECT_EQ(job()->rip.dpiX, 360);   // put back after drawing at 180 dpi
}

TEST_F(LayoutLoaderTest, MultiAlignmentFilesThatCannotBeImported) {
  SaveSolid(place.InHot("a.png"), kRed);
  std::string seven = MafText("0,0,100,50", {"@a.png"});
  // Removes the whole line with its line ending, leaving seven of the eight corner values. If
  // MafText wrote the line differently, find would return npos and replace would throw, so the
  // test cannot go on with an unchanged text.
  seven.replace(seven.find("        RBY = 0.00\r\n"), strlen("        RBY = 0.00\r\n"), "");
  struct Case {
    const char *name;
    // An element without all its corners or without a FILE is skipped and is no error in itself.
    // These layouts have a single element, so skipping it leaves none, and that is what gets
    // refused.
    std::string text;
    int32_t failure;
  } cases[] = {
      {"degenerate paper", MafText("0,0,0,297", {"@a.png"}), JOB_LOAD_BAD_SHEET},
      {"no paper", MafText("", {"@a.png"}), JOB_LOAD_BAD_SHEET},
      {"every element lacks a corner", seven, JOB_LOAD_NO_ELEMENTS},
      {"no FILE anywhere", MafText("0,0,100,50", {""}), JOB_LOAD_NO_ELEMENTS},
      {"shuffle print named .maf", Shf("0,0,1,1", "", {{"@a.png", "0,0,1,1", ""}}), JOB_LOAD_NOT_A_LAYOUT},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    JobPlace fresh;
    ASSERT_TRUE(fresh.ok());
    ASSERT_TRUE(CopyFileA(place.InHot("a.png").c_str(), fresh.InHot("a.png").c_str(), FALSE));
    std::string layout = fresh.Write("sheet.maf", c.text);
    EXPECT_EQ(JobLoadSource(fresh.job(), layout.c_str(), 1), 0);
    EXPECT_EQ(JobLoadLastFailure(), c.failure);
    EXPECT_TRUE(Exists(layout));
  }
}

TEST_F(LayoutLoaderTest, EditorThumbnailsThatAreNotUsed) {
  SaveSolid(place.InHot("a.png"), kRed);
  SaveBmp(place.InHot("huge.bmp"), 1200, 10, RGB(0, 0, 0));
  SaveBmp(place.root() + "\\outside.bmp", 100, 50, RGB(0, 0, 0));
  // A bare name, two values with parent steps, and "@outside.bmp", which has a plain name but no
  // such file beside the layout. Unlike a bad image name, a bad thumbnail value does not stop the
  // import; the sheet is drawn instead.
  const char *values[] = {"huge.bmp", "@..\\..\\outside.bmp", "..\\outside.bmp", "@outside.bmp"};
  std::string fullHuge = place.InHot("huge.bmp");
  std::vector<std::string> cases(values, values + 4);
  cases.push_back(fullHuge);   // larger than 1000 pixels
  for (const std::string &value : cases) {
    SCOPED_TRACE(value);
    JobPlace fresh;
    ASSERT_TRUE(fresh.ok());
    ASSERT_TRUE(CopyFileA(place.InHot("a.png").c_str(), fresh.InHot("a.png").c_str(), FALSE));
    std::string layout = fresh.Write("sheet.maf", MafText("0,0,10,10", {"@a.png"}, "THUMBNAIL = " + value));
    ASSERT_EQ(JobLoadSource(fresh.job(), layout.c_str(), 0), 1) << JobLoadLastFailure();
    BmpPicture t(fresh.InJob("sys\\thumbnail.bmp"));
    // The sheet of 10 by 10 is drawn at 100 pixels a millimetre and filled by the red image. The
    // rejected bitmaps are black, so a red centre can only come from the drawing.
    EXPECT_EQ(t.width, 1000);
    EXPECT_TRUE(Near(t.At(500, 500), kRed));
    EXPECT_FALSE(StoreValue(fresh.InJob("sheet.maf"), "\\MULTI_ALIGNMENT", "THUMBNAIL", NULL));
  }
}

// ---------------------------------------------------------------------
// The shared reading of layout files

TEST(LayoutFilesTest, NumbersAndImageNames) {
  // Reading stops at the first part that is no number, and the count tells how far it got.
  // "1,2,x,4" gives 2 and does not resume at the 4, and a semicolon ends the list after one
  // number. Blanks around numbers and text behind the fourth are accepted, but "nan" is not,
  // although the C library would read it as a number.
  struct Numbers {
    const char *text;
    int read;
    double first, last;
  } numbers[] = {
      {"1,2,3,4", 4, 1, 4},   {" -1.5e1 , 2 ,3,4.25mm", 4, -15, 4.25}, {"1,2,x,4", 2, 1, 2},
      {"nan,1,2,3", 0, 0, 0}, {"", 0, 0, 0},                           {"1;2;3;4", 1, 1, 1},
  };
  for (const Numbers &n : numbers) {
    SCOPED_TRACE(n.text);
    double v[4] = {0, 0, 0, 0};
    EXPECT_EQ(LayoutReadNumbers(n.text, v, 4), n.read);
    // With nothing read there is no last number, and read - 1 would index before the array.
    if (n.read > 0) {
      EXPECT_EQ(v[0], n.first);
      EXPECT_EQ(v[n.read - 1], n.last);
    }
  }
  // After "@" only a plain file name is accepted, and it is joined to the layout's folder.
  // Otherwise the path must be complete, with drive and root or as a network share. "\img\b.png"
  // lacks the drive and "C:img.png" depends on that drive's current folder, so both could lead to
  // different files at different times; "C:\img\" names no file at all.
  struct Name {
    const char *value;
    int fault;
    const char *path;
  } names[] = {
      {"@a.png", LAYOUT_OK, "C:\\lay\\a.png"},
      {"C:\\img\\b.png", LAYOUT_OK, "C:\\img\\b.png"},
      {"\\\\host\\share\\c.png", LAYOUT_OK, "\\\\host\\share\\c.png"},
      {"@", LAYOUT_UNSAFE_NAME, ""},
      {"@.", LAYOUT_UNSAFE_NAME, ""},
      {"@a:b.png", LAYOUT_UNSAFE_NAME, ""},
      {"@a/b.png", LAYOUT_UNSAFE_NAME, ""},
      {"b.png", LAYOUT_UNSAFE_NAME, ""},
      {"\\img\\b.png", LAYOUT_UNSAFE_NAME, ""},
      {"C:img.png", LAYOUT_UNSAFE_NAME, ""},
      {"C:\\img\\", LAYOUT_UNSAFE_NAME, ""},
      // A double-byte name whose trail byte is a backslash stays one name.
      {"@\x95\x5C.png", LAYOUT_OK, "C:\\lay\\\x95\x5C.png"},
  };
  for (const Name &n : names) {
    SCOPED_TRACE(n.value);
    // The buffer is left unset on purpose of the comparison below: refused names expect an empty
    // string, so LayoutImagePath has to write one even when it fails.
    char path[MAX_PATH];
    EXPECT_EQ(LayoutImagePath(n.value, "C:\\lay", path), n.fault);
    EXPECT_STREQ(path, n.path);
  }
}

}  // namespace
