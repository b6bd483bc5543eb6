// Placement geometry: the two coordinate systems, corner transforms and
// comparisons, the job and canvas records made from corner sets.
#include <gtest/gtest.h>
#include <math.h>

#include <string>

#include "nest_core.h"

namespace {

// Compares as many values as the list has, so "got" must point to at least that many floats in a
// row. Callers pass &a.p0x for six values, which relies on the corner fields of BitmapAlign lying
// next to each other in the order p0, p1, p2.
void ExpectCorners(const float *got, std::initializer_list<float> want, float tolerance = 1e-4f) {
  int i = 0;
  for (float w : want) {
    EXPECT_NEAR(got[i], w, tolerance) << "value " << i;
    ++i;
  }
}

// The z-order is fixed at 3, a value that differs from a zeroed record, so a test can see that it
// was carried over.
NestJob Job(float x, float y, float w, float h, int rotation, int mirror, float nw, float nh) {
  NestJob j = {};
  j.x = x;
  j.y = y;
  j.width = w;
  j.height = h;
  j.rotation = rotation;
  j.mirror = mirror;
  j.naturalWidth = nw;
  j.naturalHeight = nh;
  j.zOrder = 3;
  return j;
}

TEST(Geometry, LayoutRectToModelIsItsOwnInverse) {
  float m[4], back[4];
  ASSERT_EQ(LayoutRectToModel(0, 0, 210, 297, m), 1);
  ExpectCorners(m, {0, -297, 210, 0});
  // The top edge 0 is negated to -0, which a comparison by value cannot tell from 0, hence the
  // look at the sign bit. The rectangle changes sign in y and swaps top with bottom, so a second
  // call undoes the first.
  EXPECT_TRUE(signbit(m[3]));  // -0
  LayoutRectToModel(m[0], m[1], m[2], m[3], back);
  ExpectCorners(back, {0, 0, 210, 297});
  EXPECT_EQ(LayoutRectToModel(0, 0, 1, 1, nullptr), 0);
}

// The box is 10 to 40 across and 20 to 60 down in all the cases; width and height describe it
// after the turn. What moves is where the image's own corners lie: at 90 its left-top sits at the
// bottom left of the box, (10, -60), and its right-top above that.
TEST(Geometry, JobCornersOfEachQuarterTurnAndMirror) {
  struct Case {
    int rotation, mirror;
    float lt[2], rt[2], lb[2];
  } cases[] = {
      {0, 0, {10, -20}, {40, -20}, {10, -60}},
      {90, 0, {10, -60}, {10, -20}, {40, -60}},
      {180, 0, {40, -60}, {10, -60}, {40, -20}},
      {270, 0, {40, -20}, {40, -60}, {10, -20}},
      {0, 1, {40, -20}, {10, -20}, {40, -60}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("rotation " + std::to_string(c.rotation) + " mirror " + std::to_string(c.mirror));
    NestJob job = Job(10, 20, 30, 40, c.rotation, c.mirror, 30, 40);
    BitmapAlign a = {};
    ASSERT_EQ(NestJobAlignGet(&job, &a), 1);
    ExpectCorners(&a.p0x, {c.lt[0], c.lt[1], c.rt[0], c.rt[1], c.lb[0], c.lb[1]});
    EXPECT_EQ(a.zOrder, 3);
  }
}

// Job -> corners -> job gives the same box, turn and mirror back for every
// quarter turn with and without mirror, scaled or not.
TEST(Geometry, JobRoundTripThroughCorners) {
  for (int rotation : {0, 90, 180, 270})
    for (int mirror : {0, 1})
      for (float scale : {1.0f, 0.5f, 2.5f}) {
        SCOPED_TRACE("rotation " + std::to_string(rotation) + " mirror " + std::to_string(mirror) + " scale " +
                     std::to_string(scale));
        // The extra factor 1.5 scales the height differently from the width, so swapping the two
        // by mistake would show.
        NestJob job = Job(12.5f, 33, 30 * scale, 40 * scale * 1.5f, rotation, mirror, 30, 40);
        BitmapAlign a = {};
        NestJobAlignGet(&job, &a);
        NestJob back = job;
        // The fields to be recovered start with wrong values, so one that is not written fails its
        // check. The rotation keeps its value on purpose, because a changed turn would swap the
        // natural width and height.
        back.x = back.y = back.width = back.height = 0;
        back.mirror = 1 - mirror;
        ASSERT_EQ(NestJobSetFromCorners(&back, &a.p0x, 7), 1);
        EXPECT_EQ(back.rotation, rotation);
        EXPECT_EQ(back.mirror, mirror);
        EXPECT_EQ(back.zOrder, 7);
        EXPECT_NEAR(back.x, job.x, 1e-3);
        EXPECT_NEAR(back.y, job.y, 1e-3);
        EXPECT_NEAR(back.width, job.width, 1e-3);
        EXPECT_NEAR(back.height, job.height, 1e-3);
        EXPECT_EQ(back.naturalWidth, 30.0f);  // same turn: no swap
        ExpectCorners(back.corners, {back.x, back.y, back.x + back.width, back.y, back.x, back.y + back.height,
                                     back.x + back.width, back.y + back.height});
        // The canvas's record reads the same turn and mirror and re-applies
        // a neutral step without changing the corners.
        CanvasPlacement p = {};
        ASSERT_EQ(CornersToPlacement(&a.p0x, &p), 1);
        EXPECT_EQ(p.turn, rotation);
        EXPECT_EQ(p.mirror, mirror);
        EXPECT_NEAR(p.x, job.x, 1e-3);
        EXPECT_NEAR(p.y, job.y, 1e-3);
        float c[6] = {a.p0x, a.p0y, a.p1x, a.p1y, a.p2x, a.p2y};
        // On reading, turn is the state of the corners; on applying, it is a further turn to make.
        // It has to be cleared, or a job at 90 would be turned by another 90.
        p.turn = 0;
        ASSERT_EQ(PlacementApply(c, &p), 1);
        ExpectCorners(c, {a.p0x, a.p0y, a.p1x, a.p1y, a.p2x, a.p2y});
      }
}

TEST(Geometry, TurnedCornersSnapToQuarterTurns) {
  struct Case {
    float degrees;
    int rotation;
  } cases[] = {{100, 90}, {150, 180}, {44, 0}, {-60, 270}, {-150, 180}, {0, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.degrees);
    float a = c.degrees * 3.14159265f / 180;
    float ca = cosf(a), sa = sinf(a);
    // An image 30 wide and 20 high turned about its left-top (100, 100).
    float corners[6] = {100, 100, 100 + 30 * ca, 100 + 30 * sa, 100 + 20 * sa, 100 - 20 * ca};
    NestJob job = {};
    EXPECT_EQ(NestJobSetFromCorners(&job, corners, 0), 1);
    EXPECT_EQ(job.rotation, c.rotation);
    EXPECT_EQ(job.mirror, 0);
  }
}

// Each case uses one step by itself. A quarter turn makes the 30 x 40 box 40 x 30 and puts it back
// to left 10 and top -20, so it reaches 50 across and -50 down. Angles are in radians here, while
// PlacementApply takes whole degrees.
TEST(Geometry, TransformStepsInOrder) {
  const float upright[6] = {10, -20, 40, -20, 10, -60};  // 30 x 40 at (10, 20)
  struct Case {
    const char *what;
    float dx, dy, sx, sy, angle;
    int mirror;
    float want[6];
  } cases[] = {
      {"neutral", 0, 0, 1, 1, 0, 0, {10, -20, 40, -20, 10, -60}},
      {"move", 5, -5, 1, 1, 0, 0, {15, -25, 45, -25, 15, -65}},
      {"scale about left-top", 0, 0, 2, 0.5f, 0, 0, {10, -20, 70, -20, 10, -40}},
      {"mirror", 0, 0, 1, 1, 0, 1, {40, -20, 10, -20, 40, -60}},
      {"quarter turn keeps left and top", 0, 0, 1, 1, 3.14159265f / 2, 0, {10, -50, 10, -20, 50, -50}},
      {"half turn", 0, 0, 1, 1, 3.14159265f, 0, {40, -60, 10, -60, 40, -20}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    float out[6];
    ASSERT_EQ(CornersTransform(upright, c.dx, c.dy, c.sx, c.sy, c.angle, c.mirror, out), 1);
    ExpectCorners(out, {c.want[0], c.want[1], c.want[2], c.want[3], c.want[4], c.want[5]});
  }
  EXPECT_EQ(CornersTransform(upright, 0, 0, 1, 1, 0, 0, nullptr), 0);
}

TEST(Geometry, CompareFindsMoveScaleTurnAndMirror) {
  // Move and scale compare the enclosing boxes, not the named corners, so a mirrored or
  // half-turned image in the same box has no move and scale 1. After the quarter turn the box 10 x
  // 5 has become 5 x 10, which gives the scales 5 / 10 = 0.5 and 10 / 5 = 2.
  const float a[6] = {0, 0, 10, 0, 0, -5};
  struct Case {
    const char *what;
    float b[6];
    NestCornerDiff want;
  } cases[] = {
      {"same", {0, 0, 10, 0, 0, -5}, {0, 0, 1, 1, 0, 0}},
      {"moved and doubled", {5, 5, 25, 5, 5, -5}, {5, 5, 2, 2, 0, 0}},
      {"mirrored", {10, 0, 0, 0, 10, -5}, {0, 0, 1, 1, 0, 1}},
      {"half turn", {10, -5, 0, -5, 10, 0}, {0, 0, 1, 1, 3.14159265f, 0}},
      {"quarter turn clockwise", {5, 0, 5, -10, 0, 0}, {0, 0, 0.5f, 2, -3.14159265f / 2, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    NestCornerDiff d = {};
    ASSERT_EQ(CornersCompare(a, c.b, &d), 1);
    EXPECT_NEAR(d.dx, c.want.dx, 1e-5);
    EXPECT_NEAR(d.dy, c.want.dy, 1e-5);
    EXPECT_NEAR(d.sx, c.want.sx, 1e-5);
    EXPECT_NEAR(d.sy, c.want.sy, 1e-5);
    EXPECT_NEAR(d.angle, c.want.angle, 1e-5);
    EXPECT_EQ(d.mirror, c.want.mirror);
  }
  NestCornerDiff d;
  EXPECT_EQ(CornersCompare(a, a, nullptr), 0);
  const float flat[6] = {0, 0, 0, 0, 0, 0};  // no extent: no division by zero
  EXPECT_EQ(CornersCompare(flat, a, &d), 1);
  EXPECT_TRUE(std::isfinite(d.sx) && std::isfinite(d.angle));
}

TEST(Geometry, PlacementApplyTurnsScalesAndClampsNegativeHeight) {
  const float c0[6] = {0, 0, 40, 0, 0, -20};
  CanvasPlacement p = {};
  ASSERT_EQ(CornersToPlacement(c0, &p), 1);
  struct Case {
    const char *what;
    float moveX, moveY, sx, sy;
    int turn;
    float want[6];
  } cases[] = {
      {"move down in layout terms", 5, 5, 1, 1, 0, {5, -5, 45, -5, 5, -25}},
      {"turn 90", 0, 0, 1, 1, 90, {0, -40, 0, 0, 20, -40}},
      {"turn 270", 0, 0, 1, 1, 270, {20, 0, 20, -40, 0, 0}},
      {"negative height becomes a hundredth", 0, 0, 1, -3, 0, {0, 0, 40, 0, 0, -0.2f}},
      {"negative width mirrors", 0, 0, -1, 1, 0, {0, 0, -40, 0, 0, -20}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // PlacementApply changes the corners in place, so every case starts from a fresh copy of both
    // the placement and the corners. A positive moveY goes down, from y 0 to -5, and the clamped
    // height is 20 * 0.01 = 0.2.
    CanvasPlacement q = p;
    q.moveX = c.moveX;
    q.moveY = c.moveY;
    q.scaleX = c.sx;
    q.scaleY = c.sy;
    q.turn = c.turn;
    float c1[6] = {c0[0], c0[1], c0[2], c0[3], c0[4], c0[5]};
    ASSERT_EQ(PlacementApply(c1, &q), 1);
    ExpectCorners(c1, {c.want[0], c.want[1], c.want[2], c.want[3], c.want[4], c.want[5]});
  }
  EXPECT_EQ(PlacementApply(nullptr, &p), 0);
}

TEST(Geometry, HandleZones) {
  // Handles 0, 1, 2 run along the edge at y 60, 3 and 4 sit at the middle of the sides, and 5, 6,
  // 7 run along y 0. The zone around the centre turns, the rest of the inside moves, and the
  // border itself counts as inside. A point outside gives a move with inside 0.
  const float box[4] = {0, 0, 100, 60};  // mx 50, my 30
  struct Case {
    float x, y;
    int kind, handle, inside;
  } cases[] = {
      {50, 30, NEST_DRAG_TURN, -1, 1},  {55, 35, NEST_DRAG_TURN, -1, 1}, {2, 30, NEST_DRAG_SCALE, 3, 1},
      {98, 25, NEST_DRAG_SCALE, 4, 1},  {50, 1, NEST_DRAG_SCALE, 6, 1},  {50, 59, NEST_DRAG_SCALE, 1, 1},
      {0, 0, NEST_DRAG_SCALE, 5, 1},    {100, 10, NEST_DRAG_SCALE, 7, 1}, {10, 60, NEST_DRAG_SCALE, 0, 1},
      {95, 55, NEST_DRAG_SCALE, 2, 1},  {30, 45, NEST_DRAG_MOVE, -1, 1}, {-1, 30, NEST_DRAG_MOVE, -1, 0},
      {100.5f, 59, NEST_DRAG_MOVE, -1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    int kind = -5, handle = -5, inside = -5;
    ASSERT_EQ(HandleHitTest(&kind, &handle, box, c.x, c.y, &inside), 1);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(handle, c.handle);
    EXPECT_EQ(inside, c.inside);
  }
}

TEST(Geometry, BandTouches) {
  // The band has to meet the outline of the image's box; overlap by itself is not enough. A band
  // drawn wholly inside the image therefore selects nothing, while one that crosses an edge or
  // encloses the box does.
  const float image[6] = {10, 20, 30, 20, 10, 10};  // box 10..30 x 10..20
  struct Case {
    const char *what;
    float band[4];
    int touches;
  } cases[] = {
      {"holds a corner", {5, 5, 15, 15}, 1},
      {"crosses the left edge", {5, 12, 15, 18}, 1},
      {"spans it across", {0, 12, 40, 18}, 1},
      {"covers it whole", {0, 0, 40, 40}, 1},
      {"wholly inside", {12, 12, 28, 18}, 0},
      {"beside it", {31, 0, 40, 40}, 0},
      {"above it", {0, 21, 40, 40}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BandTouches(c.band, image), c.touches);
  }
  EXPECT_EQ(BandTouches(nullptr, image), 0);
}

// A job is off the sheet when no part of its box lies on the paper.
TEST(Geometry, JobOffSheet) {
  // Contact without overlap counts as off the sheet: a job starting at y 297 on a sheet 297 high,
  // or one from -10 to 0, has no area on the paper. A job larger than the sheet still covers it
  // and is not off.
  const struct {
    const char *what;
    float x, y, w, h;
    int off;
  } cases[] = {
      {"on the sheet", 10, 10, 50, 50, 0},
      {"a hair larger than the sheet", 0, 0, 209.97f, 297.04f, 0},
      {"partly below", 0, 280, 50, 50, 0},
      {"wholly below", 0, 297.04f, 80, 60, 1},
      {"touching the bottom from below", 0, 297, 80, 60, 1},
      {"right of the sheet", 210, 0, 10, 10, 1},
      {"left of the sheet", -20, 0, 10, 10, 1},
      {"above the sheet", 0, -30, 10, 10, 1},
      {"ending at the left edge", -10, 0, 10, 10, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    NestJob j = Job(c.x, c.y, c.w, c.h, 0, 0, c.w, c.h);
    EXPECT_EQ(NestJobOffSheet(&j, 0, 0, 210, 297), c.off);
  }
  EXPECT_EQ(NestJobOffSheet(nullptr, 0, 0, 210, 297), 0);
}

}  // namespace
