// The colour callbacks that Device calls while it builds a link: RGB in,
// C, M, Y, K out, four values in place on the 12-bit scale (4080 = full).
// A callback is chosen by the name stored in the colour attributes; only
// these three names are taken, since the name comes from settings files.
#include <string.h>

#include <algorithm>

#include "hv527kz_internal.h"

namespace {

const int32_t kFull = 4080;

// Grey component removal with the given share of the common grey (in
// tenths) and the factor that deepens C, M, Y once K passes half.
int32_t GreyToBlack(int32_t *v, int32_t share, float steepness) {
  int32_t c = kFull - v[0], m = kFull - v[1], y = kFull - v[2];
  int32_t g = std::min(c, std::min(m, y)) * share / 10;
  int32_t k = g + v[3];
  c -= g;
  m -= g;
  y -= g;
  float x = (float)k / 2048.0f;
  if (x > 1.0f) {
    float factor = (x - 1.0f) * steepness + 1.0f;
    c = (int32_t)((float)c * factor);
    m = (int32_t)((float)m * factor);
    y = (int32_t)((float)y * factor);
  }
  v[0] = c;
  v[1] = m;
  v[2] = y;
  v[3] = k;
  return 1;
}

struct NamedCallback {
  const char *name;
  ColourCallback callback;
};

const NamedCallback kCallbacks[] = {
    {"RgbToCmykFunc16", RgbToCmykFunc16},
    {"RgbToCmykFunc16_80", RgbToCmykFunc16_80},
    {"RgbToCmyFunc16", RgbToCmyFunc16},
};

ColourCallback Find(const char *name) {
  if (!name) return nullptr;
  for (const NamedCallback &c : kCallbacks)
    if (strcmp(c.name, name) == 0) return c.callback;
  return nullptr;
}

}  // namespace

extern "C" int32_t RgbToCmyFunc16(int32_t *v) {
  if (!v) return 0;
  v[0] = kFull - v[0];
  v[1] = kFull - v[1];
  v[2] = kFull - v[2];
  v[3] = 0;
  return 1;
}

extern "C" int32_t RgbToCmykFunc16(int32_t *v) { return v ? GreyToBlack(v, 10, 3.0f) : 0; }

extern "C" int32_t RgbToCmykFunc16_80(int32_t *v) { return v ? GreyToBlack(v, 8, 2.0f) : 0; }

ColourCallback ColourCallbackByName(const char *name, const char *defaultName) {
  ColourCallback c = Find(name);
  return c ? c : Find(defaultName);
}
