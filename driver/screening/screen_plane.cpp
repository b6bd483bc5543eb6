// The screen of one plane: its cell, rotation and pitch, and the checked
// threshold lookup.
#include <math.h>
#include "base.h"
#include "screening.h"
#include "screening_internal.h"

// Builds, tests and empties one plane's screen. ScreenPlaneInit empties the plane first and fills
// it last, so a failed call leaves one that ScreenPlaneUsable rejects, and ScreenThreshold returns
// -1 for it.
bool ScreenPlaneUsable(const ScreenPlane *plane) {
  return plane && plane->cell && plane->size > 0 && plane->pitch > 0.0f && isfinite(plane->pitch) &&
         isfinite(plane->sine) && isfinite(plane->cosine);
}

// Overwrites the plane without freeing, so one that holds a cell must go through
// ScreenPlaneRelease first.
extern "C" int32_t ScreenPlaneInit(ScreenPlane *plane, int32_t shape, int32_t size, float angle,
                                   int32_t dpiX, float lpi) {
  if (!plane) return 0;
  *plane = ScreenPlane();
  const float pitch = dpiX / lpi;
  // A ruling of 0 at 600 dpi gives an infinite pitch; a NaN ruling fails the comparison.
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
