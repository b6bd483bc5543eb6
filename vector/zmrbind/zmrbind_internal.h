// Inside Zmrbind: the file images of the drawing file's records, the
// object tree that one drawing call reads, and the operations the exports
// are built from. Every record read from a file is parsed by offset from a
// bounded byte span; nothing is read past the chunk that holds it.
#ifndef ZMRBIND_INTERNAL_H
#define ZMRBIND_INTERNAL_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "device.h"
#include "lineova.h"
#include "zmrbind.h"

// ---------------------------------------------------------------------
// Byte spans: little-endian reads that fail instead of running past the end
// ---------------------------------------------------------------------

struct ZmrSpan {
  const uint8_t *data = nullptr;
  size_t size = 0;
  size_t pos = 0;

  ZmrSpan() = default;
  ZmrSpan(const uint8_t *d, size_t n) : data(d), size(n) {}
  size_t Left() const { return size - pos; }
  bool Skip(size_t n) {
    if (n > Left()) return false;
    pos += n;
    return true;
  }
  bool Bytes(void *out, size_t n) {
    if (n > Left()) return false;
    memcpy(out, data + pos, n);
    pos += n;
    return true;
  }
  // A sub-span of n bytes from here, moved past.
  bool Take(size_t n, ZmrSpan *out) {
    if (n > Left()) return false;
    *out = ZmrSpan(data + pos, n);
    pos += n;
    return true;
  }
  template <typename T>
  bool Get(T *out) {
    return Bytes(out, sizeof(T));
  }
};

// Fixed-offset reads of a record already known to be long enough.
inline uint16_t ZmrU16(const uint8_t *p) { return (uint16_t)(p[0] | p[1] << 8); }
inline uint32_t ZmrU32(const uint8_t *p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
inline float ZmrF32(const uint8_t *p) {
  float f;
  memcpy(&f, p, 4);
  return f;
}

// ---------------------------------------------------------------------
// Container
// ---------------------------------------------------------------------

enum ZmrVersion { kZmrVersionCount = 12 };

// Why a read stopped; kZmrOk when it did not.
enum ZmrError {
  kZmrOk = 0,
  kZmrNoFile,          // missing or unreadable
  kZmrNotContainer,    // header, length or version digits wrong
  kZmrNoVersion,       // an object before the document chunk, or no document chunk
  kZmrObjectHeader,    // short object header or extension past its chunk
  kZmrObjectData,      // a record, count or length that does not fit its chunk
  kZmrObjectType,      // an object type that the file's layout cannot hold
  kZmrParent,          // a parent id that names no earlier object
  kZmrNesting,         // objects nested deeper than kZmrMaxDepth
  kZmrChunk,           // a chunk length that cannot be read
  kZmrMemory
};

// Deepest nesting of objects read: the drawing walk recurses per level.
const int kZmrMaxDepth = 256;

// The whole file in memory; reads are bounded by its size.
struct ZmrFile {
  std::vector<uint8_t> bytes;
  ZmrSpan All() const { return ZmrSpan(bytes.data(), bytes.size()); }
};

// Reads the file whole; kZmrOk, kZmrNoFile or kZmrNotContainer.
ZmrError ZmrLoadFile(const char *path, ZmrFile *file);
// The container test on bytes in memory.
bool ZmrIsValidContainer(const uint8_t *data, size_t size);
// Version index of a four-character tag, -1 when it is none.
int ZmrVersionIndex(const uint8_t *tag);

// One chunk of the walk; data is clipped to the end of the file.
struct ZmrChunk {
  uint8_t tag[4];
  uint32_t length;
  ZmrSpan data;
};
// Walks chunks from offset 12; the callback returns false to stop. Returns
// kZmrChunk when a tag is followed by a short length field.
template <typename F>
ZmrError ZmrWalkChunks(const ZmrFile &file, F onChunk) {
  size_t pos = 12;
  const size_t size = file.bytes.size();
  while (size >= pos && size - pos >= 4) {
    ZmrChunk chunk;
    memcpy(chunk.tag, &file.bytes[pos], 4);
    pos += 4;
    if (size - pos < 4) return kZmrChunk;
    chunk.length = ZmrU32(&file.bytes[pos]);
    pos += 4;
    size_t have = size - pos < chunk.length ? size - pos : chunk.length;
    chunk.data = ZmrSpan(&file.bytes[pos], have);
    if (!onChunk(chunk)) return kZmrOk;
    if (chunk.length > size - pos) break;
    pos += chunk.length;
  }
  return kZmrOk;
}

// ---------------------------------------------------------------------
// Style record (2792 bytes) and colour entry (80 bytes), as in memory and
// as stored by the current layout
// ---------------------------------------------------------------------

#pragma pack(push, 1)
struct ZmrColor {
  uint16_t kind;        // 0 RGB, 1 CMYK percent, 2 CMYK 0..255
  int16_t attribute;
  uint32_t rgb;         // R | G << 8 | B << 16
  uint32_t cmyk;        // C << 24 | M << 16 | Y << 8 | K
  char name[64];
  uint16_t spare[2];
};

struct ZmrStyle {
  // line part, 118 bytes
  uint16_t lineKind;    // 0 none, 1 solid, 2..4 dashed, 10 object hidden
  float lineWidth;
  float dash[6];
  ZmrColor lineColor;
  uint16_t cap;
  uint16_t join;
  float miterLimit;
  // fill part, 2674 bytes
  int32_t fillKind;     // bits 0..3: 0 none, 1 solid, 2 mask, 3 gradient; bits 4..7 gradient shape
  uint16_t fillRule;    // 1 alternate, else winding
  uint16_t stopCount;
  ZmrColor colors[32];
  uint16_t positions[32];
  uint16_t steps;
  float p0[2];
  float corners[8];     // P1..P4
};
#pragma pack(pop)
static_assert(sizeof(ZmrColor) == 80, "ZmrColor is 80 bytes");
static_assert(sizeof(ZmrStyle) == 2792, "ZmrStyle is 2792 bytes");
static_assert(offsetof(ZmrStyle, lineColor) == 30 && offsetof(ZmrStyle, cap) == 110 &&
                  offsetof(ZmrStyle, miterLimit) == 114 && offsetof(ZmrStyle, fillKind) == 118 &&
                  offsetof(ZmrStyle, colors) == 126 && offsetof(ZmrStyle, positions) == 2686 &&
                  offsetof(ZmrStyle, steps) == 2750 && offsetof(ZmrStyle, p0) == 2752 &&
                  offsetof(ZmrStyle, corners) == 2760,
              "ZmrStyle field offsets");

// Stored size of the style block of a version index (0..11).
size_t ZmrStyleBlockSize(int version);
// Reads the stored block of the version into the current record. The
// span must hold ZmrStyleBlockSize(version) bytes.
void ZmrStyleFromBlock(int version, const uint8_t *block, ZmrStyle *style);
// Colour built from RGB (CMYK percent through Tintra) and from CMYK
// percent (RGB through Tintra).
ZmrColor ZmrColorFromRgb(uint32_t rgb, int16_t attribute);
ZmrColor ZmrColorFromCmykPercent(uint32_t cmyk);
// Colour-space code (255 RGB, 254 CMYK) and value handed to the device.
void ZmrDeviceColor(const ZmrColor &color, int32_t *space, uint32_t *value);

// ---------------------------------------------------------------------
// Object tree
// ---------------------------------------------------------------------

enum ZmrObjectType {
  kZmrPath = 1,
  kZmrShapePath = 2,
  kZmrBitmap = 3,
  kZmrMetafile = 4,
  kZmrMetafileAlt = 5,
  kZmrTiledPath = 6,
  kZmrSolid = 9,
  kZmrText = 11,
  kZmrGroup = 12,
  kZmrTextGroup = 13
};

struct ZmrPointF {
  float x, y;
};

struct ZmrBitmapData {
  uint8_t kind;               // 2: 32-bit pixels with a fourth channel
  uint8_t level;              // used with kind 2
  ZmrPointF corners[4];
  int16_t colorSpace = RENDCOL_RGB;
  std::vector<uint8_t> image; // one BMP file image or two back to back
};

struct ZmrMetafileData {
  ZmrPointF corners[4];
  std::vector<uint8_t> image;
};

struct ZmrFace {
  uint16_t kind;
  uint32_t rgb;
  std::vector<int32_t> indices;  // -1 between loops
};

struct ZmrSolid {
  uint16_t drawKind;          // 2 shaded faces, else edges
  uint16_t projection;        // 1 parallel, else central
  std::vector<float> vertices;  // x, y, z
  std::vector<int32_t> edges;   // pairs of vertex indices
  std::vector<ZmrFace> faces;
  float eye[3];
  float light[3];
};

// ---------------------------------------------------------------------
// Text records (zmrbind_text.h has their operations)
// ---------------------------------------------------------------------

// Layout flags of a text record.
enum ZmrTextLayoutFlags : uint16_t {
  kZmrLineAlignMask = 0x000F,   // line layout: 0 none, 1 stretch, 2..5 scale to the box
  kZmrFrameLineMask = 0x00F0,   // frame layout: 0x10 stretch, 0x20 start, 0x30 centre, 0x40 end, 0x50 spread
  kZmrFrameBlockMask = 0x0F00,  // frame layout: 0x100 stretch, 0x200 centre, 0x300 end, 0x400 spread
  kZmrTextFit = 0x1000,
  kZmrTextKeepProportions = 0x2000
};

// The text record in memory (the stored 2890-byte layout less its buffer
// reference): text bytes are code page 932, without the terminating zero.
struct ZmrText {
  std::string text;
  char fontName[32] = {};
  float originX = 0, originY = 0;
  float charWidth = 50, charHeight = 50;   // mm
  uint16_t wrap = 1;
  float frame[4] = {0, 0, 100, 100};       // x0, y0, x1, y1
  uint16_t proportional = 1;
  float letterSpacing = 0;                 // percent
  float spaceWidth = 100;                  // full-width space, percent of the cell
  float lineSpacing = 10;                  // percent
  uint16_t vertical = 0;
  float slant = 0;                         // degrees
  uint16_t layoutFlags = 0x20;
  ZmrStyle style;                          // style of the glyphs
};

// Kept by each glyph object while its text is laid out.
struct ZmrGlyphRecord {
  int32_t code = 0;
  uint16_t vertical = 0;
  float x = 0, y = 0;           // the glyph's cell position
  float w = 0, h = 0;           // cell width and height, mm
  float letterSpacing = 0;      // percent
  float lineSpacing = 0;        // percent
};

// A numbered text group: the template text lives in the node's text.
struct ZmrTextGroup {
  int32_t kind = 0;             // 0 numbered, 1 list of texts
  std::string prefix, suffix;
  int32_t start = 0, step = 0, fill = 0, width = 0;
  std::vector<std::string> list;
};

struct ZmrNode {
  uint16_t flags = 0;
  uint16_t type = 0;
  int16_t layer = 0;
  int32_t id = -1;
  float box[4] = {0, 0, 0, 0};
  int depth = 0;
  ZmrNode *parent = nullptr;
  std::vector<std::unique_ptr<ZmrNode>> children;  // in file order

  VectPath *path = nullptr;                   // types 1, 2, 6
  std::unique_ptr<ZmrStyle> style;            // types 1, 2, 6
  bool hasTile = false;
  float tile[16] = {};                        // type 6: T0..T7
  std::unique_ptr<ZmrBitmapData> bitmap;
  std::unique_ptr<ZmrMetafileData> metafile;
  std::unique_ptr<ZmrSolid> solid;
  std::unique_ptr<ZmrText> text;              // type 11; type 13: its template
  std::unique_ptr<ZmrTextGroup> group;        // type 13
  std::unique_ptr<ZmrGlyphRecord> glyph;      // a glyph while its text is laid out

  ZmrNode() = default;
  ZmrNode(const ZmrNode &) = delete;
  ZmrNode &operator=(const ZmrNode &) = delete;
  ~ZmrNode() {
    if (path) jVectClose(path);
  }
};

struct ZmrTree {
  int version = -1;
  std::vector<uint16_t> layerFlags;   // one per layer; bit 3: drawn
  ZmrNode root;
  int textGroups = 0;
};

// Reads every object of the file into the tree.
ZmrError ZmrReadTree(const ZmrFile &file, ZmrTree *tree);
// Reads one object chunk into a node (header and data).
ZmrError ZmrReadObject(int version, ZmrSpan chunk, ZmrNode *node, int32_t *parentRef);

// ---------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------

struct ZmrDraw {
  HGDC gdc;
  ZmrMatrix m;
  ZmrFontSettings *fonts;
  ZmrTree *tree;

  ZmrPointF Map(float x, float y) const {
    return {m.a * x + m.b * y + m.e, m.c * x + m.d * y + m.f};
  }
};

// 1 when the tree has a top-level object.
int ZmrDrawTree(ZmrDraw &draw);
// A path object whose style makes it a clip mask.
bool ZmrIsMask(const ZmrNode &node);
// Emits a path's segments (inside a begun device path).
void ZmrEmitPath(const ZmrDraw &draw, const VectPath *path);
// A cubic of the library's form (stored controls) from the current point
// p0, handed to the device as a standard cubic.
void ZmrEmitCubic(const ZmrDraw &draw, ZmrPointF p0, ZmrPointF c1, ZmrPointF c2, ZmrPointF end);
int ZmrDrawPathObject(const ZmrDraw &draw, VectPath *path, const ZmrStyle &style);
void ZmrSetMask(const ZmrDraw &draw, VectPath *path, const ZmrStyle &style);
void ZmrSetHairline(const ZmrDraw &draw, const ZmrColor &color);
// A pen of one width with the hairline cap, round join, no dashes.
void ZmrSetPlainPen(HGDC gdc, float width, float miterLimit);
// Turns (x, y) about (cx, cy) by angle a (radians).
void ZmrTurn(double cx, double cy, double a, double *x, double *y);
int ZmrDrawBitmap(const ZmrDraw &draw, const ZmrBitmapData &bitmap);
int ZmrDrawMetafile(const ZmrDraw &draw, const ZmrMetafileData &metafile);
// Resolution in dots per inch at which a w x h mm metafile is rasterised.
int ZmrRasterDpi(double w, double h);

// Gradients and tiled paths.
void ZmrDrawGradient(const ZmrDraw &draw, VectPath *path, const ZmrStyle &style);
int ZmrDrawTiledPath(const ZmrDraw &draw, const VectPath *path, const ZmrStyle &style, const float *tile);
// Band colour of a gradient at t percent.
ZmrColor ZmrGradientColor(const ZmrStyle &style, double t);
// Shape primitives: pen mode 1 strokes, fill mode 1 fills, 2 clips.
void ZmrPolygon(const ZmrDraw &draw, const ZmrPointF *points, int n, const ZmrColor *pen, const ZmrColor *fill,
                int penMode, int fillMode);
void ZmrRoundPolygon(const ZmrDraw &draw, const ZmrPointF *points, int n, const ZmrColor *fill);
void ZmrSector(const ZmrDraw &draw, const float *square, ZmrPointF a, ZmrPointF p, ZmrPointF b,
               const ZmrColor *fill);

// Three-dimensional objects.
int ZmrDrawSolid(const ZmrDraw &draw, const ZmrSolid &solid);

#endif
