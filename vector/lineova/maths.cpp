// Plane geometry and curve conversion on points of 32-bit floats. The
// computations are Base's geometry family (jMathV*), which works in double
// and stores points back as floats; this file gives them the library's
// names and argument orders and adds the bounded segment crossing.
#include "base.h"
#include "lineova_internal.h"

namespace {

// A range (a, b) holds c when (c - a)(c - b) <= 0; a range of one value is
// not tested.
bool InRange(float c, float a, float b) { return a == b || ((double)c - a) * ((double)c - b) <= 0.0; }

}  // namespace

extern "C" int jMathCross(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                          float *out) {
  if (!out) return 0;
  return jMathVCross(x1, y1, x2, y2, x3, y3, x4, y4, out);
}

extern "C" int jMathRealCrossPoint(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                                   float *out) {
  if (!out || !jMathVCross(x1, y1, x2, y2, x3, y3, x4, y4, out)) return 0;
  return InRange(out[0], x1, x2) && InRange(out[0], x3, x4) && InRange(out[1], y1, y2) && InRange(out[1], y3, y4)
             ? 1
             : 0;
}

extern "C" double jMathAtan(double dy, double dx) { return jMathVAtan(dy, dx); }

extern "C" double jMathCos(float x1, float y1, float x2, float y2, float x3, float y3) {
  return jMathVCos(x1, y1, x2, y2, x3, y3);
}

extern "C" double jMathLR(float x1, float y1, float x2, float y2, float x3, float y3) {
  return jMathVLR(x1, y1, x2, y2, x3, y3);
}

extern "C" double jMathLen(float x1, float y1, float x2, float y2) { return jMathVLen(x1, y1, x2, y2); }

extern "C" double jMathLen2(float x1, float y1, float x2, float y2) { return jMathVLen2(x1, y1, x2, y2); }

extern "C" double jMathDis(float x1, float y1, float x2, float y2, float x3, float y3) {
  return jMathVDis(x1, y1, x2, y2, x3, y3);
}

extern "C" int jMathCycOxOy(float x1, float y1, float x2, float y2, float x3, float y3, float *centre,
                            float *radius) {
  if (!centre || !radius) return -1;
  return jMathVCycOxOy(x1, y1, x2, y2, x3, y3, centre, radius);
}

extern "C" int jMathArcToLine(float *points, float degrees) {
  if (!points) return 0;
  return jMathVArcToLine(points, degrees);
}

// A curve that flattens to its start alone (all four points equal) keeps
// only the start: Base's routine stores the end once more in that case.
extern "C" int jMathBezToLine(float *points, int32_t steps) {
  if (!points) return 0;
  int count = jMathVBezToLine(points, steps);
  if (count == 2 && points[2] == points[0] && points[3] == points[1]) return 1;
  return count;
}

extern "C" int jMathArcToBez(float *points) {
  if (!points) return 0;
  return jMathVArcToBez(points);
}

extern "C" double jMathBezierDis(const float *points, float x, float y) {
  if (!points) return -1.0;
  return jMathVBezierDis(points, 36, x, y);
}

extern "C" double jMathLineToBezier(int32_t *count, float *points) {
  if (!count || !points) return 0.0;
  int n = *count;
  double error = jMathVLineToBezier(points, &n);
  *count = n;
  return error;
}
