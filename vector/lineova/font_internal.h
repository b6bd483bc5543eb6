// What the font sources share: the glyph readers that jFontGlyphVect
// dispatches to, and the reads of a font file at an offset.
#ifndef LINEOVA_FONT_INTERNAL_H
#define LINEOVA_FONT_INTERNAL_H

#include "lineova_font.h"
#include "lineova_internal.h"

namespace lineova {

// The readers append the glyph's points at the end of the path and set
// info and metrics where the font says more than the preset values.
// false: the glyph cannot be delivered (points appended so far are taken
// back by the caller).
struct GlyphRequest {
  uint16_t code;
  int32_t row, cell;  // of the code, as the font's index counts them
  int vertical;
  GlyphInfo *info;
  GlyphMetrics *metrics;
  VectPath *path;
};
bool GlyphTrueType(FontHandle *font, const GlyphRequest &request);
bool GlyphTextHeader(FontHandle *font, const GlyphRequest &request);
bool GlyphFnx(FontHandle *font, const GlyphRequest &request);

// Row and cell of a code in a text-header font file: double-byte codes
// from Shift-JIS, single bytes in rows 9 to 11.
void TextHeaderRowCell(uint16_t code, int32_t *row, int32_t *cell);

// Preset values of every glyph request: row and cell (low 8 bits), the
// direction, flag 1, date "0000/00/00"; metrics {0, 0, 10000, 0}.
void PresetGlyph(int32_t row, int32_t cell, int vertical, GlyphInfo *info, GlyphMetrics *metrics);

// (10000 - advance) / 2, truncated toward zero.
int16_t SideOffset(int advance);

// Reads n bytes at offset; false when the file holds fewer.
bool ReadAt(HANDLE file, uint64_t offset, void *data, DWORD n);

// A point list read front to back from offset, a block at a time: Next
// gives the next 4-byte record {x, y} (16-bit each, little-endian); false
// at the end of the file.
class PointReader {
 public:
  PointReader(HANDLE file, uint64_t offset) : file_(file), offset_(offset) {}
  bool Next(uint16_t *x, uint16_t *y);

 private:
  HANDLE file_;
  uint64_t offset_;
  uint8_t block_[4096];
  DWORD have_ = 0, used_ = 0;
};

inline uint16_t U16(const uint8_t *p) { return (uint16_t)(p[0] | p[1] << 8); }
inline uint32_t U32(const uint8_t *p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
inline int16_t S16(const uint8_t *p) { return (int16_t)U16(p); }

}  // namespace lineova

#endif
