// Link profiles: n inputs (3 or 4) to four outputs on a regular grid of
// 12-bit node values, evaluated for every pixel of every printed page.
//
// Grid layout, first input slowest, four 16-bit values per node:
//
//   node (p, q, r, s) at ((p g + q) g + r) g + s:  v0 v1 v2 v3
//
// Node j of an axis stands for the 8-bit level j x 255 / (g - 1). The four
// input evaluation is exact integer arithmetic: the weighted corner sum
// over the product of the cell widths, truncated, which is what the same
// sum in floating point gives (the quotient never comes within rounding
// distance of the next integer).
#include "tintra_internal.h"

namespace {

const int kMaxOutput = 4080;  // 255 x 16

struct AxisCell {
  int32_t index;   // lower grid node
  int32_t width;   // width of the cell in input levels
  int32_t offset;  // input minus the cell's base
  float fraction;  // offset / width
};

inline AxisCell LocateLevel(int v, int grid) {
  AxisCell c;
  c.index = (grid - 1) * v / 255;
  if (c.index >= grid - 1) c.index = grid - 2;
  int base = c.index * 255 / (grid - 1);
  c.width = (c.index * 255 + 255) / (grid - 1) - base;
  c.offset = v - base;
  c.fraction = (float)c.offset / (float)c.width;
  return c;
}

// The cells of the grid size every builder uses, for each input level.
struct Cells17 {
  AxisCell cell[256];
  Cells17() {
    for (int v = 0; v < 256; ++v) cell[v] = LocateLevel(v, LINK_GRID_POINTS);
  }
};
const Cells17 kCells17;

inline AxisCell Locate(int v, int grid) {
  v = v < 0 ? 0 : v > 255 ? 255 : v;
  return grid == LINK_GRID_POINTS ? kCells17.cell[v] : LocateLevel(v, grid);
}

inline int Cap(int64_t v) { return v > kMaxOutput ? kMaxOutput : (int)v; }

bool Evaluable(const LinkProfile *link, const int *values, int inputs) {
  return link && values && link->grid && link->inputs == inputs && link->gridPoints >= 2;
}

// One input at a time from the last: each step multiplies by the weights
// (width - offset, offset) of its axis and keeps the exact sum. T is wide
// enough for 4095 times the product of the four widths.
template <typename T>
void Evaluate4(const LinkProfile *link, const AxisCell *c, int *values) {
  const int g = link->gridPoints;
  // Strides in 16-bit values.
  const size_t s3 = 4, s2 = s3 * g, s1 = s2 * g, s0 = s1 * g;
  const uint16_t *p = link->grid + c[0].index * s0 + c[1].index * s1 + c[2].index * s2 + c[3].index * s3;
  const T a0 = c[0].width - c[0].offset, b0 = c[0].offset, a1 = c[1].width - c[1].offset, b1 = c[1].offset;
  const T a2 = c[2].width - c[2].offset, b2 = c[2].offset, a3 = c[3].width - c[3].offset, b3 = c[3].offset;
  const T widths = (T)c[0].width * c[1].width * c[2].width * c[3].width;
  const uint16_t *q[8];
  for (int k = 0; k < 8; ++k) q[k] = p + ((k >> 2) & 1) * s0 + ((k >> 1) & 1) * s1 + (k & 1) * s2;
  for (int o = 0; o < 4; ++o) {
    T v[8];
    for (int k = 0; k < 8; ++k) v[k] = a3 * q[k][o] + b3 * q[k][o + s3];
    T u0 = a2 * v[0] + b2 * v[1], u1 = a2 * v[2] + b2 * v[3];
    T u2 = a2 * v[4] + b2 * v[5], u3 = a2 * v[6] + b2 * v[7];
    T t0 = a1 * u0 + b1 * u1, t1 = a1 * u2 + b1 * u3;
    values[o] = Cap((a0 * t0 + b0 * t1) / widths);
  }
}

// The largest product of widths whose sums stay within 32 bits.
const int64_t kWidths32 = INT32_MAX / 4096;

}  // namespace

extern "C" LinkProfile *jTintraCreateProfile(int inputs, int gridPoints) {
  if ((inputs != 3 && inputs != 4) || gridPoints < 2 || gridPoints > 256) return NULL;
  uint64_t nodes = 1;
  for (int i = 0; i < inputs; ++i) nodes *= (uint64_t)gridPoints;
  uint64_t bytes = nodes * 4 * sizeof(uint16_t);
  if (bytes > 0x7FFFFFF0) return NULL;
  LinkProfile *link = (LinkProfile *)jMemAlloc(sizeof(LinkProfile));
  if (!link) return NULL;
  link->grid = (uint16_t *)jMemAlloc((DWORD)bytes);
  if (!link->grid) {
    jMemFree(link);
    return NULL;
  }
  TintraCopyText(link->name, sizeof link->name, "無題");
  link->inputs = inputs;
  link->gridPoints = gridPoints;
  for (int side = 0; side < 2; ++side) {
    for (int ch = 0; ch < 4; ++ch) {
      for (int i = 0; i < LINK_TONE_NODES; ++i) link->toneValues[side][ch][i] = (uint8_t)(4 * i - i / 64);
      link->toneFlags[side][ch][0] = 1;
      link->toneFlags[side][ch][LINK_TONE_NODES - 1] = 1;
    }
  }
  return link;
}

extern "C" int jTintraReleaseProfile(LinkProfile *link) {
  if (!link) return 0;
  if (link->grid) jMemFree(link->grid);
  jMemFree(link);
  return 1;
}

extern "C" void jTintraCOLtoCMYK16(const LinkProfile *link, int *values) {
  if (link && link->inputs == 3) {
    jTintraCOLtoCMYK16_3(link, values);
    return;
  }
  if (!Evaluable(link, values, 4)) return;
  const int g = link->gridPoints;
  AxisCell c[4] = {Locate(values[0], g), Locate(values[1], g), Locate(values[2], g), Locate(values[3], g)};
  if ((int64_t)c[0].width * c[1].width * c[2].width * c[3].width <= kWidths32)
    Evaluate4<int32_t>(link, c, values);
  else
    Evaluate4<int64_t>(link, c, values);
}

extern "C" void jTintraCOLtoCMYK16_3(const LinkProfile *link, int *values) {
  if (!Evaluable(link, values, 3)) return;
  const int g = link->gridPoints;
  AxisCell c0 = Locate(values[0], g), c1 = Locate(values[1], g), c2 = Locate(values[2], g);
  TetraOrder t(c0.fraction, c1.fraction, c2.fraction);
  const size_t s2 = 4, s1 = s2 * g, s0 = s1 * g;
  const uint16_t *n0 = link->grid + c0.index * s0 + c1.index * s1 + c2.index * s2;
  auto corner = [&](int bits) { return n0 + ((bits >> 2) & 1) * s0 + ((bits >> 1) & 1) * s1 + (bits & 1) * s2; };
  const uint16_t *nA = corner(t.cornerA), *nB = corner(t.cornerB), *n1 = corner(7);
  for (int o = 0; o < 4; ++o) {
    double v = t.Blend(n0[o], nA[o], nB[o], n1[o]);
    values[o] = v >= kMaxOutput ? kMaxOutput : v <= 0 ? 0 : (int)v;
  }
}
