// Placement geometry: layout rectangles (y down from the sheet's top-left)
// to the preview's model rectangles (y up), the corner transform (mirror,
// quarter or any turn, scale, move), the comparison of two corner sets,
// and the job and canvas records built from corner sets.
#include "nest_internal.h"

#include <math.h>
#include <string.h>

namespace {

// Turns job records, whose y runs down, into corner sets with y up and back again. A corner set is
// six floats: left top, right top and left bottom of the picture, which keep their roles when it
// is turned or mirrored. CornersTransform applies mirror, turn, scale and move in that order, and
// CornersCompare recovers them from two sets. Both measure from the box's left top (minX, maxY).
// NestJobAlignGet uses the first to place a job, and the functions that build records from corners
// use the second.
const float kPi = 3.14159265358979323846f;

struct Box {
  float minX, minY, maxX, maxY;
};

// Three corners are enough for upright and quarter-turned rectangles, as they already reach all
// four sides.
Box BoxOf(const float *c) {
  Box b = {c[0], c[1], c[0], c[1]};
  for (int i = 1; i < 3; ++i) {
    float x = c[2 * i], y = c[2 * i + 1];
    if (x < b.minX) b.minX = x;
    if (x > b.maxX) b.maxX = x;
    if (y < b.minY) b.minY = y;
    if (y > b.maxY) b.maxY = y;
  }
  return b;
}

// Positive when v lies counterclockwise of u with y up; the comparison reads only its sign.
float Cross(float ux, float uy, float vx, float vy) { return ux * vy - uy * vx; }

// Rotation of a job or placement in quarter turns from the angle of its
// corners: the thresholds at the odd eighths of a turn.
int32_t RotationOfAngle(float angle) { return QuarterOfAngle(angle) * 90; }

}  // namespace

int QuarterOfAngle(float a) {
  // Expects an angle from -pi to pi. 100 degrees gives 1 and -90 gives 3, so RotationOfAngle
  // returns 90 and 270.
  if (a >= kPi / 4 && a < 3 * kPi / 4) return 1;
  if (a >= 3 * kPi / 4 || a < -3 * kPi / 4) return 2;
  if (a >= -3 * kPi / 4 && a < -kPi / 4) return 3;
  return 0;
}

int LayoutRectToModel(float x0, float y0, float x1, float y1, float *out) {
  if (!out) return 0;
  out[0] = x0;
  // Negating y swaps top and bottom: 10, 20, 110, 70 becomes 10, -70, 110, -20, so the smaller y
  // still comes first.
  out[1] = -y1;
  out[2] = x1;
  out[3] = -y0;
  return 1;
}

int CornersTransform(const float *corners, float dx, float dy, float sx, float sy, float angle, int mirror,
                     float *out) {
  if (!out || !corners) return 0;
  Box b = BoxOf(corners);
  // Worked on in a local copy, so out may be the same array as corners, as in PlacementApply.
  float p[6];
  memcpy(p, corners, sizeof p);
  // Reflects x about the middle of the box: in a box from 10 to 50, 10 becomes 50. The box itself
  // stays put.
  if (mirror)
    for (int i = 0; i < 3; ++i) p[2 * i] = b.minX + b.maxX - p[2 * i];
  if (angle != 0) {
    float c = cosf(angle), s = sinf(angle);
    // The shift comes from the input corners turned alike (before mirroring).
    float mx = 0, my = 0;
    for (int i = 0; i < 3; ++i) {
      float x = corners[2 * i], y = corners[2 * i + 1];
      float rx = c * x - s * y, ry = s * x + c * y;
      if (i == 0 || rx < mx) mx = rx;
      if (i == 0 || ry > my) my = ry;
    }
    for (int i = 0; i < 3; ++i) {
      float x = p[2 * i], y = p[2 * i + 1];
      // The turn is about the origin, and the shift brings the box's left top back. Corners (0,0),
      // (4,0), (0,-2) turned by 90 degrees become (0,-4), (0,0), (2,-4), still with minX 0 and
      // maxY 0.
      p[2 * i] = c * x - s * y + (b.minX - mx);
      p[2 * i + 1] = s * x + c * y + (b.maxY - my);
    }
  }
  // Scales after the turn, so sx acts on the turned width; the left top of the box is the fixed
  // point.
  if (sx != 1 || sy != 1)
    for (int i = 0; i < 3; ++i) {
      p[2 * i] = b.minX + sx * (p[2 * i] - b.minX);
      p[2 * i + 1] = b.maxY + sy * (p[2 * i + 1] - b.maxY);
    }
  // The move comes last so that it is not scaled.
  if (dx != 0 || dy != 0)
    for (int i = 0; i < 3; ++i) {
      p[2 * i] += dx;
      p[2 * i + 1] += dy;
    }
  memcpy(out, p, sizeof p);
  return 1;
}

int CornersCompare(const float *a, const float *b, NestCornerDiff *out) {
  if (!out || !a || !b) return 0;
  float uax = a[2] - a[0], uay = a[3] - a[1], vax = a[4] - a[0], vay = a[5] - a[1];
  float ubx = b[2] - b[0], uby = b[3] - b[1], vbx = b[4] - b[0], vby = b[5] - b[1];
  // The cross products differ in sign when one set is a mirror image of the other.
  out->mirror = Cross(uax, uay, vax, vay) * Cross(ubx, uby, vbx, vby) < 0 ? 1 : 0;
  // Mirroring reversed the top edge before the turn; reversing it again leaves the turn alone to
  // be measured.
  if (out->mirror) {
    ubx = -ubx;
    uby = -uby;
  }
  float la = sqrtf(uax * uax + uay * uay), lb = sqrtf(ubx * ubx + uby * uby);
  float angle = 0;
  if (la > 0 && lb > 0) {
    float c = (uax * ubx + uay * uby) / (la * lb);
    // Rounding can push the cosine just past 1, where acosf returns NaN.
    if (c > 1) c = 1;
    if (c < -1) c = -1;
    angle = acosf(c);
    // acosf yields only 0 to pi, so the direction of the turn comes from the cross product.
    if (c != 1 && c != -1 && Cross(uax, uay, ubx, uby) < 0) angle = -angle;
  }
  out->angle = angle;
  Box ba = BoxOf(a), bb = BoxOf(b);
  out->dx = bb.minX - ba.minX;
  out->dy = bb.maxY - ba.maxY;
  float wa = ba.maxX - ba.minX, ha = ba.maxY - ba.minY;
  // A box without width has no ratio; 1 leaves the size unchanged.
  out->sx = wa != 0 ? (bb.maxX - bb.minX) / wa : 1;
  out->sy = ha != 0 ? (bb.maxY - bb.minY) / ha : 1;
  return 1;
}

int NestJobOffSheet(const NestJob *job, float x0, float y0, float x1, float y1) {
  if (!job) return 0;
  // Width and height may be negative, so the sides are sorted first. A job that only touches the
  // sheet's edge counts as off it.
  float left = fminf(job->x, job->x + job->width), right = fmaxf(job->x, job->x + job->width);
  float top = fminf(job->y, job->y + job->height), bottom = fmaxf(job->y, job->y + job->height);
  return left >= x1 || right <= x0 || top >= y1 || bottom <= y0 ? 1 : 0;
}

int NestJobAlignGet(const NestJob *job, BitmapAlign *align) {
  if (!align || !job) return 0;
  bool quarter = job->rotation == 90 || job->rotation == 270;
  // The natural size is stored as turned, so for a quarter turn the sides swap back to the upright
  // picture. Natural 20 by 40 at 90 degrees starts as 40 by 20, turns into 20 by 40, and a width
  // of 10 then gives sx 0.5.
  float w0 = quarter ? job->naturalHeight : job->naturalWidth;
  float h0 = quarter ? job->naturalWidth : job->naturalHeight;
  float c[6] = {job->x, -job->y, job->x + w0, -job->y, job->x, -job->y - h0};
  float angle = (float)job->rotation * kPi / 180.0f;
  // Brings 270 degrees to -90, the range CornersCompare works in.
  if (angle > kPi) angle -= 2 * kPi;
  float sx = job->naturalWidth != 0 ? job->width / job->naturalWidth : 1;
  float sy = job->naturalHeight != 0 ? job->height / job->naturalHeight : 1;
  float out[6];
  CornersTransform(c, 0, 0, sx, sy, angle, job->mirror, out);
  align->p0x = out[0];
  align->p0y = out[1];
  align->p1x = out[2];
  align->p1y = out[3];
  align->p2x = out[4];
  align->p2y = out[5];
  // Only the corners and the order are set; repeat and step fields are left to the caller.
  align->zOrder = job->zOrder;
  return 1;
}

namespace {
// Steps 1 to 3 shared by the job and the canvas record: the box, the
// comparison against the upright reference and the quarter turn.
int FromCorners(const float *corners, Box *box, NestCornerDiff *diff, int32_t *rotation) {
  *box = BoxOf(corners);
  // The reference is upright in the same box, so shift is 0 and scale 1; only mirror and angle
  // tell something. Corners (0,-4), (0,0), (2,-4) give 90 degrees, unmirrored.
  float ref[6] = {box->minX, box->maxY, box->maxX, box->maxY, box->minX, box->minY};
  int ok = CornersCompare(ref, corners, diff);
  *rotation = RotationOfAngle(diff->angle);
  return ok;
}
}  // namespace

int NestJobSetFromCorners(NestJob *job, const float *corners, int32_t zOrder) {
  if (!job || !corners) return 0;
  Box b;
  NestCornerDiff d;
  int32_t rotation;
  int ok = FromCorners(corners, &b, &d, &rotation);
  job->x = b.minX + d.dx;
  job->y = -(b.maxY + d.dy);
  job->width = b.maxX - b.minX;
  job->height = b.maxY - b.minY;
  // Must come before rotation is replaced, as the old value decides the swap.
  if (QuarterTurnChanged(rotation, job->rotation)) {
    float w = job->naturalWidth;
    job->naturalWidth = job->naturalHeight;
    job->naturalHeight = w;
  }
  job->rotation = rotation;
  job->mirror = d.mirror;
  job->zOrder = zOrder;
  NestBoxCorners(job->x, job->y, job->width, job->height, job->corners);
  return ok;
}

int CornersToPlacement(const float *corners, CanvasPlacement *p) {
  if (!p || !corners) return 0;
  Box b;
  NestCornerDiff d;
  int32_t rotation;
  int ok = FromCorners(corners, &b, &d, &rotation);
  memset(p, 0, sizeof *p);
  p->x = b.minX;
  p->y = -b.maxY;
  p->moveX = d.dx;
  p->moveY = d.dy;
  p->width = b.maxX - b.minX;
  p->height = b.maxY - b.minY;
  // The present size becomes the natural one, so the placement starts at scale 1.
  p->naturalWidth = p->width;
  p->naturalHeight = p->height;
  p->scaleX = 1;
  p->scaleY = 1;
  p->turn = rotation;
  p->mirror = d.mirror;
  NestBoxCorners(p->x, p->y, p->width, p->height, p->corners);
  return ok;
}

int PlacementApply(float *corners, const CanvasPlacement *p) {
  if (!corners || !p) return 0;
  float angle = (float)p->turn * kPi / 180.0f;
  if (angle > kPi) angle -= 2 * kPi;
  // A negative height scale is held at a small positive one, so the picture does not flip over.
  float sy = p->scaleY < 0 ? 0.01f : p->scaleY;
  // moveY runs down and the corners' y up, hence the sign. Mirror is passed as 0 because the
  // corners already carry it. The result replaces the input.
  return CornersTransform(corners, p->moveX, -p->moveY, p->scaleX, sy, angle, 0, corners);
}

// ---------------------------------------------------------------------
// Handles and the rubber band

int HandleHitTest(int *kind, int *handle, const float *box, float x, float y, int *inside) {
  if (!kind || !handle || !box) return 0;
  float x0 = box[0], y0 = box[1], x1 = box[2], y1 = box[3];
  float mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
  struct Zone {
    int handle;
    float left, bottom, right, top;
  } zones[] = {
      {-1, mx - 5, my - 5, mx + 5, my + 5},  // the rotate zone
      {3, x0, my - 5, x0 + 10, my + 5},      {4, x1 - 10, my - 5, x1, my + 5},
      {6, mx - 5, y0, mx + 5, y0 + 10},      {1, mx - 5, y1 - 10, mx + 5, y1},
      {5, x0, y0, x0 + 10, y0 + 10},         {7, x1 - 10, y0, x1, y0 + 10},
      {0, x0, y1 - 10, x0 + 10, y1},         {2, x1 - 10, y1 - 10, x1, y1},
  };
  // Without a zone hit the answer is a move even for a point outside the box, so the caller has to
  // look at inside.
  if (inside) *inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
  // The first match wins. In a box of 10 by 10 the zones overlap, and its centre turns rather than
  // scales because the rotate zone is listed first.
  for (const Zone &z : zones) {
    if (x >= z.left && x <= z.right && y >= z.bottom && y <= z.top) {
      *kind = z.handle < 0 ? NEST_DRAG_TURN : NEST_DRAG_SCALE;
      *handle = z.handle;
      return 1;
    }
  }
  *kind = NEST_DRAG_MOVE;
  *handle = -1;
  return 1;
}

int BandTouches(const float *r, const float *corners) {
  if (!r || !corners) return 0;
  // A corner strictly within the band is enough.
  for (int i = 0; i < 3; ++i) {
    float x = corners[2 * i], y = corners[2 * i + 1];
    if (x > r[0] && x < r[2] && y > r[1] && y < r[3]) return 1;
  }
  Box b = BoxOf(corners);
  auto inX = [&](float v) { return v >= r[0] && v <= r[2]; };
  auto inY = [&](float v) { return v >= r[1] && v <= r[3]; };
  bool xEdge = inX(b.minX) || inX(b.maxX);
  bool yEdge = inY(b.minY) || inY(b.maxY);
  bool xSpan = (b.minX <= r[0] && b.maxX >= r[2]) || (b.minX >= r[0] && b.maxX <= r[2]);
  bool ySpan = (b.minY <= r[1] && b.maxY >= r[3]) || (b.minY >= r[1] && b.maxY <= r[3]);
  // At least one direction must have a box edge within the band. A band from 10 to 20 inside a box
  // from 0 to 100 spans both ways but meets no edge, so it does not touch.
  return (xEdge && yEdge) || (xEdge && ySpan) || (xSpan && yEdge) ? 1 : 0;
}
