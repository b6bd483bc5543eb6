// What the nesting model's sources share.
#ifndef NEST_INTERNAL_H
#define NEST_INTERNAL_H

#include "nest_core.h"

// Deletes a file when it exists; failures are ignored.
void NestDeleteFile(const char *path);

// The four box corners (left-top, right-top, left-bottom, right-bottom)
// of a box.
void NestBoxCorners(float x, float y, float width, float height, float *corners);

// True when (new - old) mod 180 is 90 or -90.
inline bool QuarterTurnChanged(int32_t newRotation, int32_t oldRotation) {
  int32_t d = (newRotation - oldRotation) % 180;
  return d == 90 || d == -90;
}

#endif
