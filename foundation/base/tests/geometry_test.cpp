// Plane geometry and the curve conversions, as tables of cases.
#include <gtest/gtest.h>
#include <math.h>
#include <algorithm>
#include <vector>
#include "base.h"

namespace {

// Marks unused array space. The conversions below write in place, so a changed mark right after
// the last expected point means that one point too many was stored.
const float kSentinel = 12345.0f;

struct P {
  float x, y;
};

// A point array with room for `room` points, the rest filled with sentinels.
std::vector<float> Array(std::initializer_list<P> points, size_t room = 32) {
  // The conversions produce more points than they take, so the array must have room for the output
  // and not just for the input.
  std::vector<float> a(room * 2, kSentinel);
  size_t i = 0;
  for (const P &p : points) {
    a[i++] = p.x;
    a[i++] = p.y;
  }
  return a;
}

// The shaped curve evaluated independently, as its Bezier control points.
P Bezier(const float *s, double t) {
  // The curve's inner points aren't the Bezier control points: each control lies 4/3 of the way
  // from the end point through its inner point. For S0 = 0 and S1 = 30 the control is at 40. With
  // this factor the curve at t = 1/2 is exactly the midpoint of S1 and S2.
  double c1x = s[0] + 4.0 / 3 * (s[2] - s[0]), c1y = s[1] + 4.0 / 3 * (s[3] - s[1]);
  double c2x = s[6] + 4.0 / 3 * (s[4] - s[6]), c2y = s[7] + 4.0 / 3 * (s[5] - s[7]);
  double u = 1 - t;
  return {(float)(u * u * u * s[0] + 3 * u * u * t * c1x + 3 * u * t * t * c2x + t * t * t * s[6]),
          (float)(u * u * u * s[1] + 3 * u * u * t * c1y + 3 * u * t * t * c2y + t * t * t * s[7])};
}

// The first four numbers are two points on line A, the last four two points on line B.
TEST(Geometry, CrossOfTwoLines) {
  struct Case {
    const char *name;
    float l[8];
    int result;
    P point;
  } cases[] = {
      {"diagonals", {0, 0, 2, 2, 0, 2, 2, 0}, 1, {1, 1}},
      {"parallel", {0, 0, 2, 2, 0, 1, 2, 3}, 0, {-7, -7}},
      {"vertical A gives x exactly", {3, -1, 3, 5, 0.1f, 0.3f, 7.7f, 2.9f}, 1, {3, 0}},
      {"horizontal B gives y exactly", {0, 0, 1, 3, -2, 1.7f, 5, 1.7f}, 1, {0, 1.7f}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    float out[2] = {-7, -7};
    EXPECT_EQ(jMathVCross(c.l[0], c.l[1], c.l[2], c.l[3], c.l[4], c.l[5], c.l[6], c.l[7], out), c.result);
    // Parallel lines leave the output as it was, so callers must look at the result before using
    // the point.
    if (c.result == 0) {
      EXPECT_EQ(out[0], -7);
      continue;
    }
    // A vertical A or a horizontal B fixes one coordinate, which must come out without rounding.
    // Otherwise the point is checked by its property: it lies on both lines, where jMathVLR is
    // zero.
    if (c.l[0] == c.l[2]) {
      EXPECT_EQ(out[0], c.point.x);
    }
    if (c.l[5] == c.l[7]) {
      EXPECT_EQ(out[1], c.point.y);
    }
    EXPECT_NEAR(jMathVLR(out[0], out[1], c.l[0], c.l[1], c.l[2], c.l[3]), 0, 1e-4);
    EXPECT_NEAR(jMathVLR(out[0], out[1], c.l[4], c.l[5], c.l[6], c.l[7]), 0, 1e-4);
  }
  // These lines do cross; the 0 comes from the missing output.
  EXPECT_EQ(jMathVCross(0, 0, 1, 1, 0, 1, 1, 0, nullptr), 0);
}

TEST(Geometry, AnglesSidesAndDistances) {
  // The arguments are y, then x, as in atan2. For x = 0 the result is this shortened constant and
  // not the full half pi, hence the exact comparison.
  EXPECT_EQ(jMathVAtan(1, 0), 1.57079632675);
  EXPECT_EQ(jMathVAtan(-2, 0), -1.57079632675);
  EXPECT_EQ(jMathVAtan(0, 0), 0);
  EXPECT_DOUBLE_EQ(jMathVAtan(1, -1), atan2(1.0, -1.0));
  // The second point is the vertex: the angle is between the directions from it to the first and
  // the third.
  EXPECT_NEAR(jMathVCos(1, 0, 0, 0, 0, 1), 0, 1e-12);
  EXPECT_NEAR(jMathVCos(2, 0, 0, 0, 3, 3), sqrt(0.5), 1e-12);
  // With the first point on the vertex there is no direction; 0 is returned instead of dividing by
  // a zero length.
  EXPECT_EQ(jMathVCos(0, 0, 0, 0, 3, 3), 0) << "zero length";
  // The point comes first and the line after it. In jMathVDis below it is the reverse: line first,
  // point last.
  EXPECT_LT(jMathVLR(0, 1, 0, 0, 1, 0), 0) << "left of A->B is negative in this form";
  EXPECT_LT(jMathVLR(0, 1, 0, 0, 1, 0) * jMathVLR(0, -1, 0, 0, 1, 0), 0);
  EXPECT_EQ(jMathVLR(2, 0, 0, 0, 1, 0), 0);
  EXPECT_EQ(jMathVLen(0, 0, 3, 4), 5);
  EXPECT_EQ(jMathVLen2(0, 0, 3, 4), 25);
  EXPECT_EQ(jMathVDis(2, 0, 2, 9, 5, 1), 3) << "vertical line";
  // The line is y = x, and (0, 2) lies 2 / sqrt(2) = 1.414 away from it.
  EXPECT_NEAR(jMathVDis(0, 0, 1, 1, 0, 2), sqrt(2.0), 1e-12);
}

// The code gives the direction of travel through the three points: 0 for increasing angles, 1 for
// decreasing, -1 for no usable circle. From (-1, 0) through (0, -1) to (1, 0) the angle runs 180,
// 270, 360, so the code is 0; through (0, 1) it runs 180, 90, 0, so it is 1. Very small and very
// large radii are refused like collinear points.
TEST(Geometry, CircleThroughThreePoints) {
  struct Case {
    const char *name;
    float p[6];
    int code;
    P centre;
    float radius;
  } cases[] = {
      {"lower half, increasing", {-1, 0, 0, -1, 1, 0}, 0, {0, 0}, 1},
      {"upper half, decreasing", {-1, 0, 0, 1, 1, 0}, 1, {0, 0}, 1},
      {"right to left through the top", {1, 0, 0, 1, -1, 0}, 0, {0, 0}, 1},
      {"vertical chord, right side up", {5, -2, 7, 0, 5, 2}, 0, {5, 0}, 2},
      {"vertical chord, left side up", {5, -2, 3, 0, 5, 2}, 1, {5, 0}, 2},
      {"collinear", {0, 0, 1, 1, 2, 2}, -1, {0, 0}, 0},
      {"radius 0.05", {-0.05f, 0, 0, -0.05f, 0.05f, 0}, -1, {0, 0}, 0},
      {"radius 200000", {-200000, 0, 0, -200000, 200000, 0}, -1, {0, 0}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Preset to 9 so that the refused cases prove that centre and radius are set to 0 and not left
    // alone.
    float centre[2] = {9, 9}, radius = 9;
    EXPECT_EQ(jMathVCycOxOy(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], centre, &radius), c.code);
    EXPECT_NEAR(centre[0], c.centre.x, 1e-6);
    EXPECT_NEAR(centre[1], c.centre.y, 1e-6);
    EXPECT_NEAR(radius, c.radius, 1e-6);
  }
}

TEST(Geometry, ArcToLine) {
  const double d = sqrt(0.5);
  std::vector<float> a = Array({{-1, 0}, {0, -1}, {1, 0}});
  // The half circle from 180 to 360 degrees in steps of 45 gives four pieces and so five points,
  // which replace the three arc points in the same array.
  ASSERT_EQ(jMathVArcToLine(a.data(), 45), 5);
  P expected[] = {{-1, 0}, {(float)-d, (float)-d}, {0, -1}, {(float)d, (float)-d}, {1, 0}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(a[2 * i], expected[i].x, 1e-6);
    EXPECT_NEAR(a[2 * i + 1], expected[i].y, 1e-6);
  }
  EXPECT_EQ(a[10], kSentinel);
  EXPECT_EQ(a[0], -1);
  EXPECT_EQ(a[8], 1) << "the end point is stored exactly";

  // Decreasing direction, through the top: 180, 140, 100, 60, 20, 0 degrees.
  a = Array({{-1, 0}, {0, 1}, {1, 0}});
  ASSERT_EQ(jMathVArcToLine(a.data(), 40), 6);
  for (int i = 1; i < 5; ++i) EXPECT_NEAR(a[2 * i], cos(M_PI - i * M_PI * 40 / 180), 1e-6) << i;

  // Arcs that are not converted, and steps that could never reach the end.
  struct Case {
    const char *name;
    std::initializer_list<P> arc;
    float step;
  } refused[] = {
      {"collinear", {{0, 0}, {1, 1}, {2, 2}}, 10},
      {"step above the sweep", {{1, 0}, {0.9659258f, 0.258819f}, {0.8660254f, 0.5f}}, 45},
      {"step 0", {{-1, 0}, {0, -1}, {1, 0}}, 0},
      {"negative step", {{-1, 0}, {0, -1}, {1, 0}}, -10},
      {"step not a number", {{-1, 0}, {0, -1}, {1, 0}}, NAN},
  };
  for (const Case &c : refused) {
    SCOPED_TRACE(c.name);
    std::vector<float> arc = Array(c.arc), before = arc;
    // A refusal returns 3, the number of points already in the array, so the caller can go on with
    // them unchanged. The sweep case runs from 0 to 30 degrees, less than one step of 45. NAN
    // fails every ordered comparison, so a plain "step <= 0" test would let it through.
    EXPECT_EQ(jMathVArcToLine(arc.data(), c.step), 3);
    EXPECT_EQ(arc, before);
  }
}

// Neighbouring segments share an end point, so n segments need 3n + 1 points: 4, 7 and 10 for one,
// two and three quarters of a circle.
TEST(Geometry, ArcToCurveSegments) {
  struct Case {
    const char *name;
    std::initializer_list<P> arc;
    int count;
  } cases[] = {
      {"quarter", {{1, 0}, {(float)sqrt(0.5), (float)sqrt(0.5)}, {0, 1}}, 4},
      {"half", {{-1, 0}, {0, -1}, {1, 0}}, 7},
      {"three quarters, decreasing", {{0, 1}, {0, -1}, {-1, 0}}, 10},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> a = Array(c.arc);
    // Saved before the call, because the conversion overwrites the arc's third point with a
    // control point.
    float end[2] = {a[4], a[5]};
    ASSERT_EQ(jMathVArcToBez(a.data()), c.count);
    EXPECT_EQ(a[2 * (c.count - 1)], end[0]) << "ends exactly on the arc's end point";
    EXPECT_EQ(a[2 * (c.count - 1) + 1], end[1]);
    EXPECT_EQ(a[2 * c.count], kSentinel);
    // Steps by three because the last point of one segment is the first of the next.
    for (int s = 0; s + 3 < c.count; s += 3) {
      for (double t : {0.25, 0.5, 0.75}) {
        P p = Bezier(&a[2 * s], t);
        // The circle has radius 1 about the origin, so the distance from the origin measures the
        // error: at most 0.002 at the sampled places.
        EXPECT_NEAR(hypot(p.x, p.y), 1.0, 2e-3) << "segment " << s / 3 << " t " << t;
      }
    }
  }
  std::vector<float> collinear = Array({{0, 0}, {1, 1}, {2, 2}}), before = collinear;
  EXPECT_EQ(jMathVArcToBez(collinear.data()), 3);
  EXPECT_EQ(collinear, before);
}

TEST(Geometry, CurveSegmentToLine) {
  const std::vector<float> seg = Array({{0, 0}, {30, 0}, {30, 30}, {0, 30}});
  std::vector<float> a = seg;
  // Four steps give five points, both ends included. The source is kept in `seg`, since the call
  // overwrites its input.
  ASSERT_EQ(jMathVBezToLine(a.data(), 4), 5);
  EXPECT_EQ(a[0], 0);
  for (int i = 1; i < 4; ++i) {
    P p = Bezier(seg.data(), i / 4.0);
    EXPECT_NEAR(a[2 * i], p.x, 1e-4) << i;
    EXPECT_NEAR(a[2 * i + 1], p.y, 1e-4) << i;
  }
  EXPECT_EQ(a[4], 30) << "B(1/2) is the midpoint of S1 and S2";
  EXPECT_EQ(a[5], 15);
  EXPECT_EQ(a[8], 0);
  EXPECT_EQ(a[9], 30);
  // Fewer than two steps leave just the straight line between the ends, so the old fourth point
  // (0, 30) moves up to second place.
  for (int n : {1, 0, -3}) {
    SCOPED_TRACE(n);
    a = seg;
    ASSERT_EQ(jMathVBezToLine(a.data(), n), 2);
    EXPECT_EQ(a[2], 0);
    EXPECT_EQ(a[3], 30);
  }
  // A degenerate segment: repeated points are stored once.
  a = Array({{5, 5}, {5, 5}, {5, 5}, {9, 5}});
  int n = jMathVBezToLine(a.data(), 8);
  // Because repeats are dropped, the returned count may be lower than steps + 1; callers must use
  // it and not work the number out.
  for (int i = 1; i < n; ++i) EXPECT_FALSE(a[2 * i] == a[2 * i - 2] && a[2 * i + 1] == a[2 * i - 1]) << i;
}

TEST(Geometry, DistanceFromCurveSegment) {
  const float seg[8] = {0, 0, 30, 0, 30, 30, 0, 30};
  P onCurve = Bezier(seg, 0.25);
  // The distance is taken to sampled points. With 4 steps one sample falls at t = 0.25, exactly
  // the point asked for, so the result is 0.
  EXPECT_NEAR(jMathVBezierDis(seg, 4, onCurve.x, onCurve.y), 0, 1e-4);
  EXPECT_NEAR(jMathVBezierDis(seg, 36, -3, 0), 3, 1e-9) << "nearest sample is P0";
  // -1 can't be mistaken for a distance, so it marks a call without steps or without a segment.
  for (int n : {0, -1}) EXPECT_EQ(jMathVBezierDis(seg, n, 1, 1), -1) << n;
  EXPECT_EQ(jMathVBezierDis(nullptr, 4, 1, 1), -1);
}

TEST(Geometry, FitOfStraightAndShortRuns) {
  std::vector<float> a;
  for (int i = 0; i < 10; ++i) a.insert(a.end(), {(float)i * 3, 7});
  int count = 10;
  // The count goes in as the number of points and comes out as the number stored. Ten points on
  // one line shrink to the two ends, (0, 7) and (27, 7).
  EXPECT_EQ(jMathVLineToBezier(a.data(), &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(a[2], 27);
  EXPECT_EQ(a[3], 7);

  a = {4, 0, 4, 1, 4, 9};
  count = 3;
  jMathVLineToBezier(a.data(), &count);
  EXPECT_EQ(count, 3) << "three points keep their count";
  EXPECT_EQ(a[2], 4) << "(P0 + P2) / 2 would also be 4; the formula keeps the line";

  struct Case {
    // With three points only the middle one is changed. If P1 lies on P0, or as far from P0 as P2
    // does, it becomes the chord's midpoint (2, 0). In the last case P1 is half a chord length
    // from P0, and (-2, 4) makes a quadratic curve pass through it at t = 1/2: x = -2/2 + 4/4 = 0,
    // y = 4/2 = 2.
    const char *name;
    std::vector<float> in;
    P p1;
  } three[] = {
      {"P1 on P0", {0, 0, 0, 0, 4, 0}, {2, 0}},
      {"L1 = L2", {0, 0, 0, 4, 4, 0}, {2, 0}},
      {"half chord toward P1", {0, 0, 0, 2, 4, 0}, {-2, 4}},
  };
  for (const Case &c : three) {
    SCOPED_TRACE(c.name);
    std::vector<float> p = c.in;
    count = 3;
    EXPECT_EQ(jMathVLineToBezier(p.data(), &count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_NEAR(p[2], c.p1.x, 1e-6);
    EXPECT_NEAR(p[3], c.p1.y, 1e-6);
  }

  a = {1, 2, 3, 4};
  count = 2;
  EXPECT_EQ(jMathVLineToBezier(a.data(), &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(a, (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(jMathVLineToBezier(nullptr, &count), 0);
}

// Points sampled evenly from a known segment come back as that segment, with
// an error measure well below the spacing of the points.
TEST(Geometry, FitErrorBound) {
  struct Case {
    const char *name;
    float seg[8];
    int samples;
  } cases[] = {
      {"arch", {0, 0, 0, 60, 100, 60, 100, 0}, 21},
      {"shallow", {0, 0, 30, 5, 70, 5, 100, 0}, 11},
      {"quarter circle", {100, 0, 100, 41.42f, 41.42f, 100, 0, 100}, 16},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> a;
    for (int i = 0; i < c.samples; ++i) {
      // Dividing by samples - 1 puts the first and last samples exactly on the segment's ends.
      P p = Bezier(c.seg, (double)i / (c.samples - 1));
      a.insert(a.end(), {p.x, p.y});
    }
    // Kept because the fit replaces the first four points of `a` with its result.
    std::vector<float> pts = a;
    // The longest gap between neighbouring samples, used as the scale for what counts as a close
    // fit.
    double spacing = 0;
    for (int i = 1; i < c.samples; ++i)
      spacing = std::max(spacing, (double)hypot(a[2 * i] - a[2 * i - 2], a[2 * i + 1] - a[2 * i - 1]));
    int count = c.samples;
    double error = jMathVLineToBezier(a.data(), &count);
    ASSERT_EQ(count, 4);
    // The end points must be kept bit for bit so that adjoining runs still meet; the inner points
    // are estimated and only have to come within 2 units.
    EXPECT_EQ(a[0], pts[0]);
    EXPECT_EQ(a[1], pts[1]);
    EXPECT_EQ(a[6], pts[2 * (c.samples - 1)]);
    EXPECT_EQ(a[7], pts[2 * (c.samples - 1) + 1]);
    EXPECT_GE(error, 0);
    EXPECT_LT(error, spacing / 4);
    EXPECT_NEAR(a[2], c.seg[2], 2.0);
    EXPECT_NEAR(a[3], c.seg[3], 2.0);
    EXPECT_NEAR(a[4], c.seg[4], 2.0);
    EXPECT_NEAR(a[5], c.seg[5], 2.0);
    // The fitted curve stays close to every sample.
    for (int i = 0; i < c.samples; ++i)
      EXPECT_LT(jMathVBezierDis(a.data(), 36, pts[2 * i], pts[2 * i + 1]), spacing) << "sample " << i;
  }
  EXPECT_EQ(jMathVLineToArc(), 1);
}

// One segment cannot follow a turn of direction with parallel end
// tangents: the error measure says so, and the caller splits the run.
TEST(Geometry, FitReportsAnInflection) {
  // Both end tangents point along (40, 40), while the curve bends first one way and then the
  // other.
  const float seg[8] = {0, 0, 40, 40, 60, -40, 100, 0};
  std::vector<float> a;
  for (int i = 0; i < 25; ++i) {
    P p = Bezier(seg, i / 24.0);
    a.insert(a.end(), {p.x, p.y});
  }
  int count = 25;
  // A poor fit is still stored as four points, so the count alone doesn't reveal it; the caller
  // has to compare the returned error with its own tolerance.
  EXPECT_GT(jMathVLineToBezier(a.data(), &count), 2.0);
  EXPECT_EQ(count, 4);
}

}  // namespace
