// The kept drawing files of the tests (zmr_fixtures.h), made from the
// byte layouts.
#include "zmr_fixtures.h"

namespace {

// Red sits in the lowest byte, so these read in the reverse order of the usual RRGGBB notation.
const uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

// A red 40 x 20 mm sheet whose upper left quarter is blue. The blue object comes second so that it
// covers the red, and the 4 x 2 preview repeats the picture with two blue pixels at the start of
// its first row.
std::string Sign() {
  return ZmrWriter(kZm66)
      .Document({true}, 0, 0, 40, 20)
      .Preview(4, 2, {kBlue, kBlue, kRed, kRed, kRed, kRed, kRed, kRed})
      .Object(1, FilledRect(kZm66, 1, kRed, 0, 0, 40, 20), 1)
      .Object(1, FilledRect(kZm66, 1, kBlue, 0, 10, 20, 20), 2)
      .Finish();
}

// Blue upper left and red lower right squares; the other two quarters stay unpainted, so a flipped
// or turned result shows.
std::string Corner() {
  return ZmrWriter(kZm66)
      .Document({true}, 0, 0, 10, 10)
      .Object(1, FilledRect(kZm66, 1, kBlue, 0, 5, 5, 10), 1)
      .Object(1, FilledRect(kZm66, 1, kRed, 5, 0, 10, 5), 2)
      .Finish();
}

// "II" in green, 6 mm cells from (2, 2), with its two stored glyphs.
std::string Text() {
  // The second glyph starts at 8, the origin 2 plus one cell of 6. Both glyphs are stored as
  // children of object 1, the text.
  TextFields text;
  text.text = "II";
  text.font = "Arial";
  text.originX = text.originY = 2;
  text.charWidth = text.charHeight = 6;
  text.style = SolidStyle(kGreen, false);
  return ZmrWriter(kZm66)
      .Document({true}, 0, 0, 30, 10)
      .Object(11, TextData(kZm66, text), 1)
      .Object(2, FilledRect(kZm66, 2, kGreen, 2, 2, 4, 8), 2, 1)
      .Object(2, FilledRect(kZm66, 2, kGreen, 8, 2, 10, 8), 3, 1)
      .Object(1, FilledRect(kZm66, 1, kRed, 20, 2, 28, 8), 4)
      .Finish();
}

}  // namespace

Bytes FilledRect(int version, int type, uint32_t rgb, float x0, float y0, float x1, float y1) {
  return PathData(version, type, SolidStyle(rgb, false), RectPath(x0, y0, x1, y1), true);
}

// The names double as file names under testdata\imbrel_zmr, where the kept copies are compared
// with what make returns.
const ZmrFixture kZmrFixtures[] = {{"sign.zmr", Sign}, {"corner.zmr", Corner}, {"text.zmr", Text}};
const size_t kZmrFixtureCount = sizeof kZmrFixtures / sizeof kZmrFixtures[0];
