// Path conversion: doubling back, noise removal, flattening within the
// resolution, arcs into cubics and straightening.
#include "path_builder.h"

namespace {

using Convert = LineovaTest;
const double kPi = 3.14159265358979323846;

// A subpath of n points becomes 2n - 1: the way back repeats all but the turning point, with
// control points in reverse order so that each curve retraces itself. Two equal points get a
// middle one moved by 0.01 in x, which gives the loop some length.
TEST_F(Convert, MakeReverseLoopDoublesEverySubpath) {
  struct Case {
    const char *name;
    std::vector<Pt> in, out;
  } cases[] = {
      {"open polyline",
       {{1, 0, 0}, {2, 5, 0}, {2, 5, 5}},
       {{1, 0, 0}, {2, 5, 0}, {2, 5, 5}, {2, 5, 0}, {2, 0, 0}}},
      {"two equal points", {{1, 3, 3}, {2, 3, 3}}, {{1, 3, 3}, {2, 3.01f, 3}, {2, 3, 3}}},
      {"cubic",
       {{1, 0, 0}, {41, 1, 1}, {42, 2, 1}, {43, 3, 0}},
       {{1, 0, 0}, {41, 1, 1}, {42, 2, 1}, {43, 3, 0}, {41, 2, 1}, {42, 1, 1}, {43, 0, 0}}},
      {"svt run", {{1, 0, 0}, {11, 1, 1}, {12, 2, 0}}, {{1, 0, 0}, {11, 1, 1}, {12, 2, 0}, {11, 1, 1}, {12, 0, 0}}},
      {"two subpaths, one point stays one point",
       {{1, 0, 0}, {2, 1, 0}, {1, 7, 7}},
       {{1, 0, 0}, {2, 1, 0}, {2, 0, 0}, {1, 7, 7}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Path path(c.in);
    path->points[0].tag = 4;
    ASSERT_EQ(1, jVectMakeReverseLoop(path));
    EXPECT_EQ(c.out, path.Points());
    EXPECT_EQ(4u, path->points[0].tag);
  }
  // A lone point is refused as a whole path, though as a second subpath above it is passed
  // through.
  Path one({{1, 0, 0}});
  EXPECT_EQ(0, jVectMakeReverseLoop(one));
}

TEST_F(Convert, DelNoiseCases) {
  // Removal can take a whole segment: all three points of the collapsed cubic sit on the line end
  // before it, so nothing of it remains. A repeated line end with code 2 goes, while code 3 at the
  // same place stays.
  struct Case {
    const char *name;
    std::vector<Pt> in, out;
  } cases[] = {
      {"open subpath of three points goes", {{1, 0, 0}, {2, 1, 0}, {2, 1, 1}}, {}},
      {"closed triangle of four stays",
       {{1, 0, 0}, {2, 1, 0}, {2, 1, 1}, {2, 0, 0}},
       {{1, 0, 0}, {2, 1, 0}, {2, 1, 1}, {2, 0, 0}}},
      {"repeated line end dropped, alternate kept",
       {{1, 0, 0}, {2, 1, 0}, {2, 1, 0}, {3, 1, 0}, {2, 1, 1}, {2, 0, 0}},
       {{1, 0, 0}, {2, 1, 0}, {3, 1, 0}, {2, 1, 1}, {2, 0, 0}}},
      {"quadratic ending on its control becomes a line",
       {{1, 0, 0}, {2, 4, 0}, {31, 4, 4}, {32, 4, 4}, {2, 0, 0}},
       {{1, 0, 0}, {2, 4, 0}, {2, 4, 4}, {2, 0, 0}}},
      {"cubic on its start collapses away",
       {{1, 0, 0}, {2, 4, 0}, {2, 4, 4}, {41, 4, 4}, {42, 4, 4}, {43, 4, 4}, {2, 0, 0}},
       {{1, 0, 0}, {2, 4, 0}, {2, 4, 4}, {2, 0, 0}}},
      {"svt end over an svt point",
       {{1, 0, 0}, {2, 4, 0}, {11, 4, 4}, {12, 4, 4}, {2, 0, 0}},
       {{1, 0, 0}, {2, 4, 0}, {12, 4, 4}, {2, 0, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Path path(c.in);
    // The return value is the number of points left, so 0 in the first case means an emptied path.
    EXPECT_EQ((int)c.out.size(), jVectDelNoise(path));
    EXPECT_EQ(c.out, path.Points());
  }
}

// Flattened curves keep every point on the exact curve, and the chords
// stay within the sagitta that the resolution allows.
TEST_F(Convert, FlatteningErrorWithinResolution) {
  struct Case {
    int steps;
    float degrees;
  } cases[] = {{32, 3}, {4, 30}, {128, 3}, {16, 10}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.steps);
    // The setting is process-wide, so each round sets it before it flattens anything.
    jVectSetCurveRes(c.steps, c.degrees);
    const double r = 40;
    Path circle(CircleArcs(0, 0, (float)r));
    ASSERT_EQ(1, jVectBezToSvt(circle, VECT_SVT_CURVES));
    // Deepest gap between a circle and a chord spanning this angle: at radius 40 about 0.014 for 3
    // degrees and 1.36 for 30.
    double sagitta = r * (1 - cos(c.degrees * kPi / 180 / 2));
    for (int i = 1; i < circle->count; ++i) {
      const VectPoint &a = circle->points[i - 1], &b = circle->points[i];
      EXPECT_NEAR(r, hypot(b.x, b.y), 1e-4);
      // A chord lies furthest inside the circle at its midpoint, so this one distance covers the
      // whole chord.
      double mx = (a.x + b.x) / 2.0, my = (a.y + b.y) / 2.0;
      EXPECT_LE(r - hypot(mx, my), sagitta + 1e-4);
    }
    // A cubic: every point on the curve, chords within the error of the
    // parameter step (second derivative bound / 8 x step^2).
    const float seg[8] = {0, 0, 0, 30, 40, 30, 40, 0};
    Path curve({{1, seg[0], seg[1]}, {41, seg[2], seg[3]}, {42, seg[4], seg[5]}, {43, seg[6], seg[7]}});
    ASSERT_EQ(1, jVectBezToSvt(curve, VECT_SVT_CURVES));
    // The start plus one point per step; the two control points are gone.
    ASSERT_EQ(c.steps + 1, curve->count);
    // Standard controls (0, 40) and (40, 40): |B''| <= 6 x 80 = 480.
    double bound = 480.0 / 8 / ((double)c.steps * c.steps);
    for (int i = 1; i < curve->count; ++i) {
      double x, y;
      CubicAt(seg, (double)i / c.steps, &x, &y);
      EXPECT_NEAR(x, curve->points[i].x, 1e-4);
      EXPECT_NEAR(y, curve->points[i].y, 1e-4);
      // Half a step between two vertices, measured against their chord. The bound is 60 / 1024,
      // about 0.059, at 32 steps and 3.75 at 4.
      CubicAt(seg, (i - 0.5) / c.steps, &x, &y);
      const VectPoint &a = curve->points[i - 1], &b = curve->points[i];
      EXPECT_LE(SegmentDistance(x, y, a.x, a.y, b.x, b.y), bound + 1e-4);
    }
    EXPECT_EQ(11, curve->points[1].mode);
    EXPECT_EQ(12, curve->points[curve->count - 1].mode);
  }
}

TEST_F(Convert, BezToSvtFlags) {
  std::vector<Pt> in = {{1, 0, 0}, {3, 4, 0}, {31, 4, 4}, {32, 8, 4}, {21, 9, 5}, {22, 8, 6}, {44, 8, 8}};
  // Put in front of the last point, these two controls complete the cubic that ends with 44.
  in.insert(in.end() - 1, {{41, 8, 7}, {42, 8, 7.5f}});
  {
    Path path(in);
    path->points[0].tag = 3;
    // Flags 0 flatten nothing but normalise: 3 becomes 2, 44 becomes 43, and the quadratic turns
    // into a cubic whose controls are midpoints, (4, 2) between (4, 0) and (4, 4), and (6, 4)
    // between (4, 4) and (8, 4). The arc stays as it is.
    ASSERT_EQ(1, jVectBezToSvt(path, 0));
    std::vector<Pt> expected = {{1, 0, 0},  {2, 4, 0},  {41, 4, 2},  {42, 6, 4},    {43, 8, 4},
                                {21, 9, 5}, {22, 8, 6}, {41, 8, 7},  {42, 8, 7.5f}, {43, 8, 8}};
    EXPECT_EQ(expected, path.Points());
    EXPECT_EQ(3u, path->points[0].tag);
  }
  {
    Path path(in);
    ASSERT_EQ(1, jVectBezToSvt(path, VECT_SVT_CURVES));
    for (int mode : path.Modes()) EXPECT_TRUE(mode == 1 || mode == 2 || mode == 11 || mode == 12 || mode == 13);
  }
  {
    // Four steps cut the 8 units into pieces of 2; inner points get 11 and the last one 12.
    jVectSetCurveRes(4, 3);
    Path path({{1, 0, 0}, {2, 8, 0}});
    ASSERT_EQ(1, jVectBezToSvt(path, VECT_SVT_LINES));
    std::vector<Pt> expected = {{1, 0, 0}, {11, 2, 0}, {11, 4, 0}, {11, 6, 0}, {12, 8, 0}};
    EXPECT_EQ(expected, path.Points());
  }
  Path one({{1, 0, 0}});
  EXPECT_EQ(0, jVectBezToSvt(one, 2));
}

TEST_F(Convert, ArcToBezFollowsTheCircle) {
  const double r = 30;
  Path circle(CircleArcs(5, 5, (float)r));
  circle->points[0].tag = 12;
  ASSERT_EQ(1, jVectArcToBez(circle));
  EXPECT_EQ(1 + 4 * 3, circle->count);  // four quarter arcs, one cubic each
  EXPECT_EQ(12u, circle->points[0].tag);
  // Neighbouring cubics share an end point, so the start moves on by 3; with 13 points the last
  // start is 9.
  for (int s = 0; s + 3 < circle->count; s += 3) {
    float seg[8];
    for (int k = 0; k < 4; ++k) {
      seg[2 * k] = circle->points[s + k].x;
      seg[2 * k + 1] = circle->points[s + k].y;
    }
    EXPECT_EQ((std::vector<int>{41, 42, 43}),
              (std::vector<int>{circle->points[s + 1].mode, circle->points[s + 2].mode, circle->points[s + 3].mode}));
    for (int i = 0; i <= 16; ++i) {
      double x, y;
      CubicAt(seg, i / 16.0, &x, &y);
      // The allowance is 30 * 3e-4 = 0.009. The usual cubic for a quarter circle strays by about
      // 2.7e-4 of the radius, so little is left for other errors.
      EXPECT_NEAR(r, hypot(x - 5, y - 5), r * 3e-4);
    }
  }
  // Three points on a line define no circle, so the arc becomes two lines through its former
  // control point.
  Path collinear({{1, 0, 0}, {21, 1, 1}, {22, 2, 2}, {2, 5, 0}});
  ASSERT_EQ(1, jVectArcToBez(collinear));
  EXPECT_EQ((std::vector<Pt>{{1, 0, 0}, {2, 1, 1}, {2, 2, 2}, {2, 5, 0}}), collinear.Points());
}

// A horizontal or vertical run collapses to its last point, which keeps its own mode. A curve
// whose controls lie on or near the chord becomes a line: 0.01 off over 10 units is near enough.
// An arc stays even when its points are collinear.
TEST_F(Convert, GetLineStraightens) {
  struct Case {
    const char *name;
    std::vector<Pt> in, out;
  } cases[] = {
      {"vertical run", {{1, 0, 0}, {2, 0, 5}, {2, 0, 10}, {2, 5, 10}}, {{1, 0, 0}, {2, 0, 10}, {2, 5, 10}}},
      {"horizontal run of svt points",
       {{1, 0, 0}, {11, 1, 0}, {11, 2, 0}, {12, 3, 0}},
       {{1, 0, 0}, {12, 3, 0}}},
      {"cubic with controls on its chord", {{1, 0, 0}, {41, 3, 3}, {42, 6, 6}, {43, 9, 9}}, {{1, 0, 0}, {2, 9, 9}}},
      {"real cubic stays",
       {{1, 0, 0}, {41, 0, 3}, {42, 9, 3}, {43, 9, 0}},
       {{1, 0, 0}, {41, 0, 3}, {42, 9, 3}, {43, 9, 0}}},
      {"flat quadratic", {{1, 0, 0}, {31, 5, 0.01f}, {32, 10, 0}}, {{1, 0, 0}, {2, 10, 0}}},
      {"arc stays", {{1, 0, 0}, {21, 0, 5}, {22, 0, 10}}, {{1, 0, 0}, {21, 0, 5}, {22, 0, 10}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Path path(c.in);
    ASSERT_EQ(1, jVectGetLine(path));
    EXPECT_EQ(c.out, path.Points());
  }
}

}  // namespace
