// Dashing: pieces at the pattern's lengths, dashes summing to the path's
// length, and patterns that cannot move along a path drawn solid.
#include "path_builder.h"

namespace {

using Dash = LineovaTest;

// Total length of the dashes (subpaths) of a dashed path.
double DashLength(const VectPath *path) { return PolylineLength(path); }

// Length the dashes of one subpath of length len must cover.
double ExpectedDashLength(double len, const std::vector<float> &pattern) {
  double total = 0, at = 0;
  for (size_t k = 0; at < len; k = (k + 1) % pattern.size()) {
    double piece = std::min((double)pattern[k], len - at);
    if (k % 2 == 0) total += piece;
    at += pattern[k];
  }
  return total;
}

TEST_F(Dash, LineCutAtThePattern) {
  Path path({{1, 0, 0}, {2, 10, 0}});
  const float pattern[6] = {3, 2};
  ASSERT_EQ(1, jVectDash(path, 2, pattern));
  // A dash that ends exactly at the end leaves a dash of length 0 there.
  std::vector<Pt> expected = {{1, 0, 0}, {2, 3, 0}, {1, 5, 0}, {2, 8, 0}, {1, 10, 0}, {2, 10, 0}};
  EXPECT_EQ(expected, path.Points());
}

TEST_F(Dash, DashesSumToThePathLength) {
  struct Case {
    const char *name;
    std::vector<Pt> points;
    int kind;
    std::vector<float> pattern;
  } cases[] = {
      {"polyline, 2 lengths", {{1, 0, 0}, {2, 10, 0}, {2, 10, 7.5f}, {2, -3, 7.5f}}, 2, {2.5f, 1}},
      {"polyline, 4 lengths", {{1, 0, 0}, {2, 10, 0}, {2, 10, 7.5f}, {2, -3, 7.5f}}, 3, {2.5f, 1, 0.5f, 0.75f}},
      {"circle, 6 lengths", CircleArcs(0, 0, 12), 4, {3, 1, 1, 1, 0.5f, 2}},
      {"cubic", {{1, 0, 0}, {41, 0, 30}, {42, 40, 30}, {43, 40, 0}}, 2, {4, 3}},
      {"two subpaths restart the pattern",
       {{1, 0, 0}, {2, 10, 0}, {1, 0, 5}, {2, 4, 5}, {2, 4, 9}},
       2,
       {3, 2}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Path path(c.points);
    Path flat(c.points);
    ASSERT_EQ(1, jVectBezToSvt(flat, VECT_SVT_CURVES));
    double expected = 0;
    for (auto range : Subpaths(flat)) {
      double len = 0;
      for (int i = range.first + 1; i <= range.second; ++i)
        len += hypot((double)flat->points[i].x - flat->points[i - 1].x,
                     (double)flat->points[i].y - flat->points[i - 1].y);
      expected += ExpectedDashLength(len, c.pattern);
    }
    std::vector<float> pattern(c.pattern);
    pattern.resize(6, 0);
    ASSERT_EQ(1, jVectDash(path, c.kind, pattern.data()));
    EXPECT_NEAR(expected, DashLength(path), 1e-3);
    for (int mode : path.Modes()) EXPECT_TRUE(mode == 1 || mode == 2 || mode == 11 || mode == 12) << mode;
    // Every dash is a subpath that ends with a line or svt end.
    for (auto range : Subpaths(path)) {
      EXPECT_LT(range.first, range.second);
      int last = path->points[range.second].mode;
      EXPECT_TRUE(last == 2 || last == 12) << last;
    }
  }
}

TEST_F(Dash, TagsGoToEveryDash) {
  Path path({{1, 0, 0}, {2, 10, 0}});
  path->points[0].tag = 17;
  const float pattern[6] = {1, 1};
  ASSERT_EQ(1, jVectDash(path, 2, pattern));
  auto dashes = Subpaths(path);
  EXPECT_EQ(6u, dashes.size());
  for (auto range : dashes) EXPECT_EQ(17u, path->points[range.first].tag);
}

// Patterns that cannot move along the path draw it solid (flattened), and
// the call ends.
TEST_F(Dash, PatternsWithoutLengthDrawSolid) {
  struct Case {
    const char *name;
    int kind;
    float pattern[6];
  } cases[] = {
      {"all zero", 2, {0, 0}},
      {"zero gap", 2, {3, 0}},
      {"negative dash", 3, {-1, 2, 3, 4}},
      {"zero in the last used element", 4, {1, 1, 1, 1, 1, 0}},
      {"not a number", 2, {NAN, 1}},
      {"infinite", 2, {INFINITY, 1}},
      {"too fine to cut", 2, {1e-9f, 1e-9f}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Path path(CircleArcs(0, 0, 10));
    path.Add({{1, 30, 0}, {2, 40, 0}});
    Path flat(CircleArcs(0, 0, 10));
    flat.Add({{1, 30, 0}, {2, 40, 0}});
    ASSERT_EQ(1, jVectBezToSvt(flat, VECT_SVT_CURVES));
    ASSERT_EQ(1, jVectDash(path, c.kind, c.pattern));
    EXPECT_EQ(flat.Points(), path.Points());
  }
  // Elements beyond the kind's count are not looked at.
  Path path({{1, 0, 0}, {2, 10, 0}});
  const float pattern[6] = {3, 2, -5, NAN, 0, 0};
  ASSERT_EQ(1, jVectDash(path, 2, pattern));
  EXPECT_EQ(6, path->count);
}

TEST_F(Dash, KindsAndRefusals) {
  const float pattern[6] = {1, 1, 1, 1, 1, 1};
  std::vector<Pt> in = {{1, 0, 0}, {41, 0, 3}, {42, 3, 3}, {43, 3, 0}};
  Path none(in);
  EXPECT_EQ(0, jVectDash(none, 0, pattern));
  EXPECT_EQ(in, none.Points());
  Path flat(in);
  ASSERT_EQ(1, jVectDash(flat, 1, nullptr));
  EXPECT_EQ(33, flat->count);
  Path noPattern(in);
  EXPECT_EQ(0, jVectDash(noPattern, 2, nullptr));
  EXPECT_EQ(in, noPattern.Points());
  Path one({{1, 0, 0}});
  EXPECT_EQ(0, jVectDash(one, 2, pattern));
}

}  // namespace
