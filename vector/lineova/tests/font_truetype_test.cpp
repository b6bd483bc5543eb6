// TrueType outlines of installed fonts checked against the font's own
// outline data: the glyf table of the font selected into the handle's
// device context, scaled to the cell and raised by the descent.
#include <math.h>

#include "font_fixtures.h"

namespace {

// Japanese face of the set-up (IPA Gothic), as the system names it.
const char kGothic[] = "IPAゴシック";

uint32_t Be16(const std::string &s, size_t at) { return (uint8_t)s[at] << 8 | (uint8_t)s[at + 1]; }
uint32_t Be32(const std::string &s, size_t at) { return Be16(s, at) << 16 | Be16(s, at + 2); }

std::string FontTableBytes(HDC dc, const char *tag, DWORD offset, DWORD size) {
  DWORD name = (DWORD)tag[0] | (DWORD)tag[1] << 8 | (DWORD)tag[2] << 16 | (DWORD)tag[3] << 24;
  std::string out(size, '\0');
  if (GetFontData(dc, name, offset, &out[0], size) != size) return "";
  return out;
}

struct OutlinePoint {
  bool on;
  double x, y;
};
using Contour = std::vector<OutlinePoint>;

// The contours of a simple glyph from the glyf table, in font units, with
// the on-curve points that consecutive off-curve points leave out put in.
std::vector<Contour> GlyfContours(HDC dc, wchar_t ch, int *unitsPerEm) {
  WORD index = 0xFFFF;
  if (GetGlyphIndicesW(dc, &ch, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) != 1 || index == 0xFFFF) return {};
  std::string head = FontTableBytes(dc, "head", 0, 54);
  if (head.empty()) return {};
  *unitsPerEm = (int)Be16(head, 18);
  bool longLoca = Be16(head, 50) == 1;
  std::string loca = FontTableBytes(dc, "loca", index * (longLoca ? 4 : 2), longLoca ? 8 : 4);
  if (loca.empty()) return {};
  uint32_t from = longLoca ? Be32(loca, 0) : Be16(loca, 0) * 2, to = longLoca ? Be32(loca, 4) : Be16(loca, 2) * 2;
  std::string g = FontTableBytes(dc, "glyf", from, to - from);
  if (g.size() < 10) return {};
  int contours = (int16_t)Be16(g, 0);
  if (contours <= 0) return {};  // composite glyphs are not read here
  std::vector<int> ends;
  for (int c = 0; c < contours; ++c) ends.push_back((int)Be16(g, 10 + 2 * c));
  int n = ends.back() + 1;
  size_t at = 10 + 2 * contours;
  at += 2 + Be16(g, at);  // instructions
  std::vector<uint8_t> flags;
  while ((int)flags.size() < n) {
    uint8_t f = (uint8_t)g[at++];
    flags.push_back(f);
    if (f & 8)
      for (int r = (uint8_t)g[at++]; r > 0; --r) flags.push_back(f);
  }
  std::vector<int> xs(n), ys(n);
  for (int axis = 0; axis < 2; ++axis) {
    std::vector<int> &v = axis ? ys : xs;
    int shortBit = axis ? 4 : 2, sameBit = axis ? 32 : 16, value = 0;
    for (int i = 0; i < n; ++i) {
      if (flags[i] & shortBit) {
        int d = (uint8_t)g[at++];
        value += (flags[i] & sameBit) ? d : -d;
      } else if (!(flags[i] & sameBit)) {
        value += (int16_t)Be16(g, at);
        at += 2;
      }
      v[i] = value;
    }
  }
  std::vector<Contour> out;
  int start = 0;
  for (int end : ends) {
    Contour c;
    for (int i = start; i <= end; ++i) {
      int j = i == end ? start : i + 1;
      bool on = flags[i] & 1, nextOn = flags[j] & 1;
      c.push_back({on, (double)xs[i], (double)ys[i]});
      if (!on && !nextOn) c.push_back({true, (xs[i] + xs[j]) / 2.0, (ys[i] + ys[j]) / 2.0});
    }
    out.push_back(c);
    start = end + 1;
  }
  return out;
}

// The subpaths of a path as contours (mode 31 off the curve), without the
// point that closes a subpath on its start.
std::vector<Contour> PathContours(const VectPath *path) {
  std::vector<Contour> out;
  for (int i = 0; i < path->count; ++i) {
    const VectPoint &p = path->points[i];
    if (p.mode == VECT_START) out.emplace_back();
    if (out.empty()) continue;
    out.back().push_back({p.mode != VECT_QUAD_CONTROL, p.x, p.y});
  }
  for (Contour &c : out)
    if (c.size() > 1 && c.back().x == c.front().x && c.back().y == c.front().y) c.pop_back();
  return out;
}

// True when b is a as it is or turned round (its start elsewhere), point
// for point within tolerance.
bool SameCycle(const Contour &a, const Contour &b, double tolerance) {
  if (a.size() != b.size()) return false;
  for (size_t shift = 0; shift < a.size(); ++shift) {
    bool same = true;
    for (size_t i = 0; i < a.size() && same; ++i) {
      const OutlinePoint &p = a[i], &q = b[(i + shift) % b.size()];
      same = p.on == q.on && fabs(p.x - q.x) <= tolerance && fabs(p.y - q.y) <= tolerance;
    }
    if (same) return true;
  }
  return false;
}

class FontTrueType : public LineovaTest {
 protected:
  void SetUp() override {
    LineovaTest::SetUp();
    table_ = jFontInit();
    FontRecord templ = MakeRecord(FONT_TYPE_TRUETYPE, "", "", FONT_CS_ANSI | FONT_CS_SYMBOL | FONT_CS_SHIFTJIS, 1);
    jFontRegistTTF(table_, templ);
  }
  void TearDown() override {
    jFontEnd(table_);
    LineovaTest::TearDown();
  }
  FontTable *table_ = nullptr;
};

TEST_F(FontTrueType, OutlinesMatchTheFontsOwnData) {
  // The Japanese face joins its curve pieces at on-curve points; DejaVu's
  // "S" and "a" have runs of controls whose joins the outline leaves out.
  struct Case {
    const char *face;
    uint16_t code;
    wchar_t ch;
    int row, cell;
  } cases[] = {
      {kGothic, 0x41, L'A', 0, 0x41},
      {kGothic, 0x82A0, L'\x3042', 4, 2},
      {kGothic, 0x8ABF, L'\x6F22', 20, 33},
      {"DejaVu Sans", 0x53, L'S', 0, 0x53},
      {"DejaVu Sans", 0x61, L'a', 0, 0x61},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.face << " " << std::hex << c.code);
    OpenFont font(jFontOpen(table_, c.face, 0));
    ASSERT_TRUE(font.get()) << "the face is not installed (scripts/setup.sh)";
    HDC dc = jFontGetDC(font);
    ASSERT_TRUE(dc);
    TEXTMETRICA tm;
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    EXPECT_NEAR(FONT_CELL, tm.tmHeight, 2);
    int unitsPerEm = 0;
    std::vector<Contour> expected = GlyfContours(dc, c.ch, &unitsPerEm);
    ASSERT_FALSE(expected.empty());
    double scale = (double)(tm.tmHeight - tm.tmInternalLeading) / unitsPerEm;
    for (Contour &contour : expected)
      for (OutlinePoint &p : contour) p.x *= scale, p.y = p.y * scale + tm.tmDescent;

    Path path({{1, -1, -1}});
    GlyphInfo info;
    GlyphMetrics m;
    int n = jFontGlyphVect(font, c.code, 0, &info, &m, path);
    ASSERT_GT(n, 0);
    EXPECT_EQ(n + 1, path->count);
    jVectDelPoint(path, 0);
    EXPECT_EQ(c.row, info.row);
    EXPECT_EQ(c.cell, info.cell);
    EXPECT_EQ(1, info.flag);

    std::vector<Contour> got = PathContours(path);
    ASSERT_EQ(expected.size(), got.size());
    for (size_t k = 0; k < expected.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_TRUE(SameCycle(expected[k], got[k], 3.0));
    }
    GLYPHMETRICS gm;
    const MAT2 unit = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    ASSERT_NE(GDI_ERROR, GetGlyphOutlineW(dc, c.ch, GGO_METRICS, &gm, 0, NULL, &unit));
    EXPECT_EQ(abs(gm.gmCellIncX), m.advance);
    EXPECT_EQ((FONT_CELL - m.advance) / 2, m.side);
    EXPECT_EQ(0, m.originX);
    EXPECT_EQ(0, m.originY);
  }
}

TEST_F(FontTrueType, SpaceHasNoPointsButAnAdvance) {
  OpenFont font(jFontOpen(table_, kGothic, 0));
  ASSERT_TRUE(font.get());
  Path path;
  GlyphInfo info;
  GlyphMetrics m;
  for (uint16_t code : {(uint16_t)0x20, (uint16_t)0x8140}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(0, jFontGlyphVect(font, code, 0, &info, &m, path));
    EXPECT_EQ(0, path->count);
    EXPECT_GT(m.advance, 0);
    EXPECT_EQ((FONT_CELL - m.advance) / 2, m.side);
  }
  EXPECT_NEAR(FONT_CELL * 2048.0 / 2203.0, m.advance, 2.0);  // full width: one em of the face
}

// Vertical writing selects the "@" face; under the turning matrix its
// full-width glyphs stand upright, placed across the cell by the descent.
TEST_F(FontTrueType, VerticalWritingUsesTheVerticalFace) {
  OpenFont across(jFontOpen(table_, kGothic, 0)), down(jFontOpen(table_, kGothic, 1));
  ASSERT_TRUE(across.get());
  ASSERT_TRUE(down.get());
  char face[LF_FACESIZE] = {};
  GetTextFaceA(jFontGetDC(down), sizeof face, face);
  EXPECT_EQ(std::string("@") + kGothic, face);
  TEXTMETRICA tm;
  ASSERT_TRUE(GetTextMetricsA(jFontGetDC(down), &tm));
  Path h, v;
  GlyphInfo info;
  GlyphMetrics hm, vm;
  int nh = jFontGlyphVect(across, 0x8ABF, 0, &info, &hm, h);
  int nv = jFontGlyphVect(down, 0x8ABF, 1, &info, &vm, v);
  EXPECT_EQ(1, info.vertical);
  ASSERT_GT(nh, 0);
  ASSERT_EQ(nh, nv);
  EXPECT_EQ(h.Modes(), v.Modes());
  EXPECT_EQ(hm.advance, vm.advance);  // a full-width character: one em both ways
  EXPECT_NEAR(h->points[0].x + tm.tmDescent, v->points[0].x, 2.0);
  float dy = v->points[0].y - h->points[0].y;
  for (int i = 0; i < nh; ++i) {
    EXPECT_NEAR(h->points[i].x - h->points[0].x, v->points[i].x - v->points[0].x, 2.0);
    EXPECT_NEAR(h->points[i].y + dy, v->points[i].y, 2.0);
  }
}

}  // namespace
