// The path object: its record, creating and copying, point editing and
// subpath navigation.
#include <stddef.h>

#include "path_builder.h"

namespace {

using PathObject = LineovaTest;

// Checks the packed point record and the calls that create, copy, edit and navigate a path. Cases
// build a path from a table of points, call the library on it and compare the return value, the
// record's fields or the points read back. The tests on PathObject run in the LineovaTest fixture,
// whose teardown puts the curve resolution back to 32 and 3 degrees and then runs the leak check,
// so a path opened by hand has to be closed in the test. In the calls that take a point index, -2
// stands for the end of the path: the last point, or the place to append.
TEST(VectPointRecord, IsFourteenPackedBytes) {
  EXPECT_EQ(14u, sizeof(VectPoint));
  EXPECT_EQ(0u, offsetof(VectPoint, mode));
  // x follows the two-byte mode directly. With natural float alignment it would move to 4 and the
  // record would grow to 16 bytes.
  EXPECT_EQ(2u, offsetof(VectPoint, x));
  EXPECT_EQ(6u, offsetof(VectPoint, y));
  EXPECT_EQ(10u, offsetof(VectPoint, tag));
  VectPoint two[2] = {};
  EXPECT_EQ(28, (int)((const char *)&two[2] - (const char *)&two[0]));
}

// A negative capacity is refused, while a capacity of 0 gives a usable path without slots.
TEST_F(PathObject, OpenGivesZeroedSlots) {
  Path path(5);
  ASSERT_NE(nullptr, path.get());
  EXPECT_EQ(5, path->capacity);
  EXPECT_EQ(0, path->count);
  EXPECT_EQ(0, jVectGetLoop(path));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(0, path->points[i].mode);
    EXPECT_EQ(0.0f, path->points[i].x);
    EXPECT_EQ(0u, path->points[i].tag);
  }
  EXPECT_EQ(path->points, jVectGetVd(path));
  EXPECT_EQ(nullptr, jVectOpen(-1));
  VectPath *empty = jVectOpen(0);
  ASSERT_NE(nullptr, empty);
  // The first point finds no slot, so the capacity goes from 0 to VECT_GROWTH. The result 1 is the
  // index after the new point, which for an append is also the new count.
  EXPECT_EQ(1, jVectAddPoint(empty, -2, 1, 3, 4));
  EXPECT_EQ(VECT_GROWTH, empty->capacity);
  // No Path owns this record, so the leak check would report it without this call.
  jVectClose(empty);
}

// The failure value depends on what a call returns: null for pointers, 0 for a plain success flag,
// -1 for most calls that return a position or a remaining count. jVectGetLength gives 0 here, but
// -1 for a bad index in an existing path.
TEST_F(PathObject, NullPathFailsEverywhere) {
  // The 9s and the 7 are marks: they show which outputs a failing call writes. The box is zeroed,
  // the mode is left alone.
  float box[4] = {9, 9, 9, 9};
  int mode = 7;
  EXPECT_EQ(0, jVectClear(nullptr));
  EXPECT_EQ(nullptr, jVectDuplicate(nullptr));
  EXPECT_EQ(0, jVectCopy(nullptr, nullptr));
  EXPECT_EQ(0, jVectAdd(nullptr, nullptr));
  EXPECT_EQ(0, jVectExpand(nullptr, 3));
  EXPECT_EQ(0, jVectGetNum(nullptr));
  EXPECT_EQ(0, jVectGetLoop(nullptr));
  EXPECT_EQ(nullptr, jVectGetVd(nullptr));
  EXPECT_EQ(0, jVectGetPoint(nullptr, 0, &mode, nullptr, nullptr));
  EXPECT_EQ(7, mode);
  EXPECT_EQ(0, jVectSetPoint(nullptr, 0, 1, 0, 0));
  EXPECT_EQ(0, jVectSetMode(nullptr, 0, 1));
  EXPECT_EQ(0, jVectMovePoint(nullptr, 0, 1, 1));
  EXPECT_EQ(-1, jVectAddPoint(nullptr, -2, 1, 0, 0));
  EXPECT_EQ(0, jVectInvalidPoint(nullptr, 0));
  EXPECT_EQ(0, jVectSweepPoint(nullptr));
  EXPECT_EQ(-1, jVectDelPoint(nullptr, 0));
  EXPECT_EQ(-1, jVectRewindPoint(nullptr, 1));
  EXPECT_EQ(0, jVectSetTag(nullptr, -1, 5));
  EXPECT_EQ(0, jVectSetAttri(nullptr));
  EXPECT_EQ(0, jVectScale(nullptr, 2));
  EXPECT_EQ(0, jVectSnap(nullptr, 2));
  EXPECT_EQ(-1, jVectSearchPoint(nullptr, 0, 0));
  EXPECT_EQ(-1, jVectGetStartPos(nullptr, 0));
  EXPECT_EQ(-1, jVectGetEndPos(nullptr, 0));
  EXPECT_EQ(0, jVectGetLength(nullptr, 0));
  EXPECT_EQ(0, jVectSetStartPos(nullptr, 0));
  EXPECT_EQ(0, jVectClosePoint(nullptr, -1));
  EXPECT_EQ(0, jVectCheckLoop(nullptr));
  EXPECT_EQ(box, jVectGetMinMax(box, nullptr, -1));
  EXPECT_EQ(0.0f, box[0]);
  EXPECT_EQ(nullptr, jVectGetMinMax(nullptr, nullptr, -1));
  EXPECT_EQ(0, jVectIsInside(nullptr, 0, 0, 0));
  EXPECT_EQ(0, jVectGetLoopDir(nullptr, 0));
  EXPECT_EQ(0, jVectSetLoopDir(nullptr, 1));
  EXPECT_EQ(0, jVectReverse(nullptr, -1));
  EXPECT_EQ(0, jVectMakeReverseLoop(nullptr));
  EXPECT_EQ(0, jVectDelNoise(nullptr));
  EXPECT_EQ(0, jVectBezToSvt(nullptr, 3));
  EXPECT_EQ(0, jVectArcToBez(nullptr));
  EXPECT_EQ(0, jVectGetLine(nullptr));
  EXPECT_EQ(0, jVectOffsetPath(nullptr, 1, 1, 4, 2, 0));
  EXPECT_EQ(0, jVectWidenPath(nullptr, 1, 1, 4, 2));
  const float pattern[6] = {1, 1, 1, 1, 1, 1};
  EXPECT_EQ(0, jVectDash(nullptr, 2, pattern));
  EXPECT_EQ(0, jVectSvtToBez(nullptr));
  jVectClose(nullptr);
}

// A record whose count lies beyond its capacity is refused, not walked.
TEST_F(PathObject, InconsistentRecordIsRefused) {
  // Five points in 16 slots; the count is then set to 21, past the end of the array.
  Path path(Rect(0, 0, 1, 1));
  int count = path->count;
  path->count = path->capacity + 5;
  EXPECT_EQ(0, jVectSweepPoint(path));
  EXPECT_EQ(0, jVectDelNoise(path));
  EXPECT_EQ(0, jVectOffsetPath(path, 1, 1, 4, 2, 0));
  EXPECT_EQ(nullptr, jVectDuplicate(path));
  // The true count goes back before the destructor hands the record to jVectClose.
  path->count = count;
}

TEST_F(PathObject, DuplicateCopyAndAdd) {
  Path a(Rect(0, 0, 2, 2));
  a->loop = 1;
  a->points[0].tag = 77;
  VectPath *dup = jVectDuplicate(a);
  ASSERT_NE(nullptr, dup);
  EXPECT_EQ(a->capacity, dup->capacity);
  EXPECT_EQ(a->count, dup->count);
  EXPECT_EQ(1, dup->loop);
  EXPECT_EQ(77u, dup->points[0].tag);
  // Compares all 16 slots, not just the five in use, so the unused ones have to match too.
  EXPECT_EQ(0, memcmp(a->points, dup->points, sizeof(VectPoint) * a->capacity));

  // One slot is too few for five points: the copy takes over the source's capacity as well as its
  // points and loop flag.
  Path small(1);
  EXPECT_EQ(1, jVectCopy(small, a));
  EXPECT_EQ(a->capacity, small->capacity);
  EXPECT_EQ(a.Points(), small.Points());
  EXPECT_EQ(1, small->loop);

  Path b(Rect(5, 5, 6, 6));  // loop flag 0
  int before = a->count;
  EXPECT_EQ(1, jVectAdd(a, b));
  EXPECT_EQ(before + b->count, a->count);
  EXPECT_EQ(0, a->loop);  // 1 x 0
  // The ten points would have fitted into the old 16 slots. The capacity is still set anew, to the
  // joined count plus VECT_GROWTH.
  EXPECT_EQ(a->count + VECT_GROWTH, a->capacity);
  EXPECT_EQ(5.0f, a->points[before].x);

  // A path added to itself doubles.
  EXPECT_EQ(1, jVectAdd(b, b));
  EXPECT_EQ(10, b->count);
  // The second copy begins at index 5, the count before the call.
  EXPECT_EQ(b->points[0].x, b->points[5].x);
  jVectClose(dup);
}

// jVectExpand adds to the capacity, here 16 + 3 = 19, and the new slots are zeroed. A negative
// amount is refused.
TEST_F(PathObject, ExpandAndClear) {
  Path path(Rect(0, 0, 1, 1));
  int capacity = path->capacity;
  EXPECT_EQ(1, jVectExpand(path, 3));
  EXPECT_EQ(capacity + 3, path->capacity);
  EXPECT_EQ(0, path->points[path->capacity - 1].mode);
  EXPECT_EQ(0, jVectExpand(path, -1));
  EXPECT_EQ(1, jVectClear(path));
  EXPECT_EQ(0, path->count);
  EXPECT_EQ(capacity + 3, path->capacity);
  // Slot 2 held x = 1, so the 0 shows that clearing wipes the points and does not merely reset the
  // count. The slots themselves stay allocated.
  EXPECT_EQ(0.0f, path->points[2].x);
}

TEST_F(PathObject, AddPointInsertsAppendsAndGrows) {
  Path path(2);
  struct Case {
    int n, mode;
    float x;
    int result;
  } cases[] = {
      {-2, 1, 1, 1}, {0, 2, 0, 2}, {2, 2, 2, 3}, {4, 2, 9, -1}, {-3, 2, 9, -1}, {3, 2, 3, 4},
  };
  // The cases build on one another. Index 0 inserts before the first point, and an index equal to
  // the count appends, as 2 does with two points. With three points, 4 leaves a gap and -3 is no
  // valid index, so both give -1 and change nothing; 3 then appends the fourth.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(c.result, jVectAddPoint(path, c.n, c.mode, c.x, 0));
  }
  // Growth by exactly 10,000 when the first point beyond the capacity came.
  EXPECT_EQ(2 + VECT_GROWTH, path->capacity);
  std::vector<Pt> expected = {{2, 0, 0}, {1, 1, 0}, {2, 2, 0}, {2, 3, 0}};
  EXPECT_EQ(expected, path.Points());
  // A new point carries tag 0 even before a tagged start.
  path->points[1].tag = 5;
  // Inserting at 1 pushes the tagged start to index 2, and its tag moves along with it.
  EXPECT_EQ(5, jVectAddPoint(path, 1, 2, 7, 7));
  EXPECT_EQ(0u, path->points[1].tag);
  EXPECT_EQ(5u, path->points[2].tag);
}

TEST_F(PathObject, PointAccessByIndex) {
  Path path({{1, 0, 0}, {2, 1, 2}, {2, 3, 4}});
  int mode;
  float x, y;
  EXPECT_EQ(1, jVectGetPoint(path, -2, &mode, &x, &y));
  EXPECT_EQ(Pt({2, 3, 4}), Pt({mode, x, y}));
  // Outputs passed as null are skipped, so a caller can ask for y alone.
  EXPECT_EQ(1, jVectGetPoint(path, 1, nullptr, nullptr, &y));
  EXPECT_EQ(2.0f, y);
  EXPECT_EQ(0, jVectGetPoint(path, 3, &mode, &x, &y));
  EXPECT_EQ(0, jVectGetPoint(path, -1, &mode, &x, &y));
  path->points[1].mode = 0xFFFF;
  jVectGetPoint(path, 1, &mode, nullptr, nullptr);
  EXPECT_EQ(-1, mode);  // sign-extended
  path->points[0].tag = 9;
  EXPECT_EQ(1, jVectSetPoint(path, 0, 41, 5, 6));
  // jVectSetPoint replaces mode and coordinates but keeps the tag.
  EXPECT_EQ(9u, path->points[0].tag);
  EXPECT_EQ(1, jVectSetMode(path, -2, 43));
  EXPECT_EQ(1, jVectMovePoint(path, 2, 1, -1));
  // The move is relative: (3, 4) shifted by (1, -1) gives (4, 3), with the mode 43 set just
  // before.
  EXPECT_EQ(Pt({43, 4, 3}), path.Points()[2]);
  EXPECT_EQ(0, jVectMovePoint(path, 9, 1, 1));
}

TEST_F(PathObject, DeletingAndRewinding) {
  Path one({{1, 5, 5}});
  // The result is the number of points left, so 0 means success here and only -1 is a failure. The
  // freed slot is zeroed.
  EXPECT_EQ(0, jVectDelPoint(one, -2));
  EXPECT_EQ(Pt({0, 0, 0}), Pt({one->points[0].mode, one->points[0].x, one->points[0].y}));
  EXPECT_EQ(-1, jVectDelPoint(one, -2));

  Path path({{1, 0, 0}, {2, 1, 0}, {2, 2, 0}, {2, 3, 0}});
  // Invalidating only marks the point, so the count stays 4. The sweep then closes the gap,
  // returns the new count 3 and zeroes the slot that became free.
  EXPECT_EQ(1, jVectInvalidPoint(path, 1));
  EXPECT_EQ(4, path->count);
  EXPECT_EQ(3, jVectSweepPoint(path));
  EXPECT_EQ(0, path->points[3].mode);
  EXPECT_EQ(0.0f, path->points[3].x);
  EXPECT_EQ(2, jVectDelPoint(path, 0));
  EXPECT_EQ(-1, jVectDelPoint(path, 5));
  EXPECT_EQ((std::vector<Pt>{{2, 2, 0}, {2, 3, 0}}), path.Points());

  struct Case {
    int n, result;
  } rewinds[] = {{0, 4}, {-3, 4}, {1, 3}, {2, 2}, {10, 0}};
  for (const Case &c : rewinds) {
    SCOPED_TRACE(c.n);
    Path p({{1, 0, 0}, {2, 1, 0}, {2, 2, 0}, {2, 3, 0}});
    // n points are dropped from the end. Zero and negative n drop none, and 10 of 4 stops at an
    // empty path.
    EXPECT_EQ(c.result, jVectRewindPoint(p, c.n));
    // The factor is 0 when all four points remain, since slot 3 then rightly holds x = 3. In the
    // other cases slot 3 was dropped and has to be zero.
    EXPECT_EQ(0.0f, p->points[3].x * (c.result < 4));
  }
  Path empty(4);
  // Rewinding an empty path gives 0, whereas deleting from one gives -1.
  EXPECT_EQ(0, jVectRewindPoint(empty, 2));
}

TEST_F(PathObject, TagsAndAttributes) {
  Path path({{1, 0, 0}, {11, 1, 0}, {12, 2, 0}, {13, 3, 0}, {1, 5, 5}, {2, 6, 6}});
  // Tags live on start points: -1 tags every start, here 0 and 4, while an index tags the start of
  // its own subpath. Point 5 therefore changes the tag at 4 alone.
  EXPECT_EQ(1, jVectSetTag(path, -1, 3));
  EXPECT_EQ(3u, path->points[0].tag);
  EXPECT_EQ(3u, path->points[4].tag);
  EXPECT_EQ(1, jVectSetTag(path, 5, 8));
  EXPECT_EQ(8u, path->points[4].tag);
  EXPECT_EQ(3u, path->points[0].tag);
  EXPECT_EQ(0, jVectSetTag(path, 6, 8));
  Path noStart({{2, 0, 0}, {1, 1, 1}});
  // No start lies at or before point 0, so there is nowhere to put the tag.
  EXPECT_EQ(0, jVectSetTag(noStart, 0, 4));

  EXPECT_EQ(1, jVectSetAttri(path));
  // 11 and 12 become 2; 13 and the starts keep their modes.
  EXPECT_EQ((std::vector<int>{1, 2, 2, 13, 1, 2}), path.Modes());
}

TEST_F(PathObject, ScaleAndSnap) {
  Path path({{1, 7.9f, -7.9f}, {2, 3, 1}});
  EXPECT_EQ(1, jVectSnap(path, 2));
  // Snapping goes to a multiple of the grid towards zero, not to the nearest: 7.9 becomes 6 and
  // -7.9 becomes -6.
  EXPECT_EQ((std::vector<Pt>{{1, 6, -6}, {2, 2, 0}}), path.Points());
  EXPECT_EQ(0, jVectSnap(path, 0));
  EXPECT_EQ(0, jVectSnap(path, NAN));
  Path one({{1, 3, 3}});
  // A path of a single point is refused.
  EXPECT_EQ(0, jVectSnap(one, 2));
  EXPECT_EQ(1, jVectScale(path, 0.5f));
  EXPECT_EQ((std::vector<Pt>{{1, 3, -3}, {2, 1, 0}}), path.Points());
}

// At (1, 0) points 0 and 1 are both 1 away and the later, 1, wins; at (3, 0) point 3 wins over 1
// likewise. Points of curve modes count too: for (9, 9) the nearest is the 41 at (1, 5).
TEST_F(PathObject, SearchPointTiesGoToTheLater) {
  Path path({{1, 0, 0}, {2, 2, 0}, {41, 1, 5}, {2, 4, 0}});
  struct Case {
    float x, y;
    int index;
  } cases[] = {{0.1f, 0, 0}, {1, 0, 1}, {1, 4, 2}, {3, 0, 3}, {9, 0, 3}, {9, 9, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(c.index, jVectSearchPoint(path, c.x, c.y));
  }
  Path empty(2);
  EXPECT_EQ(-1, jVectSearchPoint(empty, 0, 0));
}

TEST_F(PathObject, SubpathNavigation) {
  // Point 0 lies before the first start.
  Path path({{2, 9, 9}, {1, 0, 0}, {2, 1, 0}, {2, 1, 1}, {1, 5, 5}, {2, 6, 5}});
  // Point 0 has no start but does have an end, itself, because point 1 begins a new subpath. Its
  // length is -1, as for the indices 6 and -1 outside the path. Otherwise the length is end -
  // start + 1.
  struct Case {
    int n, start, end, length;
  } cases[] = {
      {0, -1, 0, -1}, {1, 1, 3, 3}, {3, 1, 3, 3}, {4, 4, 5, 2}, {-2, 4, 5, 2}, {6, -1, -1, -1}, {-1, -1, -1, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(c.start, jVectGetStartPos(path, c.n));
    EXPECT_EQ(c.end, jVectGetEndPos(path, c.n));
    EXPECT_EQ(c.length, jVectGetLength(path, c.n));
  }
}

TEST_F(PathObject, SetStartPosRotatesClosedSubpath) {
  std::vector<Pt> square = {{1, 0, 0}, {2, 1, 0}, {2, 1, 1}, {2, 0, 1}, {2, 0, 0}};
  Path path(square);
  path->points[0].tag = 42;
  // The start moves to (1, 1). The doubled corner (0, 0) is kept once and (1, 1) is repeated at
  // the end instead, so there are still five points. The tag stays with the start slot rather than
  // travelling with its old point.
  EXPECT_EQ(1, jVectSetStartPos(path, 2));
  std::vector<Pt> expected = {{1, 1, 1}, {2, 0, 1}, {2, 0, 0}, {2, 1, 0}, {2, 1, 1}};
  EXPECT_EQ(expected, path.Points());
  EXPECT_EQ(42u, path->points[0].tag);

  Path same(square);
  EXPECT_EQ(1, jVectSetStartPos(same, 0));
  EXPECT_EQ(square, same.Points());

  Path open({{1, 0, 0}, {2, 1, 0}, {2, 1, 1}});
  EXPECT_EQ(0, jVectSetStartPos(open, 1));
  Path curve({{1, 0, 0}, {41, 1, 0}, {42, 1, 1}, {43, 0, 1}, {2, 0, 0}});
  // The subpath is closed, but it holds a curve, whose points 41, 42 and 43 belong together, and
  // is refused.
  EXPECT_EQ(0, jVectSetStartPos(curve, 1));
  EXPECT_EQ(0, jVectSetStartPos(curve, 7));
}

TEST_F(PathObject, ClosePointAddsOnlyWhereOpen) {
  Path path({{1, 0, 0}, {2, 1, 0}, {2, 1, 1}, {1, 5, 5}, {2, 6, 5}, {2, 5, 5}, {1, 8, 8}, {2, 9, 8}});
  // With -1 each subpath is looked at. The first and third get a straight point back to their
  // start; the second already ends at (5, 5) and gets none.
  EXPECT_EQ(1, jVectClosePoint(path, -1));
  std::vector<Pt> expected = {{1, 0, 0}, {2, 1, 0}, {2, 1, 1}, {2, 0, 0}, {1, 5, 5},
                              {2, 6, 5}, {2, 5, 5}, {1, 8, 8}, {2, 9, 8}, {2, 8, 8}};
  EXPECT_EQ(expected, path.Points());
  EXPECT_EQ(1, jVectCheckLoop(path));

  Path one({{1, 0, 0}, {2, 1, 0}, {2, 1, 1}, {1, 5, 5}, {2, 6, 5}});
  // Point 4 lies in the second subpath, so only that one is closed, though the first is open too.
  EXPECT_EQ(1, jVectClosePoint(one, 4));
  EXPECT_EQ(6, one->count);
  EXPECT_EQ(0, jVectClosePoint(one, 9));
}

// An empty path counts as closed, but a start with one equal point does not, although its ends
// meet. A single open subpath fails the whole path.
TEST_F(PathObject, CheckLoopCases) {
  struct Case {
    const char *name;
    std::vector<Pt> points;
    int result;
  } cases[] = {
      {"empty", {}, 1},
      {"closed square", Rect(0, 0, 1, 1), 1},
      {"two equal points", {{1, 0, 0}, {2, 0, 0}}, 0},
      {"open", {{1, 0, 0}, {2, 1, 0}, {2, 1, 1}}, 0},
      {"no start first", {{2, 0, 0}, {2, 1, 0}, {2, 0, 0}}, 0},
      {"second open", {{1, 0, 0}, {2, 1, 0}, {2, 0, 0}, {1, 4, 4}, {2, 5, 5}, {2, 4, 5}}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Path path(c.points);
    EXPECT_EQ(c.result, jVectCheckLoop(path));
  }
}

// The resolution is clamped; its effect shows in the number of flattened
// points of one cubic.
TEST_F(PathObject, CurveResolutionIsClamped) {
  // The steps are held within 4 to 128, and degrees below 3 are raised to 3. Arc points are 89
  // divided by the step, rounded up: 89 / 3 gives 30, 89 / 45 gives 2, 89 / 7 gives 13. NaN gives
  // the 30 of a 3 degree step, not the 2 of the 45 degrees set before it.
  struct Case {
    int steps;
    float degrees;
    int curvePoints, arcPoints;
  } cases[] = {
      {200, 1.0f, 128, 30}, {2, 500.0f, 4, 0}, {16, 45.0f, 16, 2}, {32, NAN, 32, 30}, {64, 7.0f, 64, 13},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.steps);
    // The setting belongs to no path and holds for later conversions until it is set again.
    jVectSetCurveRes(c.steps, c.degrees);
    Path curve({{1, 0, 0}, {41, 0, 10}, {42, 10, 10}, {43, 10, 0}});
    ASSERT_EQ(1, jVectBezToSvt(curve, VECT_SVT_CURVES));
    // The 1 is the start point, which the conversion keeps.
    EXPECT_EQ(1 + c.curvePoints, curve->count);
    // An arc of 89 degrees on a circle of radius 10: points a step apart.
    const double rad = 3.14159265358979 / 180;
    Path arc({{1, 10, 0},
              {21, (float)(10 * cos(44.5 * rad)), (float)(10 * sin(44.5 * rad))},
              {22, (float)(10 * cos(89 * rad)), (float)(10 * sin(89 * rad))}});
    ASSERT_EQ(1, jVectBezToSvt(arc, VECT_SVT_CURVES));
    if (c.arcPoints) {
      EXPECT_EQ(1 + c.arcPoints, arc->count);
    } else {
      EXPECT_EQ((std::vector<int>{1, 11, 12}), arc.Modes());  // one step covers it: the polyline
    }
  }
}

}  // namespace
