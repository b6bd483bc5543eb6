// Pictures the nesting tests write: a 24-bit BMP of one colour without a
// resolution (the loaders read it at 180 dpi).
#ifndef NEST_TEST_IMAGES_H
#define NEST_TEST_IMAGES_H

#include <string>

#include "bmp_mem.h"

inline std::string SolidBmp(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  uint32_t size = 0;
  void *block = BmpMemCreate(width, height, 24, &size);
  BmpMemDescription d;
  if (!block || !BmpMemDescribe(block, &d)) return std::string();
  d.info->biXPelsPerMeter = d.info->biYPelsPerMeter = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) BmpMemSetPixel(d.bits, &d, x, y, r, g, b, 0);
  std::string bytes((const char *)block, size);
  BmpMemFree(block);
  return bytes;
}

#endif
