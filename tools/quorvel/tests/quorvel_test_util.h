// What the separation tool's tests share: small TIFF sources written by
// the tests, plate files read back, and the settings of a test run.
#ifndef QUORVEL_TEST_UTIL_H
#define QUORVEL_TEST_UTIL_H

#include <stdint.h>

#include <string>
#include <vector>

#include "quorvel_internal.h"

// A source image: width x height pixels of the colour space's bytes
// (bilevel rows packed, most significant bit first).
struct TestImage {
  int width = 0, height = 0, colourSpace = 0, resolution = 72;
  std::vector<uint8_t> pixels;
};

// Writes an uncompressed one-strip TIFF (grey and bilevel "white is zero").
bool WriteTiff(const std::string &path, const TestImage &image);
// A flat image of one pixel value repeated.
TestImage FlatImage(int width, int height, int colourSpace, std::vector<uint8_t> pixel, int resolution = 72);

// A plate file read back through its header.
struct Plate {
  bool ok = false;
  int width = 0, height = 0, bits = 0, xResolution = 0, yResolution = 0;
  uint32_t stripBytes = 0;
  std::vector<uint8_t> rows;
  int RowBytes() const { return bits == 8 ? width : (width + 7) / 8; }
  bool Ink(int x, int y) const {
    const uint8_t *row = rows.data() + (size_t)y * RowBytes();
    return bits == 8 ? row[x] != 0 : (row[x >> 3] & (0x80 >> (x & 7))) != 0;
  }
  // The share of inked pixels in a rectangle.
  double Density(int x0, int y0, int x1, int y1) const;
};
Plate ReadPlate(const std::string &path);

// The shown colour of image pixel (x, y) of the tiles, any depth.
COLORREF TilePixel(const SeparatorImage &image, int x, int y);

// Settings of a run whose program file lies in folder.
void TestSettings(SeparatorSettings *settings, const std::string &folder);

// The folder of the tests' data files.
std::string TestData(const char *name);

#endif
