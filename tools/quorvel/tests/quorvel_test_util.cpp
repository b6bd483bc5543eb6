// Test sources and plate reading for the separation tool's tests.
#include "quorvel_test_util.h"

#include <string.h>

#include "pixorb.h"
#include "suite_testing.h"

namespace {

// Builds small TIFF files in memory and takes plate files apart again, both in little-endian
// order. WriteTiff works out all offsets first and then appends header, directory, resolution, bit
// depths and pixels in that order. ReadPlate walks the directory and sets ok only when the sizes
// it found agree with the file length, so callers check ok before asking for ink. TilePixel
// instead reads the colour from the tool's tiles in memory.
void Put16(std::string *s, uint32_t v) {
  s->push_back((char)(v & 0xFF));
  s->push_back((char)(v >> 8));
}
void Put32(std::string *s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
// Reading beyond the end yields 0 instead of failing, so a directory that points outside the file
// ends in a failed size check.
uint32_t Get16(const std::string &s, size_t at) {
  return at + 2 <= s.size() ? (uint8_t)s[at] | (uint32_t)(uint8_t)s[at + 1] << 8 : 0;
}
uint32_t Get32(const std::string &s, size_t at) { return Get16(s, at) | Get16(s, at + 2) << 16; }

}  // namespace

bool WriteTiff(const std::string &path, const TestImage &image) {
  int samples = 1, bits = 8, photometric = 0;
  switch (image.colourSpace) {
    case IMGCS_BILEVEL: bits = 1; break;
    case IMGCS_GRAY: break;
    case IMGCS_RGB: samples = 3, photometric = 2; break;
    case IMGCS_CMYK: samples = 4, photometric = 5; break;
    default: return false;
  }
  const uint32_t rowBytes = bits == 1 ? (image.width + 7) / 8 : image.width * samples;
  const uint32_t strip = rowBytes * image.height;
  const int entries = 11;
  // With 11 entries the resolution lies at 146, the bit depths at 154 and the pixels at 162. The
  // appends below must keep to this layout.
  const uint32_t ifd = 8, resolutionAt = ifd + 2 + entries * 12 + 4, bitsAt = resolutionAt + 8, data = bitsAt + 8;
  std::string s = "II";
  Put16(&s, 42);
  Put32(&s, ifd);
  Put16(&s, entries);
  auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    Put16(&s, tag);
    Put16(&s, type);
    Put32(&s, count);
    if (type == 3 && count == 1) {
      Put16(&s, value);
      Put16(&s, 0);
    } else {
      Put32(&s, value);
    }
  };
  entry(256, 4, 1, image.width);
  entry(257, 4, 1, image.height);
  // Three or four 16-bit depths do not fit in the entry's four value bytes, so the entry holds
  // their offset.
  if (samples == 1)
    entry(258, 3, 1, bits);
  else
    entry(258, 3, samples, bitsAt);
  entry(259, 3, 1, 1);
  entry(262, 3, 1, photometric);
  entry(273, 4, 1, data);
  entry(277, 3, 1, samples);
  entry(278, 4, 1, image.height);
  entry(279, 4, 1, strip);
  entry(282, 5, 1, resolutionAt);
  entry(283, 5, 1, resolutionAt);
  Put32(&s, 0);
  Put32(&s, image.resolution);
  Put32(&s, 1);
  // Four depths are written whatever the sample count, since the pixel offset reserves 8 bytes for
  // them.
  for (int i = 0; i < 4; ++i) Put16(&s, 8);
  s.append((const char *)image.pixels.data(), image.pixels.size());
  // Pixels that do not fill the strip exactly make the call fail before a file is written.
  return s.size() == data + strip && WriteBytes(path, s);
}

TestImage FlatImage(int width, int height, int colourSpace, std::vector<uint8_t> pixel, int resolution) {
  TestImage image;
  image.width = width, image.height = height, image.colourSpace = colourSpace, image.resolution = resolution;
  if (colourSpace == IMGCS_BILEVEL) {
    // For bilevel images the value is a byte of eight pixels: 0xAA gives alternating ones.
    image.pixels.assign((size_t)((width + 7) / 8) * height, pixel.empty() ? 0 : pixel[0]);
    return image;
  }
  for (int i = 0; i < width * height; ++i) image.pixels.insert(image.pixels.end(), pixel.begin(), pixel.end());
  return image;
}

double Plate::Density(int x0, int y0, int x1, int y1) const {
  int ink = 0, all = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++all) ink += Ink(x, y);
  // The right and bottom bounds are exclusive, and an empty rectangle counts as no ink.
  return all ? (double)ink / all : 0;
}

Plate ReadPlate(const std::string &path) {
  Plate plate;
  const std::string s = ReadBytes(path);
  if (s.size() < PLATE_HEADER_BYTES || s.compare(0, 2, "II") != 0) return plate;
  const int n = (int)Get16(s, 8);
  uint32_t offset = 0;
  for (int i = 0; i < n; ++i) {
    const size_t at = 10 + 12 * (size_t)i;
    const uint32_t tag = Get16(s, at), type = Get16(s, at + 2);
    const uint32_t value = type == 3 ? Get16(s, at + 8) : Get32(s, at + 8);
    if (tag == 256) plate.width = (int)value;
    if (tag == 257) plate.height = (int)value;
    if (tag == 258) plate.bits = (int)value;
    if (tag == 273) offset = value;
    if (tag == 279) plate.stripBytes = value;
    if (tag == 282) plate.xResolution = (int)Get32(s, value);
    if (tag == 283) plate.yResolution = (int)Get32(s, value);
  }
  // The sum is taken in 64 bits so that it cannot wrap; the strip must end exactly at the end of
  // the file.
  if (offset + (uint64_t)plate.stripBytes != s.size()) return plate;
  if ((uint64_t)plate.RowBytes() * plate.height != plate.stripBytes) return plate;
  plate.rows.assign(s.begin() + offset, s.end());
  plate.ok = true;
  return plate;
}

void TestSettings(SeparatorSettings *settings, const std::string &folder) {
  SeparatorSettingsInit(settings, (folder + "\\Quorvel.exe").c_str());
}

std::string TestData(const char *name) { return ProgramFolder() + "\\testdata\\quorvel\\" + name; }

COLORREF TilePixel(const SeparatorImage &image, int x, int y) {
  const SeparatorTile &t0 = image.tiles[0][0];
  // The first tile's size gives the grid: if it is 100 wide, x = 230 falls in column 2 at pixel
  // 30.
  const SeparatorTile &t = image.tiles[y / t0.height][x / t0.width];
  const int tx = x % t0.width, ty = y % t0.height;
  const uint8_t *row = t.rows + (size_t)ty * t.rowBytes;
  // The palette follows the 40-byte bitmap header.
  const RGBQUAD *palette = (const RGBQUAD *)(t.block + 40);
  RGBQUAD q;
  switch (image.depth) {
    case 24: return RGB(row[tx * 3 + 2], row[tx * 3 + 1], row[tx * 3]);
    case 8: q = palette[row[tx]]; break;
    case 4: q = palette[(tx & 1) ? row[tx / 2] & 15 : row[tx / 2] >> 4]; break;
    // The leftmost pixel is the top bit: pixel 10 is bit 5 of byte 1.
    default: q = palette[(row[tx / 8] >> (7 - tx % 8)) & 1]; break;
  }
  return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}
