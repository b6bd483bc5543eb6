// The path object: a growable array of 14-byte points with mode codes.
// Creating, copying and freeing paths, editing them point by point and
// walking their subpaths. Every block comes from jMemAlloc, so new slots
// are zero (mode 0 at (0, 0)); shortening a path zeroes mode, x and y of
// the slots it gives up.
#include <math.h>
#include <string.h>

#include "base.h"
#include "lineova_internal.h"

namespace lineova {

namespace {

// Process-wide flattening resolution; no lock: a change affects every
// later flattening in every thread.
int32_t gCurveSteps = 32;
float gArcDegrees = 3.0f;

// With 14-byte points this is 2147483647 / 14 = 153391689 slots, so a block's size in bytes still
// fits a signed 32-bit value and the DWORD cast in NewArray loses nothing.
const int64_t kMaxSlots = 0x7FFFFFFF / (int64_t)sizeof(VectPoint);

// Zero slots still allocate one, so a null result means only a refused size or a failed
// allocation.
VectPoint *NewArray(int64_t slots) {
  if (slots < 0 || slots > kMaxSlots) return nullptr;
  return static_cast<VectPoint *>(jMemAlloc((DWORD)((slots ? slots : 1) * sizeof(VectPoint))));
}

// The tag is left as it was, so code that reuses a slot must write it, as Append and jVectAddPoint
// do.
void ZeroGeometry(VectPoint *p) {
  p->mode = 0;
  p->x = 0;
  p->y = 0;
}

}  // namespace

// A null array passes only with capacity 0, which is why the bulk copies and clears below test for
// capacity > 0 first.
bool Usable(const VectPath *path) {
  return path && path->count >= 0 && path->capacity >= 0 && path->count <= path->capacity &&
         (path->points || path->capacity == 0);
}

// -2 stands for the last point. On an empty path it turns into -1 and fails the range check, so
// callers need to test only for a negative result.
int ResolveIndex(const VectPath *path, int n) {
  if (!Usable(path)) return -1;
  if (n == -2) n = path->count - 1;
  return n >= 0 && n < path->count ? n : -1;
}

bool IsOnCurve(int mode) {
  switch (mode) {
    case 1: case 2: case 3: case 11: case 12: case 13: case 22: case 32: case 33: case 43: case 44:
      return true;
    default:
      return false;
  }
}

bool IsControl(int mode) { return mode == 21 || mode == 31 || mode == 41 || mode == 42; }

bool IsStraightEnd(int mode) { return mode == 2 || mode == 3 || mode == 11 || mode == 12 || mode == 13; }

// Copies the whole old capacity, not just count, so slots past the end keep their contents. When
// it grows, the old block is freed and pointers or references into it are dead. On failure the
// path is unchanged. Callers check the path first; nothing is checked here.
bool Reserve(VectPath *path, int64_t capacity) {
  if (capacity <= path->capacity) return true;
  VectPoint *grown = NewArray(capacity);
  if (!grown) return false;
  if (path->points) {
    memcpy(grown, path->points, (size_t)path->capacity * sizeof(VectPoint));
    jMemFree(path->points);
  }
  path->points = grown;
  path->capacity = (int32_t)capacity;
  return true;
}

bool Append(VectPath *path, int mode, float x, float y, uint32_t tag) {
  if (path->count >= path->capacity && !Reserve(path, (int64_t)path->capacity + VECT_GROWTH)) return false;
  VectPoint &p = path->points[path->count++];
  p.mode = (uint16_t)mode;
  p.x = x;
  p.y = y;
  p.tag = tag;
  return true;
}

// Clears tags too, but only in the slots in use; the block is kept for refilling.
void ClearInUse(VectPath *path) {
  if (path->count > 0) memset(path->points, 0, (size_t)path->count * sizeof(VectPoint));
  path->count = 0;
}

// Only saves repeated growth: a failure is ignored because Append still grows the array itself
// when slots run out.
void ReserveOutput(VectPath *path, int64_t bound) {
  if (bound > path->capacity && bound <= kMaxSlots) Reserve(path, bound);
}

// Control points count 1 each although flattening a curve drops them, so the sum may exceed the
// result: at 32 steps a start and one cubic give 1 + 1 + 1 + 32 = 35, while the flattened path has
// 33 points.
int64_t FlattenedBound(const VectPath *path, int flags) {
  int steps = gCurveSteps;
  int64_t total = 0;
  for (int i = 0; i < path->count; ++i) {
    switch (path->points[i].mode) {
      case 2: case 3:
        total += flags & VECT_SVT_LINES ? steps : 1;
        break;
      case 22:
        total += flags & VECT_SVT_CURVES ? kFlatPoints : 2;
        break;
      case 32: case 33: case 43: case 44:
        total += flags & VECT_SVT_CURVES ? steps : 3;
        break;
      default:
        total += 1;
        break;
    }
  }
  return total;
}

// Gives -1 for points that lie in front of the first start.
int SubpathStart(const VectPath *path, int i) {
  for (int k = i; k >= 0; --k)
    if (path->points[k].mode == VECT_START) return k;
  return -1;
}

// The search begins at i + 1, so a start point at i does not end its own subpath.
int SubpathEnd(const VectPath *path, int i) {
  for (int k = i + 1; k < path->count; ++k)
    if (path->points[k].mode == VECT_START) return k - 1;
  return path->count - 1;
}

Resolution CurrentResolution() { return {gCurveSteps, gArcDegrees}; }

void SetResolution(int32_t steps, float degrees) {
  gCurveSteps = steps > 128 ? 128 : steps < 4 ? 4 : steps;
  // A value that is not a number counts as below the range.
  gArcDegrees = degrees > 120.0f ? 120.0f : degrees >= 3.0f ? degrees : 3.0f;
}

}  // namespace lineova

using namespace lineova;

// ---------------------------------------------------------------------
// Creating, copying, freeing

extern "C" VectPath *jVectOpen(int32_t capacity) {
  return NoThrow<VectPath *>(nullptr, [&]() -> VectPath * {
    if (capacity < 0) return nullptr;
    VectPath *path = static_cast<VectPath *>(jMemAlloc(sizeof(VectPath)));
    if (!path) return nullptr;
    path->points = NewArray(capacity);
    if (!path->points) {
      jMemFree(path);
      return nullptr;
    }
    // count and loop are not set here: they rely on the zeroed block.
    path->capacity = capacity;
    return path;
  });
}

extern "C" void jVectClose(VectPath *path) {
  if (!path) return;
  if (path->points) jMemFree(path->points);
  jMemFree(path);
}

extern "C" int jVectClear(VectPath *path) {
  if (!Usable(path)) return 0;
  if (path->capacity > 0) memset(path->points, 0, (size_t)path->capacity * sizeof(VectPoint));
  path->count = 0;
  return 1;
}

extern "C" VectPath *jVectDuplicate(const VectPath *path) {
  if (!Usable(path)) return nullptr;
  VectPath *copy = jVectOpen(path->capacity);
  if (!copy) return nullptr;
  if (path->capacity > 0) memcpy(copy->points, path->points, (size_t)path->capacity * sizeof(VectPoint));
  copy->count = path->count;
  copy->loop = path->loop;
  return copy;
}

extern "C" int jVectCopy(VectPath *target, const VectPath *source) {
  if (!Usable(target) || !Usable(source)) return 0;
  if (target == source) return 1;
  // The target never shrinks, and if growing fails it still holds its old path.
  if (!Reserve(target, source->capacity)) return 0;
  if (source->capacity > 0) memcpy(target->points, source->points, (size_t)source->capacity * sizeof(VectPoint));
  target->count = source->count;
  target->loop = source->loop;
  return 1;
}

extern "C" int jVectAdd(VectPath *target, const VectPath *source) {
  if (!Usable(target) || !Usable(source)) return 0;
  int64_t sum = (int64_t)target->count + source->count;
  // Keeps sum + VECT_GROWTH within the limit that NewArray accepts.
  if (sum > kMaxSlots - VECT_GROWTH) return 0;
  int32_t added = source->count;  // the source may be the target itself
  if (target->capacity < sum + VECT_GROWTH && !Reserve(target, sum + VECT_GROWTH)) return 0;
  // source->points is read after Reserve, so a path added to itself is copied from the new block.
  if (added > 0) memmove(target->points + target->count, source->points, (size_t)added * sizeof(VectPoint));
  target->count = (int32_t)sum;
  target->loop = target->loop * source->loop;
  return 1;
}

// n counts slots beyond the present capacity, not beyond count.
extern "C" int jVectExpand(VectPath *path, int32_t n) {
  if (!Usable(path) || n < 0) return 0;
  return Reserve(path, (int64_t)path->capacity + n) ? 1 : 0;
}

extern "C" int jVectGetNum(const VectPath *path) { return Usable(path) ? path->count : 0; }

extern "C" int jVectGetLoop(const VectPath *path) { return path ? path->loop : 0; }

// The pointer holds only until a call grows the array, since Reserve replaces the block.
extern "C" VectPoint *jVectGetVd(VectPath *path) { return path ? path->points : nullptr; }

extern "C" void jVectSetCurveRes(int32_t steps, float degrees) { SetResolution(steps, degrees); }

// ---------------------------------------------------------------------
// Point access and editing

extern "C" int jVectGetPoint(const VectPath *path, int n, int *mode, float *x, float *y) {
  n = ResolveIndex(path, n);
  if (n < 0) return 0;
  const VectPoint &p = path->points[n];
  // Sign-extends the 16-bit code: a mode set as -1 is stored as 65535 and comes back as -1.
  if (mode) *mode = (int16_t)p.mode;
  if (x) *x = p.x;
  if (y) *y = p.y;
  return 1;
}

extern "C" int jVectSetPoint(VectPath *path, int n, int mode, float x, float y) {
  n = ResolveIndex(path, n);
  if (n < 0) return 0;
  path->points[n].mode = (uint16_t)mode;
  path->points[n].x = x;
  path->points[n].y = y;
  return 1;
}

extern "C" int jVectSetMode(VectPath *path, int n, int mode) {
  n = ResolveIndex(path, n);
  if (n < 0) return 0;
  path->points[n].mode = (uint16_t)mode;
  return 1;
}

extern "C" int jVectMovePoint(VectPath *path, int n, float dx, float dy) {
  n = ResolveIndex(path, n);
  if (n < 0) return 0;
  path->points[n].x += dx;
  path->points[n].y += dy;
  return 1;
}

// Inserts before point n; -2 and n == count both append. Returns the new count, not an index, and
// -1 on refusal.
extern "C" int jVectAddPoint(VectPath *path, int n, int mode, float x, float y) {
  if (!Usable(path)) return -1;
  // Guarantees a free slot at the end, into which the shift below moves the last point.
  if (path->count >= path->capacity && !Reserve(path, (int64_t)path->capacity + VECT_GROWTH)) return -1;
  if (n == -2) n = path->count;
  if (n < 0 || n > path->count) return -1;
  VectPoint *p = path->points;
  if (n < path->count) memmove(p + n + 1, p + n, (size_t)(path->count - n) * sizeof(VectPoint));
  p[n].mode = (uint16_t)mode;
  p[n].x = x;
  p[n].y = y;
  p[n].tag = 0;
  return ++path->count;
}

extern "C" int jVectInvalidPoint(VectPath *path, int n) { return jVectSetMode(path, n, VECT_DELETED); }

// Compacts in place and keeps the order: kept never passes i, so no point is overwritten before it
// is read. Points A, deleted, B become A, B and a zeroed third slot.
extern "C" int jVectSweepPoint(VectPath *path) {
  if (!Usable(path)) return 0;
  VectPoint *p = path->points;
  int kept = 0;
  for (int i = 0; i < path->count; ++i)
    if (p[i].mode != VECT_DELETED) p[kept++] = p[i];
  for (int i = kept; i < path->count; ++i) ZeroGeometry(&p[i]);
  path->count = kept;
  return kept;
}

// -2 drops the last point without sweeping. An index marks the point and sweeps, which also
// removes points marked earlier by jVectInvalidPoint.
extern "C" int jVectDelPoint(VectPath *path, int n) {
  if (!Usable(path)) return -1;
  if (n == -2) {
    if (path->count == 0) return -1;
    ZeroGeometry(&path->points[--path->count]);
    return path->count;
  }
  if (!jVectInvalidPoint(path, n)) return -1;
  return jVectSweepPoint(path);
}

extern "C" int jVectRewindPoint(VectPath *path, int n) {
  if (!Usable(path)) return -1;
  if (path->count == 0) return 0;
  if (n <= 0) return path->count;
  // With 5 points and n = 2, keep is 3 and slots 3 and 4 are zeroed; n of 5 or more empties the
  // path.
  int keep = n >= path->count ? 0 : path->count - n;
  for (int i = keep; i < path->count; ++i) ZeroGeometry(&path->points[i]);
  path->count = keep;
  return keep;
}

// A subpath's tag lives on its start point. -1 tags every start and succeeds even if there is
// none; other indices are traced back to their start.
extern "C" int jVectSetTag(VectPath *path, int n, uint32_t tag) {
  if (!Usable(path)) return 0;
  if (n == -1) {
    for (int i = 0; i < path->count; ++i)
      if (path->points[i].mode == VECT_START) path->points[i].tag = tag;
    return 1;
  }
  n = ResolveIndex(path, n);
  if (n < 0) return 0;
  int s = SubpathStart(path, n);
  if (s < 0) return 0;
  path->points[s].tag = tag;
  return 1;
}

extern "C" int jVectSetAttri(VectPath *path) {
  if (!Usable(path)) return 0;
  for (int i = 0; i < path->count; ++i)
    if (path->points[i].mode == VECT_SVT || path->points[i].mode == VECT_SVT_END) path->points[i].mode = VECT_LINE;
  return 1;
}

extern "C" int jVectScale(VectPath *path, float factor) {
  if (!Usable(path)) return 0;
  for (int i = 0; i < path->count; ++i) {
    path->points[i].x *= factor;
    path->points[i].y *= factor;
  }
  return 1;
}

// A step of 0 (or not a number) has no grid: refused.
extern "C" int jVectSnap(VectPath *path, float step) {
  if (!Usable(path) || path->count < 2 || !(step != 0.0f) || step != step) return 0;
  for (int i = 0; i < path->count; ++i) {
    // truncf rounds toward zero: with step 5, 9 becomes 5 and -9 becomes -5.
    path->points[i].x = truncf(path->points[i].x / step) * step;
    path->points[i].y = truncf(path->points[i].y / step) * step;
  }
  return 1;
}

extern "C" int jVectSearchPoint(const VectPath *path, float x, float y) {
  if (!Usable(path)) return -1;
  int best = -1;
  float bestDistance = 0;
  for (int i = 0; i < path->count; ++i) {
    float dx = path->points[i].x - x, dy = path->points[i].y - y;
    float d = dx * dx + dy * dy;
    // Squared distances are enough for comparing. A tie goes to the later point, so at the shared
    // corner of a closed subpath the closing point is found, not the start.
    if (best < 0 || !(d > bestDistance)) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

// ---------------------------------------------------------------------
// Subpath navigation and closing

extern "C" int jVectGetStartPos(const VectPath *path, int n) {
  n = ResolveIndex(path, n);
  return n < 0 ? -1 : SubpathStart(path, n);
}

extern "C" int jVectGetEndPos(const VectPath *path, int n) {
  n = ResolveIndex(path, n);
  return n < 0 ? -1 : SubpathEnd(path, n);
}

extern "C" int jVectGetLength(const VectPath *path, int n) {
  if (!path) return 0;
  n = ResolveIndex(path, n);
  if (n < 0) return -1;
  int s = SubpathStart(path, n);
  if (s < 0) return -1;
  return SubpathEnd(path, n) - s + 1;
}

extern "C" int jVectSetStartPos(VectPath *path, int n) {
  n = ResolveIndex(path, n);
  // A control point cannot become the start, as its curve would be split between the two ends.
  if (n < 0 || IsControl(path->points[n].mode)) return 0;
  int s = SubpathStart(path, n);
  if (s < 0) return 0;
  int e = SubpathEnd(path, n);
  VectPoint *p = path->points;
  if (p[e].x != p[s].x || p[e].y != p[s].y) return 0;
  if (n == s) return 1;
  if (n == e) return 1;  // the closing point already repeats the start
  uint32_t tag = p[s].tag;
  // The old start becomes an inner point, so it needs the mode of the segment arriving at it,
  // which the closing point holds. For A B C D A and n = 2 the rotation gives C D A B, and the
  // last slot then repeats C.
  p[s] = p[e];
  // Rotate s..e-1 left by n - s: reverse the two parts, then the whole.
  auto reverse = [p](int a, int b) {
    for (; a < b; ++a, --b) {
      VectPoint t = p[a];
      p[a] = p[b];
      p[b] = t;
    }
  };
  reverse(s, n - 1);
  reverse(n, e - 1);
  reverse(s, e - 1);
  // Must come before the mode is overwritten: the new closing point needs the mode of the segment
  // that ends at point n.
  p[e] = p[s];
  p[s].mode = VECT_START;
  p[s].tag = tag;
  return 1;
}

extern "C" int jVectClosePoint(VectPath *path, int n) {
  if (!Usable(path)) return 0;
  // Reports the subpath's last index after any insertion, so the loop below can step to the next
  // subpath. Points before the first start count as done.
  auto closeOne = [path](int i, int *end) -> bool {
    int s = SubpathStart(path, i);
    int e = SubpathEnd(path, i);
    *end = e;
    if (s < 0) return true;
    const VectPoint &a = path->points[s], &b = path->points[e];
    if (a.x == b.x && a.y == b.y) return true;
    // a and b refer into the array and are dead after this call if it replaces the block; the
    // coordinates go in by value.
    if (jVectAddPoint(path, e + 1, VECT_LINE, a.x, a.y) < 0) return false;
    *end = e + 1;
    return true;
  };
  if (n != -1) {
    n = ResolveIndex(path, n);
    if (n < 0) return 0;
    int end;
    return closeOne(n, &end) ? 1 : 0;
  }
  // count is read on every round because insertions raise it. If one fails, subpaths closed
  // earlier stay closed.
  for (int i = path->count > 1 ? 1 : 0; i < path->count;) {
    int end;
    if (!closeOne(i, &end)) return 0;
    i = end + 1;
  }
  return 1;
}

// Each subpath needs at least 3 points, closing point included, and its last coordinates must
// equal the first exactly. An empty path passes.
extern "C" int jVectCheckLoop(const VectPath *path) {
  if (!Usable(path)) return 0;
  const VectPoint *p = path->points;
  if (path->count > 0 && p[0].mode != VECT_START) return 0;
  int s = 0;
  for (int i = 0; i < path->count; ++i) {
    if (p[i].mode == VECT_START) s = i;
    bool last = i + 1 == path->count || p[i + 1].mode == VECT_START;
    if (!last) continue;
    if (i - s + 1 < 3 || p[i].x != p[s].x || p[i].y != p[s].y) return 0;
  }
  return 1;
}
