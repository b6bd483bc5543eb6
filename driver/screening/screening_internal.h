// What the screening sources share.
#ifndef SCREENING_INTERNAL_H
#define SCREENING_INTERNAL_H

#include <math.h>
#include "screening.h"

static_assert(sizeof(LinePixel) == 12, "six int16 per pixel");

// A plane with a cell, a positive finite pitch and a finite rotation.
bool ScreenPlaneUsable(const ScreenPlane *plane);

// Position within the repeating cell, in cell entries: about 0 ... 2n.
inline float CellCoordinate(float u, float pitch, float n) {
  const float turns = 1.0f - truncf(floorf(u) / pitch);
  const float c = (u + turns * pitch) * n / pitch;
  // Far outside any page (or not a number): any position serves.
  return (c > -1.0e6f && c < 1.0e6f) ? c : 0.0f;
}

inline int32_t WrapCell(int32_t a, int32_t n) {
  if ((uint32_t)a < (uint32_t)n) return a;
  if (a >= n && a - n < n) return a - n;
  a %= n;
  return a < 0 ? a + n : a;
}

// ScreenThreshold of a usable plane: the position is brought into the
// cell, which repeats every pitch dots, and the threshold is read
// bilinearly between the four nearest entries. Single precision
// throughout, as the screens were tuned with it.
inline int32_t ScreenLookup(const ScreenPlane *plane, float u, float w) {
  const int32_t n = plane->size;
  const float cu = CellCoordinate(u, plane->pitch, (float)n);
  const float cw = CellCoordinate(w, plane->pitch, (float)n);
  const int32_t iu = (int32_t)cu, iw = (int32_t)cw;
  const float fu = cu - (float)iu, fw = cw - (float)iw;
  const int32_t c0 = WrapCell(iu, n), c1 = WrapCell(iu + 1, n);
  const int32_t *r0 = plane->cell + WrapCell(iw, n) * n;
  const int32_t *r1 = plane->cell + WrapCell(iw + 1, n) * n;
  const float h = (float)r0[c0] * (1.0f - fu) * (1.0f - fw) + (float)r0[c1] * fu * (1.0f - fw) +
                  (float)r1[c0] * (1.0f - fu) * fw + (float)r1[c1] * fu * fw;
  const int32_t t = (int32_t)(h + 0.5f);
  return t < 0 ? 0 : t > SCREEN_LEVEL_MAX ? SCREEN_LEVEL_MAX : t;
}

// The tone of plane p of a pixel after its density factor, 0 ... 4080.
inline int32_t ScreenTone(const LinePixel &pixel, int32_t p, int32_t density) {
  const int64_t v = (int64_t)pixel.value[p] * density / 100;
  return v < 0 ? 0 : v > 4080 ? 4080 : (int32_t)v;
}

inline bool AnyPlaneEnabled(const int32_t enables[4]) {
  return enables[0] || enables[1] || enables[2] || enables[3];
}

// Clears the enabled planes' bytes over the byte columns of count pixels.
void ClearPlanes(uint8_t *planeRow, int32_t count, const int32_t enables[4]);

#endif  // SCREENING_INTERNAL_H
