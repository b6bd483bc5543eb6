// The one place where the plug-ins turn CMYK ink amounts into RGB light
// (the colour library's process-wide conversion), and the row conversions
// of their savers.
#include "plugin_support.h"
#include "pixel_rows.h"
#include "tintra.h"

// Converts ink values and pixel rows into the byte orders the savers write. MemoryBmpRowRgbOrCmyk
// picks the conversion by bit depth, then by the CMYK flag, so dst needs 4 bytes per pixel for
// CMYK and 3 otherwise.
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
    // Colour spaces without a conversion here leave dst untouched.
    default: return false;
  }
}

void PluginSwapFirstAndThird4(const uint8_t *src, int width, uint8_t *dst) {
  for (int x = 0; x < width; ++x, src += 4, dst += 4) {
    // Kept aside before dst[0] is written, so src and dst may be the same row.
    uint8_t first = src[0];
    dst[0] = src[2];
    dst[1] = src[1];
    dst[2] = first;
    dst[3] = src[3];
  }
}

void MemoryBmpRowRgbOrCmyk(const MemoryBmpView &view, int y, const PaletteTable &table, uint8_t *dst) {
  const uint8_t *src = MemoryBmpRow(view, y);
  if (view.bitCount <= 8) {
    ExpandIndexedRow(src, view.bitCount, view.width, table, 3, dst);
  } else if (view.bitCount == 24) {
    PluginRowToRgb(IMGCS_BGR, view.width, src, dst);
  } else if (view.cmyk) {
    // Stored Y, M, C, K becomes C, M, Y, K; K stays in place.
    PluginSwapFirstAndThird4(src, view.width, dst);
  } else {
    PluginRowToRgb(IMGCS_BGRA, view.width, src, dst);
  }
}
