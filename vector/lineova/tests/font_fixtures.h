// Small font files of both formats made byte by byte for the tests, and
// the table and path holders the font tests share.
#ifndef LINEOVA_FONT_FIXTURES_H
#define LINEOVA_FONT_FIXTURES_H

#include <string.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "lineova_font.h"
#include "path_builder.h"
#include "scoped_handle.h"

// Little-endian writing into a growing byte string.
inline void PutU16(std::string *out, size_t at, uint16_t v) {
  if (out->size() < at + 2) out->resize(at + 2, '\0');
  (*out)[at] = (char)(v & 0xFF);
  (*out)[at + 1] = (char)(v >> 8);
}
inline void PutU32(std::string *out, size_t at, uint32_t v) {
  PutU16(out, at, (uint16_t)(v & 0xFFFF));
  PutU16(out, at + 2, (uint16_t)(v >> 16));
}
inline void PutText(std::string *out, size_t at, const char *text) {
  size_t n = strlen(text);
  if (out->size() < at + n) out->resize(at + n, '\0');
  memcpy(&(*out)[at], text, n);
}

// A point of a font file: its kind code and coordinates as stored.
struct FilePoint {
  int kind;
  int x, y;
};

// Text-header font file: kinds 0 start, 1 line end, 2 arc through-point
// (quadratic control with BEZ2), 3 arc end (quadratic end).
struct TextHeaderGlyph {
  int hx, hy, hAdvance;  // horizontal origin and advance
  int vx, vy, vAdvance;  // vertical
  std::vector<FilePoint> points;
  bool endMark = true;
};

struct TextHeaderFont {
  std::string base = "S08";    // bytes at 64
  std::string rows = "K020";   // bytes at 68
  std::string flag = "LP0";    // bytes at 96
  std::string curves = "BEZ2"; // bytes at 100
  int baseValue = 8, rowCount = 20;  // what the fields above say
  // (row, cell) -> {horizontal glyph, vertical glyph}; a missing direction is offset 0.
  std::map<std::pair<int, int>, std::pair<const TextHeaderGlyph *, const TextHeaderGlyph *>> glyphs;

  std::string Bytes() const {
    std::string out(256 + baseValue + rowCount * 94 * 10, '\0');
    PutText(&out, 0, "TEXT HEADER FONT");
    PutText(&out, 64, base.c_str());
    PutText(&out, 68, rows.c_str());
    PutText(&out, 96, flag.c_str());
    PutText(&out, 100, curves.c_str());
    for (const auto &g : glyphs) {
      size_t entry = baseValue + 256 + ((g.first.first - 1) * 94 + (g.first.second - 1)) * 10;
      const TextHeaderGlyph *both[2] = {g.second.first, g.second.second};
      for (int d = 0; d < 2; ++d) {
        if (!both[d]) continue;
        PutU32(&out, entry + 2 + 4 * d, (uint32_t)(out.size() - baseValue));
        out += Glyph(*both[d]);
      }
    }
    return out;
  }

  static std::string Glyph(const TextHeaderGlyph &g) {
    std::string out(24, '\0');
    PutU16(&out, 0, (uint16_t)g.hx);
    PutU16(&out, 2, (uint16_t)g.hy);
    PutU16(&out, 4, (uint16_t)g.hAdvance);
    PutU16(&out, 6, 0x7777);  // not used
    PutU16(&out, 8, (uint16_t)g.vx);
    PutU16(&out, 10, (uint16_t)g.vy);
    PutU16(&out, 12, 0x7777);  // not used
    PutU16(&out, 14, (uint16_t)g.vAdvance);
    for (const FilePoint &p : g.points) {
      size_t at = out.size();
      PutU16(&out, at, (uint16_t)(p.x | (p.kind >> 1) << 15));
      PutU16(&out, at + 2, (uint16_t)(p.y | (p.kind & 1) << 15));
    }
    if (g.endMark) PutU32(&out, out.size(), 0xFFFFFFFFu);
    return out;
  }
};

// Chunk font file: a point's kind code is (x & 3) * 4 + (y & 3); the
// coordinates keep their two low bits clear.
struct FnxGlyph {
  GlyphInfo info;
  int16_t h[4], v[4];  // origin x, origin y, advance, side
  std::vector<FilePoint> points;
  bool endMark = true;
};

struct FnxFont {
  int rows = 20;             // index rows after the 256 single-byte entries
  bool withIndex = true;
  uint32_t indexLength = 0;  // 0: the length of the entries
  std::map<int, std::pair<const FnxGlyph *, const FnxGlyph *>> glyphs;  // entry -> glyphs

  static int Entry(int row, int cell) { return 256 + (row - 1) * 94 + (cell - 1); }

  std::string Bytes() const {
    std::string out = "FNXFONT 0100";
    out += "NAME";
    PutU32(&out, out.size(), 6);
    out += "sample";
    size_t index = out.size();
    uint32_t entries = 256 + rows * 94;
    out += withIndex ? "INDX" : "KERN";
    PutU32(&out, out.size(), indexLength ? indexLength : entries * 10);
    out.resize(out.size() + entries * 10, '\0');
    for (const auto &g : glyphs) {
      const FnxGlyph *both[2] = {g.second.first, g.second.second};
      for (int d = 0; d < 2; ++d) {
        if (!both[d]) continue;
        PutU32(&out, index + 8 + g.first * 10 + 2 + 4 * d, (uint32_t)(out.size() - 8));
        out += Glyph(*both[d]);
      }
    }
    return out;
  }

  static std::string Glyph(const FnxGlyph &g) {
    std::string out(reinterpret_cast<const char *>(&g.info), sizeof g.info);
    for (int k = 0; k < 4; ++k) PutU16(&out, out.size(), (uint16_t)g.h[k]);
    for (int k = 0; k < 4; ++k) PutU16(&out, out.size(), (uint16_t)g.v[k]);
    for (const FilePoint &p : g.points) {
      PutU16(&out, out.size(), (uint16_t)(p.x | p.kind / 4));
      PutU16(&out, out.size(), (uint16_t)(p.y | p.kind % 4));
    }
    if (g.endMark) PutU32(&out, out.size(), 0xFFFFFFFFu);
    return out;
  }
};

// A table or an open font given back at the end of the scope.
template <class T, auto Close>
class FontHolder : public ScopedBlock<T, Close> {
 public:
  using ScopedBlock<T, Close>::ScopedBlock;
  operator T *() const { return this->get(); }
  T *operator->() const { return this->get(); }
};
using FontTableHolder = FontHolder<FontTable, jFontEnd>;
using OpenFont = FontHolder<FontHandle, jFontClose>;

inline FontRecord MakeRecord(uint32_t type, const char *name, const std::string &path = "", uint32_t flags = 5,
                             uint32_t code = 1) {
  FontRecord r = {};
  r.FontType = type;
  strncpy(r.name, name, sizeof r.name - 1);
  strncpy(r.path, path.c_str(), sizeof r.path - 1);
  r.flags = flags;
  r.code = code;
  return r;
}

#endif
