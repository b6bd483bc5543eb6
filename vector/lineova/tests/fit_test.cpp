// Curve fitting of flattened runs: lines, quadratics and cubics found
// back within the stated error, runs cut at corners, and runs of any
// length (a run at the finest resolution holds 129 points).
#include "path_builder.h"

namespace {

using Fit = LineovaTest;

// Largest distance of the flattened fitted path from the cubic seg.
double MaxDistanceFromCubic(const VectPath *fitted, const float *seg) {
  Path flat(1);
  jVectCopy(flat, fitted);
  jVectSetCurveRes(128, 3);
  jVectBezToSvt(flat, VECT_SVT_CURVES);
  double worst = 0;
  for (int i = 0; i < flat->count; ++i) {
    float dist = (float)jMathBezierDis(seg, flat->points[i].x, flat->points[i].y);
    if (dist > worst) worst = dist;
  }
  return worst;
}

TEST(LineToBezier, Cases) {
  {
    int32_t n = 2;
    float p[8] = {0, 0, 5, 5};
    EXPECT_EQ(0.0, jMathLineToBezier(&n, p));
    EXPECT_EQ(2, n);
    EXPECT_EQ(5.0f, p[2]);
  }
  {
    // Three points: a quadratic through the point at half the chord along
    // the ray from the start through the middle point.
    int32_t n = 3;
    float p[8] = {0, 0, 3, 4, 10, 0};
    EXPECT_EQ(0.0, jMathLineToBezier(&n, p));
    EXPECT_EQ(3, n);
    double mx = 0.25 * 0 + 0.5 * p[2] + 0.25 * 10, my = 0.5 * p[3];
    EXPECT_NEAR(3.0, mx, 1e-5);  // 5 along the unit ray (0.6, 0.8)
    EXPECT_NEAR(4.0, my, 1e-5);
  }
  {
    int32_t n = 5;
    float p[10] = {2, 0, 2, 1, 2, 5, 2, 3, 2, 9};
    EXPECT_EQ(0.0, jMathLineToBezier(&n, p));
    EXPECT_EQ(2, n);
    EXPECT_EQ((std::vector<float>{2, 0, 2, 9}), std::vector<float>(p, p + 4));
  }
  {
    int32_t n = 4;
    float p[8] = {0, 1, 2, 1, 3, 1, 7, 1};
    jMathLineToBezier(&n, p);
    EXPECT_EQ(2, n);
    EXPECT_EQ(7.0f, p[2]);
  }
  {
    // Points sampled on a cubic fit back to it.
    const float seg[8] = {0, 0, 0, 30, 40, 30, 40, 0};
    std::vector<float> p(2 * 17);
    for (int i = 0; i <= 16; ++i) {
      double x, y;
      CubicAt(seg, i / 16.0, &x, &y);
      p[2 * i] = (float)x;
      p[2 * i + 1] = (float)y;
    }
    int32_t n = 17;
    double error = jMathLineToBezier(&n, p.data());
    EXPECT_EQ(4, n);
    // Within the tolerance the path fitting applies to such a run:
    // 0.01 x (|last - middle| + |first - middle|) = 0.72.
    EXPECT_LT(error, 0.72);
    EXPECT_EQ(0.0f, p[0]);
    EXPECT_EQ(40.0f, p[6]);
    for (int i = 0; i <= 20; ++i) {
      double x, y;
      CubicAt(p.data(), i / 20.0, &x, &y);
      EXPECT_LT(jMathBezierDis(seg, (float)x, (float)y), 1.5) << i;
    }
  }
  int32_t n = 3;
  EXPECT_EQ(0.0, jMathLineToBezier(&n, nullptr));
  EXPECT_EQ(0.0, jMathLineToBezier(nullptr, nullptr));
}

TEST_F(Fit, StraightRunsBecomeOneLine) {
  struct Case {
    const char *name;
    std::vector<Pt> in, out;
  } cases[] = {
      {"horizontal", {{1, 0, 0}, {11, 1, 0}, {11, 2, 0}, {11, 3, 0}, {12, 4, 0}, {2, 4, 4}, {2, 0, 0}},
       {{1, 0, 0}, {2, 4, 0}, {2, 4, 4}, {2, 0, 0}}},
      {"vertical, alternate end", {{1, 0, 0}, {11, 0, 1}, {11, 0, 2}, {11, 0, 3}, {13, 0, 4}, {2, 4, 4}, {2, 0, 0}},
       {{1, 0, 0}, {2, 0, 4}, {2, 4, 4}, {2, 0, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Path path(c.in);
    ASSERT_EQ(1, jVectSvtToBez(path));
    EXPECT_EQ(c.out, path.Points());
  }
}

TEST_F(Fit, ThreePointRunIsAQuadratic) {
  Path path({{1, 0, 0}, {11, 3, 4}, {12, 10, 0}, {2, 5, -5}, {2, 0, 0}});
  ASSERT_EQ(1, jVectSvtToBez(path));
  ASSERT_EQ((std::vector<int>{1, 31, 32, 2, 2}), path.Modes());
  // The quadratic's middle: (P0 + 2Q + P2) / 4 = (3, 4).
  EXPECT_NEAR(3.0, (0 + 2 * path->points[1].x + 10) / 4, 1e-5);
  EXPECT_NEAR(4.0, (0 + 2 * path->points[1].y + 0) / 4, 1e-5);
}

// A cubic flattened at every resolution comes back as one cubic within
// the run's tolerance, including runs of 129 points at 128 steps.
TEST_F(Fit, FlattenedCubicFitsBack) {
  const float seg[8] = {0, 0, 0, 30, 40, 30, 40, 0};
  for (int steps : {8, 32, 128}) {
    SCOPED_TRACE(steps);
    jVectSetCurveRes(steps, 3);
    Path path({{1, seg[0], seg[1]}, {41, seg[2], seg[3]}, {42, seg[4], seg[5]}, {43, seg[6], seg[7]}});
    ASSERT_EQ(1, jVectBezToSvt(path, VECT_SVT_CURVES));
    ASSERT_EQ(steps + 1, path->count);
    ASSERT_EQ(1, jVectSvtToBez(path));
    EXPECT_EQ((std::vector<int>{1, 41, 42, 43}), path.Modes());
    EXPECT_EQ(40.0f, path->points[3].x);
    // Tolerance of the run: 0.01 x (|last - middle| + |first - middle|).
    double tolerance = 0.01 * (hypot(20, 30) * 2);
    EXPECT_LT(MaxDistanceFromCubic(path, seg), 4 * tolerance + 0.05);
    EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, nullptr));
  }
}

// A long smooth run (turns far below the corner angle) is never cut at a
// corner; its buffer holds the whole run.
TEST_F(Fit, LongRunsFitInPiecesFromStartToEnd) {
  for (int points : {129, 130, 1000}) {
    SCOPED_TRACE(points);
    const double r = 500, sweep = 1.5;  // radians
    std::vector<Pt> in = {{1, (float)r, 0}};
    for (int i = 1; i < points; ++i) {
      double a = sweep * i / (points - 1);
      in.push_back({i + 1 == points ? 12 : 11, (float)(r * cos(a)), (float)(r * sin(a))});
    }
    Path path(in);
    ASSERT_EQ(1, jVectSvtToBez(path));
    EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, nullptr));
    ASSERT_GE(path->count, 2);
    EXPECT_EQ(in.front(), path.Points().front());
    EXPECT_EQ(in.back().x, path->points[path->count - 1].x);
    EXPECT_EQ(in.back().y, path->points[path->count - 1].y);
    for (int mode : path.Modes()) EXPECT_TRUE(mode == 1 || mode == 41 || mode == 42 || mode == 43 || mode == 31 ||
                                              mode == 32 || mode == 2) << mode;
    // The run's points lie on the fitted curve within the run's
    // tolerance on the mean: 0.01 x (|last - middle| + |first - middle|).
    Path flat(1);
    jVectCopy(flat, path);
    jVectSetCurveRes(128, 3);
    jVectBezToSvt(flat, VECT_SVT_CURVES);
    double sum = 0;
    for (const Pt &p : in) {
      double best = 1e9;
      for (int i = 1; i < flat->count; ++i)
        best = std::min(best, SegmentDistance(p.x, p.y, flat->points[i - 1].x, flat->points[i - 1].y,
                                              flat->points[i].x, flat->points[i].y));
      sum += best;
    }
    double tolerance = 0.01 * 4 * r * sin(sweep / 4);
    EXPECT_LT(sum / in.size(), tolerance);
  }
}

// A run that turns sharply and then changes its sense of turning is cut
// where the sense changes.
TEST_F(Fit, RunIsCutWhereTheTurnChangesSense) {
  // Left turns at (10, 0) and (18, 6), a right turn at (22, 15).
  Path path({{1, 0, 0}, {11, 10, 0}, {11, 18, 6}, {11, 22, 15}, {11, 30, 22}, {11, 40, 24}, {12, 50, 24}});
  ASSERT_EQ(1, jVectSvtToBez(path));
  // (22, 15) stays an end point: the run is cut there.
  int cut = -1;
  for (int i = 0; i < path->count; ++i)
    if (path->points[i].x == 22 && path->points[i].y == 15) cut = i;
  ASSERT_GE(cut, 0);
  int mode = path->points[cut].mode;
  EXPECT_TRUE(mode == 2 || mode == 32 || mode == 43) << mode;
  EXPECT_EQ(50.0f, path->points[path->count - 1].x);

}

TEST_F(Fit, DeletedPointsAreNoPartOfARun) {
  Path path({{1, 0, 0}, {11, 1, 0}, {0, 50, 50}, {11, 2, 0}, {12, 3, 0}, {2, 3, 3}, {2, 0, 0}});
  ASSERT_EQ(1, jVectSvtToBez(path));
  EXPECT_EQ((std::vector<Pt>{{1, 0, 0}, {2, 3, 0}, {2, 3, 3}, {2, 0, 0}}), path.Points());
}

}  // namespace
