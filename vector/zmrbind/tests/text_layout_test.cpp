// Text layout: lines of a text, glyph outlines placed from the font's own
// data, the advance rules, the line layout's alignments and the frame
// layout's line alignment, block placement, wrapping and fitting.
//
// Most cases use a small font file made here (one glyph "A": a box from
// 1000 to 5000 across and 0 to 8000 up in its cell, advance 6000 across
// and 10000 down; no outline for the ASCII space or 0x7F), so positions
// can be worked out by hand; the installed TrueType fonts check real
// outlines.
#include <math.h>

#include <gtest/gtest.h>

#include "suite_testing.h"
#include "zmrbind_text.h"

namespace {

const char kFileFont[] = "LayoutTestFont";
const char kGothic[] = "IPAゴシック";
const char kDejaVu[] = "DejaVu Sans";

// ---------------------------------------------------------------------
// Lines

TEST(ZmrTextLines, EveryKindOfBreakEndsOneLine) {
  const std::string x999(999, 'x'), x998(998, 'x');
  struct Case {
    const char *name;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF", "AB\r\nCD", {"AB", "CD"}},
      {"CR", "AB\rCD", {"AB", "CD"}},
      {"LF", "AB\nCD", {"AB", "CD"}},
      {"mixed", "A\r\nB\rC\nD", {"A", "B", "C", "D"}},
      {"empty lines", "A\n\n\r\rB\r\n\r\nC", {"A", "", "", "", "B", "", "C"}},
      {"CR then CR LF", "A\r\r\nB", {"A", "", "B"}},
      {"LF CR is two breaks", "A\n\rB", {"A", "", "B"}},
      {"leading break", "\nA", {"", "A"}},
      {"trailing break", "A\r\n", {"A"}},
      {"trailing lone CR", "A\r", {"A"}},
      {"empty text", "", {}},
      {"zero byte ends the text", std::string("A\nB\0C", 5), {"A", "B"}},
      {"999 bytes and a break", x999 + "\nB", {x999, "B"}},
      {"1000 bytes", x999 + "y", {x999, "y"}},
      {"1000 bytes and a break", x999 + "y\r\nB", {x999, "y", "B"}},
      {"double-byte character at the boundary", x998 + "あ", {x998, "あ"}},
      {"double-byte character before the boundary", x998.substr(1) + "あ" + "z", {x998.substr(1) + "あ", "z"}},
      {"lead byte before a break", "\x82\nA", {"\x82", "A"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> got;
    char line[1000];
    size_t pos = 0;
    while (got.size() < 20 && ZmrNextLine(c.text, &pos, line)) got.push_back(line);
    EXPECT_EQ(c.lines, got);
  }
}

// ---------------------------------------------------------------------
// Fonts and text nodes

void Put16(std::string *out, size_t at, uint16_t v) {
  (*out)[at] = (char)(v & 0xFF);
  (*out)[at + 1] = (char)(v >> 8);
}

// A font file with a text header: base 8, 10 rows of 94 cells, the glyph
// of "A" (row 9, cell 33) both ways. Codes of row 11 (space, 0x7F) lie
// past the rows and have no outline.
std::string FileFontBytes() {
  const size_t base = 8, entry = base + 256 + ((9 - 1) * 94 + (33 - 1)) * 10;
  std::string out(256 + base + 10 * 94 * 10, '\0');
  memcpy(&out[64], "S08", 3);
  memcpy(&out[68], "K010", 4);
  memcpy(&out[96], "LP0", 3);
  const uint32_t glyph = (uint32_t)(out.size() - base);
  for (int d = 0; d < 2; ++d)
    for (int k = 0; k < 4; ++k) out[entry + 2 + 4 * d + k] = (char)(glyph >> 8 * k);
  std::string g(24, '\0');
  Put16(&g, 4, 6000);   // advance across
  Put16(&g, 14, 10000); // advance down
  const int points[5][2] = {{1000, 0}, {5000, 0}, {5000, 8000}, {1000, 8000}, {1000, 0}};
  for (int i = 0; i < 5; ++i) {
    g.append(4, '\0');
    Put16(&g, g.size() - 4, (uint16_t)points[i][0]);
    Put16(&g, g.size() - 2, (uint16_t)(points[i][1] | (i ? 0x8000 : 0)));  // start, then line ends
  }
  g.append(4, '\xFF');
  return out + g;
}

struct Box {
  double x0, y0, x1, y1;
};

void ExpectBox(const Box &expected, const float *box, double tolerance = 1e-3) {
  EXPECT_NEAR(expected.x0, box[0], tolerance);
  EXPECT_NEAR(expected.y0, box[1], tolerance);
  EXPECT_NEAR(expected.x1, box[2], tolerance);
  EXPECT_NEAR(expected.y1, box[3], tolerance);
}

class ZmrTextLayout : public MemLeakCheck {
 protected:
  void SetUp() override {
    MemLeakCheck::SetUp();
    table_ = jFontInit();
    ASSERT_TRUE(table_);
    FontRecord templ = {};
    templ.FontType = FONT_TYPE_TRUETYPE;
    templ.flags = FONT_CS_ANSI | FONT_CS_SHIFTJIS;
    templ.code = 1;
    jFontRegistTTF(table_, templ);
    std::string path = dir_ / "layout.fnt";
    ASSERT_TRUE(WriteBytes(path, FileFontBytes()));
    FontRecord file = {};
    file.FontType = FONT_TYPE_TEXT_HEADER;
    strcpy(file.name, kFileFont);
    strcpy(file.path, path.c_str());
    file.flags = 5;
    file.code = 1;
    ASSERT_TRUE(jFontRegist(table_, file));
  }
  void TearDown() override {
    jFontEnd(table_);
    MemLeakCheck::TearDown();
  }

  // A text of the test font: 10 mm cells, frame 0..100 both ways, no
  // wrapping, line layout without alignment.
  static ZmrText Text(const std::string &text) {
    ZmrText t{};
    t.text = text;
    strcpy(t.fontName, kFileFont);
    t.charWidth = t.charHeight = 10;
    t.wrap = 0;
    t.layoutFlags = 0;
    t.style.lineKind = 1;
    t.style.lineWidth = 0.25f;
    t.style.fillKind = 1;
    return t;
  }

  // The text laid out as a node of layer 3; NULL when its font does not open.
  std::unique_ptr<ZmrNode> Layout(const ZmrText &text, int expected = 1) {
    FontHandle *font = jFontOpen(table_, text.fontName, text.vertical);
    if (!font) {
      ADD_FAILURE() << text.fontName << " does not open (scripts/setup.sh installs it)";
      return nullptr;
    }
    std::unique_ptr<ZmrNode> node(new ZmrNode);
    node->type = kZmrText;
    node->flags = 3;
    node->layer = 3;
    node->text.reset(new ZmrText(text));
    EXPECT_EQ(expected, ZmrLayoutText(node.get(), font));
    jFontClose(font);
    return node;
  }

  // The text laid out, its box compared with box.
  void ExpectTextBox(const ZmrText &text, const Box &box) {
    std::unique_ptr<ZmrNode> node = Layout(text);
    if (node) ExpectBox(box, node->box);
  }

  FontTable *table_ = nullptr;
  TempDir dir_;
};

// ---------------------------------------------------------------------
// Glyphs from the font's own outlines

TEST_F(ZmrTextLayout, GlyphsAreTheFontsOutlinesInTheirCell) {
  struct Case {
    const char *face;
    const char *text;
    uint16_t code;
    int vertical, proportional;
  } cases[] = {
      {kDejaVu, "A", 0x41, 0, 1},        {kGothic, "A", 0x41, 0, 1},     {kGothic, "あ", 0x82A0, 0, 1},
      {kGothic, "漢", 0x8ABF, 0, 1},      {kGothic, "A", 0x41, 0, 0},     {kDejaVu, "A", 0x41, 0, 0},
      {kGothic, "漢", 0x8ABF, 1, 1},      {kGothic, "あ", 0x82A0, 1, 0},  {kFileFont, "A", 0x41, 0, 1},
      {kFileFont, "A", 0x41, 1, 0},
  };
  const double ox = 10, oy = 20, cw = 30, ch = 40, fx = cw / FONT_CELL, fy = ch / FONT_CELL;
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.face << " " << std::hex << c.code << " vertical " << c.vertical
                                    << " proportional " << c.proportional);
    // The font's own outline and metrics.
    FontHandle *font = jFontOpen(table_, c.face, c.vertical);
    ASSERT_TRUE(font) << "the face is not installed (scripts/setup.sh)";
    VectPath *own = jVectOpen(100);
    GlyphInfo info;
    GlyphMetrics m;
    int n = jFontGlyphVect(font, c.code, c.vertical, &info, &m, own);
    jFontClose(font);
    ASSERT_GT(n, 0);

    ZmrText t = Text(c.text);
    strcpy(t.fontName, c.face);
    t.originX = (float)ox, t.originY = (float)oy;
    t.charWidth = (float)cw, t.charHeight = (float)ch;
    t.vertical = (uint16_t)c.vertical;
    t.proportional = (uint16_t)c.proportional;
    std::unique_ptr<ZmrNode> node = Layout(t);
    ASSERT_TRUE(node);
    ASSERT_EQ(1u, node->children.size());
    const ZmrNode &g = *node->children[0];
    EXPECT_EQ(kZmrShapePath, g.type);
    EXPECT_EQ(3, g.flags);
    EXPECT_EQ(3, g.layer);
    EXPECT_EQ(node.get(), g.parent);
    EXPECT_FALSE(g.glyph);
    ASSERT_TRUE(g.style);
    EXPECT_EQ(0, memcmp(&t.style, g.style.get(), sizeof t.style));
    ASSERT_TRUE(g.path);
    ASSERT_EQ(n, g.path->count);

    // Horizontal: the cell's foot at the origin; vertical: its top at the
    // origin raised by the character height, the outline below it.
    // Fixed pitch centres the outline in the cell by the side offset.
    double dx = c.vertical || c.proportional ? 0 : m.side;
    double dy = !c.vertical ? 0 : -(m.advance + (c.proportional ? 0 : m.side));
    double y0 = c.vertical ? oy + ch : oy;
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(i);
      const VectPoint &p = g.path->points[i], &q = own->points[i];
      EXPECT_EQ(q.mode, p.mode);
      EXPECT_NEAR(ox + (q.x + dx) * fx, p.x, 1e-3);
      EXPECT_NEAR(y0 + (q.y + dy) * fy, p.y, 1e-3);
    }
    float box[4];
    jVectGetMinMax(box, g.path, -1);
    ExpectBox({box[0], box[1], box[2], box[3]}, g.box, 0);
    ExpectBox({box[0], box[1], box[2], box[3]}, node->box, 0);
    jVectClose(own);
  }
}

// The x of the last glyph's outline in a line of the test font (10 mm
// cells: 1 mm a thousand units) shows how far the characters before it
// advanced.
TEST_F(ZmrTextLayout, AdvanceRules) {
  struct Case {
    const char *name;
    const char *text;
    int proportional;
    float spaceWidth, letterSpacing;
    double lastX0;
  } cases[] = {
      {"proportional: the font's advance", "AA", 1, 100, 0, 6 + 1},
      {"fixed pitch: a cell, outline centred by its side offset", "AA", 0, 100, 0, 10 + 1 + 2},
      {"ASCII space without outline: half a cell", "A A", 1, 100, 0, 6 + 5 + 1},
      {"ASCII space without outline, fixed pitch", "A A", 0, 100, 0, 10 + 5 + 1 + 2},
      {"full-width space: its percentage", "A\x81\x40" "A", 1, 30, 0, 6 + 3 + 1},
      {"full-width space wider than a cell", "A\x81\x40" "A", 1, 150, 0, 6 + 15 + 1},
      {"no outline: the previous advance", "A\x7F" "A", 1, 100, 0, 6 + 6 + 1},
      {"no outline first: a cell", "\x7F" "A", 1, 100, 0, 10 + 1},
      {"letter spacing in percent of the cell", "AA", 1, 100, 20, 6 + 2 + 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ZmrText t = Text(c.text);
    t.proportional = (uint16_t)c.proportional;
    t.spaceWidth = c.spaceWidth;
    t.letterSpacing = c.letterSpacing;
    std::unique_ptr<ZmrNode> node = Layout(t);
    ASSERT_TRUE(node);
    ASSERT_EQ(strlen(c.text) - (strchr(c.text, '\x81') ? 1 : 0), node->children.size());
    EXPECT_NEAR(c.lastX0, node->children.back()->box[0], 1e-3);
  }
}

TEST_F(ZmrTextLayout, SlantLeansTheOutline) {
  struct Case {
    int vertical;
    float slant;
    Box box;
  } cases[] = {
      {0, 0, {1, 0, 5, 8}},
      {0, 45, {1, 0, 13, 8}},     // x += y
      {0, -45, {-7, 0, 5, 8}},
      {1, 0, {1, 0, 5, 8}},       // the cell hangs from 10
      {1, 45, {1, 1, 5, 13}},     // y += x
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.vertical << " " << c.slant);
    ZmrText t = Text("A");
    t.vertical = (uint16_t)c.vertical;
    t.slant = c.slant;
    ExpectTextBox(t, c.box);
  }
}

TEST_F(ZmrTextLayout, LinesFollowEachOther) {
  struct Case {
    const char *name;
    const char *text;
    int vertical, wrap;
    float frameX1;
    std::vector<Box> glyphs;
  } cases[] = {
      {"each break a line", "A\r\nA\rA\nA", 0, 0, 100,
       {{1, 0, 5, 8}, {1, -11, 5, -3}, {1, -22, 5, -14}, {1, -33, 5, -25}}},
      {"an empty line takes its place", "A\n\nA", 0, 0, 100, {{1, 0, 5, 8}, {1, -22, 5, -14}}},
      {"wrap at the frame", "AAA", 0, 1, 15, {{1, 0, 5, 8}, {7, 0, 11, 8}, {1, -11, 5, -3}}},
      {"no wrap", "AAA", 0, 0, 15, {{1, 0, 5, 8}, {7, 0, 11, 8}, {13, 0, 17, 8}}},
      {"vertical lines go left", "A\nA", 1, 0, 100, {{1, 0, 5, 8}, {-10, 0, -6, 8}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ZmrText t = Text(c.text);
    t.vertical = (uint16_t)c.vertical;
    t.wrap = (uint16_t)c.wrap;
    t.frame[2] = c.frameX1;
    std::unique_ptr<ZmrNode> node = Layout(t);
    ASSERT_TRUE(node);
    ASSERT_EQ(c.glyphs.size(), node->children.size());
    for (size_t i = 0; i < c.glyphs.size(); ++i) {
      SCOPED_TRACE(i);
      ExpectBox(c.glyphs[i], node->children[i]->box);
    }
  }
}

TEST_F(ZmrTextLayout, VerticalTextRunsDownFromTheTopOfItsBox) {
  ZmrText t = Text("AA");
  t.vertical = 1;
  t.originX = 10, t.originY = 20;
  std::unique_ptr<ZmrNode> node = Layout(t);
  ASSERT_TRUE(node);
  ASSERT_EQ(2u, node->children.size());
  ExpectBox({11, 20, 15, 28}, node->children[0]->box);  // a 10 mm cell hanging from y 30
  ExpectBox({11, 10, 15, 18}, node->children[1]->box);
}

// Texts fitted to the box of origin (10, 20), character width 40 and
// height 20 (horizontal) or width 20 and height 40 (vertical, the box from
// y 60 to 100). Glyphs are made in a square cell; vertical glyphs of the
// test font advance by a whole cell.
TEST_F(ZmrTextLayout, LineAlignments) {
  struct Case {
    const char *text;
    int vertical, align;
    Box box;
  } cases[] = {
      {"AA", 0, 0, {14, 20, 54, 36}},      // as made: 4 mm across a thousand units
      {"AA", 0, 1, {10, 20, 50, 40}},      // stretched into the box
      {"AA", 0, 2, {10, 20, 35, 40}},      // to the box height, from the origin
      {"AA", 0, 3, {17.5, 20, 42.5, 40}},  // centred
      {"AA", 0, 4, {25, 20, 50, 40}},      // at the far end
      {"AA", 0, 5, {10, 20, 50, 40}},      // spread
      {"A", 0, 5, {25, 20, 35, 40}},       // one glyph: centred
      {"AA", 1, 0, {12, -20, 20, 52}},
      {"AA", 1, 1, {10, 60, 30, 100}},
      {"AA", 1, 2, {10, 10, 30, 100}},
      {"AA", 1, 3, {10, 35, 30, 125}},
      {"AA", 1, 4, {10, 60, 30, 150}},
      {"AA", 1, 5, {10, 60, 30, 100}},
      {" ", 0, 1, {0, 0, 0, 0}},           // nothing to fit
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " vertical " << c.vertical << " alignment " << c.align);
    ZmrText t = Text(c.text);
    t.vertical = (uint16_t)c.vertical;
    t.layoutFlags = (uint16_t)c.align;
    t.originX = 10, t.originY = 20;
    t.charWidth = c.vertical ? 20 : 40;
    t.charHeight = c.vertical ? 40 : 20;
    ExpectTextBox(t, c.box);
  }
}

// Frame 0..100 both ways, 10 mm cells: "A" is a 6 mm cell across (outline
// 1 to 5) and 10 mm down (outline 2 to 10 below the cell's top). The first
// line takes 10 mm, each further line 11 (10 % line spacing).
TEST_F(ZmrTextLayout, FrameLayout) {
  struct Case {
    const char *name;
    const char *text;
    int vertical, wrap, flags;
    float frameX1;
    std::vector<Box> glyphs;  // empty: only the text's box is checked
    Box box;
  } cases[] = {
      {"start", "AA", 0, 0, 0x20, 100, {{1, 90, 5, 98}, {7, 90, 11, 98}}, {1, 90, 11, 98}},
      {"stretch", "AA", 0, 0, 0x10, 100, {{100 / 12.0, 90, 500 / 12.0, 98}, {700 / 12.0, 90, 1100 / 12.0, 98}}, {}},
      {"centre", "AA", 0, 0, 0x30, 100, {{45, 90, 49, 98}, {51, 90, 55, 98}}, {}},
      {"end", "AA", 0, 0, 0x40, 100, {{89, 90, 93, 98}, {95, 90, 99, 98}}, {}},
      {"spread: the second glyph's cell ends at the frame", "AA", 0, 0, 0x50, 100,
       {{1, 90, 5, 98}, {95, 90, 99, 98}}, {}},
      {"spread, one glyph stays", "A", 0, 0, 0x50, 100, {{1, 90, 5, 98}}, {}},
      {"lines", "A\nA\rA", 0, 0, 0x20, 100, {{1, 90, 5, 98}, {1, 79, 5, 87}, {1, 68, 5, 76}}, {}},
      {"spread lines: the second by (Q - R) / 2, the third by Q - R", "A\nA\rA", 0, 0, 0x420, 100,
       {{1, 90, 5, 98}, {1, 45, 5, 53}, {1, 0, 5, 8}}, {}},
      {"block centred", "A", 0, 0, 0x220, 100, {{1, 45, 5, 53}}, {}},
      {"block at the far end", "A", 0, 0, 0x320, 100, {{1, 0, 5, 8}}, {}},
      {"block stretched", "A", 0, 0, 0x120, 100, {{1, 0, 5, 80}}, {}},
      {"wrap at the frame", "AAA", 0, 1, 0x20, 15, {{1, 90, 5, 98}, {7, 90, 11, 98}, {1, 79, 5, 87}}, {}},
      {"no wrap", "AAA", 0, 0, 0x20, 15, {{1, 90, 5, 98}, {7, 90, 11, 98}, {13, 90, 17, 98}}, {}},
      {"wrapped lines spread apart", "AAA", 0, 1, 0x420, 15, {{1, 90, 5, 98}, {7, 90, 11, 98}, {1, 0, 5, 8}}, {}},
      {"vertical: the first cell in the frame's top right", "AA", 1, 0, 0x20, 100,
       {{91, 90, 95, 98}, {91, 80, 95, 88}}, {}},
      {"vertical spread", "AA", 1, 0, 0x50, 100, {{91, 90, 95, 98}, {91, 0, 95, 8}}, {}},
      {"vertical lines go left", "A\nA", 1, 0, 0x20, 100, {{91, 90, 95, 98}, {80, 90, 84, 98}}, {}},
      {"vertical block at the far end", "A\nA", 1, 0, 0x320, 100, {{12, 90, 16, 98}, {1, 90, 5, 98}}, {}},
      {"fit: proportions kept, overflowing", "AA", 0, 0, 0x1020, 100, {}, {0, 0, 125, 100}},
      {"fit into the frame", "AA", 0, 0, 0x3020, 100, {}, {0, 0, 100, 100}},
      {"fit, centred", "AA", 0, 0, 0x1030, 100, {}, {-12.5, 0, 112.5, 100}},
      {"fit, at the end", "AA", 0, 0, 0x1040, 100, {}, {-25, 0, 100, 100}},
      {"fit, stretched", "AA", 0, 0, 0x1010, 100, {}, {0, 0, 100, 100}},
      {"fit, spread", "AA", 0, 0, 0x1050, 100, {{0, 0, 50, 100}, {50, 0, 100, 100}}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ZmrText t = Text(c.text);
    t.vertical = (uint16_t)c.vertical;
    t.wrap = (uint16_t)c.wrap;
    t.layoutFlags = (uint16_t)c.flags;
    t.frame[2] = c.frameX1;
    std::unique_ptr<ZmrNode> node = Layout(t);
    ASSERT_TRUE(node);
    if (c.glyphs.empty()) {
      ExpectBox(c.box, node->box);
      continue;
    }
    ASSERT_EQ(c.glyphs.size(), node->children.size());
    for (size_t i = 0; i < c.glyphs.size(); ++i) {
      SCOPED_TRACE(i);
      ExpectBox(c.glyphs[i], node->children[i]->box);
    }
  }
}

TEST_F(ZmrTextLayout, RefusesWhatItCannotLayOut) {
  FontHandle *font = jFontOpen(table_, kFileFont, 0);
  ASSERT_TRUE(font);
  ZmrNode noText, wrongType, withChild, good;
  noText.type = kZmrText;
  wrongType.type = kZmrGroup;
  wrongType.text.reset(new ZmrText(Text("A")));
  withChild.type = kZmrText;
  withChild.text.reset(new ZmrText(Text("A")));
  withChild.children.emplace_back(new ZmrNode);
  good.type = kZmrText;
  good.text.reset(new ZmrText(Text("")));
  EXPECT_EQ(0, ZmrLayoutText(nullptr, font));
  EXPECT_EQ(0, ZmrLayoutText(&noText, font));
  EXPECT_EQ(0, ZmrLayoutText(&wrongType, font));
  EXPECT_EQ(0, ZmrLayoutText(&withChild, font));
  EXPECT_EQ(0, ZmrLayoutText(&good, nullptr));
  EXPECT_EQ(1, ZmrLayoutText(&good, font));  // an empty text makes no glyph
  EXPECT_TRUE(good.children.empty());
  EXPECT_FALSE(ZmrNextLine("A", nullptr, nullptr));
  jFontClose(font);
}

}  // namespace
