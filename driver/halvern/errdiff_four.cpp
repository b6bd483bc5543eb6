// The scan of a line of four planes (the printer's C, M, Y, K), all four of
// a pixel at once in the lanes of one SSE4.1 register: the carried error of
// a pixel, its tone, threshold, noise, residue and every share it spreads
// are four int32 lanes, plane p in lane p, as the error rows lay them out:
//
//   error row, pixel x:  [ p0 | p1 | p2 | p3 ]  four int32 at (x + 2) * 4
//
// What a pixel spreads stays in registers along the row: the two shares for
// the current row ride with the scan, the next row's four open sums and the
// after-next row's two are added to memory once, when no later pixel of the
// line adds to them. Where every inked plane of a pixel lies in one tone
// band, that band's kernel is applied with its constant weights (shifts and
// adds, nothing for its zero weights); otherwise each lane takes its own
// weights. The noise goes to the inked enabled planes in plane order, as in
// the plane-by-plane scan, so the output is the same bit for bit.
//
// Each direction has its own loop. What a pixel's tones give (levels, table
// entries, noise dealing, kernel) serves again while the tones repeat, and
// the dots of a byte column are gathered without a branch on them.
#include <string.h>

#include "halvern_internal.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <smmintrin.h>

#define FOUR_TARGET __attribute__((target("sse4.1")))
#define FOUR_INLINE __attribute__((target("sse4.1"), always_inline)) inline

namespace {

// Weights over 32 of the six kernels, shares in the order of errdiff.cpp:
// a, b on the current row; c, d, e, f, g on the next; h, k, h after.
constexpr int32_t kWeights[6][9] = {
    {23, 0, 0, 0, 9, 0, 0, 0, 0}, {20, 0, 0, 0, 12, 0, 0, 0, 0}, {18, 0, 1, 5, 8, 0, 0, 0, 0},
    {8, 6, 2, 4, 6, 4, 2, 0, 0},  {6, 5, 2, 4, 6, 4, 2, 1, 1},   {5, 3, 2, 4, 5, 4, 2, 2, 3},
};

bool HasSse41() {
  unsigned a, b, c, d;
  return __get_cpuid(1, &a, &b, &c, &d) && (c & bit_SSE4_1) && (c & bit_SSSE3);
}

// Tables of the shuffles, built once (read-only afterwards).
struct FourTables {
  // Per inked-lane mask: the noise entries 0, 1, ... moved to the inked
  // lanes, in the low half of each lane with the high half clear (a signed
  // multiply-add of 16-bit halves takes them as they are).
  alignas(16) uint8_t expand[16][16];
  uint8_t inkedCount[16];
  uint32_t spread[16];          // lane bits to one bit in each byte of a column
  alignas(16) uint8_t weight[9][16];  // byte b: share k's weight in band b
  alignas(16) uint8_t oneHot[16];     // byte b: 1 << b

  FourTables() {
    memset(this, 0, sizeof *this);
    for (int mask = 0; mask < 16; ++mask) {
      int rank = 0;
      for (int lane = 0; lane < 4; ++lane) {
        uint8_t *lanes = expand[mask] + 4 * lane;
        lanes[0] = lanes[1] = lanes[2] = lanes[3] = 0x80;
        if (mask & (1 << lane)) {
          lanes[0] = (uint8_t)(2 * rank);
          lanes[1] = (uint8_t)(2 * rank + 1);
          ++rank;
          spread[mask] |= 1u << (8 * lane);
        }
      }
      inkedCount[mask] = (uint8_t)rank;
    }
    for (int k = 0; k < 9; ++k)
      for (int b = 0; b < 6; ++b) weight[k][b] = (uint8_t)kWeights[b][k];
    for (int b = 0; b < 8; ++b) oneHot[b] = (uint8_t)(1 << b);
  }
};

const FourTables &Tables() {
  static const FourTables tables;
  return tables;
}

// t * W in wrapping int32 arithmetic, from shifts and adds.
template <int W>
FOUR_INLINE __m128i Times(__m128i t) {
  if (W == 0) return _mm_setzero_si128();
  if (W == 1) return t;
  if (W == 2) return _mm_add_epi32(t, t);
  if (W == 3) return _mm_add_epi32(_mm_add_epi32(t, t), t);
  if (W == 4) return _mm_slli_epi32(t, 2);
  if (W == 5) return _mm_add_epi32(_mm_slli_epi32(t, 2), t);
  if (W == 6) return _mm_add_epi32(_mm_slli_epi32(t, 2), _mm_add_epi32(t, t));
  if (W == 8) return _mm_slli_epi32(t, 3);
  if (W == 9) return _mm_add_epi32(_mm_slli_epi32(t, 3), t);
  if (W == 12) return _mm_add_epi32(_mm_slli_epi32(t, 3), _mm_slli_epi32(t, 2));
  if (W == 18) return _mm_add_epi32(_mm_slli_epi32(t, 4), _mm_add_epi32(t, t));
  if (W == 20) return _mm_add_epi32(_mm_slli_epi32(t, 4), _mm_slli_epi32(t, 2));
  if (W == 23) return _mm_sub_epi32(_mm_add_epi32(_mm_slli_epi32(t, 4), _mm_slli_epi32(t, 3)), t);
  return _mm_mullo_epi32(t, _mm_set1_epi32(W));
}

template <int W>
FOUR_INLINE __m128i Share(__m128i t) {
  return W == 0 ? _mm_setzero_si128() : _mm_srai_epi32(Times<W>(t), 5);
}

// The open sums of the rows below, relative to the pixel being scanned.
struct Spread {
  // Current row at +1 (the sum of carry1 and share, kept apart: share is
  // the last pixel's and comes late) and +2.
  __m128i carry1, share, carry2;
  __m128i next_2, next_1, next0, next1;  // next row at -2 ... +1
  __m128i after_1, after0;          // after-next row at -1, 0

  // Adds the shares of the pixel at `at` (error-row offset) and closes the
  // next row's sum at -2 and the after-next row's at -1.
  FOUR_INLINE void Add(const __m128i s[9], int32_t *next, int32_t *after, ptrdiff_t at, ptrdiff_t step) {
    __m128i *n = (__m128i *)(next + at - 2 * step);
    _mm_storeu_si128(n, _mm_add_epi32(_mm_loadu_si128(n), _mm_add_epi32(next_2, s[2])));
    next_2 = _mm_add_epi32(next_1, s[3]);
    next_1 = _mm_add_epi32(next0, s[4]);
    next0 = _mm_add_epi32(next1, s[5]);
    next1 = s[6];
    __m128i *a = (__m128i *)(after + at - step);
    _mm_storeu_si128(a, _mm_add_epi32(_mm_loadu_si128(a), _mm_add_epi32(after_1, s[7])));
    after_1 = _mm_add_epi32(after0, s[8]);
    after0 = s[7];
    carry1 = carry2;
    share = s[0];
    carry2 = s[1];
  }
};

template <int K>
FOUR_INLINE void KernelShares(__m128i t, __m128i s[9]) {
  s[0] = Share<kWeights[K][0]>(t);
  s[1] = Share<kWeights[K][1]>(t);
  s[2] = Share<kWeights[K][2]>(t);
  s[3] = Share<kWeights[K][3]>(t);
  s[4] = Share<kWeights[K][4]>(t);
  s[5] = Share<kWeights[K][5]>(t);
  s[6] = Share<kWeights[K][6]>(t);
  s[7] = Share<kWeights[K][7]>(t);
  s[8] = Share<kWeights[K][8]>(t);
}

// Output layouts as in errdiff.cpp.
enum class Output { kOneBit, kTwoBits, kThreeLevels };

// Ors a byte column of the four planes into the output.
FOUR_INLINE void OrColumn(uint8_t *output, int32_t column, uint32_t bits) {
  uint32_t old;
  memcpy(&old, output + (size_t)column * 4, 4);
  old |= bits;
  memcpy(output + (size_t)column * 4, &old, 4);
}

// One line in one direction. Every pixel's dots are or-ed into the column
// word whether set or not; the column goes out when the scan leaves it, so
// that no branch depends on the dots.
template <Output kOutput, bool kForward>
FOUR_TARGET void ScanLine(ErrDiffHandle *h, const int16_t *input, uint8_t *output, int32_t n,
                          const int32_t *enables) {
  const FourTables &tables = Tables();
  const uint32_t line = (uint32_t)h->lineCounter;
  int32_t *cur = h->errorRows[line % 3] + 8;
  int32_t *next = h->errorRows[(line + 1) % 3] + 8;
  int32_t *after = h->errorRows[(line + 2) % 3] + 8;
  const ptrdiff_t step = kForward ? 4 : -4;
  const int32_t m = h->maxLevel, noiseSize = h->noiseSize;
  const int32_t *levelEntry = h->levelEntry, *levelMid = h->levelMid;
  const int16_t *noise = h->noiseWrapped;
  int32_t position = h->noisePosition;
  const uint32_t modeBits = HalvernModeBits(h->mode) >> 6;
  // Pixels of a byte column less one, and where in its column the pixel
  // lies that closes the column in scan order.
  const int32_t columnMask = kOutput == Output::kOneBit ? 7 : 3;
  const int32_t columnShift = kOutput == Output::kOneBit ? 3 : 2;
  const int32_t lastInColumn = kForward ? columnMask : 0;

  const __m128i zero = _mm_setzero_si128();
  const __m128i enabled =
      enables ? _mm_setr_epi32(enables[0] ? -1 : 0, enables[1] ? -1 : 0, enables[2] ? -1 : 0, enables[3] ? -1 : 0)
              : _mm_set1_epi32(-1);
  const __m128i maxLevel = _mm_set1_epi32(m);
  const __m128i low16 = _mm_set1_epi32(0xFFFF), seven = _mm_set1_epi32(7);
  const __m128i bandIndex = _mm_set1_epi32((int32_t)0x80808000u);
  const __m128i smallLevel = _mm_set1_epi32(h->smallLevel), mediumLevel = _mm_set1_epi32(h->mediumLevel);
  const __m128i oneHot = _mm_load_si128((const __m128i *)tables.oneHot);

  Spread r = {zero, zero, zero, zero, zero, zero, zero, zero, zero};
  uint32_t bits = 0;  // dots of the byte column being filled, four planes
  // What the tones of the last pixel gave: inked lanes, levels, thresholds
  // (full, medium, small), noise factors and dealing, the levels a dot takes
  // off (zero where no ink) and the kernel. The upper half of lastTones
  // never matches a pixel's.
  __m128i lastTones = _mm_set_epi32(-1, -1, 0, 0), inked = zero, v = zero, expand = zero;
  __m128i fullAt = zero, mediumAt = zero, smallAt = zero, factor = zero;
  __m128i fullLevel = zero, mediumTaken = zero, smallTaken = zero;
  __m128i weights[9] = {zero, zero, zero, zero, zero, zero, zero, zero, zero}, weightsIndex = zero;
  int inkedMask = 0, inkedCount = 0, kernel = 0;
  int32_t x = kForward ? 0 : n - 1;
  ptrdiff_t at = (ptrdiff_t)x * 4;
  for (int32_t i = 0; i < n; ++i, x += kForward ? 1 : -1, at += step) {
    __m128i *curAt = (__m128i *)(cur + at);
    // Enabled planes drop the error carried to the pixel; the others keep
    // their rows untouched.
    const __m128i held = _mm_loadu_si128(curAt);
    _mm_storeu_si128(curAt, _mm_andnot_si128(enabled, held));
    const __m128i tones = _mm_loadl_epi64((const __m128i *)(input + at));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(tones, lastTones)) != 0xFFFF) {
      lastTones = tones;
      const __m128i raw = _mm_cvtepi16_epi32(tones);
      inked = _mm_and_si128(_mm_cmpgt_epi32(raw, zero), enabled);
      inkedMask = _mm_movemask_ps(_mm_castsi128_ps(inked));
      if (inkedMask) {
        v = _mm_min_epi32(_mm_max_epi32(raw, zero), maxLevel);
        const int32_t i0 = _mm_cvtsi128_si32(v), i1 = _mm_extract_epi32(v, 1), i2 = _mm_extract_epi32(v, 2),
                      i3 = _mm_extract_epi32(v, 3);
        const __m128i entry = _mm_setr_epi32(levelEntry[i0], levelEntry[i1], levelEntry[i2], levelEntry[i3]);
        fullAt = _mm_and_si128(entry, low16);
        factor = _mm_srli_epi32(entry, 20);
        fullLevel = _mm_and_si128(maxLevel, inked);
        if (kOutput == Output::kThreeLevels) {
          const __m128i mid = _mm_setr_epi32(levelMid[i0], levelMid[i1], levelMid[i2], levelMid[i3]);
          mediumAt = _mm_and_si128(mid, low16);
          smallAt = _mm_srli_epi32(mid, 16);
          mediumTaken = _mm_and_si128(mediumLevel, inked);
          smallTaken = _mm_and_si128(smallLevel, inked);
        }
        expand = _mm_load_si128((const __m128i *)tables.expand[inkedMask]);
        inkedCount = tables.inkedCount[inkedMask];
        // One kernel for the whole pixel where its inked planes share a band.
        const __m128i index = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(entry, 16), seven), bandIndex);
        __m128i bands = _mm_and_si128(_mm_shuffle_epi8(oneHot, index), inked);
        bands = _mm_or_si128(bands, _mm_shuffle_epi32(bands, 0x4E));
        bands = _mm_or_si128(bands, _mm_shuffle_epi32(bands, 0xB1));
        kernel = _mm_cvtsi128_si32(bands);
        // Each lane's weights where the bands differ, kept while they do.
        if ((kernel & (kernel - 1)) && _mm_movemask_epi8(_mm_cmpeq_epi32(index, weightsIndex)) != 0xFFFF) {
          weightsIndex = index;
          for (int k = 0; k < 9; ++k)
            weights[k] = _mm_shuffle_epi8(_mm_load_si128((const __m128i *)tables.weight[k]), index);
        }
      }
    }
    __m128i s[9];
    if (inkedMask == 0) {
      for (__m128i &share : s) share = zero;
    } else {
      const __m128i drawn = _mm_loadl_epi64((const __m128i *)(noise + position));
      position += inkedCount;
      while (position >= noiseSize) position -= noiseSize;
      const __m128i z = _mm_srai_epi32(_mm_madd_epi16(_mm_shuffle_epi8(drawn, expand), factor), 1);

      // t = v + held + carry1 + share > limit is taken as share > limit -
      // (v + held + carry1) (every sum stays far inside 32 bits), so that the
      // share of the previous pixel meets the comparisons and one add at
      // once. Lanes without ink come to zero.
      const __m128i base = _mm_add_epi32(_mm_add_epi32(v, held), r.carry1);
      const __m128i sum = _mm_and_si128(_mm_add_epi32(base, r.share), inked);
      __m128i t;
      uint32_t dots;  // the pixel's bits in each plane's byte, right-aligned
      if (kOutput == Output::kThreeLevels) {
        const __m128i full = _mm_cmpgt_epi32(r.share, _mm_sub_epi32(_mm_add_epi32(fullAt, z), base));
        const __m128i medium = _mm_cmpgt_epi32(r.share, _mm_sub_epi32(_mm_add_epi32(mediumAt, z), base));
        const __m128i small = _mm_cmpgt_epi32(r.share, _mm_sub_epi32(_mm_add_epi32(smallAt, z), base));
        const __m128i level =
            _mm_blendv_epi8(_mm_blendv_epi8(_mm_and_si128(small, smallTaken), mediumTaken, medium), fullLevel, full);
        t = _mm_sub_epi32(sum, level);
        const int high = _mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(full, medium))) & inkedMask;
        const int low =
            _mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(full, _mm_andnot_si128(medium, small)))) & inkedMask;
        dots = tables.spread[high] * 2 + tables.spread[low];
      } else {
        const __m128i set = _mm_cmpgt_epi32(r.share, _mm_sub_epi32(_mm_add_epi32(fullAt, z), base));
        t = _mm_sub_epi32(sum, _mm_and_si128(set, fullLevel));
        dots = tables.spread[_mm_movemask_ps(_mm_castsi128_ps(set)) & inkedMask];
        if (kOutput == Output::kTwoBits) dots *= modeBits;
      }
      bits |= kOutput == Output::kOneBit ? dots << (7 - (x & 7)) : dots << (6 - 2 * (x & 3));

      switch (kernel) {
        case 1: KernelShares<0>(t, s); break;
        case 2: KernelShares<1>(t, s); break;
        case 4: KernelShares<2>(t, s); break;
        case 8: KernelShares<3>(t, s); break;
        case 16: KernelShares<4>(t, s); break;
        case 32: KernelShares<5>(t, s); break;
        default:
          for (int k = 0; k < 9; ++k) s[k] = _mm_srai_epi32(_mm_mullo_epi32(t, weights[k]), 5);
          break;
      }
    }
    r.Add(s, next, after, at, step);
    if ((x & columnMask) == lastInColumn) {
      OrColumn(output, x >> columnShift, bits);
      bits = 0;
    }
  }
  const int32_t last = kForward ? n - 1 : 0;  // the last pixel scanned
  at = (ptrdiff_t)last * 4;
  if ((last & columnMask) != lastInColumn) OrColumn(output, last >> columnShift, bits);
  // The open sums past the last pixel.
  auto add = [](int32_t *row, ptrdiff_t offset, __m128i value) {
    __m128i *p = (__m128i *)(row + offset);
    _mm_storeu_si128(p, _mm_add_epi32(_mm_loadu_si128(p), value));
  };
  add(next, at - step, r.next_2);
  add(next, at, r.next_1);
  add(next, at + step, r.next0);
  add(next, at + 2 * step, r.next1);
  add(after, at, r.after_1);
  add(after, at + step, r.after0);
  add(cur, at + step, _mm_add_epi32(r.carry1, r.share));
  add(cur, at + 2 * step, r.carry2);
  h->noisePosition = position;
}

template <Output kOutput>
FOUR_TARGET void ScanFour(ErrDiffHandle *h, const int16_t *input, uint8_t *output, int32_t n, const int32_t *enables) {
  if ((h->lineCounter & 1) == 0)
    ScanLine<kOutput, true>(h, input, output, n, enables);
  else
    ScanLine<kOutput, false>(h, input, output, n, enables);
}

}  // namespace

bool ErrDiffScanFour(ErrDiffHandle *h, const int16_t *input, uint8_t *output, int32_t count,
                     const int32_t *enables) {
  static const bool usable = HasSse41();
  if (!usable || h->planes != 4 || h->edgeMode == 1) return false;
  switch (h->mode) {
    case 0: ScanFour<Output::kOneBit>(h, input, output, count, enables); break;
    case 4: ScanFour<Output::kThreeLevels>(h, input, output, count, enables); break;
    default: ScanFour<Output::kTwoBits>(h, input, output, count, enables); break;
  }
  return true;
}

#else

bool ErrDiffScanFour(ErrDiffHandle *, const int16_t *, uint8_t *, int32_t, const int32_t *) { return false; }

#endif
