// Alpha over white and channel order of pixel rows.
#include "pixel_rows.h"

// Converts pixel rows: four-byte pixels with alpha last become three bytes over white, and
// three-byte pixels get their outer channels exchanged.
extern "C" void RowStraightAlphaOverWhite(const uint8_t *src, uint8_t *dst, int width, int swap) {
  const int first = swap ? 2 : 0, last = swap ? 0 : 2;
  for (int x = 0; x < width; ++x, src += 4, dst += 3) {
    uint32_t a = src[3];
    // The division truncates: 100 at alpha 128 gives 50 + 127 = 177.
    uint8_t c0 = (uint8_t)(src[0] * a / 255 + 255 - a);
    uint8_t c1 = (uint8_t)(src[1] * a / 255 + 255 - a);
    uint8_t c2 = (uint8_t)(src[2] * a / 255 + 255 - a);
    dst[first] = c0;
    dst[1] = c1;
    dst[last] = c2;
  }
}

extern "C" void RowPremultipliedOverWhite(const uint8_t *src, uint8_t *dst, int width, int swap) {
  const int first = swap ? 2 : 0, last = swap ? 0 : 2;
  for (int x = 0; x < width; ++x, src += 4, dst += 3) {
    uint32_t a = src[3];
    // The colour already carries its alpha, so only white's share is added; 200 at alpha 100 gives
    // 355, hence the limit to 255.
    uint32_t c0 = src[0] + 255u - a, c1 = src[1] + 255u - a, c2 = src[2] + 255u - a;
    dst[first] = (uint8_t)(c0 > 255 ? 255 : c0);
    dst[1] = (uint8_t)(c1 > 255 ? 255 : c1);
    dst[last] = (uint8_t)(c2 > 255 ? 255 : c2);
  }
}

extern "C" void RowSwapFirstAndThird(const uint8_t *src, uint8_t *dst, int width) {
  for (int x = 0; x < width; ++x, src += 3, dst += 3) {
    // All three are read before writing, so src and dst may be the same row.
    uint8_t c0 = src[0], c1 = src[1], c2 = src[2];
    dst[0] = c2;
    dst[1] = c1;
    dst[2] = c0;
  }
}
