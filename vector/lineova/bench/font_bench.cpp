// Font benchmark: outlines of a Japanese text through jFontGlyphVect,
// timed against the system's glyph-outline call alone on the same device
// context (size query, buffer, fetch per character). Prints outlines per
// second of both and the ratio library / system call.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "bench_clock.h"
#include "lineova_font.h"

namespace {

const char kFace[] = "IPAゴシック";
const char kText[] =
    "漢字と仮名の混じった文章を輪郭に変換する速さを測ります。印刷用の版下を作る時、文字は一字ずつ読み出されます。";

std::vector<uint16_t> Codes(const char *text) {
  std::vector<uint16_t> out;
  for (const unsigned char *p = (const unsigned char *)text; *p; ++p)
    if (IsDBCSLeadByteEx(932, *p) && p[1]) {
      out.push_back((uint16_t)(p[0] << 8 | p[1]));
      ++p;
    } else {
      out.push_back(*p);
    }
  return out;
}


}  // namespace

int main() {
  FontTable *table = jFontInit();
  FontRecord templ = {};
  templ.FontType = FONT_TYPE_TRUETYPE;
  templ.flags = FONT_CS_ANSI | FONT_CS_SYMBOL | FONT_CS_SHIFTJIS;
  templ.code = 1;
  jFontRegistTTF(table, templ);
  FontHandle *font = jFontOpen(table, kFace, 0);
  if (!font) {
    printf("font benchmark: the face is not installed\n");
    jFontEnd(table);
    return 1;
  }
  std::vector<uint16_t> codes = Codes(kText);
  const int repeats = 20;
  // The work path as the drawing-file layout keeps it: room for 100,000
  // points, cleared whole (jVectClear) before each glyph; and a path that
  // gives back only the points in use.
  VectPath *work = jVectOpen(100000);
  VectPath *path = jVectOpen(1000);
  long long points = 0;
  auto outlines = [&](VectPath *p, bool clearWhole) {
    points = 0;
    for (int r = 0; r < repeats; ++r)
      for (uint16_t code : codes) {
        GlyphInfo info;
        GlyphMetrics metrics;
        if (clearWhole)
          jVectClear(p);
        else
          jVectRewindPoint(p, jVectGetNum(p));
        int n = jFontGlyphVect(font, code, 0, &info, &metrics, p);
        if (n > 0) points += n;
      }
  };
  double library = BenchBest(5, [&] { outlines(path, false); });
  double withClear = BenchBest(5, [&] { outlines(work, true); });

  HDC dc = jFontGetDC(font);
  const MAT2 unit = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  long long bytes = 0;
  double system = BenchBest(5, [&] {
    bytes = 0;
    for (int r = 0; r < repeats; ++r)
      for (uint16_t code : codes) {
        GLYPHMETRICS gm;
        DWORD size = GetGlyphOutlineA(dc, code, GGO_NATIVE, &gm, 0, NULL, &unit);
        if (size == GDI_ERROR || size == 0) continue;
        void *buffer = malloc(size);
        if (buffer && GetGlyphOutlineA(dc, code, GGO_NATIVE, &gm, size, buffer, &unit) != GDI_ERROR) bytes += size;
        free(buffer);
      }
  });
  double count = (double)repeats * codes.size();
  printf("%-52s %9.0f outlines/s  (%lld points)\n", "jFontGlyphVect, Japanese text", count / library, points);
  printf("%-52s %9.0f outlines/s\n", "jFontGlyphVect, 100,000-point work path (jVectClear)", count / withClear);
  printf("%-52s %9.0f outlines/s  (%lld bytes)\n", "GetGlyphOutlineA alone", count / system, bytes);
  printf("ratio library / system call: %.2f; with the work path cleared whole: %.2f\n", library / system,
         withClear / system);
  jVectClose(work);
  jVectClose(path);
  jFontClose(font);
  jFontEnd(table);
  return 0;
}
