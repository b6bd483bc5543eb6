// Plate files: little-endian baseline TIFF, one uncompressed strip, one
// sample a pixel, white is zero.
//
//   0    "II", 42, 8                     header
//   8    14, 14 x 12-byte entries, 0     the only directory
//   182  "screening\0"                   ImageDescription
//   192  resolution, 1                   XResolution
//   200  resolution, 1                   YResolution
//   208  rows, top to bottom, no padding the strip
//
// Plates are written band by band; an 8-bit band is smoothed 3 x 3 within
// itself, so its first and last rows are context for the neighbouring
// bands and are written with them.
#include <string.h>

#include <vector>

#include "quorvel_internal.h"

namespace {

void Put16(uint8_t *p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}

void Put32(uint8_t *p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

bool WriteAll(HANDLE file, const void *data, size_t size) {
  DWORD done = 0;
  return WriteFile(file, data, (DWORD)size, &done, NULL) && done == size;
}

enum { kAscii = 2, kShort = 3, kLong = 4, kRational = 5 };

}  // namespace

void PlateIfdEntryWrite(uint8_t *entry, uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
  Put16(entry, tag);
  Put16(entry + 2, type);
  Put32(entry + 4, count);
  Put32(entry + 8, 0);
  if (type == kShort)
    Put16(entry + 8, value);
  else
    Put32(entry + 8, value);
}

HANDLE PlateFileCreate(const char *path, int width, int height, int xResolution, int yResolution, int bits) {
  if (!path || width <= 0 || height <= 0 || (bits != 1 && bits != 8)) return INVALID_HANDLE_VALUE;
  const uint64_t rowBytes = bits == 8 ? (uint64_t)width : ((uint64_t)width + 7) / 8;
  if (rowBytes * (uint64_t)height > 0xFFFFFFFFull - PLATE_HEADER_BYTES) return INVALID_HANDLE_VALUE;
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return file;
  uint8_t head[PLATE_HEADER_BYTES] = {};
  head[0] = head[1] = 'I';
  Put16(head + 2, 42);
  Put32(head + 4, 8);
  Put16(head + 8, 14);
  const struct {
    uint16_t tag, type;
    uint32_t count, value;
  } entries[14] = {
      {254, kLong, 1, 0},
      {256, kLong, 1, (uint32_t)width},
      {257, kLong, 1, (uint32_t)height},
      {258, kShort, 1, (uint32_t)bits},
      {259, kShort, 1, 1},
      {262, kShort, 1, 0},
      {270, kAscii, 10, 182},
      {273, kLong, 1, PLATE_HEADER_BYTES},
      {277, kShort, 1, 1},
      {278, kLong, 1, (uint32_t)height},
      {279, kLong, 1, (uint32_t)(rowBytes * (uint64_t)height)},
      {282, kRational, 1, 192},
      {283, kRational, 1, 200},
      {296, kShort, 1, 2},
  };
  for (int i = 0; i < 14; ++i)
    PlateIfdEntryWrite(head + 10 + 12 * i, entries[i].tag, entries[i].type, entries[i].count, entries[i].value);
  memcpy(head + 182, "screening", 10);
  Put32(head + 192, (uint32_t)xResolution);
  Put32(head + 196, 1);
  Put32(head + 200, (uint32_t)yResolution);
  Put32(head + 204, 1);
  if (!WriteAll(file, head, sizeof head)) {
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

namespace {

// Row r of the band smoothed into out: the weighted mean of each byte's
// 3 x 3 neighbourhood (1 2 1 / 2 6 2 / 1 2 1) within the band and the row.
void SmoothRow(const uint8_t *band, int rowBytes, int rows, int r, uint8_t *out) {
  static const int kWeights[3][3] = {{1, 2, 1}, {2, 6, 2}, {1, 2, 1}};
  const int r0 = r > 0 ? r - 1 : r, r1 = r < rows - 1 ? r + 1 : r;
  for (int x = 0; x < rowBytes; ++x) {
    const int x0 = x > 0 ? x - 1 : x, x1 = x < rowBytes - 1 ? x + 1 : x;
    int sum = 0, weight = 0;
    for (int yy = r0; yy <= r1; ++yy) {
      const uint8_t *row = band + (size_t)yy * rowBytes;
      for (int xx = x0; xx <= x1; ++xx) {
        const int w = kWeights[yy - r + 1][xx - x + 1];
        sum += w * row[xx];
        weight += w;
      }
    }
    out[x] = (uint8_t)(sum / weight);
  }
}

}  // namespace

int PlateBandWrite(HANDLE file, uint8_t *band, int rowBytes, int rows, int flags) {
  if (!band || rowBytes <= 0 || rows <= 0) return 0;
  const size_t bytes = (size_t)rowBytes;
  if (!(flags & PLATE_SMOOTH)) {
    WriteAll(file, band, bytes * rows);
    memset(band, 0, bytes * rows);
    return 0;
  }
  const int first = (flags & PLATE_FIRST) ? 0 : 1;
  const int last = (flags & PLATE_LAST) ? rows - 1 : rows - 2;
  std::vector<uint8_t> out;
  try {
    out.resize(bytes);
  } catch (...) {
    out.clear();
  }
  for (int r = first; r <= last; ++r) {
    if (out.empty()) {
      // Without a work row the band goes out unsmoothed: the strip stays whole.
      WriteAll(file, band + r * bytes, bytes);
      continue;
    }
    SmoothRow(band, rowBytes, rows, r, out.data());
    WriteAll(file, out.data(), bytes);
  }
  if (flags & PLATE_LAST) return 0;
  if (rows < 2) return rows;
  memmove(band, band + (size_t)(rows - 2) * bytes, 2 * bytes);
  memset(band + 2 * bytes, 0, (size_t)(rows - 2) * bytes);
  return 2;
}

void PlateFileClose(HANDLE file) {
  if (file != INVALID_HANDLE_VALUE && file) CloseHandle(file);
}

std::string PlatePath(const char *folder, const char *source, int channel) {
  static const char kLetters[] = "CMYK";
  std::string name = source ? source : "";
  // A trail byte 0x5C is no separator: find the last real one.
  size_t slash = std::string::npos;
  for (const char *p = source ? source : ""; *p; p = CharNextA(p))
    if (*p == '\\' || *p == '/' || *p == ':') slash = (size_t)(p - source);
  if (slash != std::string::npos) name.erase(0, slash + 1);
  size_t dot = std::string::npos;
  for (const char *p = name.c_str(); *p; p = CharNextA(p))
    if (*p == '.') dot = (size_t)(p - name.c_str());
  if (dot != std::string::npos) name.resize(dot);
  return std::string(folder ? folder : "") + "\\" + name + "._" + kLetters[channel & 3] + ".tif";
}
