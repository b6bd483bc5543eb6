// The weld engine: the closed outlines of one path combined by a boolean
// rule. It works on straight segments in three fixed tables (loops,
// segments, crossings) through five stages: load the subpaths, cancel
// edges two outlines share in opposite directions, split segments at their
// crossings, classify the pieces by the winding number along a scan line
// through each, and chain the survivors back into closed outlines.
// Outer outlines come out positive and holes negative: hollow turns its
// pieces to the area covered once and chains them keeping that area on
// their right; the other rules orient the chained outlines by nesting.
//
// Every segment end carries a vertex mark (a corner, a curve end or a
// crossing, against an interior point of a flattened curve) so that the
// result can be fitted with curves again.
//
// The stages are defined over the whole tables (every pair of overlapping
// loops, every scan line against every segment, every chaining step from
// the start of the table); here they find their candidates through grids
// and sorted keys and visit them in the same order, so the results are the
// same without the quadratic work.
#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "base.h"
#include "lineova_internal.h"
#include "weld_api.h"

namespace {

using namespace lineova;

// ---------------------------------------------------------------------
// Work tables (process-wide; one weld call at a time, callers serialise)

#pragma pack(push, 1)
struct WeldLoop {
  int32_t first;  // first segment of the subpath
  int32_t end;    // one past its last segment
  float box[4];   // min x, min y, max x, max y over all its points
};
struct WeldSegment {
  int16_t state;  // SegmentState
  float x1, y1, x2, y2;
  int32_t source; // index received at loading; pieces keep their segment's
};
struct WeldCrossing {
  int16_t direction;
  int32_t segment;
  double position;
  double angle;
};
#pragma pack(pop)
static_assert(sizeof(WeldLoop) == 24 && sizeof(WeldSegment) == 22 && sizeof(WeldCrossing) == 22,
              "weld records are packed");

const int kLoopCapacity = 100000;
const int kSegmentCapacity = 1000000;
const int kCrossingCapacity = 10000;

// Segment states: 1, 3, 5, 7 live (bit 2: start is a vertex, bit 4: end is
// a vertex); 0 discarded or consumed; -1 removed; 101..107 split in the
// running split stage.
const int kStartVertex = 2;
const int kEndVertex = 4;

WeldLoop *gLoops = nullptr;
WeldSegment *gSegments = nullptr;
WeldCrossing *gCrossings = nullptr;
int gLoopCount = 0;
int gSegmentCount = 0;
int gMode = 1;

bool Live(int state) { return state >= 1 && state <= 99; }

void FreeWork() {
  if (gLoops) jMemFree(gLoops);
  if (gSegments) jMemFree(gSegments);
  if (gCrossings) jMemFree(gCrossings);
  gLoops = nullptr, gSegments = nullptr, gCrossings = nullptr;
  gLoopCount = gSegmentCount = 0;
}

bool AllocWork() {
  gLoopCount = gSegmentCount = 0;
  gMode = 1;
  gLoops = static_cast<WeldLoop *>(jMemAlloc(sizeof(WeldLoop) * kLoopCapacity));
  if (gLoops) gSegments = static_cast<WeldSegment *>(jMemAlloc(sizeof(WeldSegment) * kSegmentCapacity));
  if (gSegments) gCrossings = static_cast<WeldCrossing *>(jMemAlloc(sizeof(WeldCrossing) * kCrossingCapacity));
  if (gCrossings) return true;
  FreeWork();
  return false;
}

// ---------------------------------------------------------------------
// Keys of exact point comparison: the bits of the coordinates with -0
// taken as 0, so that equal floats have equal keys (candidates are still
// compared as floats, which keeps NaN apart).

uint32_t FloatKey(float v) {
  v += 0.0f;  // -0 becomes +0
  uint32_t bits;
  memcpy(&bits, &v, sizeof bits);
  return bits;
}

uint64_t PointKey(float x, float y) { return (uint64_t)FloatKey(x) << 32 | FloatKey(y); }

struct KeyedIndex {
  uint64_t key;
  int32_t index;
  bool operator<(const KeyedIndex &o) const { return key != o.key ? key < o.key : index < o.index; }
};

// Entries of `sorted` holding `key`, in index order.
std::pair<const KeyedIndex *, const KeyedIndex *> Matching(const std::vector<KeyedIndex> &sorted, uint64_t key) {
  auto lo = std::lower_bound(sorted.begin(), sorted.end(), KeyedIndex{key, INT32_MIN});
  auto hi = std::upper_bound(lo, sorted.end(), KeyedIndex{key, INT32_MAX});
  return {sorted.data() + (lo - sorted.begin()), sorted.data() + (hi - sorted.begin())};
}

// ---------------------------------------------------------------------
// Loading

bool IsLinePoint(int mode) {
  return mode == VECT_LINE || mode == VECT_LINE_ALT || mode == VECT_SVT || mode == VECT_SVT_END ||
         mode == VECT_SVT_END_ALT;
}

int LoadPath(const VectPath *path) {
  gLoopCount = gSegmentCount = 0;
  const VectPoint *p = path->points;
  int startFlag = 3;
  float startX = 0, startY = 0;
  for (int i = 0; i < path->count; ++i) {
    if (gSegmentCount >= kSegmentCapacity - 1) return 0;
    int mode = p[i].mode;
    float x = p[i].x, y = p[i].y;
    if (mode == VECT_START) {
      WeldLoop &loop = gLoops[gLoopCount];
      loop.first = gSegmentCount;
      loop.box[0] = loop.box[2] = x;
      loop.box[1] = loop.box[3] = y;
      gSegments[gSegmentCount].x1 = x;
      gSegments[gSegmentCount].y1 = y;
      startX = x, startY = y;
      startFlag = 3;
      continue;
    }
    if (!IsLinePoint(mode)) continue;
    WeldLoop &loop = gLoops[gLoopCount];
    jMinMaxJudge(loop.box, x, y);
    int endFlag = mode == VECT_SVT ? 1 : 5;
    WeldSegment &s = gSegments[gSegmentCount];
    s.source = i;
    if (i + 1 == path->count || p[i + 1].mode == VECT_START) {
      // The record after the last loop stays free for the classification's
      // pseudo-loop: a path of more subpaths is refused.
      if (gLoopCount + 1 >= kLoopCapacity) return 0;
      s.state = (int16_t)(startFlag | kEndVertex);
      s.x2 = startX, s.y2 = startY;
      ++gSegmentCount;
      loop.end = gSegmentCount;
      ++gLoopCount;
    } else {
      s.state = (int16_t)(startFlag | endFlag);
      s.x2 = x, s.y2 = y;
      ++gSegmentCount;
      gSegments[gSegmentCount].x1 = x;
      gSegments[gSegmentCount].y1 = y;
    }
    startFlag = mode == VECT_SVT ? 1 : 3;
  }
  return 1;
}

// ---------------------------------------------------------------------
// Cancelling shared edges: an edge of a loop meets its reverse in each
// later loop at most once. Reversed edges share their points, so their
// loops' boxes always overlap; the sorted keys find them directly.

uint64_t EdgeKeyHigh(float x1, float y1) { return PointKey(x1, y1); }

void CancelSharedEdges(const std::vector<int32_t> &loopOf) {
  struct EdgeEntry {
    uint64_t start, end;
    int32_t index;
    bool operator<(const EdgeEntry &o) const {
      if (start != o.start) return start < o.start;
      if (end != o.end) return end < o.end;
      return index < o.index;
    }
  };
  std::vector<EdgeEntry> edges;
  edges.reserve(gSegmentCount);
  for (int s = 0; s < gSegmentCount; ++s) {
    const WeldSegment &g = gSegments[s];
    edges.push_back({EdgeKeyHigh(g.x1, g.y1), PointKey(g.x2, g.y2), s});
  }
  std::sort(edges.begin(), edges.end());
  for (int i = 0; i < gLoopCount; ++i) {
    for (int s = gLoops[i].first; s < gLoops[i].end; ++s) {
      WeldSegment &a = gSegments[s];
      if (!Live(a.state)) continue;
      const float ax1 = a.x1, ay1 = a.y1, ax2 = a.x2, ay2 = a.y2;
      EdgeEntry lo = {PointKey(ax2, ay2), PointKey(ax1, ay1), INT32_MIN};
      int lastLoop = i;
      for (auto it = std::lower_bound(edges.begin(), edges.end(), lo);
           it != edges.end() && it->start == lo.start && it->end == lo.end; ++it) {
        int t = it->index, j = loopOf[t];
        if (j <= lastLoop) continue;  // earlier loops, or a loop already met
        WeldSegment &b = gSegments[t];
        if (!Live(b.state) || b.x1 != ax2 || b.y1 != ay2 || b.x2 != ax1 || b.y2 != ay1) continue;
        b.state = -1;
        a.state = -1;
        lastLoop = j;
      }
    }
  }
}

// ---------------------------------------------------------------------
// A uniform grid over segment boxes: the candidates whose closed box meets
// a query box. Segments with coordinates that are not finite, or that
// cover too many cells, are candidates of every query.

class SegmentGrid {
 public:
  void Build(const std::vector<int32_t> &members) {
    double lox = HUGE_VAL, loy = HUGE_VAL, hix = -HUGE_VAL, hiy = -HUGE_VAL;
    for (int32_t s : members) {
      const WeldSegment &g = gSegments[s];
      if (!Finite(g)) continue;
      lox = std::min(lox, (double)std::min(g.x1, g.x2)), hix = std::max(hix, (double)std::max(g.x1, g.x2));
      loy = std::min(loy, (double)std::min(g.y1, g.y2)), hiy = std::max(hiy, (double)std::max(g.y1, g.y2));
    }
    int side = 1;
    while ((int64_t)side * side * 4 < (int64_t)members.size() && side < 2048) side *= 2;
    side_ = side;
    lox_ = lox, loy_ = loy;
    cw_ = hix > lox ? (hix - lox) / side : 1.0;
    ch_ = hiy > loy ? (hiy - loy) / side : 1.0;
    std::vector<int32_t> counts((size_t)side * side + 1, 0);
    everywhere_.clear();
    auto cells = [&](int32_t s, int *c0, int *c1, int *r0, int *r1) {
      const WeldSegment &g = gSegments[s];
      if (!Finite(g)) return false;
      *c0 = Cell(std::min(g.x1, g.x2), lox_, cw_), *c1 = Cell(std::max(g.x1, g.x2), lox_, cw_);
      *r0 = Cell(std::min(g.y1, g.y2), loy_, ch_), *r1 = Cell(std::max(g.y1, g.y2), loy_, ch_);
      return (int64_t)(*c1 - *c0 + 1) * (*r1 - *r0 + 1) <= 256;
    };
    for (int32_t s : members) {
      int c0, c1, r0, r1;
      if (!cells(s, &c0, &c1, &r0, &r1)) {
        everywhere_.push_back(s);
        continue;
      }
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) ++counts[(size_t)r * side + c + 1];
    }
    for (size_t k = 1; k < counts.size(); ++k) counts[k] += counts[k - 1];
    start_ = counts;
    entries_.assign(counts.back(), 0);
    for (int32_t s : members) {
      int c0, c1, r0, r1;
      if (!cells(s, &c0, &c1, &r0, &r1)) continue;
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) entries_[counts[(size_t)r * side + c]++] = s;
    }
    stamp_.assign(gSegmentCount, -1);
  }

  // Calls visit(t) once for each candidate of the box (query stamp `id`).
  template <class Visit>
  void Query(float x0, float y0, float x1, float y1, int id, Visit visit) {
    for (int32_t t : everywhere_) Once(t, id, visit);
    if (!(std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1))) {
      for (int32_t t : entries_) Once(t, id, visit);
      return;
    }
    int c0 = Cell(x0, lox_, cw_), c1 = Cell(x1, lox_, cw_), r0 = Cell(y0, loy_, ch_), r1 = Cell(y1, loy_, ch_);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) {
        size_t cell = (size_t)r * side_ + c;
        for (int32_t k = start_[cell]; k < start_[cell + 1]; ++k) Once(entries_[k], id, visit);
      }
  }

 private:
  static bool Finite(const WeldSegment &g) {
    return std::isfinite(g.x1) && std::isfinite(g.y1) && std::isfinite(g.x2) && std::isfinite(g.y2);
  }
  int Cell(float v, double lo, double size) const {
    double c = floor(((double)v - lo) / size);
    return c < 0 ? 0 : c >= side_ ? side_ - 1 : (int)c;
  }
  template <class Visit>
  void Once(int32_t t, int id, Visit &visit) {
    if (stamp_[t] == id) return;
    stamp_[t] = id;
    visit(t);
  }

  int side_ = 1;
  double lox_ = 0, loy_ = 0, cw_ = 1, ch_ = 1;
  std::vector<int32_t> start_, entries_, everywhere_, stamp_;
};

// ---------------------------------------------------------------------
// Splitting

struct CutPoint {
  float x, y;
  double distance;
  int32_t other;  // the crossed segment: the order in which the point was found
};

int SplitSegments(const std::vector<int32_t> &loopOf) {
  const int loaded = gSegmentCount;
  std::vector<int32_t> members;
  for (int s = 0; s < loaded; ++s)
    if (gSegments[s].state > 0) members.push_back(s);
  SegmentGrid grid;
  grid.Build(members);
  std::vector<CutPoint> cuts;
  cuts.reserve(64);
  for (int i = 0; i < gLoopCount; ++i) {
    const int first = gLoops[i].first, end = gLoops[i].end;
    const int ring = abs((end - first) - 1);
    for (int s = first; s < end; ++s) {
      if (gSegments[s].state <= 0) continue;
      const WeldSegment a = gSegments[s];
      cuts.clear();
      bool full = false;
      grid.Query(std::min(a.x1, a.x2), std::min(a.y1, a.y2), std::max(a.x1, a.x2), std::max(a.y1, a.y2), s,
                 [&](int32_t t) {
                   if (full) return;
                   if (loopOf[t] == i && (abs(s - t) <= 1 || abs(s - t) == ring)) return;
                   const WeldSegment &b = gSegments[t];
                   if (b.state <= 0) return;
                   const float bxl = std::min(b.x1, b.x2), bxh = std::max(b.x1, b.x2);
                   const float byl = std::min(b.y1, b.y2), byh = std::max(b.y1, b.y2);
                   if ((a.x1 < bxl && a.x2 < bxl) || (a.x1 > bxh && a.x2 > bxh)) return;
                   if ((a.y1 < byl && a.y2 < byl) || (a.y1 > byh && a.y2 > byh)) return;
                   const WeldSegment &lo = s < t ? a : b, &hi = s < t ? b : a;
                   float at[2];
                   if (!jMathRealCrossPoint(lo.x1, lo.y1, lo.x2, lo.y2, hi.x1, hi.y1, hi.x2, hi.y2, at)) return;
                   double d = fabs((double)at[0] - a.x1) + fabs((double)at[1] - a.y1);
                   cuts.push_back({at[0], at[1], d, t});
                   if ((int)cuts.size() >= kCrossingCapacity) full = true;
                 });
      if (full) return 0;
      if (cuts.empty()) continue;
      if ((int64_t)gSegmentCount + (int64_t)cuts.size() >= kSegmentCapacity) return 0;
      // Found order is the crossed segments' index order.
      std::sort(cuts.begin(), cuts.end(), [](const CutPoint &p, const CutPoint &q) {
        return p.distance != q.distance ? p.distance < q.distance : p.other < q.other;
      });
      int state = (a.state & kStartVertex) ? 7 : 5;
      float px = a.x1, py = a.y1;
      for (size_t k = 0; k < cuts.size(); ++k) {
        const float cx = cuts[k].x, cy = cuts[k].y;
        if ((cx == a.x1 && cy == a.y1) || (cx == a.x2 && cy == a.y2)) continue;
        if (k > 0 && cx == cuts[k - 1].x && cy == cuts[k - 1].y) continue;
        WeldSegment &piece = gSegments[gSegmentCount++];
        piece = {(int16_t)state, px, py, cx, cy, a.source};
        px = cx, py = cy;
        state = 7;
      }
      WeldSegment &last = gSegments[gSegmentCount++];
      last = {(int16_t)((a.state & kEndVertex) ? 7 : 3), px, py, a.x2, a.y2, a.source};
      gSegments[s].state = (int16_t)(gSegments[s].state + 100);
    }
  }
  for (int s = 0; s < gSegmentCount; ++s)
    if (gSegments[s].state <= 0 || gSegments[s].state >= 100) gSegments[s].state = -1;
  return 1;
}

// ---------------------------------------------------------------------
// Classifying

// Segments by the range they span across one axis: those a scan line at c
// may cross are in c's bucket (closed ranges; the crossing test decides).
class RangeBuckets {
 public:
  // across(s, &lo, &hi) gives the segment's range across the scan lines.
  template <class Across>
  void Build(const std::vector<int32_t> &members, Across across) {
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (int32_t s : members) {
      double a, b;
      across(s, &a, &b);
      if (!(std::isfinite(a) && std::isfinite(b))) continue;
      lo = std::min(lo, a), hi = std::max(hi, b);
    }
    lo_ = lo;
    everywhere_.clear();
    int count = (int)std::min<size_t>(std::max<size_t>(members.size() / 2, 1), 1 << 20);
    // Fewer buckets while long segments would fill too many entries.
    for (;;) {
      count_ = count;
      size_ = hi > lo ? (hi - lo) / count : 1.0;
      int64_t entries = 0;
      for (int32_t s : members) {
        double a, b;
        across(s, &a, &b);
        if (std::isfinite(a) && std::isfinite(b)) entries += Bucket(b) - Bucket(a) + 1;
      }
      if (entries <= 16 * (int64_t)members.size() + 1024 || count == 1) break;
      count = std::max(1, count / 4);
    }
    start_.assign(count_ + 1, 0);
    for (int32_t s : members) {
      double a, b;
      across(s, &a, &b);
      if (!(std::isfinite(a) && std::isfinite(b))) continue;
      for (int k = Bucket(a); k <= Bucket(b); ++k) ++start_[k + 1];
    }
    for (int k = 0; k < count_; ++k) start_[k + 1] += start_[k];
    entries_.assign(start_[count_], 0);
    std::vector<int32_t> fill(start_.begin(), start_.end() - 1);
    for (int32_t s : members) {
      double a, b;
      across(s, &a, &b);
      if (!(std::isfinite(a) && std::isfinite(b))) {
        everywhere_.push_back(s);
        continue;
      }
      for (int k = Bucket(a); k <= Bucket(b); ++k) entries_[fill[k]++] = s;
    }
  }

  // Candidates of the line at c, each once, in index order.
  void Candidates(double c, std::vector<int32_t> *out) const {
    out->clear();
    if (std::isfinite(c) && std::isfinite(lo_)) {
      int k = Bucket(c);
      out->assign(entries_.begin() + start_[k], entries_.begin() + start_[k + 1]);
    }
    if (!everywhere_.empty()) {
      out->insert(out->end(), everywhere_.begin(), everywhere_.end());
      std::sort(out->begin(), out->end());
    }
  }

 private:
  int Bucket(double v) const {
    double k = floor((v - lo_) / size_);
    return k < 0 ? 0 : k >= count_ ? count_ - 1 : (int)k;
  }
  double lo_ = 0, size_ = 1;
  int count_ = 1;
  std::vector<int32_t> start_, entries_, everywhere_;
};

bool Kept(int mode, int before, int after) {
  switch (mode) {
    case WELD_INTERSECT:
      return (before == 1 && after >= 2) || (before >= 2 && after == 1);
    case WELD_HOLLOW:
      return (before == 1 && after != 1) || (before != 1 && after == 1);
    default:
      return (before == 0 && after >= 1) || (before >= 1 && after == 0);
  }
}

// Angle of a crossed segment against the scan line, 0 or more and below
// pi (pi as a float added to a negative angle).
double CrossingAngle(const WeldSegment &h, bool vertical) {
  const double d1 = vertical ? h.x1 : h.y1, d2 = vertical ? h.x2 : h.y2;
  const double m1 = vertical ? h.y1 : h.x1, m2 = vertical ? h.y2 : h.x2;
  double angle = (float)jMathAtan(d2 - d1, m2 - m1);
  if (angle < 0) angle += 3.1415927410125732;
  return angle;
}

// Hollow keeps the pieces that bound the area covered exactly once, but a
// piece that bounds an overlap runs the way of its own outline, against
// that area. Each kept piece gets the way that puts the area on its right:
// a scan line entering the area (winding 1 after the crossing) must cross
// it with direction +1, one leaving the area with direction -1.
enum PieceWay : int8_t { kWayUnknown = 0, kWayKept = 1, kWayReversed = 2 };

int8_t WayOf(int direction, int after) { return direction == (after == 1 ? 1 : -1) ? kWayKept : kWayReversed; }

int ClassifyPieces(std::vector<int8_t> *ways) {
  // The pseudo-loop after the last loop holds the pieces of the split stage.
  WeldLoop &pseudo = gLoops[gLoopCount];
  pseudo.first = gLoopCount > 0 ? gLoops[gLoopCount - 1].end : 0;
  pseudo.end = gSegmentCount;

  std::vector<int32_t> members;
  for (int s = 0; s < gSegmentCount; ++s)
    if (gSegments[s].state >= 0 && gSegments[s].state <= 99) members.push_back(s);
  RangeBuckets byY, byX;
  byY.Build(members, [](int32_t s, double *a, double *b) {
    *a = std::min(gSegments[s].y1, gSegments[s].y2), *b = std::max(gSegments[s].y1, gSegments[s].y2);
  });
  byX.Build(members, [](int32_t s, double *a, double *b) {
    *a = std::min(gSegments[s].x1, gSegments[s].x2), *b = std::max(gSegments[s].x1, gSegments[s].x2);
  });
  std::vector<int32_t> candidates;
  const bool hollow = gMode == WELD_HOLLOW;
  if (hollow) ways->assign(gSegmentCount, kWayUnknown);

  // The crossings of the scan line through g, sorted; false when the
  // table is full.
  auto cross = [&](const WeldSegment &g, int *count) -> bool {
    const bool vertical = fabs((double)g.x1 - g.x2) > fabs((double)g.y1 - g.y2);
    const double c = vertical ? ((double)g.x1 + g.x2) * 0.5 : ((double)g.y1 + g.y2) * 0.5;
    (vertical ? byX : byY).Candidates(c, &candidates);
    int n = 0;
    for (int32_t t : candidates) {
      const WeldSegment &h = gSegments[t];
      const double d1 = vertical ? h.x1 : h.y1, d2 = vertical ? h.x2 : h.y2;
      const double m1 = vertical ? h.y1 : h.x1, m2 = vertical ? h.y2 : h.x2;
      if (!((d1 > c && d2 <= c) || (d1 <= c && d2 > c))) continue;
      WeldCrossing &r = gCrossings[n++];
      r.direction = (int16_t)(vertical ? (h.x2 > h.x1 ? -1 : 1) : (h.y2 > h.y1 ? 1 : -1));
      r.segment = t;
      r.position = m1 + (c - d1) * (m2 - m1) / (d2 - d1);
      r.angle = 0;
      if (n >= kCrossingCapacity) return false;
    }
    // By position, then (only where positions are equal, which is rare)
    // by angle, direction and segment index: the angles are taken for
    // those records alone.
    std::sort(gCrossings, gCrossings + n, [](const WeldCrossing &p, const WeldCrossing &q) {
      return p.position != q.position ? p.position < q.position : p.segment < q.segment;
    });
    for (int k = 0; k + 1 < n;) {
      int e = k + 1;
      while (e < n && gCrossings[e].position == gCrossings[k].position) ++e;
      if (e - k > 1) {
        for (int j = k; j < e; ++j) gCrossings[j].angle = CrossingAngle(gSegments[gCrossings[j].segment], vertical);
        std::sort(gCrossings + k, gCrossings + e, [](const WeldCrossing &p, const WeldCrossing &q) {
          if (p.angle != q.angle) return p.angle > q.angle;
          if (p.direction != q.direction) return p.direction > q.direction;
          return p.segment < q.segment;
        });
      }
      k = e;
    }
    *count = n;
    return true;
  };

  auto scan = [&](const WeldSegment &g) -> bool {
    int n;
    if (!cross(g, &n)) return false;
    int winding = 0;
    for (int k = 0; k < n; ++k) {
      const WeldCrossing &r = gCrossings[k];
      int before = winding, after = winding + r.direction;
      if (!Kept(gMode, before, after))
        gSegments[r.segment].state = 0;
      else if (hollow && (*ways)[r.segment] == kWayUnknown)
        (*ways)[r.segment] = WayOf(r.direction, after);
      winding = after;
    }
    return true;
  };

  // Loaded loops that the split stage left whole: such an outline crosses
  // nothing, so all its segments share one way.
  std::vector<bool> whole;
  if (hollow) {
    whole.assign(gLoopCount, true);
    for (int i = 0; i < gLoopCount; ++i)
      for (int s = gLoops[i].first; s < gLoops[i].end && whole[i]; ++s) whole[i] = Live(gSegments[s].state);
  }

  for (int i = gMode == WELD_UNION ? gLoopCount : 0; i <= gLoopCount; ++i) {
    const bool pseudoLoop = i == gLoopCount;
    for (int s = gLoops[i].first; s < gLoops[i].end; ++s) {
      if (gSegments[s].state <= 0) continue;
      const WeldSegment g = gSegments[s];
      if (!scan(g)) return 0;
      if (!pseudoLoop) break;
    }
  }

  if (hollow) {
    // Whole loops take the way of a segment that a scan line met; any other
    // survivor that none met is judged on its own scan line.
    for (int i = 0; i < gLoopCount; ++i) {
      if (!whole[i]) continue;
      int8_t way = kWayUnknown;
      for (int s = gLoops[i].first; s < gLoops[i].end && way == kWayUnknown; ++s) way = (*ways)[s];
      for (int s = gLoops[i].first; s < gLoops[i].end; ++s)
        if ((*ways)[s] == kWayUnknown) (*ways)[s] = way;
    }
    for (int s = 0; s < gSegmentCount; ++s) {
      if (!Live(gSegments[s].state) || (*ways)[s] != kWayUnknown) continue;
      int n;
      if (!cross(gSegments[s], &n)) return 0;
      int winding = 0;
      for (int k = 0; k < n; ++k) {
        const WeldCrossing &r = gCrossings[k];
        if (r.segment == s) {
          (*ways)[s] = WayOf(r.direction, winding + r.direction);
          break;
        }
        winding += r.direction;
      }
    }
  }

  for (int s = 0; s < gSegmentCount; ++s)
    if (gSegments[s].state < 1 || gSegments[s].state > 99) gSegments[s].state = -1;
  return 1;
}

// ---------------------------------------------------------------------
// Chaining

int ChainedMode(int state) {
  bool startVertex = (state & kStartVertex) != 0, endVertex = (state & kEndVertex) != 0;
  if (startVertex) return endVertex ? VECT_LINE : VECT_SVT;
  return endVertex ? VECT_SVT_END : VECT_SVT;
}

// Turns the segments whose way is reversed: end points swapped, and the
// vertex marks with them.
void ReverseSegments(const std::vector<int8_t> &ways) {
  for (int s = 0; s < (int)ways.size() && s < gSegmentCount; ++s) {
    WeldSegment &g = gSegments[s];
    if (ways[s] != kWayReversed || !Live(g.state)) continue;
    std::swap(g.x1, g.x2);
    std::swap(g.y1, g.y2);
    g.state = (int16_t)(1 | ((g.state & kStartVertex) ? kEndVertex : 0) | ((g.state & kEndVertex) ? kStartVertex : 0));
  }
}

// Of the segments leaving the end of `cur`, the one that keeps the area on
// its right: the first met turning counterclockwise from the way back.
// Where two overlaps touch at a crossing, this closes each piece of the
// area on its own instead of running through the touching point.
double TurnFromBack(const WeldSegment &cur, const WeldSegment &next) {
  const double back = atan2((double)cur.y1 - cur.y2, (double)cur.x1 - cur.x2);
  const double out = atan2((double)next.y2 - next.y1, (double)next.x2 - next.x1);
  const double kTwoPi = 6.283185307179586;
  double turn = out - back;
  while (turn <= 0) turn += kTwoPi;
  while (turn > kTwoPi) turn -= kTwoPi;
  return turn;
}

int ChainOutlines(VectPath *path, const std::vector<int8_t> &ways) {
  jVectClear(path);
  if (gSegmentCount == 0) return 1;
  const bool hollow = gMode == WELD_HOLLOW;
  if (hollow) ReverseSegments(ways);
  std::vector<KeyedIndex> starts;
  for (int s = 0; s < gSegmentCount; ++s)
    if (Live(gSegments[s].state)) starts.push_back({PointKey(gSegments[s].x1, gSegments[s].y1), s});
  std::sort(starts.begin(), starts.end());
  ReserveOutput(path, (int64_t)starts.size() * 2);

  for (int s = 0; s < gSegmentCount; ++s) {
    WeldSegment &first = gSegments[s];
    if (!Live(first.state) || !(first.state & kStartVertex)) continue;
    const int before = path->count;
    jVectAddPoint(path, -2, VECT_START, first.x1, first.y1);
    jVectAddPoint(path, -2, (first.state & kEndVertex) ? VECT_LINE : VECT_SVT, first.x2, first.y2);
    first.state = 0;
    int current = s;
    for (;;) {
      const WeldSegment &cur = gSegments[current];
      auto range = Matching(starts, PointKey(cur.x2, cur.y2));
      int other = -1, same = -1;
      double best = 0;
      for (const KeyedIndex *k = range.first; k != range.second && (hollow || other < 0); ++k) {
        const WeldSegment &c = gSegments[k->index];
        if (!Live(c.state) || c.x1 != cur.x2 || c.y1 != cur.y2) continue;
        if (hollow) {
          const double turn = TurnFromBack(cur, c);
          if (other < 0 || turn < best) other = k->index, best = turn;
        } else if (c.source != cur.source) {
          other = k->index;
        } else if (same < 0) {
          same = k->index;
        }
      }
      int next = other >= 0 ? other : same;
      if (next < 0) break;
      WeldSegment &n = gSegments[next];
      jVectAddPoint(path, -2, ChainedMode(n.state), n.x2, n.y2);
      n.state = 0;
      current = next;
    }
    const int added = path->count - before;
    const VectPoint &a = path->points[before], &z = path->points[path->count - 1];
    if (!(added > 3 && a.x == z.x && a.y == z.y)) jVectRewindPoint(path, added);
  }
  return 1;
}

int Combine(VectPath *path, int32_t mode) {
  if (!AllocWork()) return 0;
  struct Release {
    ~Release() { FreeWork(); }
  } release;
  gMode = mode;
  if (jVectBezToSvt(path, VECT_SVT_CURVES) != 1) return 0;
  jVectSweepPoint(path);
  jVectDelNoise(path);
  if (LoadPath(path) != 1) return 0;
  std::vector<int32_t> loopOf(gSegmentCount, -1);
  for (int i = 0; i < gLoopCount; ++i)
    for (int s = gLoops[i].first; s < gLoops[i].end; ++s) loopOf[s] = i;
  CancelSharedEdges(loopOf);
  if (SplitSegments(loopOf) != 1) return 0;
  loopOf.clear();
  loopOf.shrink_to_fit();
  std::vector<int8_t> ways;
  if (ClassifyPieces(&ways) != 1) return 0;
  ChainOutlines(path, ways);
  // Hollow outlines have their way from the pieces already; orienting them
  // by nesting would misread an inner outline that starts on a crossing
  // point of the outer one.
  if (mode != WELD_HOLLOW) jVectSetLoopDir(path, 1);
  return 1;
}

}  // namespace

extern "C" int jWeldCombineVect(VectPath *path, int32_t mode) {
  if (!Usable(path)) return 0;
  return NoThrow(0, [&] {
    int result = Combine(path, mode);
    return result;
  });
}
