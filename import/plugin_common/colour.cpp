// The one place where the plug-ins turn CMYK ink amounts into RGB light:
// the colour library's process-wide conversion.
#include "plugin_support.h"
#include "tintra.h"

#include <algorithm>

void PluginCmykToRgb(int c, int m, int y, int k, uint8_t rgb[3]) {
  uint32_t packed = jColorCMYKtoRGB(c, m, y, k);   // R | G << 8 | B << 16
  rgb[0] = (uint8_t)packed;
  rgb[1] = (uint8_t)(packed >> 8);
  rgb[2] = (uint8_t)(packed >> 16);
}

bool PluginRowToRgb(int colorSpace, int width, const uint8_t *src, uint8_t *dst) {
  switch (colorSpace) {
    case IMGCS_RGBA:
      for (int x = 0; x < width; ++x, src += 4, dst += 3) {
        int a = src[3];
        for (int c = 0; c < 3; ++c) dst[c] = (uint8_t)(a * src[c] / 255 - a + 255);
      }
      return true;
    case IMGCS_BGR:
      for (int x = 0; x < width; ++x, src += 3, dst += 3) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
      }
      return true;
    case IMGCS_BGRA:
      for (int x = 0; x < width; ++x, src += 4, dst += 3) {
        int a = src[3];
        for (int c = 0; c < 3; ++c) dst[c] = (uint8_t)std::min(255, src[2 - c] - a + 255);
      }
      return true;
    default:
      return false;
  }
}
