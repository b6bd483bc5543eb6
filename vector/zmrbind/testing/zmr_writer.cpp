/*
 * Builds drawing files for the tests from the inside out. A style block goes into an object's data
 * record, the record gets an object header and becomes a chunk, and ZmrWriter gathers chunks in
 * call order until Finish puts the container header before them. The version index picks the
 * layout at each level, so the record functions and the writer must be given the same one. The BMP
 * and EMF helpers make complete images in memory, whose bytes the bitmap and metafile records then
 * embed.
 */
#include "zmr_writer.h"

#include <windows.h>

#include "bmp_mem.h"
#include "zmrbind_internal.h"

const char *const kZmrTags[12] = {"zm40", "zm41", "zm42", "zm50", "zm51", "zm60",
                                  "zm61", "zm62", "zm63", "zm64", "zm65", "zm66"};

StyleFields SolidStyle(uint32_t fillRgb, bool hairline, uint32_t lineRgb) {
  StyleFields s;
  s.lineKind = hairline ? 1 : 0;
  s.lineRgb = lineRgb;
  // Both codings get kind 1, which ReadOldForm and Fill3To4 leave at 1, so the fill comes out the
  // same from every layout.
  s.fillKind = 1;
  s.oldFill = 1;
  s.stops = 2;
  s.stopWord[0] = fillRgb;
  s.stopWord[1] = fillRgb;
  s.pos[1] = 100;
  s.steps = 10;
  return s;
}

namespace {

void Color12(Bytes &out, uint32_t word) {
  ZmrColor c = ZmrColorFromRgb(word & 0xFFFFFF, (int16_t)(word >> 24));
  out.U16(c.kind).U16((uint16_t)c.attribute).U32(c.rgb).U32(c.cmyk);
}

void OldForm(Bytes &out, const StyleFields &s, bool formB) {
  // Form A has room for 8 stops, so later ones in s are not written; its block comes to 88 bytes,
  // that of form B to 228.
  int n = formB ? 32 : 8;
  out.Zeros(formB ? 2 : 6).U16(s.lineKind == 1 ? 1 : 0).U32(s.lineRgb).U16(s.oldFill).U16(s.stops);
  for (int i = 0; i < n; ++i) out.U32(s.stopWord[i]);
  for (int i = 0; i < n; ++i) out.U16(s.pos[i]);
  out.U16(s.steps).U16((uint16_t)s.cx).U16((uint16_t)s.cy).U16((uint16_t)s.angle);
  for (float v : s.box) out.F32(v);
}

void LineHead(Bytes &out, const StyleFields &s) { out.U16(s.lineKind).F32(s.width); }
void LineTail(Bytes &out, const StyleFields &s) { out.U16(s.cap).U16(s.join).F32(s.miter); }

void FillOld(Bytes &out, const StyleFields &s, bool withRule) {
  out.U16(s.oldFill);
  // zm50 has no rule field; the reader derives the rule from old kind 3.
  if (withRule) out.U16(s.rule);
  out.U16(s.stops);
  for (uint32_t w : s.stopWord) out.U32(w);
  for (uint16_t p : s.pos) out.U16(p);
  out.U16(s.steps).U16((uint16_t)s.cx).U16((uint16_t)s.cy).U16((uint16_t)s.angle);
  for (float v : s.box) out.F32(v);
}

void FillNew(Bytes &out, const StyleFields &s, bool entries) {
  out.U32((uint32_t)s.fillKind).U16(s.rule).U16(s.stops);
  for (uint32_t w : s.stopWord) {
    if (entries)
      Color12(out, w);
    else
      out.U32(w);
  }
  for (uint16_t p : s.pos) out.U16(p);
  out.U16(s.steps).F32(s.p0[0]).F32(s.p0[1]);
  for (float v : s.corners) out.F32(v);
}

}  // namespace

Bytes StyleBlock(int version, const StyleFields &s) {
  Bytes out;
  switch (version) {
    case kZm40:
    case kZm41:
      OldForm(out, s, false);
      break;
    case kZm42:
      OldForm(out, s, true);
      break;
    case kZm50:
      LineHead(out, s);
      // Three of the six dash values are stored; ReadLine3 rebuilds the others from the second and
      // third.
      out.F32(s.dash[0]).F32(s.dash[1]).F32(s.dash[2]).U32(s.lineRgb);
      LineTail(out, s);
      FillOld(out, s, false);
      break;
    case kZm51:
    case kZm60:
      LineHead(out, s);
      for (float d : s.dash) out.F32(d);
      out.U32(s.lineRgb);
      LineTail(out, s);
      if (version == kZm51)
        FillOld(out, s, true);
      else
        FillNew(out, s, false);
      break;
    case kZm61:
    case kZm62:
    case kZm63:
      LineHead(out, s);
      for (float d : s.dash) out.F32(d);
      Color12(out, s.lineRgb);
      LineTail(out, s);
      FillNew(out, s, true);
      break;
    default: {
      // From zm64 on the block is the in-memory record itself, cleared first so that members not
      // set here are written as zeros.
      ZmrStyle z;
      memset(&z, 0, sizeof z);
      z.lineKind = s.lineKind;
      z.lineWidth = s.width;
      memcpy(z.dash, s.dash, sizeof z.dash);
      z.lineColor = ZmrColorFromRgb(s.lineRgb, 0);
      z.cap = s.cap;
      z.join = s.join;
      z.miterLimit = s.miter;
      z.fillKind = s.fillKind;
      z.fillRule = s.rule;
      z.stopCount = s.stops;
      for (int i = 0; i < 32; ++i) z.colors[i] = ZmrColorFromRgb(s.stopWord[i] & 0xFFFFFF, (int16_t)(s.stopWord[i] >> 24));
      memcpy(z.positions, s.pos, sizeof z.positions);
      z.steps = s.steps;
      memcpy(z.p0, s.p0, sizeof z.p0);
      memcpy(z.corners, s.corners, sizeof z.corners);
      out.Raw(&z, sizeof z);
      break;
    }
  }
  return out;
}

std::vector<PathPoint> RectPath(float x0, float y0, float x1, float y1) {
  // The fifth point repeats the first, so the outline returns to its start whether or not the path
  // is marked closed.
  return {{1, x0, y0}, {2, x1, y0}, {2, x1, y1}, {2, x0, y1}, {2, x0, y0}};
}

Bytes PathData(int version, int type, const StyleFields &style, const std::vector<PathPoint> &points, bool closed,
               const float *tile) {
  Bytes out;
  // In zm66 a rectangle of 5 points takes 16 + 2792 + 50 = 2858 bytes; types 2 and 6 add their own
  // block between style and points.
  out.Zeros(version <= kZm51 ? 4 : 8).U32((uint32_t)points.size()).U32(closed ? 1 : 0);
  out.Add(StyleBlock(version, style));
  if (type == 2) out.Zeros(version <= kZm51 ? 22 : version <= kZm62 ? 30 : 38);
  if (type == 6)
    for (int i = 0; i < 16; ++i) out.F32(tile ? tile[i] : 0);
  for (const PathPoint &p : points) out.U16(p.mode).F32(p.x).F32(p.y);
  return out;
}

Bytes BitmapData(int version, const std::vector<uint8_t> &bmp, const float *corners, uint16_t kindWord,
                 int16_t colorSpace) {
  Bytes out;
  // Up to zm51 there is no size field, so the image is whatever follows the 58 header bytes, and
  // kindWord and colorSpace go unused.
  if (version <= kZm51) {
    out.Zeros(26);
    for (int i = 0; i < 8; ++i) out.F32(corners[i]);
  } else {
    out.U16(kindWord);
    for (int i = 0; i < 8; ++i) out.F32(corners[i]);
    out.Zeros(4).U32((uint32_t)bmp.size());
    if (version >= kZm65) out.U16((uint16_t)colorSpace);
  }
  out.Raw(bmp.data(), bmp.size());
  return out;
}

Bytes MetafileData(int version, const std::vector<uint8_t> &emf, float x0, float y0, float x1, float y1) {
  Bytes out;
  if (version < kZm66) {
    out.Zeros(4).U32((uint32_t)emf.size()).F32(x0).F32(y0).F32(x1).F32(y1);
  } else {
    // zm66 puts 80 bytes before the image instead of 24: the four corners and then the rectangle
    // twice.
    out.Zeros(4).U32((uint32_t)emf.size());
    out.F32(x0).F32(y0).F32(x0).F32(y1).F32(x1).F32(y1).F32(x1).F32(y0);
    out.F32(x0).F32(y0).F32(x1).F32(y1).F32(x0).F32(y0).F32(x1).F32(y1).Zeros(8);
  }
  out.Raw(emf.data(), emf.size());
  return out;
}

Bytes TextData(int version, const TextFields &t) {
  Bytes out;
  char font[32] = {};
  // A name of 32 bytes or more fills the field with no terminating zero; a shorter one is padded
  // with zeros.
  memcpy(font, t.font.data(), t.font.size() < 32 ? t.font.size() : 32);
  bool old = version <= kZm51;
  // From zm60 on the size counts the zero byte added at the end: "abc" is 4 there and 3 before.
  out.Zeros(4).U32((uint32_t)(t.text.size() + (old ? 0 : 1))).Raw(font, 32);
  out.F32(t.originX).F32(t.originY).F32(t.charWidth).F32(t.charHeight);
  if (old) {
    out.U16(t.proportional).F32(t.letterSpacing).F32(t.spaceWidth).F32(t.lineSpacing).U16(t.vertical).Zeros(2);
    out.F32(t.slant).U16(t.layoutFlags);
  } else {
    out.U16(t.wrap);
    for (float f : t.frame) out.F32(f);
    out.U16(t.proportional).F32(t.letterSpacing).F32(t.spaceWidth).F32(t.lineSpacing).U16(t.vertical).Zeros(2);
    out.F32(t.slant).U16(t.layoutFlags);
  }
  out.Add(StyleBlock(version, t.style));
  out.Raw(t.text.data(), t.text.size());
  if (!old) out.Zeros(1);
  return out;
}

Bytes TextGroupData(int version, const TextFields &t, const GroupFields &g) {
  Bytes out;
  // The prefix and suffix lengths come ahead of the text record but their bytes follow it, so a
  // reader has to get past the text record to find them.
  out.U32((uint32_t)g.kind).Zeros(8).U32((uint32_t)g.prefix.size()).Zeros(4).U32((uint32_t)g.suffix.size()).Zeros(4);
  out.Add(TextData(version, t));
  out.Raw(g.prefix.data(), g.prefix.size()).Raw(g.suffix.data(), g.suffix.size());
  if (g.kind == 0) {
    out.U32((uint32_t)g.start).U32((uint32_t)g.step).U32((uint32_t)g.fill).U32((uint32_t)g.width);
  } else {
    out.U32((uint32_t)g.list.size()).Zeros(4);
    for (const std::string &entry : g.list) out.U32((uint32_t)entry.size()).Raw(entry.data(), entry.size());
  }
  return out;
}

std::vector<uint8_t> MakeBmp(int width, int height, const std::vector<uint32_t> &rgb) {
  uint32_t size = 0;
  void *block = BmpMemCreate(width, height, 24, &size);
  BmpMemDescription d;
  BmpMemDescribe(block, &d);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t c = rgb[(size_t)y * width + x];
      // The row is flipped: with height 2, input row 0 goes to y = 1.
      BmpMemSetPixel(d.bits, &d, x, height - 1 - y, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, 255);
    }
  std::vector<uint8_t> out((uint8_t *)block, (uint8_t *)block + size);
  BmpMemFree(block);
  return out;
}

std::vector<uint8_t> MakeEmf(uint32_t rgb) {
  RECT frame{0, 0, 1000, 1000};  // 0.01 mm units
  HDC dc = CreateEnhMetaFileA(nullptr, nullptr, &frame, nullptr);
  HBRUSH brush = CreateSolidBrush(rgb);
  HPEN pen = CreatePen(PS_SOLID, 1, rgb);
  SelectObject(dc, brush);
  SelectObject(dc, pen);
  // The frame is 1000 units of 0.01 mm, so 1 cm, and HORZSIZE is in millimetres: 1920 pixels over
  // 480 mm give 40. Multiplying before dividing keeps precision that integer division would lose.
  int w = GetDeviceCaps(dc, HORZRES) * 10 / GetDeviceCaps(dc, HORZSIZE) / 1;  // pixels per cm
  int h = GetDeviceCaps(dc, VERTRES) * 10 / GetDeviceCaps(dc, VERTSIZE) / 1;
  Rectangle(dc, 0, 0, w, h);
  HENHMETAFILE emf = CloseEnhMetaFile(dc);
  // Closing the metafile ends its device context, so the brush and pen are no longer selected and
  // can be deleted.
  DeleteObject(brush);
  DeleteObject(pen);
  UINT size = GetEnhMetaFileBits(emf, 0, nullptr);
  std::vector<uint8_t> out(size);
  GetEnhMetaFileBits(emf, size, out.data());
  DeleteEnhMetaFile(emf);
  return out;
}

ZmrWriter &ZmrWriter::Chunk(const char *tag, const Bytes &data) {
  // The length counts the data alone, not the 8 bytes of tag and length.
  chunks.Tag(tag).U32((uint32_t)data.size()).Add(data);
  return *this;
}

ZmrWriter &ZmrWriter::Document(const std::vector<bool> &drawn, float x, float y, float w, float h) {
  Bytes d;
  d.Zeros(16).F32(x).F32(y).F32(w).F32(h);
  // The 32 bytes written so far belong to a fixed header of 40, 44 or 42 bytes, so 8, 12 or 10
  // zeros remain.
  d.Zeros((version == kZm40 ? 40 : version <= kZm51 ? 44 : 42) - 32);
  if (version <= kZm51) {
    d.Zeros(4);
    // Up to zm51 the table has exactly 8 words: layers past the end of drawn get 1, and entries of
    // drawn from the ninth on are ignored.
    for (int i = 0; i < 8; ++i) d.U32(i < (int)drawn.size() && drawn[i] ? 3 : 1);
  } else {
    d.Zeros(4).U32((uint32_t)drawn.size()).Zeros(4);
    for (bool on : drawn) d.U16(on ? 3 : 1).Zeros(64);
  }
  return Chunk(kZmrTags[version], d);
}

ZmrWriter &ZmrWriter::Preview(int16_t w, int16_t h, const std::vector<uint32_t> &pixels) {
  Bytes d;
  d.U16((uint16_t)w).U16((uint16_t)h);
  for (uint32_t p : pixels) d.U32(p);
  return Chunk("PREV", d);
}

ZmrWriter &ZmrWriter::Object(int type, const Bytes &data, int32_t id, int32_t parentOrCount, int16_t layer,
                             uint16_t flags, uint32_t extension) {
  Bytes h;
  const float box[4] = {0, 0, 10, 10};
  if (version <= kZm51) {
    // This header has no id or extension, so those arguments go unused, and the default flags 3
    // are written as 1.
    h.U16(flags == 3 ? 1 : flags).U16(type).U16((uint16_t)layer).U32((uint32_t)parentOrCount).Zeros(8);
    for (float v : box) h.F32(v);
    if (version >= kZm50) h.Zeros(8);
  } else {
    h.U16(flags).U16(type).U16((uint16_t)layer).U32((uint32_t)id).Zeros(8);
    for (float v : box) h.F32(v);
    h.U32((uint32_t)parentOrCount);
    if (version >= kZm62) h.U32(extension).Zeros(extension);
  }
  h.Add(data);
  return Chunk("OBJC", h);
}

std::string ZmrWriter::Finish(const char *magic) const {
  Bytes out;
  // The length covers the version tag and the chunks, which makes it the file size less 8.
  out.Tag(magic).U32((uint32_t)(chunks.size() + 4)).Tag(kZmrTags[version]).Add(chunks);
  return out.str();
}
