// The separation of real images into screened plates: dot density against
// the source's separation at sample patches, the screen angle of each
// plate, the plate set of each source kind and the failures.
#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "pixorb.h"
#include "quorvel_test_util.h"
#include "suite_testing.h"

namespace {

// Separates photos and small built TIFFs and measures the plates that come out. A test changes the
// screening settings in s_, calls Separate, and reads the plates through the paths the run leaves
// in platePaths. Ink shares are compared with SourceSeparation or with a known flat value, and
// LatticeAngle finds the direction of the dots. Because s_ lives through the whole test, a second
// call starts from the paths and written-plate list of the first, which several tests rely on.
class Separation : public ::testing::Test {
 protected:
  void SetUp() override {
    TestSettings(&s_, dir_.path());
    strcpy(s_.separationFolder, (dir_ / "plates").c_str());
    s_.screening.resolution = 720;
    s_.screening.lines = 45;  // cells of 16 output pixels
  }

  // Separates and answers an error box when one comes; the box's caption
  // and text ("" when none came).
  int Separate(const std::string &source, std::string *box = nullptr) {
    // The timer callback must be a lambda without captures to convert to a function pointer, so it
    // can reach the text only if that is static. It is cleared for each call.
    static std::string text;
    text.clear();
    UINT_PTR timer = SetTimer(NULL, 0, 30, [](HWND, UINT, UINT_PTR, DWORD) {
      HWND dialog = FindOwnDialog(QUORVEL_NAME);
      // Once a text is stored, later ticks do nothing, so one call answers at most one box.
      if (!dialog || !text.empty()) return;
      text = QUORVEL_NAME ": " + BoxText(dialog);
      dialog_driver::Press(dialog, IDOK);
    });
    const int result = SeparatePlates(&s_, source.c_str(), NULL);
    KillTimer(NULL, timer);
    if (box) *box = text;
    return result;
  }

  static std::string BoxText(HWND dialog) {
    char buffer[512] = "";
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM data) -> BOOL {
          char t[512];
          // A static control without text, such as an icon, is skipped; of several with text, the
          // last one enumerated wins. Both buffers hold 512 bytes, so the copy fits.
          if (dialog_driver::ClassOf(child) == "Static" && GetWindowTextA(child, t, sizeof t) > 0)
            strcpy((char *)data, t);
          return TRUE;
        },
        (LPARAM)buffer);
    return buffer;
  }

  std::string Source(const char *name, const TestImage &image) {
    const std::string path = dir_ / name;
    EXPECT_TRUE(WriteTiff(path, image));
    return path;
  }

  TempDir dir_;
  SeparatorSettings s_;
};

// The separation of each source pixel as C, M, Y, K.
std::vector<uint8_t> SourceSeparation(const std::string &path, int *width, int *height) {
  PixorbImage *image = jPixorb_Open(path.c_str());
  if (!image) return {};
  *width = jPixorb_GetImageWidth(image);
  *height = jPixorb_GetImageHeight(image);
  const int space = jPixorb_GetColorSpace(image);
  // The conversion works in place and may widen a row, for example from 3 to 4 bytes a pixel, so
  // the buffer has room for the CMYK row as well as the row as read.
  std::vector<uint8_t> all, row((size_t)*width * 4 + jPixorb_GetImageLength(image));
  for (int y = 0; y < *height; ++y) {
    jPixorb_ReadImage(image, y, row.data());
    RowToColourSpace(row.data(), *width, space, IMGCS_CMYK);
    all.insert(all.end(), row.begin(), row.begin() + (size_t)*width * 4);
  }
  jPixorb_Close(image);
  return all;
}

// The angle (0 ... 90) of the dot lattice: the offset within one cell
// pitch at which the plate best matches itself.
double LatticeAngle(const Plate &plate, int pitch) {
  // The window starts at 40 so that shifts to the left stay inside the plate: with a pitch of 16
  // the reach is 19, and columns 21 to 258 are read.
  const int x0 = 40, y0 = 40, size = 200, reach = pitch + 3;
  double bestAngle = -1;
  long best = -1;
  for (int dy = 0; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) {
      const double r = sqrt((double)(dx * dx + dy * dy));
      // Only shifts about one pitch long count, 13 to 19 pixels for a pitch of 16; near zero the
      // dots would simply match themselves. Half of the ring is enough, since the opposite shift
      // describes the same lattice.
      if (r < pitch - 3 || r > pitch + 3 || (dy == 0 && dx < 0)) continue;
      long score = 0;
      for (int y = y0; y < y0 + size; ++y)
        for (int x = x0; x < x0 + size; ++x) score += plate.Ink(x, y) && plate.Ink(x + dx, y + dy);
      if (score > best) {
        best = score;
        bestAngle = atan2((double)dy, (double)dx) * 180 / 3.14159265358979;
      }
    }
  // A square lattice looks the same after a quarter turn, so 135 degrees folds to 45.
  return fmod(bestAngle + 360, 90);
}

double AngleDistance(double a, double b) {
  // Distances wrap at 90: 89 and 1 differ by 88 directly but are only 2 apart.
  double d = fabs(fmod(a - b + 360, 90));
  return d > 45 ? 90 - d : d;
}

TEST_F(Separation, PlatesOfRealImagesFollowTheSourceSeparation) {
  struct Case {
    const char *file;
    std::vector<int> slots;  // the plate slots written
  } cases[] = {
      {"photo_rgb.tif", {0, 1, 2, 3}},
      {"photo_cmyk.tif", {0, 1, 2, 3}},
      {"photo_grey.tif", {3}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    const std::string source = TestData(c.file);
    ASSERT_EQ(1, Separate(source));
    int wi = 0, hi = 0;
    const std::vector<uint8_t> expected = SourceSeparation(source, &wi, &hi);
    // The scale factors further down are built on this width, with 139 as the last column.
    ASSERT_EQ(140, wi);
    for (int slot = 0; slot < 4; ++slot) {
      SCOPED_TRACE(slot);
      const bool written = std::find(c.slots.begin(), c.slots.end(), slot) != c.slots.end();
      if (!written) {
        // A slot without a plate must have an empty path; for the grey photo that is every slot
        // but K.
        EXPECT_STREQ("", s_.screening.platePaths[slot]);
        continue;
      }
      EXPECT_EQ(PlatePath(s_.separationFolder, source.c_str(), slot), s_.screening.platePaths[slot]);
      const Plate plate = ReadPlate(s_.screening.platePaths[slot]);
      ASSERT_TRUE(plate.ok);
      // trunc(140 / 72 x 720) and trunc(92 / 72 x 720) in double precision.
      EXPECT_EQ(1400, plate.width);
      // The product falls just short of 920 in floating point, and truncation makes it 919.
      EXPECT_EQ(919, plate.height);
      EXPECT_EQ(720, plate.xResolution);
      EXPECT_EQ(720, plate.yResolution);
      // Patches of 10 x 10 source pixels: about 40 screen cells each.
      double worst = 0, sum = 0;
      int patches = 0;
      for (int py = 0; py + 10 <= hi; py += 10)
        for (int px = 0; px + 10 <= wi; px += 10) {
          double mean = 0;
          for (int y = py; y < py + 10; ++y)
            for (int x = px; x < px + 10; ++x) mean += expected[((size_t)y * wi + x) * 4 + slot];
          // The sum over 100 pixels of 0 to 255 becomes a share from 0 to 1, the same measure as
          // Density.
          mean /= 100 * 255.0;
          // The first and last pixels of source and plate are laid on each other, so one source
          // column spans 1399 / 139, about 10.06 output columns.
          const double sx = (plate.width - 1) / 139.0, sy = (plate.height - 1) / 91.0;
          const int x0 = (int)ceil(px * sx), x1 = (int)ceil((px + 10) * sx);
          const int y0 = (int)ceil(py * sy), y1 = (int)ceil((py + 10) * sy);
          const double d = fabs(plate.Density(x0, y0, x1, y1) - mean);
          worst = std::max(worst, d);
          sum += d;
          ++patches;
        }
      // A single patch may stray by a tenth because it holds few dots; the average over the plate
      // is held to a quarter of that.
      EXPECT_LT(worst, 0.1);
      EXPECT_LT(sum / patches, 0.025);
    }
  }
}

TEST_F(Separation, EachPlateIsScreenedAtItsAngle) {
  struct Case {
    // The second set goes outside 0 to 90 on purpose: 105, -45 and 375 are equivalent to 15, 45
    // and 15 for a square lattice.
    float angles[4];
    int style;
  } cases[] = {
      {{15, 45, 0, 75}, 1},
      {{105, -45, 30, 375}, 0},
  };
  // 64 of 255 is about 0.25 ink, light enough for separate dots. At 72 dpi the 64 pixels become
  // 640 on the plate.
  const std::string source = Source("flat.tif", FlatImage(64, 64, IMGCS_CMYK, {64, 64, 64, 64}));
  for (const Case &c : cases) {
    memcpy(s_.screening.angles, c.angles, sizeof c.angles);
    s_.screening.style = c.style;
    ASSERT_EQ(1, Separate(source));
    for (int p = 0; p < 4; ++p) {
      SCOPED_TRACE(std::to_string(p) + " at " + std::to_string(c.angles[p]));
      const Plate plate = ReadPlate(s_.screening.platePaths[p]);
      ASSERT_TRUE(plate.ok);
      EXPECT_NEAR(0.25, plate.Density(0, 0, 640, 640), 0.03);
      EXPECT_LT(AngleDistance(c.angles[p], LatticeAngle(plate, 16)), 4.0);
    }
  }
}

TEST_F(Separation, NoInkStaysEmptyAndFullInkFillsBothDepths) {
  const std::string source = Source("full.tif", FlatImage(8, 5, IMGCS_CMYK, {0, 255, 0, 255}));
  for (int bits : {1, 8}) {
    SCOPED_TRACE(bits);
    s_.screening.bits = bits;
    for (int antialias : {0, 1}) {
      s_.screening.antialias = antialias;
      ASSERT_EQ(1, Separate(source));
      // No tolerance is needed at the two extremes. In 8-bit plates any byte other than 0 counts
      // as ink, so this checks coverage and not depth of tone.
      const double densities[4] = {0, 1, 0, 1};
      for (int p = 0; p < 4; ++p) {
        const Plate plate = ReadPlate(s_.screening.platePaths[p]);
        ASSERT_TRUE(plate.ok);
        EXPECT_EQ(bits, plate.bits);
        EXPECT_EQ(80, plate.width);
        // 8 bits: 50 rows in one band, written whole.
        EXPECT_EQ(50, plate.height);
        EXPECT_EQ((uint32_t)(plate.RowBytes() * 50), plate.stripBytes);
        EXPECT_EQ(densities[p], plate.Density(0, 0, 80, 50)) << p;
      }
    }
  }
}

TEST_F(Separation, EightBitPlatesOfManyBandsAreComplete) {
  // 40 rows at 72 dpi: 400 output rows, four full bands and their seams.
  s_.screening.bits = 8;
  // A grey source yields only the K plate, hence slot 3 below.
  const std::string source = Source("mid.tif", FlatImage(6, 40, IMGCS_GRAY, {128}));
  ASSERT_EQ(1, Separate(source));
  const Plate plate = ReadPlate(s_.screening.platePaths[3]);
  ASSERT_TRUE(plate.ok);
  // Each slice is 16 rows, one cell high, so a band lost or left blank would pull the share in its
  // slices down to nothing.
  EXPECT_EQ(400, plate.height);
  // Every band's rows carry dots, the seams included.
  for (int y = 0; y < 400; y += 16) EXPECT_GT(plate.Density(0, y, 60, y + 16), 0.2) << y;
}

TEST_F(Separation, AntialiasRepeatsTheEdgePixels) {
  // Only the last source column and row carry full cyan.
  TestImage image = FlatImage(4, 4, IMGCS_CMYK, {0, 0, 0, 0});
  for (int i = 0; i < 4; ++i) {
    // Four bytes a pixel with cyan first: this is column 3 of row i, and the next line is column i
    // of row 3.
    image.pixels[(size_t)(i * 4 + 3) * 4] = 255;
    image.pixels[(size_t)(3 * 4 + i) * 4] = 255;
  }
  const std::string source = Source("edge.tif", image);
  s_.screening.antialias = 1;
  ASSERT_EQ(1, Separate(source));
  const Plate plate = ReadPlate(s_.screening.platePaths[0]);
  ASSERT_TRUE(plate.ok);
  // The last output column must be solid: interpolating towards an empty pixel beyond the edge
  // would thin it out.
  EXPECT_EQ(1.0, plate.Density(39, 0, 40, 40));
  EXPECT_EQ(1.0, plate.Density(0, 39, 40, 40));
  EXPECT_EQ(0.0, plate.Density(0, 0, 12, 12));
}

TEST_F(Separation, AToneCurveOfOneChannelLeavesTheOthersAsTheyAre) {
  const std::string curve = dir_ / "c.tc";
  // With both ends at 0 and the points between left open, the curve is 0 throughout and removes
  // all cyan.
  ASSERT_TRUE(WriteBytes(curve, "TONE c = 0,+,+,+,+,+,+,+,+,+,+,+,+,+,+,+,0\r\n"));
  strcpy(s_.screening.toneCurvePath, curve.c_str());
  const std::string source = Source("flat.tif", FlatImage(20, 20, IMGCS_CMYK, {128, 128, 128, 128}));
  ASSERT_EQ(1, Separate(source));
  // The others keep the identity, where 128 of 255 is about half ink.
  EXPECT_EQ(0.0, ReadPlate(s_.screening.platePaths[0]).Density(0, 0, 200, 200));
  for (int p = 1; p < 4; ++p) EXPECT_NEAR(0.5, ReadPlate(s_.screening.platePaths[p]).Density(0, 0, 200, 200), 0.05) << p;
}

TEST_F(Separation, RefusedSourcesLeaveThePreviousPlates) {
  const std::string good = Source("good.tif", FlatImage(8, 8, IMGCS_RGB, {10, 20, 30}));
  const std::string bilevel = Source("bits.tif", FlatImage(8, 8, IMGCS_BILEVEL, {0xAA}));
  // This successful run supplies the plates and paths that the refused runs must leave untouched.
  ASSERT_EQ(1, Separate(good));
  std::vector<std::string> plates;
  for (int p = 0; p < 4; ++p) plates.push_back(s_.screening.platePaths[p]);
  std::string box;
  EXPECT_EQ(0, Separate(bilevel, &box));
  EXPECT_EQ("Quorvel: このファイル形式は処理できません。", box);
  for (int p = 0; p < 4; ++p) {
    EXPECT_TRUE(Exists(plates[(size_t)p])) << p;
    EXPECT_EQ(plates[(size_t)p], s_.screening.platePaths[p]);
  }
  EXPECT_EQ(0, Separate(dir_ / "missing.tif", &box));
  EXPECT_EQ("Quorvel: 入力ファイルの読込みに失敗しました。", box);
  ASSERT_TRUE(WriteBytes(dir_ / "broken.tif", "II*\0\x08\0\0\0\xFF\xFF"));
  EXPECT_EQ(0, Separate(dir_ / "broken.tif", &box));
  for (int p = 0; p < 4; ++p) EXPECT_TRUE(Exists(plates[(size_t)p])) << p;
}

TEST_F(Separation, APlateThatCannotBeCreatedFailsAndLeavesNoPlates) {
  const std::string source = Source("good.tif", FlatImage(8, 8, IMGCS_RGB, {10, 20, 30}));
  // The plate folder has to exist before a folder can be made inside it under the M plate's name.
  CreateDirectoryA(s_.separationFolder, NULL);
  // The M plate's name is taken by a folder.
  CreateDirectoryA(PlatePath(s_.separationFolder, source.c_str(), 1).c_str(), NULL);
  std::string box;
  EXPECT_EQ(0, Separate(source, &box));
  EXPECT_EQ("", box);
  // A plate already created when M fails must not stay behind.
  for (int p : {0, 2, 3}) EXPECT_FALSE(Exists(PlatePath(s_.separationFolder, source.c_str(), p))) << p;
}

TEST_F(Separation, CancellingRemovesThePlatesOfThisSource) {
  // The plates are 2000 x 2000 pixels each, which gives the 20 ms timer time to find the progress
  // dialog.
  const std::string source = Source("big.tif", FlatImage(200, 200, IMGCS_RGB, {100, 150, 200}));
  CreateDirectoryA(s_.separationFolder, NULL);
  for (int p = 0; p < 4; ++p) ASSERT_TRUE(WriteBytes(PlatePath(s_.separationFolder, source.c_str(), p), "old"));
  // A plate of another source in the same folder shows that the removal goes by source name and
  // does not empty the folder.
  ASSERT_TRUE(WriteBytes(dir_ / "plates\\other._C.tif", "other"));
  static bool cancelled;
  // A static keeps its value between runs in one process, so it is reset by an assignment of its
  // own.
  cancelled = false;
  UINT_PTR timer = SetTimer(NULL, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
    HWND progress = FindOwnDialog("処理中...");
    if (progress && !cancelled) {
      PostMessageA(progress, WM_COMMAND, IDCANCEL, 0);
      cancelled = true;
    }
  });
  EXPECT_EQ(0, Separate(source));
  KillTimer(NULL, timer);
  EXPECT_TRUE(cancelled);
  // The old contents are gone as well: cancelling restores nothing.
  for (int p = 0; p < 4; ++p) EXPECT_FALSE(Exists(PlatePath(s_.separationFolder, source.c_str(), p))) << p;
  EXPECT_EQ("other", ReadBytes(dir_ / "plates\\other._C.tif"));
}

TEST_F(Separation, WrittenPlatesAreRememberedOnce) {
  const std::string source = Source("g.tif", FlatImage(8, 8, IMGCS_GRAY, {128}));
  ASSERT_EQ(1, Separate(source));
  ASSERT_EQ(1, Separate(source));
  // Two runs write the same K plate, and the list still holds its path once.
  EXPECT_EQ(std::vector<std::string>{PlatePath(s_.separationFolder, source.c_str(), 3)}, s_.writtenPlates);
}

}  // namespace
