// Path conversion: doubling open outlines back on themselves, noise
// removal, flattening into svt points, arcs into cubic segments and the
// straightening of needless points. The rewriting operations work on a
// copy of the path and append into the emptied original.
#include <math.h>

#include "base.h"
#include "lineova_internal.h"

namespace lineova {

namespace {

// Rewrites the coded points of a path in two ways. Operations that can lengthen it open a Rewrite
// with an upper bound on the new point count, read the source copy and append to the path,
// returning 0 when there is no copy. Noise removal and straightening work in place instead: they
// mark points VECT_DELETED and call jVectSweepPoint only at the end, so indexes into the point
// array stay valid during the passes. Coincident points are found by exact float comparison.
bool Same(const VectPoint &a, const VectPoint &b) { return a.x == b.x && a.y == b.y; }

}  // namespace

// Two passes: the first turns collapsed curves into lines and marks repeated points, the second
// marks subpaths left too short. The order matters, because the second counts only points that
// survived the first.
int DelNoise(VectPath *path, bool keepThereAndBack) {
  VectPoint *p = path->points;
  int last = -1;  // the last kept point: the nearest earlier point of a mode other than 0
  for (int i = 0; i < path->count; ++i) {
    int mode = p[i].mode;
    if (mode == VECT_DELETED) continue;
    bool degenerate = false;
    // The control points must sit directly before the end point in the array. An arc with through
    // (5,5) and end (5,5) loses the through point and becomes a line to (5,5).
    if ((mode == VECT_ARC_END || mode == VECT_QUAD_END || mode == VECT_QUAD_END_ALT) && i >= 1 &&
        Same(p[i], p[i - 1])) {
      p[i - 1].mode = VECT_DELETED;
      degenerate = true;
    } else if ((mode == VECT_CUBIC_END || mode == VECT_CUBIC_END_ALT) && i >= 2 && Same(p[i], p[i - 1]) &&
               Same(p[i], p[i - 2])) {
      p[i - 1].mode = p[i - 2].mode = VECT_DELETED;
      degenerate = true;
    }
    if (degenerate) {
      // The new line end goes on to the duplicate test below, so last must first step back over
      // the control points just deleted; otherwise the point would be compared with one of them
      // and vanish.
      p[i].mode = mode = VECT_LINE;
      while (last >= 0 && p[last].mode == VECT_DELETED) --last;
    }
    if (last >= 0 && (mode == VECT_LINE || mode == VECT_SVT || mode == VECT_SVT_END) && Same(p[i], p[last])) {
      // The run's closing point is the duplicate here, so the svt point before it takes over the
      // end code and the run stays closed.
      if (mode == VECT_SVT_END && p[last].mode == VECT_SVT) p[last].mode = VECT_SVT_END;
      p[i].mode = VECT_DELETED;
      continue;
    }
    last = i;
  }
  // Subpaths of 1 to 3 live points go.
  for (int s = 0; s < path->count;) {
    int e = s;
    while (e + 1 < path->count && p[e + 1].mode != VECT_START) ++e;
    int live = 0, first = -1, final = -1;
    for (int i = s; i <= e; ++i)
      if (p[i].mode != VECT_DELETED) {
        ++live;
        if (first < 0) first = i;
        final = i;
      }
    // Start, two corners and a closing point make 4 live points, so a triangle stays. A, B, A has
    // 3 and stays only with keepThereAndBack; subpaths with no live point need no marking.
    bool keep = live == 0 || live > 3 || (keepThereAndBack && live == 3 && Same(p[first], p[final]));
    if (!keep)
      for (int i = s; i <= e; ++i) p[i].mode = VECT_DELETED;
    s = e + 1;
  }
  return jVectSweepPoint(path);
}

}  // namespace lineova

using namespace lineova;

extern "C" int jVectMakeReverseLoop(VectPath *path) {
  if (!Usable(path) || path->count < 2) return 0;
  return NoThrow(0, [&]() -> int {
    // A subpath of n points yields n forward and n - 1 back, since the turning point is not
    // repeated, so twice the count is enough.
    Rewrite rewrite(path, [](const VectPath *copy) { return 2 * (int64_t)copy->count; });
    VectPath *src = rewrite.source();
    if (!src) return 0;
    VectPoint *c = src->points;
    for (int s = 0; s < src->count;) {
      int e = SubpathEnd(src, s);
      // A subpath of two equal points would have no length; the end is moved slightly in the copy,
      // so both directions use the moved point.
      if (e - s == 1 && Same(c[s], c[e])) c[e].x += 0.01f;
      int first = path->count;
      for (int i = s; i <= e; ++i) Append(path, c[i].mode, c[i].x, c[i].y, 0);
      if (path->count > first) path->points[first].tag = c[s].tag;
      // Back along the subpath: each point takes the code of the segment
      // now ending there, after the point appended before it (the turn-back
      // point follows a plain line end); none becomes a start.
      int before = VECT_LINE;
      for (int i = e - 1; i >= s; --i) {
        int own = c[i].mode, next = own;
        // Walking backwards meets the second control of a cubic before the first, so the two codes
        // trade places to keep first, second, end order in the output.
        if (own == VECT_CUBIC_FIRST)
          next = VECT_CUBIC_SECOND;
        else if (own == VECT_CUBIC_SECOND)
          next = VECT_CUBIC_FIRST;
        else if (IsEndMode(own))
          next = ReversedEndMode(own, before == VECT_DELETED ? VECT_LINE : before);
        Append(path, next, c[i].x, c[i].y, 0);
        // Keeps the code from the source, not the reversed one: the next end point needs to know
        // which kind of segment lay between it and this point.
        before = own;
      }
      s = e + 1;
    }
    return 1;
  });
}

extern "C" int jVectDelNoise(VectPath *path) {
  if (!Usable(path)) return 0;
  return DelNoise(path, false);
}

extern "C" int jVectBezToSvt(VectPath *path, int flags) {
  if (!Usable(path) || path->count < 2) return 0;
  return NoThrow(0, [&]() -> int {
    // The bound depends on the flags, because each flattened piece becomes many points.
    Rewrite rewrite(path, [flags](const VectPath *copy) { return FlattenedBound(copy, flags); });
    const VectPath *src = rewrite.source();
    if (!src) return 0;
    int steps = CurrentResolution().steps;
    const VectPoint *c = src->points;
    WalkPieces(src, 0, src->count - 1, [&](int i, int mode, const float *pts, int count, const float *controls) {
      float x = c[i].x, y = c[i].y;
      switch (mode) {
        case VECT_START:
          Append(path, mode, x, y, c[i].tag);
          return;
        case VECT_SVT:
        case VECT_SVT_END:
        case VECT_SVT_END_ALT:
          Append(path, mode, x, y, 0);
          return;
        case VECT_LINE:
        case VECT_LINE_ALT:
          if (flags & VECT_SVT_LINES) {
            double px = pts[0], py = pts[1];
            // With steps = 4, a line from x = 0 to 8 gives svt points at 2, 4 and 6. The end point
            // is appended separately with its own coordinates, so no rounding shifts it.
            for (int k = 1; k < steps; ++k)
              Append(path, VECT_SVT, (float)(px + (x - px) * k / steps), (float)(py + (y - py) * k / steps), 0);
            Append(path, VECT_SVT_END, x, y, 0);
          } else {
            Append(path, VECT_LINE, x, y, 0);
          }
          return;
        default:
          break;
      }
      if (flags & VECT_SVT_CURVES) {
        // Starts at 1 because pts[0], pts[1] is the point the piece starts from, which is already
        // in the output.
        for (int k = 1; k < count; ++k)
          Append(path, k + 1 == count ? VECT_SVT_END : VECT_SVT, pts[2 * k], pts[2 * k + 1], 0);
      } else if (mode == VECT_ARC_END) {
        Append(path, VECT_ARC_THROUGH, controls[0], controls[1], 0);
        Append(path, VECT_ARC_END, x, y, 0);
      } else {
        // Any other curve is written as a cubic from two control pairs, whatever its end code was.
        Append(path, VECT_CUBIC_FIRST, controls[0], controls[1], 0);
        Append(path, VECT_CUBIC_SECOND, controls[2], controls[3], 0);
        Append(path, VECT_CUBIC_END, x, y, 0);
      }
    });
    return 1;
  });
}

extern "C" int jVectArcToBez(VectPath *path) {
  if (!Usable(path) || path->count < 2) return 0;
  return NoThrow(0, [&]() -> int {
    // An arc becomes at most three cubics: nine points for two.
    Rewrite rewrite(path, [](const VectPath *copy) { return 5 * (int64_t)copy->count; });
    const VectPath *src = rewrite.source();
    if (!src) return 0;
    const VectPoint *c = src->points;
    float prevX = 0, prevY = 0;
    int through = -1;
    for (int i = 0; i < src->count; ++i) {
      int mode = c[i].mode;
      switch (mode) {
        case 1: case 2: case 3: case 11: case 12: case 13: case 32: case 33: case 43: case 44:
          // These points become the start of a following arc, so prevX and prevY follow them; the
          // codes of the next case are copied without moving that position.
          Append(path, mode, c[i].x, c[i].y, mode == VECT_START ? c[i].tag : 0);
          prevX = c[i].x, prevY = c[i].y;
          break;
        case 31: case 41: case 42:
          Append(path, mode, c[i].x, c[i].y, 0);
          break;
        case VECT_ARC_THROUGH:
          through = i;
          break;
        case VECT_ARC_END: {
          float tx = through >= 0 ? c[through].x : 0, ty = through >= 0 ? c[through].y : 0;
          // Room for ten points: the start plus three for each of up to three cubics. The
          // conversion overwrites the three input points in place.
          float buf[2 * 10] = {prevX, prevY, tx, ty, c[i].x, c[i].y};
          int count = jMathArcToBez(buf);
          // Still three points means no cubics were made, so the arc is drawn as two lines through
          // its middle point.
          if (count == 3) {
            Append(path, VECT_LINE, tx, ty, 0);
            Append(path, VECT_LINE, c[i].x, c[i].y, 0);
          } else {
            // Skips the start point, then cycles through the codes: k = 1, 2, 3 gives first
            // control, second control, end, and k = 4 begins the next cubic.
            for (int k = 1; k < count; ++k)
              Append(path, (k - 1) % 3 == 0 ? VECT_CUBIC_FIRST : (k - 1) % 3 == 1 ? VECT_CUBIC_SECOND : VECT_CUBIC_END,
                     buf[2 * k], buf[2 * k + 1], 0);
          }
          prevX = c[i].x, prevY = c[i].y;
          break;
        }
        default:
          break;
      }
    }
    return 1;
  });
}

// One pass in place. p1 is the latest end point, p2 the one before it, and pending the index of
// the latest line or svt point that may still be dropped; a start, a control point or a curve end
// resets pending to -1, so those are never removed as needless corners.
extern "C" int jVectGetLine(VectPath *path) {
  if (!Usable(path)) return 0;
  VectPoint *p = path->points;
  bool dropped = false;
  float p1x = 0, p1y = 0, p2x = 0, p2y = 0;
  int pending = -1, first = -1, second = -1, quad = -1;
  for (int i = 0; i < path->count; ++i) {
    int mode = p[i].mode;
    float x = p[i].x, y = p[i].y;
    switch (mode) {
      case VECT_START:
      case VECT_ARC_END:
        p1x = x, p1y = y;
        pending = -1;
        break;
      case 2: case 3: case 11: case 12: case 13:
        if (pending < 0) {
          // Nothing can be dropped yet; the point only moves the p2, p1 window on.
          p2x = p1x, p2y = p1y;
        } else if ((p2x == p1x && p1x == x) || (p2y == p1y && p1y == y)) {
          // Only exactly vertical or horizontal runs are merged. For (0,0), (5,0), (9,0) the
          // middle point goes and p2 stays at (0,0), so a longer run keeps being measured from its
          // first point.
          p[pending].mode = VECT_DELETED;
          dropped = true;
        } else {
          p2x = p1x, p2y = p1y;
        }
        p1x = x, p1y = y;
        pending = i;
        break;
      case VECT_QUAD_CONTROL:
        quad = i;
        pending = -1;
        break;
      case VECT_CUBIC_FIRST:
        first = i;
        pending = -1;
        break;
      case VECT_CUBIC_SECOND:
        second = i;
        pending = -1;
        break;
      case VECT_ARC_THROUGH:
        pending = -1;
        break;
      case VECT_QUAD_END:
      case VECT_QUAD_END_ALT:
        if (quad >= 0) {
          const VectPoint &q = p[quad];
          double reach = jMathLen(p1x, p1y, q.x, q.y) + jMathLen(q.x, q.y, x, y);
          // The control's offset is weighed against the length of the way through it. From (0,0)
          // to (100,0) with control (50,0.5) the way is about 100, so the limit is about 1 and the
          // curve becomes a line.
          if (jMathDis(p1x, p1y, x, y, q.x, q.y) < 0.01 * reach) {
            p[quad].mode = VECT_DELETED;
            p[i].mode = VECT_LINE;
            dropped = true;
          }
        }
        p1x = x, p1y = y;
        pending = -1;
        quad = -1;
        break;
      case VECT_CUBIC_END:
      case VECT_CUBIC_END_ALT:
        if (first >= 0 && second >= 0) {
          const VectPoint &a = p[first], &b = p[second];
          double reach = jMathLen(a.x, a.y, b.x, b.y) + jMathLen(p1x, p1y, a.x, a.y) + jMathLen(b.x, b.y, x, y);
          double off = jMathDis(p1x, p1y, x, y, b.x, b.y) + jMathDis(p1x, p1y, x, y, a.x, a.y);
          // Here the offsets of both controls are added, so together they must stay under one
          // percent of the control polygon's length.
          if (off < 0.01 * reach) {
            p[first].mode = p[second].mode = VECT_DELETED;
            p[i].mode = VECT_LINE;
            dropped = true;
          }
        }
        p1x = x, p1y = y;
        pending = -1;
        // Forgets the controls, so that a later curve end cannot pick up those of this curve.
        first = second = -1;
        break;
      default:
        break;
    }
  }
  if (dropped) jVectSweepPoint(path);
  return 1;
}
