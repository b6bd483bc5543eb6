// Drawing contexts: images as texels. Bitmaps handed to a context and rows
// read through the loader host become rows of 4-byte texels, the form the
// renderer samples:
//
//   RGB   R  G  B  A     colour multiplied by alpha
//   CMYK  K  C  M  Y     as a CMYK GdcPixel holds them
#include "gdc_internal.h"
#include "plugin_support.h"

bool GdcSpaceIsCmyk(int32_t colorSpace) {
  return colorSpace == IMGCS_BILEVEL || colorSpace == IMGCS_GRAY || colorSpace == IMGCS_CMYK;
}

void GdcRowToTexels(const uint8_t *row, int32_t width, int32_t colorSpace, uint8_t *t) {
  for (int32_t x = 0; x < width; ++x, t += 4) {
    switch (colorSpace) {
      case IMGCS_BILEVEL:
        t[0] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        t[1] = t[2] = t[3] = 0;
        break;
      case IMGCS_GRAY:
        t[0] = row[x];
        t[1] = t[2] = t[3] = 0;
        break;
      case IMGCS_CMYK: {
        const uint8_t *s = row + 4 * x;
        t[0] = s[3];
        t[1] = s[0];
        t[2] = s[1];
        t[3] = s[2];
        break;
      }
      case IMGCS_RGB: {
        const uint8_t *s = row + 3 * x;
        t[0] = s[0];
        t[1] = s[1];
        t[2] = s[2];
        t[3] = 255;
        break;
      }
      case IMGCS_RGBA: {
        const uint8_t *s = row + 4 * x;
        uint32_t a = s[3];
        t[0] = (uint8_t)(s[0] * a / 255);
        t[1] = (uint8_t)(s[1] * a / 255);
        t[2] = (uint8_t)(s[2] * a / 255);
        t[3] = (uint8_t)a;
        break;
      }
      case IMGCS_BGR: {
        const uint8_t *s = row + 3 * x;
        t[0] = s[2];
        t[1] = s[1];
        t[2] = s[0];
        t[3] = 255;
        break;
      }
      case IMGCS_BGRA: {
        const uint8_t *s = row + 4 * x;
        t[0] = s[2];
        t[1] = s[1];
        t[2] = s[0];
        t[3] = s[3];
        break;
      }
      default:
        t[0] = t[1] = t[2] = 255;
        t[3] = 0;
        break;
    }
  }
}

bool GdcBitmapFromBmp(const void *bmp, int32_t space, GdcBitmap *bitmap) {
  MemoryBmpView view;
  if (!MemoryBmpParse(bmp, &view)) return false;
  if (view.width <= 0 || view.height <= 0 || (int64_t)view.width * view.height > (1 << 28)) return false;
  bitmap->width = view.width;
  bitmap->height = view.height;
  bitmap->cmyk = view.bitCount == 32 && (view.cmyk || space == RENDCOL_CMYK);
  bitmap->texels.resize((size_t)view.width * view.height * 4);
  for (int32_t j = 0; j < view.height; ++j) {
    int32_t stored = view.bottomUp ? view.height - 1 - j : j;
    const uint8_t *s = view.pixels + (size_t)stored * view.rowSize;
    uint8_t *t = bitmap->texels.data() + (size_t)j * view.width * 4;
    for (int32_t x = 0; x < view.width; ++x, t += 4) {
      switch (view.bitCount) {
        case 32: {
          const uint8_t *p = s + 4 * x;
          if (bitmap->cmyk) {
            t[0] = p[3];   // Y, M, C, K stored
            t[1] = p[2];
            t[2] = p[1];
            t[3] = p[0];
          } else {
            t[0] = p[2];
            t[1] = p[1];
            t[2] = p[0];
            t[3] = p[3];
          }
          break;
        }
        case 24: {
          const uint8_t *p = s + 3 * x;
          t[0] = p[2];
          t[1] = p[1];
          t[2] = p[0];
          t[3] = 255;
          break;
        }
        default: {
          int bits = view.bitCount;
          int perByte = 8 / bits;
          int shift = 8 - bits * (x % perByte + 1);
          int index = (s[x / perByte] >> shift) & ((1 << bits) - 1);
          if (index < view.paletteCount) {
            const uint8_t *p = view.palette + 4 * index;
            t[0] = p[2];
            t[1] = p[1];
            t[2] = p[0];
          } else {
            t[0] = t[1] = t[2] = 0;
          }
          t[3] = 255;
          break;
        }
      }
    }
  }
  return true;
}
