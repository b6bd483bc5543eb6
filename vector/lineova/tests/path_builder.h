// Building paths from tables of points and reading them back, for the
// tests of the path library.
#ifndef LINEOVA_PATH_BUILDER_H
#define LINEOVA_PATH_BUILDER_H

#include <math.h>

#include <vector>

#include "lineova.h"
#include "suite_testing.h"

struct Pt {
  int mode;
  float x, y;
};

inline bool operator==(const Pt &a, const Pt &b) { return a.mode == b.mode && a.x == b.x && a.y == b.y; }

inline std::ostream &operator<<(std::ostream &out, const Pt &p) {
  return out << "{" << p.mode << ", " << p.x << ", " << p.y << "}";
}

// A path that closes itself.
class Path {
 public:
  explicit Path(int capacity = 16) : path_(jVectOpen(capacity)) {}
  explicit Path(const std::vector<Pt> &points) : path_(jVectOpen(16)) { Add(points); }
  ~Path() { jVectClose(path_); }
  Path(const Path &) = delete;
  Path &operator=(const Path &) = delete;

  VectPath *get() const { return path_; }
  operator VectPath *() const { return path_; }
  VectPath *operator->() const { return path_; }

  void Add(const std::vector<Pt> &points) {
    for (const Pt &p : points) jVectAddPoint(path_, -2, p.mode, p.x, p.y);
  }

  std::vector<Pt> Points() const {
    std::vector<Pt> out;
    for (int i = 0; i < path_->count; ++i)
      out.push_back({path_->points[i].mode, path_->points[i].x, path_->points[i].y});
    return out;
  }

  std::vector<int> Modes() const {
    std::vector<int> out;
    for (int i = 0; i < path_->count; ++i) out.push_back(path_->points[i].mode);
    return out;
  }

 private:
  VectPath *path_;
};

// Subpath ranges [start, end] of a path.
inline std::vector<std::pair<int, int>> Subpaths(const VectPath *path) {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < path->count; ++i)
    if (path->points[i].mode == VECT_START) out.push_back({i, jVectGetEndPos(path, i)});
  return out;
}

// Closed axis-parallel rectangle, counterclockwise (y up) when ccw.
inline std::vector<Pt> Rect(float x0, float y0, float x1, float y1, bool ccw = true) {
  if (ccw) return {{1, x0, y0}, {2, x1, y0}, {2, x1, y1}, {2, x0, y1}, {2, x0, y0}};
  return {{1, x0, y0}, {2, x0, y1}, {2, x1, y1}, {2, x1, y0}, {2, x0, y0}};
}

// Closed circle of radius r about (cx, cy) as `parts` arcs (modes 21, 22),
// counterclockwise.
inline std::vector<Pt> CircleArcs(float cx, float cy, float r, int parts = 4) {
  const double pi = 3.14159265358979323846;
  std::vector<Pt> out = {{1, cx + r, cy}};
  for (int k = 0; k < parts; ++k) {
    double a = 2 * pi * (k + 0.5) / parts, b = 2 * pi * (k + 1) / parts;
    out.push_back({21, (float)(cx + r * cos(a)), (float)(cy + r * sin(a))});
    out.push_back({22, (float)(cx + r * cos(b)), (float)(cy + r * sin(b))});
  }
  out.back().x = cx + r;
  out.back().y = cy;
  return out;
}

// Distance of (x, y) from the segment a-b.
inline double SegmentDistance(double x, double y, double ax, double ay, double bx, double by) {
  double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// Length of the straight pieces of a path whose modes are all straight.
inline double PolylineLength(const VectPath *path) {
  double total = 0;
  for (int i = 1; i < path->count; ++i)
    if (path->points[i].mode != VECT_START)
      total += hypot((double)path->points[i].x - path->points[i - 1].x,
                     (double)path->points[i].y - path->points[i - 1].y);
  return total;
}

// The library's cubic at t.
inline void CubicAt(const float *p, double t, double *x, double *y) {
  double u = 1 - t;
  double a = u * u * (1 - 2 * t), b = 4 * t * u * u, c = 4 * t * t * u, d = t * t * (2 * t - 1);
  *x = a * p[0] + b * p[2] + c * p[4] + d * p[6];
  *y = a * p[1] + b * p[3] + c * p[5] + d * p[7];
}

// Every test checks that it leaves no block of the allocator behind.
class LineovaTest : public MemLeakCheck {
 protected:
  void TearDown() override {
    jVectSetCurveRes(32, 3.0f);
    MemLeakCheck::TearDown();
  }
};

#endif
