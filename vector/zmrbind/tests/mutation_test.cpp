// Damaged files: every byte of small drawings damaged in turn. Each must
// fail cleanly or draw; none may crash.
#include <gtest/gtest.h>

#include "suite_testing.h"
#include "zmr_writer.h"
#include "zmrbind_internal.h"

namespace {

// In this layout a text names how many of the objects after it are its children, so the count of 1
// makes the path a child of the text while the bitmap stays at the top level. The preview gives
// the damage loop some preview bytes to hit as well.
std::string SmallOld() {
  const float corners[8] = {1, 1, 1, 5, 5, 5, 5, 1};
  StyleFields s = SolidStyle(0x0000FF, true);
  s.oldFill = 12;
  s.box[2] = s.box[3] = 8;
  ZmrWriter w(kZm42);
  w.Document({true}).Preview(2, 1, {0x010203, 0x040506});
  TextFields text;
  text.text = "Ab";
  text.font = "DejaVu Sans";
  w.Object(11, TextData(kZm42, text), 0, 1).Object(1, PathData(kZm42, 1, s, RectPath(0, 0, 8, 8), true));
  w.Object(3, BitmapData(kZm42, MakeBmp(1, 1, {0xFF}), corners));
  return w.Finish();
}

std::string SmallCurrent() {
  StyleFields mask = SolidStyle(0, false);
  mask.fillKind = 2;
  StyleFields gradient = SolidStyle(0, true);
  gradient.fillKind = 3;
  gradient.steps = 4;
  gradient.corners[0] = 8;
  const float tile[16] = {0, 0, 8, 0, 8, 8, 0, 8, 0, 0, 4, 0, 4, 4, 0, 4};
  // Points 21 and 22 describe a half circle from (0, 0) through (4, 4) to (8, 0), so centre (4, 0)
  // and radius 4. The 41 to 43 group is a curve leading back to the start.
  std::vector<PathPoint> arc = {{1, 0, 0}, {21, 4, 4}, {22, 8, 0}, {41, 8, 2}, {42, 4, 6}, {43, 0, 0}};
  Bytes solid;
  solid.U16(2).U16(0).Zeros(4).U32(3).Zeros(8).U32(1).Zeros(8).U32(1).Zeros(16);
  solid.F32(4).F32(4).F32(50).F32(0).F32(0).F32(1);
  for (float v : {0.f, 0.f, 0.f, 8.f, 0.f, 0.f, 0.f, 8.f, 0.f}) solid.F32(v);
  solid.U32(0).U32(2).U16(2).U32(3).Zeros(4).U32(0xFF).U32(0).U32(0).U32(1).U32(2);
  ZmrWriter w(kZm61);
  w.Document({true, true});
  w.Object(1, PathData(kZm61, 1, mask, RectPath(0, 0, 6, 6), true), 1);
  w.Object(1, PathData(kZm61, 1, gradient, arc, true), 2);
  w.Object(6, PathData(kZm61, 6, SolidStyle(0xFF00, false), RectPath(1, 1, 2, 2), true, tile), 3, 2, 1);
  w.Object(9, solid, 4);
  w.Object(4, MetafileData(kZm61, MakeEmf(0xFF), 0, 0, 4, 4), 5);
  return w.Finish();
}

// A numbered group and a listed one, each with a stored glyph.
std::string SmallGroups() {
  TextFields text;
  text.text = "N";
  text.font = "DejaVu Sans";
  text.charWidth = text.charHeight = 4;
  text.layoutFlags = 0x1320;
  text.frame[2] = text.frame[3] = 8;
  GroupFields numbered;
  numbered.prefix = "a";
  numbered.suffix = "b";
  numbered.fill = 1;
  numbered.width = 2;
  GroupFields listed;
  listed.kind = 1;
  listed.list = {"x", "yz"};
  Bytes glyph = PathData(kZm60, 2, SolidStyle(0, false), RectPath(0, 0, 2, 2), true);
  ZmrWriter w(kZm60);
  w.Document({true});
  w.Object(13, TextGroupData(kZm60, text, numbered), 1).Object(2, glyph, 2, 1);
  // The second group reuses the same text fields, so these changes must come after the first group
  // has been stored.
  text.vertical = 1;
  text.layoutFlags = 0;
  // Three levels deep: the text names group 3 as its parent and the glyph names text 4. Each
  // parent is written before its child because the reader looks up ids only among objects already
  // read.
  w.Object(13, TextGroupData(kZm60, text, listed), 3).Object(11, TextData(kZm60, text), 4, 3).Object(2, glyph, 5, 4);
  return w.Finish();
}

// Each byte is inverted; with both, also set to 0x7F (a length or count
// just below 2^31 where the byte is the high one).
void DamageEveryByte(const std::string &good, bool both, ZmrFontSettings *settings = nullptr) {
  TempDir dir;
  std::string path = dir / "m.zmr";
  HGDC gdc = jGdcOpen();
  jGdcSetup(gdc, 0.5, 0.5);
  std::vector<GdcPixel> band(8 * 8);
  std::vector<uint8_t> preview(1 << 16);
  // Turned, so that metafiles go through the rasteriser.
  const ZmrMatrix turn{0, -1, 1, 0, 10, 0};
  int drawn = 0;
  for (size_t i = 0; i < good.size(); ++i) {
    for (int pass = 0; pass < (both ? 2 : 1); ++pass) {
      // A stored 0x00 becomes 0xFF, which turns a signed 32-bit field negative when it is the high
      // byte. Where the byte already is 0x7F, the second pass simply reads the intact file again.
      uint8_t value = pass == 0 ? (uint8_t)(good[i] ^ 0xFF) : (uint8_t)0x7F;
      std::string bad = good;
      bad[i] = (char)value;
      ASSERT_TRUE(WriteBytes(path, bad));
      int valid = jZmrIsValidFile(path.c_str());
      ASSERT_TRUE(valid == 0 || valid == 1);
      float rect[4];
      jZmrGetPaper(path.c_str(), rect);
      int w = 0, h = 0;
      int size = jZmrLoadPreviewBitmap(path.c_str(), nullptr, &w, &h);
      ASSERT_GE(size, 0);
      // The call with a null buffer only asks for the size. Damaged dimensions can announce more
      // than the 65536 bytes reserved here, so the pixels are fetched only when they fit.
      if (size > 0 && size <= (int)preview.size()) jZmrLoadPreviewBitmap(path.c_str(), preview.data(), &w, &h);
      // Odd offsets are drawn turned, with (2, 3) landing on (7, 2), and even offsets upright.
      int result = jZmrRegistObject(path.c_str(), gdc, i % 2 ? &turn : nullptr, settings);
      ASSERT_TRUE(result == 0 || result == 1) << i;
      // Only this direction is required: a container may be valid while its objects are refused,
      // but nothing may be registered from an invalid one.
      if (result && !valid) ADD_FAILURE() << "drawn from an invalid container at " << i;
      drawn += result;
      // Drawing has to succeed after a refused read too. Clearing afterwards keeps one file's
      // objects out of the next round.
      ASSERT_EQ(1, jGdcDraw(gdc, band.data(), 0, 0, 8, 8, RENDCOL_RGB)) << i;
      jGdcClear(gdc);
    }
  }
  jGdcClose(gdc);
  // Without this the test would also pass if every file were refused and no damaged drawing ever
  // reached the renderer.
  EXPECT_GT(drawn, 0);
}

TEST(ZmrMutation, EveryByteOfAnOldDrawingDamagedInTurn) {
  std::string good = SmallOld();
  // Bounds the running time: each byte costs two rounds of writing, reading and drawing, so fewer
  // than 4000 rounds here.
  ASSERT_LT(good.size(), 2000u);
  DamageEveryByte(good, true);
}

TEST(ZmrMutation, EveryByteOfACurrentDrawingDamagedInTurn) {
  std::string good = SmallCurrent();
  ASSERT_LT(good.size(), 4000u);
  DamageEveryByte(good, false);
}

// Groups laid out anew for page 1 from damaged templates.
TEST(ZmrMutation, EveryByteOfADrawingWithGroupsDamagedInTurn) {
  std::string good = SmallGroups();
  ASSERT_LT(good.size(), 3000u);
  ZmrFontSettings settings = {};
  settings.targetPage = 1;
  DamageEveryByte(good, true, &settings);
  // One settings struct serves all the calls, so a font table left behind by any last call would
  // show here.
  EXPECT_EQ(nullptr, settings.fontTable);
}

}  // namespace
