// Calibration curve sets: 1 to 16 channels of float control points on the
// inputs 0..range, evaluated by the single-precision form of the library's
// spline (or by straight lines) and limited to 0..limit.
#include "tintra_internal.h"

#include <stdio.h>

namespace {

// Builds calibration curve sets, edits their points and turns an input value into an output value.
// Each channel holds its points in one fixed array in ascending x, an order the setter keeps by
// inserting in place and both evaluators rely on when they search for the segment around x. The
// exported calls that take a set check it first and answer 0 when it is refused. Reading a value
// then goes through the spline or the straight lines, as curveType chooses.
const char kChannelName[] = "チャンネル %d";

// Tests the stored count as well as the index, so a set with a damaged count is refused before
// channels[] is indexed.
bool ValidChannel(const CalibCurveSet *set, int channel) {
  return set && set->channelCount >= 1 && set->channelCount <= CALIB_MAX_CHANNELS && channel >= 0 &&
         channel < set->channelCount;
}

// The channel name format through the language table; a translation that
// is not one "%d" and nothing else of printf's is not used.
const char *ChannelNameFormat() {
  const char *format = jRegsLangConv(gTintraLangTable, kChannelName);
  if (!format) return kChannelName;
  int directives = 0;
  for (const char *p = format; *p; p = CharNextA(p))
    if (*p == '%') {
      // The text becomes an snprintf format with a single int argument, so "%s", "%5d" and even
      // "%%" send it back to the built-in name.
      if (p[1] != 'd') return kChannelName;
      ++directives;
    }
  return directives == 1 ? format : kChannelName;
}

void ResetChannel(CalibChannel *channel, int range) {
  memset(channel->points, 0, sizeof channel->points);
  channel->points[0] = {0.0f, 0.0f};
  channel->points[1] = {(float)range, (float)range};
  channel->pointCount = 2;
}

// The spline segment from P to Q with inner points A and B, stepped in
// 1/256 of its parameter to the first step at or past x, then interpolated
// linearly from the step before.
float SplineSegment(CalibPoint p, CalibPoint a, CalibPoint b, CalibPoint q, float x) {
  float ax4 = 4 * a.x, ay4 = 4 * a.y, bx4 = 4 * b.x, by4 = 4 * b.y;
  float prevX = p.x, prevY = p.y;
  for (int k = 0; k <= 256; ++k) {
    // The weights r*s*s, 4*t*s*s, 4*t*t*s and -r*t*t add up to 1 at every t. At t = 0 only P
    // counts, at t = 1 only Q, and at t = 0.5 r is 0 and the point is halfway between A and B.
    float t = k / 256.0f, s = 1 - t, r = 1 - 2 * t;
    float X = r * s * s * p.x + t * s * s * ax4 + t * t * s * bx4 - r * t * t * q.x;
    float Y = r * s * s * p.y + t * s * s * ay4 + t * t * s * by4 - r * t * t * q.y;
    if (X >= x || k == 256) {
      // Also taken at k = 0 when x is the segment's start, where X - prevX would be a zero
      // divisor.
      if (X == prevX) return Y;
      return prevY + (Y - prevY) * (x - prevX) / (X - prevX);
    }
    prevX = X;
    prevY = Y;
  }
  return q.y;
}

inline float Ratio(float a, float b) { return b == 0 ? 0.0f : a / b; }

}  // namespace

float CalibSpline(const CalibPoint *p, int n, float x) {
  if (n < 2 || x < p[0].x || x > p[n - 1].x) return 0.0f;
  // Leaves three points or more for the code below, so p[2] exists for the first segment.
  if (n == 2) return p[1].x == p[0].x ? p[1].y : p[0].y + (p[1].y - p[0].y) * (x - p[0].x) / (p[1].x - p[0].x);
  int i = 1;
  while (i < n - 1 && x > p[i].x) ++i;
  float d = p[i].x - p[i - 1].x;
  CalibPoint a, b;
  // The first segment has no point before it: B lies a quarter back from p[1] along the slope from
  // p[0] to p[2], and A is halfway from p[0] to B. With x at 0 and 100, b.x is 75 and a.x is 37.5.
  if (i == 1) {
    b.x = p[1].x + (p[0].x - p[1].x) * 0.25f;
    b.y = p[1].y + Ratio((p[0].y - p[2].y) * (p[1].x - p[0].x), p[2].x - p[0].x) * 0.25f;
    a.x = (p[0].x + b.x) * 0.5f;
    a.y = (p[0].y + b.y) * 0.5f;
  } else {
    // A lies a quarter of the way on, along the slope from p[i - 2] to p[i]. The segment before
    // uses the same slope for its B, so the two join without a kink.
    a.x = p[i - 1].x + d * 0.25f;
    a.y = p[i - 1].y + Ratio(d * (p[i].y - p[i - 2].y), p[i].x - p[i - 2].x) * 0.25f;
    if (i == n - 1) {
      b.x = (p[i].x + a.x) * 0.5f;
      b.y = (p[i].y + a.y) * 0.5f;
    } else {
      b.x = p[i].x + (p[i - 1].x - p[i].x) * 0.25f;
      b.y = p[i].y + Ratio(d * (p[i - 1].y - p[i + 1].y), p[i + 1].x - p[i - 1].x) * 0.25f;
    }
  }
  return SplineSegment(p[i - 1], a, b, p[i], x);
}

float CalibLinear(const CalibPoint *p, int n, float x) {
  if (n < 2 || x < p[0].x || x > p[n - 1].x) return 0.0f;
  int i = 0;
  while (i < n - 2 && p[i + 1].x < x) ++i;
  if (p[i + 1].x == p[i].x) return p[i + 1].y;
  return p[i].y + (p[i + 1].y - p[i].y) * (x - p[i].x) / (p[i + 1].x - p[i].x);
}

// The struct already holds one channel, so 4 channels add 3 more; channels must be at least 1.
size_t CalibSetSize(int channels) { return sizeof(CalibCurveSet) + (size_t)(channels - 1) * sizeof(CalibChannel); }

extern "C" CalibCurveSet *jPFCalibCreateCurve(int channels, int range, int limit) {
  if (channels < 1 || channels > CALIB_MAX_CHANNELS) return NULL;
  CalibCurveSet *set = (CalibCurveSet *)jMemAlloc((DWORD)CalibSetSize(channels));
  if (!set) return NULL;
  set->channelCount = channels;
  set->range = range;
  set->limit = limit;
  set->curveType = 1;
  strcpy(set->formatX, "%.0f");
  strcpy(set->formatY, "%.0f");
  const char *format = ChannelNameFormat();
  for (int i = 0; i < channels; ++i) {
    char name[64];
    snprintf(name, sizeof name, format, i + 1);
    TintraCopyText(set->channels[i].name, sizeof set->channels[i].name, name);
    ResetChannel(&set->channels[i], range);
  }
  return set;
}

extern "C" int jPFCalibInitCurve(CalibCurveSet *set) {
  if (!ValidChannel(set, 0)) return 0;
  for (int i = 0; i < set->channelCount; ++i) ResetChannel(&set->channels[i], set->range);
  return 1;
}

extern "C" int jPFCalibGetCurveInfo(const CalibCurveSet *set, int *channels, int *range, int *limit) {
  if (!set) return 0;
  if (channels) *channels = set->channelCount;
  if (range) *range = set->range;
  if (limit) *limit = set->limit;
  return 1;
}

extern "C" int jPFCalibSetTitle(CalibCurveSet *set, const char *title, const char *description) {
  if (!set) return 0;
  if (title) TintraCopyText(set->title, sizeof set->title, title);
  if (description) TintraCopyText(set->description, sizeof set->description, description);
  return 1;
}

// The caller's buffers hold the fields' sizes (128 bytes each).
extern "C" int jPFCalibGetTitle(const CalibCurveSet *set, char *title, char *description) {
  if (!set) return 0;
  if (title) TintraCopyText(title, sizeof set->title, set->title);
  if (description) TintraCopyText(description, sizeof set->description, set->description);
  return 1;
}

// A NULL name keeps the old one, but colour is written on every successful call.
extern "C" int jPFCalibSetToneName(CalibCurveSet *set, int channel, const char *name, uint32_t colour) {
  if (!ValidChannel(set, channel)) return 0;
  if (name) TintraCopyText(set->channels[channel].name, sizeof set->channels[channel].name, name);
  set->channels[channel].colour = colour;
  return 1;
}

extern "C" int jPFCalibGetToneName(const CalibCurveSet *set, int channel, char *name, uint32_t *colour) {
  if (!ValidChannel(set, channel)) return 0;
  if (name) TintraCopyText(name, sizeof set->channels[channel].name, set->channels[channel].name);
  if (colour) *colour = set->channels[channel].colour;
  return 1;
}

extern "C" int jPFCalibGetPath(const CalibCurveSet *set, char *path) {
  if (!set) return 0;
  if (path) TintraCopyText(path, sizeof set->path, set->path);
  return 1;
}

extern "C" int jPFCalibSetToneValue(CalibCurveSet *set, int channel, float x, float y) {
  // The forms !(x >= 0) and y != y also catch NaN, which would break the order of x.
  if (!ValidChannel(set, channel) || !(x >= 0) || x > (float)set->range || y != y) return 0;
  if (y > (float)set->limit) y = (float)set->limit;
  if (y < 0) y = 0;
  CalibChannel &c = set->channels[channel];
  int count = c.pointCount < 0 ? 0 : c.pointCount > CALIB_MAX_POINTS ? CALIB_MAX_POINTS : c.pointCount;
  int i = 0;
  for (; i < count && c.points[i].x <= x; ++i)
    if (c.points[i].x == x) {
      c.points[i].y = y;
      return 1;
    }
  if (count >= CALIB_MAX_POINTS) return 0;
  // The count is below the maximum here, so the slot that drops off the end holds no live point.
  memmove(&c.points[i + 1], &c.points[i], sizeof(CalibPoint) * (CALIB_MAX_POINTS - 1 - i));
  c.points[i] = {x, y};
  c.pointCount = count + 1;
  return 1;
}

extern "C" int jPFCalibDeleteToneValue(CalibCurveSet *set, int channel, float x) {
  if (!ValidChannel(set, channel)) return 0;
  CalibChannel &c = set->channels[channel];
  int count = c.pointCount > CALIB_MAX_POINTS ? CALIB_MAX_POINTS : c.pointCount;
  // The first and last points are never deleted, so the curve keeps its span: of x = 0, 128 and
  // 255 only 128 can go.
  for (int i = 1; i < count - 1; ++i)
    if (c.points[i].x == x) {
      memmove(&c.points[i], &c.points[i + 1], sizeof(CalibPoint) * (CALIB_MAX_POINTS - 1 - i));
      c.points[CALIB_MAX_POINTS - 1] = {0.0f, 0.0f};
      c.pointCount = count - 1;
      return 1;
    }
  return 0;
}

extern "C" float jPFCalibGetToneValue(const CalibCurveSet *set, int channel, float x) {
  if (!ValidChannel(set, channel)) return 0.0f;
  const CalibChannel &c = set->channels[channel];
  int count = c.pointCount < 0 ? 0 : c.pointCount > CALIB_MAX_POINTS ? CALIB_MAX_POINTS : c.pointCount;
  float y = set->curveType == 1 ? CalibSpline(c.points, count, x) : CalibLinear(c.points, count, x);
  // The spline can swing past its points, so its result is cut to the limit here and then to 0.
  if (y > (float)set->limit) y = (float)set->limit;
  if (y < 0) y = 0;
  return y;
}
