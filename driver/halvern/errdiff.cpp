// Error diffusion. Each line is scanned in serpentine order (even lines left
// to right, odd lines right to left); a pixel's tone plus its carried error
// is compared with a level-dependent threshold plus noise, and what is left
// is spread over up to twelve later positions in three rolling error rows:
//
//                 x-2s  x-s   x   x+s  x+2s       s: scan direction
//   current row              [*]   a    b
//   next row        c    d    e    f    g
//   after-next           h    k    h
//
// The kernel and the noise gain depend on the tone band of the pixel; an
// optional edge mode damps the error across sharp tone changes.
#include <stdlib.h>
#include <time.h>
#include "base.h"
#include "halvern_internal.h"

namespace {

enum Share { kA, kB, kC, kD, kE, kF, kG, kH, kK, kShareCount };

struct Kernel {
  int32_t weight[kShareCount];
  int32_t shift;  // divisor 8, 16 or 32
};

// From the sparse kernels of the lightest (and, in three-level output, the
// most solid) tones to the full one of the mid tones.
const Kernel kKernels[6] = {
    {{23, 0, 0, 0, 9, 0, 0, 0, 0}, 5},
    {{5, 0, 0, 0, 3, 0, 0, 0, 0}, 3},
    {{18, 0, 1, 5, 8, 0, 0, 0, 0}, 5},
    {{4, 3, 1, 2, 3, 2, 1, 0, 0}, 4},
    {{6, 5, 2, 4, 6, 4, 2, 1, 1}, 5},
    {{5, 3, 2, 4, 5, 4, 2, 2, 3}, 5},
};

uint8_t BandOf(int32_t v, int32_t u, bool threeLevels) {
  if (threeLevels) {
    if (v < 3 * u || v >= 253 * u) return 0;
    if (v < 6 * u || v >= 250 * u) return 1;
    if (v < 12 * u || v >= 244 * u) return 2;
    if (v < 14 * u || v >= 242 * u) return 3;
    if (v < 16 * u || v >= 240 * u) return 4;
    return 5;
  }
  if (v < 3 * u) return 0;
  if (v < 6 * u) return 1;
  if (v < 12 * u) return 2;
  if (v < 14 * u) return 3;
  if (v < 16 * u) return 4;
  if (v < 240 * u) return 5;
  if (v < 242 * u) return 4;
  return 3;
}

// Less noise near paper white and solid, more in the mid tones.
uint8_t NoiseScaleOf(int32_t v, int32_t m, int32_t u) {
  const int32_t r = m - v;
  if (v < 4 * u || r < 4 * u) return 0;
  if (v >= 8 * u && r >= 8 * u) return (v < 12 * u || r < 12 * u) ? 2 : 3;
  return 1;
}

int32_t Clamp(int64_t value, int32_t low, int32_t high) {
  return value < low ? low : value > high ? high : (int32_t)value;
}

// A linear congruential generator with the constants of the common C
// library rand(), kept per handle so that handles do not disturb each other
// or the process's own rand().
void DrawNoise(ErrDiffHandle *h, uint32_t seed) {
  uint32_t state = seed;
  const int32_t span = 2 * h->amplitude + 1;
  for (int32_t i = 0; i < h->noiseSize; ++i) {
    state = state * 214013u + 2531011u;
    const int32_t r = (int32_t)((state >> 16) & 0x7FFF);
    h->noise[i] = (int16_t)(r % span - h->amplitude);
  }
  h->noisePosition = 0;
}

void FreeHandle(ErrDiffHandle *h) {
  for (int32_t *row : h->errorRows) HalvernFree(row);
  for (int16_t *table : h->threshold) HalvernFree(table);
  HalvernFree(h->previous);
  HalvernFree(h->noise);
  HalvernFree(h->band);
  HalvernFree(h->noiseScale);
  HalvernFree(h->planeList);
  jMemFree(h);
}

void BuildTables(ErrDiffHandle *h) {
  const int32_t m = h->maxLevel;
  const bool threeLevels = h->mode == 4;
  const int64_t o = threeLevels ? Clamp((int64_t)h->curve + 14, 0, 18) : Clamp((int64_t)h->curve + 8, 0, 22);
  for (int32_t i = 0; i <= m; ++i) {
    const int32_t t = Clamp(((int64_t)i * o + m) / (o + 2), 0, m);
    h->threshold[0][i] = (int16_t)t;
    if (threeLevels) {
      h->threshold[1][i] = (int16_t)((int64_t)t * h->mediumLevel / m);
      h->threshold[2][i] = (int16_t)((int64_t)t * h->smallLevel / m);
    }
    h->band[i] = BandOf(i, h->unit, threeLevels);
    h->noiseScale[i] = NoiseScaleOf(i, m, h->unit);
  }
}

// Everything the scan of one line reads, gathered once per line.
struct LineScan {
  ErrDiffHandle *h;
  const int16_t *input;
  const int16_t *callerPrevious;
  uint8_t *output;
  int32_t count;            // n: pixels of this line
  const int32_t *planeList; // enabled planes
  int32_t planeCount;
};

inline int32_t LevelOf(int32_t raw, int32_t m) { return raw <= 0 ? 0 : raw > m ? m : raw; }

inline int32_t Distance(int32_t a, int32_t b) { return a > b ? a - b : b - a; }

// Damping of the carried error e by the edge flags f1 of the pixel's left
// (8) and the previous line's left (4), centre (2) and right (1) neighbours.
inline int32_t DampError(int32_t e, int32_t f1, const int32_t dist[9], int32_t d) {
  switch (f1) {
    case 3:
    case 11:
      return dist[1] + dist[2] > 4 * d ? e >> 5 : e >> 2;
    case 5:
    case 9:
    case 10:
      return e >> 1;
    case 6:
      return dist[2] + dist[4] > 4 * d ? e >> 5 : e >> 2;
    case 7:
      return dist[1] + dist[2] + dist[4] > 6 * d ? 0 : e >> 3;
    case 12:
    case 13:
      return dist[4] + dist[8] > 4 * d ? 0 : e >> 3;
    case 14:
    case 15:
      return 0;
    default:
      return e;
  }
}

// Kernel changes by the edge flags f2 of the pixel's right neighbour (8)
// and the caller's previous line right (4), centre (2) and left (1).
inline void EdgeKernel(int32_t share[kShareCount], int32_t t, int32_t f2, const int32_t dist[9],
                       int32_t d, bool threeLevels) {
  if (f2 == 12) {
    for (int32_t j = 0; j < kShareCount; ++j) share[j] = 0;
    share[kE] = (t * 7) >> 5;
    share[kD] = (t * 6) >> 5;
    share[kC] = (t * 3) >> 5;
    if (threeLevels && dist[4] + dist[8] > 4 * d) {
      share[kE] >>= 1;
      share[kD] >>= 1;
      share[kC] >>= 1;
    }
  } else if (f2 == 7) {
    if (dist[1] + dist[2] + dist[4] > 6 * d) {
      const int32_t a = share[kA] >> 2, b = share[kB] >> 2;
      for (int32_t j = 0; j < kShareCount; ++j) share[j] = 0;
      share[kA] = a;
      share[kB] = b;
    } else {
      for (int32_t j = 0; j < kShareCount; ++j) share[j] >>= 1;
    }
  } else if (f2 == 15) {
    const bool stop = dist[1] + dist[2] + dist[4] + dist[8] > 8 * d;
    for (int32_t j = 0; j < kShareCount; ++j) share[j] = stop ? 0 : share[j] >> 2;
  }
}

template <bool kEdge, bool kThreeLevels>
void ScanLine(const LineScan &scan) {
  ErrDiffHandle *h = scan.h;
  const int32_t planes = h->planes, m = h->maxLevel, n = scan.count;
  const uint32_t line = (uint32_t)h->lineCounter;
  const bool forward = (line & 1) == 0;
  int32_t *cur = h->errorRows[line % 3];
  int32_t *next = h->errorRows[(line + 1) % 3];
  int32_t *after = h->errorRows[(line + 2) % 3];
  const int32_t step = forward ? planes : -planes;  // one pixel in scan direction
  const int32_t d = (kThreeLevels ? 32 : 16) * h->unit;
  const uint32_t bits = HalvernModeBits(h->mode);
  const int16_t *thr0 = h->threshold[0], *thr1 = h->threshold[1], *thr2 = h->threshold[2];
  const int32_t small = h->smallLevel, medium = h->mediumLevel;
  const int16_t *noise = h->noise;
  const int32_t noiseSize = h->noiseSize;
  int32_t position = h->noisePosition;
  const int16_t *in = scan.input;
  const int16_t *callerPrev = scan.callerPrevious;
  int16_t *prev = h->previous;
  uint8_t *out = scan.output;

  for (int32_t i = 0; i < n; ++i) {
    const int32_t x = forward ? i : n - 1 - i;
    const bool interior = kEdge && x > 0 && x < n - 1;
    for (int32_t j = 0; j < scan.planeCount; ++j) {
      const int32_t p = scan.planeList[j];
      const int32_t at = x * planes + p;  // input and previous line
      const int32_t ex = at + 2 * planes;  // error rows
      int32_t v = in[at];
      if (v <= 0) {
        cur[ex] = 0;
        if (kEdge) prev[at] = 0;
        continue;
      }
      if (v > m) v = m;

      int32_t e = cur[ex];
      int32_t dist[9] = {0};  // distance behind each edge flag 1, 2, 4, 8
      if (kEdge && interior && line != 0) {
        int32_t f1 = 0;
        const int32_t left = LevelOf(in[at - step], m);
        const int32_t around[3] = {prev[at - step], prev[at], prev[at + step]};
        const int32_t flag[3] = {4, 2, 1};
        if (left != 0 && (dist[8] = Distance(left, v)) > d) f1 |= 8;
        for (int32_t k = 0; k < 3; ++k)
          if (around[k] != 0 && (dist[flag[k]] = Distance(around[k], v)) > d) f1 |= flag[k];
        prev[at] = (int16_t)v;
        e = DampError(e, f1, dist, d);
      }

      int32_t z = noise[position];
      if (++position == noiseSize) position = 0;
      const int32_t gain = h->noiseScale[v];
      z = gain ? z * gain : z >> 1;

      int32_t t = v + e;
      if (kThreeLevels) {
        if (t > thr0[v] + z) {
          HalvernSetDot(out, planes, x, p, 0xC0);
          t -= m;
        } else if (t > thr1[v] + z) {
          HalvernSetDot(out, planes, x, p, 0x80);
          t -= medium;
        } else if (t > thr2[v] + z) {
          HalvernSetDot(out, planes, x, p, 0x40);
          t -= small;
        }
      } else if (t > thr0[v] + z) {
        HalvernSetDot(out, planes, x, p, bits);
        t -= m;
      }

      const Kernel &kernel = kKernels[h->band[v]];
      int32_t share[kShareCount];
      for (int32_t k = 0; k < kShareCount; ++k) share[k] = (t * kernel.weight[k]) >> kernel.shift;

      if (kEdge && interior) {
        int32_t f2 = 0;
        const int32_t right = LevelOf(in[at + step], m);
        const int32_t above[3] = {LevelOf(callerPrev[at + step], m), LevelOf(callerPrev[at], m),
                                  LevelOf(callerPrev[at - step], m)};
        const int32_t flag[3] = {4, 2, 1};
        if ((dist[8] = Distance(right, v)) > d) f2 |= 8;
        for (int32_t k = 0; k < 3; ++k)
          if ((dist[flag[k]] = Distance(above[k], v)) > d) f2 |= flag[k];
        EdgeKernel(share, t, f2, dist, d, kThreeLevels);
      }

      cur[ex] = 0;
      cur[ex + step] += share[kA];
      cur[ex + 2 * step] += share[kB];
      next[ex - 2 * step] += share[kC];
      next[ex - step] += share[kD];
      next[ex] += share[kE];
      next[ex + step] += share[kF];
      next[ex + 2 * step] += share[kG];
      after[ex - step] += share[kH];
      after[ex + step] += share[kH];
      after[ex] += share[kK];
    }
  }
  h->noisePosition = position;
}

}  // namespace

extern "C" ErrDiffHandle *jErrDiffCreateEx(int32_t width, int32_t planes, int32_t maxLevel, int32_t mode,
                                           const int16_t *thresholds, int32_t amplitude,
                                           int32_t noiseSize, int32_t edgeMode, int32_t curve) {
  const int16_t m = (int16_t)maxLevel, a = (int16_t)amplitude;
  // A negative mode has no output layout: refused like one above 4.
  if (width <= 0 || planes <= 0 || m <= 0 || mode < 0 || mode > 4 || a <= 0 || noiseSize <= 0)
    return NULL;
  const int64_t storedWidth = (int64_t)width + 4;

  ErrDiffHandle *h = (ErrDiffHandle *)jMemAlloc(sizeof(ErrDiffHandle));
  if (!h) return NULL;
  h->planes = planes;
  h->maxLevel = m;
  h->smallLevel = thresholds ? (thresholds[0] < m ? thresholds[0] : m) : (int16_t)(m / 4);
  h->mediumLevel = thresholds ? (thresholds[1] < m ? thresholds[1] : m) : (int16_t)(m / 2);
  h->unit = (int16_t)(((m >> 8) + m + 1) >> 8);
  h->mode = mode;
  h->edgeMode = edgeMode;
  h->curve = curve;
  h->amplitude = a;
  h->noiseSize = noiseSize;

  bool ok = storedWidth * planes <= INT32_MAX / 4;
  if (ok) h->storedWidth = (int32_t)storedWidth;
  for (int32_t *&row : h->errorRows) ok = ok && (row = (int32_t *)HalvernAlloc(storedWidth * planes, 4));
  const int32_t tables = mode == 4 ? 3 : 1;
  for (int32_t i = 0; i < tables; ++i)
    ok = ok && (h->threshold[i] = (int16_t *)HalvernAlloc((int64_t)m + 1, 2));
  if (edgeMode == 1) ok = ok && (h->previous = (int16_t *)HalvernAlloc((int64_t)width * planes, 2));
  ok = ok && (h->noise = (int16_t *)HalvernAlloc(noiseSize, 2));
  ok = ok && (h->band = (uint8_t *)HalvernAlloc((int64_t)m + 1, 1));
  ok = ok && (h->noiseScale = (uint8_t *)HalvernAlloc((int64_t)m + 1, 1));
  ok = ok && (h->planeList = (int32_t *)HalvernAlloc(planes, 4));
  if (!ok) {
    FreeHandle(h);
    return NULL;
  }
  BuildTables(h);
  DrawNoise(h, (uint32_t)time(NULL));
  return jErrDiffInit(h);
}

extern "C" ErrDiffHandle *jErrDiffCreate(int32_t width, int32_t planes, int32_t maxLevel, int32_t mode,
                                         const int16_t *thresholds, int32_t amplitude,
                                         int32_t noiseSize, int32_t edgeMode) {
  return jErrDiffCreateEx(width, planes, maxLevel, mode, thresholds, (int8_t)amplitude, noiseSize,
                          edgeMode, 0);
}

extern "C" ErrDiffHandle *jErrDiffInit(ErrDiffHandle *h) {
  if (!h) return NULL;
  h->lineCounter = 0;
  h->noisePosition = 0;
  const int32_t entries = h->storedWidth * h->planes;
  for (int32_t *row : h->errorRows)
    for (int32_t i = 0; i < entries; ++i) row[i] = 0;
  // The whole edge history, every plane: a second pass starts like the first.
  if (h->previous) {
    const int32_t history = (h->storedWidth - 4) * h->planes;
    for (int32_t i = 0; i < history; ++i) h->previous[i] = 0;
  }
  return h;
}

extern "C" void jErrDiffRelease(ErrDiffHandle *h) {
  if (h) FreeHandle(h);
}

extern "C" int32_t jErrDiffSeedNoise(ErrDiffHandle *h, uint32_t seed) {
  if (!h) return 0;
  DrawNoise(h, seed);
  return 1;
}

extern "C" int32_t jErrDiffConvertLine(ErrDiffHandle *h, const int16_t *input, const int16_t *previous,
                                       uint8_t *output, int32_t count, const int32_t *enables) {
  if (!h || !input || !output || count <= 0) return 0;
  const bool edge = h->edgeMode == 1;
  if (edge && !previous) return 0;

  const int32_t width = h->storedWidth - 4;
  LineScan scan = {h, input, previous, output, count < width ? count : width, h->planeList, 0};

  // The guard positions of the row that becomes the after-next row are
  // never read back; clear them so that they cannot grow without bound.
  const uint32_t line = (uint32_t)h->lineCounter;
  int32_t *after = h->errorRows[(line + 2) % 3];
  const int32_t guard = 2 * h->planes, tail = (width + 2) * h->planes;
  for (int32_t i = 0; i < guard; ++i) after[i] = after[tail + i] = 0;

  for (int32_t p = 0; p < h->planes; ++p)
    if (!enables || enables[p]) h->planeList[scan.planeCount++] = p;
  const bool threeLevels = h->mode == 4;
  if (edge)
    threeLevels ? ScanLine<true, true>(scan) : ScanLine<true, false>(scan);
  else
    threeLevels ? ScanLine<false, true>(scan) : ScanLine<false, false>(scan);
  h->lineCounter = (int32_t)(line + 1);
  return 1;
}
