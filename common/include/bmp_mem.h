// Bitmaps in memory: a whole BMP file image (file header, information
// header, palette, bottom-up rows) in one zero-filled global memory block,
// its description, and single-pixel writes into 24- and 32-bit images.
//
//   offset 0   BITMAPFILEHEADER  "BM", total size, pixel offset
//   offset 14  BITMAPINFOHEADER  width, height > 0 (bottom-up), 1 plane,
//                                bit count, no compression, 2834 px/m
//   offset 54  palette           2, 16 or 256 entries for 1, 4, 8 bits
//   offset 54 + 4 x entries      rows, each padded to a multiple of 4 bytes
#ifndef SUITE_BMP_MEM_H
#define SUITE_BMP_MEM_H

#include <windows.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct BmpMemDescription {
  int32_t bitCount;
  int32_t width;
  int32_t height;
  int32_t stride;              // bytes of one row, a multiple of 4
  uint32_t fileSize;
  void *block;                 // the whole file image
  BITMAPINFOHEADER *info;
  RGBQUAD *palette;            // NULL for 24 and 32 bits
  uint8_t *bits;               // row 0 is the bottom row
} BmpMemDescription;

// A zero-filled file image of width x height at 1, 4, 8, 24 or 32 bits per
// pixel, its size in *size (when given); NULL for another bit count, a
// size below 1 or an image larger than 2 GB. Free it with BmpMemFree.
void *BmpMemCreate(int32_t width, int32_t height, int32_t bitCount, uint32_t *size);
// Frees a block of BmpMemCreate; NULL is ignored. Always 1.
int BmpMemFree(void *block);
// 1 with the description filled; 0 for NULL arguments or a block that is
// no whole uncompressed BMP image of a supported bit count.
int BmpMemDescribe(const void *block, BmpMemDescription *description);
// Writes B, G, R (24 bits) or B, G, R, A (32 bits) at x of row y of the
// pixel data; 0 outside the image or for another bit count.
int BmpMemSetPixel(uint8_t *bits, const BmpMemDescription *description, int32_t x, int32_t y, uint8_t r,
                   uint8_t g, uint8_t b, uint8_t a);

// Bits per pixel of the rows of an image colour space code: 1 for 1 (bi-
// level), 8 for 2 (grey), 24 for 11 and 21, 32 for 12, 13 and 22, else 0.
int BitsPerPixelOfColorSpace(int32_t colorSpace);

#ifdef __cplusplus
}
#endif

#endif
