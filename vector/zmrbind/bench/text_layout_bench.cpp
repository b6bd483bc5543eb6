// Text layout benchmark: a text of 40 lines of Japanese and Latin
// characters laid out with the installed Japanese TrueType face by the line
// layout and by the frame layout (centred lines, spread block, fit), against
// a plain loop in this process that asks the font for the same characters'
// outlines (jFontGlyphVect into one path) and does nothing else. Prints
// glyphs per second of each and the ratio layout / plain loop.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "bench_clock.h"
#include "zmrbind_text.h"

namespace {

const char kFace[] = "IPAゴシック";
const int kRounds = 5;

std::string Text() {
  std::string text;
  for (int line = 0; line < 40; ++line) text += "あいう漢字かなABCxyz 0123\r\n";
  return text;
}

// Glyphs laid out in one round, and the round's time.
double Layout(FontTable *table, const ZmrText &text, size_t *glyphs) {
  double start = BenchSeconds();
  FontHandle *font = jFontOpen(table, kFace, 0);
  ZmrNode node;
  node.type = kZmrText;
  node.text.reset(new ZmrText(text));
  int done = font ? ZmrLayoutText(&node, font) : 0;
  jFontClose(font);
  double t = BenchSeconds() - start;
  *glyphs = done ? node.children.size() : 0;
  return t;
}

double Plain(FontTable *table, const std::string &text, size_t *glyphs) {
  double start = BenchSeconds();
  FontHandle *font = jFontOpen(table, kFace, 0);
  VectPath *path = jVectOpen(100000);
  size_t n = 0;
  for (size_t i = 0; font && path && i < text.size();) {
    uint8_t c = (uint8_t)text[i];
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    uint16_t code = c;
    if (IsDBCSLeadByteEx(932, c) && i + 1 < text.size()) code = (uint16_t)(c << 8 | (uint8_t)text[++i]);
    ++i;
    GlyphInfo info;
    GlyphMetrics metrics;
    path->count = 0;
    if (jFontGlyphVect(font, code, 0, &info, &metrics, path) >= 0) ++n;
  }
  jVectClose(path);
  jFontClose(font);
  *glyphs = n;
  return BenchSeconds() - start;
}

}  // namespace

int main() {
  FontTable *table = jFontInit();
  FontRecord templ = {};
  templ.FontType = FONT_TYPE_TRUETYPE;
  templ.flags = FONT_CS_ANSI | FONT_CS_SHIFTJIS;
  templ.code = 1;
  jFontRegistTTF(table, templ);
  if (jFontGetFontID(table, kFace) < 0) {
    printf("the Japanese face is not installed\n");
    jFontEnd(table);
    return 1;
  }
  ZmrText line{};
  line.text = Text();
  strcpy(line.fontName, kFace);
  line.charWidth = line.charHeight = 5;
  line.wrap = 0;
  line.layoutFlags = 0;
  ZmrText frame = line;
  frame.frame[2] = frame.frame[3] = 200;
  frame.wrap = 1;
  frame.layoutFlags = 0x1430;

  size_t lineGlyphs = 0, frameGlyphs = 0, plainGlyphs = 0;
  double lineBest = BenchBest(kRounds, [&] { Layout(table, line, &lineGlyphs); });
  double frameBest = BenchBest(kRounds, [&] { Layout(table, frame, &frameGlyphs); });
  double plainBest = BenchBest(kRounds, [&] { Plain(table, line.text, &plainGlyphs); });
  jFontEnd(table);
  if (!lineGlyphs || lineGlyphs != plainGlyphs || frameGlyphs != plainGlyphs) {
    printf("glyph counts differ: line %u, frame %u, plain %u\n", (unsigned)lineGlyphs, (unsigned)frameGlyphs,
           (unsigned)plainGlyphs);
    return 1;
  }
  printf("%u glyphs a round, best of %d rounds\n", (unsigned)plainGlyphs, kRounds);
  printf("line layout:  %.0f glyphs/s\n", lineGlyphs / lineBest);
  printf("frame layout: %.0f glyphs/s\n", frameGlyphs / frameBest);
  printf("plain loop (outlines only): %.0f glyphs/s\n", plainGlyphs / plainBest);
  printf("ratio line layout / plain loop: %.2f\n", lineBest / plainBest);
  printf("ratio frame layout / plain loop: %.2f\n", frameBest / plainBest);
  return 0;
}
