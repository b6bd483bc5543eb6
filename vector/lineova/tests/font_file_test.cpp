// Glyphs of the two font-file formats: index lookup by row and cell, the
// point kinds, the metrics and what damaged files do.
#include "font_fixtures.h"

namespace {

// Keeps each opened handle so that TearDown can close it before the table goes. A test can open
// several fonts, and it may stop at a failed assertion without leaking any of them.
class FontFile : public LineovaTest {
 protected:
  // Registers the bytes as a font file of the type and opens it.
  FontHandle *Open(uint32_t type, const std::string &bytes, int vertical = 0) {
    // The counter goes into both the file name and the registered name, so a second Open in the
    // same test neither overwrites the first file nor finds the first record.
    std::string file = dir_ / ("font" + std::to_string(++files_) + ".fnt");
    EXPECT_TRUE(WriteBytes(file, bytes));
    std::string name = "file" + std::to_string(files_);
    jFontRegist(table_, MakeRecord(type, name.c_str(), file));
    // The handle is stored before anyone checks it, so it may be null here. TearDown then passes
    // that null to jFontClose, which answers 0 for it.
    handles_.push_back(jFontOpen(table_, name.c_str(), vertical));
    return handles_.back();
  }
  // A text-header font holding the glyphs of code 0x41 (row 9, cell 0x21).
  FontHandle *OpenLetterA(const TextHeaderGlyph *horizontal, const TextHeaderGlyph *vertical,
                          TextHeaderFont font = TextHeaderFont(), int openVertical = 0) {
    // The font is a copy, so the caller's object stays as it was, but the map holds only pointers:
    // both glyphs must live until Bytes() has run in the next line.
    font.glyphs[{9, 0x21}] = {horizontal, vertical};
    return Open(FONT_TYPE_TEXT_HEADER, font.Bytes(), openVertical);
  }
  void SetUp() override {
    LineovaTest::SetUp();
    table_ = jFontInit();
  }
  void TearDown() override {
    // Handles are closed before jFontEnd gives up the table they were opened from. The temporary
    // directory is a member, so it is destroyed only after this, when the font files have been
    // closed.
    for (FontHandle *h : handles_) jFontClose(h);
    jFontEnd(table_);
    LineovaTest::TearDown();
  }

  TempDir dir_;
  FontTable *table_ = nullptr;
  std::vector<FontHandle *> handles_;
  int files_ = 0;
};

// The field has ten characters and no room for a terminating zero, so the length must be given.
// Building the string from the bare pointer would read past the field.
std::string Date(const GlyphInfo &info) { return std::string(info.date, sizeof info.date); }

// Line glyph of the text-header format: a square from (1000, 2000) with
// horizontal origin (100, 50), vertical origin (300, 700).
const TextHeaderGlyph kSquare = {100, 50, 6000, 300, 700, 8000,
                                 {{0, 1000, 2000}, {1, 5000, 2000}, {1, 5000, 6000}, {1, 1000, 2000}}};
// In an arc font each triple is a half circle: from (0, 0) through (1000, 1000) to (2000, 0) the
// radius is 1000. In a quadratic font the same middle points are control points.
const TextHeaderGlyph kCurved = {0, 0, 9000, 0, 0, 9000,
                                 {{0, 0, 0}, {2, 1000, 1000}, {3, 2000, 0}, {2, 3000, 1000}, {3, 4000, 0}}};

// Single-byte codes have no row of their own in this format and are spread over rows 9 to 11: 0x21
// to 0x7E give row 9 and cell code - 0x20, the codes from 0xA1 give row 10 and cell code - 0xA0,
// and 0x20 and 0x7F share row 11, cell 1. Double-byte codes use their JIS row and cell.
TEST_F(FontFile, TextHeaderRowAndCellOfCodes) {
  TextHeaderFont font;
  struct Case {
    uint16_t code;
    int row, cell;
  } cases[] = {
      {0x41, 9, 0x21}, {0x21, 9, 1},   {0x7E, 9, 94},  {0xB1, 10, 0x11}, {0xA1, 10, 1},
      {0x20, 11, 1},   {0x7F, 11, 1},  {0x889F, 16, 1}, {0x8140, 1, 1},
  };
  for (const Case &c : cases) font.glyphs[{c.row, c.cell}] = {&kSquare, nullptr};
  FontHandle *h = Open(FONT_TYPE_TEXT_HEADER, font.Bytes());
  ASSERT_TRUE(h);
  EXPECT_EQ(NULL, jFontGetDC(h));
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code);
    Path path;
    GlyphInfo info;
    GlyphMetrics m;
    ASSERT_EQ(4, jFontGlyphVect(h, c.code, 0, &info, &m, path));
    EXPECT_EQ(c.row, info.row);
    EXPECT_EQ(c.cell, info.cell);
    EXPECT_EQ(0, info.vertical);
    EXPECT_EQ(1, info.flag);
    EXPECT_EQ("0000/00/00", Date(info));
    // The horizontal origin is subtracted from every stored point: (1000, 2000) - (100, 50) =
    // (900, 1950). The metrics then report an origin of 0.
    std::vector<Pt> expected = {{1, 900, 1950}, {2, 4900, 1950}, {2, 4900, 5950}, {2, 900, 1950}};
    EXPECT_EQ(expected, path.Points());
    EXPECT_EQ(0, m.originX);
    EXPECT_EQ(0, m.originY);
    EXPECT_EQ(6000, m.advance);
    // The side is not stored in this format. The value fits half of what the advance leaves of
    // 10000: (10000 - 6000) / 2 = 2000, and 1000 for the vertical advance of 8000.
    EXPECT_EQ(2000, m.side);
  }
}

TEST_F(FontFile, TextHeaderVerticalUsesItsOwnGlyphOriginAndAdvance) {
  TextHeaderGlyph other = kSquare;
  // Makes the two directions tell apart: the first point lands at 1200 - 300 = 900, while the
  // horizontal glyph with the vertical origin would give 700.
  other.points[0].x = 1200;
  FontHandle *h = OpenLetterA(&kSquare, &other, TextHeaderFont(), 1);
  ASSERT_TRUE(h);
  // The point already in the path must stay in front. The result counts only the points added, 4,
  // although the path then holds 5.
  Path path({{1, -7, -7}});
  GlyphInfo info;
  GlyphMetrics m;
  ASSERT_EQ(4, jFontGlyphVect(h, 0x41, 1, &info, &m, path));
  std::vector<Pt> expected = {{1, -7, -7}, {1, 900, 1300}, {2, 4700, 1300}, {2, 4700, 5300}, {2, 700, 1300}};
  EXPECT_EQ(expected, path.Points());
  EXPECT_EQ(1, info.vertical);
  EXPECT_EQ(8000, m.advance);
  EXPECT_EQ(1000, m.side);
}

TEST_F(FontFile, TextHeaderCurvePieces) {
  struct Case {
    const char *curves;
    std::vector<int> modes;
  } cases[] = {
      {"BEZ2", {1, 31, 32, 31, 32}},
      {"ARC1", {1, 41, 42, 43, 41, 42, 43, 41, 42, 43, 41, 42, 43}},  // each half circle two cubics
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.curves);
    TextHeaderFont font;
    font.curves = c.curves;
    FontHandle *h = OpenLetterA(&kCurved, nullptr, font);
    ASSERT_TRUE(h);
    Path path;
    GlyphInfo info;
    GlyphMetrics m;
    // The result counts points after conversion, not those stored: the arc font turns 5 stored
    // points into 1 + 2 x 2 x 3 = 13.
    EXPECT_EQ((int)c.modes.size(), jFontGlyphVect(h, 0x41, 0, &info, &m, path));
    EXPECT_EQ(c.modes, path.Modes());
    EXPECT_EQ((Pt{c.modes.back(), 4000, 0}), path.Points().back());
  }
}

TEST_F(FontFile, TextHeaderFields) {
  struct Case {
    const char *name;
    const char *base, *rows, *flag;
    int baseValue, rowCount;  // what the fields say
    int row, cell;            // where the glyph is
    uint16_t code;
    int result, flagRead;
  } cases[] = {
      {"no S, K or LP0: base 0, 84 rows, flag 0", "X99", "X999", "LPX", 0, 84, 84, 6, 0xEAA4, 4, 0},
      {"blanks before the digits, digits up to another byte", "S 4", "K3x9", "LP0", 4, 3, 3, 94, 0x829E, 4, 1},
      {"row past the rows", "S 4", "K3x9", "LP0", 4, 3, 3, 94, 0x41, -1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TextHeaderFont font;
    font.base = c.base;
    font.rows = c.rows;
    font.flag = c.flag;
    // The texts are what the reader parses, while these two numbers decide where Bytes() puts the
    // index. They must agree with each other, or the glyph is not where the reader looks.
    font.baseValue = c.baseValue;
    font.rowCount = c.rowCount;
    font.glyphs[{c.row, c.cell}] = {&kSquare, nullptr};
    FontHandle *h = Open(FONT_TYPE_TEXT_HEADER, font.Bytes());
    ASSERT_TRUE(h);
    Path path;
    GlyphInfo info;
    GlyphMetrics m;
    EXPECT_EQ(c.result, jFontGlyphVect(h, c.code, 0, &info, &m, path));
    // The flag is expected even in the case that returns -1, so it must be filled in before the
    // row is refused.
    EXPECT_EQ(c.flagRead, info.flag);
  }
}

TEST_F(FontFile, TextHeaderCharacterWithoutOutline) {
  FontHandle *h = OpenLetterA(nullptr, &kSquare);  // vertical only
  ASSERT_TRUE(h);
  Path path;
  GlyphInfo info;
  // Starts from values that cannot be right, to show that the metrics are set to their defaults
  // even when there is no outline.
  GlyphMetrics m = {1, 2, 3, 4};
  // An index offset of 0 means a character without outline in this direction. That is a success
  // with 0 points, not the -1 of a damaged file.
  EXPECT_EQ(0, jFontGlyphVect(h, 0x41, 0, &info, &m, path));
  EXPECT_EQ(0, path->count);
  EXPECT_EQ((std::vector<int>{0, 0, 10000, 0}), (std::vector<int>{m.originX, m.originY, m.advance, m.side}));
  EXPECT_EQ(0, jFontGlyphVect(h, 0x42, 0, &info, &m, path));  // empty index entry
}

TEST_F(FontFile, FnxEntriesOfSingleAndDoubleByteCodes) {
  FnxGlyph g = {{7, 8, 0, 2, {'2', '0', '2', '4', '/', '0', '5', '/', '0', '6'}},
                {40, 80, 7000, 1500},
                {8, 12, 9000, 500},
                {{0, 400, 800}, {1, 4400, 800}, {1, 4400, 4800}, {1, -8, 800}}};
  FnxFont font;
  font.glyphs[0x41] = {&g, nullptr};
  // Row 16, cell 1 is entry 256 + 15 x 94 = 1666, the place of code 0x889F.
  font.glyphs[FnxFont::Entry(16, 1)] = {&g, &g};
  FontHandle *h = Open(FONT_TYPE_FNX, font.Bytes());
  ASSERT_TRUE(h);
  for (uint16_t code : {(uint16_t)0x41, (uint16_t)0x889F}) {
    SCOPED_TRACE(code);
    Path path;
    GlyphInfo info;
    GlyphMetrics m;
    ASSERT_EQ(4, jFontGlyphVect(h, code, 0, &info, &m, path));
    // The horizontal origin (40, 80) is taken off: 400 - 40 = 360 and -8 - 40 = -48, so results
    // may be negative.
    std::vector<Pt> expected = {{1, 360, 720}, {2, 4360, 720}, {2, 4360, 4720}, {2, -48, 720}};
    EXPECT_EQ(expected, path.Points());
    // The record holds values unrelated to either requested code, so a match of all its bytes
    // proves that it came from the file and was not worked out from the code.
    EXPECT_EQ(0, memcmp(&info, &g.info, sizeof info));  // the glyph's own record
    EXPECT_EQ((std::vector<int>{0, 0, 7000, 1500}), (std::vector<int>{m.originX, m.originY, m.advance, m.side}));
  }
  Path path;
  GlyphInfo info;
  GlyphMetrics m;
  ASSERT_EQ(4, jFontGlyphVect(h, 0x889F, 1, &info, &m, path));
  // The vertical origin (8, 12) applies here: 400 - 8 = 392 and 800 - 12 = 788.
  EXPECT_EQ((Pt{1, 392, 788}), path.Points()[0]);
  EXPECT_EQ((std::vector<int>{0, 0, 9000, 500}), (std::vector<int>{m.originX, m.originY, m.advance, m.side}));
  // No vertical glyph: unlike the text-header format, a failure.
  EXPECT_EQ(-1, jFontGlyphVect(h, 0x41, 1, &info, &m, path));
  // 65 is the code 0x41 itself, since a single byte has row 0 and its code as the cell.
  EXPECT_EQ(65, info.cell);  // the preset values stay
  EXPECT_EQ(1, info.vertical);
  EXPECT_EQ(10000, m.advance);
}

TEST_F(FontFile, FnxPointKinds) {
  FnxGlyph g = {{}, {0, 0, 5000, 2500}, {}, {}};
  // Coordinates are multiples of 4 because the kind is packed into their low two bits. Kinds 2, 3
  // and 11 to 15 add no point: the last one delivered, x = 1100, is kind 10.
  for (int kind = 0; kind < 16; ++kind) g.points.push_back({kind, 100 * kind + 100, -(4 * kind + 4)});
  FnxFont font;
  font.glyphs[0x30] = {&g, nullptr};
  FontHandle *h = Open(FONT_TYPE_FNX, font.Bytes());
  ASSERT_TRUE(h);
  Path path;
  GlyphInfo info;
  GlyphMetrics m;
  jVectSetCurveRes(32, 3.0f);
  int n = jFontGlyphVect(h, 0x30, 0, &info, &m, path);
  // The arc (kinds 4 and 5) is made cubic: its through-point goes.
  std::vector<int> modes = {1, 2, 41, 42, 43, 31, 32, 41, 42, 43};
  EXPECT_EQ((int)modes.size(), n);
  EXPECT_EQ(modes, path.Modes());
  // Negative values lose their two low bits toward zero.
  EXPECT_EQ((Pt{1, 100, -4}), path.Points()[0]);
  // Kind 10 stores y = -44 with 2 in the low bits, which reads as -42. Dropping the bits toward
  // zero gives -40, where masking them off would give -44.
  EXPECT_EQ((Pt{43, 1100, -40}), path.Points().back());  // -42 read
}

TEST_F(FontFile, FnxIndexBounds) {
  FnxGlyph g = {{}, {0, 0, 5000, 2500}, {}, {{0, 0, 0}, {1, 400, 0}}};
  struct Case {
    const char *name;
    int rows;
    uint16_t code;
    // Where the fixture puts the glyph, which need not be where the code leads. In the last two
    // cases the font does hold a glyph at 0x41, so the refusal is due to the code alone. Row and
    // cell -32 would even give a negative entry, 256 - 33 x 94 - 33 = -2879.
    int entry;
    int result;
  } cases[] = {
      {"single byte in an index without rows", 0, 0x41, 0x41, 2},
      {"double byte in an index without rows", 0, 0x8140, FnxFont::Entry(1, 1), -1},
      {"last cell of the last row", 2, 0x81FC, FnxFont::Entry(2, 94), 2},
      {"row past the index", 2, 0x8240, FnxFont::Entry(3, 1), -1},
      {"no lead byte, past the single-byte entries", 2, 0x4142, 0x41, -1},
      {"trail byte not a trail byte (row -32)", 2, 0x81FD, 0x41, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FnxFont font;
    font.rows = c.rows;
    font.glyphs[c.entry] = {&g, nullptr};
    // An entry beyond the index would be written over whatever follows it in the file, so such a
    // font is left without glyphs. With 2 rows the last valid entry is 256 + 2 x 94 - 1 = 443.
    if (c.entry >= 256 + c.rows * 94) font.glyphs.clear();
    FontHandle *h = Open(FONT_TYPE_FNX, font.Bytes());
    ASSERT_TRUE(h);
    Path path;
    GlyphInfo info;
    GlyphMetrics m;
    EXPECT_EQ(c.result, jFontGlyphVect(h, c.code, 0, &info, &m, path));
  }
}

// Damaged files fail the glyph cleanly: no crash, no half outline, no
// byte beyond what was read.
TEST_F(FontFile, DamagedFilesFailTheGlyph) {
  TextHeaderGlyph open = kSquare;
  open.endMark = false;
  FnxGlyph fg = {{}, {0, 0, 5000, 2500}, {}, {{0, 0, 0}, {1, 400, 0}, {1, 400, 400}}};
  FnxGlyph fOpen = fg;
  fOpen.endMark = false;

  TextHeaderFont th;
  th.glyphs[{9, 0x21}] = {&kSquare, nullptr};
  std::string thBytes = th.Bytes();
  TextHeaderFont thOpen;
  thOpen.glyphs[{9, 0x21}] = {&open, nullptr};
  TextHeaderFont thFar;
  thFar.glyphs[{9, 0x21}] = {&kSquare, nullptr};
  std::string thFarBytes = thFar.Bytes();
  // Overwrites the horizontal offset in the entry of row 9, cell 0x21: base 8, header 256, 784
  // entries of 10 bytes, then 2 bytes into the entry.
  PutU32(&thFarBytes, 8 + 256 + (8 * 94 + 0x20) * 10 + 2, 0x7FFFFFF0u);

  FnxFont fnx;
  fnx.glyphs[0x41] = {&fg, nullptr};
  std::string fnxBytes = fnx.Bytes();
  FnxFont fnxOpen;
  fnxOpen.glyphs[0x41] = {&fOpen, nullptr};
  FnxFont noIndex;
  noIndex.withIndex = false;
  noIndex.glyphs[0x41] = {&fg, nullptr};
  FnxFont longIndex;  // the index says it runs past the file
  // Row 80 is entry 256 + 79 x 94 = 7682, far behind the 2136 entries really written. The stated
  // length would allow it, so only the end of the file can stop the lookup.
  longIndex.indexLength = 0x7FFFFFF0u;

  std::string fnxChunkPastEnd = fnxBytes;
  // The length follows the 12-byte file head and the 4-byte chunk name. A reader that adds it in
  // 32 bits without a check would wrap around.
  PutU32(&fnxChunkPastEnd, 16, 0xFFFFFFF0u);  // the first chunk's length

  // The cuts are counted from the end of the last glyph. A text-header glyph takes 24 + 4 x 4 + 4
  // = 44 bytes, so removing 30 leaves 14 of its head, and removing 6 takes the end mark and half
  // of the last point.
  struct Case {
    const char *name;
    uint32_t type;
    std::string bytes;
    uint16_t code;
  } cases[] = {
      {"text header: empty file", FONT_TYPE_TEXT_HEADER, "", 0x41},
      {"text header: cut in the header", FONT_TYPE_TEXT_HEADER, thBytes.substr(0, 90), 0x41},
      {"text header: cut in the index", FONT_TYPE_TEXT_HEADER, thBytes.substr(0, 8 + 256 + 8 * 94 * 10), 0x41},
      {"text header: cut in the glyph head", FONT_TYPE_TEXT_HEADER, thBytes.substr(0, thBytes.size() - 30), 0x41},
      {"text header: cut in the points", FONT_TYPE_TEXT_HEADER, thBytes.substr(0, thBytes.size() - 6), 0x41},
      {"text header: no end mark", FONT_TYPE_TEXT_HEADER, thOpen.Bytes(), 0x41},
      {"text header: glyph offset past the end", FONT_TYPE_TEXT_HEADER, thFarBytes, 0x41},
      {"chunks: empty file", FONT_TYPE_FNX, "", 0x41},
      {"chunks: no index chunk", FONT_TYPE_FNX, noIndex.Bytes(), 0x41},
      {"chunks: chunk length past the end", FONT_TYPE_FNX, fnxChunkPastEnd, 0x41},
      {"chunks: index longer than the file", FONT_TYPE_FNX, longIndex.Bytes(), 0xE89F},  // row 80
      {"chunks: cut in the chunk head", FONT_TYPE_FNX, fnxBytes.substr(0, 20), 0x41},
      {"chunks: cut in the glyph record", FONT_TYPE_FNX, fnxBytes.substr(0, fnxBytes.size() - 20), 0x41},
      {"chunks: cut in the points", FONT_TYPE_FNX, fnxBytes.substr(0, fnxBytes.size() - 6), 0x41},
      {"chunks: no end mark", FONT_TYPE_FNX, fnxOpen.Bytes(), 0x41},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FontHandle *h = Open(c.type, c.bytes);
    // Damage does not show on opening, not even for an empty file; it is reported when a glyph is
    // requested.
    ASSERT_TRUE(h);
    // Two points are there beforehand, so the comparison below catches both a partly added outline
    // and a failure that empties the path.
    Path path({{1, 5, 5}, {2, 6, 6}});
    GlyphInfo info;
    GlyphMetrics m;
    EXPECT_EQ(-1, jFontGlyphVect(h, c.code, 0, &info, &m, path));
    EXPECT_EQ((std::vector<Pt>{{1, 5, 5}, {2, 6, 6}}), path.Points());
  }
  // The whole files deliver the glyph.
  Path path;
  GlyphInfo info;
  GlyphMetrics m;
  // Guards the table above: the undamaged bytes must work, or the failures would prove nothing
  // about the cuts.
  EXPECT_EQ(4, jFontGlyphVect(Open(FONT_TYPE_TEXT_HEADER, thBytes), 0x41, 0, &info, &m, path));
  EXPECT_EQ(3, jFontGlyphVect(Open(FONT_TYPE_FNX, fnxBytes), 0x41, 0, &info, &m, path));
}

TEST_F(FontFile, OpenNeedsTheFile) {
  jFontRegist(table_, MakeRecord(FONT_TYPE_TEXT_HEADER, "gone", dir_ / "missing.fnt"));
  // A path that exists but is a directory counts as no file.
  jFontRegist(table_, MakeRecord(FONT_TYPE_FNX, "folder", dir_.path()));
  EXPECT_EQ(NULL, jFontOpen(table_, "gone", 0));
  EXPECT_EQ(NULL, jFontOpen(table_, "folder", 0));
  EXPECT_EQ(NULL, jFontOpen(table_, "not registered", 0));
  EXPECT_EQ(NULL, jFontOpen(NULL, "gone", 0));
  EXPECT_EQ(NULL, jFontOpen(table_, NULL, 0));
}

// Other font types open without a source and give no outlines.
TEST_F(FontFile, OtherTypesAddNothing) {
  for (uint32_t type : {0u, 1u, 10u, 13u, 20u, 22u}) {
    SCOPED_TRACE(type);
    std::string name = "type" + std::to_string(type);
    jFontRegist(table_, MakeRecord(type, name.c_str()));
    // The holder closes the handle at the end of each round, so it is gone before TearDown ends
    // the table. It must not be added to handles_ as well, or it would be closed twice.
    OpenFont h(jFontOpen(table_, name.c_str(), 0));
    ASSERT_TRUE(h.get());
    EXPECT_EQ(NULL, jFontGetDC(h));
    Path path;
    GlyphInfo info;
    GlyphMetrics m;
    // The result is 0, not -1: a type without outlines is no error.
    EXPECT_EQ(0, jFontGlyphVect(h, 0x41, 0, &info, &m, path));
    EXPECT_EQ(0, path->count);
  }
}

TEST_F(FontFile, GlyphRequestChecksItsArguments) {
  // The glyph is valid, so each -1 below can only come from the one null argument in that call.
  FontHandle *h = OpenLetterA(&kSquare, nullptr);
  ASSERT_TRUE(h);
  Path path;
  GlyphInfo info;
  GlyphMetrics m;
  EXPECT_EQ(-1, jFontGlyphVect(NULL, 0x41, 0, &info, &m, path));
  EXPECT_EQ(-1, jFontGlyphVect(h, 0x41, 0, NULL, &m, path));
  EXPECT_EQ(-1, jFontGlyphVect(h, 0x41, 0, &info, NULL, path));
  EXPECT_EQ(-1, jFontGlyphVect(h, 0x41, 0, &info, &m, NULL));
  EXPECT_EQ(0, path->count);
  EXPECT_EQ(0, jFontClose(NULL));
  EXPECT_EQ(NULL, jFontGetDC(NULL));
}

}  // namespace
