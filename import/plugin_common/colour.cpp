// The one place where the plug-ins turn CMYK ink amounts into RGB light:
// the colour library's process-wide conversion.
#include "plugin_support.h"
#include "tintra.h"

void PluginCmykToRgb(int c, int m, int y, int k, uint8_t rgb[3]) {
  uint32_t packed = jColorCMYKtoRGB(c, m, y, k);   // R | G << 8 | B << 16
  rgb[0] = (uint8_t)packed;
  rgb[1] = (uint8_t)(packed >> 8);
  rgb[2] = (uint8_t)(packed >> 16);
}
