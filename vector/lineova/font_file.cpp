// The two font-file formats, both indexed by row and cell (ku-ten): each
// glyph request seeks to its index entry and reads the glyph's points.
// Numbers are little-endian. A read that comes short (a file cut short,
// an offset past its end, a point list without its end mark) fails the
// glyph; no byte that was not read is used.
//
// Text-header font file:
//
//   64   "S" + 2 digits: base B       68   "K" + 3 digits: rows R
//   96   "LP0": GlyphInfo flag 1      100  "BEZ2": curves are quadratic
//   B + 256                           index, R x 94 entries of 10 bytes
//
//   index entry   u16 (unused) | u32 horizontal glyph | u32 vertical glyph
//   glyph at B + offset:
//     0  x0 y0 (horizontal origin)    4  advance, unused
//     8  x0 y0 (vertical origin)      12 unused, advance
//     16 unused (8)                   24 points u16 x, u16 y ... FFFF FFFF
//   a point's kind is bit 15 of x (x2) and of y: start, line end, arc
//   through-point (quadratic control), arc end (quadratic end).
//
// Chunk font file: chunks {tag[4], u32 length, data} from offset 12; the
// "INDX" chunk holds 10-byte entries as above: 256 for single-byte codes,
// then 94 a row. A glyph offset is its file position less 8:
//
//   offset + 8    GlyphInfo record (14 bytes)
//   offset + 22   horizontal: s16 origin x, origin y, advance, side
//   offset + 30   vertical: the same
//   offset + 38   points s16 x, s16 y ... -1 -1; the two low bits of x
//                 and of y give the kind (x & 3) * 4 + (y & 3)
#include <string.h>

#include "font_internal.h"

namespace lineova {

bool ReadAt(HANDLE file, uint64_t offset, void *data, DWORD n) {
  LARGE_INTEGER at;
  at.QuadPart = (LONGLONG)offset;
  DWORD got = 0;
  return SetFilePointerEx(file, at, NULL, FILE_BEGIN) && ReadFile(file, data, n, &got, NULL) && got == n;
}

bool PointReader::Next(uint16_t *x, uint16_t *y) {
  if (have_ - used_ < 4) {
    DWORD rest = have_ - used_;
    memmove(block_, block_ + used_, rest);
    LARGE_INTEGER at;
    at.QuadPart = (LONGLONG)offset_;
    DWORD got = 0;
    if (!SetFilePointerEx(file_, at, NULL, FILE_BEGIN) ||
        !ReadFile(file_, block_ + rest, (DWORD)sizeof block_ - rest, &got, NULL))
      return false;
    offset_ += got;
    have_ = rest + got;
    used_ = 0;
    if (have_ < 4) return false;
  }
  *x = U16(block_ + used_);
  *y = U16(block_ + used_ + 2);
  used_ += 4;
  return true;
}

namespace {

// A decimal header number: blanks skipped, digits up to the first other byte.
int32_t HeaderNumber(const uint8_t *text, int size) {
  int i = 0;
  while (i < size && text[i] == ' ') ++i;
  int32_t value = 0;
  for (; i < size && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

}  // namespace

void TextHeaderRowCell(uint16_t code, int32_t *row, int32_t *cell) {
  if (code > 0xFF) {
    jFontSJISToKuTen(code, row, cell);
  } else if (code >= 0x21 && code <= 0x7E) {
    *row = 9, *cell = code - 0x20;
  } else if (code >= 0xA1 && code <= 0xDF) {
    *row = 10, *cell = code - 0xA0;
  } else {
    *row = 11, *cell = 1;
  }
}

namespace {

const int kMaxRowCells = 94;
const int kSingleByteEntries = 256;
const DWORD kEntrySize = 10;

}  // namespace

bool GlyphTextHeader(FontHandle *font, const GlyphRequest &request) {
  int32_t row = request.row, cell = request.cell;
  int vertical = request.vertical;
  VectPath *path = request.path;
  HANDLE file = font->source;
  uint8_t head[40];
  if (!ReadAt(file, 64, head, sizeof head)) return false;
  int32_t base = head[0] == 'S' ? HeaderNumber(head + 1, 2) : 0;
  int32_t rows = head[4] == 'K' ? HeaderNumber(head + 5, 3) : 84;
  request.info->flag = memcmp(head + 32, "LP0", 3) == 0 ? 1 : 0;
  bool quadratic = memcmp(head + 36, "BEZ2", 4) == 0;
  if (row < 1 || row > rows || cell < 1 || cell > kMaxRowCells) return false;

  uint8_t entry[kEntrySize];
  uint64_t at = (uint64_t)base + 256 + ((uint64_t)(row - 1) * kMaxRowCells + (cell - 1)) * kEntrySize;
  if (!ReadAt(file, at, entry, sizeof entry)) return false;
  uint32_t offset = U32(entry + (vertical ? 6 : 2));
  if (offset == 0) return true;  // a character without outline

  uint8_t glyph[24];
  uint64_t glyphAt = (uint64_t)base + offset;
  if (!ReadAt(file, glyphAt, glyph, sizeof glyph)) return false;
  int originX = S16(glyph + (vertical ? 8 : 0)), originY = S16(glyph + (vertical ? 10 : 2));
  int advance = S16(glyph + (vertical ? 14 : 4));
  static const int kModes[2][4] = {
      {VECT_START, VECT_LINE, VECT_ARC_THROUGH, VECT_ARC_END},
      {VECT_START, VECT_LINE, VECT_QUAD_CONTROL, VECT_QUAD_END},
  };
  PointReader points(file, glyphAt + sizeof glyph);
  for (;;) {
    uint16_t x, y;
    if (!points.Next(&x, &y)) return false;
    if (x == 0xFFFF && y == 0xFFFF) break;
    int kind = (x >> 15) * 2 + (y >> 15);
    if (!Append(path, kModes[quadratic][kind], (float)((x & 0x7FFF) - originX), (float)((y & 0x7FFF) - originY), 0))
      return false;
  }
  jVectArcToBez(path);
  *request.metrics = {0, 0, (int16_t)advance, SideOffset(advance)};
  return true;
}

bool GlyphFnx(FontHandle *font, const GlyphRequest &request) {
  int32_t row = request.row, cell = request.cell;
  int vertical = request.vertical;
  VectPath *path = request.path;
  HANDLE file = font->source;

  uint64_t chunk = 12;
  uint32_t length = 0;
  for (;;) {
    uint8_t head[8];
    if (!ReadAt(file, chunk, head, sizeof head)) return false;
    length = U32(head + 4);
    if (memcmp(head, "INDX", 4) == 0) break;
    chunk += sizeof head + (uint64_t)length;
  }
  uint32_t entries = length / kEntrySize;
  int32_t rows = entries >= (uint32_t)kSingleByteEntries ? (int32_t)((entries - kSingleByteEntries) / kMaxRowCells) : 0;
  uint32_t index;
  if (row < 0) return false;
  if (row >= 1) {
    if (row > rows || cell < 1 || cell > kMaxRowCells) return false;
    index = kSingleByteEntries + (uint32_t)(row - 1) * kMaxRowCells + (uint32_t)(cell - 1);
  } else {
    index = (uint32_t)cell;
  }
  if (index >= entries) return false;  // the entry lies outside the index

  uint8_t entry[kEntrySize];
  if (!ReadAt(file, chunk + 8 + (uint64_t)index * kEntrySize, entry, sizeof entry)) return false;
  uint32_t offset = U32(entry + (vertical ? 6 : 2));
  if (offset == 0) return false;

  uint8_t glyph[sizeof(GlyphInfo) + 16];
  uint64_t glyphAt = (uint64_t)offset + 8;
  if (!ReadAt(file, glyphAt, glyph, sizeof glyph)) return false;
  const uint8_t *direction = glyph + sizeof(GlyphInfo) + (vertical ? 8 : 0);
  int originX = S16(direction), originY = S16(direction + 2);
  static const int kModes[16] = {
      VECT_START,       VECT_LINE,         0,               0,                 // 0..3
      VECT_ARC_THROUGH, VECT_ARC_END,      VECT_QUAD_CONTROL, VECT_QUAD_END,   // 4..7
      VECT_CUBIC_FIRST, VECT_CUBIC_SECOND, VECT_CUBIC_END,  0,                 // 8..11
      0,                0,                 0,               0,                 // 12..15
  };
  PointReader points(file, glyphAt + sizeof glyph);
  for (;;) {
    uint16_t ux, uy;
    if (!points.Next(&ux, &uy)) return false;
    int x = (int16_t)ux, y = (int16_t)uy;
    if (x == -1 && y == -1) break;
    int mode = kModes[(x & 3) * 4 + (y & 3)];
    if (mode && !Append(path, mode, (float)(x / 4 * 4 - originX), (float)(y / 4 * 4 - originY), 0)) return false;
  }
  jVectArcToBez(path);
  memcpy(request.info, glyph, sizeof(GlyphInfo));
  *request.metrics = {0, 0, S16(direction + 4), S16(direction + 6)};
  return true;
}

}  // namespace lineova
