// Text objects and numbered text groups: the stored text record of each
// layout, the group data, the font list file, the text of a group on a
// page, and numbered groups drawn anew for their page.
#include <limits.h>

#include "zmr_page.h"
#include "zmrbind_text.h"

namespace {

// The tests follow text from stored bytes to drawn pixels. Text records and group data are built
// with the writer helpers, read back alone or as part of a whole tree, and checked field by field,
// including data that is cut short or claims too much. Font list files are written to a temporary
// folder and compared with the records they add behind the TrueType fonts. The last part computes
// a numbered group's text for a page, lays it out in place of the stored children, and compares
// rendered pages to show when the stored glyphs stay and when new ones are drawn.
const uint32_t kRed = 0x0000FF, kBlack = 0;
const char kFace[] = "DejaVu Sans";

// Copies the bytes into a ZmrFile that lives just for the call, and hands back the reader's error
// code so that tests can expect failures as well as kZmrOk.
ZmrError ReadFile(const std::string &bytes, ZmrTree *tree) {
  ZmrFile file;
  file.bytes.assign(bytes.begin(), bytes.end());
  return ZmrReadTree(file, tree);
}

// A text whose every field differs from the defaults of a new record.
TextFields Distinct() {
  TextFields t;
  // The literal is split because a B right after \xA0 would be read as another hex digit of the
  // escape.
  t.text = "A\x82\xA0" "B";  // a double-byte character inside
  t.font = kFace;
  t.originX = 1, t.originY = 2, t.charWidth = 3, t.charHeight = 4;
  t.wrap = 1;
  // Consecutive values let the check below compare frame[i] with 5 + i.
  t.frame[0] = 5, t.frame[1] = 6, t.frame[2] = 7, t.frame[3] = 8;
  t.proportional = 0;
  t.letterSpacing = 9, t.spaceWidth = 11, t.lineSpacing = 12;
  t.vertical = 1;
  t.slant = 13;
  t.layoutFlags = 0x1234;
  t.style = SolidStyle(0x123456, true, 0x654321);
  t.style.join = 1;
  return t;
}

TEST(ZmrText, RecordOfEveryLayout) {
  const TextFields t = Distinct();
  for (int v = kZm40; v <= kZm66; ++v) {
    SCOPED_TRACE(kZmrTags[v]);
    Bytes data = TextData(v, t);
    data.Zeros(3);  // what follows the text stays unread
    ZmrSpan span(data.b.data(), data.size());
    ZmrText text;
    ASSERT_EQ(kZmrOk, ZmrReadText(v, &span, &text));
    // Exactly the three added bytes remain, so the reader consumed the whole record, text
    // included, and nothing beyond it.
    EXPECT_EQ(3u, span.Left());
    EXPECT_EQ(t.text, text.text);
    EXPECT_STREQ(kFace, text.fontName);
    EXPECT_EQ(1.0f, text.originX);
    EXPECT_EQ(2.0f, text.originY);
    EXPECT_EQ(3.0f, text.charWidth);
    EXPECT_EQ(4.0f, text.charHeight);
    EXPECT_EQ(0, text.proportional);
    EXPECT_EQ(9.0f, text.letterSpacing);
    EXPECT_EQ(11.0f, text.spaceWidth);
    EXPECT_EQ(12.0f, text.lineSpacing);
    EXPECT_EQ(1, text.vertical);
    EXPECT_EQ(13.0f, text.slant);
    EXPECT_EQ(0x1234, text.layoutFlags);
    // Layouts up to kZm51 yield wrap 0 and an all-zero frame, although the fields ask for 1 and 5
    // to 8.
    bool old = v <= kZm51;
    EXPECT_EQ(old ? 0 : 1, text.wrap);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(old ? 0.0f : 5.0f + i, text.frame[i]);
    // The style as the block converts it: no join adjustment as for paths.
    ZmrStyle style;
    // The same fields are converted directly as a block; the style inside the text record must
    // match that result byte for byte.
    Bytes block = StyleBlock(v, t.style);
    ZmrStyleFromBlock(v, block.b.data(), &style);
    EXPECT_EQ(0, memcmp(&style, &text.style, sizeof style));
  }
}

// The flags become 0x20 when three things meet: version kZm60, wrap set and flags 0. The cases
// change one of them at a time, and then the stored flags are kept.
TEST(ZmrText, WrappingTextsOfZm60WithoutFlagsStartTheirLines) {
  const struct {
    int version;
    uint16_t wrap, flags, expected;
  } cases[] = {
      {kZm60, 1, 0, 0x20}, {kZm60, 0, 0, 0}, {kZm60, 1, 0x30, 0x30},
      {kZm61, 1, 0, 0},    {kZm66, 1, 0, 0}, {kZm51, 1, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(kZmrTags[c.version]) + " wrap " + std::to_string(c.wrap) + " flags " +
                 std::to_string(c.flags));
    TextFields t;
    t.wrap = c.wrap;
    t.layoutFlags = c.flags;
    Bytes data = TextData(c.version, t);
    ZmrSpan span(data.b.data(), data.size());
    ZmrText text;
    ASSERT_EQ(kZmrOk, ZmrReadText(c.version, &span, &text));
    EXPECT_EQ(c.expected, text.layoutFlags);
  }
}

TEST(ZmrText, StoredTextsEndAtAZeroByteAndFontNamesAreTerminated) {
  TextFields t;
  // The explicit length keeps the zero byte and the "cd" after it in the stored text.
  t.text = std::string("ab\0cd", 5);
  // 32 letters leave no room for a terminator, so the last one gives way and 31 come back.
  t.font = std::string(32, 'F');
  Bytes data = TextData(kZm66, t);
  ZmrSpan span(data.b.data(), data.size());
  ZmrText text;
  ASSERT_EQ(kZmrOk, ZmrReadText(kZm66, &span, &text));
  EXPECT_EQ("ab", text.text);
  EXPECT_EQ(std::string(31, 'F'), text.fontName);
  // The bytes behind the zero byte are dropped from the text but still consumed, so data that
  // follows would be read from the right place.
  EXPECT_EQ(0u, span.Left());
}

TEST(ZmrText, DefaultsOfANewRecord) {
  // The record is first filled with values that differ from the defaults, so a field that
  // ZmrTextDefaults forgot to set would show up.
  Bytes data = TextData(kZm66, Distinct());
  ZmrSpan span(data.b.data(), data.size());
  ZmrText text;
  ASSERT_EQ(kZmrOk, ZmrReadText(kZm66, &span, &text));
  ZmrTextDefaults(&text);
  EXPECT_EQ("", text.text);
  EXPECT_STREQ("", text.fontName);
  EXPECT_EQ((std::vector<float>{0, 0, 50, 50, 0, 0, 100, 100, 0, 100, 10, 0}),
            (std::vector<float>{text.originX, text.originY, text.charWidth, text.charHeight, text.frame[0],
                                text.frame[1], text.frame[2], text.frame[3], text.letterSpacing, text.spaceWidth,
                                text.lineSpacing, text.slant}));
  EXPECT_EQ((std::vector<int>{1, 1, 0, 0x20}), (std::vector<int>{text.wrap, text.proportional, text.vertical, text.layoutFlags}));
  const ZmrStyle &s = text.style;
  EXPECT_EQ(1, s.lineKind);
  EXPECT_EQ(0.0f, s.lineWidth);
  EXPECT_EQ(20.0f, s.dash[0]);
  EXPECT_EQ(4.0f, s.dash[5]);
  EXPECT_EQ(0xFFFFFFu, s.lineColor.rgb);
  EXPECT_EQ(0u, s.lineColor.cmyk);  // not computed from the white
  EXPECT_EQ((std::vector<int>{2, 5, 1, 0, 2, 0, 100, 100}),
            (std::vector<int>{s.cap, s.join, s.fillKind, s.fillRule, s.stopCount, s.positions[0], s.positions[1], s.steps}));
  EXPECT_EQ(2.0f, s.miterLimit);
  const ZmrColor black = ZmrColorFromRgb(0, 0), white = ZmrColorFromRgb(0xFFFFFF, 0);
  EXPECT_EQ(0, memcmp(&s.colors[0], &black, sizeof black));
  EXPECT_EQ(0, memcmp(&s.colors[1], &white, sizeof white));
  EXPECT_EQ(0.0f, s.p0[0]);
  EXPECT_EQ(0.0f, s.corners[7]);
}

// Texts are read into the tree; old texts keep their glyph children.
TEST(ZmrText, TextObjectsInTheTree) {
  TextFields t = Distinct();
  for (int v : {kZm51, kZm66}) {
    SCOPED_TRACE(kZmrTags[v]);
    ZmrWriter w(v);
    // In the newer layouts the fourth argument is the parent's id, with -10 for an object at the
    // top level; the path below therefore passes 1, the id of this text.
    w.Document({true}).Object(11, TextData(v, t), 1, v >= kZm60 ? -10 : 1);
    w.Object(2, PathData(v, 2, SolidStyle(0, false), RectPath(0, 0, 1, 1), true), 2, v >= kZm60 ? 1 : 0);
    ZmrTree tree;
    ASSERT_EQ(kZmrOk, ReadFile(w.Finish(), &tree));
    ASSERT_EQ(1u, tree.root.children.size());
    const ZmrNode &node = *tree.root.children[0];
    ASSERT_NE(nullptr, node.text);
    EXPECT_EQ(t.text, node.text->text);
    EXPECT_EQ(nullptr, node.group);
    EXPECT_EQ(1u, node.children.size());
    // The count covers text groups, object type 13; a plain text object of type 11 leaves it at 0.
    EXPECT_EQ(0, tree.textGroups);
  }
}

TEST(ZmrText, GroupsNumberedAndListed) {
  TextFields t = Distinct();
  GroupFields numbered;
  numbered.prefix = "No.";
  numbered.suffix = "\x82\xA0";
  numbered.start = -3, numbered.step = 7, numbered.fill = 2, numbered.width = 5;
  GroupFields listed;
  listed.kind = 1;
  listed.suffix = "!";
  // The third entry is stored with all six bytes, but like other stored text it ends at its zero
  // byte and reads back as "th". The empty second entry must keep its place, because a page picks
  // its entry by position.
  listed.list = {"one", "", std::string("th\0ree", 6)};
  ZmrWriter w(kZm60);
  w.Document({true});
  w.Object(13, TextGroupData(kZm60, t, numbered), 1).Object(13, TextGroupData(kZm60, t, listed), 2);
  ZmrTree tree;
  ASSERT_EQ(kZmrOk, ReadFile(w.Finish(), &tree));
  EXPECT_EQ(2, tree.textGroups);
  ASSERT_EQ(2u, tree.root.children.size());
  const ZmrNode &first = *tree.root.children[0], &second = *tree.root.children[1];
  ASSERT_TRUE(first.group && first.text && second.group && second.text);
  EXPECT_EQ(t.text, first.text->text);
  // The version is kZm60 and wrap is set, but the flags are not 0, so they are kept instead of
  // becoming 0x20.
  EXPECT_EQ(0x1234, first.text->layoutFlags);
  EXPECT_EQ(0, first.group->kind);
  EXPECT_EQ("No.", first.group->prefix);
  EXPECT_EQ("\x82\xA0", first.group->suffix);
  EXPECT_EQ(-3, first.group->start);
  EXPECT_EQ(7, first.group->step);
  EXPECT_EQ(2, first.group->fill);
  EXPECT_EQ(5, first.group->width);
  EXPECT_EQ(1, second.group->kind);
  EXPECT_EQ("", second.group->prefix);
  EXPECT_EQ("!", second.group->suffix);
  EXPECT_EQ((std::vector<std::string>{"one", "", "th"}), second.group->list);
}

// Every length or count one more than stored runs past the chunk; kinds
// other than 0 and 1 are refused.
TEST(ZmrText, GroupDataThatDoesNotFitFailsTheRead) {
  // Each case patches one 32-bit word of data that reads correctly and expects kZmrObjectData.
  // Values such as 0xFFFFFFFF check that a length or count is refused when it is negative as a
  // signed number or would overflow when added to a position.
  TextFields t;
  t.text = "12";
  GroupFields listed;
  listed.kind = 1;
  listed.prefix = "p";
  listed.suffix = "s";
  listed.list = {"a", "bc"};
  GroupFields numbered = listed;
  numbered.kind = 0;
  // Offsets into the group data: the kind is at 0, the prefix length at 12, the suffix length at
  // 20, and the text record starts at head. The text itself follows the record's 98 fixed bytes
  // and the style block, whose size depends on the version.
  const size_t head = 28, textAt = head + 98 + ZmrStyleBlockSize(kZm61);
  // Three bytes for the text "12" and one each for "p" and "s" lead to the list count. The first
  // entry's length is 8 bytes further on; its 4 bytes and the letter "a" put the last entry's
  // length at listAt + 13.
  const size_t listAt = textAt + 3 + 1 + 1;
  const Bytes goodList = TextGroupData(kZm61, t, listed), goodNumbered = TextGroupData(kZm61, t, numbered);
  const struct {
    const char *name;
    const Bytes &good;
    size_t at;
    uint32_t value;  // 0: one more than stored
  } cases[] = {
      {"text size", goodNumbered, head + 4, 0},
      {"prefix length", goodNumbered, 12, 0},
      {"suffix length", goodNumbered, 20, 0},
      {"list count", goodList, listAt, 0},
      {"last entry length", goodList, listAt + 8 + 4 + 1, 0},
      {"huge count", goodList, listAt, 0x7FFFFFFF},
      {"negative count", goodList, listAt, 0xFFFFFFFF},
      {"huge entry length", goodList, listAt + 8, 0xFFFFFFF0},
      {"huge prefix length", goodList, 12, 0xFFFFFFFF},
      {"kind 2", goodNumbered, 0, 2},
      {"kind -1", goodList, 0, 0xFFFFFFFF},
  };
  // Both blocks must read correctly unpatched; otherwise the failures below would prove nothing
  // about the patched word.
  for (const Bytes *good : {&goodList, &goodNumbered}) {
    ZmrTree tree;
    ASSERT_EQ(kZmrOk, ReadFile(ZmrWriter(kZm61).Document({true}).Object(13, *good).Finish(), &tree));
    ASSERT_EQ("p", tree.root.children[0]->group->prefix);
  }
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bad = c.good;
    // With value 0 the stored number is read back and raised by one, the smallest error that can
    // run past the end: a prefix length of 1 becomes 2.
    uint32_t value = c.value ? c.value : ZmrU32(&bad.b[c.at]) + 1;
    memcpy(&bad.b[c.at], &value, 4);
    ZmrTree tree;
    EXPECT_EQ(kZmrObjectData, ReadFile(ZmrWriter(kZm61).Document({true}).Object(13, bad).Finish(), &tree));
  }
  // The numbering must be whole; a text object's text likewise.
  Bytes cut = goodNumbered;
  // The numbering ends the group data and the text ends a text object's data, so dropping the last
  // byte cuts into exactly these parts.
  cut.b.pop_back();
  Bytes shortText = TextData(kZm66, t);
  shortText.b.pop_back();
  for (const auto &c : {std::make_pair(13, cut), std::make_pair(11, shortText)}) {
    ZmrTree tree;
    // The data was laid out for these versions, so the file has to carry the same one.
    int v = c.first == 13 ? kZm61 : kZm66;
    EXPECT_EQ(kZmrObjectData, ReadFile(ZmrWriter(v).Document({true}).Object(c.first, c.second).Finish(), &tree));
  }
}

// ---------------------------------------------------------------------
// Font list file
// ---------------------------------------------------------------------

struct Listed {
  uint32_t type;
  const char *name;
  // The path as registered, with the folder already put in front of a relative name.
  std::string path;
  uint32_t code;
};

// The records registered after the installed TrueType fonts.
std::vector<FontRecord> ListedFonts(const std::string &folder, const std::string &file, int decoding) {
  // With no folder and no file just the TrueType fonts are registered. They are counted once per
  // run, and that count is the index of the first font taken from a list.
  static const int trueType = [] {
    FontTable *table = ZmrRegisterFonts("", "", 0);
    int n = jFontGetFontNum(table);
    jFontEnd(table);
    return n;
  }();
  FontTable *table = ZmrRegisterFonts(folder.c_str(), file.c_str(), decoding);
  std::vector<FontRecord> out;
  // A lower count would mean that a bad list cost some of the installed fonts; the loop would then
  // hide it by returning nothing.
  EXPECT_GE(jFontGetFontNum(table), trueType);
  for (int i = trueType; i < jFontGetFontNum(table); ++i) {
    FontRecord r;
    jFontGetFontInfo(table, i, &r);
    out.push_back(r);
  }
  // The records were copied into out, so they outlive the table.
  jFontEnd(table);
  return out;
}

void ExpectFonts(const std::vector<Listed> &expected, const std::vector<FontRecord> &got) {
  // Sizes must agree before the loop indexes both vectors. Order counts too: fonts are expected in
  // the order of their lines.
  ASSERT_EQ(expected.size(), got.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(expected[i].type, got[i].FontType);
    EXPECT_STREQ(expected[i].name, got[i].name);
    EXPECT_EQ(expected[i].path, got[i].path);
    EXPECT_EQ(5u, got[i].flags);
    EXPECT_EQ(expected[i].code, got[i].code);
  }
}

TEST(ZmrFonts, InstalledTrueTypeFontsComeFirst) {
  FontTable *table = ZmrRegisterFonts("", "", 1);
  ASSERT_NE(nullptr, table);
  // The id is an index into the table, negative when the name is unknown, so it is checked before
  // it is used to fetch the record.
  int n = jFontGetFontID(table, kFace);
  ASSERT_GE(n, 0);
  FontRecord r;
  ASSERT_EQ(1, jFontGetFontInfo(table, n, &r));
  EXPECT_EQ((uint32_t)FONT_TYPE_TRUETYPE, r.FontType);
  EXPECT_EQ(1u, r.code);
  jFontEnd(table);
}

TEST(ZmrFonts, FontListLines) {
  TempDir dir;
  const std::string folder = dir.path();
  // The lines mix CR LF, LF and lone CR as ends, and put ASCII blanks and the full-width blank
  // 0x81 0x40 around fields, which must be trimmed. In the last line a trim that looked at single
  // bytes would take the final 0x81 and '@' for such a blank and damage the name, so trimming has
  // to step by whole characters.
  const std::string body =
      "FNX ; 2 ; Alpha ; alpha.fnx\r\n"
      "TXT;1;Beta;C:\\fonts\\beta.fnt\n"
      "\x81\x40 FNX\x81\x40;\x81\x40" "2;\x81\x40Gamma\x81\x40 ;sub\\gamma.fnx\x81\x40\r"
      "; a comment\n"
      "[section]\n"
      "\n\n"
      "FNX;2;Delta\n"                          // three fields
      "FNX;2;END_BLOCK;x;y\n"                  // ends after two
      "FNX;02;Eps;eps.fnx;END_BLOCK;more\n"
      "fnx;3;Zeta;zeta.fnx;extra;fields\n"
      "FNX;2;X\x8A\x81@;omega.fnx";           // ends in '@' after a character with trail byte 0x81
  // Delta has too few fields, and END_BLOCK stops its line before a name is reached, so neither is
  // listed. Eps already has its four fields when END_BLOCK comes and is kept. Relative paths get
  // the folder and a backslash in front; the path with a drive letter stays as it is.
  const std::vector<Listed> all = {
      {FONT_TYPE_FNX, "Alpha", folder + "\\alpha.fnx", 1},
      {FONT_TYPE_TEXT_HEADER, "Beta", "C:\\fonts\\beta.fnt", 2},
      {FONT_TYPE_FNX, "Gamma", folder + "\\sub\\gamma.fnx", 1},
      {FONT_TYPE_FNX, "Eps", folder + "\\eps.fnx", 1},
      {FONT_TYPE_TEXT_HEADER, "Zeta", folder + "\\zeta.fnx", 2},
      {FONT_TYPE_FNX, "X\x8A\x81@", folder + "\\omega.fnx", 1},
  };
  const struct {
    const char *name;
    std::string first;
    std::vector<Listed> expected;
  } cases[] = {
      {"2000", "[FILEVER]=2000\r\n", all},
      {"2000 after blank lines, blanks around", "\r\n\r\n \x81\x40[FILEVER]=2000 \n", all},
      {"3000", "[FILEVER]=3000\r\n", {}},
      {"no version line", "", {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The body is the same in each case, so the first line alone decides: any of the tested
    // openings other than version 2000 leaves the whole list unread.
    ASSERT_TRUE(WriteBytes(dir / "fonts.ini", c.first + body));
    ExpectFonts(c.expected, ListedFonts(folder, dir / "fonts.ini", 0));
  }
  // A trailing backslash of the folder is not doubled.
  ASSERT_TRUE(WriteBytes(dir / "fonts.ini", "[FILEVER]=2000\nFNX;2;Alpha;alpha.fnx\n"));
  ExpectFonts({{FONT_TYPE_FNX, "Alpha", folder + "\\alpha.fnx", 1}}, ListedFonts(folder + "\\", dir / "fonts.ini", 0));
}

TEST(ZmrFonts, LongLinesAreCutAndTheCutByteDropped) {
  TempDir dir;
  std::string line = "FNX;2;Long;long.fnx";
  // The blanks fill the line to 1023 bytes, the most that is taken at once. They are trimmed
  // again, so the path still ends in "long.fnx".
  line.resize(1023, ' ');
  // The 1024th byte ends the line and is lost; the rest is the next line.
  std::string file = "[FILEVER]=2000\n" + line + "XFNX;2;Next;next.fnx\n";
  ASSERT_TRUE(WriteBytes(dir / "fonts.ini", file));
  ExpectFonts({{FONT_TYPE_FNX, "Long", dir.path() + "\\long.fnx", 1}, {FONT_TYPE_FNX, "Next", dir.path() + "\\next.fnx", 1}},
              ListedFonts(dir.path(), dir / "fonts.ini", 0));
}

TEST(ZmrFonts, DecodingExchangesTheHalvesOfEveryByte) {
  TempDir dir;
  // 0xB5 is chosen because its exchanged form is 0x5B, the character '['. The literal is split so
  // that the A is not read as part of the escape.
  const std::string plain = "[FILEVER]=2000\r\nFNX;2;\xB5" "A;a.fnx\r\n";
  std::string coded = plain;
  // Shifting 0xB5 gives 0xB50 | 0x0B, and the cast keeps the low byte, 0x5B. Exchanging twice
  // restores the byte, so the same step codes and decodes.
  for (char &c : coded) c = (char)((uint8_t)c << 4 | (uint8_t)c >> 4);
  ASSERT_NE(std::string::npos, coded.find('\x5B'));  // the name's first byte
  ASSERT_TRUE(WriteBytes(dir / "coded.ini", coded));
  ASSERT_TRUE(WriteBytes(dir / "plain.ini", plain));
  const std::vector<Listed> expected = {{FONT_TYPE_FNX, "\xB5" "A", dir.path() + "\\a.fnx", 1}};
  ExpectFonts(expected, ListedFonts(dir.path(), dir / "coded.ini", 1));
  ExpectFonts(expected, ListedFonts(dir.path(), dir / "plain.ini", 0));
  // Decoding a plain file garbles its version line, so the list is not read.
  ExpectFonts({}, ListedFonts(dir.path(), dir / "plain.ini", 1));
}

TEST(ZmrFonts, AMissingFolderOrFileLeavesTheTrueTypeFonts) {
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "fonts.ini", "[FILEVER]=2000\nFNX;2;Alpha;alpha.fnx\n"));
  // The first three cases pair a usable list file with a bad folder; the last two pair a good
  // folder with a bad file. Either one alone is enough to skip the list.
  const struct {
    const char *name;
    std::string folder, file;
  } cases[] = {
      {"missing folder", dir / "none", dir / "fonts.ini"},
      {"folder is a file", dir / "fonts.ini", dir / "fonts.ini"},
      {"empty folder name", "", dir / "fonts.ini"},
      {"missing file", dir.path(), dir / "none.ini"},
      {"file is a folder", dir.path(), dir.path()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ExpectFonts({}, ListedFonts(c.folder, c.file, 0));
  }
  // The same file with a proper folder gives its one font, so the empty results above come from
  // the bad arguments.
  EXPECT_EQ(1u, ListedFonts(dir.path(), dir / "fonts.ini", 0).size());
}

// ---------------------------------------------------------------------
// Page text
// ---------------------------------------------------------------------

TEST(ZmrTextGroup, PageText) {
  // The number is start + step * page, with pages counted from 0: start 10, step 5 and page 3 give
  // 25. The width counts a minus sign, so -3 padded to 4 becomes "-003".
  auto numbered = [](int32_t start, int32_t step, int32_t fill, int32_t width) {
    ZmrTextGroup g;
    g.prefix = "<";
    g.suffix = ">";
    g.start = start, g.step = step, g.fill = fill, g.width = width;
    return g;
  };
  ZmrTextGroup listed;
  listed.kind = 1;
  listed.prefix = "<";
  listed.suffix = ">";
  // A list entry gives at most 799 bytes to the page text. The page is the index into the list,
  // and a page past its end leaves just prefix and suffix.
  listed.list = {"zero", "one", std::string(900, 'x')};
  const struct {
    const char *name;
    ZmrTextGroup group;
    int32_t page;
    std::string text;
  } cases[] = {
      {"zeros", numbered(1, 1, 1, 3), 2, "<003>"},
      {"spaces", numbered(1, 1, 2, 3), 2, "<  3>"},
      {"other fill modes pad with spaces", numbered(1, 1, -7, 3), 2, "<  3>"},
      {"no minimum", numbered(1, 1, 0, 3), 2, "<3>"},
      {"wider than the minimum", numbered(1, 1, 1, 2), 123, "<124>"},
      {"start and step", numbered(10, 5, 0, 0), 3, "<25>"},
      {"negative", numbered(-5, 1, 1, 4), 2, "<-003>"},
      {"past 32 bits", numbered(INT_MAX, 1, 0, 0), 1, "<2147483648>"},
      {"list entry", listed, 1, "<one>"},
      {"list shorter than the page", listed, 5, "<>"},
      {"list entry cut", listed, 2, "<" + std::string(799, 'x') + ">"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    ASSERT_TRUE(ZmrGroupPageText(c.group, c.page, &text));
    EXPECT_EQ(c.text, text);
  }
  std::string text;
  // Widths at the limits of 32 bits are refused with false, whether the fill mode asks for zeros
  // or blanks.
  EXPECT_FALSE(ZmrGroupPageText(numbered(1, 1, 1, INT_MAX), 1, &text));
  EXPECT_FALSE(ZmrGroupPageText(numbered(1, 1, 2, INT_MIN), 1, &text));
}

// ---------------------------------------------------------------------
// Numbered groups laid out for their page
// ---------------------------------------------------------------------

std::unique_ptr<ZmrNode> Glyph(float x0, float y0, float x1, float y1, bool mask = false) {
  // A stand-alone path node whose box is set by hand; its path holds no points, so a box computed
  // from the outline would not match.
  auto node = std::make_unique<ZmrNode>();
  node->type = kZmrPath;
  node->path = jVectOpen(1);
  node->box[0] = x0, node->box[1] = y0, node->box[2] = x1, node->box[3] = y1;
  node->style = std::make_unique<ZmrStyle>();
  memset(node->style.get(), 0, sizeof(ZmrStyle));
  // Fill kind 2 marks the node as a mask, which ends the union of its siblings' boxes.
  node->style->fillKind = mask ? 2 : 1;
  return node;
}

ZmrNode *Adopt(ZmrNode *parent, std::unique_ptr<ZmrNode> child) {
  // The parent pointer is what ZmrUpdateAncestorBoxes climbs by. The returned pointer stays valid
  // when more children are added, since the vector moves the owning pointers and not the nodes.
  child->parent = parent;
  parent->children.push_back(std::move(child));
  return parent->children.back().get();
}

TEST(ZmrTextGroup, AncestorBoxesUniteChildrenUpToTheFirstMask) {
  ZmrNode root;
  ZmrNode *group = Adopt(&root, Glyph(0, 0, 0, 0));
  Adopt(&root, Glyph(-5, 2, 1, 3));
  ZmrNode *first = Adopt(group, Glyph(1, 1, 2, 2));
  Adopt(group, Glyph(0, 3, 1, 4, true));
  Adopt(group, Glyph(-9, -9, 9, 9));  // after the mask: not counted
  ZmrUpdateAncestorBoxes(first);
  // (1, 1, 2, 2) united with the mask's (0, 3, 1, 4) gives (0, 1, 2, 4); the mask itself still
  // counts. The group's former box at the origin does not, or y0 would be 0.
  EXPECT_EQ((std::vector<float>{0, 1, 2, 4}), std::vector<float>(group->box, group->box + 4));
  // The root is updated after the group, from the group's new box and the sibling (-5, 2, 1, 3).
  EXPECT_EQ((std::vector<float>{-5, 1, 2, 4}), std::vector<float>(root.box, root.box + 4));
}

TextFields Numbered(const char *face) {
  TextFields t;
  t.text = "001";
  t.font = face;
  t.originX = 5, t.originY = 20;
  t.charWidth = t.charHeight = 10;
  // With fixed pitch the digits stand at 5, 15 and 25, so changing the last one cannot move the
  // first two.
  t.proportional = 0;  // digits in cells of 10 mm from x = 5
  t.wrap = 0;
  t.layoutFlags = 0;
  t.style = SolidStyle(kBlack, false);
  return t;
}

GroupFields Counting() {
  // Three digits filled with zeros: page 0 gives "001" and page 2 gives "003".
  GroupFields g;
  g.start = 1, g.step = 1, g.fill = 1, g.width = 3;
  return g;
}

// A group node with one stored child, as read from a file.
struct GroupTree {
  ZmrTree tree;
  ZmrNode *group = nullptr;
  explicit GroupTree(const char *face) {
    ZmrWriter w(kZm61);
    w.Document({true}).Object(13, TextGroupData(kZm61, Numbered(face), Counting()), 1);
    w.Object(1, PathData(kZm61, 1, SolidStyle(kRed, false), RectPath(40, 40, 50, 50), true), 2, 1);
    EXPECT_EQ(kZmrOk, ReadFile(w.Finish(), &tree));
    // A plain pointer into the tree, valid as long as this object holds it.
    group = tree.root.children[0].get();
  }
};

TEST(ZmrTextGroup, UpdateForTheTargetPage) {
  const struct {
    const char *name;
    const char *face;
    uint32_t code;   // of the face's record; 0: not registered
    int32_t page;
    int result;
  } cases[] = {
      {"page 2", kFace, 1, 2, 1},
      {"page 0 lays out nothing", kFace, 1, 0, 0},
      {"negative page", kFace, 1, -1, 0},
      {"fonts of code 2 give no outlines", kFace, 2, 2, 0},
      {"not registered", kFace, 0, 2, 0},
      {"not installed", "No Such Face", 1, 2, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FontTable *table = jFontInit();
    FontRecord record = {};
    record.FontType = FONT_TYPE_TRUETYPE;
    strcpy(record.name, c.face);
    record.flags = 5;
    record.code = c.code;
    // Code 0 leaves the table empty, which tests a face that is missing from it although it may be
    // installed.
    if (c.code) jFontRegist(table, record);
    ZmrFontSettings settings = {};
    settings.targetPage = c.page;
    settings.fontTable = table;
    GroupTree g(c.face);
    EXPECT_EQ(c.result, ZmrUpdateTextGroup(g.group, settings));
    // There is one child either way: a successful update replaces the stored path, and a refused
    // one leaves the group untouched.
    ASSERT_EQ(1u, g.group->children.size());
    const ZmrNode &child = *g.group->children[0];
    if (c.result) {
      EXPECT_EQ(kZmrText, child.type);
      EXPECT_EQ(3, child.flags);
      ASSERT_NE(nullptr, child.text);
      EXPECT_EQ("003", child.text->text);
      // One glyph node for each digit of "003".
      EXPECT_EQ(3u, child.children.size());
      EXPECT_EQ(g.group, child.parent);
      // The group's box is now its text's.
      EXPECT_EQ(0, memcmp(child.box, g.group->box, sizeof child.box));
      EXPECT_GT(child.box[2], child.box[0]);
    } else {
      EXPECT_EQ(2, child.id);  // the stored child stays
    }
    jFontEnd(table);
  }
  // Without a font table nothing is laid out.
  GroupTree g(kFace);
  // Zeroed settings hold no font table; the page is valid, so the missing table is the sole reason
  // for the refusal.
  ZmrFontSettings none = {};
  none.targetPage = 2;
  EXPECT_EQ(0, ZmrUpdateTextGroup(g.group, none));
  EXPECT_EQ(2, g.group->children[0]->id);
}

// The glyph children that a layout of the text makes, as stored paths.
std::vector<std::vector<PathPoint>> LaidOutGlyphs(const TextFields &fields) {
  std::vector<std::vector<PathPoint>> out;
  // The fields are stored and read back first, so the layout sees the same record as when a page
  // reads the group's text from a file.
  Bytes data = TextData(kZm61, fields);
  ZmrSpan span(data.b.data(), data.size());
  ZmrNode node;
  node.type = kZmrText;
  node.flags = 3;
  node.text = std::make_unique<ZmrText>();
  EXPECT_EQ(kZmrOk, ZmrReadText(kZm61, &span, node.text.get()));
  FontTable *table = ZmrRegisterFonts("", "", 0);
  FontHandle *font = jFontOpen(table, fields.font.c_str(), 0);
  EXPECT_NE(nullptr, font);
  EXPECT_EQ(1, ZmrLayoutText(&node, font));
  for (auto &glyph : node.children) {
    std::vector<PathPoint> points;
    for (int i = 0; i < jVectGetNum(glyph->path); ++i) {
      const VectPoint &p = glyph->path->points[i];
      // The points are copied as values because the glyph paths belong to node, which ends with
      // this function.
      points.push_back({(uint16_t)p.mode, p.x, p.y});
    }
    out.push_back(points);
  }
  jFontClose(font);
  jFontEnd(table);
  return out;
}

// Whether two renderings have the same pixels in the strip x0 <= x < x1 mm.
bool SameStrip(const Page &a, const Page &b, double x0, double x1) {
  // The strip covers the full height of the page. Both pages must have the same size and
  // resolution, since a's measures index the pixels of both.
  for (int y = 0; y < a.h; ++y)
    for (int x = (int)(x0 * a.dpm); x < (int)(x1 * a.dpm); ++x) {
      size_t i = (size_t)y * a.w + x;
      if (memcmp(&a.pixels[i], &b.pixels[i], sizeof(GdcPixel)) != 0) return false;
    }
  return true;
}

bool AnyIn(const Page &page, double x0, double y0, double x1, double y1, uint32_t rgb) {
  // Samples a grid of 0.5 mm and is content with one hit; that is enough to show that text was
  // drawn somewhere in the area.
  for (double y = y0; y < y1; y += 0.5)
    for (double x = x0; x < x1; x += 0.5)
      if (page.At(x, y) == rgb) return true;
  return false;
}

// The drawing holds "001" laid out and stored as glyph children; page 2
// draws "003" from the font: the first two digits as stored, the third anew.
TEST(ZmrTextGroup, NumberedGroupDrawnForItsPage) {
  TextFields text = Numbered(kFace);
  std::vector<std::vector<PathPoint>> stored = LaidOutGlyphs(text);
  ASSERT_EQ(3u, stored.size());
  // On layer 1 of two, layer 0 hidden: the new glyphs take the group's layer.
  auto drawing = [&](const char *face) {
    ZmrWriter w(kZm61);
    // The arguments after the data are the id, the parent's id and the layer. The stored text
    // becomes child 2 of group 1, the glyphs take ids from 3 on under the text, and the marker is
    // again a child of the group.
    w.Document({false, true}).Object(13, TextGroupData(kZm61, Numbered(face), Counting()), 1, -10, 1);
    w.Object(11, TextData(kZm61, Numbered(face)), 2, 1, 1);
    int32_t id = 3;
    for (const auto &glyph : stored)
      w.Object(2, PathData(kZm61, 2, SolidStyle(kBlack, false), glyph, true), id++, 2, 1);
    // The red marker lies well away from the digits, so its pixel alone tells whether the group's
    // stored children were drawn.
    w.Object(1, PathData(kZm61, 1, SolidStyle(kRed, false), RectPath(50, 50, 55, 55), true), id, 1, 1);
    return w.Finish();
  };
  TempDir fonts;
  auto draw = [&](Page &page, const std::string &file, int32_t targetPage) {
    ZmrFontSettings settings = {};
    settings.targetPage = targetPage;
    // The folder exists but is empty, so the faces come from the installed TrueType fonts.
    strcpy(settings.fontFolder, fonts.path().c_str());
    settings.fontListDecoding = 1;
    unsigned long before = LiveMemBlocks();
    EXPECT_EQ(1, page.Regist(file, nullptr, &settings));
    EXPECT_EQ(before, LiveMemBlocks());  // fonts, handles and glyphs all freed
    // The table used during the call must not be left behind in the caller's settings.
    EXPECT_EQ(nullptr, settings.fontTable);
    page.Render();
  };
  Page first, third, unregistered;
  draw(first, drawing(kFace), 0);
  draw(third, drawing(kFace), 2);
  draw(unregistered, drawing("No Such Face"), 2);
  // Page 0: the stored glyphs and the stored marker.
  EXPECT_EQ(kRed, first.At(52, 52));
  EXPECT_TRUE(AnyIn(first, 5, 20, 35, 30, kBlack));
  // Page 2: the group holds only its new text.
  EXPECT_EQ(kEmpty, third.At(52, 52));
  // The third digit's cell starts at x = 25; stopping at 24.5 keeps its edge pixels out of the
  // comparison.
  EXPECT_TRUE(SameStrip(first, third, 0, 24.5));
  EXPECT_FALSE(SameStrip(first, third, 25, 35));
  // A font that is not there: the stored glyphs are drawn.
  EXPECT_EQ(0, memcmp(first.pixels.data(), unregistered.pixels.data(), first.pixels.size() * sizeof(GdcPixel)));
  // Without settings nothing is laid out either.
  Page plain;
  EXPECT_EQ(1, plain.Regist(drawing(kFace)));
  plain.Render();
  EXPECT_EQ(0, memcmp(first.pixels.data(), plain.pixels.data(), first.pixels.size() * sizeof(GdcPixel)));
}

}  // namespace
