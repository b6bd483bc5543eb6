// Stored style layouts read into the current record, and colours handed
// to the device.
#include <math.h>

#include <gtest/gtest.h>

#include "zmr_writer.h"
#include "zmrbind_internal.h"

namespace {

// The tests build stored style blocks from StyleFields, convert them and check the resulting
// ZmrStyle; the last test hands single colours to ZmrDeviceColor instead. Read is the common path:
// StyleBlock lays the fields out for a version, the block's length is compared with
// ZmrStyleBlockSize, and ZmrStyleFromBlock fills the returned record. A wrong length is recorded
// as a failure but does not stop the conversion. The version passed to both steps has to match,
// since it selects the layout.
ZmrStyle Read(int version, const StyleFields &fields) {
  Bytes block = StyleBlock(version, fields);
  EXPECT_EQ(ZmrStyleBlockSize(version), block.size());
  ZmrStyle style;
  ZmrStyleFromBlock(version, block.b.data(), &style);
  return style;
}

TEST(ZmrStyle, EveryLayoutGivesTheSameSolidStyle) {
  StyleFields fields = SolidStyle(0x2040C0, true, 0x102030);
  for (int v = kZm40; v <= kZm66; ++v) {
    SCOPED_TRACE(kZmrTags[v]);
    ZmrStyle s = Read(v, fields);
    EXPECT_EQ(1, s.lineKind);
    EXPECT_EQ(0.0f, s.lineWidth);
    EXPECT_EQ(0, s.lineColor.kind);
    EXPECT_EQ(0x102030u, s.lineColor.rgb);
    EXPECT_EQ(1, s.fillKind);
    EXPECT_EQ(0, s.colors[0].kind);
    EXPECT_EQ(0x2040C0u, s.colors[0].rgb);
    EXPECT_EQ(ZmrColorFromRgb(0x2040C0, 0).cmyk, s.colors[0].cmyk);
    EXPECT_EQ(2, s.stopCount);
    EXPECT_EQ(100, s.positions[1]);
  }
}

// Entries after the given lengths copy the value two places back: dash[3] takes the 2 of dash[1],
// dash[4] the 1 of dash[2], and dash[5] the 2 of dash[3].
TEST(ZmrStyle, ShortDashPatternsRepeatTheirLastTwoLengths) {
  StyleFields fields;
  fields.lineKind = 2;
  fields.dash[0] = 5, fields.dash[1] = 2, fields.dash[2] = 1;
  ZmrStyle s = Read(kZm50, fields);
  const float expected[6] = {5, 2, 1, 2, 1, 2};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(expected[i], s.dash[i]) << i;
}

TEST(ZmrStyle, JoinCodesComeBackUnchangedThroughTheConversion) {
  // The conversion lowers old join codes by 3; the path reader adds 3.
  StyleFields fields;
  fields.join = 4;
  EXPECT_EQ(1, Read(kZm60, fields).join);
  EXPECT_EQ(4, (uint16_t)(Read(kZm60, fields).join + 3));
  fields.join = 1;
  // Stored 1 stays 1 for kZm64 and kZm61, while kZm60 turns 4 into 1, so both ways of storing give
  // the same join.
  EXPECT_EQ(1, Read(kZm64, fields).join);
  EXPECT_EQ(4, Read(kZm61, fields).join + 3);
  // Old forms A and B always carry join 5, cap 2, miter 2.
  ZmrStyle a = Read(kZm40, fields);
  // This is the fixed join 5 lowered by 3; the 1 set in fields has no effect here.
  EXPECT_EQ(2, a.join);
  EXPECT_EQ(2, a.cap);
  EXPECT_EQ(2.0f, a.miterLimit);
}

TEST(ZmrStyle, OldGradientKindsMapToTheCurrentCoding) {
  const struct {
    uint16_t old;
    int32_t kind;
  } cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 35}, {7, 19}, {8, 0}, {12, 35}, {15, 19}, {20, 3}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.old);
    StyleFields fields;
    fields.oldFill = c.old;
    EXPECT_EQ(c.kind, Read(kZm41, fields).fillKind);
  }
}

TEST(ZmrStyle, LinearOldGradientRunsAlongItsAngle) {
  StyleFields fields;
  fields.oldFill = 4;  // linear at -45 degrees
  const float box[4] = {0, 0, 10, 10};
  memcpy(fields.box, box, sizeof box);
  ZmrStyle s = Read(kZm40, fields);
  EXPECT_EQ(3, s.fillKind);
  // p0 is the start and the first corner pair the end of the gradient line; atan2 gives radians,
  // hence the factor 180 / pi.
  double angle = atan2(s.corners[1] - s.p0[1], s.corners[0] - s.p0[0]) * 180 / 3.1415926535;
  EXPECT_NEAR(-45, angle, 1e-3);
  // P2..P4 are the box corners (x0, y1), (x1, y1), (x1, y0).
  const float corners[6] = {0, 10, 10, 10, 10, 0};
  // The offset of 2 skips the first corner pair, which holds the line's end and not a box corner.
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(corners[i], s.corners[2 + i]);
  // Angle 0: from the middle of the left side to the middle of the right.
  fields.oldFill = 2;
  s = Read(kZm42, fields);
  EXPECT_NEAR(0, s.p0[0], 1e-5);
  EXPECT_NEAR(5, s.p0[1], 1e-5);
  EXPECT_NEAR(10, s.corners[0], 1e-5);
  EXPECT_NEAR(5, s.corners[1], 1e-5);
}

// The corners run (x0, y0), (x0, y1), (x1, y1), (x1, y0). For kind 15 the centre is (10, 5) and
// half the longer side is 10, so y runs from -5 to 15.
TEST(ZmrStyle, OldShapedGradientsAdjustTheirBox) {
  const float box[4] = {0, 0, 20, 10};
  const struct {
    const char *name;
    int version;
    uint16_t old;
    // Centre in percent of the box's width and height: cx 25 of a width of 20 puts P0 at x = 5.
    int16_t cx, cy;
    int32_t kind;
    float corners[8];
  } cases[] = {
      // Square around the box centre.
      {"elliptic 15", kZm51, 15, 50, 50, 19, {0, -5, 0, 15, 20, 15, 20, -5}},
      // Box unchanged (old kind 6 becomes 13).
      {"rectangular 6", kZm40, 6, 50, 50, 35, {0, 0, 0, 10, 20, 10, 20, 0}},
      // Square around P0 reaching the farther sides: P0 (5, 5), r = 15.
      {"rectangular 12", kZm51, 12, 25, 50, 35, {-10, -10, -10, 20, 20, 20, 20, -10}},
      // Box mirrored so that P0 (5, 5) is its centre.
      {"rectangular 14", kZm50, 14, 25, 50, 35, {-10, 0, -10, 10, 20, 10, 20, 0}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    StyleFields fields;
    fields.oldFill = c.old;
    fields.cx = c.cx;
    fields.cy = c.cy;
    memcpy(fields.box, box, sizeof box);
    ZmrStyle s = Read(c.version, fields);
    EXPECT_EQ(c.kind, s.fillKind);
    EXPECT_FLOAT_EQ(20.0f * c.cx / 100, s.p0[0]);
    EXPECT_FLOAT_EQ(10.0f * c.cy / 100, s.p0[1]);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(c.corners[i], s.corners[i], 1e-4) << i;
  }
}

TEST(ZmrStyle, FillForm2KindThreeIsSolidWithTheAlternateRule) {
  StyleFields fields;
  fields.oldFill = 3;
  ZmrStyle s = Read(kZm50, fields);
  EXPECT_EQ(1, s.fillKind);
  EXPECT_EQ(1, s.fillRule);
}

TEST(ZmrStyle, ColourWordsKeepTheirAttribute) {
  StyleFields fields;
  fields.fillKind = 1;
  // The top byte, 0x01, is the attribute; the low three bytes are the colour.
  fields.stopWord[0] = 0x01123456;
  ZmrStyle s = Read(kZm60, fields);
  EXPECT_EQ(1, s.colors[0].attribute);
  EXPECT_EQ(0x123456u, s.colors[0].rgb);
}

TEST(ZmrStyle, ColoursHandedToTheDevice) {
  int32_t space;
  uint32_t value;
  ZmrColor c{};
  c.kind = 1;
  c.cmyk = 100u << 24 | 50u << 16;
  ZmrDeviceColor(c, &space, &value);
  EXPECT_EQ(254, space);
  // Percent is scaled to 0..255 and cut down: 50 * 255 / 100 = 127.5 becomes 127.
  EXPECT_EQ(255u << 24 | 127u << 16, value);
  // Kind 2 shares the space of kind 1, but its bytes pass through unscaled.
  c.kind = 2;
  c.cmyk = 0x01020304;
  ZmrDeviceColor(c, &space, &value);
  EXPECT_EQ(254, space);
  EXPECT_EQ(0x01020304u, value);
  c = ZmrColorFromRgb(0x00FF00, 0);
  ZmrDeviceColor(c, &space, &value);
  EXPECT_EQ(255, space);
  EXPECT_EQ(0x00FF00u, value);
  // Black in percent: every byte within 0..100.
  c = ZmrColorFromRgb(0, 0);
  for (int s = 0; s < 32; s += 8) EXPECT_LE((c.cmyk >> s) & 0xFF, 100u);
  ZmrColor back = ZmrColorFromCmykPercent(0);
  EXPECT_EQ(1, back.kind);
  // No ink in any of the four parts gives white.
  EXPECT_EQ(0xFFFFFFu, back.rgb);
}

}  // namespace
