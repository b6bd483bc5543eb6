// Style records: the current 2792-byte record and the older stored layouts
// it is read from. Each stored layout is read into a wide line form and a
// wide fill form, which the conversion steps carry to the current layout:
//
//   form A / B -> line 4 + fill 3
//   line 3 -> 4 -> 5 -> 6 (current);  fill 2 -> 3 -> 4 -> 5 -> 6 (current)
//
// Colour words (low 24 bits RGB, high byte attribute) become colour entries
// with their CMYK computed through Tintra.
#include <math.h>

#include "tintra.h"
#include "zmrbind_internal.h"

namespace {

// The line in any stored form: forms 3 and 4 fill word, form 5 fills color. ToStyle copies color
// alone, so a word must pass through Line4To5 first.
struct LineForm {
  uint16_t kind = 0;
  float width = 0;
  float dash[6] = {};
  uint32_t word = 0;   // forms 3 and 4
  ZmrColor color{};    // forms 5 and 6
  uint16_t cap = 0;
  uint16_t join = 0;
  float miter = 0;
};

// box, cx, cy and angle are inputs to Fill3To4 and are not copied to ZmrStyle; from form 4 on, p0
// and corners are read from the block instead.
struct FillForm {
  int32_t kind = 0;
  uint16_t rule = 0;
  uint16_t stops = 0;
  uint32_t words[32] = {};  // forms 2 to 4
  ZmrColor colors[32] = {}; // forms 5 and 6
  uint16_t positions[32] = {};
  uint16_t steps = 0;
  int16_t cx = 0, cy = 0, angle = 0;  // forms 2 and 3
  float box[4] = {};
  float p0[2] = {};                   // forms 4 to 6
  float corners[8] = {};
};

// Reads fields in order from a stored block.
struct BlockReader {
  // No end is tracked: the block must hold the size ZmrStyleBlockSize gives for its version, and
  // one read too many or of the wrong width shifts every later field.
  const uint8_t *p;
  uint16_t U16() { uint16_t v = ZmrU16(p); p += 2; return v; }
  int16_t I16() { return (int16_t)U16(); }
  uint32_t U32() { uint32_t v = ZmrU32(p); p += 4; return v; }
  float F32() { float v = ZmrF32(p); p += 4; return v; }
  void Skip(size_t n) { p += n; }
  ZmrColor Color12() {
    ZmrColor c{};
    c.kind = U16();
    c.attribute = I16();
    c.rgb = U32();
    c.cmyk = U32();
    return c;
  }
};

const float kDefaultDash[6] = {20, 4, 4, 4, 4, 4};

// Old form A (8 stops) and B (32 stops) -> line 4 + fill 3.
void ReadOldForm(const uint8_t *block, bool formB, LineForm *line, FillForm *fill) {
  // Form A fills 8 of the 32 slots. The rest keep word 0 and position 0, and Fill4To5 turns those
  // words into entries for RGB 0 as well.
  BlockReader r{block};
  int n = formB ? 32 : 8;
  r.Skip(formB ? 2 : 6);
  line->kind = r.U16() == 1 ? 1 : 0;
  line->word = r.U32();
  line->width = 0;
  memcpy(line->dash, kDefaultDash, sizeof line->dash);
  line->cap = 2;
  line->join = 5;
  line->miter = 2.0f;
  int old = r.U16();
  fill->stops = r.U16();
  for (int i = 0; i < n; ++i) fill->words[i] = r.U32();
  for (int i = 0; i < n; ++i) fill->positions[i] = r.U16();
  fill->steps = r.U16();
  fill->cx = r.I16();
  fill->cy = r.I16();
  fill->angle = r.I16();
  for (float &v : fill->box) v = r.F32();
  fill->rule = 0;
  static const int16_t kAngles[4] = {0, -90, -45, 45};
  // Kinds 2 to 5 become kind 10 with a fixed angle that replaces the stored one: 3 gives -90
  // degrees. Kinds 6 and 7 become 13 and 17, which Fill3To4 maps on to 35 and 19.
  if (old >= 2 && old <= 5) {
    fill->kind = 10;
    fill->angle = kAngles[old - 2];
  } else if (old == 6) {
    fill->kind = 13;
  } else if (old == 7) {
    fill->kind = 17;
  } else {
    fill->kind = old;
  }
}

void ReadLine3(BlockReader &r, LineForm *line) {
  line->kind = r.U16();
  line->width = r.F32();
  // Three stored lengths make six, the second taking each odd slot: 20, 4, 8 becomes 20, 4, 8, 4,
  // 8, 4. Separate declarators read left to right; as arguments of one call their order would be
  // unspecified.
  float d0 = r.F32(), d1 = r.F32(), d2 = r.F32();
  const float dash[6] = {d0, d1, d2, d1, d2, d1};
  memcpy(line->dash, dash, sizeof dash);
  line->word = r.U32();
  line->cap = r.U16();
  line->join = r.U16();
  line->miter = r.F32();
}

// Line forms 4 (colour word) and 5 (12-byte colour entry).
void ReadLine45(BlockReader &r, bool entry, LineForm *line) {
  line->kind = r.U16();
  line->width = r.F32();
  for (float &d : line->dash) d = r.F32();
  if (entry)
    line->color = r.Color12();
  else
    line->word = r.U32();
  line->cap = r.U16();
  line->join = r.U16();
  line->miter = r.F32();
}

// Line 4 -> 5: the colour word becomes an entry; the join code moves down
// by 3 (u16 arithmetic; the reader adds 3 back).
void Line4To5(LineForm *line) {
  // The high byte of the line word is dropped here, whereas Fill4To5 keeps that of a fill word as
  // the attribute.
  line->color = ZmrColorFromRgb(line->word & 0xFFFFFF, 0);
  // The result may wrap: a stored 2 becomes 65535, and adding 3 in u16 arithmetic gives 2 again.
  line->join = (uint16_t)(line->join - 3);
}

// Fill forms 2 (no rule) and 3 (with rule): old kinds and percentages.
void ReadFill23(BlockReader &r, bool withRule, FillForm *fill) {
  int old = r.U16();
  fill->rule = withRule ? r.U16() : 0;
  fill->stops = r.U16();
  for (uint32_t &w : fill->words) w = r.U32();
  for (uint16_t &p : fill->positions) p = r.U16();
  fill->steps = r.U16();
  fill->cx = r.I16();
  fill->cy = r.I16();
  fill->angle = r.I16();
  for (float &v : fill->box) v = r.F32();
  fill->kind = old;
  // Form 2 has no rule field: old kind 3 means kind 1 with rule 1. In form 3 a kind 3 stays 3
  // here, and Fill3To4 turns it into 0.
  if (!withRule) fill->rule = old == 3 ? 1 : 0;  // fill 2 -> 3
  if (!withRule && old == 3) fill->kind = 1;
}

void ReadFill45(BlockReader &r, bool entries, FillForm *fill) {
  fill->kind = (int32_t)r.U32();
  fill->rule = r.U16();
  fill->stops = r.U16();
  for (int i = 0; i < 32; ++i) {
    // An entry takes 12 bytes against 4 for a word; 32 of them here and one in the line make the
    // 264 bytes between the 284 and 548 byte blocks.
    if (entries)
      fill->colors[i] = r.Color12();
    else
      fill->words[i] = r.U32();
  }
  for (uint16_t &p : fill->positions) p = r.U16();
  fill->steps = r.U16();
  fill->p0[0] = r.F32();
  fill->p0[1] = r.F32();
  for (float &v : fill->corners) v = r.F32();
}

// Fill 3 -> 4: old gradient kinds to the current coding and the gradient
// points from the box, centre percentages and angle.
void Fill3To4(FillForm *fill) {
  int old = fill->kind;
  bool a = false, b = false;
  if (old == 1 || old == 2) {
    fill->kind = old;
  } else if (old < 10) {
    fill->kind = 0;
  } else {
    // Kinds 11 to 14 become 35 and 15 to 18 become 19; within each four, m picks the corner rule
    // below. Kind 13 gives m = 2, so only b is set and the corners are the box itself.
    fill->kind = old == 10 ? 3 : old <= 14 ? 35 : old <= 18 ? 19 : 3;
    int m = (old - 11) % 4;
    a = m == 1 || m == 3;
    b = m == 2 || m == 3;
  }
  double x0 = fill->box[0], y0 = fill->box[1], x1 = fill->box[2], y1 = fill->box[3];
  // Only kind 3 passes, as 19 and 35 have a nonzero high hex digit. The box is turned by -theta
  // about (x0, y0), bounded there, and the bounds are turned back; the gradient runs between the
  // middles of their left and right sides. For a box 0, 0, 100, 50 at -90 degrees, p0 is (50, 50)
  // and the first corner (50, 0).
  if ((fill->kind & 0xF) == 3 && (fill->kind & 0xF0) == 0) {
    double theta = fill->angle * 3.1415926535 / 180;
    double xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    double mx0 = 0, my0 = 0, mx1 = 0, my1 = 0;
    for (int i = 0; i < 4; ++i) {
      ZmrTurn(x0, y0, -theta, &xs[i], &ys[i]);
      if (i == 0 || xs[i] < mx0) mx0 = xs[i];
      if (i == 0 || xs[i] > mx1) mx1 = xs[i];
      if (i == 0 || ys[i] < my0) my0 = ys[i];
      if (i == 0 || ys[i] > my1) my1 = ys[i];
    }
    double qx[4] = {mx0, mx1, mx1, mx0}, qy[4] = {my0, my0, my1, my1};
    for (int i = 0; i < 4; ++i) ZmrTurn(x0, y0, theta, &qx[i], &qy[i]);
    fill->p0[0] = (float)((qx[0] + qx[3]) / 2);
    fill->p0[1] = (float)((qy[0] + qy[3]) / 2);
    const float c[8] = {(float)((qx[1] + qx[2]) / 2), (float)((qy[1] + qy[2]) / 2), (float)x0, (float)y1,
                        (float)x1, (float)y1, (float)x1, (float)y0};
    memcpy(fill->corners, c, sizeof c);
    return;
  }
  double cx = fill->cx, cy = fill->cy;
  // The centre must be taken before the branches below move the box edges: cx = 30 on a box from 0
  // to 100 gives 30.
  fill->p0[0] = (float)(((100 - cx) * x0 + cx * x1) / 100);
  fill->p0[1] = (float)(((100 - cy) * y0 + cy * y1) / 100);
  double w = x1 - x0, h = y1 - y0;
  if (!a && !b) {
    // The shorter side grows about its middle until the box is square: 100 by 60 gives v = 20 and
    // becomes 100 by 100.
    double v = fabs(w - h) / 2;
    if (w > h) {
      y0 -= v;
      y1 += v;
    } else {
      x0 -= v;
      x1 += v;
    }
  } else if (a && !b) {
    // The radius reaches the edge farthest from the centre. On a box 0, 0, 100, 50 with cx = 30
    // and cy = 50, ra is 70 and rc 25, so r is 70 and x runs from -40 to 100. x1 is built on the
    // x0 just moved.
    double ra = w * (cx < 51 ? 100 - cx : cx) / 100;
    double rc = h * (cy < 51 ? 100 - cy : cy) / 100;
    double r = ra > rc ? ra : rc;
    x0 = x0 + w * cx / 100 - r;
    x1 = x0 + 2 * r;
    y0 = y0 + h * cy / 100 - r;
    y1 = y0 + 2 * r;
  } else if (a && b) {
    // The edge nearer the centre is pushed out until the centre is the middle: width 100 and cx =
    // 30 put x0 at x1 - 140, while cx = 50 leaves it in place.
    if (cx < 51)
      x0 = x1 - w * (100 - cx) / 50;
    else
      x1 = x0 + w * cx / 50;
    if (cy < 51)
      y0 = y1 - h * (100 - cy) / 50;
    else
      y1 = y0 + h * cy / 50;
  }
  const float c[8] = {(float)x0, (float)y0, (float)x0, (float)y1, (float)x1, (float)y1, (float)x1, (float)y0};
  memcpy(fill->corners, c, sizeof c);
}

void Fill4To5(FillForm *fill) {
  for (int i = 0; i < 32; ++i)
    fill->colors[i] = ZmrColorFromRgb(fill->words[i] & 0xFFFFFF, (int16_t)(fill->words[i] >> 24));
}

void ToStyle(const LineForm &line, const FillForm &fill, ZmrStyle *style) {
  memset(style, 0, sizeof *style);
  style->lineKind = line.kind;
  style->lineWidth = line.width;
  memcpy(style->dash, line.dash, sizeof style->dash);
  // Entries are full colours already, with an empty name and trailing words 0.
  style->lineColor = line.color;
  style->cap = line.cap;
  style->join = line.join;
  style->miterLimit = line.miter;
  style->fillKind = fill.kind;
  style->fillRule = fill.rule;
  style->stopCount = fill.stops;
  memcpy(style->colors, fill.colors, sizeof style->colors);
  memcpy(style->positions, fill.positions, sizeof style->positions);
  style->steps = fill.steps;
  memcpy(style->p0, fill.p0, sizeof style->p0);
  memcpy(style->corners, fill.corners, sizeof style->corners);
}

// Integer division cuts the fraction, so this and FromPercent are not exact inverses: 128 becomes
// 50 percent, which comes back as 127.
uint32_t PercentByte(uint32_t byte) { return byte * 100 / 255; }
int FromPercent(uint32_t byte) { return byte > 100 ? 255 : (int)(byte * 255 / 100); }

}  // namespace

void ZmrTurn(double cx, double cy, double a, double *x, double *y) {
  double dx = *x - cx, dy = *y - cy;
  *x = cx + dx * cos(a) - dy * sin(a);
  *y = cy + dx * sin(a) + dy * cos(a);
}

ZmrColor ZmrColorFromRgb(uint32_t rgb, int16_t attribute) {
  ZmrColor c{};
  c.kind = 0;
  c.attribute = attribute;
  c.rgb = rgb & 0xFFFFFF;
  uint32_t cmyk = jColorRGBtoCMYK(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
  c.cmyk = PercentByte(cmyk >> 24) << 24 | PercentByte((cmyk >> 16) & 0xFF) << 16 |
           PercentByte((cmyk >> 8) & 0xFF) << 8 | PercentByte(cmyk & 0xFF);
  return c;
}

ZmrColor ZmrColorFromCmykPercent(uint32_t cmyk) {
  ZmrColor c{};
  c.kind = 1;
  c.cmyk = cmyk;
  c.rgb = jColorCMYKtoRGB(FromPercent(cmyk >> 24), FromPercent((cmyk >> 16) & 0xFF), FromPercent((cmyk >> 8) & 0xFF),
                          FromPercent(cmyk & 0xFF));
  return c;
}

void ZmrDeviceColor(const ZmrColor &color, int32_t *space, uint32_t *value) {
  if (color.kind == 0) {
    *space = RENDCOL_RGB;
    *value = color.rgb;
  } else if (color.kind == 2) {
    *space = RENDCOL_CMYK;
    *value = color.cmyk;
  } else {
    uint32_t v = color.cmyk;
    *space = RENDCOL_CMYK;
    *value = ((v >> 24) * 255 / 100) << 24 | (((v >> 16) & 0xFF) * 255 / 100) << 16 |
             (((v >> 8) & 0xFF) * 255 / 100) << 8 | ((v & 0xFF) * 255 / 100);
  }
}

size_t ZmrStyleBlockSize(int version) {
  // The sizes are the sums of what the readers take: version 3 has 30 line bytes and 220 fill
  // bytes, 250 in all. A version outside the table gives 0.
  static const size_t kSizes[kZmrVersionCount] = {88, 88, 228, 250, 264, 284, 548, 548, 548, 2792, 2792, 2792};
  return version >= 0 && version < kZmrVersionCount ? kSizes[version] : 0;
}

void ZmrStyleFromBlock(int version, const uint8_t *block, ZmrStyle *style) {
  // From version 9 the stored bytes are the in-memory record itself, so the layout of ZmrStyle
  // must stay that of the file.
  if (version >= 9) {
    memcpy(style, block, sizeof *style);
    return;
  }
  LineForm line;
  FillForm fill;
  BlockReader r{block};
  switch (version) {
    case 0:
    case 1:
    case 2:
      ReadOldForm(block, version == 2, &line, &fill);
      break;
    case 3:
      ReadLine3(r, &line);
      ReadFill23(r, false, &fill);
      break;
    case 4:
      ReadLine45(r, false, &line);
      ReadFill23(r, true, &fill);
      break;
    case 5:
      ReadLine45(r, false, &line);
      ReadFill45(r, false, &fill);
      break;
    default:
      ReadLine45(r, true, &line);
      ReadFill45(r, true, &fill);
      break;
  }
  // Version 5 stores p0 and corners, so it needs new colours but no points; versions 6 to 8 hold
  // colour entries and go straight to ToStyle.
  if (version <= 5) Line4To5(&line);
  if (version <= 4) Fill3To4(&fill);
  if (version <= 5) Fill4To5(&fill);
  ToStyle(line, fill, style);
}
