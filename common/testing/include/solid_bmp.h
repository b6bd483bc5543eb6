// A BMP file image of one colour, for the tests that need a picture file.
#ifndef SUITE_SOLID_BMP_H
#define SUITE_SOLID_BMP_H

#include <windows.h>

#include <string>

#include "bmp_mem.h"

// A 24-bit BMP file image of width x height filled with the colour.
inline std::string SolidBmpFile(int width, int height, COLORREF colour) {
  uint32_t size = 0;
  void *block = BmpMemCreate(width, height, 24, &size);
  BmpMemDescription d;
  BmpMemDescribe(block, &d);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      BmpMemSetPixel(d.bits, &d, x, y, GetRValue(colour), GetGValue(colour), GetBValue(colour), 255);
  std::string bytes((const char *)block, size);
  BmpMemFree(block);
  return bytes;
}

#endif
