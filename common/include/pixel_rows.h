// Row conversions that loaders, savers and the rasterizer share: four-byte
// pixels with alpha laid over white into three-byte pixels, and the swap of
// the first and third channel (RGB <-> BGR).
//
//   straight alpha:      out = c * a / 255 + 255 - a
//   premultiplied alpha: out = min(255, c + 255 - a)
//
// swap != 0 writes the three channels in reverse order. Every call works in
// place as well (dst == src): each pixel is read whole before it is written.
#ifndef SUITE_PIXEL_ROWS_H
#define SUITE_PIXEL_ROWS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void RowStraightAlphaOverWhite(const uint8_t *src, uint8_t *dst, int width, int swap);
void RowPremultipliedOverWhite(const uint8_t *src, uint8_t *dst, int width, int swap);
void RowSwapFirstAndThird(const uint8_t *src, uint8_t *dst, int width);

#ifdef __cplusplus
}
#endif

#endif
