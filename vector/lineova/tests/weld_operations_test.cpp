// The weld operations: weld with refitting, offset, widen, shadows and
// stripes judged by area and sample points, and the values they refuse.
#include "weld_shapes.h"

namespace {

class WeldOperationsTest : public LineovaTest {};

TEST_F(WeldOperationsTest, ExecuteWeldsAndFitsCurvesAgain) {
  Path path;
  path.Add(Circle(0, 0, 10));
  path.Add(Circle(10, 0, 10));
  ASSERT_EQ(1, jWeldExecute(WELD_UNION, path));
  EXPECT_EQ(1, OutlineCount(path));
  int curves = 0;
  for (int m : path.Modes()) {
    EXPECT_NE(VECT_SVT, m);
    curves += m == VECT_CUBIC_END || m == VECT_QUAD_END;
  }
  EXPECT_GT(curves, 0);
  const double lens = 2 * 100 * acos(0.5) - 5 * sqrt(300.0);
  EXPECT_NEAR(2 * 3.14159265358979 * 100 - lens, Area(path), 2.5);
}

TEST_F(WeldOperationsTest, OffsetOutwardInwardAndKeepingTheInput) {
  struct Case {
    const char *name;
    WeldOffsetParams params;
    double area;
    int outlines;
  };
  const std::vector<Case> cases = {
      {"outward", {1, 0, 0, 0, 4, 4, 0, 0}, 144, 1},
      {"inward", {1, 1, 0, 0, 4, 4, 0, 0}, 64, 1},
      {"horizontal only", {1, 0, 1, 0, 4, 4, 0, 0}, 120, 1},
      {"vertical only", {1, 0, 0, 1, 4, 4, 0, 0}, 120, 1},
      {"both flags set", {1, 0, 1, 1, 4, 4, 0, 0}, 144, 1},
      // The input follows the offset outline, re-oriented as a hole.
      {"keep", {1, 0, 0, 0, 4, 4, 1, 0}, 44, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Path path(Square(0, 0, 10, 10));
    ASSERT_EQ(1, jWeldOffset(&c.params, path));
    EXPECT_NEAR(c.area, Area(path), 1e-3);
    EXPECT_EQ(c.outlines, OutlineCount(path));
  }
  Path kept(Square(0, 0, 10, 10));
  WeldOffsetParams keep = {1, 0, 0, 0, 4, 4, 1, 0};
  ASSERT_EQ(1, jWeldOffset(&keep, kept));
  // Offset outline first, then the input.
  const VectPoint &first = kept->points[0];
  EXPECT_TRUE(first.x == -1 || first.x == 11 || first.y == -1 || first.y == 11) << first.x << ", " << first.y;
}

TEST_F(WeldOperationsTest, WidenMakesARing) {
  Path path(Square(0, 0, 10, 10));
  WeldWidenParams params = {2, 1, 4, 4, 0};
  ASSERT_EQ(1, jWeldWiden(&params, path));
  EXPECT_NEAR(144 - 64, Area(path), 1e-3);
  EXPECT_TRUE(Covered(path, 0, 5));
  EXPECT_TRUE(Covered(path, 10.5, 5));
  EXPECT_FALSE(Covered(path, 5, 5));
  EXPECT_FALSE(Covered(path, 11.5, 5));
}

// Every operation but the weld orients the path first, and orienting needs
// three points: a shorter path fails untouched.
TEST_F(WeldOperationsTest, PathsOfFewerThanThreePointsFailAllButTheWeld) {
  const std::vector<std::vector<Pt>> shapes = {{{1, 0, 0}, {2, 10, 0}}, {{1, 0, 0}}};
  WeldOffsetParams offset = {1, 0, 0, 0, 4, 4, 0, 0};
  WeldShadowParams shadow = {1, 0, 5, -5, 0, 0, 0, 0, 0};
  WeldStripeParams stripe = {1, 1, 0, 0, 0};
  for (const auto &shape : shapes) {
    SCOPED_TRACE(shape.size());
    for (int32_t cap = 1; cap <= 3; ++cap) {
      SCOPED_TRACE(cap);
      Path path(shape);
      WeldWidenParams widen = {2, cap, 4, 4, 0};
      EXPECT_EQ(0, jWeldWiden(&widen, path));
      ASSERT_EQ((int)shape.size(), path->count);
      EXPECT_EQ(shape.back().x, path->points[path->count - 1].x);
    }
    Path a(shape), b(shape), c(shape);
    EXPECT_EQ(0, jWeldOffset(&offset, a));
    EXPECT_EQ(0, jWeldShadow(&shadow, b));
    EXPECT_EQ(0, jWeldStripe(&stripe, c));
    EXPECT_EQ((int)shape.size(), a->count);
    EXPECT_EQ((int)shape.size(), b->count);
    EXPECT_EQ((int)shape.size(), c->count);
  }
}

struct ShadowCase {
  const char *name;
  WeldShadowParams params;
  double area;
  int outlines;
  std::vector<std::pair<std::pair<float, float>, bool>> samples;
};

TEST_F(WeldOperationsTest, ShadowsByKindAndOption) {
  const std::vector<ShadowCase> cases = {
      {"drop apart, shape and shadow", {1, 0, 20, 0, 0, 0, 0, 0, 0}, 200, 2, {{{5, 5}, true}, {{25, 5}, true}}},
      {"drop overlapping, united", {1, 0, 5, -5, 0, 0, 0, 0, 0}, 175, 1, {{{12, -2}, true}, {{2, -2}, false}}},
      {"drop, shape cut out", {1, 1, 5, -5, 0, 0, 0, 0, 0}, 75, 1, {{{7, -2}, true}, {{7, 2}, false}}},
      // The band swept by the sides facing (5, 5): the extruded square.
      {"block", {0, 0, 5, 5, 0, 0, 0, 0, 0}, 200, 1, {{{12, 12}, true}, {{1, 14}, false}, {{14, 1}, false}}},
      {"perspective 100 as block", {3, 0, 5, 5, 100, 0, 0, 0, 0}, 200, 1, {{{12, 12}, true}}},
      // Far face half size about the centre, moved by (20, 0): a trapezoid band.
      {"perspective 50", {3, 0, 20, 0, 50, 0, 0, 0, 0}, 100 + 0.5 * (10 + 5) * 17.5, 1, {{{24, 5}, true}, {{24, 9}, false}}},
      // Cast: sheared over the base line, height Y, top moved by X.
      {"cast", {2, 0, 10, 5, 0, 0, 0, 0, 0}, 125, 1, {{{14, 3}, true}, {{5, 8}, true}, {{16, 1}, false}}},
      {"offset shadow", {1, 3, 20, 0, 0, 1, 0, 0, 0}, 288, 2, {{{-0.5f, 5}, true}, {{30.5f, 5}, true}}},
      {"shadow with offset shape cut out", {1, 2, 5, 0, 0, 1, 0, 0, 0}, 10 * 4, 1, {{{13, 5}, true}, {{10.5f, 5}, false}}},
  };
  for (const ShadowCase &c : cases) {
    SCOPED_TRACE(c.name);
    Path path(Square(0, 0, 10, 10));
    ASSERT_EQ(1, jWeldShadow(&c.params, path));
    EXPECT_NEAR(c.area, Area(path), 1e-2);
    EXPECT_EQ(c.outlines, OutlineCount(path));
    for (const auto &s : c.samples) {
      SCOPED_TRACE(::testing::Message() << "at " << s.first.first << ", " << s.first.second);
      EXPECT_EQ(s.second, Covered(path, s.first.first, s.first.second));
    }
  }
}

TEST_F(WeldOperationsTest, ShadowOptionFourAppendsTheInputAsHoles) {
  Path path(Square(0, 0, 10, 10));
  WeldShadowParams params = {1, 4, 20, 0, 0, 1, 0, 0, 0};
  ASSERT_EQ(1, jWeldShadow(&params, path));
  // Offset shape and shadow (2 x 144) with the input (100) as a hole.
  EXPECT_NEAR(288 - 100, Area(path), 1e-2);
  EXPECT_EQ(3, OutlineCount(path));
  EXPECT_FALSE(Covered(path, 5, 5));
}

// A shape of no height has no shear for a cast shadow: refused before
// the path is touched; unknown options do nothing.
TEST_F(WeldOperationsTest, ShadowRefusesFlatCastAndUnknownOptions) {
  const std::vector<std::pair<WeldShadowParams, std::vector<Pt>>> cases = {
      {{2, 0, 5, 5, 0, 0, 0, 0, 0}, {{1, 0, 0}, {2, 10, 0}, {2, 20, 0}, {2, 0, 0}}},
      {{2, 3, 5, 5, 0, 1, 0, 0, 0}, {{1, 0, 0}, {2, 10, 0}, {2, 20, 0}, {2, 0, 0}}},
      {{1, 6, 5, 5, 0, 0, 0, 0, 0}, Square(0, 0, 10, 10)},
      {{1, -1, 5, 5, 0, 0, 0, 0, 0}, Square(0, 0, 10, 10)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.first.kind << " option " << c.first.option);
    Path path(c.second);
    EXPECT_EQ(0, jWeldShadow(&c.first, path));
    EXPECT_EQ(c.second, path.Points());
  }
}

TEST_F(WeldOperationsTest, StripesCutTheShape) {
  struct Case {
    const char *name;
    WeldStripeParams params;
    double area;
    int outlines;
    std::vector<std::pair<std::pair<float, float>, bool>> samples;
  };
  const std::vector<Case> cases = {
      // From the top: stripes 10..7 and 5..2, slits 7..5 and 2..0.
      {"horizontal", {3, 2, 0, 0, 0}, 60, 2, {{{5, 8}, true}, {{5, 6}, false}, {{5, 3}, true}, {{5, 1}, false}}},
      {"vertical", {3, 2, 1, 0, 0}, 60, 2, {{{1, 5}, true}, {{4, 5}, false}, {{6, 5}, true}, {{9, 5}, false}}},
      // At 90 degrees the slits stand upright, from the working square's edge.
      {"angle 90", {3, 2, 2, 90, 0}, 60, 2, {{{3, 5}, true}, {{5.5f, 5}, false}, {{8, 5}, true}, {{1, 5}, false}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Path path(Square(0, 0, 10, 10));
    ASSERT_EQ(1, jWeldStripe(&c.params, path));
    EXPECT_NEAR(c.area, Area(path), 1e-2);
    EXPECT_EQ(c.outlines, OutlineCount(path));
    for (const auto &s : c.samples) EXPECT_EQ(s.second, Covered(path, s.first.first, s.first.second));
  }
}

// Stripes advance by W + S: a sum of 0 or less would never end. Refused,
// the path untouched.
TEST_F(WeldOperationsTest, StripeRefusesWidthsThatDoNotAdvance) {
  const WeldStripeParams refused[] = {
      {0, 0, 0, 0, 0}, {3, -3, 0, 0, 0}, {-1, 0, 1, 0, 0}, {2, -5, 2, 45, 0}, {NAN, 1, 0, 0, 0}};
  for (const WeldStripeParams &params : refused) {
    SCOPED_TRACE(::testing::Message() << params.stripe << " + " << params.slit << " dir " << params.direction);
    Path path(Square(0, 0, 10, 10));
    EXPECT_EQ(0, jWeldStripe(&params, path));
    EXPECT_EQ(Square(0, 0, 10, 10), path.Points());
  }
  // A slit alone is a stripe of width 0: allowed, it cuts everything.
  Path path(Square(0, 0, 10, 10));
  WeldStripeParams slits = {0, 2, 0, 0, 0};
  EXPECT_EQ(1, jWeldStripe(&slits, path));
}

TEST_F(WeldOperationsTest, NullArgumentsFail) {
  Path path(Square(0, 0, 10, 10));
  WeldOffsetParams offset = {};
  WeldWidenParams widen = {};
  WeldShadowParams shadow = {};
  WeldStripeParams stripe = {1, 1, 0, 0, 0};
  EXPECT_EQ(0, jWeldExecute(WELD_UNION, nullptr));
  EXPECT_EQ(0, jWeldOffset(nullptr, path));
  EXPECT_EQ(0, jWeldOffset(&offset, nullptr));
  EXPECT_EQ(0, jWeldWiden(nullptr, path));
  EXPECT_EQ(0, jWeldWiden(&widen, nullptr));
  EXPECT_EQ(0, jWeldShadow(nullptr, path));
  EXPECT_EQ(0, jWeldShadow(&shadow, nullptr));
  EXPECT_EQ(0, jWeldStripe(nullptr, path));
  EXPECT_EQ(0, jWeldStripe(&stripe, nullptr));
}

}  // namespace
