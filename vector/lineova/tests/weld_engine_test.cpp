// The weld engine: union, intersection and hollow of squares, circles,
// concave and self-touching shapes judged by area and by sample points;
// the stage rules at shared edges and lone outlines; the table limits.
#include <memory>

#include "weld_shapes.h"

namespace {

class WeldEngineTest : public LineovaTest {};

const double kPi = 3.14159265358979323846;

struct Sample {
  float x, y;
  bool covered;
};

struct CombineCase {
  const char *name;
  std::vector<std::vector<Pt>> shapes;
  int mode;
  double area;     // exact figure of the combined region
  double tolerance;
  int outlines;    // -1: not checked
  std::vector<Sample> samples;
};

double CircleArea(double r) { return kPi * r * r; }
// Overlap of two circles of radius r whose centres are d apart.
double Lens(double r, double d) { return 2 * r * r * acos(d / (2 * r)) - d / 2 * sqrt(4 * r * r - d * d); }

// A U open at the top: 30 by 30 with a 10-wide notch down to y = 10.
std::vector<Pt> Cup() { return Polygon({{0, 0}, {0, 30}, {10, 30}, {10, 10}, {20, 10}, {20, 30}, {30, 30}, {30, 0}}); }
// Two unit lobes of 10 that touch at (10, 10): one outline.
std::vector<Pt> Eight() {
  return Polygon({{0, 0}, {0, 10}, {10, 10}, {10, 20}, {20, 20}, {20, 10}, {10, 10}, {10, 0}});
}

TEST_F(WeldEngineTest, CombinesShapesByAreaAndSamplePoints) {
  const double circles = 2 * CircleArea(10), lens = Lens(10, 10);
  // Circles are flattened at 3 degrees: the polygon falls short of the
  // circle by 0.05 %.
  const std::vector<CombineCase> cases = {
      {"squares union", {Square(0, 0, 10, 10), Square(5, 5, 15, 15)}, WELD_UNION, 175, 1e-3, 1,
       {{2, 2, true}, {12, 12, true}, {7, 7, true}, {12, 2, false}, {2, 12, false}}},
      {"squares intersection", {Square(0, 0, 10, 10), Square(5, 5, 15, 15)}, WELD_INTERSECT, 25, 1e-3, 1,
       {{7, 7, true}, {2, 2, false}, {12, 12, false}}},
      {"squares hollow", {Square(0, 0, 10, 10), Square(5, 5, 15, 15)}, WELD_HOLLOW, 150, 1e-3, 2,
       {{2, 2, true}, {12, 12, true}, {7, 7, false}, {12, 2, false}}},
      {"circles union", {Circle(0, 0, 10), Circle(10, 0, 10)}, WELD_UNION, circles - lens, 0.004 * circles, 1,
       {{-5, 0, true}, {15, 0, true}, {5, 0, true}, {5, 9.5f, false}, {5, 8, true}}},
      {"circles intersection", {Circle(0, 0, 10), Circle(10, 0, 10)}, WELD_INTERSECT, lens, 0.004 * lens, 1,
       {{5, 0, true}, {-5, 0, false}, {15, 0, false}, {5, 8, true}}},
      {"circles hollow", {Circle(0, 0, 10), Circle(10, 0, 10)}, WELD_HOLLOW, circles - 2 * lens, 0.004 * circles, 2,
       {{5, 0, false}, {-5, 0, true}, {15, 0, true}}},
      // A bar over the cup's notch closes a hole under it.
      {"concave union", {Cup(), Square(-5, 20, 35, 25)}, WELD_UNION, 800, 1e-3, 2,
       {{15, 15, false}, {15, 22, true}, {15, 28, false}, {5, 5, true}, {-2, 22, true}, {5, 28, true}}},
      {"concave intersection", {Cup(), Square(-5, 20, 35, 25)}, WELD_INTERSECT, 100, 1e-3, 2,
       {{5, 22, true}, {25, 22, true}, {15, 22, false}, {5, 5, false}}},
      {"concave hollow", {Cup(), Square(-5, 20, 35, 25)}, WELD_HOLLOW, 700, 1e-3, -1,
       {{5, 22, false}, {15, 22, true}, {15, 15, false}, {5, 5, true}, {-2, 22, true}}},
      // An outline that touches itself at a corner, crossed by a bar.
      {"self-touching union", {Eight(), Square(2, 2, 8, 15)}, WELD_UNION, 230, 1e-3, -1,
       {{5, 5, true}, {15, 15, true}, {5, 12, true}, {12, 5, false}, {9, 12, false}}},
      {"self-touching intersection", {Eight(), Square(2, 2, 8, 15)}, WELD_INTERSECT, 48, 1e-3, 1,
       {{5, 5, true}, {15, 15, false}, {5, 12, false}}},
      {"self-touching hollow", {Eight(), Square(2, 2, 8, 15)}, WELD_HOLLOW, 182, 1e-3, -1,
       {{5, 5, false}, {1, 1, true}, {15, 15, true}, {5, 12, true}}},
      // Corners that touch: nothing crosses, both squares stay.
      {"touching corners union", {Square(0, 0, 10, 10), Square(10, 10, 20, 20)}, WELD_UNION, 200, 1e-3, -1,
       {{5, 5, true}, {15, 15, true}, {5, 15, false}, {15, 5, false}}},
  };
  for (const CombineCase &c : cases) {
    SCOPED_TRACE(c.name);
    Path path;
    for (const auto &shape : c.shapes) path.Add(shape);
    ASSERT_EQ(1, jWeldCombineVect(path, c.mode));
    // Hollow outlines are oriented like the others: the region covered
    // once is read by the non-zero rule and by the even-odd rule alike.
    const bool evenOdd = c.mode == WELD_HOLLOW;
    EXPECT_NEAR(c.area, CoveredArea(path, evenOdd), c.tolerance);
    EXPECT_NEAR(c.area, CoveredArea(path), c.tolerance);
    if (c.outlines >= 0) {
      EXPECT_EQ(c.outlines, OutlineCount(path));
    }
    for (const Sample &s : c.samples) {
      SCOPED_TRACE(::testing::Message() << "at " << s.x << ", " << s.y);
      EXPECT_EQ(s.covered, evenOdd ? CoveredOdd(path, s.x, s.y) : Covered(path, s.x, s.y));
      EXPECT_EQ(s.covered, Covered(path, s.x, s.y));
    }
  }
}

// How many of the shapes cover (x, y).
int CoverCount(const std::vector<std::vector<Pt>> &shapes, double x, double y) {
  int count = 0;
  for (const auto &shape : shapes) {
    Path one(shape);
    count += Covered(one, x, y);
  }
  return count;
}

// Hollow keeps the area covered exactly once: outer outlines positive,
// holes negative, so the signed areas add up to that area and every
// outline has the region on its inner side. Judged beside the middle of
// each outline's longest edge, through the engine and through the weld
// with curves fitted again.
TEST_F(WeldEngineTest, HollowOutlinesAreOrientedForTheAreaCoveredOnce) {
  struct Case {
    const char *name;
    std::vector<std::vector<Pt>> shapes;
    double area;
    double tolerance;
  };
  // A U of 30 by 20 with a notch of 10 by 10, and bars across the notch:
  // one past the U's sides, one that rests 5 on each arm.
  const std::vector<Pt> cup = Polygon({{0, 0}, {0, 20}, {10, 20}, {10, 10}, {20, 10}, {20, 20}, {30, 20}, {30, 0}});
  const std::vector<Case> cases = {
      {"squares overlapping by 5", {Square(0, 0, 10, 10), Square(5, 5, 15, 15)}, 150, 1e-3},
      {"square and circle on its corner", {Square(0, 0, 10, 10), Circle(10, 10, 5)}, 100 + CircleArea(5) / 2, 0.1},
      {"U with a bar across it", {cup, Square(-5, 14, 35, 16)}, 500, 1e-3},
      {"U with a bar resting on its arms", {cup, Square(5, 14, 25, 18)}, 500, 1e-3},
      {"square inside a square", {Square(0, 0, 10, 10), Square(2, 2, 6, 6)}, 84, 1e-3},
  };
  for (int execute = 0; execute < 2; ++execute) {
    for (const Case &c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << (execute ? ", jWeldExecute" : ", jWeldCombineVect"));
      Path path;
      for (const auto &shape : c.shapes) path.Add(shape);
      ASSERT_EQ(1, execute ? jWeldExecute(WELD_HOLLOW, path) : jWeldCombineVect(path, WELD_HOLLOW));
      EXPECT_NEAR(c.area, Area(path), c.tolerance);
      EXPECT_NEAR(c.area, CoveredArea(path), c.tolerance);
      const auto outlines = Outlines(path);
      ASSERT_GE(outlines.size(), 1u);
      for (size_t k = 0; k < outlines.size(); ++k) {
        SCOPED_TRACE(::testing::Message() << "outline " << k);
        const auto &o = outlines[k];
        size_t longest = 0;
        double best = -1;
        for (size_t e = 0; e < o.size(); ++e) {
          auto a = o[e], b = o[(e + 1) % o.size()];
          double length = hypot(b.first - a.first, b.second - a.second);
          if (length > best) best = length, longest = e;
        }
        ASSERT_GT(best, 0.5);
        auto a = o[longest], b = o[(longest + 1) % o.size()];
        // A positive outline has its inside on the right of its way.
        const double mx = (a.first + b.first) / 2, my = (a.second + b.second) / 2;
        const double nx = (b.second - a.second) / best * 0.01, ny = -(b.first - a.first) / best * 0.01;
        EXPECT_EQ(1, CoverCount(c.shapes, mx + nx, my + ny)) << "inside at " << mx + nx << ", " << my + ny;
        EXPECT_NE(1, CoverCount(c.shapes, mx - nx, my - ny)) << "outside at " << mx - nx << ", " << my - ny;
      }
    }
  }
}

TEST_F(WeldEngineTest, SharedEdgeIsCancelledAndTheRestChainsIntoOneOutline) {
  Path path;
  path.Add(Square(0, 0, 10, 10));
  path.Add(Square(10, 0, 20, 10));
  ASSERT_EQ(1, jWeldCombineVect(path, WELD_UNION));
  ASSERT_EQ(1, OutlineCount(path));
  // Six edges: a start and six ends, the collinear points kept.
  EXPECT_EQ(7, path->count);
  EXPECT_NEAR(200, Area(path), 1e-3);
  EXPECT_NE(-1, jVectSearchPoint(path, 10, 0));
  EXPECT_NE(-1, jVectSearchPoint(path, 10, 10));
}

// A corner of the triangle touches the square's side: only the side is
// cut there, and the union joins them at that point.
TEST_F(WeldEngineTest, TJunctionCutsOnlyTheSegmentItTouches) {
  Path path;
  path.Add(Square(0, 0, 10, 10));
  path.Add(Polygon({{10, 5}, {20, 10}, {20, 0}}));
  ASSERT_EQ(1, jWeldCombineVect(path, WELD_UNION));
  EXPECT_NEAR(150, CoveredArea(path), 1e-3);
  EXPECT_TRUE(Covered(path, 15, 5));
  EXPECT_TRUE(Covered(path, 9, 5));
  EXPECT_FALSE(Covered(path, 11, 9));
  int touches = 0;
  for (const Pt &p : path.Points()) touches += p.x == 10 && p.y == 5;
  EXPECT_GE(touches, 1);
}

TEST_F(WeldEngineTest, LoneOutlinesByMode) {
  struct Case {
    const char *name;
    std::vector<std::vector<Pt>> shapes;
    int mode;
    double area;
    int outlines;
  };
  const std::vector<Case> cases = {
      // In union an outline that crosses nothing is never classified.
      {"hole kept by union", {Square(0, 0, 10, 10), Rect(2, 2, 4, 4)}, WELD_UNION, 96, 2},
      {"inner shape kept by union", {Square(0, 0, 10, 10), Square(2, 2, 4, 4)}, WELD_UNION, 96, 2},
      {"lone negative, intersection", {Rect(0, 0, 10, 10)}, WELD_INTERSECT, 0, 0},
      {"lone negative, hollow", {Rect(0, 0, 10, 10)}, WELD_HOLLOW, 0, 0},
      {"lone negative, clean-up", {Rect(0, 0, 10, 10)}, WELD_CLEANUP, 0, 0},
      {"shape and hole, clean-up", {Square(0, 0, 10, 10), Rect(2, 2, 4, 4)}, WELD_CLEANUP, 96, 2},
      {"mode 9 as clean-up", {Square(0, 0, 10, 10), Square(5, 0, 15, 10)}, 9, 150, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Path path;
    for (const auto &shape : c.shapes) path.Add(shape);
    ASSERT_EQ(1, jWeldCombineVect(path, c.mode));
    EXPECT_NEAR(c.area, Area(path), 1e-3);
    EXPECT_EQ(c.outlines, OutlineCount(path));
  }
}

TEST_F(WeldEngineTest, FlattenedRunsComeBackAsSvtRunsAndCornersAsLineEnds) {
  Path path;
  path.Add(Circle(0, 0, 10));
  path.Add(Square(0, -5, 20, 5));
  ASSERT_EQ(1, jWeldCombineVect(path, WELD_UNION));
  int svt = 0, svtEnds = 0, lines = 0;
  for (int m : path.Modes())
    svt += m == VECT_SVT, svtEnds += m == VECT_SVT_END, lines += m == VECT_LINE || m == VECT_START;
  EXPECT_GT(svt, 50);
  EXPECT_GE(svtEnds, 1);
  // The square's far corners and the two crossings are vertices.
  EXPECT_GE(lines, 4);
  EXPECT_NE(-1, jVectSearchPoint(path, 20, 5));
}

TEST_F(WeldEngineTest, RefusesPathsItCannotTake) {
  Path none;
  EXPECT_EQ(0, jWeldCombineVect(nullptr, WELD_UNION));
  EXPECT_EQ(0, jWeldCombineVect(none, WELD_UNION));
  Path one({{1, 0, 0}});
  EXPECT_EQ(0, jWeldCombineVect(one, WELD_UNION));
  // Subpaths that all vanish in the clean-up leave an empty result.
  Path tiny({{1, 0, 0}, {2, 1, 0}, {2, 0, 0}});
  EXPECT_EQ(1, jWeldCombineVect(tiny, WELD_UNION));
  EXPECT_EQ(0, tiny->count);
}

// The loop table keeps one record after the last loop for the
// classification: a path of more subpaths than fit fails cleanly.
// Intersection discards lone squares, which keeps the result small.
TEST_F(WeldEngineTest, TooManySubpathsFailCleanly) {
  auto squares = [](int loops) {
    auto path = std::make_unique<Path>(loops * 5 + 1);
    for (int k = 0; k < loops; ++k) {
      float x = (float)(k % 1000) * 3, y = (float)(k / 1000) * 3;
      path->Add(Square(x, y, x + 1, y + 1));
    }
    return path;
  };
  for (int loops : {WELD_MAX_LOOPS + 1, WELD_MAX_LOOPS + 50}) {
    SCOPED_TRACE(loops);
    auto path = squares(loops);
    EXPECT_EQ(0, jWeldCombineVect(*path, WELD_INTERSECT));
  }
  // As many as fit are welded.
  auto path = squares(WELD_MAX_LOOPS);
  EXPECT_EQ(1, jWeldCombineVect(*path, WELD_INTERSECT));
  EXPECT_EQ(0, (*path)->count);
}

TEST_F(WeldEngineTest, ASegmentWithTenThousandCrossingsFails) {
  // A long bar crossed by slanted teeth, two crossings each on its top
  // edge; the teeth lean so that no scan line crosses them all.
  auto teeth = [](int count) {
    auto path = std::make_unique<Path>(60000);
    path->Add(Square(0, 0, 20000, 1));
    for (int k = 0; k < count; ++k) {
      const float x = 1 + k * 2.0f;
      path->Add(Polygon({{x, 0.5f}, {x + 3, 2}, {x + 3.5f, 2}, {x + 0.5f, 0.5f}}));
    }
    return path;
  };
  EXPECT_EQ(0, jWeldCombineVect(*teeth(5000), WELD_UNION));
  // One tooth fewer fits.
  auto fewer = teeth(4999);
  EXPECT_EQ(1, jWeldCombineVect(*fewer, WELD_UNION));
  EXPECT_EQ(1, OutlineCount(*fewer));
  EXPECT_NEAR(20000 + 4999 * 0.5 * 1, CoveredArea(*fewer), 1);
}

}  // namespace
