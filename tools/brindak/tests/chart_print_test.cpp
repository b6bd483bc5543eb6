// The chart printed through the device layer and the laser driver into a
// file: its raster decodes to the chart's patches. Curves handed to the
// machine change what it prints afterwards, in the direction they say,
// while the chart itself keeps printing without them. A chart print counts
// only when every step through the end of the document succeeded.
#include <gtest/gtest.h>

#include <functional>

#include "brindak_test_util.h"
#include "pcl_raster.h"
#include "pixorb.h"

namespace {

// Stream planes 1 ... 4 carry K, C, M, Y: the plane of C, M, Y and K.
const int kPlaneOf[4] = {1, 2, 3, 0};
const double kDotsPerPixel = 600.0 / 36.0;  // the chart is 36 dpi, the printer 600
const int kChartColumns = 14, kPatchPixels = 12, kMarginPixels = 12;

struct Printed {
  DecodedRaster raster;
  int width = 0;  // dots

  // Share of set dots of an ink (C, M, Y, K) in a rectangle of dots, rows
  // counted from the top.
  double Share(int ink, int left, int top, int right, int bottom) const {
    long set = 0, all = 0;
    for (int row = top; row < bottom; ++row) {
      const std::vector<uint8_t> *plane =
          row < (int)raster.rows.size() ? &raster.rows[(size_t)row][(size_t)kPlaneOf[ink]] : nullptr;
      for (int x = left; x < right; ++x, ++all) {
        size_t byte = (size_t)x / 8;
        if (plane && byte < plane->size() && ((*plane)[byte] & (0x80 >> (x % 8)))) ++set;
      }
    }
    return all ? (double)set / all : 0;
  }
  // The same over chart patch p (its outer dots left out); mirrored: the
  // chart's left edge lies at the page's right.
  double Patch(int ink, int p, bool mirrored = false) const {
    const int left = (int)((kMarginPixels + p % kChartColumns * kPatchPixels) * kDotsPerPixel);
    const int top = (int)((kMarginPixels + p / kChartColumns * kPatchPixels) * kDotsPerPixel);
    const int size = (int)(kPatchPixels * kDotsPerPixel);
    const int x = mirrored ? width - left - size : left;
    return Share(ink, x + 30, top + 30, x + size - 30, top + size - 30);
  }
};

class ChartPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    StagePrinterFolder();
    strcpy(state.programFolder, ProgramFolder().c_str());
    state.channelCount = 8;
    state.expectedSets = CHART_SET_COUNT;
    state.densityLimit = 70;
    MachineEntry entry;
    ASSERT_TRUE(FindMachine("Morlake Laser V527", &entry));
    ASSERT_NO_FATAL_FAILURE(SaveWithPrinterProfile(entry));
    ASSERT_TRUE(WizardSelectMachine(&state, &entry));
    EXPECT_EQ(4, state.channelCount);
    DeleteFileA(Kept().c_str());
    strcpy(state.port, output.c_str());
    state.device[0] = '\0';
  }
  void TearDown() override {
    CurveSetFree(state.curves);
    DeleteFileA(Kept().c_str());
  }
  // The machine's settings saved with the printer profile "*" (links from
  // the driver's callbacks), as a configured machine has them.
  void SaveWithPrinterProfile(MachineEntry entry) {
    ASSERT_EQ(1, jPdeviceOpenMachine(&entry));
    HREGS store = jRegsOpen("@brindak_machine");
    ASSERT_NE(nullptr, store);
    jRegsClear(store);
    ASSERT_EQ(1, jRegsOpenDirectory(store, "\\P"));
    ASSERT_EQ(1, jPdeviceReceiveParam(&entry, store, "", "colattr"));
    ASSERT_EQ(1, jRegsOpenDirectory(store, "\\P\\COLATTR"));
    ColourAttributes colour;
    jColAttrInit(&colour);
    EXPECT_EQ(1, jColAttrReadParam(store, &colour, 0));
    strcpy(colour.printerProfile, "*");
    ASSERT_EQ(1, jColAttrWriteParam(store, &colour, 0, 0, 1));
    ASSERT_EQ(1, jRegsOpenDirectory(store, "\\P"));
    EXPECT_EQ(1, jPdeviceNotifyParam(&entry, store, ""));
    EXPECT_EQ(1, jPdeviceSaveMachine(&entry));
    jPdeviceCloseMachine(&entry);
    jRegsClose(store);
  }
  std::string Kept() const { return PrinterFolder() + "\\calib\\_Morlake Laser V527.clb"; }
  std::string Chart() const { return ProgramFolder() + "\\Brindak\\chart\\CalibrationColorChart.tif"; }

  Printed Read() {
    Printed p;
    p.raster = DecodeRaster(ReadBytes(output));
    EXPECT_TRUE(p.raster.ok) << p.raster.error;
    p.width = !p.raster.rows.empty() ? (int)p.raster.rows[0].size() : 0;
    return p;
  }
  Printed PrintChart(bool mirror = false) {
    DeleteFileA(output.c_str());
    state.mirror = mirror ? 1 : 0;
    EXPECT_EQ(kChartPrinted, WizardPrintChart(&state, NULL, Chart().c_str()));
    Printed p = Read();
    p.width = (int)(192 * kDotsPerPixel);
    return p;
  }
  // A page of two 20 mm patches, C 50 % and M 50 %, printed in CMYK.
  Printed PrintPatches() {
    DeleteFileA(output.c_str());
    MachineEntry *m = &state.machine;
    EXPECT_TRUE(jPdeviceLoadMachine(m) || jPdeviceOpenMachine(m));
    EXPECT_EQ(1, jPdeviceSetPort(m, "", output.c_str()));
    EXPECT_EQ(1, jPdeviceSetRendColSpaceEx(m, RENDCOL_CMYK));
    PrintDeviceRecord *d = jPdeviceOpen(m, NULL, "patches");
    EXPECT_NE(nullptr, d);
    if (d) {
      for (int i = 0; i < 2; ++i) {
        HGDC gdc = d->drawingContext;
        jGdcSetFillColorEx(gdc, RENDCOL_CMYK, i == 0 ? 128u << 24 : 128u << 16, 0);
        const float x = 20.0f * i;
        jGdcBeginPath(gdc, 5);
        jGdcMoveTo(gdc, x, 0);
        jGdcLineTo(gdc, x + 20, 0);
        jGdcLineTo(gdc, x + 20, 20);
        jGdcLineTo(gdc, x, 20);
        jGdcClosePath(gdc);
        jGdcEndPath(gdc, GDC_PATH_WINDING);
      }
      const DeviceRect page = {0, 0, 40, 20};
      EXPECT_EQ(1, jPdeviceSetup(d));
      EXPECT_EQ(1, jPdeviceStartDoc(d));
      EXPECT_EQ(1, jPdeviceStartPage(d, &page));
      EXPECT_EQ(1, jPdeviceDrawPage(d, &page));
      EXPECT_EQ(1, jPdeviceEndPage(d, 0));
      EXPECT_EQ(1, jPdeviceEndDoc(d));
      jPdeviceClose(d);
    }
    jPdeviceCloseMachine(m);
    return Read();
  }
  // Shares of C in the cyan patch and M in the magenta one.
  std::pair<double, double> PatchShares(const Printed &p) {
    const int size = (int)(20 * 600 / 25.4);
    return {p.Share(0, 40, 40, size - 40, size - 40), p.Share(1, size + 40, 40, 2 * size - 40, size - 40)};
  }

  CalibWizardState state = {};
  TempDir dir;
  std::string output = dir / "chart.prn";
};

TEST_F(ChartPrint, StreamDecodesToTheChartPatches) {
  Printed p = PrintChart();
  ASSERT_NEAR(168 * 600 / 36, (int)p.raster.rows.size(), 1);
  // The paper patch is blank.
  for (int ink = 0; ink < 4; ++ink) EXPECT_EQ(0.0, p.Patch(ink, 0)) << ink;
  // Channel c at 10 L % is ink c mod 4 alone, its dots growing with L. The
  // driver prints black partly as an even mix of C, M and Y (most of it in
  // the light levels): there the darkness is K and the mix together.
  for (int c = 0; c < CHART_MAX_CHANNELS; ++c) {
    double last = 0;
    for (int level = 1; level <= 10; ++level) {
      SCOPED_TRACE(testing::Message() << "channel " << c << " level " << level);
      const int set = ChartSetIndex(c, level), ink = c % 4;
      double share = p.Patch(ink, set);
      if (ink == 3) {
        const double mix = p.Patch(0, set);
        EXPECT_NEAR(mix, p.Patch(1, set), 0.01);
        EXPECT_NEAR(mix, p.Patch(2, set), 0.01);
        share += mix;
      } else {
        for (int other = 0; other < 4; ++other) {
          if (other != ink) {
            EXPECT_EQ(0.0, p.Patch(other, set)) << "ink " << other;
          }
        }
      }
      EXPECT_NEAR(level / 10.0, share, 0.03);
      EXPECT_GT(share, last);
      last = share;
    }
  }
}

TEST_F(ChartPrint, MirroredChartStartsAtThePageRight) {
  Printed p = PrintChart(true);
  const int full = ChartSetIndex(1, 10);  // magenta 100 %
  EXPECT_GT(p.Patch(1, full, true), 0.9);
  EXPECT_LT(p.Patch(1, full, false), 0.5);
}

TEST_F(ChartPrint, AppliedCurvesMoveThePrintedDensityTheirWay) {
  const std::pair<double, double> before = PatchShares(PrintPatches());
  const Printed chartBefore = PrintChart();
  state.curves = CurveSetCreate(4, 1000);
  ASSERT_NE(nullptr, state.curves);
  CurveSetChannel(state.curves, 0)[5] = 700;  // C: more ink at 50 %
  CurveSetChannel(state.curves, 1)[5] = 300;  // M: less
  char description[CURVE_TITLE_SIZE];
  SYSTEMTIME now;
  GetLocalTime(&now);
  WizardDescription(&state, &now, description);
  ASSERT_EQ(1, WizardApplyCurves(&state, description));
  EXPECT_TRUE(Exists(Kept()));
  EXPECT_FALSE(Exists(ProgramFolder() + "\\Brindak\\tmp\\temp.clb"));

  const std::pair<double, double> after = PatchShares(PrintPatches());
  EXPECT_NEAR(0.5, before.first, 0.05);
  EXPECT_NEAR(0.5, before.second, 0.05);
  EXPECT_GT(after.first, before.first + 0.1);
  EXPECT_LT(after.second, before.second - 0.1);
  // The chart keeps printing without the curves (the screening may
  // place a dot or two differently).
  const Printed chartAfter = PrintChart();
  const int half = ChartSetIndex(0, 5);
  EXPECT_NEAR(chartBefore.Patch(0, half), chartAfter.Patch(0, half), 0.01);
  EXPECT_NEAR(0.5, chartAfter.Patch(0, half), 0.05);
}

TEST_F(ChartPrint, DescriptionIsCutWhole) {
  SYSTEMTIME t = {};
  t.wYear = 2026, t.wMonth = 3, t.wDay = 4, t.wHour = 5, t.wMinute = 6, t.wSecond = 7;
  strcpy(state.port, "PORT1");
  strcpy(state.device, "DEV");
  char out[CURVE_TITLE_SIZE];
  WizardDescription(&state, &t, out);
  EXPECT_STREQ("作成日時: 2026-03-04 05:06:07;ポート: PORT1 [DEV]", out);
  std::string longPort(200, 'p');
  longPort[96] = '\x82', longPort[97] = '\xA0';  // a double-byte character across the cut
  strcpy(state.port, longPort.c_str());
  WizardDescription(&state, &t, out);
  EXPECT_LE(strlen(out), 127u);
  EXPECT_EQ('p', out[strlen(out) - 1]);
}

// A chart print counts only when DrawPage, EndPage and EndDoc all succeed.
TEST_F(ChartPrint, SuccessNeedsEveryStepThroughEndDoc) {
  struct Case {
    const char *machine;
    ChartPrintResult result;
    const char *calls;
  } cases[] = {
      {"prints", kChartPrinted, "Setup\nStartDoc\nStartPage\nDrawPage\nEndPage\nEndDoc\n"},
      {"fails at DrawPage", kChartNotPrinted, "Setup\nStartDoc\nStartPage\nDrawPage\nEndPage abort\nEndDoc\n"},
      {"fails at EndPage", kChartNotPrinted, "Setup\nStartDoc\nStartPage\nDrawPage\nEndPage\nEndDoc\n"},
      {"fails at EndDoc", kChartNotPrinted, "Setup\nStartDoc\nStartPage\nDrawPage\nEndPage\nEndDoc\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.machine);
    MachineEntry entry;
    ASSERT_TRUE(FindMachine(c.machine, &entry));
    ASSERT_TRUE(WizardSelectMachine(&state, &entry));
    TakePluginCalls();
    EXPECT_EQ(c.result, WizardPrintChart(&state, NULL, Chart().c_str()));
    EXPECT_EQ(c.calls, TakePluginCalls());
    EXPECT_EQ(nullptr, state.machine.driverContext);  // closed again
  }
}

// Patches one 16-bit field of the chart's image directory.
std::string WithTiffField(std::string tiff, uint16_t tag, uint16_t value) {
  uint32_t dir = (uint8_t)tiff[4] | (uint8_t)tiff[5] << 8 | (uint8_t)tiff[6] << 16 | (uint32_t)(uint8_t)tiff[7] << 24;
  uint16_t count = (uint16_t)((uint8_t)tiff[dir] | (uint8_t)tiff[dir + 1] << 8);
  for (uint16_t i = 0; i < count; ++i) {
    size_t e = dir + 2 + 12u * i;
    if (((uint8_t)tiff[e] | (uint8_t)tiff[e + 1] << 8) != tag) continue;
    if (tag == 282) {  // a rational at an offset: its numerator
      size_t at = (uint8_t)tiff[e + 8] | (uint8_t)tiff[e + 9] << 8 | (uint8_t)tiff[e + 10] << 16;
      tiff[at] = (char)value, tiff[at + 1] = (char)(value >> 8), tiff[at + 2] = tiff[at + 3] = 0;
    } else {
      tiff[e + 8] = (char)value, tiff[e + 9] = (char)(value >> 8);
    }
  }
  return tiff;
}

TEST_F(ChartPrint, UnusableChartIsRefusedBeforeTheDevice) {
  MachineEntry entry;
  ASSERT_TRUE(FindMachine("prints", &entry));
  ASSERT_TRUE(WizardSelectMachine(&state, &entry));
  const std::string chart = ReadBytes(Chart());
  ASSERT_FALSE(chart.empty());
  struct Case {
    const char *name;
    std::string bytes;
  } cases[] = {
      {"RGB", WithTiffField(WithTiffField(chart, 262, 2), 277, 3)},
      {"no x resolution", WithTiffField(chart, 282, 0)},
      {"not an image", "not an image"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir / "chart.tif";
    ASSERT_TRUE(WriteBytes(path, c.bytes));
    TakePluginCalls();
    EXPECT_EQ(kChartBadImage, WizardPrintChart(&state, NULL, path.c_str()));
    EXPECT_EQ("", TakePluginCalls());
  }
  EXPECT_EQ(kChartPrinted, WizardPrintChart(&state, NULL, Chart().c_str()));
}

}  // namespace
