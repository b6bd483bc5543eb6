// The envelope shapes: where the corners and edge midpoints of a box go,
// shapes and rates that move nothing, and boxes that are refused.
#include "weld_shapes.h"

namespace {

class EnvelopeShapeTest : public LineovaTest {};

struct Mapping {
  float x, y;    // a point of the box's outline
  float tx, ty;  // where the shape takes it
};

struct ShapeCase {
  int shape;
  std::vector<Mapping> points;
};

// Distance of (x, y) from the outlines (curves flattened).
double OutlineDistance(const VectPath *path, double x, double y) {
  double best = 1e30;
  for (const auto &o : Outlines(path))
    for (size_t k = 0; k + 1 < o.size(); ++k)
      best = std::min(best, SegmentDistance(x, y, o[k].first, o[k].second, o[k + 1].first, o[k + 1].second));
  return best;
}

// The box (0, 0)-(200, 100) at rate 100 (a = 0.25): corners and the middle
// of each edge.
TEST_F(EnvelopeShapeTest, CornersAndEdgeMidpointsMapAsTheShapesSay) {
  const std::vector<Mapping> fixedCorners = {{0, 0, 0, 0}, {200, 0, 200, 0}, {200, 100, 200, 100}, {0, 100, 0, 100}};
  const std::vector<ShapeCase> cases = {
      // Arch: y shifted by a h sin(pi X / w).
      {1, {{100, 100, 100, 125}, {100, 0, 100, 25}, {0, 50, 0, 50}, {200, 50, 200, 50}}},
      {2, {{100, 100, 100, 75}, {100, 0, 100, -25}}},
      // Pinch about the middle line: a quarter of h from it.
      {3, {{100, 100, 100, 75}, {100, 0, 100, 25}}},
      {4, {{100, 100, 100, 125}, {100, 0, 100, -25}}},
      // Full wave along x.
      {9, {{50, 100, 50, 125}, {150, 100, 150, 75}, {100, 100, 100, 100}}},
      // x shifted by a w sin(pi Y / h).
      {5, {{0, 50, 50, 50}, {200, 50, 250, 50}, {100, 0, 100, 0}}},
      {13, {{0, 25, -50, 25}, {0, 75, 50, 75}}},
      // Taper about the edge y0, y1, x0, x1.
      {25, {{100, 100, 100, 75}, {100, 0, 100, 0}}},
      {17, {{100, 0, 100, 25}, {100, 100, 100, 100}}},
      {21, {{200, 50, 150, 50}, {0, 50, 0, 50}}},
      {29, {{0, 50, 50, 50}, {200, 50, 200, 50}}},
  };
  for (const ShapeCase &c : cases) {
    SCOPED_TRACE(::testing::Message() << "shape " << c.shape);
    Path path(Rect(0, 0, 200, 100));
    ShapeEffectParams params = {c.shape, 100, 0, 0, 200, 100};
    ASSERT_EQ(1, jVectransShapeEffect(&params, path));
    std::vector<Mapping> all = c.points;
    all.insert(all.end(), fixedCorners.begin(), fixedCorners.end());
    for (const Mapping &m : all) {
      SCOPED_TRACE(::testing::Message() << m.x << ", " << m.y << " -> " << m.tx << ", " << m.ty);
      EXPECT_LT(OutlineDistance(path, m.tx, m.ty), 0.3);
    }
  }
}

TEST_F(EnvelopeShapeTest, OffsetBoxAndCurvesFollowTheSameFormulas) {
  // The box away from the origin: points are taken from its corner.
  Path path(Rect(10, 20, 110, 70));
  ShapeEffectParams params = {1, 100, 10, 20, 110, 70};
  ASSERT_EQ(1, jVectransShapeEffect(&params, path));
  EXPECT_LT(OutlineDistance(path, 60, 82.5), 0.3);
  EXPECT_LT(OutlineDistance(path, 60, 32.5), 0.3);
  float box[4];
  jVectGetMinMax(box, path, -1);
  EXPECT_NEAR(82.5, box[3], 0.3);
}

TEST_F(EnvelopeShapeTest, NoMovementForRateZeroAndShapesOutsideTheTable) {
  for (int shape : {1, 0, 33}) {
    SCOPED_TRACE(shape);
    Path path(Rect(0, 0, 200, 100));
    ShapeEffectParams params = {shape, shape == 1 ? 0 : 100, 0, 0, 200, 100};
    ASSERT_EQ(1, jVectransShapeEffect(&params, path));
    // Flattened and fitted again: the rectangle comes back as it was.
    EXPECT_NEAR(20000, fabs(Area(path)), 1e-2);
    for (const Mapping &m : std::vector<Mapping>{{100, 100, 100, 100}, {100, 0, 100, 0}, {0, 50, 0, 50}})
      EXPECT_LT(OutlineDistance(path, m.tx, m.ty), 1e-3);
  }
}

// A box without width or height has no wave: refused, the path untouched.
TEST_F(EnvelopeShapeTest, FlatBoxIsRefused) {
  const ShapeEffectParams boxes[] = {
      {1, 50, 0, 0, 0, 100}, {5, 50, 0, 0, 200, 0}, {25, 50, 10, 10, 10, 10}, {21, 50, 0, 5, 200, 5}};
  for (const ShapeEffectParams &params : boxes) {
    SCOPED_TRACE(params.shape);
    Path path(Rect(0, 0, 200, 100));
    auto before = path.Points();
    EXPECT_EQ(0, jVectransShapeEffect(&params, path));
    EXPECT_EQ(before, path.Points());
  }
  // Without a shape nothing divides: the path is only flattened and refitted.
  Path path(Rect(0, 0, 200, 100));
  ShapeEffectParams none = {0, 50, 0, 0, 0, 0};
  EXPECT_EQ(1, jVectransShapeEffect(&none, path));
  EXPECT_EQ(0, jVectransShapeEffect(nullptr, path));
  EXPECT_EQ(0, jVectransShapeEffect(&none, nullptr));
}

}  // namespace
