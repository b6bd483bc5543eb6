// Rectangles of floats: the millimetre rectangles of the page composition.
#include "app_helpers.h"

#include <float.h>
#include <math.h>

#include <utility>

#include "base.h"

// Plain operations on rectangles held as two corners, x0/y0 and x1/y1. Setting keeps the corners
// in the order given, so a rectangle may be reversed until it is normalized; intersecting
// normalizes its own copies first.
extern "C" int FloatRectSet(FloatRect *rect, float x0, float y0, float x1, float y1) {
  if (!rect) return 0;
  *rect = FloatRect{x0, y0, x1, y1};
  return 1;
}

// The absolute difference lets a reversed rectangle count by its size. NULL counts as empty.
extern "C" int FloatRectIsEmpty(const FloatRect *rect) {
  if (!rect) return 1;
  return fabsf(rect->x1 - rect->x0) < FLT_EPSILON || fabsf(rect->y1 - rect->y0) < FLT_EPSILON;
}

extern "C" int FloatRectNormalize(FloatRect *rect) {
  if (!rect) return 0;
  if (rect->x0 > rect->x1) std::swap(rect->x0, rect->x1);
  if (rect->y0 > rect->y1) std::swap(rect->y0, rect->y1);
  return 1;
}

extern "C" int FloatRectIntersect(FloatRect *out, const FloatRect *a, const FloatRect *b) {
  if (!a || !b) return 0;
  FloatRect p = *a, q = *b, r;
  FloatRectNormalize(&p);
  FloatRectNormalize(&q);
  r.x0 = p.x0 > q.x0 ? p.x0 : q.x0;
  r.x1 = p.x1 < q.x1 ? p.x1 : q.x1;
  r.y0 = p.y0 > q.y0 ? p.y0 : q.y0;
  r.y1 = p.y1 < q.y1 ? p.y1 : q.y1;
  // On an axis without overlap the bounds cross: 0..10 and 20..30 give x0 = 20, x1 = 10, and both
  // become 0.
  if (r.x0 > r.x1) r.x0 = r.x1 = 0;
  if (r.y0 > r.y1) r.y0 = r.y1 = 0;
  // Written even when the result is empty; with a NULL out the call is only a test for overlap.
  if (out) *out = r;
  return !FloatRectIsEmpty(&r);
}

extern "C" int FloatRectCorners(const FloatRect *rect, FloatPoint *p1, FloatPoint *p2, FloatPoint *p3,
                                FloatPoint *p4) {
  if (!rect) return 0;
  if (p1) *p1 = FloatPoint{rect->x0, rect->y1};
  if (p2) *p2 = FloatPoint{rect->x1, rect->y1};
  if (p3) *p3 = FloatPoint{rect->x0, rect->y0};
  if (p4) *p4 = FloatPoint{rect->x1, rect->y0};
  return 1;
}

extern "C" int FloatRectBoundPoints(FloatRect *rect, const FloatPoint *points, int count) {
  if (!rect || !points || count < 1) return 0;
  // Starts from the first point, so a single point gives a rectangle without extent.
  float box[4] = {points[0].x, points[0].y, points[0].x, points[0].y};
  for (int i = 1; i < count; ++i) jMinMaxJudge(box, points[i].x, points[i].y);
  *rect = FloatRect{box[0], box[1], box[2], box[3]};
  return 1;
}
