// The host's own TIFF reader: classic TIFF in either byte order, one image
// directory, uncompressed strips, samples interleaved. Enough for the
// calibration chart and the separation plates; everything else is refused.
#include "pixorb_internal.h"

namespace {

// Opens a TIFF file, checks it against a short list of supported layouts and hands out its pixels
// a row at a time. Open has ReadDirectory load the tags into the reader's fields, refuses what
// does not fit and fills the image header; ReadRow then finds each row through the strip offsets.
// Get16 and Get32 follow the byte order taken from the first two bytes, so that must be settled
// before any number is decoded. ReadRow relies on a successful Open, which checks its divisor and
// offsets.
enum { kByte = 1, kShort = 3, kLong = 4, kRational = 5 };
const uint16_t kMaxEntries = 1024;
const uint32_t kMaxStrips = 1u << 24;

size_t TypeSize(uint16_t type) {
  switch (type) {
    case kByte: return 1;
    case kShort: return 2;
    case kLong: return 4;
    case kRational: return 8;
    default: return 0;
  }
}

}  // namespace

uint16_t TiffReader::Get16(const uint8_t *p) const {
  return bigEndian_ ? (uint16_t)(p[0] << 8 | p[1]) : Le16(p);
}

uint32_t TiffReader::Get32(const uint8_t *p) const {
  // The casts come before the shifts because a first byte of 0x80 or more, promoted to int, would
  // be shifted into the sign bit.
  return bigEndian_ ? (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3] : Le32(p);
}

// The values of an entry of SHORT or LONG type, inline or at an offset.
bool TiffReader::ReadArray(uint16_t type, uint32_t count, const uint8_t *field, std::vector<uint32_t> *out) {
  size_t size = TypeSize(type);
  if ((type != kShort && type != kLong) || count == 0 || count > kMaxStrips) return false;
  std::vector<uint8_t> raw((size_t)count * size);
  // Up to four bytes sit in the entry itself: two SHORTs are inline, while three take six bytes
  // and field then holds their file offset. The copy stays in file byte order until the loop below
  // decodes it.
  if (raw.size() <= 4) {
    memcpy(raw.data(), field, raw.size());
  } else if (!file_.ReadAt(Get32(field), raw.data(), raw.size())) {
    return false;
  }
  out->resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    (*out)[i] = type == kShort ? Get16(&raw[i * 2]) : Get32(&raw[i * 4]);
  }
  return true;
}

bool TiffReader::ReadDirectory() {
  uint8_t header[8];
  if (!file_.ReadAt(0, header, sizeof(header))) return false;
  if (header[0] == 'I' && header[1] == 'I') {
    bigEndian_ = false;
  } else if (header[0] == 'M' && header[1] == 'M') {
    bigEndian_ = true;
  } else {
    return false;
  }
  if (Get16(header + 2) != 42) return false;
  uint32_t directory = Get32(header + 4);
  uint8_t countBytes[2];
  if (!file_.ReadAt(directory, countBytes, 2)) return false;
  uint16_t count = Get16(countBytes);
  if (count == 0 || count > kMaxEntries) return false;
  std::vector<uint8_t> table((size_t)count * 12);
  // The sum is made in 64 bits so that a directory offset near 2^32 cannot wrap round to the start
  // of the file.
  if (!file_.ReadAt((uint64_t)directory + 2, table.data(), table.size())) return false;
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t *e = &table[(size_t)i * 12];
    uint16_t tag = Get16(e), type = Get16(e + 2);
    uint32_t n = Get32(e + 4);
    const uint8_t *field = e + 8;
    // An inline SHORT fills the first two bytes of the field, so in a big-endian file Get32 would
    // turn 1 into 65536.
    uint32_t value = type == kShort ? Get16(field) : Get32(field);
    switch (tag) {
      case 256: width_ = value; break;
      case 257: height_ = value; break;
      // Three SHORT depths, as in RGB, take six bytes, so the field holds an offset and not a
      // depth; 0 leaves the entry to the second pass after this loop.
      case 258: bits_ = (uint16_t)(n * 2 <= 4 || type != kShort ? value : 0); break;
      case 259: compression_ = (uint16_t)value; break;
      case 262: photometric_ = (uint16_t)value; break;
      case 277: samples_ = (uint16_t)value; break;
      case 278: rowsPerStrip_ = value; break;
      case 284: planar_ = (uint16_t)value; break;
      case 296: unit_ = (uint16_t)value; break;
      case 273:
        if (!ReadArray(type, n, field, &stripOffsets_)) return false;
        break;
      case 279:
        if (!ReadArray(type, n, field, &stripCounts_)) return false;
        break;
      case 282:
      case 283: {
        uint8_t rational[8];
        // A resolution of the wrong type or outside the file is skipped rather than refused, and a
        // zero denominator gives 0.
        if (type != kRational || !file_.ReadAt(Get32(field), rational, 8)) break;
        uint32_t den = Get32(rational + 4);
        (tag == 282 ? xRes_ : yRes_) = den ? (double)Get32(rational) / den : 0;
        break;
      }
      default: break;
    }
  }
  // Bits per sample given as an array of more than two values lies at an
  // offset; every sample has the same depth here, so read the first.
  if (bits_ == 0) {
    for (uint16_t i = 0; i < count; ++i) {
      const uint8_t *e = &table[(size_t)i * 12];
      if (Get16(e) != 258) continue;
      uint8_t first[2];
      if (!file_.ReadAt(Get32(e + 8), first, 2)) return false;
      bits_ = Get16(first);
    }
  }
  return true;
}

bool TiffReader::Open(const char *path, ImageInstanceHeader *head) {
  if (!file_.OpenRead(path) || !ReadDirectory()) return false;
  if (width_ == 0 || height_ == 0 || width_ > 0x7fffffff || height_ > 0x7fffffff) return false;
  if (compression_ != 1 || (samples_ > 1 && planar_ != 1)) return false;
  int colorSpace = 0;
  if (bits_ == 1 && samples_ == 1 && photometric_ <= 1) colorSpace = IMGCS_BILEVEL;
  if (bits_ == 8 && samples_ == 1 && photometric_ <= 1) colorSpace = IMGCS_GRAY;
  if (bits_ == 8 && samples_ == 3 && photometric_ == 2) colorSpace = IMGCS_RGB;
  if (bits_ == 8 && samples_ == 4 && photometric_ == 2) colorSpace = IMGCS_RGBA;
  if (bits_ == 8 && samples_ == 4 && photometric_ == 5) colorSpace = IMGCS_CMYK;
  if (!colorSpace) return false;
  // Black is zero: the rows are inverted into amounts of ink.
  invert_ = samples_ == 1 && photometric_ == 1;
  rowBytes_ = PackedRowBytes((int)width_, bits_ * samples_);
  if (!rowBytes_) return false;
  // A zero or oversized value is taken as one strip holding the whole image. This also keeps the
  // divisions here and in ReadRow from dividing by zero.
  if (rowsPerStrip_ == 0 || rowsPerStrip_ > height_) rowsPerStrip_ = height_;
  // Rounds up: 100 rows at 32 per strip make 4 strips, the last with 100 - 96 = 4 rows.
  uint64_t strips = ((uint64_t)height_ + rowsPerStrip_ - 1) / rowsPerStrip_;
  if (stripOffsets_.size() < strips) return false;
  // Every strip must lie in the file with all of its rows.
  for (uint64_t s = 0; s < strips; ++s) {
    uint64_t rows = std::min<uint64_t>(rowsPerStrip_, height_ - s * rowsPerStrip_);
    uint64_t need = rows * rowBytes_;
    if (s < stripCounts_.size() && stripCounts_[s] < need) return false;
    // Testing the offset first keeps the unsigned subtraction from wrapping.
    if (stripOffsets_[s] > file_.Size() || need > file_.Size() - stripOffsets_[s]) return false;
  }
  // The header takes dots per inch: 118.11 per centimetre times 2.54, plus 0.5, truncates to 300.
  // Any other unit gives 0.
  double scale = unit_ == 2 ? 1.0 : unit_ == 3 ? 2.54 : 0.0;
  head->bytesPerRow = (int32_t)rowBytes_;
  head->width = (int32_t)width_;
  head->height = (int32_t)height_;
  head->xResolution = xRes_ > 0 && xRes_ < 1e6 ? (int32_t)(xRes_ * scale + 0.5) : 0;
  head->yResolution = yRes_ > 0 && yRes_ < 1e6 ? (int32_t)(yRes_ * scale + 0.5) : 0;
  head->colorSpace = colorSpace;
  return true;
}

bool TiffReader::ReadRow(int row, uint8_t *dst) {
  if (row < 0 || (uint32_t)row >= height_) return false;
  uint32_t strip = (uint32_t)row / rowsPerStrip_;
  uint64_t offset = stripOffsets_[strip] + (uint64_t)(row % rowsPerStrip_) * rowBytes_;
  if (!file_.ReadAt(offset, dst, rowBytes_)) return false;
  // A gray sample of 0 becomes 255, full ink. For a bilevel width of 13 the last byte is then
  // masked with 0xf8, which keeps its five real pixels.
  if (invert_) {
    for (size_t i = 0; i < rowBytes_; ++i) dst[i] = (uint8_t)~dst[i];
    // The bits past the last pixel stay clear: no ink beyond the width.
    if (bits_ == 1 && (width_ & 7)) dst[rowBytes_ - 1] &= (uint8_t)(0xff << (8 - (width_ & 7)));
  }
  return true;
}
