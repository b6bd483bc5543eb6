// Path analysis against exact geometry: boxes, inside tests, winding
// directions, orientation by nesting and reversal.
#include "path_builder.h"

namespace {

using Analysis = LineovaTest;

// An L-shaped (concave) outline, counterclockwise.
std::vector<Pt> LShape() {
  // A 10 by 10 square with the corner from (4, 4) to (10, 10) cut out. The notch lies within the
  // bounding box, so a test that looked only at the box would call (7, 7) inside.
  return {{1, 0, 0}, {2, 10, 0}, {2, 10, 4}, {2, 4, 4}, {2, 4, 10}, {2, 0, 10}, {2, 0, 0}};
}

// Fits straight outlines only: every mode is rewritten to 2 and the first to 1, so curve codes
// would be lost.
std::vector<Pt> Reversed(std::vector<Pt> points) {
  std::vector<Pt> out(points.rbegin(), points.rend());
  for (Pt &p : out) p.mode = 2;
  out[0].mode = 1;
  return out;
}

TEST_F(Analysis, BoxOfLinesArcsAndCurves) {
  float box[4];
  struct Case {
    const char *name;
    std::vector<Pt> points;
    // -1 takes the box of the whole path; an index takes only the subpath holding it, so 3 in the
    // second case leaves out (0, 0) and (1, 1).
    int n;
    float expected[4];
    float tolerance;
  } cases[] = {
      {"square", Rect(1, 2, 5, 7), -1, {1, 2, 5, 7}, 0},
      {"second subpath", {{1, 0, 0}, {2, 1, 1}, {1, 5, 5}, {2, 8, 3}}, 3, {5, 3, 8, 5}, 0},
      {"no start point includes the origin", {{2, 5, 5}, {2, 8, 6}}, -1, {0, 0, 8, 6}, 0},
      // A circle of radius 10: flattened at 3 degrees its box is the exact one.
      {"circle of arcs", CircleArcs(20, 30, 10), -1, {10, 20, 30, 40}, 1e-3f},
      // The library's cubic through (P1 + P2) / 2 at t = 1/2 reaches y = 30 there.
      {"cubic", {{1, 0, 0}, {41, 0, 30}, {42, 40, 30}, {43, 40, 0}}, 0, {0, 0, 40, 30}, 1e-4f},
      {"invalid index", Rect(1, 2, 5, 7), 9, {0, 0, 0, 0}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Path path(c.points);
    // The call returns the buffer it was given, even for the invalid index, where the box is all
    // zero.
    EXPECT_EQ(box, jVectGetMinMax(box, path, c.n));
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(c.expected[k], box[k], c.tolerance) << k;
  }
}

TEST_F(Analysis, InsideTestsAgainstExactShapes) {
  Path ccw(Rect(0, 0, 10, 10));
  Path cw(Rect(0, 0, 10, 10, false));
  Path l(LShape());
  Path circle(CircleArcs(0, 0, 10));
  Path open({{1, 0, 0}, {2, 10, 0}, {2, 10, 10}, {2, 0, 10}});
  Path curve({{1, 0, 0}, {2, 10, 0}, {41, 12, 5}, {42, 8, 10}, {43, 0, 10}, {2, 0, 0}});
  struct Case {
    const char *name;
    const Path &path;
    float x, y;
    // 2 is inside a counterclockwise outline, 1 inside a clockwise one, -1 outside and 0 on a
    // point of the path. The circle cases lie close to radius 10: (7.2, 7.2) is about 10.18 from
    // the centre and (7, 7) about 9.90.
    int result;
  } cases[] = {
      {"centre of a counterclockwise square", ccw, 5, 5, 2},
      {"centre of a clockwise square", cw, 5, 5, 1},
      {"outside", ccw, 15, 5, -1},
      {"corner", ccw, 10, 10, 0},
      {"L inside the foot", l, 8, 2, 2},
      {"L inside the stem", l, 2, 8, 2},
      {"L in the notch", l, 7, 7, -1},
      {"circle inside near the edge", circle, 9.9f, 0.5f, 2},
      {"circle outside near the edge", circle, 7.2f, 7.2f, -1},
      {"circle inside at 45 degrees", circle, 7.0f, 7.0f, 2},
      {"open square misses its last side", open, 5, 5, -1},
      {"control point of a curve", curve, 12, 5, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result, jVectIsInside(c.path, 0, c.x, c.y));
  }
  // 0 also reports a failed lookup: no start point here, and index 9 past the end of the square
  // below. A coordinate that is not a number counts as outside.
  Path noStart({{2, 0, 0}, {2, 10, 0}});
  EXPECT_EQ(0, jVectIsInside(noStart, 1, 5, 5));
  EXPECT_EQ(0, jVectIsInside(ccw, 9, 5, 5));
  EXPECT_EQ(-1, jVectIsInside(ccw, 0, NAN, 5));
}

TEST_F(Analysis, LoopDirections) {
  struct Case {
    const char *name;
    std::vector<Pt> points;
    // 1 is clockwise and 2 counterclockwise with y pointing up, matching the codes jVectIsInside
    // gives for inner points; 0 is an outline without area.
    int dir;
  } cases[] = {
      {"square up the left side", {{1, 0, 0}, {2, 0, 10}, {2, 10, 10}, {2, 10, 0}, {2, 0, 0}}, 1},
      {"square the other way", {{1, 0, 0}, {2, 10, 0}, {2, 10, 10}, {2, 0, 10}, {2, 0, 0}}, 2},
      {"horizontal line", {{1, 0, 0}, {2, 10, 0}}, 0},
      {"L shape", LShape(), 2},
      {"L shape reversed", Reversed(LShape()), 1},
      {"circle of arcs", CircleArcs(3, 3, 5), 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Path path(c.points);
    EXPECT_EQ(c.dir, jVectGetLoopDir(path, 0));
  }
}

TEST_F(Analysis, SetLoopDirOrientsByNesting) {
  // Outer square, a hole inside it and an island inside the hole, all clockwise.
  Path path(Rect(0, 0, 30, 30, false));
  path.Add(Rect(5, 5, 25, 25, false));
  path.Add(Rect(10, 10, 20, 20, false));
  // Each rectangle takes five points, so 0, 5 and 10 are the starts. The outer square and the
  // island get the requested direction and the hole the opposite; the second call has to turn all
  // three.
  ASSERT_EQ(1, jVectSetLoopDir(path, 1));
  EXPECT_EQ(1, jVectGetLoopDir(path, 0));
  EXPECT_EQ(2, jVectGetLoopDir(path, 5));
  EXPECT_EQ(1, jVectGetLoopDir(path, 10));
  ASSERT_EQ(1, jVectSetLoopDir(path, 2));
  EXPECT_EQ(2, jVectGetLoopDir(path, 0));
  EXPECT_EQ(1, jVectGetLoopDir(path, 5));
  EXPECT_EQ(2, jVectGetLoopDir(path, 10));

  Path two({{1, 0, 0}, {2, 1, 1}});
  EXPECT_EQ(0, jVectSetLoopDir(two, 1));
  // Without a start there is no subpath to turn: the call succeeds and the modes stay.
  Path noStart({{2, 0, 0}, {2, 1, 1}, {2, 2, 0}});
  EXPECT_EQ(1, jVectSetLoopDir(noStart, 1));
  EXPECT_EQ((std::vector<int>{2, 2, 2}), noStart.Modes());
}

TEST_F(Analysis, ReverseKeepsCurvesValid) {
  struct Case {
    const char *name;
    std::vector<Pt> in, out;
  } cases[] = {
      {"cubic",
       {{1, 0, 0}, {41, 1, 1}, {42, 2, 1}, {43, 3, 0}, {2, 4, 0}},
       {{1, 4, 0}, {2, 3, 0}, {41, 2, 1}, {42, 1, 1}, {43, 0, 0}}},
      {"arc", {{1, 0, 0}, {21, 1, 1}, {22, 2, 0}}, {{1, 2, 0}, {21, 1, 1}, {22, 0, 0}}},
      {"alternate code stays on its point", {{1, 0, 0}, {3, 1, 0}, {2, 2, 0}}, {{1, 2, 0}, {3, 1, 0}, {2, 0, 0}}},
      {"quadratic, alternate", {{1, 0, 0}, {31, 1, 1}, {33, 2, 0}}, {{1, 2, 0}, {31, 1, 1}, {32, 0, 0}}},
      {"svt run", {{1, 0, 0}, {11, 1, 0}, {11, 2, 1}, {12, 3, 1}}, {{1, 3, 1}, {11, 2, 1}, {11, 1, 0}, {12, 0, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Path path(c.in);
    // The tag belongs to the subpath, so it must stay on the start slot rather than travel with
    // its old point.
    path->points[0].tag = 6;
    ASSERT_EQ(1, jVectReverse(path, 1));
    EXPECT_EQ(c.out, path.Points());
    EXPECT_EQ(6u, path->points[0].tag);
    ASSERT_EQ(1, jVectReverse(path, -1));
    // Only the start is compared, since alternate codes need not survive: 33 on an end point is
    // already lost after the first turn, when that point becomes the start with mode 1.
    EXPECT_EQ(c.in[0], path.Points()[0]);
  }
  Path path(Rect(0, 0, 1, 1));
  EXPECT_EQ(0, jVectReverse(path, 5));
}

}  // namespace
