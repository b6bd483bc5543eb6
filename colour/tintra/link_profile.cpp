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
};

inline AxisCell LocateLevel(int v, int grid) {
  AxisCell c;
  c.index = (grid - 1) * v / 255;
  if (c.index >= grid - 1) c.index = grid - 2;
  int base = c.index * 255 / (grid - 1);
  c.width = (c.index * 255 + 255) / (grid - 1) - base;
  c.offset = v - base;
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

void Evaluate4(const LinkProfile *link, int *values) {
  const int g = link->gridPoints;
  AxisCell c0 = Locate(values[0], g), c1 = Locate(values[1], g), c2 = Locate(values[2], g),
           c3 = Locate(values[3], g);
  // Strides in 16-bit values.
  const size_t s3 = 4, s2 = s3 * g, s1 = s2 * g, s0 = s1 * g;
  const uint16_t *p = link->grid + c0.index * s0 + c1.index * s1 + c2.index * s2 + c3.index * s3;
  const int64_t a0 = c0.width - c0.offset, b0 = c0.offset, a1 = c1.width - c1.offset, b1 = c1.offset;
  const int64_t a2 = c2.width - c2.offset, b2 = c2.offset, a3 = c3.width - c3.offset, b3 = c3.offset;
  const int64_t widths = (int64_t)c0.width * c1.width * c2.width * c3.width;
  for (int o = 0; o < 4; ++o) {
    const uint16_t *q = p + o;
    // One input at a time from the last: each step keeps the exact sum.
    int64_t v[8];
    for (int k = 0; k < 8; ++k) {
      size_t at = ((k >> 2) & 1) * s0 + ((k >> 1) & 1) * s1 + (k & 1) * s2;
      v[k] = a3 * q[at] + b3 * q[at + s3];
    }
    int64_t u0 = a2 * v[0] + b2 * v[1], u1 = a2 * v[2] + b2 * v[3];
    int64_t u2 = a2 * v[4] + b2 * v[5], u3 = a2 * v[6] + b2 * v[7];
    int64_t t0 = a1 * u0 + b1 * u1, t1 = a1 * u2 + b1 * u3;
    values[o] = Cap((a0 * t0 + b0 * t1) / widths);
  }
}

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
  Evaluate4(link, values);
}

extern "C" void jTintraCOLtoCMYK16_3(const LinkProfile *link, int *values) {
  if (!Evaluable(link, values, 3)) return;
  const int g = link->gridPoints;
  AxisCell c0 = Locate(values[0], g), c1 = Locate(values[1], g), c2 = Locate(values[2], g);
  TetraOrder t((float)c0.offset / (float)c0.width, (float)c1.offset / (float)c1.width,
               (float)c2.offset / (float)c2.width);
  const size_t s2 = 4, s1 = s2 * g, s0 = s1 * g;
  const uint16_t *n0 = link->grid + c0.index * s0 + c1.index * s1 + c2.index * s2;
  auto corner = [&](int bits) { return n0 + ((bits >> 2) & 1) * s0 + ((bits >> 1) & 1) * s1 + (bits & 1) * s2; };
  const uint16_t *nA = corner(t.cornerA), *nB = corner(t.cornerB), *n1 = corner(7);
  for (int o = 0; o < 4; ++o) {
    double v = t.Blend(n0[o], nA[o], nB[o], n1[o]);
    values[o] = v >= kMaxOutput ? kMaxOutput : v <= 0 ? 0 : (int)v;
  }
}
