// Screens of a plane and the screening of one row: the threshold lookup,
// the tones that set every dot or none, density factors, row clearing and
// the hand-over to error diffusion.
#include <gtest/gtest.h>
#include <math.h>
#include <algorithm>
#include <random>
#include <vector>
#include "halvern_testing.h"
#include "screening.h"

namespace {

// Tests one plane's screen and the two ways of turning a row of pixels into plane bits. The
// fixture keeps four planes with the same screen; Page runs ScreenRowDots over successive rows and
// Coverage counts the resulting dots. ScreenThreshold serves as the reference for single dots, and
// direct calls to jErrDiffConvertLine as the reference for diffusion. Rows are prefilled with
// marker bytes where a test must show that something was left alone.
const int kDpi = 600;

class RowTest : public LeakCheckedTest {
 protected:
  // Releasing an empty plane does nothing, so tests that never call Screens need no special case.
  void TearDown() override {
    for (ScreenPlane &plane : planes_) ScreenPlaneRelease(&plane);
    LeakCheckedTest::TearDown();
  }

  // The same screen on all four planes.
  void Screens(int shape, float angle, float lpi) {
    for (ScreenPlane &plane : planes_) {
      // ScreenPlaneInit overwrites the cell pointer, so the cell of an earlier call has to be
      // freed here; several tests call Screens in a loop.
      ScreenPlaneRelease(&plane);
      ASSERT_EQ(ScreenPlaneInit(&plane, shape, SCREEN_CELL_SIZE, angle, kDpi, lpi), 1);
    }
  }

  // Screens rows 0 ... height - 1 of a page of count pixels of one tone;
  // returns the rows of plane bytes.
  std::vector<std::vector<uint8_t>> Page(int count, int height, int16_t tone, const int32_t density[4]) {
    const std::vector<LinePixel> row(count, LinePixel{{tone, tone, tone, tone}, 4, LINE_CLASS_PROCESS});
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < height; ++y) {
      // Four plane bytes for each started group of eight pixels: 100 pixels take 13 columns, 52
      // bytes.
      std::vector<uint8_t> out((count + 7) / 8 * 4);
      EXPECT_EQ(ScreenRowDots(planes_, density, row.data(), count, y, kAll, out.data(), 1), 1);
      rows.push_back(out);
    }
    return rows;
  }

  // The share of set dots in plane p. Only the count real pixels are read, so padding bits in the
  // last column do not weigh in.
  static double Coverage(const std::vector<std::vector<uint8_t>> &rows, int count, int p) {
    int dots = 0;
    for (const auto &row : rows)
      for (int x = 0; x < count; ++x) dots += (row[(x / 8) * 4 + p] >> (7 - x % 8)) & 1;
    return double(dots) / (double(rows.size()) * count);
  }

  ScreenPlane planes_[4] = {};
  static constexpr int32_t kAll[4] = {1, 1, 1, 1};
  static constexpr int32_t kFull[4] = {100, 100, 100, 100};
};

TEST_F(RowTest, PlaneInitRefusesScreensWithoutAPitch) {
  // The first two cases have a good pitch and fail in ScreenCellCreate. The others stop before a
  // cell is allocated: 600 / 0 is infinite, 600 / -10 is -60, and a NaN ruling fails the
  // comparison with 0.
  struct Case {
    const char *name;
    int shape, size;
    float angle;
    int dpi;
    float lpi;
  } cases[] = {
      {"shape 8", 8, 128, 45, kDpi, 150},          {"no cell size", 0, 0, 45, kDpi, 150},
      {"zero ruling", 0, 128, 45, kDpi, 0},        {"negative ruling", 0, 128, 45, kDpi, -10},
      {"zero resolution", 0, 128, 45, 0, 150},     {"angle not a number", 0, 128, NAN, kDpi, 150},
      {"infinite angle", 0, 128, INFINITY, kDpi, 150}, {"ruling not a number", 0, 128, 45, kDpi, NAN},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ScreenPlane plane = {};
    EXPECT_EQ(ScreenPlaneInit(&plane, c.shape, c.size, c.angle, c.dpi, c.lpi), 0);
    EXPECT_EQ(plane.cell, nullptr);
    // Thresholds are clamped to 0 or more, so -1 cannot be mistaken for one.
    EXPECT_EQ(ScreenThreshold(&plane, 1, 1), -1);
  }
  EXPECT_EQ(ScreenPlaneInit(nullptr, 0, 128, 45, kDpi, 150), 0);
  EXPECT_EQ(ScreenThreshold(nullptr, 1, 1), -1);
  ScreenPlaneRelease(nullptr);

  ScreenPlane plane = {};
  ASSERT_EQ(ScreenPlaneInit(&plane, DOT_ROUND, 128, 30, kDpi, 150), 1);
  EXPECT_EQ(plane.size, 128);
  // 600 / 150 is exact in float and can be compared exactly; sine and cosine are rounded from
  // double and get a tolerance.
  EXPECT_EQ(plane.pitch, 4.0f);
  EXPECT_FLOAT_EQ(plane.sine, 0.5f);
  EXPECT_FLOAT_EQ(plane.cosine, sqrtf(3.0f) / 2);
  ScreenPlaneRelease(&plane);
  EXPECT_EQ(plane.cell, nullptr);
  // The first release cleared the cell pointer, so the second must not free it again.
  ScreenPlaneRelease(&plane);
}

// Unrotated, 16 dots a cell: dot (u, w) reads cell row (w mod 16) * 8,
// column (u mod 16) * 8; between entries the lookup is bilinear.
TEST_F(RowTest, LookupReadsTheCellAlongTheScreen) {
  // A ruling of 37.5 makes the pitch 600 / 37.5 = 16 dots, so one dot spans 128 / 16 = 8 cell
  // entries.
  Screens(DOT_EUCLIDEAN, 0, kDpi / 16.0f);
  const ScreenPlane &plane = planes_[0];
  auto entry = [&](int row, int column) { return plane.cell[row * SCREEN_CELL_SIZE + column]; };
  // Covers both sides of 0, exact multiples of the pitch and a far position. For -37 the lookup
  // adds three pitches and lands on 11, entry 88; 4963 is brought to 19, entry 152, which WrapCell
  // folds to 24.
  const int positions[] = {-37, -16, -3, 0, 1, 5, 15, 16, 37, 4963};
  for (int u : positions)
    for (int w : positions) {
      SCOPED_TRACE(testing::Message() << u << ", " << w);
      // The remainder of a negative number is negative in C++, so 16 is added before the second
      // one: -3 becomes 13, not -3.
      const int row = ((w % 16 + 16) % 16) * 8, column = ((u % 16 + 16) % 16) * 8;
      EXPECT_EQ(ScreenThreshold(&plane, float(u), float(w)), entry(row, column));
    }
  // Half an entry to the right: the mean of two neighbours.
  const int mean = int((entry(24, 40) + entry(24, 41)) / 2.0 + 0.5);
  // 5.0625 dots are 40.5 entries, so columns 40 and 41 weigh one half each; 3 dots fall exactly on
  // row 24. The 0.5 added to the mean matches the rounding in ScreenLookup.
  EXPECT_EQ(ScreenThreshold(&plane, 5.0625f, 3.0f), mean);
}

TEST_F(RowTest, FullToneSetsEveryDotAndZeroNone) {
  const int count = 100;
  for (int shape = 0; shape < DOT_SHAPE_COUNT; ++shape)
    for (float angle : {0.0f, 15.0f, 45.0f, 75.0f, -30.0f}) {
      SCOPED_TRACE(testing::Message() << DotShapeName(shape) << " at " << angle);
      Screens(shape, angle, 150);
      // 4080 * 16 is 65280, above the highest threshold of 65024, so each dot is set whatever the
      // shape or angle. Pixels 96 to 99 fill the high half of the last column, and its low half
      // must stay 0.
      for (const auto &row : Page(count, 20, 4080, kFull)) {
        for (size_t j = 0; j + 4 < row.size(); ++j) ASSERT_EQ(row[j], 0xFF) << j;
        for (size_t j = row.size() - 4; j < row.size(); ++j) ASSERT_EQ(row[j], 0xF0) << j;  // 4 dots
      }
      for (const auto &row : Page(count, 20, 0, kFull)) ASSERT_EQ(row, std::vector<uint8_t>(row.size(), 0));
    }
}

TEST_F(RowTest, CoverageFollowsToneAndDensity) {
  // Coverage is about tone * 16 / 65024: 2040 gives 32640, or 0.502. Density applies before the
  // clamp to 0 ... 4080, so 2040 at 200% is full tone and a negative density gives none. The
  // product 4080 * 1000000 exceeds 32 bits and needs the 64-bit step in ScreenTone.
  struct Case {
    int16_t tone;
    int32_t density;
    double coverage;
  } cases[] = {
      {2040, 100, 0.5},  {1020, 100, 0.25}, {3060, 100, 0.75},   {2040, 200, 1.0},
      {4080, 50, 0.5},   {4080, 0, 0.0},    {1000, -100, 0.0},   {4080, 1000000, 1.0},
  };
  const int count = 256;
  for (int shape : {DOT_EUCLIDEAN, DOT_ROUND, DOT_LINE, DOT_SQUARE_2}) {
    Screens(shape, 45, kDpi / 16.0f);
    for (const Case &c : cases) {
      SCOPED_TRACE(testing::Message() << DotShapeName(shape) << ", tone " << c.tone << " x " << c.density << "%");
      const int32_t density[4] = {c.density, c.density, c.density, c.density};
      const auto rows = Page(count, 128, c.tone, density);
      // A page has 256 * 128 = 32768 dots, so 0.02 allows about 655 dots of drift from the rotated
      // grid cutting cells at the edges.
      for (int p = 0; p < 4; ++p) EXPECT_NEAR(Coverage(rows, count, p), c.coverage, 0.02) << "plane " << p;
    }
  }
}

// The row is screened several pixels at a time; every dot must still be
// the one the pixel's own lookup gives.
TEST_F(RowTest, RowMatchesThePixelLookup) {
  // Counts of 333, 101, 77 and 5 leave five pixels in the last byte: one group of four, then a
  // single pixel looked up alone. 4960 and 8 end on whole bytes. 375 degrees is 15 after a full
  // turn, and 1200 lpi gives a pitch of 0.5, below one dot, where ScreenRowDots lowers the range
  // limit of the four-pixel path.
  struct Case {
    int shape;
    float angle, lpi;
    int count, y;
  } cases[] = {
      {DOT_EUCLIDEAN, 15, 150, 4960, 0},     {DOT_ROUND, 75, 133, 333, 7015},
      {DOT_ELLIPTICAL_1, -30, 85, 101, 4000}, {DOT_LINE, 375, 200, 8, 17},
      {DOT_SQUARE_1, 45, 1200, 77, 123456},   {DOT_SQUARE_2, 0, 37.5f, 5, 3},
  };
  // The fixed seed gives the same pixels on each run, so a failing pixel can be found again.
  std::mt19937 random(5);
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << DotShapeName(c.shape) << " at " << c.angle << ", " << c.lpi << " lpi, row "
                                    << c.y);
    Screens(c.shape, c.angle, c.lpi);
    std::vector<LinePixel> row(c.count);
    for (LinePixel &px : row) {
      for (int16_t &v : px.value) v = int16_t(random() % 4400);  // some above 4080
      // About one pixel in nine is without toner, so groups of four mix empty and inked pixels.
      px.pixelClass = random() % 9 ? LINE_CLASS_PROCESS : LINE_CLASS_EMPTY;
    }
    const int32_t density[4] = {100, 90, 130, 100};
    std::vector<uint8_t> out((c.count + 7) / 8 * 4);
    ASSERT_EQ(ScreenRowDots(planes_, density, row.data(), c.count, c.y, kAll, out.data(), 1), 1);
    for (int x = 0; x < c.count; ++x)
      for (int p = 0; p < 4; ++p) {
        const ScreenPlane &plane = planes_[p];
        // Keep this order of operations and single precision: it mirrors DotOf, and another
        // grouping may round differently and flip a dot whose threshold is close to its tone.
        const float u = float(c.count) + float(x) * plane.cosine - float(c.y) * plane.sine;
        const float w = float(x) * plane.sine + float(c.y) * plane.cosine;
        // The division truncates before the scaling by 16, as in ScreenTone: 1001 at 90% is 900,
        // then 14400. The values are not negative, so only the upper clamp is needed.
        const int tone = std::min(4080, row[x].value[p] * density[p] / 100) * 16;
        const bool dot = row[x].pixelClass != LINE_CLASS_EMPTY && ScreenThreshold(&plane, u, w) < tone;
        ASSERT_EQ((out[(x / 8) * 4 + p] >> (7 - x % 8)) & 1, dot) << "pixel " << x << ", plane " << p;
      }
  }
}

TEST_F(RowTest, UnrotatedScreenRepeatsEveryCell) {
  Screens(DOT_ELLIPTICAL_1, 0, kDpi / 16.0f);
  const int count = 64;
  const auto rows = Page(count, 40, 1500, kFull);
  // At angle 0 a step of 16 rows moves w by exactly one pitch and leaves u alone, so the rows must
  // agree byte for byte.
  for (int y = 0; y + 16 < 40; ++y) {
    EXPECT_EQ(rows[y], rows[y + 16]) << "row " << y;
    // 16 dots are two byte columns of four planes.
    for (size_t j = 8; j < rows[y].size(); ++j) EXPECT_EQ(rows[y][j], rows[y][j - 8]) << y << "/" << j;
  }
}

TEST_F(RowTest, OnlyInkedEnabledPlanesAreScreened) {
  Screens(DOT_ROUND, 45, 150);
  std::vector<LinePixel> row(16, LinePixel{{4080, 4080, 4080, 4080}, 4, LINE_CLASS_PROCESS});
  row[3].pixelClass = LINE_CLASS_EMPTY;  // no toner whatever its values
  // Only the empty class suppresses toner; a spot pixel is screened like a process one.
  row[9].pixelClass = LINE_CLASS_SPOT;
  const int32_t enables[4] = {1, 0, 1, 0};
  // Pixel 3 is bit 0x10 of the first column, so full tone without it is 0xEF. The C byte starts
  // with that bit set: clearing removes it, while without clearing it survives and the byte
  // becomes 0xFF. The Y bytes start at 0 and come out the same both ways.
  struct Case {
    int clear;
    std::vector<uint8_t> expected;
  } cases[] = {
      // C and Y cleared and screened (pixel 3 left out), M and K kept.
      {1, {0xEF, 0x11, 0xEF, 0x22, 0xFF, 0x33, 0xFF, 0x44}},
      {0, {0xFF, 0x11, 0xEF, 0x22, 0xFF, 0x33, 0xFF, 0x44}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.clear);
    std::vector<uint8_t> out = {0x10, 0x11, 0x00, 0x22, 0x00, 0x33, 0x00, 0x44};
    ASSERT_EQ(ScreenRowDots(planes_, kFull, row.data(), 16, 0, enables, out.data(), c.clear), 1);
    EXPECT_EQ(out, c.expected);
  }
}

TEST_F(RowTest, RowArgumentsAreChecked) {
  Screens(DOT_ROUND, 45, 150);
  const LinePixel row[8] = {};
  std::vector<uint8_t> out(4, 0x5A);
  const int32_t none[4] = {0, 0, 0, 0};
  // With no plane enabled the call succeeds and does nothing, even with clearRow set.
  EXPECT_EQ(ScreenRowDots(planes_, kFull, row, 8, 0, none, out.data(), 1), 1);
  EXPECT_EQ(out, std::vector<uint8_t>(4, 0x5A));
  EXPECT_EQ(ScreenRowDots(nullptr, kFull, row, 8, 0, kAll, out.data(), 1), 0);
  EXPECT_EQ(ScreenRowDots(planes_, nullptr, row, 8, 0, kAll, out.data(), 1), 0);
  EXPECT_EQ(ScreenRowDots(planes_, kFull, nullptr, 8, 0, kAll, out.data(), 1), 0);
  EXPECT_EQ(ScreenRowDots(planes_, kFull, row, 8, 0, nullptr, out.data(), 1), 0);
  EXPECT_EQ(ScreenRowDots(planes_, kFull, row, 8, 0, kAll, nullptr, 1), 0);
  EXPECT_EQ(ScreenRowDots(planes_, kFull, row, 0, 0, kAll, out.data(), 1), 0);
  // An enabled plane without a usable screen fails before anything changes.
  ScreenPlane broken[4] = {planes_[0], planes_[1], planes_[2], planes_[3]};
  // The copies share the cells of planes_, which alone frees them. Planes 0 and 1 are still
  // usable, so this shows that all enabled planes are checked before the first byte is cleared.
  broken[2].pitch = 0;
  EXPECT_EQ(ScreenRowDots(broken, kFull, row, 8, 0, kAll, out.data(), 1), 0);
  EXPECT_EQ(out, std::vector<uint8_t>(4, 0x5A));
}

TEST_F(RowTest, DiffusionGetsTheDensityCorrectedTones) {
  const int count = 24;
  std::vector<LinePixel> row(count);
  // Every fifth pixel, from pixel 0 on, is empty though its values are not 0. The C ramp ends at
  // 23 * 170 = 3910, below the clamp.
  for (int x = 0; x < count; ++x)
    row[x] = LinePixel{{int16_t(x * 170), 2000, 4080, 3000}, 4, int16_t(x % 5 ? LINE_CLASS_PROCESS : 0)};
  const int32_t density[4] = {100, 150, 50, 100};
  // Leaving K/W out also rules out the shortcut for four enabled planes at 100%, so C passes
  // through ScreenTone as well.
  const int32_t enables[4] = {1, 1, 1, 0};

  // Each path has its own handle, created and seeded alike, so the rows diffused by one path
  // cannot affect another and the outputs can be compared.
  ErrDiffHandle *screened = jErrDiffCreate(count, 4, 4080, 0, nullptr, 64, 4199, 0);
  ErrDiffHandle *direct = jErrDiffCreate(count, 4, 4080, 0, nullptr, 64, 4199, 0);
  ErrDiffHandle *twoSteps = jErrDiffCreate(count, 4, 4080, 0, nullptr, 64, 4199, 0);
  ASSERT_NE(screened, nullptr);
  ASSERT_NE(direct, nullptr);
  ASSERT_NE(twoSteps, nullptr);
  jErrDiffSeedNoise(screened, 1);
  jErrDiffSeedNoise(direct, 1);
  jErrDiffSeedNoise(twoSteps, 1);
  // The marker -7 is no valid tone: it must survive in the K/W entries, which ScreenDiffusionTones
  // skips for a disabled plane.
  std::vector<int16_t> line(count * 4, -7), expectedLine(count * 4, -7);
  for (int x = 0; x < count; ++x) {
    const bool inked = row[x].pixelClass != 0;
    // Tones after density: C unchanged, M 2000 * 150 / 100 = 3000, Y 4080 * 50 / 100 = 2040.
    expectedLine[x * 4 + 0] = inked ? int16_t(x * 170) : 0;
    expectedLine[x * 4 + 1] = inked ? 3000 : 0;
    expectedLine[x * 4 + 2] = inked ? 2040 : 0;
  }
  // Several rows go through the same handles, so that differences building up from row to row
  // would show too.
  for (int y = 0; y < 3; ++y) {
    SCOPED_TRACE(y);
    std::vector<uint8_t> out(12, 0xC3), expected(12, 0);
    for (int j = 3; j < 12; j += 4) expected[j] = 0xC3;  // K/W is not touched
    ASSERT_EQ(ScreenRowDiffusion(screened, line.data(), density, row.data(), count, enables, out.data(), 1), 1);
    // The direct call bypasses ClearPlanes, which is why expected starts with zeros in the three
    // enabled planes.
    ASSERT_EQ(jErrDiffConvertLine(direct, expectedLine.data(), nullptr, expected.data(), count, enables), 1);
    EXPECT_EQ(line, expectedLine);
    EXPECT_EQ(out, expected);
    // The same in two steps, the tones made into a line of zeros.
    std::vector<int16_t> tones(count * 4, 0);
    std::vector<uint8_t> split(12, 0xC3);
    ScreenDiffusionTones(density, row.data(), count, enables, tones.data());
    // Compares three planes only: the K/W entries keep the 0 of this line, not the -7 of
    // expectedLine.
    for (int x = 0; x < count; ++x)
      for (int p = 0; p < 3; ++p) EXPECT_EQ(tones[x * 4 + p], expectedLine[x * 4 + p]);
    ASSERT_EQ(ScreenRowDiffusedTones(twoSteps, tones.data(), count, enables, split.data(), 1), 1);
    EXPECT_EQ(split, expected);
  }
  EXPECT_EQ(ScreenRowDiffusedTones(twoSteps, line.data(), count, enables, nullptr, 1), 0);
  std::vector<uint8_t> untouched(12, 0x5A);
  // A count of 0 fails before the clearing, so untouched keeps its bytes although clearRow is set.
  EXPECT_EQ(ScreenRowDiffusedTones(twoSteps, line.data(), 0, enables, untouched.data(), 1), 0);
  EXPECT_EQ(ScreenRowDiffusedTones(nullptr, line.data(), count, enables, untouched.data(), 1), 0);
  EXPECT_EQ(untouched, std::vector<uint8_t>(12, 0x5A));
  jErrDiffRelease(twoSteps);
  const int32_t none[4] = {0, 0, 0, 0};
  // Pointers are tested before the enables: a null planeRow fails even when no plane is to be
  // screened, while the same call with a buffer returns 1 and leaves it alone.
  EXPECT_EQ(ScreenRowDiffusion(screened, line.data(), density, row.data(), count, none, nullptr, 1), 0);
  std::vector<uint8_t> out(12, 0x5A);
  EXPECT_EQ(ScreenRowDiffusion(screened, line.data(), density, row.data(), count, none, out.data(), 1), 1);
  EXPECT_EQ(out, std::vector<uint8_t>(12, 0x5A));
  EXPECT_EQ(ScreenRowDiffusion(nullptr, line.data(), density, row.data(), count, enables, out.data(), 1), 0);
  EXPECT_EQ(ScreenRowDiffusion(screened, nullptr, density, row.data(), count, enables, out.data(), 1), 0);
  jErrDiffRelease(screened);
  jErrDiffRelease(direct);
}

}  // namespace
