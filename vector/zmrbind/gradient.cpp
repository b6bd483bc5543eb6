// Gradient fills and tiled paths. A gradient is drawn as solid bands
// clipped to its path; a tiled path repeats its motif on a lattice of
// parallelogram cells, each copy clipped to its cell. Both are built from
// shape primitives that register one closed device path: polygon, rounded
// polygon and circular sector.
#include <math.h>

#include <algorithm>

#include "zmrbind_internal.h"

namespace {

const double kPi = 3.1415926535;
// Lattices of more cells than this draw nothing: a damaged tile block
// must not flood the display list.
const double kMaxCells = 65536;

ZmrPointF Add(ZmrPointF a, ZmrPointF b) { return {a.x + b.x, a.y + b.y}; }
ZmrPointF Sub(ZmrPointF a, ZmrPointF b) { return {a.x - b.x, a.y - b.y}; }

// Works in double and narrows to float at the end. ZmrTurn changes x and y in place, so it gets
// copies and the caller's point stays as it was.
ZmrPointF Turn(ZmrPointF p, ZmrPointF c, double a) {
  double x = p.x, y = p.y;
  ZmrTurn(c.x, c.y, a, &x, &y);
  return {(float)x, (float)y};
}

// Path-end flags of a shape paint; sets the colours it uses.
int PaintFlags(const ZmrDraw &draw, const ZmrColor *pen, const ZmrColor *fill, int penMode, int fillMode) {
  // Zero means nothing to paint, and ZmrPolygon then returns before it opens a path. A mode of 1
  // without its colour adds no flag.
  int flags = 0;
  int32_t space;
  uint32_t value;
  if (penMode == 1 && pen) {
    ZmrDeviceColor(*pen, &space, &value);
    jGdcSetPenColorEx(draw.gdc, space, value, pen->attribute);
    ZmrSetPlainPen(draw.gdc, 1.0f, 2.0f);
    flags = GDC_PATH_STROKE;
  }
  if (fillMode == 1 && fill) {
    ZmrDeviceColor(*fill, &space, &value);
    jGdcSetFillColorEx(draw.gdc, space, value, fill->attribute);
    flags += GDC_PATH_WINDING;
  } else if (fillMode == 2) {
    flags += GDC_PATH_WINDING | GDC_PATH_MASK;
  }
  return flags;
}

int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Goes the part f of the way from a to b, cut towards zero: Mix(200, 100, 0.25) gives 175. f may
// lie outside 0 to 1, so the step is limited before the cast, since a double beyond the range of
// int has no defined conversion, and the sum is then clamped to a byte.
int Mix(int a, int b, double f) {
  double d = (b - a) * f;
  if (!(d > -1e6)) d = -1e6;  // also NaN
  if (d > 1e6) d = 1e6;
  return Clamp255(a + (int)d);
}

}  // namespace

// Fill mode 2 needs no colour and ends the path as a clip mask; the caller must take that mask
// back with jGdcRewindMask.
void ZmrPolygon(const ZmrDraw &draw, const ZmrPointF *points, int n, const ZmrColor *pen, const ZmrColor *fill,
                int penMode, int fillMode) {
  if (n < 3) return;
  int flags = PaintFlags(draw, pen, fill, penMode, fillMode);
  if (!flags) return;
  // One move, n - 1 lines and the closing line to the first point make n + 1 points.
  jGdcBeginPath(draw.gdc, n + 1);
  ZmrPointF m = draw.Map(points[0].x, points[0].y);
  jGdcMoveTo(draw.gdc, m.x, m.y);
  for (int i = 1; i < n; ++i) {
    ZmrPointF q = draw.Map(points[i].x, points[i].y);
    jGdcLineTo(draw.gdc, q.x, q.y);
  }
  jGdcLineTo(draw.gdc, m.x, m.y);
  jGdcClosePath(draw.gdc);
  jGdcEndPath(draw.gdc, flags);
}

// Runs from edge midpoint to edge midpoint with one cubic per corner, so the corners are cut off.
// The handles lie along the edges, which lets neighbouring cubics meet without a kink.
void ZmrRoundPolygon(const ZmrDraw &draw, const ZmrPointF *p, int n, const ZmrColor *fill) {
  if (n < 3) return;
  int flags = PaintFlags(draw, nullptr, fill, 0, 1);
  const float t = (float)tan(kPi / 8);
  auto mid = [&](int i) {
    ZmrPointF a = p[i], b = p[(i + 1) % n];
    return ZmrPointF{(a.x + b.x) / 2, (a.y + b.y) / 2};
  };
  auto half = [&](int i) {
    ZmrPointF a = p[i], b = p[(i + 1) % n];
    return ZmrPointF{t * (b.x - a.x) / 2, t * (b.y - a.y) / 2};
  };
  jGdcBeginPath(draw.gdc, 3 * n + 1);
  ZmrPointF m0 = mid(0), start = draw.Map(m0.x, m0.y);
  jGdcMoveTo(draw.gdc, start.x, start.y);
  // At i = n the index k wraps to 0, so the last cubic ends at mid(0), where the path began.
  for (int i = 1; i <= n; ++i) {
    int k = i % n;
    ZmrPointF c = Add(mid(i - 1), half(i - 1));  // C(i-1)
    ZmrPointF a = Sub(mid(k), half(k));          // A(i)
    ZmrEmitCubic(draw, mid(i - 1), c, a, mid(k));
  }
  jGdcClosePath(draw.gdc);
  jGdcEndPath(draw.gdc, flags);
}

// Draws the wedge from the centre of the square along the arc a, p, b and back. The points only
// give directions: each is first moved along its ray onto the circle of radius r.
void ZmrSector(const ZmrDraw &draw, const float *square, ZmrPointF a, ZmrPointF p, ZmrPointF b,
               const ZmrColor *fill) {
  double r = (square[2] - square[0]) / 2;
  ZmrPointF c{(float)(square[0] + r), (float)(square[1] + r)};
  // Written as a negation so that a NaN radius is refused too.
  if (!(r > 0)) return;
  ZmrPointF on[3] = {a, p, b};
  for (ZmrPointF &q : on) {
    double d = hypot(q.x - c.x, q.y - c.y);
    if (!(d > 0)) return;
    // Equals c + (q - c) * r / d. With c at the origin, r = 10 and q = (3, 4), d is 5 and q
    // becomes (6, 8). A point on the centre has no direction, hence the test before.
    q = {(float)((q.x * r + (d - r) * c.x) / d), (float)((q.y * r + (d - r) * c.y) / d)};
  }
  float arc[20] = {on[0].x, on[0].y, on[1].x, on[1].y, on[2].x, on[2].y};
  int count = jMathArcToBez(arc);
  // arc holds 20 floats, that is ten points, so reading stops there whatever the count.
  int limit = count < 10 ? count : 10;
  int flags = PaintFlags(draw, nullptr, fill, 0, 1);
  jGdcBeginPath(draw.gdc, count + 2);
  ZmrPointF mc = draw.Map(c.x, c.y), ma = draw.Map(on[0].x, on[0].y);
  jGdcMoveTo(draw.gdc, mc.x, mc.y);
  jGdcLineTo(draw.gdc, ma.x, ma.y);
  if (count > 3) {
    ZmrPointF from = on[0];
    // Takes whole triples of two handles and an end point: with seven points k is 1 and 4. With
    // three points or fewer the branch below joins them by straight lines.
    for (int k = 1; k + 2 < limit; k += 3) {
      ZmrPointF e{arc[2 * k + 4], arc[2 * k + 5]};
      ZmrEmitCubic(draw, from, {arc[2 * k], arc[2 * k + 1]}, {arc[2 * k + 2], arc[2 * k + 3]}, e);
      from = e;
    }
  } else {
    for (int k = 1; k < limit; ++k) {
      ZmrPointF m = draw.Map(arc[2 * k], arc[2 * k + 1]);
      jGdcLineTo(draw.gdc, m.x, m.y);
    }
  }
  jGdcLineTo(draw.gdc, mc.x, mc.y);
  jGdcClosePath(draw.gdc);
  jGdcEndPath(draw.gdc, flags);
}

// t is on the scale of the stop positions; ZmrDrawGradient passes 0 to 100.
ZmrColor ZmrGradientColor(const ZmrStyle &style, double t) {
  // The stop count is kept to the 1 to 32 stops the record holds.
  int k = std::min(std::max((int)style.stopCount, 1), 32);
  if (k == 1) return style.colors[0];
  const uint16_t *pos = style.positions;
  // The last pair serves when no pair contains t. Then f can leave 0 to 1, as with positions 10
  // and 90 at t = 100, where f is 1.125; Mix clamps the channels.
  int i0 = k - 2;
  // A pair whose two positions both equal t is passed over: for positions 0, 0, 100 and t = 0 the
  // second pair is taken with f = 0, which gives the second colour.
  for (int i = 0; i < k - 1; ++i)
    if (t >= pos[i] && t <= pos[i + 1] && !(pos[i] == t && pos[i + 1] == t)) {
      i0 = i;
      break;
    }
  // Equal positions make a step: below it the first colour, from it on the second.
  double span = (double)pos[i0 + 1] - pos[i0];
  double f = span != 0 ? (t - pos[i0]) / span : (t < pos[i0] ? 0.0 : 1.0);
  const ZmrColor &a = style.colors[i0], &b = style.colors[i0 + 1];
  // The kind of the first stop decides how both stops are read.
  if (a.kind == 0) {
    uint32_t rgb = 0;
    for (int s = 0; s < 24; s += 8) rgb |= (uint32_t)Mix((a.rgb >> s) & 0xFF, (b.rgb >> s) & 0xFF, f) << s;
    return ZmrColorFromRgb(rgb, 0);
  }
  ZmrColor c{};
  c.kind = 2;
  for (int s = 0; s < 32; s += 8) {
    // Stored ink values are percentages, while the mixed colour of kind 2 holds 0 to 255: 50
    // becomes 127.
    int va = (int)((a.cmyk >> s) & 0xFF) * 255 / 100, vb = (int)((b.cmyk >> s) & 0xFF) * 255 / 100;
    c.cmyk |= (uint32_t)Mix(va, vb, f) << s;
  }
  return c;
}

// Clips to the path, lays a ground, then paints bands from the last stop's end to the first, later
// bands over earlier ones. The high four bits of fillKind pick the shape: 16 rounded quads, 32
// plain quads, 48 sectors, otherwise straight bands. With no steps just the ground appears.
void ZmrDrawGradient(const ZmrDraw &draw, VectPath *path, const ZmrStyle &style) {
  ZmrSetMask(draw, path, style);
  int k = std::min(std::max((int)style.stopCount, 1), 32);
  int n = style.steps;
  int sub = style.fillKind & 0xF0;
  ZmrPointF p0{style.p0[0], style.p0[1]};
  ZmrPointF pk[4];
  for (int i = 0; i < 4; ++i) pk[i] = {style.corners[2 * i], style.corners[2 * i + 1]};
  float box[4];
  jVectGetMinMax(box, path, -1);
  ZmrPointF r[4], q0{}, q1{}, d{};
  float square[4] = {};
  if (sub == 16 || sub == 32) {
    // The outermost quad need not cover the path, so the path is first filled with the last stop's
    // colour. The copy keeps the caller's style unchanged.
    ZmrStyle background = style;
    background.lineKind = 0;
    background.fillKind = 1;
    background.colors[0] = style.colors[k - 1];
    ZmrDrawPathObject(draw, path, background);
  } else if (sub == 48) {
    // rho is the distance from p0 to the farthest box corner, so a circle of that radius around p0
    // covers the path. Box 0, 0 to 30, 40 with p0 at 0, 0 gives 50.
    double rho = 0;
    const float xs[2] = {box[0], box[2]}, ys[2] = {box[1], box[3]};
    for (float x : xs)
      for (float y : ys) rho = std::max(rho, (double)hypot(x - p0.x, y - p0.y));
    const float s[4] = {(float)(p0.x - rho), (float)(p0.y - rho), (float)(p0.x + rho), (float)(p0.y + rho)};
    memcpy(square, s, sizeof s);
  } else {
    // Turns the box so that the axis from p0 to p1 lies level, takes the extent there and turns
    // that frame back. r is then a rectangle along the axis that covers the whole box.
    ZmrPointF p1 = pk[0];
    double theta = jMathAtan(p1.y - p0.y, p1.x - p0.x);
    ZmrPointF origin{box[0], box[1]};
    const ZmrPointF corners[4] = {{box[0], box[1]}, {box[2], box[1]}, {box[2], box[3]}, {box[0], box[3]}};
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < 4; ++i) {
      ZmrPointF q = Turn(corners[i], origin, -theta);
      if (i == 0 || q.x < x0) x0 = q.x;
      if (i == 0 || q.x > x1) x1 = q.x;
      if (i == 0 || q.y < y0) y0 = q.y;
      if (i == 0 || q.y > y1) y1 = q.y;
    }
    const ZmrPointF frame[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) r[i] = Turn(frame[i], origin, theta);
    // q0 and q1 are p0 and p1 moved along the band direction to the frame's edge; adding d reaches
    // the opposite edge.
    ZmrPointF t0 = Turn(p0, origin, -theta), t1 = Turn(p1, origin, -theta);
    q0 = Turn({t0.x, y0}, origin, theta);
    q1 = Turn({t1.x, y0}, origin, theta);
    d = Sub(r[3], r[0]);
    // The areas before p0 and beyond p1 get the plain end colours, as the bands fill just the
    // stretch between.
    const ZmrPointF first[4] = {r[0], q0, Add(q0, d), Add(r[0], d)};
    const ZmrPointF last[4] = {r[1], q1, Add(q1, d), Add(r[1], d)};
    ZmrPolygon(draw, first, 4, nullptr, &style.colors[0], 0, 1);
    ZmrPolygon(draw, last, 4, nullptr, &style.colors[k - 1], 0, 1);
  }
  for (int j = n - 1; j >= 0; --j) {
    int i = n - 1 - j;
    // One band has no range to spread over: it takes the start colour.
    double t = n > 1 ? j * 100.0 / (n - 1) : 0.0;
    ZmrColor c = ZmrGradientColor(style, t);
    if (sub == 16 || sub == 32) {
      ZmrPointF q[4];
      // Shrinks the quad towards p0: with n = 4 the sizes are 4/4, 3/4, 2/4 and 1/4. The largest
      // must come first or it would hide the others.
      for (int m = 0; m < 4; ++m)
        q[m] = {((n - i) * pk[m].x + i * p0.x) / n, ((n - i) * pk[m].y + i * p0.y) / n};
      if (sub == 16)
        ZmrRoundPolygon(draw, q, 4, &c);
      else
        ZmrPolygon(draw, q, 4, nullptr, &c, 0, 1);
    } else if (sub == 48) {
      // Here the half angle would be a full kPi and both arc ends would coincide, so a rounded
      // square is drawn instead.
      if (j == n - 1) {
        const ZmrPointF s[4] = {{square[0], square[1]}, {square[0], square[3]}, {square[2], square[3]},
                                {square[2], square[1]}};
        ZmrRoundPolygon(draw, s, 4, &c);
      } else {
        // The sector opens by a to both sides of the direction to pk[0]: for n = 4 and i = 1 that
        // is three quarters of kPi each way.
        double a = (n - i) * kPi / n;
        ZmrSector(draw, square, Turn(pk[0], p0, -a), pk[0], Turn(pk[0], p0, a), &c);
      }
    } else {
      // Band i runs from i/n to (i + 1)/n of the way from q1 to q0. b of one band and a of the
      // next come from the same sums, so neighbours share their edge.
      ZmrPointF a{(q0.x * i + q1.x * (n - i)) / n, (q0.y * i + q1.y * (n - i)) / n};
      ZmrPointF b{(q0.x * (i + 1) + q1.x * (n - 1 - i)) / n, (q0.y * (i + 1) + q1.y * (n - 1 - i)) / n};
      const ZmrPointF band[4] = {b, a, Add(a, d), Add(b, d)};
      ZmrPolygon(draw, band, 4, nullptr, &c, 0, 1);
    }
  }
  // Takes back the mask set at the start, so later objects are not clipped by this path.
  jGdcRewindMask(draw.gdc);
}

// tile holds eight points: the four corners of the area to cover, then the four of the first cell.
// Returns 1 even when nothing is drawn.
int ZmrDrawTiledPath(const ZmrDraw &draw, const VectPath *path, const ZmrStyle &style, const float *tile) {
  ZmrPointF t[8];
  for (int i = 0; i < 8; ++i) t[i] = {tile[2 * i], tile[2 * i + 1]};
  ZmrPointF u = Sub(t[5], t[4]), v = Sub(t[7], t[4]);
  // Zero when the cell's sides are parallel or have no length; the divisions below need it
  // non-zero.
  double det = (double)v.x * u.y - (double)u.x * v.y;
  if (det == 0 || !isfinite(det)) return 1;
  double amin = 0, amax = 0, bmin = 0, bmax = 0;
  for (int k = 0; k < 4; ++k) {
    ZmrPointF p = Sub(t[k], t[4]);
    // Solves p = (a v + b u) / 10. With u = (20, 0), v = (0, 10) and p = (50, 30), det is -200, a
    // is 30 and b is 25: three cells along v, two and a half along u.
    double a = 10 * ((double)u.y * p.x - (double)u.x * p.y) / det;
    double b = 10 * ((double)v.x * p.y - (double)v.y * p.x) / det;
    if (k == 0 || a < amin) amin = a;
    if (k == 0 || a > amax) amax = a;
    if (k == 0 || b < bmin) bmin = b;
    if (k == 0 || b > bmax) bmax = b;
  }
  // An extent of 0 to 25 gives cells 0 to 2, and 0 to 30 also 0 to 2, as an exact end starts no
  // further cell.
  double a0 = floor(amin / 10), a1 = ceil(amax / 10) - 1, b0 = floor(bmin / 10), b1 = ceil(bmax / 10) - 1;
  if (!isfinite(a0) || !isfinite(a1) || !isfinite(b0) || !isfinite(b1)) return 1;
  if (a1 < a0 || b1 < b0 || (a1 - a0 + 1) * (b1 - b0 + 1) > kMaxCells) return 1;
  VectPath *work = jVectDuplicate(path);
  if (!work) return 1;
  int n = jVectGetNum(path);
  for (double b = b0; b <= b1; ++b) {
    for (double a = a0; a <= a1; ++a) {
      ZmrPointF o{(float)(a * v.x + b * u.x), (float)(a * v.y + b * u.y)};
      const ZmrPointF cell[4] = {Add(t[4], o), Add(t[5], o), Add(t[6], o), Add(t[7], o)};
      ZmrPolygon(draw, cell, 4, nullptr, nullptr, 0, 2);
      // Starts again from the original points, so the offsets of earlier cells do not add up.
      jVectCopy(work, path);
      VectPoint *points = jVectGetVd(work);
      for (int i = 0; i < n; ++i) {
        points[i].x += o.x;
        points[i].y += o.y;
      }
      ZmrDrawPathObject(draw, work, style);
      // Drops this cell's mask before the next cell sets its own.
      jGdcRewindMask(draw.gdc);
    }
  }
  jVectClose(work);
  return 1;
}
