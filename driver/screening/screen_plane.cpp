// The screen of one plane and the threshold lookup: a rotated position is
// brought into the cell, which repeats every pitch dots, and the threshold
// is read bilinearly between the four nearest cell entries. Single
// precision throughout, as the screens were tuned with it.
#include <math.h>
#include "base.h"
#include "screening.h"
#include "screening_internal.h"

namespace {

// Position within the repeating cell, in cell entries: about 0 ... 2n.
inline float CellCoordinate(float u, float pitch, float n) {
  const float turns = 1.0f - truncf(floorf(u) / pitch);
  const float c = (u + turns * pitch) * n / pitch;
  // Far outside any page (or not a number): any position serves.
  return (c > -1.0e6f && c < 1.0e6f) ? c : 0.0f;
}

inline int32_t Wrap(int32_t a, int32_t n) {
  if ((uint32_t)a < (uint32_t)n) return a;
  if (a >= n && a - n < n) return a - n;
  a %= n;
  return a < 0 ? a + n : a;
}

}  // namespace

bool ScreenPlaneUsable(const ScreenPlane *plane) {
  return plane && plane->cell && plane->size > 0 && plane->pitch > 0.0f && isfinite(plane->pitch) &&
         isfinite(plane->sine) && isfinite(plane->cosine);
}

int32_t ScreenLookup(const ScreenPlane *plane, float u, float w) {
  const int32_t n = plane->size;
  const float cu = CellCoordinate(u, plane->pitch, (float)n);
  const float cw = CellCoordinate(w, plane->pitch, (float)n);
  const int32_t iu = (int32_t)cu, iw = (int32_t)cw;
  const float fu = cu - (float)iu, fw = cw - (float)iw;
  const int32_t c0 = Wrap(iu, n), c1 = Wrap(iu + 1, n);
  const int32_t *r0 = plane->cell + Wrap(iw, n) * n;
  const int32_t *r1 = plane->cell + Wrap(iw + 1, n) * n;
  const float h = (float)r0[c0] * (1.0f - fu) * (1.0f - fw) + (float)r0[c1] * fu * (1.0f - fw) +
                  (float)r1[c0] * (1.0f - fu) * fw + (float)r1[c1] * fu * fw;
  const int32_t t = (int32_t)(h + 0.5f);
  return t < 0 ? 0 : t > SCREEN_LEVEL_MAX ? SCREEN_LEVEL_MAX : t;
}

extern "C" int32_t ScreenPlaneInit(ScreenPlane *plane, int32_t shape, int32_t size, float angle,
                                   int32_t dpiX, float lpi) {
  if (!plane) return 0;
  *plane = ScreenPlane();
  const float pitch = dpiX / lpi;
  if (!(pitch > 0.0f) || !isfinite(pitch) || !isfinite(angle)) return 0;
  plane->cell = ScreenCellCreate(shape, size);
  if (!plane->cell) return 0;
  const double radians = angle * 3.1415926535 / 180;
  plane->size = size;
  plane->sine = (float)sin(radians);
  plane->cosine = (float)cos(radians);
  plane->pitch = pitch;
  return 1;
}

extern "C" void ScreenPlaneRelease(ScreenPlane *plane) {
  if (!plane) return;
  if (plane->cell) jMemFree(plane->cell);
  *plane = ScreenPlane();
}

extern "C" int32_t ScreenThreshold(const ScreenPlane *plane, float u, float w) {
  return ScreenPlaneUsable(plane) ? ScreenLookup(plane, u, w) : -1;
}
