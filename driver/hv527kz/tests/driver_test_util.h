// Shared pieces of the driver's tests: the module state of the compiled-in
// driver code, scratch stores, spool capture and a small PCL raster reader.
#ifndef DRIVER_TEST_UTIL_H
#define DRIVER_TEST_UTIL_H

#include <windows.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "device_testing.h"
#include "hv527kz_internal.h"
#include "suite_testing.h"

// An open machine of the compiled-in driver code.
struct TestMachine {
  MachineEntry entry = {};
  explicit TestMachine(int32_t model = 0) {
    entry.modelIndex = model;
    jPrintOpenMachine(&entry);
  }
  ~TestMachine() { jPrintCloseMachine(&entry); }
  DriverContext *context() { return ContextOf(&entry); }
};

// Band pixels as Device delivers them.
inline GdcPixel Rgb(uint8_t r, uint8_t g, uint8_t b) { return GdcPixel{{r, g, b, 0}, {0, 0, 0}, RENDCOL_RGB}; }
inline GdcPixel Cmyk(uint8_t c, uint8_t m, uint8_t y, uint8_t k) {
  return GdcPixel{{k, c, m, y}, {0, 0, 0}, RENDCOL_CMYK};
}

// The plug-in's models as Device lists them from the program folder.
inline std::vector<MachineEntry> Models() {
  std::string folder = ProgramFolder();
  int32_t n = jPdeviceGetDirMachine(folder.c_str(), nullptr);
  std::vector<MachineEntry> entries((size_t)(n > 0 ? n : 0));
  if (n > 0) entries.resize((size_t)jPdeviceGetDirMachine(folder.c_str(), entries.data()));
  return entries;
}

// The raster rows of a printer stream, decoded: rows[r][k] holds the bytes
// of output plane k (1 ... 4 in stream order) of row r. Blank rows decode as
// four empty planes.
struct DecodedRaster {
  bool ok = false;
  std::string error;
  std::vector<std::vector<std::vector<uint8_t>>> rows;
};

// Reads the rows between "ESC *b1M CR" and "ESC *rC"; each plane command is
// ESC "*b" <decimal length> "V" or "W" and its (count - 1, byte) pairs.
inline DecodedRaster DecodeRaster(const std::string &stream) {
  DecodedRaster out;
  const std::string start = "\x1B*b1M\r";
  size_t p = stream.find(start);
  if (p == std::string::npos) {
    out.error = "no compression command";
    return out;
  }
  p += start.size();
  std::vector<std::vector<uint8_t>> row;
  for (;;) {
    if (stream.compare(p, 4, "\x1B*rC") == 0) break;
    if (stream.compare(p, 3, "\x1B*b") != 0) {
      out.error = "expected a plane command at " + std::to_string(p);
      return out;
    }
    p += 3;
    size_t length = 0, digits = 0;
    while (p < stream.size() && isdigit((unsigned char)stream[p])) length = length * 10 + (size_t)(stream[p++] - '0'), ++digits;
    if (!digits || p >= stream.size() || (stream[p] != 'V' && stream[p] != 'W')) {
      out.error = "bad plane command at " + std::to_string(p);
      return out;
    }
    bool last = stream[p++] == 'W';
    if (length % 2 || p + length > stream.size()) {
      out.error = "bad plane length at " + std::to_string(p);
      return out;
    }
    std::vector<uint8_t> plane;
    for (size_t i = 0; i < length; i += 2)
      plane.insert(plane.end(), (size_t)(uint8_t)stream[p + i] + 1, (uint8_t)stream[p + i + 1]);
    p += length;
    row.push_back(plane);
    if (last) {
      if (row.size() != 4) {
        out.error = "row without four planes";
        return out;
      }
      out.rows.push_back(row);
      row.clear();
    }
  }
  out.ok = row.empty();
  return out;
}

#endif
