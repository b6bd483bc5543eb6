// Dot screening of one row of the driver's page. Row y of the drawn area,
// pixel x, is screened at the rotated position
//   u = count + x cos a - y sin a,   w = x sin a + y cos a
// of its plane's screen; a dot is set where the threshold there is below
// the tone times 16.
//
// Each plane is screened on its own, a byte column (eight pixels) at a time,
// four pixels at once where SSE2 is at hand: the lanes run the operations of
// ScreenLookup in the same order and single precision, so the dots are the
// same as pixel by pixel.
#include "screening_internal.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void ClearPlanes(uint8_t *planeRow, int32_t count, const int32_t enables[4]) {
  const int32_t columns = (count + 7) / 8;
  for (int32_t p = 0; p < 4; ++p)
    if (enables[p])
      for (int32_t j = 0; j < columns; ++j) planeRow[j * 4 + p] = 0;
}

namespace {

// One plane's screen in the row being screened.
struct RowPlane {
  const ScreenPlane *plane;
  float offset;   // count, as the rotation's x offset
  float ySine;    // the row's share of the rotation
  float yCosine;
  float inRange;  // |u|, |w| below this keep the lanes' integer steps exact
};

inline uint32_t DotOf(const RowPlane &r, int32_t x, int32_t v) {
  const float u = r.offset + (float)x * r.plane->cosine - r.ySine;
  const float w = (float)x * r.plane->sine + r.yCosine;
  return ScreenLookup(r.plane, u, w) < v;
}

// Dots of pixels x ... x + 3 of tones v[0 ... 3], pixel x in bit 3.
uint32_t DotsOfFour(const RowPlane &r, int32_t x, const int32_t v[4]) {
#if defined(__SSE2__)
  const ScreenPlane &plane = *r.plane;
  const __m128 xs = _mm_cvtepi32_ps(_mm_setr_epi32(x, x + 1, x + 2, x + 3));
  const __m128 u = _mm_sub_ps(_mm_add_ps(_mm_set1_ps(r.offset), _mm_mul_ps(xs, _mm_set1_ps(plane.cosine))),
                              _mm_set1_ps(r.ySine));
  const __m128 w = _mm_add_ps(_mm_mul_ps(xs, _mm_set1_ps(plane.sine)), _mm_set1_ps(r.yCosine));
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  const __m128 limit = _mm_set1_ps(r.inRange);
  if (_mm_movemask_ps(_mm_and_ps(_mm_cmplt_ps(_mm_and_ps(u, magnitude), limit),
                                 _mm_cmplt_ps(_mm_and_ps(w, magnitude), limit))) != 0xF) {
    return DotOf(r, x, v[0]) << 3 | DotOf(r, x + 1, v[1]) << 2 | DotOf(r, x + 2, v[2]) << 1 |
           DotOf(r, x + 3, v[3]);
  }
  const __m128 one = _mm_set1_ps(1.0f), pitch = _mm_set1_ps(plane.pitch);
  const __m128 n = _mm_set1_ps((float)plane.size);
  // CellCoordinate, lane by lane: floor and trunc through whole numbers,
  // exact within the range checked above.
  auto cellCoordinate = [&](__m128 a) {
    const __m128 whole = _mm_cvtepi32_ps(_mm_cvttps_epi32(a));
    const __m128 floor = _mm_sub_ps(whole, _mm_and_ps(_mm_cmpgt_ps(whole, a), one));
    const __m128 turns = _mm_sub_ps(one, _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_div_ps(floor, pitch))));
    const __m128 c = _mm_div_ps(_mm_mul_ps(_mm_add_ps(a, _mm_mul_ps(turns, pitch)), n), pitch);
    const __m128 inside = _mm_and_ps(_mm_cmpgt_ps(c, _mm_set1_ps(-1.0e6f)), _mm_cmplt_ps(c, _mm_set1_ps(1.0e6f)));
    return _mm_and_ps(c, inside);
  };
  const __m128 cu = cellCoordinate(u), cw = cellCoordinate(w);
  const __m128i iu = _mm_cvttps_epi32(cu), iw = _mm_cvttps_epi32(cw);
  const __m128 fu = _mm_sub_ps(cu, _mm_cvtepi32_ps(iu)), fw = _mm_sub_ps(cw, _mm_cvtepi32_ps(iw));
  alignas(16) int32_t column[4], row[4];
  _mm_store_si128((__m128i *)column, iu);
  _mm_store_si128((__m128i *)row, iw);
  alignas(16) int32_t t00[4], t10[4], t01[4], t11[4];
  const int32_t size = plane.size;
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t c0 = WrapCell(column[k], size), c1 = WrapCell(column[k] + 1, size);
    const int32_t *r0 = plane.cell + WrapCell(row[k], size) * size;
    const int32_t *r1 = plane.cell + WrapCell(row[k] + 1, size) * size;
    t00[k] = r0[c0];
    t10[k] = r0[c1];
    t01[k] = r1[c0];
    t11[k] = r1[c1];
  }
  auto entries = [](const int32_t *t) { return _mm_cvtepi32_ps(_mm_load_si128((const __m128i *)t)); };
  const __m128 gu = _mm_sub_ps(one, fu), gw = _mm_sub_ps(one, fw);
  const __m128 h = _mm_add_ps(
      _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(entries(t00), gu), gw), _mm_mul_ps(_mm_mul_ps(entries(t10), fu), gw)),
                 _mm_mul_ps(_mm_mul_ps(entries(t01), gu), fw)),
      _mm_mul_ps(_mm_mul_ps(entries(t11), fu), fw));
  __m128i t = _mm_cvttps_epi32(_mm_add_ps(h, _mm_set1_ps(0.5f)));
  t = _mm_andnot_si128(_mm_cmplt_epi32(t, _mm_setzero_si128()), t);
  const __m128i top = _mm_set1_epi32(SCREEN_LEVEL_MAX);
  const __m128i above = _mm_cmpgt_epi32(t, top);
  t = _mm_or_si128(_mm_and_si128(above, top), _mm_andnot_si128(above, t));
  const __m128i dots = _mm_cmplt_epi32(t, _mm_setr_epi32(v[0], v[1], v[2], v[3]));
  static const uint8_t kReversed[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
  return kReversed[_mm_movemask_ps(_mm_castsi128_ps(dots))];
#else
  return DotOf(r, x, v[0]) << 3 | DotOf(r, x + 1, v[1]) << 2 | DotOf(r, x + 2, v[2]) << 1 |
         DotOf(r, x + 3, v[3]);
#endif
}

// The tone of plane p of pixel x times 16, 0 for a pixel without toner.
inline int32_t DotTone(const LinePixel &pixel, int32_t p, int32_t density) {
  return pixel.pixelClass == LINE_CLASS_EMPTY ? 0 : ScreenTone(pixel, p, density) * 16;
}

void ScreenPlaneRow(const RowPlane &r, int32_t p, int32_t density, const LinePixel *row, int32_t count,
                    uint8_t *planeRow) {
  for (int32_t x0 = 0; x0 < count; x0 += 8) {
    uint32_t byte = 0;
    for (int32_t x = x0; x < x0 + 8 && x < count; x += 4) {
      int32_t v[4] = {0, 0, 0, 0};
      const int32_t pixels = count - x < 4 ? count - x : 4;
      uint32_t zero = 0, full = 0;
      for (int32_t k = 0; k < pixels; ++k) {
        v[k] = DotTone(row[x + k], p, density);
        // Thresholds lie in 0 ... SCREEN_LEVEL_MAX: no lookup decides these.
        zero += v[k] == 0;
        full += v[k] > SCREEN_LEVEL_MAX;
      }
      uint32_t dots;
      if (zero == 4) {
        dots = 0;
      } else if (full == 4) {
        dots = 0xF;
      } else if (pixels == 4) {
        dots = DotsOfFour(r, x, v);
      } else {
        dots = 0;
        for (int32_t k = 0; k < pixels; ++k) dots |= (v[k] > 0 && DotOf(r, x + k, v[k])) << (3 - k);
      }
      byte |= dots << (4 - (x - x0));
    }
    planeRow[(x0 >> 3) * 4 + p] |= (uint8_t)byte;
  }
}

}  // namespace

extern "C" int32_t ScreenRowDots(const ScreenPlane planes[4], const int32_t density[4],
                                 const LinePixel *row, int32_t count, int32_t y,
                                 const int32_t enables[4], uint8_t *planeRow, int32_t clearRow) {
  if (!planes || !density || !row || !enables || !planeRow) return 0;
  if (!AnyPlaneEnabled(enables)) return 1;
  if (count <= 0) return 0;
  for (int32_t p = 0; p < 4; ++p)
    if (enables[p] && !ScreenPlaneUsable(&planes[p])) return 0;
  if (clearRow) ClearPlanes(planeRow, count, enables);

  for (int32_t p = 0; p < 4; ++p) {
    if (!enables[p]) continue;
    const ScreenPlane &plane = planes[p];
    const float limit = 1073741824.0f;  // 2^30
    const RowPlane r = {&plane, (float)count, (float)y * plane.sine, (float)y * plane.cosine,
                        plane.pitch < 1.0f ? limit * plane.pitch : limit};
    ScreenPlaneRow(r, p, density[p], row, count, planeRow);
  }
  return 1;
}
