// Tone curves: control points on the inputs 0..255 expanded into 256-entry
// tables by the library's spline or by straight lines, and the conversions
// through them.
//
// The spline is the curve of every curve editor and correction profile of
// the suite: between two control points P and Q it is a cubic whose inner
// points A and B are taken from the neighbouring points, stepped in 1/256
// of its parameter until it reaches the input.
#include "tintra_internal.h"

#include <algorithm>

namespace {

const char kUntitled[] = "無題";

bool ValidCurve(const ToneCurve *curve) {
  return curve && curve->table && curve->channelCount >= 1 && curve->channelCount <= 6;
}

// Integer division that gives 0 for a zero divisor (points that are not
// strictly ascending).
inline int Div(int a, int b) { return b == 0 ? 0 : a / b; }

// The segment from P to Q with inner points A and B.
int SplineSegment(int px, int py, int ax, int ay, int bx, int by, int qx, int qy, int x) {
  int ax4 = 4 * ax, ay4 = 4 * ay, bx4 = 4 * bx, by4 = 4 * by;
  double y = qy;
  for (int k = 0; k <= 256; ++k) {
    double t = k / 256.0, s = 1 - t, r = 1 - 2 * t;
    double X = r * s * s * px + t * s * s * ax4 + t * t * s * bx4 - r * t * t * qx;
    if ((float)X >= (float)x || k == 256) {
      y = r * s * s * py + t * s * s * ay4 + t * t * s * by4 - r * t * t * qy;
      break;
    }
  }
  return (int)((double)(float)y + 0.5);
}

}  // namespace

extern "C" int jPFToneGetSplineTone(const TonePoint *p, int n, int x) {
  if (!p || n <= 1 || x < p[0].x || x > p[n - 1].x) return 0;
  if (n == 2) {
    if (p[1].x == p[0].x) return p[1].y;
    return (int)((float)((double)(p[1].y - p[0].y) * (x - p[0].x) / (p[1].x - p[0].x) + p[0].y) + 0.5);
  }
  int i = 1;
  while (i < n - 1 && x > p[i].x) ++i;
  int d = p[i].x - p[i - 1].x, ax, ay, bx, by;
  if (i == 1) {
    bx = p[1].x + (p[0].x - p[1].x) / 4;
    by = p[1].y + Div((p[0].y - p[2].y) * (p[1].x - p[0].x), p[2].x - p[0].x) / 4;
    ax = (p[0].x + bx) / 2;
    ay = (p[0].y + by) / 2;
  } else {
    ax = p[i - 1].x + d / 4;
    ay = p[i - 1].y + Div((p[i].y - p[i - 2].y) * d, p[i].x - p[i - 2].x) / 4;
    if (i == n - 1) {
      bx = (p[i].x + ax) / 2;
      by = (p[i].y + ay) / 2;
    } else {
      bx = p[i].x + (p[i - 1].x - p[i].x) / 4;
      by = p[i].y + Div((p[i - 1].y - p[i + 1].y) * d, p[i + 1].x - p[i - 1].x) / 4;
    }
  }
  return SplineSegment(p[i - 1].x, p[i - 1].y, ax, ay, bx, by, p[i].x, p[i].y, x);
}

extern "C" int jPFToneGetLinerTone(const TonePoint *p, int n, int x) {
  if (!p || n <= 1 || x < p[0].x || x > p[n - 1].x) return 0;
  int i = 0;
  while (i < n - 2 && x > p[i + 1].x) ++i;
  if (p[i + 1].x == p[i].x) return p[i + 1].y;
  return (int)((float)((double)(p[i + 1].y - p[i].y) * (x - p[i].x) / (p[i + 1].x - p[i].x) + p[i].y) + 0.5);
}

void ToneSplineTable(const TonePoint *points, int count, int maximum, int *table) {
  for (int k = 0; k < TONE_TABLE_ENTRIES; ++k)
    table[k] = std::min(std::max(jPFToneGetSplineTone(points, count, k), 0), maximum);
}

extern "C" int jPFToneInitToneCurve(ToneCurve *curve) {
  if (!ValidCurve(curve)) return 0;
  TintraCopyText(curve->title, sizeof curve->title, kUntitled);
  curve->path[0] = '\0';
  for (int ch = 0; ch < curve->channelCount; ++ch) {
    int16_t *flags = ToneFlags(curve, ch), *values = ToneValues(curve, ch);
    for (int x = 0; x < TONE_TABLE_ENTRIES; ++x) {
      flags[x] = x == 0 || x == 255;
      values[x] = (int16_t)x;
    }
  }
  return 1;
}

extern "C" ToneCurve *jPFToneCreateToneCurve(int channels) {
  if (channels < 1 || channels > 6) return NULL;
  ToneCurve *curve = (ToneCurve *)jMemAlloc(sizeof(ToneCurve));
  if (!curve) return NULL;
  curve->table = (int16_t *)jMemAlloc((DWORD)(channels * 2 * TONE_TABLE_ENTRIES * sizeof(int16_t)));
  if (!curve->table) {
    jMemFree(curve);
    return NULL;
  }
  curve->channelCount = channels;
  jPFToneInitToneCurve(curve);
  return curve;
}

extern "C" int jPFToneReleaseToneCurve(ToneCurve *curve) {
  if (!curve) return 0;
  if (curve->table) jMemFree(curve->table);
  jMemFree(curve);
  return 1;
}

extern "C" int jPFToneEncodeToneCurve(ToneCurve *curve, int mode, int maximum) {
  if (!ValidCurve(curve)) return 0;
  TonePoint points[TONE_TABLE_ENTRIES];
  for (int ch = 0; ch < curve->channelCount; ++ch) {
    int16_t *flags = ToneFlags(curve, ch), *values = ToneValues(curve, ch);
    int n = 0;
    for (int x = 0; x < TONE_TABLE_ENTRIES; ++x)
      if (flags[x]) points[n++] = {x, values[x]};
    for (int k = 0; k < TONE_TABLE_ENTRIES; ++k) {
      int v = mode == 1 ? jPFToneGetSplineTone(points, n, k) : jPFToneGetLinerTone(points, n, k);
      values[k] = (int16_t)std::min(std::max(v, 0), std::max(maximum, 0));
    }
  }
  return 1;
}

extern "C" int jPFToneCMYKtoCMYK(const ToneCurve *curve, int *values) {
  if (!ValidCurve(curve) || curve->channelCount != 4 || !values) return 0;
  for (int ch = 0; ch < 4; ++ch) values[ch] = ToneValues(curve, ch)[std::min(std::max(values[ch], 0), 255)];
  return 1;
}

// Grey-component replacement: the grey part g of c, m, y gives K through
// the GCR curve and is taken away from c, m, y through the UCR curve.
extern "C" int jPFToneRGBtoCMYK16(const ToneCurve *curve, const uint8_t *rgb, int *values) {
  if (!ValidCurve(curve) || curve->channelCount < 6 || !rgb || !values) return 0;
  int cmy[3] = {255 - rgb[0], 255 - rgb[1], 255 - rgb[2]};
  int g = std::min(cmy[0], std::min(cmy[1], cmy[2]));
  int gcr = ToneValues(curve, 4)[g];
  int ucr = ToneValues(curve, 5)[g] / 16;
  for (int ch = 0; ch < 3; ++ch) values[ch] = ToneValues(curve, ch)[std::min(std::max(cmy[ch] - ucr, 0), 255)];
  values[3] = ToneValues(curve, 3)[std::min(std::max(gcr / 16, 0), 255)];
  return 1;
}
