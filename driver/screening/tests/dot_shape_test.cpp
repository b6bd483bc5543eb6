// Dot shapes and threshold cells: every shape against its spot function and
// ranking, the shapes' symmetries, tie order and bad arguments.
#include <gtest/gtest.h>
#include <math.h>
#include <algorithm>
#include <string>
#include <vector>
#include "halvern_testing.h"
#include "screening.h"

namespace {

// Checks the blocks of ScreenCellCreate against a second, independent computation. Cell holds a
// block for one scope, Spot recomputes the value at a position, and the ranking test sorts those
// values to predict each threshold. The other tests look at consequences of the ranking: distinct
// thresholds, the direction of the line shapes and the order of ties. Refused arguments and the
// shape names come last.
class CellTest : public LeakCheckedTest {};

struct Cell {
  // Owns the block. A refused shape or size leaves it null, so tests assert on block before they
  // call at.
  Cell(int shape, int n) : n(n), block(ScreenCellCreate(shape, n)) {}
  ~Cell() {
    if (block) jMemFree(block);
  }
  // Reads the thresholds, the first n * n entries; the spot values follow from block + n * n.
  int32_t at(int i, int j) const { return block[i * n + j]; }
  int n;
  int32_t *block;
};

// The spot functions, written out from the shape table.
double Spot(int shape, int i, int j, int n) {
  // The centre lies between entries when n is even: for n = 4 it is 1.5, so j = 3 has dx = 1.5.
  const double c = (n - 1) / 2.0, dx = j - c, dy = i - c;
  // Offsets to the nearest corner: for n = 4, j = 3 gives ex = 0 and j = 2 gives ex = -1.
  const double ex = j > c ? j - (n - 1.0) : j, ey = i > c ? i - (n - 1.0) : i;
  // City-block distances decide which formula applies, and a tie goes to the corner. With n = 1
  // both are 0, so Euclidean yields 1, not 0.
  const bool centre = fabs(dx) + fabs(dy) < fabs(ex) + fabs(ey);
  switch (shape) {
    case 0: return centre ? sqrt(dx * dx + dy * dy) : n - sqrt(ex * ex + ey * ey);
    case 1: return sqrt(dx * dx + dy * dy);
    case 2: return centre ? sqrt(4 * dx * dx + dy * dy) : 2.0 * n - sqrt(4 * ex * ex + ey * ey);
    case 3: return sqrt(4 * dx * dx + dy * dy);
    case 4: return fabs(dx);
    case 5: return fabs(dy);
    case 6: return fabs(dy) + fabs(dx);
    default: return std::max(fabs(dy), fabs(dx));
  }
}

TEST_F(CellTest, EveryShapeRanksItsSpotFunction) {
  for (int n : {1, 2, 7, 16, SCREEN_CELL_SIZE}) {
    for (int shape = 0; shape < DOT_SHAPE_COUNT; ++shape) {
      SCOPED_TRACE(testing::Message() << DotShapeName(shape) << ", n " << n);
      Cell cell(shape, n);
      ASSERT_NE(cell.block, nullptr);
      const int count = n * n;
      std::vector<std::pair<int32_t, int>> pairs;
      for (int k = 0; k < count; ++k) {
        // The cast truncates, so spots closer than 1/65536 can become equal and are then ranked by
        // position.
        const int32_t value = int32_t(Spot(shape, k / n, k % n, n) * 65536.0);
        ASSERT_EQ(cell.block[count + k], value) << "spot value at " << k;
        pairs.push_back({value, k});
      }
      // The stable sort keeps equal values in row-major order; a plain sort could order ties
      // differently from the cell.
      std::stable_sort(pairs.begin(), pairs.end(),
                       [](const auto &a, const auto &b) { return a.first < b.first; });
      for (int r = 0; r < count; ++r) {
        // Spreads the ranks evenly over the scale, rounding down: n = 2 gives 0, 21674, 43349 and
        // 65024. A single entry would divide by zero, hence its own case.
        const int32_t expected = count == 1 ? 0 : int32_t(double(r) * 254 * 256 / (count - 1));
        ASSERT_EQ(cell.block[pairs[r].second], expected) << "rank " << r;
      }
    }
  }
}

TEST_F(CellTest, ThresholdsSpanTheWholeScale) {
  for (int shape = 0; shape < DOT_SHAPE_COUNT; ++shape) {
    SCOPED_TRACE(DotShapeName(shape));
    Cell cell(shape, SCREEN_CELL_SIZE);
    ASSERT_NE(cell.block, nullptr);
    std::vector<int32_t> t(cell.block, cell.block + SCREEN_CELL_SIZE * SCREEN_CELL_SIZE);
    std::sort(t.begin(), t.end());
    EXPECT_EQ(t.front(), 0);
    EXPECT_EQ(t.back(), SCREEN_LEVEL_MAX);
    // 16384 ranks over 65024 levels are almost 4 apart, so rounding down cannot merge two of them.
    EXPECT_EQ(std::adjacent_find(t.begin(), t.end()), t.end()) << "every rank its own threshold";
  }
}

TEST_F(CellTest, LineShapesRunAlongOneAxis) {
  const int n = SCREEN_CELL_SIZE;
  for (int shape : {DOT_LINE, DOT_LINE_90}) {
    SCOPED_TRACE(DotShapeName(shape));
    Cell cell(shape, n);
    ASSERT_NE(cell.block, nullptr);
    const bool columns = shape == DOT_LINE;
    const int32_t *spot = cell.block + n * n;
    // Equal spot values along the line: every row (Line) or column (Line 90)
    // repeats the first.
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b)
        ASSERT_EQ(spot[a * n + b], columns ? spot[b] : spot[a * n]) << a << "," << b;
    // Thresholds grow with the distance from the centre: every position of
    // one distance comes before every position of the next.
    std::vector<int32_t> lowest(n / 2, INT32_MAX), highest(n / 2, -1);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const int across = columns ? j : i;
        const int distance = std::abs(2 * across - (n - 1)) / 2;
        lowest[distance] = std::min(lowest[distance], cell.at(i, j));
        highest[distance] = std::max(highest[distance], cell.at(i, j));
      }
    for (int d = 0; d + 1 < n / 2; ++d) EXPECT_LT(highest[d], lowest[d + 1]) << "distance " << d;
    EXPECT_EQ(lowest[0], 0);
  }
}

TEST_F(CellTest, EqualSpotsInkInCellOrder) {
  // The four corners of a Round cell lie equally far from the centre.
  Cell cell(DOT_ROUND, SCREEN_CELL_SIZE);
  ASSERT_NE(cell.block, nullptr);
  const int last = SCREEN_CELL_SIZE - 1;
  // With equal spots the earlier row-major index gets the lower threshold; the last corner
  // therefore takes the top rank.
  EXPECT_LT(cell.at(0, 0), cell.at(0, last));
  EXPECT_LT(cell.at(0, last), cell.at(last, 0));
  EXPECT_LT(cell.at(last, 0), cell.at(last, last));
  EXPECT_EQ(cell.at(last, last), SCREEN_LEVEL_MAX);
}

TEST_F(CellTest, BadShapesAndSizesGiveNoCell) {
  // 16384 is the first size over the limit: its two halves would need 2^29 entries, or 2^31 bytes.
  struct Case {
    int shape, n;
  } cases[] = {{8, 128}, {-1, 128}, {0, 0}, {0, -4}, {0, 16384}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "shape " << c.shape << ", n " << c.n);
    EXPECT_EQ(ScreenCellCreate(c.shape, c.n), nullptr);
  }
}

TEST(DotShape, Names) {
  const char *names[] = {"Euclidean", "Round", "Elliptical 1", "Elliptical 2",
                         "Line",      "Line 90", "Square 1",   "Square 2"};
  for (int shape = 0; shape < DOT_SHAPE_COUNT; ++shape) EXPECT_STREQ(DotShapeName(shape), names[shape]);
  EXPECT_EQ(DotShapeName(8), nullptr);
  EXPECT_EQ(DotShapeName(-1), nullptr);
}

}  // namespace
