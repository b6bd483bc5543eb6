// The one place where the plug-ins turn CMYK ink amounts into RGB light:
// the colour library's process-wide conversion.
#include "plugin_support.h"
#include "pixel_rows.h"
#include "tintra.h"

void PluginCmykToRgb(int c, int m, int y, int k, uint8_t rgb[3]) {
  uint32_t packed = jColorCMYKtoRGB(c, m, y, k);   // R | G << 8 | B << 16
  rgb[0] = (uint8_t)packed;
  rgb[1] = (uint8_t)(packed >> 8);
  rgb[2] = (uint8_t)(packed >> 16);
}

bool PluginRowToRgb(int colorSpace, int width, const uint8_t *src, uint8_t *dst) {
  switch (colorSpace) {
    case IMGCS_RGBA: RowStraightAlphaOverWhite(src, dst, width, 0); return true;
    case IMGCS_BGR: RowSwapFirstAndThird(src, dst, width); return true;
    case IMGCS_BGRA: RowPremultipliedOverWhite(src, dst, width, 1); return true;
    default: return false;
  }
}
