// Path benchmark: offset and widen of a closed wavy outline of 10,000
// curve points, and flattening of 1,000 glyph-sized outlines. Each is
// timed against a plain loop in this process doing the same geometry
// (flattening the library's cubics at the same step count, a miter offset
// per vertex), and the ratio library / plain loop is printed.
#include <math.h>
#include <stdio.h>

#include <vector>

#include "bench_clock.h"
#include "lineova.h"

namespace {

const double kPi = 3.14159265358979323846;

// A closed outline of `curves` cubics around a wavy circle of radius r.
void WavyOutline(VectPath *path, int curves, double r, double cx, double cy, double wave) {
  auto at = [&](double a, double *x, double *y) {
    double rr = r * (1 + wave * sin(7 * a));
    *x = cx + rr * cos(a);
    *y = cy + rr * sin(a);
  };
  double x, y;
  at(0, &x, &y);
  jVectAddPoint(path, -2, VECT_START, (float)x, (float)y);
  float sx = (float)x, sy = (float)y;
  for (int k = 0; k < curves; ++k) {
    double a0 = 2 * kPi * k / curves, a3 = 2 * kPi * (k + 1) / curves;
    at(a0 + (a3 - a0) / 3, &x, &y);
    jVectAddPoint(path, -2, VECT_CUBIC_FIRST, (float)x, (float)y);
    at(a0 + 2 * (a3 - a0) / 3, &x, &y);
    jVectAddPoint(path, -2, VECT_CUBIC_SECOND, (float)x, (float)y);
    at(a3, &x, &y);
    if (k + 1 == curves) x = sx, y = sy;
    jVectAddPoint(path, -2, VECT_CUBIC_END, (float)x, (float)y);
  }
}

// Plain flattening of a path of starts and cubics at n steps into out.
void PlainFlatten(const VectPath *path, int n, std::vector<float> *out) {
  out->clear();
  const VectPoint *p = path->points;
  for (int i = 0; i < path->count; ++i) {
    if (p[i].mode == VECT_START || p[i].mode == VECT_LINE) {
      out->push_back(p[i].x);
      out->push_back(p[i].y);
    } else if (p[i].mode == VECT_CUBIC_END) {
      const VectPoint &a = p[i - 3], &b = p[i - 2], &c = p[i - 1], &d = p[i];
      for (int k = 1; k <= n; ++k) {
        double t = (double)k / n, u = 1 - t;
        double wa = u * u * (1 - 2 * t), wb = 4 * t * u * u, wc = 4 * t * t * u, wd = t * t * (2 * t - 1);
        out->push_back((float)(wa * a.x + wb * b.x + wc * c.x + wd * d.x));
        out->push_back((float)(wa * a.y + wb * b.y + wc * c.y + wd * d.y));
      }
    }
  }
}

// Plain miter offset of a closed polyline (last point = first) by d.
void PlainOffset(const std::vector<float> &in, double d, std::vector<float> *out) {
  out->clear();
  size_t n = in.size() / 2 - 1;  // vertices; the last repeats the first
  for (size_t i = 0; i < n; ++i) {
    size_t ip = i ? i - 1 : n - 1, in1 = i + 1;
    double px = in[2 * ip], py = in[2 * ip + 1], vx = in[2 * i], vy = in[2 * i + 1];
    double nx = in[2 * in1], ny = in[2 * in1 + 1];
    double l1 = hypot(vx - px, vy - py), l2 = hypot(nx - vx, ny - vy);
    if (l1 == 0 || l2 == 0) continue;
    double n1x = -(vy - py) / l1, n1y = (vx - px) / l1, n2x = -(ny - vy) / l2, n2y = (nx - vx) / l2;
    double mx = n1x + n2x, my = n1y + n2y, m2 = mx * mx + my * my;
    if (m2 < 1e-12) continue;
    double k = 2 * d / m2;
    out->push_back((float)(vx + mx * k));
    out->push_back((float)(vy + my * k));
  }
  if (!out->empty()) {
    out->push_back((*out)[0]);
    out->push_back((*out)[1]);
  }
}

template <class F>
double Time(int rounds, F body) {
  return BenchBest(rounds, body);
}

void Report(const char *name, double library, double plain, long long points) {
  printf("%-44s %9.2f ms  plain loop %8.2f ms  ratio %5.2f  (%lld points out)\n", name, library * 1e3, plain * 1e3,
         library / plain, points);
}

}  // namespace

int main() {
  jVectSetCurveRes(32, 3.0f);
  const int steps = 32;

  // 10,000 curve points: 3,333 cubics of three points each, plus the start.
  VectPath *wavy = jVectOpen(10000);
  WavyOutline(wavy, 3333, 5000, 0, 0, 0.05);
  printf("outline: %d points\n", jVectGetNum(wavy));
  std::vector<float> flat, off, off2;
  flat.reserve(1 << 20);
  off.reserve(1 << 20);
  off2.reserve(1 << 20);

  long long outPoints = 0;
  double lib = Time(5, [&] {
    VectPath *p = jVectDuplicate(wavy);
    jVectOffsetPath(p, 20, 3, 4, 2, 0);
    outPoints = jVectGetNum(p);
    jVectClose(p);
  });
  double plain = Time(5, [&] {
    PlainFlatten(wavy, steps, &flat);
    PlainOffset(flat, 20, &off);
  });
  Report("offset, 10,000 curve points (miter)", lib, plain, outPoints);

  lib = Time(5, [&] {
    VectPath *p = jVectDuplicate(wavy);
    jVectOffsetPath(p, 20, 3, 5, 2, 0);
    outPoints = jVectGetNum(p);
    jVectClose(p);
  });
  Report("offset, 10,000 curve points (round)", lib, plain, outPoints);

  lib = Time(5, [&] {
    VectPath *p = jVectDuplicate(wavy);
    jVectWidenPath(p, 40, 3, 4, 2);
    outPoints = jVectGetNum(p);
    jVectClose(p);
  });
  plain = Time(5, [&] {
    PlainFlatten(wavy, steps, &flat);
    PlainOffset(flat, 20, &off);
    PlainOffset(flat, -20, &off2);
  });
  Report("widen, 10,000 curve points", lib, plain, outPoints);

  // 1,000 glyph-sized outlines: in a 10,000-unit cell, an outer contour of
  // 24 cubics and a hole of 12, as a letter with a counter has.
  std::vector<VectPath *> glyphs;
  for (int g = 0; g < 1000; ++g) {
    VectPath *p = jVectOpen(200);
    WavyOutline(p, 24, 4000 + g % 7 * 100, 5000, 5000, 0.08);
    WavyOutline(p, 12, 1500 + g % 5 * 50, 5000, 5000, 0.03);
    jVectReverse(p, jVectGetNum(p) - 1);
    glyphs.push_back(p);
  }
  lib = Time(5, [&] {
    outPoints = 0;
    for (VectPath *g : glyphs) {
      VectPath *p = jVectDuplicate(g);
      jVectBezToSvt(p, VECT_SVT_CURVES);
      outPoints += jVectGetNum(p);
      jVectClose(p);
    }
  });
  plain = Time(5, [&] {
    for (VectPath *g : glyphs) PlainFlatten(g, steps, &flat);
  });
  Report("flatten 1,000 glyph outlines", lib, plain, outPoints);

  lib = Time(5, [&] {
    float box[4];
    double sink = 0;
    for (VectPath *g : glyphs) sink += jVectGetMinMax(box, g, -1)[2];
    outPoints = (long long)sink;
  });
  plain = Time(5, [&] {
    for (VectPath *g : glyphs) PlainFlatten(g, steps, &flat);
  });
  Report("box of 1,000 glyph outlines (flattening)", lib, plain, 0);

  for (VectPath *g : glyphs) jVectClose(g);
  jVectClose(wavy);
  return 0;
}
