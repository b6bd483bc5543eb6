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

// Weights over 32: the kernels over 8 (5, 3) and 16 (4 3 1 2 3 2 1) are
// scaled up, which leaves every share floor(t * weight / divisor) as it is.
struct Kernel {
  int32_t weight[kShareCount];
};
const int32_t kKernelShift = 5;

// From the sparse kernels of the lightest (and, in three-level output, the
// most solid) tones to the full one of the mid tones.
const Kernel kKernels[6] = {
    {{23, 0, 0, 0, 9, 0, 0, 0, 0}},
    {{20, 0, 0, 0, 12, 0, 0, 0, 0}},
    {{18, 0, 1, 5, 8, 0, 0, 0, 0}},
    {{8, 6, 2, 4, 6, 4, 2, 0, 0}},
    {{6, 5, 2, 4, 6, 4, 2, 1, 1}},
    {{5, 3, 2, 4, 5, 4, 2, 2, 3}},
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
  for (int64_t i = 0; i < (int64_t)h->noiseSize + 4; ++i) h->noiseWrapped[i] = h->noise[i % h->noiseSize];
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
  HalvernFree(h->lineNoise);
  HalvernFree(h->levelEntry);
  HalvernFree(h->levelMid);
  HalvernFree(h->noiseWrapped);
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
    h->levelEntry[i] = t | h->band[i] << 16 | ErrDiffNoiseFactor(h->noiseScale[i]) << 20;
    if (threeLevels) h->levelMid[i] = h->threshold[1][i] | h->threshold[2][i] << 16;
  }
}

// Output layouts: one bit (mode 0), one level of a two-bit pair (modes 1 to
// 3), three levels (mode 4).
enum class Output { kOneBit, kTwoBits, kThreeLevels };

// Everything the scan of one line reads, gathered once per line.
struct LineScan {
  ErrDiffHandle *h;
  const int16_t *input;
  const int16_t *callerPrevious;
  uint8_t *output;
  int32_t count;  // n: pixels of this line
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

// One plane of one line, in scan order. The dot decision is made without
// branches: in mid tones it goes either way about half the time. The two
// shares for the current row ride along with the scan (carry1, carry2)
// instead of going through memory, since the next pixels read them at once.
template <bool kEdge, Output kOutput>
void ScanPlane(const LineScan &scan, int32_t p) {
  ErrDiffHandle *h = scan.h;
  const int32_t planes = h->planes, m = h->maxLevel, n = scan.count;
  const uint32_t line = (uint32_t)h->lineCounter;
  const bool forward = (line & 1) == 0;
  // Pixel x of plane p lies at x * planes in each of these.
  const int32_t guard = 2 * planes + p;
  int32_t *cur = h->errorRows[line % 3] + guard;
  int32_t *next = h->errorRows[(line + 1) % 3] + guard;
  int32_t *after = h->errorRows[(line + 2) % 3] + guard;
  const int16_t *in = scan.input + p;
  const int16_t *noise = h->lineNoise + p;
  const int16_t *callerPrev = kEdge ? scan.callerPrevious + p : NULL;
  int16_t *prev = kEdge ? h->previous + p : NULL;
  uint8_t *out = scan.output + p;
  const int32_t step = forward ? planes : -planes;  // one pixel in scan direction
  const bool threeLevels = kOutput == Output::kThreeLevels;
  const int32_t d = (threeLevels ? 32 : 16) * h->unit;
  const uint32_t bits = HalvernModeBits(h->mode) >> 6;
  const int16_t *thr0 = h->threshold[0], *thr1 = h->threshold[1], *thr2 = h->threshold[2];
  const int32_t levelValue[4] = {0, h->smallLevel, h->mediumLevel, m};
  const uint8_t *band = h->band, *noiseScale = h->noiseScale;

  int32_t carry1 = 0, carry2 = 0;  // current row at x + s, x + 2s
  int32_t at = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t x = forward ? i : n - 1 - i;
    at = x * planes;
    int32_t share[kShareCount] = {0};
    int32_t v = in[at];
    if (v > 0) {
      if (v > m) v = m;
      const bool interior = kEdge && x > 0 && x < n - 1;
      int32_t e = cur[at] + carry1;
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

      const int32_t gain = noiseScale[v];
      const int32_t z = (noise[at] * (gain | (gain == 0))) >> (gain == 0);  // 0 halves

      int32_t t = v + e;
      uint32_t dot;  // the bits to set, right-aligned
      if (kOutput == Output::kThreeLevels) {
        const int32_t level = t > thr0[v] + z ? 3 : t > thr1[v] + z ? 2 : t > thr2[v] + z ? 1 : 0;
        t -= levelValue[level];
        dot = (uint32_t)level;  // pair: 3 both, 2 high, 1 low
      } else {
        const int32_t set = t > thr0[v] + z;
        t -= m & -set;
        dot = (kOutput == Output::kOneBit ? 1u : bits) & (uint32_t)-set;
      }
      if (kOutput == Output::kOneBit)
        out[(x >> 3) * planes] |= (uint8_t)(dot << (7 - (x & 7)));
      else
        out[(x >> 2) * planes] |= (uint8_t)(dot << (6 - 2 * (x & 3)));

      const Kernel &kernel = kKernels[band[v]];
      for (int32_t k = 0; k < kShareCount; ++k) share[k] = (t * kernel.weight[k]) >> kKernelShift;

      if (kEdge && interior) {
        int32_t f2 = 0;
        const int32_t right = LevelOf(in[at + step], m);
        const int32_t above[3] = {LevelOf(callerPrev[at + step], m), LevelOf(callerPrev[at], m),
                                  LevelOf(callerPrev[at - step], m)};
        const int32_t flag[3] = {4, 2, 1};
        if ((dist[8] = Distance(right, v)) > d) f2 |= 8;
        for (int32_t k = 0; k < 3; ++k)
          if ((dist[flag[k]] = Distance(above[k], v)) > d) f2 |= flag[k];
        EdgeKernel(share, t, f2, dist, d, threeLevels);
      }
    } else if (kEdge) {
      prev[at] = 0;
    }
    // A pixel without ink drops the error carried to it and spreads none.
    cur[at] = 0;
    carry1 = carry2 + share[kA];
    carry2 = share[kB];
    next[at - 2 * step] += share[kC];
    next[at - step] += share[kD];
    next[at] += share[kE];
    next[at + step] += share[kF];
    next[at + 2 * step] += share[kG];
    after[at - step] += share[kH];
    after[at] += share[kK];
    after[at + step] += share[kH];
  }
  // What reaches past the last pixel of the line.
  cur[at + step] += carry1;
  cur[at + 2 * step] += carry2;
}

// The noise goes to the inked pixels of a line in scan order, planes in
// order within a pixel; it is dealt out first so that the planes can then
// be scanned one after the other.
void DealLineNoise(ErrDiffHandle *h, const int16_t *input, int32_t n, int32_t planeCount) {
  const bool forward = (h->lineCounter & 1) == 0;
  const int32_t planes = h->planes, noiseSize = h->noiseSize;
  const int32_t *planeList = h->planeList;
  const int16_t *noise = h->noise;
  int16_t *lineNoise = h->lineNoise;
  int32_t position = h->noisePosition;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t x = forward ? i : n - 1 - i;
    for (int32_t j = 0; j < planeCount; ++j) {
      const int32_t at = x * planes + planeList[j];
      if (input[at] <= 0) continue;
      lineNoise[at] = noise[position];
      if (++position == noiseSize) position = 0;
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
  ok = ok && (h->lineNoise = (int16_t *)HalvernAlloc((int64_t)width * planes, 2));
  ok = ok && (h->levelEntry = (int32_t *)HalvernAlloc((int64_t)m + 1, 4));
  if (mode == 4) ok = ok && (h->levelMid = (int32_t *)HalvernAlloc((int64_t)m + 1, 4));
  ok = ok && (h->noiseWrapped = (int16_t *)HalvernAlloc((int64_t)noiseSize + 4, 2));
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
  const LineScan scan = {h, input, previous, output, count < width ? count : width};
  const uint32_t line = (uint32_t)h->lineCounter;

  // The guard positions of the row that becomes the after-next row are
  // never read back; clear them so that they cannot grow without bound.
  int32_t *after = h->errorRows[(line + 2) % 3];
  const int32_t guard = 2 * h->planes, tail = (width + 2) * h->planes;
  for (int32_t i = 0; i < guard; ++i) after[i] = after[tail + i] = 0;

  if (!edge && ErrDiffScanFour(h, input, output, scan.count, enables)) {
    h->lineCounter = (int32_t)(line + 1);
    return 1;
  }

  int32_t planeCount = 0;
  for (int32_t p = 0; p < h->planes; ++p)
    if (!enables || enables[p]) h->planeList[planeCount++] = p;
  DealLineNoise(h, input, scan.count, planeCount);

  for (int32_t j = 0; j < planeCount; ++j) {
    const int32_t p = h->planeList[j];
    switch (h->mode) {
      case 0:
        edge ? ScanPlane<true, Output::kOneBit>(scan, p) : ScanPlane<false, Output::kOneBit>(scan, p);
        break;
      case 4:
        edge ? ScanPlane<true, Output::kThreeLevels>(scan, p)
             : ScanPlane<false, Output::kThreeLevels>(scan, p);
        break;
      default:
        edge ? ScanPlane<true, Output::kTwoBits>(scan, p) : ScanPlane<false, Output::kTwoBits>(scan, p);
        break;
    }
  }
  h->lineCounter = (int32_t)(line + 1);
  return 1;
}
