// The raster of a printer stream of the driver read back, for the tests of
// the driver and of its callers: the rows between the start of the raster
// and its end, each row as four decoded planes.
#ifndef PCL_RASTER_H
#define PCL_RASTER_H

#include <ctype.h>
#include <stdint.h>

#include <string>
#include <vector>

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
