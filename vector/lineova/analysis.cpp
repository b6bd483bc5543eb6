// Path analysis: the bounding box, the point-in-subpath test by summed
// angles, the winding direction of a subpath, the orientation of all
// subpaths by their nesting, and reversal. Arcs and curves are measured on
// their flattened points at the process-wide resolution.
#include <math.h>

#include "base.h"
#include "lineova_internal.h"

namespace lineova {

namespace {

const double kPi = 3.1415926535;
const double kTwoPi = 6.283185307;
// Sizes the table in jVectSetLoopDir, which refuses a path once it meets the 100,000th start, so
// 99,999 subpaths is the most it takes.
const int kMaxSubpaths = 100000;

// The range of points an index names: the whole path for -1, else the
// subpath holding n. False for an invalid index or a subpath without start.
bool SubpathRange(const VectPath *path, int n, bool allowWhole, int *from, int *to) {
  if (!Usable(path)) return false;
  if (n == -1 && allowWhole) {
    *from = 0;
    *to = path->count - 1;
    return true;
  }
  n = ResolveIndex(path, n);
  if (n < 0) return false;
  *from = SubpathStart(path, n);
  if (*from < 0) return false;
  *to = SubpathEnd(path, n);
  return true;
}

// Leaves four zeros if the range has no start. Otherwise the first start seeds both corners;
// growing from the zeros instead would pull (0, 0) into the box of a shape lying between 100 and
// 200.
void Box(const VectPath *path, int from, int to, float *box) {
  box[0] = box[1] = box[2] = box[3] = 0;
  bool seeded = false;
  WalkPieces(path, from, to, [&](int, int mode, const float *pts, int count, const float *) {
    if (mode == VECT_START && !seeded) {
      seeded = true;
      box[0] = box[2] = pts[2];
      box[1] = box[3] = pts[3];
      return;
    }
    // Slot 0 of a piece is the point it leaves from, which an earlier piece has already judged, so
    // the loop begins at 1.
    for (int k = 1; k < count; ++k) jMinMaxJudge(box, pts[2 * k], pts[2 * k + 1]);
  });
}

// Sums the signed angle each flattened edge spans as seen from (x, y). One full turn gives 2 for a
// positive sum and 1 for a negative one; 0 means the point coincides with a stored point, and -1
// covers the rest. Callers test for > 0 to mean inside.
int Inside(const VectPath *path, int from, int to, float x, float y) {
  for (int i = from; i <= to; ++i) {
    const VectPoint &p = path->points[i];
    if (p.mode != VECT_DELETED && p.x == x && p.y == y) return 0;
  }
  double sum = 0;
  WalkPieces(path, from, to, [&](int, int mode, const float *pts, int count, const float *) {
    if (mode == VECT_START) return;
    for (int k = 1; k < count; ++k) {
      float ax = pts[2 * k - 2], ay = pts[2 * k - 1], bx = pts[2 * k], by = pts[2 * k + 1];
      if (ax == bx && ay == by) continue;
      // An edge that ends on the tested point has no angle there. Flattened points can hit it even
      // when no stored point did.
      if ((ax == x && ay == y) || (bx == x && by == y)) continue;
      double d = jMathAtan((double)by - y, (double)bx - x) - jMathAtan((double)ay - y, (double)ax - x);
      // Takes the short way round where the angle jumps: from 3.0 to -3.0 the raw difference is
      // -6.0, which becomes about 0.283.
      if (d > kPi) d -= kTwoPi;
      if (d < -kPi) d += kTwoPi;
      sum += d;
    }
  });
  // The limits are 0.9 and 1.1 of a full turn, which absorbs rounding but leaves a double turn
  // outside the band.
  if (sum > 5.6548667763 && sum < 6.9115038377) return 2;
  if (sum > -6.9115038377 && sum < -5.6548667763) return 1;
  return -1;
}

// Finds the leftmost crossing of the horizontal line at half the box height and reads the
// direction there: 1 if y grows along the edge, 2 if it falls. A flat subpath has no crossing and
// gives 0.
int LoopDir(const VectPath *path, int from, int to) {
  float box[4];
  Box(path, from, to, box);
  double mid = ((double)box[1] + box[3]) / 2;
  bool found = false;
  double bestX = 0, bestAngle = 0;
  int dir = 0;
  WalkPieces(path, from, to, [&](int, int mode, const float *pts, int count, const float *) {
    if (mode == VECT_START) return;
    for (int k = 1; k < count; ++k) {
      double px = pts[2 * k - 2], py = pts[2 * k - 1], x = pts[2 * k], y = pts[2 * k + 1];
      // A point exactly on the line counts as below it, so a vertex there is not crossed twice.
      // The test also guarantees y != py for the division that follows.
      if (!((py > mid && y <= mid) || (py <= mid && y > mid))) continue;
      double cx = (mid - py) * (x - px) / (y - py) + px;
      double a = jMathAtan(y - py, x - px);
      // Folds the angle into a half turn, so that edges crossing at the same x compare by slope,
      // whichever way they run.
      if (a < 0) a += kPi;
      if (!found || cx < bestX || (cx == bestX && a > bestAngle)) {
        found = true;
        bestX = cx;
        bestAngle = a;
        dir = py <= y ? 1 : 2;
      }
    }
  });
  return dir;
}

}  // namespace

// Once the order is reversed, the kind of a piece follows from the control before its end point;
// the point's own old mode only decides between the plain and the alternate form.
int ReversedEndMode(int mode, int before) {
  bool alternate = mode == 3 || mode == 13 || mode == 33 || mode == 44;
  switch (before) {
    case VECT_ARC_THROUGH: return VECT_ARC_END;
    case VECT_QUAD_CONTROL: return alternate ? VECT_QUAD_END_ALT : VECT_QUAD_END;
    case VECT_CUBIC_FIRST: return alternate ? VECT_CUBIC_END_ALT : VECT_CUBIC_END;
    case VECT_SVT: return alternate ? VECT_SVT_END_ALT : VECT_SVT_END;
    case VECT_DELETED: return VECT_START;
    default: return alternate ? VECT_LINE_ALT : VECT_LINE;
  }
}

bool IsEndMode(int mode) {
  switch (mode) {
    case 1: case 2: case 12: case 22: case 32: case 43: case 3: case 13: case 33: case 44:
      return true;
    default:
      return false;
  }
}

// Works in place on the inclusive range s..e: the first pass swaps points with their modes, the
// second rewrites the modes for the new order. Start A, first B, second C, cubic end D becomes
// start D, first C, second B, cubic end A.
void ReverseRange(VectPath *path, int s, int e) {
  VectPoint *p = path->points;
  for (int a = s, b = e; a < b; ++a, --b) {
    uint16_t m = p[a].mode;
    float x = p[a].x, y = p[a].y;
    p[a].mode = p[b].mode, p[a].x = p[b].x, p[a].y = p[b].y;
    p[b].mode = m, p[b].x = x, p[b].y = y;
  }
  // Makes ReversedEndMode turn the first end point of the range into the start.
  int before = VECT_DELETED;
  for (int i = s; i <= e; ++i) {
    int mode = p[i].mode;
    int next = mode;
    if (IsEndMode(mode))
      next = ReversedEndMode(mode, before);
    else if (mode == VECT_CUBIC_FIRST)
      next = VECT_CUBIC_SECOND;
    else if (mode == VECT_CUBIC_SECOND)
      next = VECT_CUBIC_FIRST;
    p[i].mode = (uint16_t)next;
    // Keeps the mode as it was before rewriting. The rewritten one would show a second control
    // before a cubic end, and the curve would become a line.
    before = mode;
  }
}

}  // namespace lineova

using namespace lineova;

// A bad index gives the same four zeros as a box at the origin, so the result alone does not
// report failure.
extern "C" float *jVectGetMinMax(float *box, const VectPath *path, int n) {
  if (!box) return nullptr;
  box[0] = box[1] = box[2] = box[3] = 0;
  int from, to;
  if (!SubpathRange(path, n, true, &from, &to)) return box;
  Box(path, from, to, box);
  return box;
}

// Returns 0 for an invalid index as well as for a hit on a stored point.
extern "C" int jVectIsInside(const VectPath *path, int n, float x, float y) {
  int from, to;
  if (!SubpathRange(path, n, false, &from, &to)) return 0;
  return Inside(path, from, to, x, y);
}

extern "C" int jVectGetLoopDir(const VectPath *path, int n) {
  int from, to;
  if (!SubpathRange(path, n, false, &from, &to)) return 0;
  return LoopDir(path, from, to);
}

// Depth is the number of other subpaths that contain a subpath's start point. With mode 1, even
// depths get direction 1 and odd depths 2; mode 2 swaps them; with another mode every subpath is
// reversed.
extern "C" int jVectSetLoopDir(VectPath *path, int mode) {
  if (!Usable(path) || path->count < 3) return 0;
  return NoThrow(0, [&]() -> int {
    struct Entry {
      int32_t start;
      int16_t depth;
      int16_t dir;
    };
    Entry *table = static_cast<Entry *>(jMemAlloc(kMaxSubpaths * sizeof(Entry)));
    if (!table) return 0;
    int count = 0;
    for (int i = 0; i < path->count; ++i) {
      if (path->points[i].mode != VECT_START) continue;
      if (count + 1 >= kMaxSubpaths) {
        jMemFree(table);
        return 0;
      }
      table[count++].start = i;
    }
    // All depths and directions are measured before anything is reversed, since reversal can move
    // a different point into the start position that the nesting test reads.
    for (int i = 0; i < count; ++i) {
      int s = table[i].start, e = SubpathEnd(path, s);
      table[i].dir = (int16_t)LoopDir(path, s, e);
      int depth = 0;
      float x = path->points[s].x, y = path->points[s].y;
      for (int j = 0; j < count; ++j) {
        if (j == i) continue;
        int sj = table[j].start;
        if (Inside(path, sj, SubpathEnd(path, sj), x, y) > 0) ++depth;
      }
      table[i].depth = (int16_t)(depth > 32767 ? 32767 : depth);
    }
    for (int i = 0; i < count; ++i) {
      bool even = table[i].depth % 2 == 0;
      int dir = table[i].dir;
      // Direction 0 matches neither case, so a flat subpath is reversed on each call.
      bool keep = mode == 1 ? (even ? dir == 1 : dir == 2) : mode == 2 ? (even ? dir == 2 : dir == 1) : false;
      // Reversal stays within the subpath's own range, so the start indices still waiting in the
      // table remain valid.
      if (!keep) ReverseRange(path, table[i].start, SubpathEnd(path, table[i].start));
    }
    jMemFree(table);
    return 1;
  });
}

// With -1 each subpath is reversed within its own range, so the subpaths keep their order in the
// path.
extern "C" int jVectReverse(VectPath *path, int n) {
  if (!Usable(path)) return 0;
  if (n != -1) {
    int from, to;
    if (!SubpathRange(path, n, false, &from, &to)) return 0;
    ReverseRange(path, from, to);
    return 1;
  }
  for (int i = 0; i < path->count;) {
    int s = SubpathStart(path, i);
    if (s < 0) break;
    int e = SubpathEnd(path, i);
    ReverseRange(path, s, e);
    i = e + 1;
  }
  return 1;
}
