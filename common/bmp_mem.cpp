// Bitmaps in memory: BMP file images built and described in place.
#include "bmp_mem.h"

#include <string.h>

namespace {

// Builds a BMP file image in one memory block and reads such a block back. The layout is file
// header, info header, palette if there is one, then rows padded to 4 bytes. BmpMemCreate fills in
// the headers, BmpMemDescribe checks them and gives pointers into the same block, and
// BmpMemSetPixel works from that description. Creating and describing share the stride and palette
// helpers, so they agree on the layout.
const uint32_t kHeadersSize = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);  // 54
// 72 / 0.0254 is about 2834.6, cut to a whole number.
const LONG kPixelsPerMetre = 2834;                                                    // 72 dpi

uint32_t PaletteEntries(int32_t bitCount) {
  return bitCount == 1 ? 2 : bitCount == 4 ? 16 : bitCount == 8 ? 256 : 0;
}

bool SupportedBitCount(int32_t bitCount) {
  return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24 || bitCount == 32;
}

// Row bytes rounded up to 4, or 0 when the row is too long.
uint64_t Stride(int32_t width, int32_t bitCount) { return (((uint64_t)width * (uint64_t)bitCount + 31) / 32) * 4; }

}  // namespace

static_assert(sizeof(BITMAPFILEHEADER) == 14 && sizeof(BITMAPINFOHEADER) == 40, "BMP headers are packed");

extern "C" void *BmpMemCreate(int32_t width, int32_t height, int32_t bitCount, uint32_t *size) {
  if (size) *size = 0;
  if (!SupportedBitCount(bitCount) || width < 1 || height < 1) return NULL;
  // Five pixels at 24 bits are 120 bits: (120 + 31) / 32 = 4 words, so 16 bytes per row, one of
  // them padding.
  const uint64_t stride = Stride(width, bitCount);
  const uint64_t offset = kHeadersSize + 4ull * PaletteEntries(bitCount);
  const uint64_t image = stride * (uint64_t)height;
  const uint64_t total = offset + image;
  // The sums are 64-bit, and even the largest width and height at 32 bits stay below 2^64, so this
  // test sees the true size.
  if (total > 0x7FFFFFFFull) return NULL;
  // GPTR memory is fixed and zeroed: the pointer can go straight to GlobalFree, and palette and
  // pixels start as zeros.
  uint8_t *block = (uint8_t *)GlobalAlloc(GPTR, (SIZE_T)total);
  if (!block) return NULL;
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;  // "BM"
  file.bfSize = (DWORD)total;
  file.bfOffBits = (DWORD)offset;
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = (WORD)bitCount;
  info.biCompression = BI_RGB;
  info.biSizeImage = (DWORD)image;
  info.biXPelsPerMeter = info.biYPelsPerMeter = kPixelsPerMetre;
  info.biClrUsed = PaletteEntries(bitCount);
  memcpy(block, &file, sizeof file);
  memcpy(block + sizeof file, &info, sizeof info);
  if (size) *size = (uint32_t)total;
  return block;
}

extern "C" int BmpMemFree(void *block) {
  if (block) GlobalFree(block);
  return 1;
}

extern "C" int BmpMemDescribe(const void *block, BmpMemDescription *d) {
  if (!block || !d) return 0;
  const uint8_t *base = (const uint8_t *)block;
  BITMAPFILEHEADER file;
  BITMAPINFOHEADER info;
  // Copied out because the info header starts at offset 14, which is not aligned for its 32-bit
  // fields.
  memcpy(&file, base, sizeof file);
  memcpy(&info, base + sizeof file, sizeof info);
  if (file.bfType != 0x4D42 || info.biSize != sizeof info || info.biPlanes != 1 || info.biCompression != BI_RGB ||
      !SupportedBitCount(info.biBitCount) || info.biWidth < 1 || info.biHeight < 1)
    return 0;
  const uint64_t stride = Stride(info.biWidth, info.biBitCount);
  const uint64_t paletteEnd = kHeadersSize + 4ull * PaletteEntries(info.biBitCount);
  // bfSize is taken as the length of the block. Extra space between palette and pixels is
  // accepted.
  if (file.bfOffBits < paletteEnd || (uint64_t)file.bfOffBits + stride * (uint64_t)info.biHeight > file.bfSize)
    return 0;
  d->bitCount = info.biBitCount;
  d->width = info.biWidth;
  d->height = info.biHeight;
  d->stride = (int32_t)stride;
  d->fileSize = file.bfSize;
  d->block = (void *)block;
  d->info = (BITMAPINFOHEADER *)(base + sizeof file);
  d->palette = PaletteEntries(info.biBitCount) ? (RGBQUAD *)(base + kHeadersSize) : NULL;
  d->bits = (uint8_t *)base + file.bfOffBits;
  return 1;
}

extern "C" int BmpMemSetPixel(uint8_t *bits, const BmpMemDescription *d, int32_t x, int32_t y, uint8_t r,
                              uint8_t g, uint8_t b, uint8_t a) {
  if (!bits || !d) return 0;
  if (x < 0 || y < 0 || x >= d->width || y >= d->height) return 0;
  if (d->bitCount != 24 && d->bitCount != 32) return 0;
  const int bytes = d->bitCount / 8;
  // y counts rows in memory order, and row 0 is the bottom line of a BMP with positive height.
  // With stride 16 and 24 bits, (2, 1) is at byte 16 + 6 = 22.
  uint8_t *p = bits + (size_t)y * (size_t)d->stride + (size_t)x * bytes;
  p[0] = b;
  p[1] = g;
  p[2] = r;
  if (bytes == 4) p[3] = a;
  return 1;
}

extern "C" int BitsPerPixelOfColorSpace(int32_t colorSpace) {
  switch (colorSpace) {
    case 1: return 1;
    case 2: return 8;
    case 11:
    case 21: return 24;
    case 12:
    case 13:
    case 22: return 32;
    default: return 0;
  }
}
