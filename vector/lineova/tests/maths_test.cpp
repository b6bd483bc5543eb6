// Curve and geometry maths against exact geometry: crossings, angles,
// distances, circles, and flattening that stays on the exact curve.
#include "path_builder.h"

namespace {

const double kPi = 3.14159265358979323846;

// Each case gives two lines as x1, y1, x2, y2 and x3, y3, x4, y4. For the slanted line against x =
// 5, y rises 6.8 over 10, so y = 0.3 + 5 * 0.68 = 3.7.
TEST(MathCross, TableOfLines) {
  struct Case {
    const char *name;
    float l[8];
    int result;
    float x, y;
  } cases[] = {
      {"diagonals", {0, 0, 2, 2, 0, 2, 2, 0}, 1, 1, 1},
      {"two verticals", {1, 0, 1, 5, 3, 0, 3, 5}, 0, 0, 0},
      {"vertical x = 5, slanted", {5, -3, 5, 7, 0, 0.3f, 10, 7.1f}, 1, 5, 3.7f},
      {"horizontal y = 2, slanted", {-1, 2, 9, 2, 0.1f, 0.7f, 3.3f, 9.9f}, 1, 0.5521739f, 2},
      {"parallel slanted", {0, 0, 1, 1, 0, 1, 1, 2}, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The odd starting value shows whether the output was touched: when there is no crossing,
    // out[0] must still be -99.
    float out[2] = {-99, -99};
    EXPECT_EQ(c.result, jMathCross(c.l[0], c.l[1], c.l[2], c.l[3], c.l[4], c.l[5], c.l[6], c.l[7], out));
    if (c.result) {
      EXPECT_NEAR(c.x, out[0], 1e-5);
      EXPECT_NEAR(c.y, out[1], 1e-5);
    } else {
      EXPECT_EQ(-99.0f, out[0]);
    }
  }
  // The snapping is exact, not near.
  float out[2];
  // When one line is vertical or horizontal, its own coordinate is returned exactly, so these
  // comparisons use no tolerance.
  jMathCross(5, -3, 5, 7, 0.1f, 0.3f, 10.7f, 7.1f, out);
  EXPECT_EQ(5.0f, out[0]);
  jMathCross(-1, 2, 9, 2, 0.1f, 0.7f, 3.3f, 9.9f, out);
  EXPECT_EQ(2.0f, out[1]);
  // These lines do cross, so the 0 comes from the null output pointer alone.
  EXPECT_EQ(0, jMathCross(0, 0, 1, 1, 0, 1, 1, 0, nullptr));
}

// The crossing has to lie on both segments. Against a segment ending at x = 10, a vertical at x =
// 11 misses, while one starting at (10, 0) touches and counts.
TEST(MathCross, SegmentsMustMeet) {
  struct Case {
    float l[8];
    int result;
  } cases[] = {
      {{0, 0, 10, 0, 5, -5, 5, 5}, 1},
      {{0, 0, 10, 0, 11, -5, 11, 5}, 0},
      {{0, 0, 10, 0, 10, 0, 10, 5}, 1},    // touching at an end counts
      {{0, 0, 10, 10, 0, 10, 10, 0}, 1},
      {{0, 0, 4, 4, 6, 0, 10, -4}, 0},      // lines cross at (5, 5), beyond both
      {{0, 0, 10, 0, 0, 1, 10, 1}, 0},      // parallel
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.l[4]);
    float out[2];
    EXPECT_EQ(c.result, jMathRealCrossPoint(c.l[0], c.l[1], c.l[2], c.l[3], c.l[4], c.l[5], c.l[6], c.l[7], out));
  }
  float out[2];
  jMathRealCrossPoint(0, 0, 10, 0, 5, -5, 5, 5, out);
  EXPECT_EQ(5.0f, out[0]);
  EXPECT_EQ(0.0f, out[1]);
}

// Arguments go in the order dy, dx. The result is signed and reaches pi for (0, -1), and (0, 0)
// gives 0 instead of an error.
TEST(MathAngles, AtanCosSide) {
  struct Case {
    double dy, dx, angle;
  } atans[] = {{1, 0, 1.57079632675}, {0, 0, 0}, {-1, 0, -1.57079632675}, {0, -1, kPi}, {1, 1, kPi / 4}};
  for (const Case &c : atans) {
    SCOPED_TRACE(c.angle);
    EXPECT_NEAR(c.angle, jMathAtan(c.dy, c.dx), 1e-12);
  }
  // The value for a vertical direction is this shortened constant, about 4.5e-11 below pi / 2.
  // Comparing with kPi / 2 at the 1e-12 tolerance used above would fail.
  EXPECT_EQ(1.57079632675, jMathAtan(1, 0));
  // The second point is the vertex and the other two end its arms: (1, 0) and (0, 1) seen from the
  // origin form a right angle, so the cosine is 0.
  EXPECT_NEAR(0.0, jMathCos(1, 0, 0, 0, 0, 1), 1e-12);
  EXPECT_NEAR(-1.0, jMathCos(1, 0, 0, 0, -3, 0), 1e-12);
  EXPECT_NEAR(0.5, jMathCos(2, 0, 0, 0, 1, 1.7320508f), 1e-7);
  // The first arm has no length, which would divide by zero; the result is 0.
  EXPECT_EQ(0.0, jMathCos(0, 0, 0, 0, 1, 1));
  // (x1 - x2)(y3 - y2) - (x3 - x2)(y1 - y2): positive when the third point lies to the left.
  EXPECT_EQ(2.0, jMathLR(1, 0, 0, 0, 0, 2));
  // The same shape walked the other way flips the sign: 0 * 0 - 1 * 2 = -2.
  EXPECT_EQ(-2.0, jMathLR(0, 2, 0, 0, 1, 0));
  EXPECT_EQ(5.0, jMathLen(0, 0, 3, 4));
  EXPECT_EQ(25.0, jMathLen2(0, 0, 3, 4));
  // The first two points give the line and the last one the point measured: from x = 1 to (4, 5)
  // is 3.
  EXPECT_EQ(3.0, jMathDis(1, 0, 1, 10, 4, 5));   // vertical line
  EXPECT_NEAR(sqrt(2.0), jMathDis(0, 0, 1, 1, 2, 0), 1e-12);
}

// The result is 1 for clockwise, 0 for counterclockwise and -1 for no usable circle. Since 0 is a
// valid direction, callers have to test for -1 and not for zero.
TEST(MathCircle, ThreePoints) {
  struct Case {
    const char *name;
    float p[6];
    int dir;
    float cx, cy, r;
  } cases[] = {
      {"collinear", {0, 0, 1, 1, 2, 2}, -1, 0, 0, 0},
      {"radius beyond 100000", {0, 0, 100000, 1, 200001, 0}, -1, 0, 0, 0},
      {"radius below 0.1", {0, 0, 0.05f, 0.05f, 0.1f, 0}, -1, 0, 0, 0},
      {"upper half, clockwise", {-1, 0, 0, 1, 1, 0}, 1, 0, 0, 1},
      {"lower half, counterclockwise", {-1, 0, 0, -1, 1, 0}, 0, 0, 0, 1},
      {"vertical chord", {3, -2, 5, 0, 3, 2}, 0, 3, 0, 2},
      {"vertical chord, middle on the chord", {3, -2, 3, 0, 3, 2}, -1, 0, 0, 0},
      {"shifted", {12, 5, 10, 7, 8, 5}, 0, 10, 5, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from 9 shows that a failure sets centre and radius to 0, unlike jMathCross, which
    // leaves its output alone.
    float centre[2] = {9, 9}, radius = 9;
    EXPECT_EQ(c.dir, jMathCycOxOy(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], centre, &radius));
    EXPECT_NEAR(c.cx, centre[0], 1e-5);
    EXPECT_NEAR(c.cy, centre[1], 1e-5);
    EXPECT_NEAR(c.r, radius, 1e-5);
  }
  float centre[2];
  EXPECT_EQ(-1, jMathCycOxOy(-1, 0, 0, 1, 1, 0, centre, nullptr));
}

// Points of a flattened arc lie on the circle, one step apart, ending
// exactly at the end point.
TEST(MathFlatten, ArcPointsOnTheCircle) {
  // The count is the number of steps plus one. A sweep of 90 in steps of 7 takes 12 whole steps
  // and a shorter last one, so 13 edges and 14 points; a step of 120 doesn't fit into 90 and
  // leaves the three points.
  struct Case {
    float degrees;
    double sweep;  // degrees, counterclockwise from angle 0
    int points;
  } cases[] = {{3, 90, 31}, {7, 90, 14}, {3, 300, 101}, {45, 100, 4}, {120, 90, 3}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.degrees);
    SCOPED_TRACE(c.sweep);
    double r = 25, cx = 4, cy = -3, half = c.sweep / 2 * kPi / 180, end = c.sweep * kPi / 180;
    // The flattening works in place: three points go in at the front and the result overwrites
    // them, so the buffer needs room for the longest output, here about 101 points.
    std::vector<float> buf(2 * 140);
    float arc[6] = {(float)(cx + r), (float)cy, (float)(cx + r * cos(half)), (float)(cy + r * sin(half)),
                    (float)(cx + r * cos(end)), (float)(cy + r * sin(end))};
    std::copy(arc, arc + 6, buf.begin());
    int n = jMathArcToLine(buf.data(), c.degrees);
    ASSERT_GE(n, 3);
    if (c.points) {
      // One point more or less is accepted, since rounding can decide whether a last tiny step is
      // made when the sweep is a whole number of steps.
      EXPECT_NEAR(c.points, n, 1);
    }
    EXPECT_EQ(arc[4], buf[2 * (n - 1)]);
    EXPECT_EQ(arc[5], buf[2 * (n - 1) + 1]);
    if (n == 3 && c.degrees >= c.sweep) {
      EXPECT_EQ(arc[2], buf[2]);  // unchanged
      continue;
    }
    EXPECT_LE(n - 1, (int)(c.sweep / c.degrees) + 1);
    for (int k = 1; k < n; ++k) {
      double x = buf[2 * k] - cx, y = buf[2 * k + 1] - cy;
      EXPECT_NEAR(r, hypot(x, y), 1e-4);
      // The last edge is left out of the step check because it takes up the remainder, such as 90
      // - 12 * 7 = 6 degrees.
      if (k + 1 < n) {
        double step = atan2(y, x) - atan2(buf[2 * k - 1] - cy, buf[2 * k - 2] - cx);
        // atan2 jumps from pi to -pi, which the 300 degree arc passes; adding a full turn restores
        // the true step.
        if (step < -kPi) step += 2 * kPi;
        EXPECT_NEAR(c.degrees, step * 180 / kPi, 1e-3);
      }
    }
  }
}

TEST(MathFlatten, NearlyFullCircleWithinOneStepIsLeft) {
  // End angles 1 degree apart; the arc runs the long way round.
  float buf[2 * 140] = {10, 0, -10, 0.0f, (float)(10 * cos(-kPi / 180)), (float)(10 * sin(-kPi / 180))};
  // Start and end are less than one 3 degree step apart, so the points come back unchanged
  // although the arc itself covers 359 degrees.
  EXPECT_EQ(3, jMathArcToLine(buf, 3));
  EXPECT_EQ(-10.0f, buf[2]);
}

TEST(MathFlatten, CubicPointsOnTheLibrarysCurve) {
  const float seg[8] = {0, 0, 0, 30, 40, 30, 40, 0};
  // The largest count, 128, gives 129 points and still fits the buffer of 140.
  for (int steps : {4, 32, 128}) {
    SCOPED_TRACE(steps);
    std::vector<float> buf(2 * 140);
    std::copy(seg, seg + 8, buf.begin());
    int n = jMathBezToLine(buf.data(), steps);
    ASSERT_EQ(steps + 1, n);
    for (int k = 0; k < n; ++k) {
      double x, y;
      CubicAt(seg, (double)k / steps, &x, &y);
      EXPECT_NEAR(x, buf[2 * k], 1e-4);
      EXPECT_NEAR(y, buf[2 * k + 1], 1e-4);
    }
    EXPECT_EQ(40.0f, buf[2 * steps]);
  }
  // The library's cubic passes through (P1 + P2) / 2 at t = 1/2.
  float buf[2 * 10] = {0, 0, 0, 30, 40, 30, 40, 0};
  // Here that is (20, 30). A standard Bezier cubic with the same points would pass through (20,
  // 22.5), so the two forms can't be exchanged.
  ASSERT_EQ(3, jMathBezToLine(buf, 2));
  EXPECT_EQ(20.0f, buf[2]);
  EXPECT_EQ(30.0f, buf[3]);
  float same[2 * 10] = {5, 5, 5, 5, 5, 5, 5, 5};
  // Four equal points collapse into one, so a caller can't rely on getting steps + 1 points.
  EXPECT_EQ(1, jMathBezToLine(same, 4));
  EXPECT_EQ(0, jMathBezToLine(nullptr, 4));
}

// The cubic segments of an arc stay within a small fraction of the radius
// of the exact circle.
TEST(MathFlatten, ArcToCubicsFollowTheCircle) {
  // Neighbouring cubics share a point, so k cubics take 3k + 1 points: one for 100 and 119
  // degrees, two for 180, three for 270.
  struct Case {
    double sweep;
    int points;
  } cases[] = {{180, 7}, {100, 4}, {270, 10}, {119, 4}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.sweep);
    double r = 50, end = c.sweep * kPi / 180;
    float buf[20] = {(float)r, 0, (float)(r * cos(end / 2)), (float)(r * sin(end / 2)), (float)(r * cos(end)),
                     (float)(r * sin(end))};
    // The end point is saved first because the conversion overwrites buf. The ten points of the
    // 270 degree case fill it completely.
    float p2x = buf[4], p2y = buf[5];
    ASSERT_EQ(c.points, jMathArcToBez(buf));
    EXPECT_EQ(p2x, buf[2 * (c.points - 1)]);
    EXPECT_EQ(p2y, buf[2 * (c.points - 1) + 1]);
    for (int s = 0; s + 3 < c.points; s += 3) {
      for (int i = 0; i <= 20; ++i) {
        double x, y;
        CubicAt(buf + 2 * s, i / 20.0, &x, &y);
        EXPECT_NEAR(r, hypot(x, y), r * 2e-3);
      }
    }
  }
  // Points on one line have no circle, so the count stays at the three points passed in.
  float collinear[20] = {0, 0, 1, 1, 2, 2};
  EXPECT_EQ(3, jMathArcToBez(collinear));
}

TEST(MathFlatten, DistanceFromCurve) {
  const float seg[8] = {0, 0, 0, 30, 40, 30, 40, 0};
  EXPECT_EQ(0.0, jMathBezierDis(seg, 0, 0));
  // (20, 30) is the curve's point at t = 1/2, and (20, 40) lies 10 straight above it. The -1 for a
  // null curve can't be mistaken for a distance.
  EXPECT_NEAR(0.0, jMathBezierDis(seg, 20, 30), 1e-6);
  EXPECT_NEAR(10.0, jMathBezierDis(seg, 20, 40), 1e-6);
  EXPECT_EQ(-1.0, jMathBezierDis(nullptr, 0, 0));
}

TEST(MathFlatten, BadInputDoesNotHang) {
  float buf[2 * 140] = {NAN, 0, 1, 1, 2, 0};
  EXPECT_EQ(3, jMathArcToLine(buf, 3));
  float zero[2 * 140] = {-1, 0, 0, 1, 1, 0};
  // A step of 0 or NaN never advances towards the end angle, so it has to be refused before any
  // stepping; the three points are returned as they are.
  EXPECT_EQ(3, jMathArcToLine(zero, 0));
  EXPECT_EQ(3, jMathArcToLine(zero, NAN));
  float inf[2 * 10] = {INFINITY, 0, 0, 1, 1, 0};
  EXPECT_EQ(3, jMathArcToBez(inf));
}

}  // namespace
