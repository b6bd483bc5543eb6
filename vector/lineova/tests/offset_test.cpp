// Offsets and widening against the exact offset curves of squares,
// circles and concave shapes. (No polygon-clipping library builds for
// these Windows tests; the references are exact lines and circles.)
#include "path_builder.h"

namespace {

using Offset = LineovaTest;

// Counterclockwise, closed by repeating its first point, with its only concave corner at (4, 4).
// The direction matters, as it makes a positive offset go inwards.
std::vector<Pt> LShape() {
  return {{1, 0, 0}, {2, 10, 0}, {2, 10, 4}, {2, 4, 4}, {2, 4, 10}, {2, 0, 10}, {2, 0, 0}};
}

// The count is asserted first so that the loop can't read past the path's points. A failed
// assertion leaves only this helper, and the calling test goes on.
void ExpectPoints(const std::vector<Pt> &expected, const Path &path, float tolerance = 1e-5f) {
  ASSERT_EQ(expected.size(), (size_t)path->count);
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].mode, path->points[i].mode);
    EXPECT_NEAR(expected[i].x, path->points[i].x, tolerance);
    EXPECT_NEAR(expected[i].y, path->points[i].y, tolerance);
  }
}

// Points of the library's cubic B, C, D after A lie on the circle about v.
void ExpectCubicOnCircle(const VectPoint *a, float vx, float vy, double r, double tolerance) {
  // Needs four consecutive points at a: the start of the curve, its two controls and its end.
  const float seg[8] = {a[0].x, a[0].y, a[1].x, a[1].y, a[2].x, a[2].y, a[3].x, a[3].y};
  for (int i = 0; i <= 16; ++i) {
    double x, y;
    CubicAt(seg, i / 16.0, &x, &y);
    EXPECT_NEAR(r, hypot(x - vx, y - vy), tolerance) << i;
  }
}

// The return value names the shape and so how many points were written: 1 and 3 are caps with two
// points, 2 a round cap with four, 4 a single crossing, 5 a round join, 6 a bevel with two, and 0
// a refused cap or join. A cap is made where the third point doubles back on the first, otherwise
// a join. Positive d lies to the left of travel, so going right and then up with d = 1 gives (9,
// 1).
TEST(MathWeight, VertexCases) {
  struct Case {
    const char *name;
    float p[6];
    float d;
    int cap, join;
    float miter;
    int axis, code;
    std::vector<float> points;  // A, B, C, D as far as the code names them
  } cases[] = {
      {"right angle inside, miter", {0, 0, 10, 0, 10, 10}, 1, 3, 4, 2, 0, 4, {9, 1}},
      {"right angle inside, miter limit 1", {0, 0, 10, 0, 10, 10}, 1, 3, 4, 1, 0, 6, {10, 1, 9, 0}},
      {"right angle outside, miter", {0, 0, 10, 0, 10, 10}, -1, 3, 4, 2, 0, 4, {11, -1}},
      {"bevel", {0, 0, 10, 0, 10, 10}, -1, 3, 6, 2, 0, 6, {10, -1, 11, 0}},
      {"round join on the inner side is one point", {0, 0, 10, 0, 10, 10}, 1, 3, 5, 2, 0, 4, {9, 1}},
      {"straight continuation", {0, 0, 5, 0, 10, 0}, 1, 3, 4, 2, 0, 4, {5, 1}},
      {"flat cap", {0, 0, 10, 0, 0, 0}, 1, 3, 4, 2, 0, 3, {10, 1, 10, -1}},
      {"square cap", {0, 0, 10, 0, 0, 0}, 1, 1, 4, 2, 0, 1, {11, 1, 11, -1}},
      {"round cap", {0, 0, 10, 0, 0, 0}, 1, 2, 4, 2, 0, 2, {10, 1, 11, 1, 11, -1, 10, -1}},
      {"unknown cap", {0, 0, 10, 0, 0, 0}, 1, 7, 4, 2, 0, 0, {}},
      {"unknown join", {0, 0, 10, 0, 10, 10}, 1, 3, 9, 2, 0, 0, {}},
      {"bevel, x only: y unchanged", {0, 0, 10, 3, 4, 9}, -1, 3, 6, 2, 1, 6, {0, 3, 0, 3}},
      {"bevel, y only: x unchanged", {0, 0, 10, 3, 4, 9}, -1, 3, 6, 2, 2, 6, {10, 0, 10, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // One array serves for input and output: the three points fill the first six floats, and the
    // results start at VECT_WEIGHT_A.
    float r[VECT_WEIGHT_FLOATS] = {c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]};
    // The miter limit is compared with a ratio that is about 1.41 for a right angle: (9, 1) lies
    // that far from the vertex at distance 1. Limit 2 therefore keeps the point, and limit 1 turns
    // it into a bevel.
    EXPECT_EQ(c.code, jMathWeight(r, c.d, c.cap, c.join, c.miter, c.axis));
    for (size_t k = 0; k < c.points.size(); ++k) {
      // Axis cases give only the unchanged coordinate (the other is 0 in the table).
      if (c.axis == 1 && k % 2 == 0) continue;
      // Even k is an x and odd k a y, so with axis 2 only the x values, which stay at the vertex's
      // 10, are compared.
      if (c.axis == 2 && k % 2 == 1) continue;
      EXPECT_NEAR(c.points[k], r[VECT_WEIGHT_A + k], 1e-5) << k;
    }
  }
  EXPECT_EQ(0, jMathWeight(nullptr, 1, 1, 4, 2, 0));
}

// The vertices turn left and d is negative, so the join is on the outer side, where there is a gap
// to round. On the inner side the same join gives a single point.
TEST(MathWeight, RoundJoinIsTheArcAboutTheVertex) {
  struct Case {
    float p[6];
    float d;
  } cases[] = {{{0, 0, 10, 0, 10, 10}, -1}, {{0, 0, 10, 0, 0, 10}, -2}, {{0, 0, 10, 0, 20, 8}, -1.5f}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.p[4]);
    float r[VECT_WEIGHT_FLOATS] = {c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]};
    ASSERT_EQ(5, jMathWeight(r, c.d, 3, 5, 2, 0));
    // The results are repacked as path points, because the circle check reads its curve in that
    // form.
    VectPoint a[4] = {};
    for (int k = 0; k < 4; ++k) {
      a[k].x = r[VECT_WEIGHT_A + 2 * k];
      a[k].y = r[VECT_WEIGHT_A + 2 * k + 1];
    }
    // The cubic only approximates the arc, so the tolerance grows with the radius: 0.5 percent of
    // the distance.
    ExpectCubicOnCircle(a, c.p[2], c.p[3], fabs(c.d), fabs(c.d) * 5e-3);
  }
}

// The square runs counterclockwise, so d = 1 moves each edge inwards and the side goes from 10 to
// 8, while d = -1 makes it 12.
TEST_F(Offset, SquareShrinksAndGrowsByTheDistance) {
  struct Case {
    float d;
    std::vector<Pt> expected;
  } cases[] = {
      {1, {{1, 1, 1}, {2, 9, 1}, {2, 9, 9}, {2, 1, 9}, {2, 1, 1}}},
      {-1, {{1, -1, -1}, {2, 11, -1}, {2, 11, 11}, {2, -1, 11}, {2, -1, -1}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.d);
    Path path(Rect(0, 0, 10, 10));
    // The tag on the first point has to survive although the path's points are replaced by new
    // ones.
    path->points[0].tag = 21;
    ASSERT_EQ(1, jVectOffsetPath(path, c.d, 3, 4, 2, 0));
    ExpectPoints(c.expected, path);
    EXPECT_EQ(21u, path->points[0].tag);
  }
}

// The notch corner moves along with its two edges: with d = 1 they go from x = 4 and y = 4 to 3,
// so it lands on (3, 3); with d = -1 it lands on (5, 5).
TEST_F(Offset, ConcaveShapeAgainstExactOffset) {
  struct Case {
    float d;
    std::vector<Pt> expected;
  } cases[] = {
      {1, {{1, 1, 1}, {2, 9, 1}, {2, 9, 3}, {2, 3, 3}, {2, 3, 9}, {2, 1, 9}, {2, 1, 1}}},
      {-1, {{1, -1, -1}, {2, 11, -1}, {2, 11, 5}, {2, 5, 5}, {2, 5, 11}, {2, -1, 11}, {2, -1, -1}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.d);
    Path path(LShape());
    ASSERT_EQ(1, jVectOffsetPath(path, c.d, 3, 4, 2, 0));
    ExpectPoints(c.expected, path);
  }
  // Round joins: the convex corners become quarter circles about the
  // corner, the concave one stays the exact crossing.
  Path path(LShape());
  ASSERT_EQ(1, jVectOffsetPath(path, -1, 3, 5, 2, 0));
  const float corners[][2] = {{0, 0}, {10, 0}, {10, 4}, {4, 10}, {0, 10}};
  int arcs = 0;
  for (int i = 0; i + 3 < path->count; ++i) {
    // Finds each curve by its first control point; the point before it, at i, is where the arc
    // starts.
    if (path->points[i + 1].mode != VECT_CUBIC_FIRST) continue;
    // The arc's start lies 1 from its own corner, and the corners are at least 4 apart, so the
    // nearest corner is the one it belongs to.
    double best = 1e9;
    int nearest = 0;
    for (int k = 0; k < 5; ++k) {
      double dist = hypot(path->points[i].x - corners[k][0], path->points[i].y - corners[k][1]);
      if (dist < best) best = dist, nearest = k;
    }
    ExpectCubicOnCircle(&path->points[i], corners[nearest][0], corners[nearest][1], 1, 2e-3);
    ++arcs;
  }
  // Five of the six corners are convex. A sixth arc would mean that the notch had been rounded
  // too.
  EXPECT_EQ(5, arcs);
  bool concave = false;
  for (int i = 0; i < path->count; ++i)
    if (fabs(path->points[i].x - 5) < 1e-5 && fabs(path->points[i].y - 5) < 1e-5) concave = true;
  EXPECT_TRUE(concave);
}

// The offset of a circle is the circle of radius r - d: every point and
// every edge of the result lies within the flattening error of it.
TEST_F(Offset, CircleAgainstExactOffsetCircle) {
  const double r = 20, cx = 7, cy = -3;
  for (float d : {2.0f, -2.0f, 5.0f, -0.5f}) {
    SCOPED_TRACE(d);
    Path path(CircleArcs((float)cx, (float)cy, (float)r));
    ASSERT_EQ(1, jVectOffsetPath(path, d, 3, 4, 2, 0));
    ASSERT_GT(path->count, 100);
    // The sagitta is how deep the chord of a 3 degree step lies inside the circle: 20 * (1 - cos
    // 1.5 degrees), about 0.007. The added 0.01 leaves room for float rounding.
    double expected = r - d, sagitta = r * (1 - cos(1.5 * 3.14159265358979 / 180));
    for (int i = 0; i < path->count; ++i) {
      const VectPoint &p = path->points[i];
      EXPECT_NEAR(expected, hypot(p.x - cx, p.y - cy), sagitta + 0.01) << i;
      if (i > 0) {
        const VectPoint &q = path->points[i - 1];
        // Edge midpoints are tested too, since a long edge cutting across the circle could still
        // have both ends on it.
        EXPECT_NEAR(expected, hypot((p.x + q.x) / 2 - cx, (p.y + q.y) / 2 - cy), sagitta + 0.01) << i;
      }
    }
    // Exact equality is wanted: the outline must close on the very same floats, not merely nearby.
    EXPECT_EQ(path->points[0].x, path->points[path->count - 1].x);
    EXPECT_EQ(path->points[0].y, path->points[path->count - 1].y);
  }
}

TEST_F(Offset, AxisChoiceKeepsTheOtherCoordinate) {
  Path path(Rect(0, 0, 10, 10));
  // The last argument, 1, moves x only. The box therefore grows to -1 and 11 across, while each y
  // keeps its exact old value.
  ASSERT_EQ(1, jVectOffsetPath(path, -1, 3, 4, 2, 1));
  for (int i = 0; i < path->count; ++i) EXPECT_TRUE(path->points[i].y == 0 || path->points[i].y == 10) << i;
  float box[4];
  // The box comes as min x, min y, max x, max y. An index of -1 measures the whole path, while a
  // subpath's first index measures that subpath.
  jVectGetMinMax(box, path, -1);
  EXPECT_EQ(-1.0f, box[0]);
  EXPECT_EQ(11.0f, box[2]);
}

// A straight line drawn with a width must print: its stroke is the capped
// rectangle of the line.
TEST_F(Offset, WidenedStraightLineIsItsRectangle) {
  // Width 2 puts 1 on each side of the line, so the flat stroke covers 10 * 2 = 20. Square caps
  // lengthen it by 1 at both ends to 12 * 2 = 24, and round caps add 2 * 1.6 = 3.2.
  struct Case {
    const char *name;
    int cap;
    float box[4];
    double area;
  } cases[] = {
      {"flat", 3, {0, -1, 10, 1}, 20},
      {"square", 1, {-1, -1, 11, 1}, 24},
      // One cubic in the library's form stands for each half circle: 1.6 in area, not pi / 2.
      {"round", 2, {-1, -1, 11, 1}, 23.2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Path path({{1, 0, 0}, {2, 10, 0}});
    path->points[0].tag = 5;
    ASSERT_EQ(1, jVectWidenPath(path, 2, c.cap, 4, 2));
    ASSERT_GE(path->count, 5);
    // The area sum below adds up edges only, so it holds just for a closed outline.
    EXPECT_EQ(1, jVectCheckLoop(path));
    EXPECT_EQ(5u, path->points[0].tag);
    float box[4];
    jVectGetMinMax(box, path, -1);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(c.box[k], box[k], 0.02) << k;
    // Area of the flattened outline.
    Path flat(1);
    jVectCopy(flat, path);
    // Curves have to become lines first, or their control points would be counted as corners. This
    // is done on a copy, which leaves the widened path as it was.
    jVectBezToSvt(flat, VECT_SVT_CURVES);
    double area = 0;
    for (int i = 1; i < flat->count; ++i)
      area += (double)flat->points[i - 1].x * flat->points[i].y - (double)flat->points[i].x * flat->points[i - 1].y;
    // The sum is twice the area, and its sign depends on the direction of the outline, hence the
    // halving and fabs.
    EXPECT_NEAR(c.area, fabs(area) / 2, 0.05);
  }
  // The flat-capped stroke is exactly the rectangle.
  Path path({{1, 0, 0}, {2, 10, 0}});
  ASSERT_EQ(1, jVectWidenPath(path, 2, 3, 4, 2));
  ExpectPoints({{1, 0, -1}, {2, 0, 1}, {2, 10, 1}, {2, 10, -1}, {2, 0, -1}}, path);
  // A line of zero length still makes a dot.
  Path dot({{1, 3, 3}, {2, 3, 3}});
  // With no direction to follow, the square cap still has to produce a closed outline of at least
  // five points.
  ASSERT_EQ(1, jVectWidenPath(dot, 2, 1, 4, 2));
  EXPECT_GE(dot->count, 5);
}

TEST_F(Offset, WidenedPolylineIsOneOutline) {
  Path path({{1, 0, 0}, {2, 10, 0}, {2, 10, 10}});
  ASSERT_EQ(1, jVectWidenPath(path, 2, 3, 4, 2));
  // Both sides join in one loop: the inner side turns at (9, 1), the outer at (11, -1), and the
  // flat caps close it at x = 0 and y = 10.
  ExpectPoints({{1, 0, -1}, {2, 0, 1}, {2, 9, 1}, {2, 9, 10}, {2, 11, 10}, {2, 11, -1}, {2, 0, -1}}, path);

  // The line ends going up at y = 10, so square and round caps raise the top to 11. At its start
  // they reach x = -1 in the same way.
  struct Case {
    int cap;
    float top;
  } caps[] = {{3, 10}, {1, 11}, {2, 11}};
  for (const Case &c : caps) {
    SCOPED_TRACE(c.cap);
    Path p({{1, 0, 0}, {2, 10, 0}, {2, 10, 10}});
    ASSERT_EQ(1, jVectWidenPath(p, 2, c.cap, 4, 2));
    EXPECT_EQ(1u, Subpaths(p).size());
    float box[4];
    jVectGetMinMax(box, p, -1);
    EXPECT_NEAR(c.top, box[3], 0.02);
    EXPECT_NEAR(c.cap == 3 ? 0 : -1, box[0], 0.02);
  }
}

// A closed path has no ends to cap, so widening gives two separate loops where the open polyline
// gives one.
TEST_F(Offset, WidenedSquareHasOuterAndInnerEdge) {
  Path path(Rect(0, 0, 10, 10));
  ASSERT_EQ(1, jVectWidenPath(path, 2, 3, 4, 2));
  auto subpaths = Subpaths(path);
  ASSERT_EQ(2u, subpaths.size());
  float box[4];
  jVectGetMinMax(box, path, subpaths[0].first);
  // The inner loop comes first and the outer second; code that picks a loop by position depends on
  // this order.
  EXPECT_EQ((std::vector<float>{1, 1, 9, 9}), std::vector<float>(box, box + 4));
  jVectGetMinMax(box, path, subpaths[1].first);
  EXPECT_EQ((std::vector<float>{-1, -1, 11, 11}), std::vector<float>(box, box + 4));
  // Opposite directions make a nonzero winding fill leave the middle empty, so the stroke doesn't
  // turn into a solid square.
  EXPECT_NE(jVectGetLoopDir(path, subpaths[0].first), jVectGetLoopDir(path, subpaths[1].first));
}

// NaN, infinite, empty and repeated input must all be accepted with a result of 1. Apart from the
// empty path, which has to stay empty, the resulting points are not checked.
TEST_F(Offset, BadInputNeverCrashes) {
  Path nanPath({{1, NAN, 0}, {2, 10, NAN}, {2, 10, 10}, {2, 0, 0}});
  EXPECT_EQ(1, jVectOffsetPath(nanPath, 1, 3, 4, 2, 0));
  Path square(Rect(0, 0, 10, 10));
  EXPECT_EQ(1, jVectOffsetPath(square, NAN, 3, 4, 2, 0));
  Path empty(4);
  EXPECT_EQ(1, jVectOffsetPath(empty, 1, 3, 4, 2, 0));
  EXPECT_EQ(0, empty->count);
  Path repeated({{1, 5, 5}, {2, 5, 5}, {2, 5, 5}, {2, 5, 5}});
  EXPECT_EQ(1, jVectWidenPath(repeated, 2, 3, 4, 2));
  // Squaring 1e30 goes beyond the range of float, so lengths worked out from these points in
  // single precision become infinite.
  Path huge(Rect(0, 0, 1e30f, 1e30f));
  EXPECT_EQ(1, jVectWidenPath(huge, INFINITY, 2, 5, 2));
}

}  // namespace
