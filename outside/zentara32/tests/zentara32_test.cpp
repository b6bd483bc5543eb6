// The interpreter library: pages rendered by Ghostscript reach the callbacks
// row by row, equal to what gs renders directly; stop answers, damaged files
// and files that try to touch other files.
#include "zentara32.h"
#include "gs_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// One delivered page. The rows lie back to back in data, so row r starts at r * bytesPerRow, and
// rows is both the count so far and the next row number expected.
struct Page {
  int width = 0, height = 0, bytesPerRow = 0, xDpi = 0, yDpi = 0, bits = 0;
  std::vector<uint8_t> data;
  int rows = 0;
};

// The callbacks' user record: the fields set before a run steer the answers, the others collect
// what arrived. ends counts the end() calls, so a test can tell a missing call from a repeated
// one.
struct Capture {
  std::vector<Page> pages;
  int stopAtSize = 0;      // answer 1 to this size call (1-based), 0 never
  int stopAtRow = -1;      // answer 1 at this row
  int slowAtRow = -1;      // wait a moment at this row of the first page
  int ends = 0;
};

int OnSize(void *user, int w, int h, int bpr, int xDpi, int yDpi, int bits) {
  Capture *c = static_cast<Capture *>(user);
  Page page;
  page.width = w, page.height = h, page.bytesPerRow = bpr, page.xDpi = xDpi, page.yDpi = yDpi, page.bits = bits;
  c->pages.push_back(page);
  // The page is stored before the count is compared, so stopAtSize = 1 stops at the first page and
  // still leaves that page in the capture, without rows.
  return (int)c->pages.size() == c->stopAtSize ? 1 : 0;
}

// Needs a size() call before it, since the row goes to the page added last.
int OnRow(void *user, int row, const unsigned char *bytes) {
  Capture *c = static_cast<Capture *>(user);
  Page &page = c->pages.back();
  // Comparing with the count so far catches gaps, repeats and rows out of order in one check.
  EXPECT_EQ(row, page.rows);
  if (row == c->slowAtRow && c->pages.size() == 1) Sleep(1500);
  // The bytes are copied because the library reads later rows into the same buffer.
  page.data.insert(page.data.end(), bytes, bytes + page.bytesPerRow);
  ++page.rows;
  return row == c->stopAtRow ? 1 : 0;
}

int OnEnd(void *user) {
  ++static_cast<Capture *>(user)->ends;
  return 0;
}

// Runs the library on switches and a file. args is taken by value because argv points into its
// strings, which must stay alive and writable during the call.
int Rasterize(std::vector<std::string> args, Capture *capture) {
  std::vector<char *> argv;
  // The name goes in before any pointer is taken, since inserting moves the strings. The library
  // starts reading at argv[1], so without it the first switch would be lost.
  args.insert(args.begin(), "Zentara32.dll");
  for (std::string &a : args) argv.push_back(&a[0]);
  GsRasterCallbacks callbacks = {capture, OnSize, OnRow, OnEnd};
  return gsapi_rasterize((int)argv.size(), argv.data(), &callbacks);
}

// A 40 x 30 point page: red left half, blue lower right quarter, the upper right left white, and
// black text. Unequal areas make a flipped or mirrored image show up.
const char kRgbEps[] =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 40 30\n"
    "1 0 0 setrgbcolor 0 0 20 30 rectfill 0 0.5 1 setrgbcolor 20 0 20 15 rectfill\n"
    "/Helvetica findfont 12 scalefont setfont 0 setgray 2 18 moveto (Ab) show showpage\n";

// The lower half is a mix of all four inks, the upper left quarter is pure K and the rest has no
// ink.
const char kCmykPs[] =
    "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 30 20\n<< /PageSize [30 20] >> setpagedevice\n"
    "0.2 0.4 0.6 0.1 setcmykcolor 0 0 30 10 rectfill 0 0 0 1 setcmykcolor 0 10 15 10 rectfill showpage\n";

// Two pages of different colours and sizes.
const char kTwoPagePs[] =
    "%!PS\n<< /PageSize [40 20] >> setpagedevice 0 0 1 setrgbcolor 0 0 40 20 rectfill showpage\n"
    "<< /PageSize [20 40] >> setpagedevice 0 1 0 setrgbcolor 0 0 10 40 rectfill showpage\n";

// A new fixture object is made for each test, so each one works in its own PrivateFolder member.
class ZentaraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!UnixIsWine()) GTEST_SKIP() << "the tests drive Debian's gs under Wine";
    ASSERT_TRUE(folder.Ok());
  }

  std::string Write(const char *name, const std::string &text) { return WriteTestFile(folder, name, text); }

  // gs's own rendering of each page of a file.
  std::vector<std::vector<uint8_t>> Reference(const std::string &path, std::vector<std::string> switches,
                                              const char *device, size_t pixelBytes) {
    return GsPages(folder, path, switches, device, pixelBytes);
  }

  PrivateFolder folder;
};

TEST_F(ZentaraTest, RgbRowsMatchGhostscriptInEveryPixelOrder) {
  std::string eps = Write("page.eps", kRgbEps);
  std::vector<std::string> switches = {"-dEPSCrop", "-r144x72", "-dTextAlphaBits=4 -dGraphicsAlphaBits=4"};
  // 40 x 30 points at 144 x 72 dpi give 80 x 30 pixels of 3 bytes. at() throws if gs gave no page,
  // where [] would read past an empty vector.
  std::vector<uint8_t> ref = Reference(eps, switches, "ppmraw", 80 * 30 * 3).at(0);
  struct Case {
    const char *device;
    bool swapped;
  } cases[] = {{"-sDEVICE=kbmprgb", true}, {"-sDEVICE=ktifrgb", false}, {"-sDEVICE=kbitrgb", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.device);
    Capture capture;
    // Elements with two switches check the splitting at blanks. -sOutputDir is accepted but not
    // passed on to gs, as the library drops each -s switch other than the device.
    std::vector<std::string> args = {"-dNOPAUSE", "-dSAFER", "-dEPSCrop", "-dTextAlphaBits=4 -dGraphicsAlphaBits=4",
                                     "-dFirstPage=1 -dLastPage=1", "-r144x72", c.device, "-sOutputDir=C:\\x", eps};
    ASSERT_EQ(Rasterize(args, &capture), ZENTARA_OK);
    ASSERT_EQ(capture.pages.size(), 1u);
    const Page &page = capture.pages[0];
    EXPECT_EQ(page.width, 80);
    EXPECT_EQ(page.height, 30);
    EXPECT_EQ(page.bytesPerRow, 240);
    EXPECT_EQ(page.xDpi, 144);
    EXPECT_EQ(page.yDpi, 72);
    EXPECT_EQ(page.bits, 24);
    EXPECT_EQ(page.rows, 30);
    EXPECT_EQ(capture.ends, 1);
    std::vector<uint8_t> expected = ref;
    if (c.swapped) {
      for (size_t i = 0; i + 2 < expected.size(); i += 3) std::swap(expected[i], expected[i + 2]);
    }
    EXPECT_EQ(page.data, expected);
    // The left half is red, in the device's order.
    const uint8_t *first = page.data.data() + 29 * 240;
    // Row 29 is the bottom one, as rows come from the top while PostScript counts y upwards. Red
    // is byte 0 in R,G,B order and byte 2 in B,G,R order.
    EXPECT_EQ(first[c.swapped ? 2 : 0], 255);
    EXPECT_EQ(first[1], 0);
  }
}

TEST_F(ZentaraTest, CmykRowsMatchGhostscript) {
  std::string ps = Write("cmyk.ps", kCmykPs);
  std::vector<uint8_t> ref = Reference(ps, {"-r72"}, "pamcmyk32", 30 * 20 * 4).at(0);
  Capture capture;
  ASSERT_EQ(Rasterize({"-r72", "-sDEVICE=kbmpcmyk", ps}, &capture), ZENTARA_OK);
  ASSERT_EQ(capture.pages.size(), 1u);
  const Page &page = capture.pages[0];
  EXPECT_EQ(page.bits, 32);
  EXPECT_EQ(page.bytesPerRow, 120);
  EXPECT_EQ(page.data, ref);
  // The bottom band's ink: C 0.2, M 0.4, Y 0.6, K 0.1.
  const uint8_t *px = page.data.data() + 19 * 120;
  // The inks scaled to 255: 0.2 gives 51, 0.4 gives 102, 0.6 gives 153 and 0.1 gives 25.5, hence
  // the tolerance of 1.
  EXPECT_NEAR(px[0], 51, 1);
  EXPECT_NEAR(px[1], 102, 1);
  EXPECT_NEAR(px[2], 153, 1);
  EXPECT_NEAR(px[3], 26, 1);
}

TEST_F(ZentaraTest, PageChosenFromPdfWrittenByPdfwrite) {
  std::string ps = Write("two.ps", kTwoPagePs);
  ASSERT_EQ(RunGs(folder, {"-sDEVICE=pdfwrite", "-sOutputFile=two.pdf"}, ps), 0);
  std::string pdf = folder.File("two.pdf");
  // One size serves both pages: 40 x 20 and 20 x 40 pixels each take 2400 bytes.
  std::vector<std::vector<uint8_t>> ref = Reference(pdf, {"-r72"}, "ppmraw", 20 * 40 * 3);
  ASSERT_EQ(ref.size(), 2u);
  Capture capture;
  ASSERT_EQ(Rasterize({"-dFirstPage=2 -dLastPage=2", "-r72", "-sDEVICE=ktifrgb", pdf}, &capture), ZENTARA_OK);
  ASSERT_EQ(capture.pages.size(), 1u);
  EXPECT_EQ(capture.pages[0].width, 20);
  EXPECT_EQ(capture.pages[0].height, 40);
  EXPECT_EQ(capture.pages[0].data, ref[1]);
  // Both pages, in order, when no page is chosen.
  Capture all;
  ASSERT_EQ(Rasterize({"-r72", "-sDEVICE=ktifrgb", pdf}, &all), ZENTARA_OK);
  ASSERT_EQ(all.pages.size(), 2u);
  EXPECT_EQ(all.pages[0].width, 40);
}

TEST_F(ZentaraTest, StopAnswersEndTheDelivery) {
  std::string ps = Write("two.ps", kTwoPagePs);
  Capture atSize;
  atSize.stopAtSize = 1;
  // A stop by callback counts as success: the library returns ZENTARA_OK before it looks at the
  // exit status of the gs it has just ended.
  EXPECT_EQ(Rasterize({"-r72", "-sDEVICE=kbmprgb", ps}, &atSize), ZENTARA_OK);
  EXPECT_EQ(atSize.pages.size(), 1u);
  EXPECT_EQ(atSize.pages[0].rows, 0);
  EXPECT_EQ(atSize.ends, 1);
  Capture atRow;
  atRow.stopAtRow = 3;
  EXPECT_EQ(Rasterize({"-r72", "-sDEVICE=kbmprgb", ps}, &atRow), ZENTARA_OK);
  ASSERT_EQ(atRow.pages.size(), 1u);
  // The row that answers 1 has already been stored, so rows 0 to 3 make 4.
  EXPECT_EQ(atRow.pages[0].rows, 4);
  EXPECT_EQ(atRow.ends, 1);
}

// A file that loops for ever: a stop from another thread ends the
// interpreter at once, and the call fails soon after.
TEST_F(ZentaraTest, StopEndsAnInterpreterThatNeverFinishes) {
  // The program never reaches showpage, so no callback is called that could stop it; only
  // gsapi_rasterize_stop or the time limit can.
  std::string ps = Write("endless.ps", "%!PS\n{ 1 pop } loop\n");
  Capture capture;
  int result = 0;
  std::vector<std::string> args = {"Zentara32.dll", "-r72", "-sDEVICE=kbmprgb", ps};
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(&a[0]);
  // The record is made here and not through Rasterize, because a stop finds its run by the
  // record's address.
  GsRasterCallbacks callbacks = {&capture, OnSize, OnRow, OnEnd};
  std::thread run([&] { result = gsapi_rasterize((int)argv.size(), argv.data(), &callbacks); });
  // Gives the thread time to register its run and start gs; a stop before the registration would
  // find nothing and answer 0.
  Sleep(1000);
  ULONGLONG stopped = GetTickCount64();
  EXPECT_EQ(gsapi_rasterize_stop(&callbacks), 1);
  run.join();
  // Far below the library's limit of 600 seconds, so passing means that the stop ended gs and not
  // the time limit.
  EXPECT_LT(GetTickCount64() - stopped, 10000u);
  EXPECT_EQ(result, ZENTARA_E_STOPPED);
  EXPECT_TRUE(capture.pages.empty());
  EXPECT_EQ(capture.ends, 1);
  // The interpreter process is gone.
  EXPECT_FALSE(ProcessRunsOn(folder, ps));
  // No run: nothing to stop.
  EXPECT_EQ(gsapi_rasterize_stop(&callbacks), 0);
  EXPECT_EQ(gsapi_rasterize_stop(NULL), 0);
}

// Two pages of 6.5 MB each at 600 dpi, every pixel different: more than
// the library reads ahead of a caller.
std::string GradientPages() {
  // 216 x 144 points at 600 dpi are 1800 x 1200 pixels, or 6,480,000 bytes a page, against a
  // read-ahead ring of 4,194,304.
  std::string ps = "%!PS\n<< /PageSize [216 144] >> setpagedevice\n";
  for (const char *blue : {"0.2", "0.8"}) {
    ps += std::string("0 1 143 { /y exch def 0 1 215 { /x exch def x 216 div y 144 div ") + blue +
          " setrgbcolor x y 1 1 rectfill } for } for showpage\n";
  }
  return ps;
}

// A caller slow at the first row lets the library read far ahead: the
// pages still arrive whole and in order, and a stop after that ends the
// interpreter at once.
TEST_F(ZentaraTest, PagesLongerThanTheReadAheadArriveWholeAndStop) {
  std::string ps = Write("gradient.ps", GradientPages());
  const int w = 1800, h = 1200;
  std::vector<std::vector<uint8_t>> ref = Reference(ps, {"-r600"}, "ppmraw", (size_t)w * h * 3);
  ASSERT_EQ(ref.size(), 2u);
  Capture slow;
  // While row 0 sleeps, the ring can fill up and hold gs back. The two pages together are about
  // three times its size, so the read and write positions wrap round several times.
  slow.slowAtRow = 0;
  ASSERT_EQ(Rasterize({"-r600", "-sDEVICE=ktifrgb", ps}, &slow), ZENTARA_OK);
  ASSERT_EQ(slow.pages.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(slow.pages[i].width, w);
    EXPECT_EQ(slow.pages[i].height, h);
    EXPECT_TRUE(slow.pages[i].data == ref[i]);
  }
  Capture stopped;
  stopped.slowAtRow = 0;
  // Row 1000 lies inside a block of 64 rows (960 to 1023), so the stop must also hold back rows
  // that were already read.
  stopped.stopAtRow = 1000;
  ULONGLONG start = GetTickCount64();
  EXPECT_EQ(Rasterize({"-r600", "-sDEVICE=ktifrgb", ps}, &stopped), ZENTARA_OK);
  // Includes the wait of 1.5 seconds at row 0.
  EXPECT_LT(GetTickCount64() - start, 15000u);
  ASSERT_EQ(stopped.pages.size(), 1u);
  EXPECT_EQ(stopped.pages[0].rows, 1001);
  EXPECT_EQ(stopped.ends, 1);
  EXPECT_FALSE(ProcessRunsOn(folder, ps));
}

TEST_F(ZentaraTest, BadArgumentsAndDamagedFiles) {
  std::string ps = Write("ok.ps", kTwoPagePs);
  // The first three cases are refused before gs starts. The last two reach it, and either a
  // failing exit status or a run without a page gives ZENTARA_E_RENDER.
  struct Case {
    const char *name;
    std::vector<std::string> args;
    int expected;
  } cases[] = {
      {"no file", {"-r72", "-sDEVICE=kbmprgb"}, ZENTARA_E_ARGUMENT},
      {"missing file", {"-sDEVICE=kbmprgb", folder.File("none.ps")}, ZENTARA_E_ARGUMENT},
      {"unknown device", {"-sDEVICE=kbmpgray", ps}, ZENTARA_E_ARGUMENT},
      {"garbage", {"-sDEVICE=kbmprgb", Write("bad.ps", "%!PS\n1 0 add moveto } { [[[ showpage\n")},
       ZENTARA_E_RENDER},
      {"truncated pdf", {"-sDEVICE=kbmprgb", Write("bad.pdf", "%PDF-1.4\n1 0 obj << /Type /Catalog")},
       ZENTARA_E_RENDER},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Capture capture;
    EXPECT_EQ(Rasterize(c.args, &capture), c.expected);
    EXPECT_TRUE(capture.pages.empty());
    // Once the callback record is complete, end() comes exactly once, even when the arguments are
    // refused.
    EXPECT_EQ(capture.ends, 1);
  }
  GsRasterCallbacks none = {NULL, NULL, NULL, NULL};
  // The file exists and the count is right, so only the callback record can be the reason for the
  // refusal.
  char *argv[] = {(char *)"x", &ps[0]};
  EXPECT_EQ(gsapi_rasterize(2, argv, &none), ZENTARA_E_ARGUMENT);
  EXPECT_EQ(gsapi_rasterize(2, argv, NULL), ZENTARA_E_ARGUMENT);
}

// The library accepts both switches without an error but does not pass them on, and puts -dSAFER
// in front of the arguments itself. The file operators then fail, which ends gs with an error
// before showpage.
TEST_F(ZentaraTest, FilesOutsideCannotBeTouchedEvenWhenSafetyIsSwitchedOff) {
  std::string victim = Write("victim.txt", "keep me");
  std::string unixVictim;
  ASSERT_TRUE(UnixPathOf(victim.c_str(), &unixVictim));
  // The path inside the PostScript text must be the Unix one, since Debian's gs opens it.
  std::string hostile = "%!PS\n(" + unixVictim + ") deletefile\n(" + unixVictim +
                        ") (w) file dup (gone) writestring closefile\n0 0 10 10 rectfill showpage\n";
  std::string reader = "%!PS\n(" + unixVictim + ") (r) file 100 string readstring pop print\nshowpage\n";
  for (const std::string &text : {hostile, reader}) {
    std::string ps = Write("hostile.ps", text);
    Capture capture;
    EXPECT_EQ(Rasterize({"-dNOSAFER", "-dDELAYSAFER", "-r72", "-sDEVICE=kbmprgb", ps}, &capture), ZENTARA_E_RENDER);
    EXPECT_TRUE(capture.pages.empty());
  }
  // A deleted file would read as an empty string and an overwritten one as other text, so one
  // comparison covers both.
  EXPECT_EQ(ReadWholeFile(victim), "keep me");
}

}  // namespace
