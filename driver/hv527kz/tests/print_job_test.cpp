// Pages printed as the main program prints them: drawn on a print device's
// drawing context, sent through Device to the plug-in and spooled to a
// file; the raster is decoded back into planes and each drawn patch is
// checked for the dot density its colour should give.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "driver_test_util.h"
#include "pixorb.h"
#include "print_page.h"

namespace {

const char *const kOutput = "hv527kz_print_job.prn";
struct Progress {
  int opened = 0, closed = 0, polls = 0;
  int cancelAfter = -1;  // polls answered 1 before the cancel
  std::vector<std::string> texts;
};
Progress *gProgress = nullptr;

intptr_t ProgressStart(HWND) { return ++gProgress->opened; }
void ProgressEnd(intptr_t) { ++gProgress->closed; }
int32_t ProgressStatus(intptr_t) { return gProgress->cancelAfter < 0 || gProgress->polls <= gProgress->cancelAfter; }
void ProgressSetText(intptr_t, int32_t, const char *text) {
  if (text) gProgress->texts.push_back(text);
}
int32_t ProgressPeek(intptr_t) {
  ++gProgress->polls;
  return 1;
}

class PrintJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gProgress = &progress;
    DeleteFileA(kOutput);
    std::vector<MachineEntry> models = Models();
    ASSERT_FALSE(models.empty());
    entry = models[0];
    strcpy(entry.machineName, "Laser P");
    entry.outputMode = 1;
    snprintf(entry.outputFile, sizeof entry.outputFile, "%s\\%s", ProgramFolder().c_str(), kOutput);
    ASSERT_EQ(1, jPdeviceOpenMachine(&entry));
  }
  void TearDown() override {
    jPdeviceCloseMachine(&entry);
    DeleteFileA(kOutput);
    gProgress = nullptr;
  }

  // Machine keys and the colour attributes with the profile "*".
  void Configure(const std::map<std::string, std::string> &keys, int space = RENDCOL_RGB, const char *rgbSpots = "") {
    ScratchStore s("hv527kz_print_job.rgs");
    ASSERT_EQ(1, jRegsOpenDirectory(s.store, "\\P"));
    for (auto &kv : keys) jRegsSetKey(s.store, kv.first.c_str(), kv.second.c_str());
    ASSERT_EQ(1, jRegsOpenDirectory(s.store, "\\P\\COLATTR"));
    ColourAttributes colour;
    jColAttrInit(&colour);
    strcpy(colour.name, "Plain");
    strcpy(colour.printerProfile, "*");
    ASSERT_EQ(1, jColAttrWriteParam(s.store, &colour, 0, 0, 1));
    ASSERT_EQ(1, jRegsOpenDirectory(s.store, "\\P"));
    ASSERT_EQ(1, jRegsOpenDirectory(s.store, "SPCOLOR_RGB"));
    if (*rgbSpots) {
      ASSERT_EQ(1, jRegsImportDirectoryStream(s.store, rgbSpots));
    }
    ASSERT_EQ(1, jRegsOpenDirectory(s.store, "\\P"));
    ASSERT_EQ(1, jPdeviceNotifyParam(&entry, s.store, ""));
    ASSERT_EQ(1, jPdeviceSetRendColSpaceEx(&entry, space));
  }

  // Prints a page of w x h mm drawn by draw, as the main program's output step does.
  Page Print(float w, float h, const std::function<void(HGDC)> &draw) {
    Page page;
    PrintDeviceRecord *d = jPdeviceOpen(&entry, NULL, "print job test");
    EXPECT_NE(nullptr, d);
    if (!d) return page;
    d->progressStart = ProgressStart;
    d->progressEnd = ProgressEnd;
    d->progressGetStatus = ProgressStatus;
    d->progressSet = ProgressSetText;
    d->progressPeek = ProgressPeek;
    if (draw) draw(d->drawingContext);
    DeviceRect rect = {0, 0, w, h};
    EXPECT_EQ(1, jPdeviceSetup(d));
    EXPECT_EQ(1, jPdeviceStartDoc(d));
    EXPECT_EQ(1, jPdeviceStartPage(d, &rect));
    page.drawResult = jPdeviceDrawPage(d, &rect);
    jPdeviceEndPage(d, page.drawResult ? 0 : 1);
    EXPECT_EQ(1, jPdeviceEndDoc(d));
    EXPECT_EQ(1, jPdeviceClose(d));
    page.stream = ReadBytes(ProgramFolder() + "\\" + kOutput);
    page.raster = DecodeRaster(page.stream);
    page.width = (int)(w * page.dotsPerMm);
    page.height = (int)(h * page.dotsPerMm);
    return page;
  }

  MachineEntry entry = {};
  Progress progress;
};

// The 12-bit values a process colour should print with: the same link the
// job makes, then removal and ink balancing at 157 %.
std::array<int, 4> Expected(const GdcPixel &pixel, int space) {
  TestMachine m;
  DriverContext *c = m.context();
  c->rendColSpace = space;
  strcpy(c->colour.printerProfile, "*");
  c->colour.totalInkLimit = 157;
  c->inkLimit8 = (157 * 255 + 50) / 100;
  EXPECT_EQ(1, PrintCmsSetupEx(c, &c->colour));
  LinePixel line;
  ColourConvertRow(c, &pixel, 1, &line);
  ColourRemoval(c, &line, 1);
  ColourSpotTransfer(c, &line, 1);
  jColAttrReleaseLink(c->rgbLink);
  jColAttrReleaseLink(c->cmykLink);
  c->rgbLink = c->cmykLink = NULL;
  return {line.value[0], line.value[1], line.value[2], line.value[3]};
}


TEST_F(PrintJobTest, EmptyPageIsBlankRowsBetweenHeaderAndTrailer) {
  Configure({});
  Page page = Print(20, 10, nullptr);
  EXPECT_EQ(1, page.drawResult);
  ASSERT_TRUE(page.raster.ok) << page.raster.error;
  ASSERT_EQ((size_t)page.height, page.raster.rows.size());
  for (auto &row : page.raster.rows)
    for (auto &plane : row) ASSERT_TRUE(plane.empty());
  EXPECT_EQ(0u, page.stream.find("\x1B%-12345X@PJL JOB NAME"));
  EXPECT_NE(std::string::npos, page.stream.find("@PJL EOJ NAME = \"End \"\n\x1B%-12345X"));
  EXPECT_EQ(1, progress.opened);
  EXPECT_EQ(1, progress.closed);
}

// Flat patches on RGB and CMYK pages, error-diffused and dot-screened: the
// dot density of each plane follows the patch's printed value.
TEST_F(PrintJobTest, FlatPatchesPrintTheirColourThroughTheLink) {
  struct Patch {
    GdcPixel colour;
    float x0;
  };
  struct Case {
    const char *type;  // SCREENING_x_TYPE of every plane
    int space;
    std::vector<Patch> patches;
    double tolerance;
  } cases[] = {
      {"0", RENDCOL_RGB, {{Rgb(255, 0, 0), 2}, {Rgb(128, 128, 128), 14}, {Rgb(0, 64, 200), 26}}, 0.01},
      {"1", RENDCOL_RGB, {{Rgb(255, 0, 0), 2}, {Rgb(128, 128, 128), 14}, {Rgb(0, 64, 200), 26}}, 0.015},
      {"0", RENDCOL_CMYK, {{Cmyk(128, 0, 0, 0), 2}, {Cmyk(0, 64, 0, 255), 14}, {Cmyk(30, 200, 90, 0), 26}}, 0.01},
      {"1", RENDCOL_CMYK, {{Cmyk(128, 0, 0, 0), 2}, {Cmyk(0, 64, 0, 255), 14}, {Cmyk(30, 200, 90, 0), 26}}, 0.015},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(std::string("type ") + k.type + (k.space == RENDCOL_RGB ? " RGB" : " CMYK"));
    Configure({{"SCREENING_C_TYPE", k.type}, {"SCREENING_M_TYPE", k.type}, {"SCREENING_Y_TYPE", k.type},
               {"SCREENING_K_TYPE", k.type}},
              k.space);
    Page page = Print(40, 16, [&](HGDC gdc) {
      for (const Patch &p : k.patches) {
        const uint8_t *v = p.colour.value;
        if (p.colour.kind == RENDCOL_RGB)
          FillRgb(gdc, v[0], v[1], v[2], p.x0, 3, p.x0 + 10, 13);
        else
          FillCmyk(gdc, v[1], v[2], v[3], v[0], p.x0, 3, p.x0 + 10, 13);
      }
    });
    EXPECT_EQ(1, page.drawResult);
    ASSERT_TRUE(page.raster.ok) << page.raster.error;
    ASSERT_EQ((size_t)page.height, page.raster.rows.size());
    for (const Patch &p : k.patches) {
      std::array<int, 4> want = Expected(p.colour, k.space);
      for (int plane = 0; plane < 4; ++plane) {
        SCOPED_TRACE(testing::Message() << "patch at " << p.x0 << " plane " << plane);
        EXPECT_NEAR(want[(size_t)plane] / 4080.0, page.Density(plane, p.x0, 3, p.x0 + 10, 13), k.tolerance);
      }
    }
    EXPECT_EQ(0, page.Density(kM, 1, 1, 39, 3.2f));  // nothing below the patches
  }
}

std::string WritePng(const char *name) {
  std::string path = ProgramFolder() + "\\" + name;
  PixorbSaver *saver = jImgSaver_CreateInstance(path.c_str());
  if (!saver) return "";
  jImgSaver_SetImageWidth(saver, 20);
  jImgSaver_SetImageHeight(saver, 10);
  jImgSaver_SetColorSpace(saver, IMGCS_RGB);
  jImgSaver_SetResolution(saver, 72, 72);
  jImgSaver_OpenImage(saver);
  std::vector<uint8_t> row(60);
  for (int x = 0; x < 20; ++x) {
    row[(size_t)x * 3] = x < 10 ? 255 : 0;       // red left, blue right
    row[(size_t)x * 3 + 2] = x < 10 ? 0 : 255;
  }
  for (int r = 0; r < 10; ++r) jImgSaver_WriteImage(saver, r, row.data());
  return jImgSaver_Close(saver) ? path : "";
}

TEST_F(PrintJobTest, PlacedPngPrintsItsColoursWhereItIsPlaced) {
  std::string png = WritePng("hv527kz_placed.png");
  ASSERT_FALSE(png.empty());
  Configure({});
  Page page = Print(40, 20, [&](HGDC gdc) { jGdcDrawImageFileEx(gdc, png.c_str(), nullptr, 5, 5, 35, 15); });
  DeleteFileA(png.c_str());
  EXPECT_EQ(1, page.drawResult);
  ASSERT_TRUE(page.raster.ok) << page.raster.error;
  // Red: M and Y; blue: C and M.
  EXPECT_GT(page.Density(kY, 5, 5, 20, 15), 0.97);
  EXPECT_LT(page.Density(kC, 5, 5, 20, 15), 0.03);
  EXPECT_GT(page.Density(kC, 20, 5, 35, 15), 0.97);
  EXPECT_LT(page.Density(kY, 20, 5, 35, 15), 0.03);
  EXPECT_GT(page.Density(kM, 5, 5, 35, 15), 0.97);
  EXPECT_EQ(0, page.Density(kM, 36, 1, 40, 19));
  // Rows end at the drawn area's right edge, short of the page's.
  const std::vector<uint8_t> &plane = page.raster.rows[(size_t)page.height / 2][1];
  EXPECT_EQ((size_t)((int)(35 * page.dotsPerMm) + 1 + 1 + 7) / 8, plane.size());
}

// A colour of the RGB spot map prints the map's values, not the link's.
TEST_F(PrintJobTest, SpotColourPrintsTheMapsValues) {
  Configure({}, RENDCOL_RGB,
            "<PIGMARA>\r\n    COMPONENT = 3\r\n    OUTPUT = 4\r\n    SCALE = 255\r\n"
            "    <COLOR_0000>\r\n        NAME = Red\r\n        INPUT = 255,0,0\r\n"
            "        VALUE = 0,0,128,0\r\n    </COLOR_0000>\r\n</PIGMARA>\r\n");
  Page page = Print(30, 20, [&](HGDC gdc) {
    FillRgb(gdc, 255, 0, 0, 2, 5, 12, 15);
    FillRgb(gdc, 254, 0, 0, 16, 5, 26, 15);
  });
  EXPECT_EQ(1, page.drawResult);
  ASSERT_TRUE(page.raster.ok) << page.raster.error;
  EXPECT_NEAR(128 * 16 / 4080.0, page.Density(kY, 2, 5, 12, 15), 0.01);
  EXPECT_EQ(0, page.Density(kM, 2, 5, 12, 15));
  EXPECT_GT(page.Density(kM, 16, 5, 26, 15), 0.97);  // a near miss goes through the link
}

// The tile (0 ... 10 x 20 ... 30 mm, a red square in its top-left corner)
// repeated over 40 x 30 mm; with invert, every other copy is mirrored
// across and down, starting with the first copy right of and below it.
TEST_F(PrintJobTest, StepAndRepeatFillsTheAreaWithCopiesOfTheTile) {
  std::string folder = ProgramFolder() + "\\repeat";
  CreateDirectoryA(folder.c_str(), NULL);
  for (int invert = 0; invert < 2; ++invert) {
    SCOPED_TRACE(invert);
    Configure({});
    std::string text = "<STEP_N_REPEAT>area=0,20,10,30;width=40;height=30;xlap=0;ylap=0;invert=" +
                       std::to_string(invert) + "</STEP_N_REPEAT>";
    Page page = Print(50, 30, [&](HGDC gdc) {
      FillRgb(gdc, 255, 0, 0, 0, 25, 5, 30);
      jGdcAppendXmlText(gdc, text.c_str());
    });
    EXPECT_EQ(1, page.drawResult);
    ASSERT_TRUE(page.raster.ok) << page.raster.error;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 3; ++j) {
        SCOPED_TRACE(testing::Message() << "copy " << i << "," << j);
        bool across = invert && i % 2 == 1, down = invert && j % 2 == 1;
        float x = 10.0f * i + (across ? 5 : 0), top = 30.0f - 10.0f * j - (down ? 5 : 0);
        float ox = 10.0f * i + (across ? 0 : 5), oy = 30.0f - 10.0f * j - (down ? 0 : 5);
        EXPECT_GT(page.Density(kY, x, top - 5, x + 5, top), 0.97);
        EXPECT_EQ(0, page.Density(kY, ox, top - 5, ox + 5, top));
        EXPECT_EQ(0, page.Density(kY, x, oy - 5, x + 5, oy));
      }
    EXPECT_EQ(0, page.Density(kY, 40, 0, 50, 30));  // beyond the repeat area
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((folder + "\\StepRep*").c_str(), &found);
    EXPECT_EQ(INVALID_HANDLE_VALUE, h);  // the cache is gone
    if (h != INVALID_HANDLE_VALUE) FindClose(h);
  }
  RemoveDirectoryA(folder.c_str());
}

// Overlaps of 1 mm: the copies repeat every 8 mm, each starting with the
// tile's column and row 1 mm in from its edge.
TEST_F(PrintJobTest, StepAndRepeatOverlapsShortenThePeriod) {
  std::string folder = ProgramFolder() + "\\repeat";
  CreateDirectoryA(folder.c_str(), NULL);
  Configure({});
  Page page = Print(50, 30, [&](HGDC gdc) {
    FillRgb(gdc, 255, 0, 0, 0, 25, 5, 30);
    jGdcAppendXmlText(gdc, "<STEP_N_REPEAT>area=0,20,10,30;width=40;height=30;xlap=1;ylap=1</STEP_N_REPEAT>");
  });
  RemoveDirectoryA(folder.c_str());
  EXPECT_EQ(1, page.drawResult);
  ASSERT_TRUE(page.raster.ok) << page.raster.error;
  // Red columns: the tile's 0 ... 5, then 9 ... 13, 17 ... 21 (source columns 1 ... 5);
  // red rows: the tile's 25 ... 30, then 17 ... 21, 9 ... 13.
  EXPECT_GT(page.Density(kY, 9, 25, 13, 30), 0.97);
  EXPECT_GT(page.Density(kY, 17, 25, 21, 30), 0.97);
  EXPECT_EQ(0, page.Density(kY, 13, 25, 17, 30));
  EXPECT_GT(page.Density(kY, 0, 17, 5, 21), 0.97);
  EXPECT_GT(page.Density(kY, 9, 9, 13, 13), 0.97);
  EXPECT_EQ(0, page.Density(kY, 0, 13, 5, 17));
}

TEST_F(PrintJobTest, WithoutRepeatFolderOnlyTheTilePrints) {
  RemoveDirectoryA((ProgramFolder() + "\\repeat").c_str());
  Configure({});
  Page page = Print(50, 30, [&](HGDC gdc) {
    FillRgb(gdc, 255, 0, 0, 0, 25, 5, 30);
    jGdcAppendXmlText(gdc, "<STEP_N_REPEAT>area=0,20,10,30;width=40;height=30</STEP_N_REPEAT>");
  });
  EXPECT_EQ(1, page.drawResult);
  EXPECT_GT(page.Density(kY, 0, 25, 5, 30), 0.97);
  EXPECT_EQ(0, page.Density(kY, 10, 0, 50, 30));
}

// A cancel in the progress stops the page within 50 rows, in row mode and
// in page mode (white toner filling enclosed areas), and the page ends
// with the abort trailer.
TEST_F(PrintJobTest, CancelledPageEndsWithTheAbortTrailer) {
  struct Case {
    const char *inkType, *sampling;
  } cases[] = {{"0", "0"}, {"1", "1"}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.inkType);
    Configure({{"INKTYPE", k.inkType}, {"WHITE_SAMPLING", k.sampling}});
    progress = Progress();
    progress.cancelAfter = 3;
    Page page = Print(20, 20, [&](HGDC gdc) { FillRgb(gdc, 0, 0, 0, 0, 0, 20, 20); });
    EXPECT_EQ(0, page.drawResult);
    EXPECT_EQ(4, progress.polls);
    // The pending rows are dropped; the stream still ends as a job.
    ASSERT_TRUE(page.raster.ok) << page.raster.error;
    EXPECT_LT(page.raster.rows.size(), (size_t)page.height);
    const std::string closing = "@PJL EOJ NAME = \"End \"\n\x1B%-12345X";
    ASSERT_GE(page.stream.size(), closing.size());
    EXPECT_EQ(closing, page.stream.substr(page.stream.size() - closing.size()));
    EXPECT_EQ(1, progress.closed);
  }
}

// White toner: the K/W plane carries white under what is drawn (range 0),
// also inside a closed ring (range 1, the whole page first).
TEST_F(PrintJobTest, WhiteTonerGoesUnderTheDrawing) {
  struct Case {
    const char *sampling;
    bool insideRing;
    const char *rasterText;  // progress text of page mode, or NULL
  } cases[] = {{"0", false, nullptr}, {"1", true, "ラスタライズ中"}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.sampling);
    progress.texts.clear();
    Configure({{"INKTYPE", "1"}, {"WHITE_SAMPLING", k.sampling}, {"WHITE_USE_OFFSET", "0"}});
    Page page = Print(40, 40, [&](HGDC gdc) {
      // A light ring (its white is not cut by the coverage limit): 5 ... 35
      // with a 10 ... 30 hole (alternate fill).
      jGdcSetFillColorEx(gdc, RENDCOL_RGB, 240 | 240 << 8 | 240 << 16, 0);
      jGdcBeginPath(gdc, 10);
      jGdcMoveTo(gdc, 5, 5), jGdcLineTo(gdc, 35, 5), jGdcLineTo(gdc, 35, 35), jGdcLineTo(gdc, 5, 35);
      jGdcClosePath(gdc);
      jGdcMoveTo(gdc, 10, 10), jGdcLineTo(gdc, 30, 10), jGdcLineTo(gdc, 30, 30), jGdcLineTo(gdc, 10, 30);
      jGdcClosePath(gdc);
      jGdcEndPath(gdc, GDC_PATH_ALTERNATE);
    });
    EXPECT_EQ(1, page.drawResult);
    ASSERT_TRUE(page.raster.ok) << page.raster.error;
    EXPECT_GT(page.Density(kK, 5, 5, 35, 10), 0.97);   // under the ring
    EXPECT_EQ(0, page.Density(kK, 0, 0, 4, 40));       // outside
    double inside = page.Density(kK, 11, 11, 29, 29);
    if (k.insideRing)
      EXPECT_GT(inside, 0.97);
    else
      EXPECT_EQ(0, inside);
    bool raster = false;
    for (const std::string &t : progress.texts) raster = raster || t.find("ラスタライズ中") == 0;
    EXPECT_EQ(k.rasterText != nullptr, raster);
  }
}

// The white offset grows (1.00 mm: 23 dots at 600 dpi) or shrinks (-0.50
// mm: 11 dots) the white under a square, the whole page rasterised first.
TEST_F(PrintJobTest, WhiteOffsetGrowsAndShrinksTheWhite) {
  struct Case {
    const char *offset;
    int edge;  // dots the white reaches beyond the square's edge
  } cases[] = {{"1.00", 23}, {"-0.50", -11}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.offset);
    Configure({{"INKTYPE", "1"}, {"WHITE_SAMPLING", "0"}, {"WHITE_USE_OFFSET", "1"}, {"WHITE_OFFSET_VALUE", k.offset}});
    Page page = Print(30, 30, [&](HGDC gdc) { FillRgb(gdc, 240, 240, 240, 10, 10, 20, 20); });
    EXPECT_EQ(1, page.drawResult);
    ASSERT_TRUE(page.raster.ok) << page.raster.error;
    int left = (int)(10 * page.dotsPerMm) - k.edge, middle = (int)(15 * page.dotsPerMm);
    EXPECT_GT(page.DensityDots(kK, left + 1, middle - 5, left + 4, middle + 5), 0.97);
    EXPECT_EQ(0, page.DensityDots(kK, left - 4, middle - 5, left - 1, middle + 5));
    // The corner is rounded when it grows: nothing at the diagonal's end.
    if (k.edge > 0) {
      int corner = (int)(10 * page.dotsPerMm);
      EXPECT_EQ(0, page.DensityDots(kK, corner - k.edge, corner - k.edge, corner - k.edge + 3, corner - k.edge + 3));
    }
  }
}

// A zero total-ink limit is printed with 157 % and kept in the machine's
// colour attributes; calls without a job or record fail.
TEST_F(PrintJobTest, ZeroInkLimitBecomesTheDefaultAndBadCallsFail) {
  Configure({});
  Print(10, 10, nullptr);
  ScratchStore s("hv527kz_print_job_out.rgs");
  ASSERT_EQ(1, jRegsOpenDirectory(s.store, "\\P"));
  ASSERT_EQ(1, jPdeviceReceiveParam(&entry, s.store, "", "colattr"));
  ASSERT_EQ(1, jRegsOpenDirectory(s.store, "\\P\\COLATTR"));
  char value[REGS_VALUE_BUFFER] = "";
  jRegsGetKey(s.store, "TOTAL_INK_LIMIT", value);
  EXPECT_STREQ("157", value);

  DeviceRect rect = {0, 0, 10, 10};
  EXPECT_EQ(nullptr, jPdeviceOpen(nullptr, NULL, "x"));
  EXPECT_EQ(0, jPdeviceSetup(nullptr));
  EXPECT_EQ(0, jPdeviceStartDoc(nullptr));
  EXPECT_EQ(0, jPdeviceStartPage(nullptr, &rect));
  EXPECT_EQ(0, jPdeviceDrawPage(nullptr, &rect));
  EXPECT_EQ(0, jPdeviceEndPage(nullptr, 0));
  EXPECT_EQ(0, jPdeviceEndDoc(nullptr));
  EXPECT_EQ(0, jPdeviceClose(nullptr));
  PrintDeviceRecord *d = jPdeviceOpen(&entry, NULL, "a document name that is longer than sixty-three characters, cut");
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(63u, strlen(d->documentName));
  EXPECT_EQ(0, jPdeviceStartPage(d, nullptr));
  EXPECT_EQ(0, jPdeviceDrawPage(d, &rect));  // no document started
  EXPECT_EQ(1, jPdeviceClose(d));
  EXPECT_EQ(0, jPrintStartDoc(nullptr));
  PrintJob noMachine = {};
  EXPECT_EQ(0, jPrintDrawPage(&noMachine, 0, 0, 1, 1));
}

// A smooth RGB photograph with texture, w x h, written as PNG.
std::string WritePhotoPng(const char *name, int w, int h) {
  std::string path = ProgramFolder() + "\\" + name;
  PixorbSaver *saver = jImgSaver_CreateInstance(path.c_str());
  if (!saver) return "";
  jImgSaver_SetImageWidth(saver, w);
  jImgSaver_SetImageHeight(saver, h);
  jImgSaver_SetColorSpace(saver, IMGCS_RGB);
  jImgSaver_SetResolution(saver, 150, 150);
  jImgSaver_OpenImage(saver);
  std::vector<uint8_t> row((size_t)w * 3);
  uint32_t seed = 5;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      int n = (int)(seed >> 28) - 8;
      row[(size_t)x * 3] = (uint8_t)std::min(255, std::max(0, x * 255 / w + n));
      row[(size_t)x * 3 + 1] = (uint8_t)std::min(255, std::max(0, y * 255 / h - n));
      row[(size_t)x * 3 + 2] = (uint8_t)std::min(255, std::max(0, (x + y) * 255 / (w + h) + n));
    }
    jImgSaver_WriteImage(saver, y, row.data());
  }
  return jImgSaver_Close(saver) ? path : "";
}

uint64_t StreamHash(const std::string &bytes) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// The printer stream of a page of several bands (40 x 120 mm at 600 dpi:
// two bands) under each kind of setting is byte for byte the stream that
// the one-row-at-a-time band loop wrote (its size and hash kept here), the
// diffusion noise fixed.
TEST_F(PrintJobTest, StreamOfEverySettingStaysTheSame) {
  std::string photo = WritePhotoPng("hv527kz_identity.png", 160, 240);
  ASSERT_FALSE(photo.empty());
  std::string folder = ProgramFolder() + "\\repeat";
  const char *redMap =
      "<PIGMARA>\r\n    COMPONENT = 3\r\n    OUTPUT = 4\r\n    SCALE = 255\r\n"
      "    <COLOR_0000>\r\n        NAME = Red\r\n        INPUT = 255,0,0\r\n"
      "        VALUE = 0,40,128,0\r\n    </COLOR_0000>\r\n</PIGMARA>\r\n";
  struct Case {
    const char *name;
    std::map<std::string, std::string> keys;
    int space;
    const char *spots;
    bool repeat;
    int cancelAfter;
    size_t size;
    uint64_t hash;
  } cases[] = {
      {"diffusion RGB", {}, RENDCOL_RGB, "", false, -1, 1778420, 0x63a3bbe11b4f13abull},
      {"diffusion CMYK", {}, RENDCOL_CMYK, "", false, -1, 1663443, 0x99ad4dc960c47f86ull},
      {"dots",
       {{"SCREENING_C_TYPE", "1"}, {"SCREENING_M_TYPE", "1"}, {"SCREENING_Y_TYPE", "1"}, {"SCREENING_K_TYPE", "1"}},
       RENDCOL_RGB, "", false, -1, 1225251, 0x247b39a0953ad1fbull},
      {"mixed with density",
       {{"SCREENING_M_TYPE", "1"}, {"SCREENING_K_TYPE", "1"}, {"CORR_MULTIPLICATE_C", "80"},
        {"CORR_MULTIPLICATE_Y", "120"}},
       RENDCOL_RGB, "", false, -1, 1232969, 0xf6f6159b3cd9f10ull},
      {"monotone", {{"MONOTONE", "1"}, {"MONOTONE_INK", "1"}}, RENDCOL_RGB, "", false, -1, 329389, 0x68bab94c6acf3ab6ull},
      {"removal filter", {{"REMOVAL_FILTER", "1"}, {"REMOVAL_TOLERANCE_VALUE", "20"}}, RENDCOL_RGB, "", false, -1, 301425, 0x7a11e90e2cd6c392ull},
      {"spot map", {}, RENDCOL_RGB, redMap, false, -1, 318272, 0x9e05ab5db8d59011ull},
      {"white row mode", {{"INKTYPE", "1"}, {"WHITE_SAMPLING", "0"}, {"WHITE_USE_OFFSET", "0"}}, RENDCOL_RGB, "", false,
       -1, 536753, 0xa99e6373e101bcacull},
      {"white page mode", {{"INKTYPE", "1"}, {"WHITE_SAMPLING", "1"}}, RENDCOL_RGB, "", false, -1, 535572, 0xbcd14bf0531dc9c4ull},
      {"white offset",
       {{"INKTYPE", "1"}, {"WHITE_SAMPLING", "0"}, {"WHITE_USE_OFFSET", "1"}, {"WHITE_OFFSET_VALUE", "0.50"},
        {"SCREENING_K_TYPE", "1"}},
       RENDCOL_RGB, "", false, -1, 540845, 0x3edb82f94d88b10cull},
      {"step and repeat", {}, RENDCOL_RGB, "", true, -1, 1097800, 0xeb0f86162843610ull},
      {"cancelled in the second band", {}, RENDCOL_RGB, "", false, 55, 3999, 0xc95ec80af40ac35aull},
  };
  SetEnvironmentVariableA("HV527KZ_NOISE_SEED", "1");
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    if (k.repeat) CreateDirectoryA(folder.c_str(), NULL);
    Configure(k.keys, k.space, k.spots);
    progress = Progress();
    progress.cancelAfter = k.cancelAfter;
    Page page = Print(40, 120, [&](HGDC gdc) {
      FillRgb(gdc, 255, 0, 0, 0, 100, 10, 120);
      FillRgb(gdc, 240, 240, 240, 4, 4, 36, 30);
      FillCmyk(gdc, 30, 200, 90, 20, 20, 60, 38, 90);
      jGdcDrawImageFileEx(gdc, photo.c_str(), nullptr, 2, 10, 38, 110);
      FillRgb(gdc, 0, 64, 200, 12, 40, 28, 56);
      if (k.repeat)
        jGdcAppendXmlText(gdc, "<STEP_N_REPEAT>area=0,100,10,120;width=40;height=120;xlap=1;ylap=0;invert=1"
                               "</STEP_N_REPEAT>");
    });
    if (k.repeat) RemoveDirectoryA(folder.c_str());
    EXPECT_EQ(k.cancelAfter < 0 ? 1 : 0, page.drawResult);
    EXPECT_EQ(k.size, page.stream.size());
    EXPECT_EQ(k.hash, StreamHash(page.stream)) << std::hex << "0x" << StreamHash(page.stream);
  }
  SetEnvironmentVariableA("HV527KZ_NOISE_SEED", NULL);
  DeleteFileA(photo.c_str());
}

}  // namespace
