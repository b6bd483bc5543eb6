// The one place where the plug-ins turn CMYK ink amounts into RGB light.
#include "plugin_support.h"

void PluginCmykToRgb(int c, int m, int y, int k, uint8_t rgb[3]) {
  // Plain under-colour model until the colour library's conversion is wired.
  int r = 255 - (c + k), g = 255 - (m + k), b = 255 - (y + k);
  rgb[0] = (uint8_t)(r < 0 ? 0 : r);
  rgb[1] = (uint8_t)(g < 0 ? 0 : g);
  rgb[2] = (uint8_t)(b < 0 ? 0 : b);
}
