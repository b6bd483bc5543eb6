// Dashing: a path is cut into dashes by a pattern of up to six lengths
// (dash, gap, dash, ...), restarted at each subpath's start. Straight
// pieces keep line ends; pieces of flattened arcs and curves become svt
// points.
//
// A pattern whose used lengths are not all positive numbers would never
// move along the path, and one so fine that the path would break into
// more than kMaxCuts pieces is no dash pattern either: both draw solid
// (the path is flattened, as with kind 1).
#include <math.h>

#include "base.h"
#include "lineova_internal.h"

namespace lineova {

namespace {

const double kMaxCuts = 4000000.0;

class Dasher {
 public:
  Dasher(VectPath *out, const float *pattern, int m) : out_(out), pattern_(pattern), m_(m) {}

  void Start(float x, float y, uint32_t tag, bool first) {
    if (!first && lastMode_ == VECT_START) Append(out_, VECT_LINE, lastX_, lastY_, 0);
    Emit(VECT_START, x, y, tag);
    tag_ = tag;
    k_ = 0;
    consumed_ = 0;
    lastX_ = x, lastY_ = y;
  }

  // One straight piece from (ax, ay) to (bx, by); curve pieces mark their
  // points as svt points, and `last` says the piece ends the curve.
  void Piece(float ax, float ay, float bx, float by, bool curve, bool last) {
    double sx = ax, sy = ay;
    double len = hypot((double)bx - sx, (double)by - sy);
    while (consumed_ + len >= pattern_[k_]) {
      double step = pattern_[k_] - consumed_;
      double f = len > 0 ? step / len : 0;
      double cx = sx + ((double)bx - sx) * f, cy = sy + ((double)by - sy) * f;
      if (!curve && cx == sx && cy == sy) cx = sx + 0.01;
      if (k_ % 2 == 1)
        Emit(VECT_START, (float)cx, (float)cy, tag_);
      else
        Emit(curve ? VECT_SVT_END : VECT_LINE, (float)cx, (float)cy, 0);
      consumed_ = 0;
      k_ = (k_ + 1) % m_;
      sx = cx, sy = cy;
      len = hypot((double)bx - sx, (double)by - sy);
      if (len == 0) break;
    }
    if (len > 0) {
      if (k_ % 2 == 0) Emit(curve ? (last ? VECT_SVT_END : VECT_SVT) : VECT_LINE, bx, by, 0);
      consumed_ += len;
    }
    lastX_ = bx, lastY_ = by;
  }

  void Finish() {
    if (lastMode_ == VECT_START) Append(out_, VECT_LINE, lastX_, lastY_, 0);
  }

 private:
  void Emit(int mode, float x, float y, uint32_t tag) {
    Append(out_, mode, x, y, tag);
    lastMode_ = mode;
  }

  VectPath *out_;
  const float *pattern_;
  int m_;
  int k_ = 0;
  double consumed_ = 0;
  uint32_t tag_ = 0;
  int lastMode_ = VECT_LINE;
  float lastX_ = 0, lastY_ = 0;
};

// Total length of the path's straight and flattened pieces.
double PathLength(const VectPath *path) {
  double total = 0;
  WalkPieces(path, 0, path->count - 1, [&](int, int mode, const float *pts, int count, const float *) {
    if (mode == VECT_START) return;
    for (int k = 1; k < count; ++k)
      total += hypot((double)pts[2 * k] - pts[2 * k - 2], (double)pts[2 * k + 1] - pts[2 * k - 1]);
  });
  return total;
}

}  // namespace

}  // namespace lineova

using namespace lineova;

extern "C" int jVectDash(VectPath *path, int kind, const float *pattern) {
  if (!Usable(path) || path->count < 2 || kind == 0) return 0;
  if (kind != 1 && !pattern) return 0;
  return NoThrow(0, [&]() -> int {
    int m = kind == 1 ? 0 : kind == 2 ? 2 : kind == 3 ? 4 : 6;
    double cycle = 0;
    bool solid = kind == 1;
    for (int k = 0; k < m; ++k) {
      if (!(pattern[k] > 0) || !isfinite(pattern[k])) solid = true;
      cycle += pattern[k];
    }
    double cuts = solid ? 0 : PathLength(path) / cycle * m;
    if (!(cuts <= kMaxCuts)) solid = true;
    if (solid) return jVectBezToSvt(path, VECT_SVT_CURVES) ? 1 : 0;
    Rewrite rewrite(path, [cuts](const VectPath *copy) {
      return FlattenedBound(copy, VECT_SVT_CURVES) + 2 * (int64_t)cuts + 16;
    });
    const VectPath *src = rewrite.source();
    if (!src) return 0;
    Dasher dasher(path, pattern, m);
    bool first = true;
    WalkPieces(src, 0, src->count - 1, [&](int i, int mode, const float *pts, int count, const float *) {
      if (mode == VECT_START) {
        dasher.Start(pts[2], pts[3], src->points[i].tag, first);
        first = false;
        return;
      }
      first = false;
      bool curve = !IsStraightEnd(mode);
      for (int k = 1; k < count; ++k)
        dasher.Piece(pts[2 * k - 2], pts[2 * k - 1], pts[2 * k], pts[2 * k + 1], curve, k + 1 == count);
    });
    dasher.Finish();
    return 1;
  });
}
