// Evaluating ICC LUTs ("mft1", "mft2"): optional 3 x 3 matrix, input
// curves, a CLUT on a regular grid, output curves.
//
// jIccLutSetup resamples the curves into interpolation tables: R rows of
// eight 32-bit values, R = 256 (8-bit LUT) or 16384 (16-bit LUT):
//
//   row r:  in0 in1 in2 in3 | out0 out1 out2 out3
//
// so that every curve lookup is one indexed read. jIccLutColor works in the
// LUT's own precision with tetrahedral (3 inputs) or quadrilinear (4 inputs)
// interpolation; jIccLutColor16 works in 16 bits with multilinear
// interpolation whatever the precision.
#include "tintra_internal.h"

#include <vector>

namespace {

const int kColumns = 8;
const int kRows8 = 256;
const int kRows16 = 16384;

bool Evaluable(const IccLut *lut) {
  return lut && lut->interpolation && (lut->inputs == 3 || lut->inputs == 4) && lut->outputs >= 1 &&
         lut->outputs <= 4 && lut->gridPoints >= 2;
}

int Entry(const IccLut *lut, const void *array, size_t index) {
  return lut->precision == 1 ? ((const uint8_t *)array)[index] : ((const uint16_t *)array)[index];
}

// Puts entry j of a table of `length` entries at row j x 16383 / (length - 1)
// and fills the rows between two placed entries linearly, truncating.
void ResampleColumn(int32_t *column, const uint16_t *table, int length) {
  std::vector<bool> placed(kRows16, false);
  for (int j = 0; j < length; ++j) {
    int row = (int)((int64_t)j * (kRows16 - 1) / (length - 1));
    column[row * kColumns] = table[j];
    placed[row] = true;
  }
  int low = 0;
  for (int r = 1; r < kRows16; ++r) {
    if (placed[r]) {
      int64_t vl = column[low * kColumns], vh = column[r * kColumns];
      for (int m = low + 1; m < r; ++m) column[m * kColumns] = (int32_t)(vl + (vh - vl) * (m - low) / (r - low));
      low = r;
    }
  }
}

// Cell of one input value on a grid of `grid` points over 0..max.
struct Cell {
  int index;   // lower grid node
  int width;   // base of the next cell minus this base
  int offset;  // value minus this base
};

inline Cell Locate(int v, int grid, int max) {
  Cell c;
  c.index = (grid - 1) * v / max;
  if (c.index >= grid - 1) c.index = grid - 2;
  int base = c.index * max / (grid - 1);
  c.width = (c.index + 1) * max / (grid - 1) - base;
  c.offset = v - base;
  return c;
}

inline int Clamp(int v, int max) { return v < 0 ? 0 : v > max ? max : v; }

// The matrix on the three inputs, taken as floats.
void ApplyMatrix(const IccLut *lut, int *v, int max) {
  const float *m = lut->matrix;
  float x = (float)v[0], y = (float)v[1], z = (float)v[2];
  float r0 = m[0] * x + m[1] * y + m[2] * z;
  float r1 = m[3] * x + m[4] * y + m[5] * z;
  float r2 = m[6] * x + m[7] * y + m[8] * z;
  float r[3] = {r0, r1, r2};
  // A matrix that leaves the range would index past the input curves.
  for (int i = 0; i < 3; ++i) v[i] = r[i] <= 0 ? 0 : r[i] >= (float)max ? max : (int)r[i];
}

// Offset of the grid node at `index` (per input) in CLUT entries.
size_t NodeOffset(const IccLut *lut, const int *index) {
  size_t node = 0;
  for (int i = 0; i < lut->inputs; ++i) node = node * lut->gridPoints + index[i];
  return node * lut->outputs;
}

// Offset of the corner `bits` (bit i set: upper node on input i, input 0 the
// highest bit) from the cell's lower node.
size_t CornerOffset(const IccLut *lut, int bits) {
  size_t node = 0;
  for (int i = 0; i < lut->inputs; ++i) node = node * lut->gridPoints + ((bits >> (lut->inputs - 1 - i)) & 1);
  return node * lut->outputs;
}

// Tetrahedral interpolation in the cell of three inputs.
void Tetrahedral(const IccLut *lut, const Cell *cell, int max, int *out) {
  float f0 = (float)cell[0].offset / (float)cell[0].width;
  float f1 = (float)cell[1].offset / (float)cell[1].width;
  float f2 = (float)cell[2].offset / (float)cell[2].width;
  TetraOrder t(f0, f1, f2);
  int index[3] = {cell[0].index, cell[1].index, cell[2].index};
  size_t n0 = NodeOffset(lut, index);
  size_t nA = n0 + CornerOffset(lut, t.cornerA), nB = n0 + CornerOffset(lut, t.cornerB);
  size_t n1 = n0 + CornerOffset(lut, 7);
  for (int o = 0; o < lut->outputs; ++o) {
    double v = t.Blend(Entry(lut, lut->clut, n0 + o), Entry(lut, lut->clut, nA + o), Entry(lut, lut->clut, nB + o),
                       Entry(lut, lut->clut, n1 + o));
    out[o] = v >= max ? max : v <= 0 ? 0 : (int)v;
  }
}

// Multilinear interpolation over the 2^inputs corners of the cell, one
// input at a time from the last to the first, with the fraction
// offset / width of each; entries are multiplied by `entryScale`. The
// result is the corners' sum weighted by the products of offsets and
// (width - offset) over the product of the widths, without its rounding:
// equal corners come back exactly.
void Multilinear(const IccLut *lut, const Cell *cell, int entryScale, int max, int *out) {
  int index[4];
  for (int i = 0; i < lut->inputs; ++i) index[i] = cell[i].index;
  size_t n0 = NodeOffset(lut, index);
  double v[16][4];
  for (int bits = 0; bits < (1 << lut->inputs); ++bits) {
    size_t node = n0 + CornerOffset(lut, bits);
    for (int o = 0; o < lut->outputs; ++o) v[bits][o] = (double)Entry(lut, lut->clut, node + o) * entryScale;
  }
  for (int i = lut->inputs - 1; i >= 0; --i) {
    double t = (double)cell[i].offset / cell[i].width;
    for (int k = 0; k < (1 << i); ++k)
      for (int o = 0; o < lut->outputs; ++o) v[k][o] = v[2 * k][o] + t * (v[2 * k + 1][o] - v[2 * k][o]);
  }
  for (int o = 0; o < lut->outputs; ++o) out[o] = v[0][o] >= max ? max : v[0][o] <= 0 ? 0 : (int)v[0][o];
}

// A curve value from column `column` at the 16-bit value v, interpolated
// between two rows.
inline int Curve16(const IccLut *lut, int column, int v) {
  const int32_t *t = lut->interpolation + column;
  if (lut->precision == 1) {
    int r = v >> 8, frac = v & 255;
    int lo = t[r * kColumns], hi = t[(r + 1 < kRows8 ? r + 1 : r) * kColumns];
    return lo * 256 + (hi - lo) * frac;
  }
  int r = v >> 2, frac = v & 3;
  int lo = t[r * kColumns], hi = t[(r + 1 < kRows16 ? r + 1 : r) * kColumns];
  return (lo * 4 + (hi - lo) * frac) / 4;
}

}  // namespace

extern "C" int jIccLutSetup(IccLut *lut) {
  if (!lut || lut->inputs < 1 || lut->inputs > 4 || lut->outputs < 1 || lut->outputs > 4 || !lut->inputTables ||
      !lut->outputTables || !lut->clut)
    return 0;
  if (lut->precision == 1 ? (lut->inputTableLength != 256 || lut->outputTableLength != 256)
                          : (lut->precision != 2 || lut->inputTableLength < 2 || lut->outputTableLength < 2))
    return 0;
  int rows = lut->precision == 1 ? kRows8 : kRows16;
  int32_t *tables = (int32_t *)jMemAlloc((DWORD)(sizeof(int32_t) * kColumns * rows));
  if (!tables) return 0;
  bool ok = NoThrow(false, [&] {
    for (int c = 0; c < lut->inputs; ++c) {
      if (lut->precision == 1) {
        const uint8_t *in = (const uint8_t *)lut->inputTables + c * 256;
        for (int n = 0; n < 256; ++n) tables[n * kColumns + c] = in[n];
      } else {
        ResampleColumn(tables + c, (const uint16_t *)lut->inputTables + c * lut->inputTableLength,
                       lut->inputTableLength);
      }
    }
    for (int c = 0; c < lut->outputs; ++c) {
      if (lut->precision == 1) {
        const uint8_t *out = (const uint8_t *)lut->outputTables + c * 256;
        for (int n = 0; n < 256; ++n) tables[n * kColumns + 4 + c] = out[n];
      } else {
        ResampleColumn(tables + 4 + c, (const uint16_t *)lut->outputTables + c * lut->outputTableLength,
                       lut->outputTableLength);
      }
    }
    return true;
  });
  if (!ok) {
    jMemFree(tables);
    return 0;
  }
  if (lut->interpolation) jMemFree(lut->interpolation);
  lut->interpolation = tables;
  return 1;
}

extern "C" int jIccLutClose(IccLut *lut) {
  if (!lut || !lut->interpolation) return 0;
  jMemFree(lut->interpolation);
  lut->interpolation = NULL;
  return 1;
}

extern "C" int jIccLutColor(IccLut *lut, int *values) {
  if (!values || !Evaluable(lut)) return 0;
  int max = lut->precision == 1 ? 255 : 65535;
  int v[4];
  for (int i = 0; i < lut->inputs; ++i) v[i] = Clamp(values[i], max);
  if (lut->inputs == 3) ApplyMatrix(lut, v, max);
  Cell cell[4];
  for (int i = 0; i < lut->inputs; ++i) {
    int row = lut->precision == 1 ? v[i] : v[i] / 4;
    cell[i] = Locate(lut->interpolation[row * kColumns + i], lut->gridPoints, max);
  }
  int out[4];
  if (lut->inputs == 3)
    Tetrahedral(lut, cell, max, out);
  else
    Multilinear(lut, cell, 1, max, out);
  for (int o = 0; o < lut->outputs; ++o) {
    int row = lut->precision == 1 ? out[o] : out[o] / 4;
    values[o] = lut->interpolation[row * kColumns + 4 + o];
  }
  return lut->outputs;
}

extern "C" int jIccLutColor16(IccLut *lut, int *values) {
  if (!values || !Evaluable(lut)) return 0;
  int v[4];
  for (int i = 0; i < lut->inputs; ++i) v[i] = Clamp(values[i], 65535);
  if (lut->inputs == 3) ApplyMatrix(lut, v, 65535);
  Cell cell[4];
  for (int i = 0; i < lut->inputs; ++i) cell[i] = Locate(Curve16(lut, i, v[i]), lut->gridPoints, 65535);
  int out[4];
  Multilinear(lut, cell, lut->precision == 1 ? 256 : 1, 65535, out);
  for (int o = 0; o < lut->outputs; ++o) values[o] = Curve16(lut, 4 + o, out[o]);
  return lut->outputs;
}
