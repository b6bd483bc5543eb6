// Plane geometry on points stored as 32-bit floats, and the conversions
// between the suite's curve forms: three-point arcs, polylines and curve
// segments in shaped form (P0, S1, S2, P3; the cubic Bezier curve with the
// control points P0 + 4/3 (S1 - P0) and P3 + 4/3 (S2 - P3)).
//
// Every computation runs in double; points are stored back as floats. The
// conversions work in place on the caller's array and return the new count.
#include "base_internal.h"
#include <math.h>

namespace {

const double kHalfPi = 1.57079632675;
const double kTwoPi = 6.283185307;
const double kDegree = 0.017453292519444445;
const double kSegmentsPerRadian = 0.4774648292893329;  // 3 / kTwoPi
const double kMinRadius = 0.1;
const double kMaxRadius = 100000.0;
const double kFitAccept = 2.0;
const int kDistanceSteps = 36;

struct Pt {
  double x, y;
};

Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
Pt operator*(Pt a, double k) { return {a.x * k, a.y * k}; }
double Len2(Pt a, Pt b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }
double Len(Pt a, Pt b) { return sqrt(Len2(a, b)); }

Pt Load(const float *points, int i) { return {points[2 * i], points[2 * i + 1]}; }
void Store(float *points, int i, Pt p) {
  points[2 * i] = (float)p.x;
  points[2 * i + 1] = (float)p.y;
}

// The shaped curve at t, in the grouping that fixes its rounding.
Pt CurveAt(const Pt seg[4], double t) {
  double u = 1.0 - t, w = 1.0 - 2.0 * t;
  Pt r;
  r.x = (w * u * seg[0].x + 4.0 * t * (u * seg[1].x + t * seg[2].x)) * u - w * t * t * seg[3].x;
  r.y = (w * u * seg[0].y + 4.0 * t * (u * seg[1].y + t * seg[2].y)) * u - w * t * t * seg[3].y;
  return r;
}

// Intersection of the infinite lines a1-a2 and b1-b2; false when parallel.
// A vertical or horizontal input line gives its coordinate exactly.
bool Cross(Pt a1, Pt a2, Pt b1, Pt b2, Pt *out) {
  Pt da = a2 - a1, db = b2 - b1;
  double d = db.x * da.y - db.y * da.x;
  if (d == 0.0) return false;
  double x = ((b1.y - a1.y) * db.x * da.x + a1.x * db.x * da.y - b1.x * db.y * da.x) / d;
  double y = -((b1.x - a1.x) * db.y * da.y + a1.y * db.y * da.x - b1.y * db.x * da.y) / d;
  if (a1.x == a2.x)
    x = a1.x;
  else if (b1.x == b2.x)
    x = b1.x;
  if (a1.y == a2.y)
    y = a1.y;
  else if (b1.y == b2.y)
    y = b1.y;
  *out = {x, y};
  return true;
}

double Atan(double dy, double dx) {
  if (dx == 0.0) return dy == 0.0 ? 0.0 : (dy > 0.0 ? kHalfPi : -kHalfPi);
  return atan2(dy, dx);
}

// Circle through three points and the arc's direction (0 increasing angle,
// 1 decreasing, -1 none); centre and radius are 0 for -1.
int Circle(Pt p1, Pt p2, Pt p3, Pt *centre, double *radius) {
  *centre = {0, 0};
  *radius = 0;
  double s1 = p1.x * p1.x + p1.y * p1.y, s2 = p2.x * p2.x + p2.y * p2.y, s3 = p3.x * p3.x + p3.y * p3.y;
  double d = (p2.x * p1.y - p2.y * p1.x) + (p3.y * p1.x - p3.x * p1.y) + (p3.x * p2.y - p3.y * p2.x);
  if (d == 0.0) return -1;
  Pt c;
  c.x = -(((p3.y - p1.y) * s2 + (p1.y - p2.y) * s3 + (p2.y - p3.y) * s1) * 0.5) / d;
  c.y = -(((p1.x - p3.x) * s2 + (p2.x - p1.x) * s3 + (p3.x - p2.x) * s1) * 0.5) / d;
  double r = Len(c, p1);
  if (!(r <= kMaxRadius && r >= kMinRadius)) return -1;
  int code;
  if (p1.x != p3.x) {
    double yc = (p1.y - p3.y) * (p2.x - p1.x) / (p1.x - p3.x) + p1.y;
    if (p2.y == yc) return -1;
    bool below = p2.y < yc;
    code = (p1.x < p3.x) == below ? 0 : 1;
  } else {
    if (p2.x == p1.x) return -1;
    bool right = p2.x > p1.x;
    code = (p1.y <= p3.y) == right ? 0 : 1;
  }
  *centre = c;
  *radius = r;
  return code;
}

// Start and end angles of an arc about its centre.
void ArcAngles(Pt start, Pt end, Pt c, double *as, double *ae) {
  *as = Atan(start.y - c.y, start.x - c.x);
  *ae = Atan(end.y - c.y, end.x - c.x);
}

Pt OnCircle(Pt c, double r, double a) { return {c.x + r * cos(a), c.y + r * sin(a)}; }

// The point that turns a three-point run A, B, C into a shaped tangent
// point at A: half the chord A-C measured from A toward B, pushed out.
Pt TangentPoint(Pt a, Pt b, Pt c) {
  double l1 = Len(a, b), l2 = Len(a, c);
  if (l1 == 0.0) return (a + c) * 0.5;
  Pt q = a + (b - a) * (l2 / l1 * 0.5);
  return (q * 4.0 - (c + a)) * 0.5;
}

// A polyline written over a point array from index 1 on (index 0 keeps the
// start); a point equal to the one before it, as stored, is dropped.
class PointRun {
 public:
  explicit PointRun(float *points) : pts_(points), lx_(points[0]), ly_(points[1]) {}
  void Add(Pt q) {
    float qx = (float)q.x, qy = (float)q.y;
    if (qx != lx_ || qy != ly_) {
      pts_[2 * count_] = qx;
      pts_[2 * count_ + 1] = qy;
      ++count_;
    }
    lx_ = qx;
    ly_ = qy;
  }
  // Stores the end point unless it was the last one; returns the count.
  int Finish(Pt end) {
    if (lx_ != (float)end.x || ly_ != (float)end.y || count_ == 1) Store(pts_, count_++, end);
    return count_;
  }

 private:
  float *pts_;
  float lx_, ly_;
  int count_ = 1;
};

double CurveDistance(const Pt seg[4], int n, Pt p) {
  double best = -1.0;
  for (int i = 0; i <= n; ++i) {
    double d = Len(CurveAt(seg, (double)i / n), p);
    if (best < 0.0 || d < best) best = d;
  }
  return best;
}

// Fitting of one shaped segment from P0 to E through a run of points.
class CurveFit {
 public:
  CurveFit(const float *points, int m) : pts_(points), m_(m) {
    p0_ = Load(points, 0);
    e_ = Load(points, m - 1);
    best1_ = best2_ = Load(points, m / 2);
  }

  // Scores a candidate; true when it became the best.
  bool Try(Pt s1, Pt s2) {
    Pt seg[4] = {p0_, s1, s2, e_};
    double e = 0.0;
    for (int j = 1; j <= m_ - 2; ++j) e += Len2(CurveAt(seg, (double)j / (m_ - 1)), Load(pts_, j));
    if (best_ >= 0.0 && !(e < best_)) return false;
    best_ = e;
    best1_ = s1;
    best2_ = s2;
    return true;
  }

  void Run() {
    Pt t0 = TangentPoint(p0_, Load(pts_, 1), Load(pts_, 2));
    Pt t3 = TangentPoint(e_, Load(pts_, m_ - 2), Load(pts_, m_ - 3));
    Pt d0 = t0 - p0_, d3 = e_ - t3;
    Pt mid = Load(pts_, m_ / 2);
    for (int i = 0; i <= m_ - 2; ++i) {
      Pt s1, s2;
      if (i == 0) {
        Pt along = mid + e_ - p0_;
        if (!Cross(mid, along, p0_, t0, &s1)) s1 = p0_;
        if (!Cross(mid, along, t3, e_, &s2)) s2 = e_;
      } else {
        // F on P0 + u d0 whose mirror through Pi lies on E + v d3.
        Pt pi = Load(pts_, i);
        double det = d0.x * d3.y - d0.y * d3.x;
        if (det == 0.0) continue;
        Pt rhs = pi * 2.0 - p0_ - e_;
        double u = (rhs.x * d3.y - rhs.y * d3.x) / det;
        s1 = p0_ + d0 * u;
        if (!Cross(t3, e_, pi, s1, &s2)) continue;
      }
      bool ahead = (s1.x - p0_.x) * d0.x >= 0 && (s1.y - p0_.y) * d0.y >= 0 && (t3.x - s2.x) * d3.x >= 0 &&
                   (t3.y - s2.y) * d3.y >= 0;
      bool crossed = Len2(e_, s1) < Len2(p0_, s1) && Len2(p0_, s2) < Len2(e_, s2);
      if (ahead && !crossed) Try(s1, s2);
    }
    if (best_ >= 0.0 && best_ <= kFitAccept) return;
    // Coarse scaling of the best control points toward and away from the ends.
    Pt c1 = best1_, c2 = best2_;
    int ba = 1, bc = 1;
    for (int a = 1; a <= 8; ++a)
      for (int c = 1; c <= 8; ++c)
        if (TryScaled(c1, c2, a * 0.25, c * 0.25)) ba = a, bc = c;
    // Fine scaling around the coarse best.
    c1 = best1_;
    c2 = best2_;
    for (int a = 4 * ba - 3; a <= 4 * ba + 3; ++a)
      for (int c = 4 * bc - 3; c <= 4 * bc + 3; ++c)
        TryScaled(c1, c2, (double)a / ba * 0.25, (double)c / bc * 0.25);
  }

  double ErrorMeasure() const {
    Pt seg[4] = {p0_, best1_, best2_, e_};
    double sum = 0.0;
    for (int i = 1; i <= m_ - 1; ++i) sum += CurveDistance(seg, kDistanceSteps, Load(pts_, i));
    return sum / m_;
  }

  Pt s1() const { return best1_; }
  Pt s2() const { return best2_; }

 private:
  bool TryScaled(Pt c1, Pt c2, double k1, double k2) {
    Pt s1 = p0_ + (c1 - p0_) * k1, s2 = e_ + (c2 - e_) * k2;
    if (Len2(p0_, s1) > Len2(e_, s1) || Len2(e_, s2) > Len2(p0_, s2)) return false;
    return Try(s1, s2);
  }

  const float *pts_;
  int m_;
  Pt p0_, e_, best1_, best2_;
  double best_ = -1.0;
};

}  // namespace

extern "C" int jMathVCross(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                           float *point) {
  if (!point) return 0;
  Pt r;
  if (!Cross({x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}, &r)) return 0;
  point[0] = (float)r.x;
  point[1] = (float)r.y;
  return 1;
}

extern "C" double jMathVAtan(double dy, double dx) { return Atan(dy, dx); }

extern "C" double jMathVCos(float ax, float ay, float bx, float by, float cx, float cy) {
  Pt a = {ax, ay}, b = {bx, by}, c = {cx, cy};
  double la = Len(a, b), lc = Len(c, b);
  if (la == 0.0 || lc == 0.0) return 0.0;
  return ((a.x - b.x) * (c.x - b.x) + (a.y - b.y) * (c.y - b.y)) / (la * lc);
}

extern "C" double jMathVLR(float px, float py, float ax, float ay, float bx, float by) {
  return ((double)by - ay) * ((double)px - ax) - ((double)py - ay) * ((double)bx - ax);
}

extern "C" double jMathVLen(float x1, float y1, float x2, float y2) { return Len({x1, y1}, {x2, y2}); }

extern "C" double jMathVLen2(float x1, float y1, float x2, float y2) { return Len2({x1, y1}, {x2, y2}); }

extern "C" double jMathVDis(float x1, float y1, float x2, float y2, float px, float py) {
  if (x1 == x2) return fabs((double)px - x1);
  double k = ((double)y2 - y1) / ((double)x2 - x1);
  return fabs(k * ((double)px - x1) - ((double)py - y1)) / sqrt(k * k + 1.0);
}

extern "C" int jMathVCycOxOy(float x1, float y1, float x2, float y2, float x3, float y3, float *centre,
                             float *radius) {
  Pt c;
  double r;
  int code = Circle({x1, y1}, {x2, y2}, {x3, y3}, &c, &r);
  if (centre) {
    centre[0] = (float)c.x;
    centre[1] = (float)c.y;
  }
  if (radius) *radius = (float)r;
  return code;
}

// A step that is not positive (or not a number) would never reach the end
// angle: the arc is left as it is.
extern "C" int jMathVArcToLine(float *points, float degrees) {
  if (!points) return 0;
  double step = degrees * kDegree;
  if (!(step > 0.0)) return 3;
  Pt p0 = Load(points, 0), p2 = Load(points, 2), c;
  double r;
  int dir = Circle(p0, Load(points, 1), p2, &c, &r);
  if (dir < 0) return 3;
  double as, ae;
  ArcAngles(p0, p2, c, &as, &ae);
  if (fabs(as - ae) <= step) return 3;
  PointRun out(points);
  if (dir == 1) {
    if (as < ae) as += kTwoPi;
    for (int i = 1; as - i * step > ae; ++i) out.Add(OnCircle(c, r, as - i * step));
  } else {
    if (ae < as) ae += kTwoPi;
    for (int i = 1; as + i * step < ae; ++i) out.Add(OnCircle(c, r, as + i * step));
  }
  return out.Finish(p2);
}

extern "C" int jMathVBezToLine(float *points, int n) {
  if (!points) return 0;
  Pt seg[4] = {Load(points, 0), Load(points, 1), Load(points, 2), Load(points, 3)};
  PointRun out(points);
  for (int i = 1; i <= n - 1; ++i) out.Add(CurveAt(seg, (double)i / n));
  return out.Finish(seg[3]);
}

extern "C" int jMathVArcToBez(float *points) {
  if (!points) return 0;
  Pt p0 = Load(points, 0), p2 = Load(points, 2), c;
  double r;
  int dir = Circle(p0, Load(points, 1), p2, &c, &r);
  if (dir < 0) return 3;
  double as, ae, sweep;
  ArcAngles(p0, p2, c, &as, &ae);
  if (dir == 1) {
    if (as < ae) as += kTwoPi;
    sweep = as - ae;
  } else {
    if (as > ae) ae += kTwoPi;
    sweep = ae - as;
  }
  int k = 1 + (int)(sweep * kSegmentsPerRadian);
  double q = sweep / k / 4.0, outer = r / cos(q), s = dir == 0 ? 1.0 : -1.0;
  for (int i = 0; i < k; ++i) {
    double b = as + s * 4.0 * i * q;
    Store(points, 1 + 3 * i, OnCircle(c, outer, b + s * q));
    Store(points, 2 + 3 * i, OnCircle(c, outer, b + s * 3.0 * q));
    Store(points, 3 + 3 * i, i == k - 1 ? p2 : OnCircle(c, r, b + s * 4.0 * q));
  }
  return 1 + 3 * k;
}

// n = 0 would sample at 0/0; it is refused like a negative count.
extern "C" double jMathVBezierDis(const float *segment, int n, float px, float py) {
  if (!segment || n <= 0) return -1.0;
  Pt seg[4] = {Load(segment, 0), Load(segment, 1), Load(segment, 2), Load(segment, 3)};
  return CurveDistance(seg, n, {px, py});
}

extern "C" double jMathVLineToBezier(float *points, int *count) {
  if (!points || !count) return 0.0;
  int m = *count;
  if (m < 3) return 0.0;
  Pt p0 = Load(points, 0), e = Load(points, m - 1);
  if (m == 3) {
    Pt p1 = Load(points, 1);
    double l1 = Len(p0, p1), l2 = Len(p0, e);
    Store(points, 1, (l1 != 0.0 && l1 != l2) ? TangentPoint(p0, p1, e) : (p0 + e) * 0.5);
    return 0.0;
  }
  bool sameX = true, sameY = true;
  for (int i = 1; i < m; ++i) {
    sameX = sameX && points[2 * i] == points[0];
    sameY = sameY && points[2 * i + 1] == points[1];
  }
  if (sameX || sameY) {
    points[sameX ? 3 : 2] = points[2 * (m - 1) + (sameX ? 1 : 0)];
    *count = 2;
    return 0.0;
  }
  CurveFit fit(points, m);
  fit.Run();
  double error = fit.ErrorMeasure();
  Store(points, 1, fit.s1());
  Store(points, 2, fit.s2());
  Store(points, 3, e);
  *count = 4;
  return error;
}

extern "C" int jMathVLineToArc(void) { return 1; }
