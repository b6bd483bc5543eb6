// Small image files made by the program's tests.
#ifndef TRNW6_TEST_IMAGES_H
#define TRNW6_TEST_IMAGES_H

#include <stdint.h>

#include <string>

// A 24-bit BMP file of width x height pixels of one colour (B, G, R).
inline std::string Bmp(int width, int height, const char bgr[3] = "\x40\x80\xC0") {
  const int row = (width * 3 + 3) & ~3;
  std::string data((size_t)row * height, '\0');
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) data.replace((size_t)y * row + x * 3, 3, bgr, 3);
  std::string b = "BM";
  auto u32 = [&](uint32_t v) { b.append((const char *)&v, 4); };
  auto u16 = [&](uint16_t v) { b.append((const char *)&v, 2); };
  for (uint32_t v : {54u + (uint32_t)data.size(), 0u, 54u, 40u, (uint32_t)width, (uint32_t)height}) u32(v);
  u16(1);
  u16(24);
  for (uint32_t v : {0u, (uint32_t)data.size(), 2835u, 2835u, 0u, 0u}) u32(v);
  return b + data;
}

#endif
