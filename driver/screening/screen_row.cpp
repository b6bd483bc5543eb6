// Dot screening of one row of the driver's page. Row y of the drawn area,
// pixel x, is screened at the rotated position
//   u = count + x cos a - y sin a,   w = x sin a + y cos a
// of its plane's screen; a dot is set where the threshold there is below
// the tone times 16.
#include "screening_internal.h"

void ClearPlanes(uint8_t *planeRow, int32_t count, const int32_t enables[4]) {
  const int32_t columns = (count + 7) / 8;
  for (int32_t p = 0; p < 4; ++p)
    if (enables[p])
      for (int32_t j = 0; j < columns; ++j) planeRow[j * 4 + p] = 0;
}

extern "C" int32_t ScreenRowDots(const ScreenPlane planes[4], const int32_t density[4],
                                 const LinePixel *row, int32_t count, int32_t y,
                                 const int32_t enables[4], uint8_t *planeRow, int32_t clearRow) {
  if (!planes || !density || !row || !enables || !planeRow) return 0;
  if (!AnyPlaneEnabled(enables)) return 1;
  if (count <= 0) return 0;
  int32_t list[4], listCount = 0;
  for (int32_t p = 0; p < 4; ++p) {
    if (!enables[p]) continue;
    if (!ScreenPlaneUsable(&planes[p])) return 0;
    list[listCount++] = p;
  }
  if (clearRow) ClearPlanes(planeRow, count, enables);

  // The row's share of the rotation, the same for every pixel.
  float ySine[4], yCosine[4];
  for (int32_t p = 0; p < 4; ++p) {
    ySine[p] = (float)y * planes[p].sine;
    yCosine[p] = (float)y * planes[p].cosine;
  }
  const float offset = (float)count;
  for (int32_t x = 0; x < count; ++x) {
    const LinePixel &pixel = row[x];
    if (pixel.pixelClass == LINE_CLASS_EMPTY) continue;
    uint8_t *column = planeRow + (x >> 3) * 4;
    const uint8_t bit = (uint8_t)(0x80u >> (x & 7));
    for (int32_t k = 0; k < listCount; ++k) {
      const int32_t p = list[k];
      const int32_t v = ScreenTone(pixel, p, density[p]) * 16;
      // Thresholds lie in 0 ... SCREEN_LEVEL_MAX: no lookup decides these.
      if (v == 0) continue;
      if (v <= SCREEN_LEVEL_MAX) {
        const ScreenPlane &plane = planes[p];
        const float u = offset + (float)x * plane.cosine - ySine[p];
        const float w = (float)x * plane.sine + yCosine[p];
        if (ScreenLookup(&plane, u, w) >= v) continue;
      }
      column[p] |= bit;
    }
  }
  return 1;
}
