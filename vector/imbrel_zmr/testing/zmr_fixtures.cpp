// The kept drawing files of the tests (zmr_fixtures.h), made from the
// byte layouts.
#include "zmr_fixtures.h"

namespace {

const uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

std::string Sign() {
  return ZmrWriter(kZm66)
      .Document({true}, 0, 0, 40, 20)
      .Preview(4, 2, {kBlue, kBlue, kRed, kRed, kRed, kRed, kRed, kRed})
      .Object(1, FilledRect(kZm66, 1, kRed, 0, 0, 40, 20), 1)
      .Object(1, FilledRect(kZm66, 1, kBlue, 0, 10, 20, 20), 2)
      .Finish();
}

std::string Corner() {
  return ZmrWriter(kZm66)
      .Document({true}, 0, 0, 10, 10)
      .Object(1, FilledRect(kZm66, 1, kBlue, 0, 5, 5, 10), 1)
      .Object(1, FilledRect(kZm66, 1, kRed, 5, 0, 10, 5), 2)
      .Finish();
}

std::string Text() {
  return ZmrWriter(kZm66)
      .Document({true}, 0, 0, 30, 10)
      .Object(11, TextData("II", 2, 2, 6, kGreen), 1)
      .Object(2, FilledRect(kZm66, 2, kGreen, 2, 2, 4, 8), 2, 1)
      .Object(2, FilledRect(kZm66, 2, kGreen, 8, 2, 10, 8), 3, 1)
      .Object(1, FilledRect(kZm66, 1, kRed, 20, 2, 28, 8), 4)
      .Finish();
}

}  // namespace

Bytes FilledRect(int version, int type, uint32_t rgb, float x0, float y0, float x1, float y1) {
  return PathData(version, type, SolidStyle(rgb, false), RectPath(x0, y0, x1, y1), true);
}

Bytes TextData(const std::string &text, float x, float y, float size, uint32_t rgb) {
  Bytes out;
  char font[32] = "Arial";
  out.U32(0).U32((uint32_t)text.size() + 1).Raw(font, sizeof font);
  out.F32(x).F32(y).F32(size).F32(size).U16(1);
  for (float v : {0.0f, 0.0f, 100.0f, 100.0f}) out.F32(v);
  out.U16(1).F32(0).F32(100).F32(10).U16(0).U16(0).F32(0).U16(0x20);
  out.Add(StyleBlock(kZm66, SolidStyle(rgb, false)));
  out.Raw(text.c_str(), text.size() + 1);
  return out;
}

const ZmrFixture kZmrFixtures[] = {{"sign.zmr", Sign}, {"corner.zmr", Corner}, {"text.zmr", Text}};
const size_t kZmrFixtureCount = sizeof kZmrFixtures / sizeof kZmrFixtures[0];
