// Drawing files written from their byte layouts for the tests: the
// container, the document chunk with its layer table, object chunks with
// the object header of each layout, and the stored style block of every
// version.
#ifndef ZMR_WRITER_H
#define ZMR_WRITER_H

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

enum { kZm40, kZm41, kZm42, kZm50, kZm51, kZm60, kZm61, kZm62, kZm63, kZm64, kZm65, kZm66 };
extern const char *const kZmrTags[12];

struct Bytes {
  std::vector<uint8_t> b;
  Bytes &U16(uint32_t v) { return Raw(&v, 2); }
  Bytes &U32(uint32_t v) { return Raw(&v, 4); }
  Bytes &F32(float v) { return Raw(&v, 4); }
  Bytes &Zeros(size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
  Bytes &Raw(const void *p, size_t n) {
    const uint8_t *q = static_cast<const uint8_t *>(p);
    b.insert(b.end(), q, q + n);
    return *this;
  }
  Bytes &Add(const Bytes &other) { return Raw(other.b.data(), other.b.size()); }
  Bytes &Tag(const char *t) { return Raw(t, 4); }
  size_t size() const { return b.size(); }
  std::string str() const { return std::string(b.begin(), b.end()); }
};

// A style as the tests think of it; each version's block is written from it.
struct StyleFields {
  uint16_t lineKind = 0;
  float width = 0;
  float dash[6] = {20, 4, 4, 4, 4, 4};
  uint32_t lineRgb = 0;
  uint16_t cap = 2;
  uint16_t join = 2;        // as stored (the reader adds 3)
  float miter = 2;
  int32_t fillKind = 0;     // current coding (forms 4 on)
  uint16_t oldFill = 0;     // old coding (forms A, B, 2, 3)
  uint16_t rule = 0;
  uint16_t stops = 1;
  uint32_t stopWord[32] = {};  // RGB, attribute in the high byte
  uint16_t pos[32] = {};
  uint16_t steps = 0;
  int16_t cx = 50, cy = 50, angle = 0;
  float box[4] = {};
  float p0[2] = {};
  float corners[8] = {};
};

// A solid fill of one RGB colour with an optional hairline in every version.
StyleFields SolidStyle(uint32_t fillRgb, bool hairline, uint32_t lineRgb = 0);

Bytes StyleBlock(int version, const StyleFields &s);

struct PathPoint {
  uint16_t mode;
  float x, y;
};
std::vector<PathPoint> RectPath(float x0, float y0, float x1, float y1);

// Object data records.
Bytes PathData(int version, int type, const StyleFields &style, const std::vector<PathPoint> &points, bool closed,
               const float *tile = nullptr);
Bytes BitmapData(int version, const std::vector<uint8_t> &bmp, const float *corners, uint16_t kindWord = 1,
                 int16_t colorSpace = 255);
Bytes MetafileData(int version, const std::vector<uint8_t> &emf, float x0, float y0, float x1, float y1);

// A text record as the tests think of it (defaults of a new record).
struct TextFields {
  std::string text;
  std::string font;
  float originX = 0, originY = 0;
  float charWidth = 50, charHeight = 50;
  uint16_t wrap = 1;                    // zm60 on
  float frame[4] = {0, 0, 100, 100};    // zm60 on
  uint16_t proportional = 1;
  float letterSpacing = 0, spaceWidth = 100, lineSpacing = 10;
  uint16_t vertical = 0;
  float slant = 0;
  uint16_t layoutFlags = 0x20;
  StyleFields style;
};

// A numbered group: kind 0 numbered, 1 a list of texts.
struct GroupFields {
  int32_t kind = 0;
  std::string prefix, suffix;
  int32_t start = 1, step = 1, fill = 0, width = 0;
  std::vector<std::string> list;
};

// A text object's data (type 11): header, style block, text. zm60 on
// stores the buffer (text and its zero) and its size; older layouts the
// text and its length.
Bytes TextData(int version, const TextFields &text);
// A numbered group's data (type 13, zm60 on).
Bytes TextGroupData(int version, const TextFields &text, const GroupFields &group);

// A 24-bit BMP file image; pixels are RGB, rows top first.
std::vector<uint8_t> MakeBmp(int width, int height, const std::vector<uint32_t> &rgb);
// An enhanced metafile of one filled rectangle over its whole frame.
std::vector<uint8_t> MakeEmf(uint32_t rgb);

struct ZmrWriter {
  int version;
  Bytes chunks;
  explicit ZmrWriter(int v) : version(v) {}

  // drawn: one entry per layer, true when drawn.
  ZmrWriter &Document(const std::vector<bool> &drawn, float x = 0, float y = 0, float w = 210, float h = 297);
  ZmrWriter &Preview(int16_t w, int16_t h, const std::vector<uint32_t> &pixels);
  // parentOrCount: the parent id (zm60 on) or the count of children (zm40 to zm51).
  ZmrWriter &Object(int type, const Bytes &data, int32_t id = 1, int32_t parentOrCount = -10, int16_t layer = 0,
                    uint16_t flags = 3, uint32_t extension = 0);
  ZmrWriter &Chunk(const char *tag, const Bytes &data);
  std::string Finish(const char *magic = "ADVX") const;
};

#endif
