// What the screening sources share.
#ifndef SCREENING_INTERNAL_H
#define SCREENING_INTERNAL_H

#include "screening.h"

static_assert(sizeof(LinePixel) == 12, "six int16 per pixel");

// A plane with a cell, a positive finite pitch and a finite rotation.
bool ScreenPlaneUsable(const ScreenPlane *plane);
// ScreenThreshold of a usable plane.
int32_t ScreenLookup(const ScreenPlane *plane, float u, float w);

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
