// What the path sources share: the record checks, appending without a
// per-point allocation, the flattening resolution and the common walk that
// turns arcs and curves into straight pieces.
#ifndef LINEOVA_INTERNAL_H
#define LINEOVA_INTERNAL_H

#include "lineova.h"
#include "no_throw.h"

namespace lineova {

// Room of a flattening buffer: 129 points for a curve at 128 steps, 122 for
// an arc at 3 degrees; a little more for rounding of the angle loop.
const int kFlatPoints = 136;

// A path record that can be walked: count within capacity, an array
// wherever there are slots.
bool Usable(const VectPath *path);

// n resolved by the index conventions (-2 = last point); -1 when outside.
int ResolveIndex(const VectPath *path, int n);

bool IsOnCurve(int mode);
bool IsControl(int mode);
bool IsStraightEnd(int mode);  // 2, 3, 11, 12, 13
bool IsEndMode(int mode);      // the codes that reversal rewrites: 1, 2, 3, 12, 13, 22, 32, 33, 43, 44

// Appends one point, growing by VECT_GROWTH slots when full.
bool Append(VectPath *path, int mode, float x, float y, uint32_t tag);
// Grows the array to at least `capacity` slots (zeroed new ones).
bool Reserve(VectPath *path, int64_t capacity);
// Empties the points in use (slots zeroed), count 0.
void ClearInUse(VectPath *path);
// A rewrite that knows a bound of its output grows the path once to it
// (appending in steps of VECT_GROWTH would make a large block per step).
// Failure is left to the appends that follow.
void ReserveOutput(VectPath *path, int64_t bound);
// Points that flattening (flags of jVectBezToSvt) can make of a path, at most.
int64_t FlattenedBound(const VectPath *path, int flags);

// The source of a rewrite: a copy of the path, after which the path's
// points are emptied and the path grown once to bound(copy), the most its
// output can hold. source() is NULL when the copy failed (the path is
// then left as it was).
class Rewrite {
 public:
  template <class Bound>
  Rewrite(VectPath *path, Bound bound) : copy_(jVectDuplicate(path)) {
    if (!copy_) return;
    ClearInUse(path);
    ReserveOutput(path, bound(copy_));
  }
  ~Rewrite() { jVectClose(copy_); }
  Rewrite(const Rewrite &) = delete;
  Rewrite &operator=(const Rewrite &) = delete;
  VectPath *source() const { return copy_; }

 private:
  VectPath *copy_;
};

// Start and end index of the subpath holding i (start -1 when none).
int SubpathStart(const VectPath *path, int i);
int SubpathEnd(const VectPath *path, int i);

struct Resolution {
  int steps;
  float degrees;
};
Resolution CurrentResolution();

// The common walk over points from..to: prev is the last on-curve point,
// the controls are set by 21/41 (first), 42 (second) and 31 (a quadratic,
// turned into the library's cubic). For each on-curve point the visitor
// gets the piece that ends there: pts[0] = prev and count - 1 further points
// (a flattened arc or curve, or just the end for a straight point), and
// the controls of an arc or curve end {first x, y, second x, y} (the
// through-point of an arc is the first).
//   visit(index, mode, const float *pts, int count, const float *controls)
template <class Visit>
void WalkPieces(const VectPath *path, int from, int to, Visit visit) {
  const VectPoint *v = path->points;
  float buf[2 * kFlatPoints];
  float prevX = 0, prevY = 0, c1x = 0, c1y = 0, c2x = 0, c2y = 0, qx = 0, qy = 0;
  Resolution res = CurrentResolution();
  for (int i = from; i <= to; ++i) {
    int mode = v[i].mode;
    float x = v[i].x, y = v[i].y;
    switch (mode) {
      case VECT_START:
      case VECT_LINE:
      case VECT_LINE_ALT:
      case VECT_SVT:
      case VECT_SVT_END:
      case VECT_SVT_END_ALT: {
        const float pts[4] = {prevX, prevY, x, y};
        visit(i, mode, pts, 2, pts);
        prevX = x, prevY = y;
        break;
      }
      case VECT_ARC_THROUGH:
      case VECT_CUBIC_FIRST:
        c1x = x, c1y = y;
        break;
      case VECT_CUBIC_SECOND:
        c2x = x, c2y = y;
        break;
      case VECT_QUAD_CONTROL:
        qx = x, qy = y;
        c1x = (prevX + x) * 0.5f, c1y = (prevY + y) * 0.5f;
        break;
      case VECT_QUAD_END:
      case VECT_QUAD_END_ALT:
        c2x = (qx + x) * 0.5f, c2y = (qy + y) * 0.5f;
        // fall through
      case VECT_ARC_END:
      case VECT_CUBIC_END:
      case VECT_CUBIC_END_ALT: {
        bool arc = mode == VECT_ARC_END;
        // An arc's through-point is its only control.
        const float controls[4] = {c1x, c1y, arc ? c1x : c2x, arc ? c1y : c2y};
        const float seg[8] = {prevX, prevY, c1x, c1y, arc ? x : c2x, arc ? y : c2y, x, y};
        for (int k = 0; k < 8; ++k) buf[k] = seg[k];
        int count = arc ? jMathArcToLine(buf, res.degrees) : jMathBezToLine(buf, res.steps);
        visit(i, mode, buf, count, controls);
        prevX = x, prevY = y;
        break;
      }
      default:
        break;
    }
  }
}

// Reversal of the points s..e: coordinates and modes swapped end for end
// (tags stay in their slots), then the modes rewritten so that each segment
// end takes the code of the control now before it.
void ReverseRange(VectPath *path, int s, int e);
// The mode a segment end takes after `before` in a reversed walk.
int ReversedEndMode(int mode, int before);

// Noise removal; with keepThereAndBack a closed subpath of three points (a
// segment doubled back on itself) stays.
int DelNoise(VectPath *path, bool keepThereAndBack);

}  // namespace lineova

#endif
