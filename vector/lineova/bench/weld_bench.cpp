// Weld benchmark: the union of 1,000 overlapping circles and of two
// glyph-like outlines of 2,000 points each (an outer contour and a hole),
// timed against a plain non-zero scanline fill of the same flattened
// shapes in this process (every scan line against every edge). The ratio
// weld / fill is printed, and the union's area beside the fill's estimate
// as a check.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "bench_clock.h"
#include "lineova.h"
#include "weld_api.h"

namespace {

const double kPi = 3.14159265358979323846;

struct Edge {
  double x1, y1, x2, y2;
};

// The flattened edges of a path (a flattened copy).
std::vector<Edge> Edges(const VectPath *path) {
  std::vector<Edge> out;
  VectPath *flat = jVectDuplicate(path);
  jVectBezToSvt(flat, VECT_SVT_CURVES);
  int start = -1;
  for (int i = 0; i < flat->count; ++i) {
    const VectPoint &p = flat->points[i];
    if (p.mode == VECT_START) {
      start = i;
      continue;
    }
    const VectPoint &q = flat->points[i - 1];
    out.push_back({q.x, q.y, p.x, p.y});
    bool last = i + 1 == flat->count || flat->points[i + 1].mode == VECT_START;
    if (last && (p.x != flat->points[start].x || p.y != flat->points[start].y))
      out.push_back({p.x, p.y, flat->points[start].x, flat->points[start].y});
  }
  jVectClose(flat);
  return out;
}

// Plain scanline fill by the non-zero rule: the covered area.
double ScanlineArea(const std::vector<Edge> &edges, int lines) {
  double lo = 1e300, hi = -1e300;
  for (const Edge &e : edges) lo = std::min({lo, e.y1, e.y2}), hi = std::max({hi, e.y1, e.y2});
  const double step = (hi - lo) / lines;
  std::vector<std::pair<double, int>> cross;
  double area = 0;
  for (int k = 0; k < lines; ++k) {
    const double y = lo + (k + 0.5) * step;
    cross.clear();
    for (const Edge &e : edges) {
      if ((e.y1 <= y) == (e.y2 <= y)) continue;
      cross.push_back({e.x1 + (y - e.y1) * (e.x2 - e.x1) / (e.y2 - e.y1), e.y2 > e.y1 ? 1 : -1});
    }
    std::sort(cross.begin(), cross.end());
    int w = 0;
    for (size_t c = 0; c + 1 < cross.size(); ++c) {
      w += cross[c].second;
      if (w != 0) area += (cross[c + 1].first - cross[c].first) * step;
    }
  }
  return area;
}

double PathArea(const VectPath *path) {
  double twice = 0;
  for (const Edge &e : Edges(path)) twice += e.x1 * e.y2 - e.x2 * e.y1;
  return fabs(twice) < 0 ? 0 : -twice / 2;
}

void AddCircle(VectPath *path, double cx, double cy, double r) {
  // Four cubic quarters, clockwise (y up): a positive outline.
  const double k = 0.5522847498 * r, c = 4.0 / 3.0;
  struct P {
    double x, y;
  } q[4] = {{cx + r, cy}, {cx, cy - r}, {cx - r, cy}, {cx, cy + r}};
  jVectAddPoint(path, -2, VECT_START, (float)q[0].x, (float)q[0].y);
  const double dir[4][2] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    const P a = q[i], b = q[(i + 1) % 4];
    const double ax = a.x + dir[i][0] * k, ay = a.y + dir[i][1] * k;
    const double bx = b.x - dir[(i + 1) % 4][0] * k, by = b.y - dir[(i + 1) % 4][1] * k;
    // The library's stored controls: (3 C + P) / 4 of the Bezier controls.
    jVectAddPoint(path, -2, VECT_CUBIC_FIRST, (float)((3 * ax + a.x) / c / 3), (float)((3 * ay + a.y) / c / 3));
    jVectAddPoint(path, -2, VECT_CUBIC_SECOND, (float)((3 * bx + b.x) / c / 3), (float)((3 * by + b.y) / c / 3));
    jVectAddPoint(path, -2, VECT_CUBIC_END, (float)b.x, (float)b.y);
  }
}

// A glyph-like contour of n line points: a wavy ring (clockwise when
// `outer`, else counterclockwise for a hole).
void AddContour(VectPath *path, int n, double cx, double cy, double r, double wave, int lobes, bool outer) {
  for (int i = 0; i <= n; ++i) {
    double a = 2 * kPi * (i % n) / n * (outer ? -1 : 1);
    double rr = r * (1 + wave * sin(lobes * a));
    jVectAddPoint(path, -2, i == 0 ? VECT_START : VECT_LINE, (float)(cx + rr * cos(a)), (float)(cy + rr * sin(a)));
  }
}

void Report(const char *name, VectPath *input) {
  const std::vector<Edge> edges = Edges(input);
  const int runs = 3;
  double weld = 1e30, fill = 1e30, area = 0, fillArea = 0;
  int outlines = 0;
  for (int r = 0; r < runs; ++r) {
    VectPath *path = jVectDuplicate(input);
    double t0 = BenchSeconds();
    int ok = jWeldCombineVect(path, WELD_UNION);
    double t1 = BenchSeconds();
    if (!ok) printf("%s: weld failed\n", name);
    weld = std::min(weld, t1 - t0);
    area = PathArea(path);
    outlines = 0;
    for (int i = 0; i < path->count; ++i) outlines += path->points[i].mode == VECT_START;
    jVectClose(path);
    t0 = BenchSeconds();
    fillArea = ScanlineArea(edges, 2000);
    fill = std::min(fill, BenchSeconds() - t0);
  }
  printf("%-34s %7zu edges  weld %9.2f ms  scanline fill %9.2f ms  ratio %6.2f\n", name, edges.size(), weld * 1e3,
         fill * 1e3, weld / fill);
  printf("%-34s union area %.1f (%d outlines), fill estimate %.1f\n", "", area, outlines, fillArea);
}

}  // namespace

int main() {
  srand(7);
  VectPath *circles = jVectOpen(20000);
  for (int k = 0; k < 1000; ++k) {
    double x = 400.0 * rand() / RAND_MAX, y = 400.0 * rand() / RAND_MAX;
    AddCircle(circles, x, y, 15 + 10.0 * rand() / RAND_MAX);
  }
  Report("1,000 overlapping circles", circles);
  jVectClose(circles);

  VectPath *glyphs = jVectOpen(10000);
  AddContour(glyphs, 1500, 5000, 5000, 4000, 0.15, 37, true);
  AddContour(glyphs, 500, 5000, 5000, 1800, 0.2, 11, false);
  AddContour(glyphs, 1500, 6200, 5300, 4000, 0.15, 41, true);
  AddContour(glyphs, 500, 6200, 5300, 1800, 0.2, 13, false);
  Report("two glyphs of 2,000 points", glyphs);
  jVectClose(glyphs);
  return 0;
}
