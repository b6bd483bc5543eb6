// Records behind the Halvern handles and the helpers their sources share.
#ifndef HALVERN_INTERNAL_H
#define HALVERN_INTERNAL_H

#include <stdint.h>
#include "halvern.h"

// One page of error diffusion. The error of pixel x, plane p lies at
// (x + 2) * planes + p of each error row: two guard positions on each side
// catch the error spread past the ends of a line.
struct ErrDiffHandle {
  int32_t storedWidth;   // line width + 4
  int32_t planes;
  int16_t maxLevel;      // M
  int16_t smallLevel;    // T1
  int16_t mediumLevel;   // T2
  int16_t unit;          // U: ((M >> 8) + M + 1) >> 8
  // Held in 32 bits so that no maximum level can wrap a carried error.
  int32_t *errorRows[3];
  int16_t *threshold[3];  // M + 1 levels each; [1] and [2] in mode 4 only
  int16_t *previous;      // width * planes, edge mode only
  int16_t *noise;
  int32_t noiseSize;
  int32_t noisePosition;
  int32_t mode;
  int32_t edgeMode;
  int32_t curve;
  int32_t lineCounter;
  // Derived at creation, per level 0 ... M.
  int32_t amplitude;      // A, kept for reseeding the noise table
  uint8_t *band;          // kernel band of the level
  uint8_t *noiseScale;    // 0 halves the noise, 1 ... 3 multiply it
  int32_t *planeList;     // room for the enabled planes of one line
  int16_t *lineNoise;     // width * planes: the noise of each pixel of a line
  // For the four-plane scan (errdiff_four.cpp), per level 0 ... M:
  int32_t *levelEntry;    // threshold[0] | band << 16 | noise factor << 20
  int32_t *levelMid;      // threshold[1] | threshold[2] << 16 (mode 4 only)
  int16_t *noiseWrapped;  // noiseSize + 4 entries: entry i is noise[i % noiseSize]
};

// The scan of a line of four planes, all enabled planes of a pixel at once;
// false (nothing done) where the processor or the handle does not suit it
// (edge mode, another plane count). Output identical to the plane-by-plane
// scan. Defined in errdiff_four.cpp.
bool ErrDiffScanFour(ErrDiffHandle *h, const int16_t *input, uint8_t *output, int32_t count,
                     const int32_t *enables);
// The noise factor of the four-plane scan: the noise is (noise * factor) >> 1.
inline int32_t ErrDiffNoiseFactor(int32_t gain) { return gain == 0 ? 1 : 2 * gain; }

// Fixed binarisation. Work-row flags of pixel x, plane p lie at
// (x + 1) * planes + p: one guard position on each side.
struct SimpBinHandle {
  int32_t storedWidth;   // line width + 2
  int32_t planes;
  int16_t threshold;
  uint8_t *workRows[2];  // two-line routine only
  int32_t mode;
  int32_t option;
  int32_t lineCounter;
};


// A zero-filled block of count elements of size bytes from jMemAlloc, or
// NULL when the size is not positive, too large or memory is short.
void *HalvernAlloc(int64_t count, int64_t size);
// jMemFree for a block that may be NULL.
void HalvernFree(void *block);

// Sets the dot bits of pixel x of plane p in an output row (layout in
// halvern.h). bits is the pair pattern of a two-bit mode (0x40 low,
// 0x80 high, 0xC0 both), or 0 for the one-bit layout.
inline void HalvernSetDot(uint8_t *row, int32_t planes, int32_t x, int32_t p, uint32_t bits) {
  if (bits == 0)
    row[(x >> 3) * planes + p] |= (uint8_t)(0x80u >> (x & 7));
  else
    row[(x >> 2) * planes + p] |= (uint8_t)(bits >> (2 * (x & 3)));
}

// Pair pattern of the two-bit modes 1 ... 3 (0 for mode 0).
inline uint32_t HalvernModeBits(int32_t mode) {
  static const uint32_t kBits[4] = {0, 0x40, 0x80, 0xC0};
  return (mode >= 0 && mode <= 3) ? kBits[mode] : 0xC0;
}

#endif  // HALVERN_INTERNAL_H
