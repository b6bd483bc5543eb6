// Shapes for the tests of the weld engine and operations, and the two
// measures the tests judge results by: the covered area and whether a
// point is covered (non-zero winding over the outlines, curves flattened).
#ifndef LINEOVA_WELD_SHAPES_H
#define LINEOVA_WELD_SHAPES_H

#include <math.h>

#include <algorithm>
#include <vector>

#include "path_builder.h"
#include "weld_api.h"

// Positive outlines run clockwise with the y axis up (winding +1 inside).
inline std::vector<Pt> Square(float x0, float y0, float x1, float y1) { return Rect(x0, y0, x1, y1, false); }

// A positive polygon through the corners, as given (clockwise, y up).
inline std::vector<Pt> Polygon(const std::vector<std::pair<float, float>> &corners) {
  std::vector<Pt> out;
  for (size_t k = 0; k < corners.size(); ++k) out.push_back({k == 0 ? 1 : 2, corners[k].first, corners[k].second});
  out.push_back({2, corners[0].first, corners[0].second});
  return out;
}

// A positive circle of four arcs.
inline std::vector<Pt> Circle(float cx, float cy, float r) {
  Path p(CircleArcs(cx, cy, r));
  jVectReverse(p, -1);
  return p.Points();
}

// The outlines of a path as polygons (arcs and curves flattened).
inline std::vector<std::vector<std::pair<double, double>>> Outlines(const VectPath *path) {
  std::vector<std::vector<std::pair<double, double>>> out;
  VectPath *flat = jVectDuplicate(path);
  if (!flat) return out;
  if (flat->count >= 2) jVectBezToSvt(flat, VECT_SVT_CURVES);
  for (int i = 0; i < flat->count; ++i) {
    const VectPoint &p = flat->points[i];
    if (p.mode == VECT_START)
      out.push_back({});
    else if (out.empty() || p.mode == 0 || p.mode > 13)
      continue;
    out.back().push_back({p.x, p.y});
  }
  jVectClose(flat);
  return out;
}

// Winding number of the outlines about (x, y), + for counterclockwise.
inline int Winding(const VectPath *path, double x, double y) {
  int w = 0;
  for (const auto &o : Outlines(path)) {
    for (size_t k = 0; k < o.size(); ++k) {
      auto a = o[k], b = o[(k + 1) % o.size()];
      if (a.second <= y && b.second > y && (b.first - a.first) * (y - a.second) - (x - a.first) * (b.second - a.second) > 0)
        ++w;
      else if (a.second > y && b.second <= y &&
               (b.first - a.first) * (y - a.second) - (x - a.first) * (b.second - a.second) < 0)
        --w;
    }
  }
  return w;
}

inline bool Covered(const VectPath *path, double x, double y) { return Winding(path, x, y) != 0; }

// Signed area of each outline (positive outlines give positive area).
inline std::vector<double> OutlineAreas(const VectPath *path) {
  std::vector<double> out;
  for (const auto &o : Outlines(path)) {
    double twice = 0;
    for (size_t k = 0; k < o.size(); ++k) {
      auto a = o[k], b = o[(k + 1) % o.size()];
      twice += a.first * b.second - b.first * a.second;
    }
    out.push_back(-twice / 2);  // clockwise (y up) is positive here
  }
  return out;
}

inline double Area(const VectPath *path) {
  double sum = 0;
  for (double a : OutlineAreas(path)) sum += a;
  return sum;
}

// The area covered by the non-zero rule, or the even-odd rule when
// `evenOdd`: between two neighbouring corner heights every edge is
// straight, so the covered width is linear and its value at the middle
// height gives the strip's area exactly.
inline double CoveredArea(const VectPath *path, bool evenOdd = false) {
  const auto outlines = Outlines(path);
  std::vector<double> heights;
  for (const auto &o : outlines)
    for (const auto &p : o) heights.push_back(p.second);
  std::sort(heights.begin(), heights.end());
  heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
  double area = 0;
  std::vector<std::pair<double, int>> cross;
  for (size_t k = 0; k + 1 < heights.size(); ++k) {
    const double y = (heights[k] + heights[k + 1]) / 2, step = heights[k + 1] - heights[k];
    cross.clear();
    for (const auto &o : outlines)
      for (size_t i = 0; i < o.size(); ++i) {
        auto a = o[i], b = o[(i + 1) % o.size()];
        if ((a.second <= y) == (b.second <= y)) continue;
        cross.push_back({a.first + (y - a.second) * (b.first - a.first) / (b.second - a.second), b.second > a.second ? 1 : -1});
      }
    std::sort(cross.begin(), cross.end());
    int w = 0;
    for (size_t c = 0; c + 1 < cross.size(); ++c) {
      w += evenOdd ? 1 : cross[c].second;
      if (evenOdd ? (w % 2 != 0) : (w != 0)) area += (cross[c + 1].first - cross[c].first) * step;
    }
  }
  return area;
}

// Covered by the even-odd rule.
inline bool CoveredOdd(const VectPath *path, double x, double y) {
  int crossings = 0;
  for (const auto &o : Outlines(path))
    for (size_t k = 0; k < o.size(); ++k) {
      auto a = o[k], b = o[(k + 1) % o.size()];
      if ((a.second <= y) != (b.second <= y) &&
          x < a.first + (y - a.second) * (b.first - a.first) / (b.second - a.second))
        ++crossings;
    }
  return crossings % 2 != 0;
}

inline int OutlineCount(const VectPath *path) { return (int)Outlines(path).size(); }

#endif
