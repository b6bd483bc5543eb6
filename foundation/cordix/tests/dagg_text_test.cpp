// Typed-tree text: both dump forms byte for byte, reals, block scalars,
// loading the tag form with its rules, line ends and long lines, the UTF-8
// encoding, and file dumps that replace the old file only on success.
#include <functional>
#include <string>
#include <string.h>
#include "suite_testing.h"
#include "test_support.h"

namespace {

// Measures first, then writes into a buffer made from that count. The eight marks behind the text
// must survive, which also shows that the dump adds no zero byte and that its count includes none.
std::string Dump(DaggNode *node, int format, int encoding = DAGG_ENCODING_BYTES) {
  int size = jDaggDumpBuffer(node, NULL, 0, format, encoding);
  std::string text(static_cast<size_t>(size) + 8, '#');
  EXPECT_EQ(jDaggDumpBuffer(node, &text[0], 0, format, encoding), size);
  EXPECT_EQ(text.substr(static_cast<size_t>(size)), "########") << "writes exactly its count";
  text.resize(static_cast<size_t>(size));
  return text;
}

// The length passed must cover the closing zero byte, hence the + 1; c_str() guarantees that this
// byte is there. Since size() is used, zero bytes inside the text reach the loader too.
DaggNode *Load(const std::string &text, int encoding = DAGG_ENCODING_BYTES) {
  return jDaggLoadBuffer(text.c_str(), static_cast<int>(text.size()) + 1, DAGG_FORMAT_TAGGED, encoding);
}

void SetInt(DaggNode *map, const char *name, int32_t value) {
  jDmapSetKey(map, name, &value, DAGG_TYPE_INTEGER);
}

void SetText(DaggNode *map, const char *name, const char *text) {
  jDmapSetKey(map, name, text, DAGG_TYPE_STRING);
}

// A scratch folder of its own for each test.
class DaggTextTest : public HeapLeakTest {
 protected:
  // Returns a new string each time, so a pointer from Path(...).c_str() lasts only for the call it
  // is passed to.
  std::string Path(const char *name) const { return dir_ / name; }
  const std::string &folder() const { return dir_.path(); }

 private:
  TempDir dir_;
};

// Each call of build makes a new tree that belongs to the caller, and the test closes it after
// both dumps.
struct DumpCase {
  const char *what;
  std::function<DaggNode *()> build;
  const char *indented;
  const char *tagged;
};

// The indented form opens with "---", moves in 2 spaces a level, puts strings in apostrophes and
// doubles any inside them, and quotes a key that has anything but letters, digits and underscores.
// The tag form moves in 4 spaces a level and quotes nothing.
TEST_F(DaggTextTest, DumpFormsByteForByte) {
  const DumpCase cases[] = {
      {"integer", [] { DaggNode *m = jDmapOpen(); SetInt(m, "n", 5); return m; },
       "---\nn: 5\n", "n = 5\n"},
      {"apostrophe", [] { DaggNode *m = jDmapOpen(); SetText(m, "s", "it's"); return m; },
       "---\ns: 'it''s'\n", "s = it's\n"},
      {"two lines", [] { DaggNode *m = jDmapOpen(); SetText(m, "t", "a\nb"); return m; },
       "---\nt: |-\n  a\n  b\n", "t = a\\nb\n"},
      {"ending with a break", [] { DaggNode *m = jDmapOpen(); SetText(m, "t", "a\nb\n"); return m; },
       "---\nt: |+\n  a\n  b\n  \n", "t = a\\nb\\n\n"},
      {"every break kind", [] { DaggNode *m = jDmapOpen(); SetText(m, "t", "a\r\nb\rc\n\nd"); return m; },
       "---\nt: |-\n  a\n  b\n  c\n  \n  d\n", "t = a\\nb\\nc\\n\\nd\n"},
      {"quoted keys", [] { DaggNode *m = jDmapOpen(); SetInt(m, "a b", 1); SetInt(m, "it's", 2); SetInt(m, "A_9", 3); return m; },
       "---\n'a b': 1\n'it''s': 2\nA_9: 3\n", "a b = 1\nit's = 2\nA_9 = 3\n"},
      {"null and booleans", [] {
         // The indented form writes words, and any boolean other than 0 is true. The tag form
         // writes the stored number, so 7 stays 7, and a null becomes an empty text after "z = ".
         DaggNode *m = jDmapOpen();
         int32_t yes = 7, no = 0;
         jDmapSetKey(m, "z", NULL, DAGG_TYPE_NULL);
         jDmapSetKey(m, "y", &yes, DAGG_TYPE_BOOLEAN);
         jDmapSetKey(m, "x", &no, DAGG_TYPE_BOOLEAN);
         SetInt(m, "w", -12);
         return m; },
       "---\nz: null\ny: true\nx: false\nw: -12\n", "z = \ny = 7\nx = 0\nw = -12\n"},
      {"child map", [] {
         DaggNode *m = jDmapOpen(), *c = jDmapOpen();
         SetInt(c, "x", 1);
         jDmapAddChild(m, "c", c);
         return m; },
       "---\nc: \n  x: 1\n", "<c>\n    x = 1\n</c>\n"},
      {"values before children", [] {
         // The child is added first but written last: in a map, both forms put all values before
         // the children.
         DaggNode *m = jDmapOpen();
         jDmapAddChild(m, "first", jDmapOpen());
         SetInt(m, "later", 1);
         return m; },
       "---\nlater: 1\nfirst: \n", "later = 1\n<first>\n</first>\n"},
      {"block scalar one level down", [] {
         // The lines of a block scalar stand two spaces further in than their key: the key is at 2
         // here, its lines at 4.
         DaggNode *m = jDmapOpen(), *c = jDmapOpen();
         SetText(c, "t", "a\nb");
         jDmapAddChild(m, "c", c);
         return m; },
       "---\nc: \n  t: |-\n    a\n    b\n", "<c>\n    t = a\\nb\n</c>\n"},
      {"sequence root", [] {
         // A sequence keeps its index order, with children between values, unlike a map. The tag
         // form makes names from the index and counts both kinds, so the text after the child is
         // ELEM_2.
         DaggNode *s = jDseqOpen(), *c = jDmapOpen();
         SetInt(c, "k", 1);
         jDseqSetElem(s, 0, "x", DAGG_TYPE_STRING, 0);
         jDseqInsertChild(s, 1, c);
         jDseqSetElem(s, 2, "y\nz", DAGG_TYPE_STRING, 0);
         return s; },
       "---\n- 'x'\n- \n  k: 1\n- |-\n  y\n  z\n",
       "ELEM_0 = x\n<ELEM_1>\n    k = 1\n</ELEM_1>\nELEM_2 = y\\nz\n"},
      {"sequences in maps in sequences", [] {
         // The numbering starts again in each sequence, so the inner element is ELEM_0 inside
         // another ELEM_0.
         DaggNode *m = jDmapOpen(), *s = jDseqOpen(), *inner = jDseqOpen();
         int32_t one = 1;
         jDseqSetElem(inner, 0, &one, DAGG_TYPE_INTEGER, 0);
         jDseqInsertChild(s, 0, inner);
         jDmapAddChild(m, "list", s);
         return m; },
       "---\nlist: \n  - \n    - 1\n", "<list>\n    <ELEM_0>\n        ELEM_0 = 1\n    </ELEM_0>\n</list>\n"},
      {"empty map", [] { return jDmapOpen(); }, "---\n", ""},
  };
  for (const DumpCase &c : cases) {
    SCOPED_TRACE(c.what);
    DaggNode *node = c.build();
    // A string with a line break becomes a block scalar: "|-" if it does not end with a break,
    // "|+" if it does. In the second case the empty piece after the last break is written as a
    // line of indentation alone. CR LF counts as one break, as do a lone CR and a lone LF, so
    // "a\r\nb\rc\n\nd" gives a, b, c, an empty line and d.
    EXPECT_EQ(Dump(node, DAGG_FORMAT_INDENTED), c.indented);
    // Here each break, whatever its kind, becomes a backslash and an n, which keeps every value on
    // one line.
    EXPECT_EQ(Dump(node, DAGG_FORMAT_TAGGED), c.tagged);
    EXPECT_EQ(Dump(node, DAGG_FORMAT_TAGGED, DAGG_ENCODING_UTF8), c.tagged) << "ASCII is the same in UTF-8";
    jDaggClose(node);
  }
}

// In the table, positive values from 0.001 to 1000 are written plainly, while zero, the negative
// value and those outside that range get an exponent. Standard C writes 1500 as "1.500000e+03";
// the third exponent digit is part of the format and has to be kept.
TEST_F(DaggTextTest, RealsUseThreeDigitExponents) {
  struct Case {
    float value;
    const char *text;
  } cases[] = {
      {1500.0f, "1.500000e+003"}, {0.5f, "0.500000"},         {0.0f, "0.000000e+000"},
      {-2.0f, "-2.000000e+000"},  {1000.0f, "1000.000000"},   {123.25f, "123.250000"},
      {1e-5f, "1.000000e-005"},   {3e38f, "3.000000e+038"},   {0.001f, "0.001000"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    DaggNode *map = jDmapOpen();
    jDmapSetKey(map, "r", &c.value, DAGG_TYPE_REAL);
    EXPECT_EQ(Dump(map, DAGG_FORMAT_INDENTED), std::string("---\nr: ") + c.text + "\n");
    EXPECT_EQ(Dump(map, DAGG_FORMAT_TAGGED), std::string("r = ") + c.text + "\n");
    jDaggClose(map);
  }
}

TEST_F(DaggTextTest, RefusedArguments) {
  DaggNode *map = jDmapOpen();
  // Format and encoding each accept only 0 and 1. Each of these three calls has one bad argument,
  // so one check cannot hide the lack of the other.
  EXPECT_EQ(jDaggDumpBuffer(map, NULL, 0, 2, 1), 0);
  EXPECT_EQ(jDaggDumpBuffer(map, NULL, 0, 0, 2), 0);
  EXPECT_EQ(jDaggDumpBuffer(map, NULL, 0, -1, 0), 0);
  EXPECT_EQ(jDaggDumpFile(map, Path("x.txt").c_str(), 3, 0), 0);
  EXPECT_EQ(jDaggDumpFile(map, NULL, 0, 0), 0);
  EXPECT_EQ(jDaggDumpFile(NULL, Path("x.txt").c_str(), 0, 0), 0);
  // Bad arguments are turned down before anything is created, so no file appears.
  EXPECT_EQ(ReadBytes(Path("x.txt")), "<missing>");
  jDaggClose(map);

  const char text[] = "a = 1\n";
  // sizeof counts the zero byte; one less makes the line feed the last byte of the buffer.
  EXPECT_EQ(jDaggLoadBuffer(text, sizeof text - 1, 1, 1), nullptr) << "must end with its zero byte";
  EXPECT_EQ(jDaggLoadBuffer(text, 0, 1, 1), nullptr);
  EXPECT_EQ(jDaggLoadBuffer(NULL, 5, 1, 1), nullptr);
  // Format 0 can be dumped but not loaded: only the tag form is read back.
  EXPECT_EQ(jDaggLoadBuffer(text, sizeof text, 0, 1), nullptr);
  EXPECT_EQ(jDaggLoadBuffer(text, sizeof text, 1, 2), nullptr);
  WriteBytes(Path("in.txt"), text);
  EXPECT_EQ(jDaggLoadFile(Path("in.txt").c_str(), 0, 1), nullptr);
  EXPECT_EQ(jDaggLoadFile(Path("in.txt").c_str(), 1, -1), nullptr);
  EXPECT_EQ(jDaggLoadFile(Path("missing.txt").c_str(), 1, 1), nullptr);
  EXPECT_EQ(jDaggLoadFile(NULL, 1, 1), nullptr);
  // The same file loads with good arguments, so the refusals above come from the arguments and not
  // from the file.
  DaggNode *loaded = jDaggLoadFile(Path("in.txt").c_str(), 1, 1);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(Dump(loaded, 1), text);
  jDaggClose(loaded);
}

// The text is a std::string because one case has a zero byte inside. Where loads is false the
// loader must give NULL and dump is not looked at.
struct LoadCase {
  std::string text;
  bool loads;
  const char *dump;  // the tag form of what was loaded
};

// CR LF, CR, LF CR, a zero byte and LF.
const char kEveryLineEnd[] = "x = 1\r\ny = 2\rz = 3\n\rw = 4\0v = 5\n";

// A bad line at depth 0 ends the reading, and what came before it is kept: "a = 1", "bad line", "b
// = 2" gives only a. Inside an open tag a bad line, a wrong closing tag or the end of the text
// makes the whole load fail. A repeated value takes the place of the first, a repeated tag adds to
// the first, but a name cannot be both. The line splits at its first " = ", since a name cannot
// hold an equals sign, and "a =" without the final space is a bad line.
TEST_F(DaggTextTest, LoadRules) {
  const LoadCase cases[] = {
      {"a = 1\nb = 2\n", true, "a = 1\nb = 2\n"},
      {"<c>\n    x = 1\n</c>\n", true, "<c>\n    x = 1\n</c>\n"},
      {"<c>\n    x = 1\n", false, ""},                                  // never closed
      {"<c>\n    x = 1\n</d>\n", false, ""},                            // another name
      {"<c>\n    x = 1\n  y = 2\n</c>\n", false, ""},                   // bad indentation inside
      {"a = 1\nbad line\nb = 2\n", true, "a = 1\n"},                     // no " = " at depth 0
      {"a = 1\n\nb = 2\n", true, "a = 1\n"},                             // empty line
      {"    a = 1\n", true, ""},                                         // too deep
      {" a = 1\n", true, ""},                                            // not a multiple of 4
      {"a = 1\n<a>\n</a>\n", true, "a = 1\n"},                           // value, then tag
      {"<a>\n</a>\na = 1\n", true, "<a>\n</a>\n"},                       // tag, then value
      {"a = 1\nb = 2\na = 3\n", true, "a = 3\nb = 2\n"},                 // first place, second value
      {"<c>\n    x = 1\n</c>\n<c>\n    y = 2\n</c>\n", true, "<c>\n    x = 1\n    y = 2\n</c>\n"},
      {"a = b = c\n", true, "a = b = c\n"},
      {"a =\n", true, ""},
      {"a = \n", true, "a = \n"},
      {"<a b>\n    x = y\n</a b>\n", true, "<a b>\n    x = y\n</a b>\n"},
      {"<a/b>\n", true, ""},
      {"a/b = 1\n", true, ""},
      {"<c>\n</c>\n</c>\nz = 1\n", true, "<c>\n</c>\n"},
      {"<c>\n    <d>\n    </d>\n    </c>\n", false, ""},
      {"a = 1", true, "a = 1\n"},
      {"", true, ""},
      {std::string(kEveryLineEnd, sizeof kEveryLineEnd - 1), true, "x = 1\ny = 2\nz = 3\nw = 4\nv = 5\n"},
      {"x = 1\n\r\ny = 2\n", true, "x = 1\n"},  // LF CR ends one line, then an empty one
  };
  for (const LoadCase &c : cases) {
    SCOPED_TRACE(c.text);
    DaggNode *node = Load(c.text);
    EXPECT_EQ(node != NULL, c.loads);
    // For an expected failure there is no tree to dump or close. An unexpected one has been
    // reported just above, and the other cases still run.
    if (!node) continue;
    EXPECT_EQ(Dump(node, DAGG_FORMAT_TAGGED), c.dump);
    jDaggClose(node);
  }
}

// The tag form carries no types: a sequence comes back as a map with ELEM_ names and every value
// as a string. The integer 7 becomes "7", 2 bytes instead of 4, and the null becomes an empty
// string of 1 byte. The backslash and n of a written break stay two characters.
TEST_F(DaggTextTest, LoadGivesMapsAndStrings) {
  DaggNode *source = jDseqOpen();
  int32_t seven = 7;
  float half = 0.5f;
  jDseqSetElem(source, 0, &seven, DAGG_TYPE_INTEGER, 0);
  jDseqSetElem(source, 1, &half, DAGG_TYPE_REAL, 0);
  jDseqSetElem(source, 2, NULL, DAGG_TYPE_NULL, 0);
  jDseqSetElem(source, 3, "a\nb", DAGG_TYPE_STRING, 0);
  std::string text = Dump(source, DAGG_FORMAT_TAGGED);
  DaggNode *loaded = Load(text);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(jDaggGetMode(loaded), DAGG_MODE_MAP);
  struct Case {
    const char *name, *value;
  } cases[] = {{"ELEM_0", "7"}, {"ELEM_1", "0.500000"}, {"ELEM_2", ""}, {"ELEM_3", "a\\nb"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    char value[32] = {};
    int type = -1;
    EXPECT_EQ(jDmapGetKey(loaded, c.name, value, &type), static_cast<int>(strlen(c.value)) + 1);
    EXPECT_EQ(type, DAGG_TYPE_STRING);
    EXPECT_STREQ(value, c.value);
  }
  // Though the types have changed, a second dump gives the same text.
  EXPECT_EQ(Dump(loaded, DAGG_FORMAT_TAGGED), text);
  jDaggClose(loaded);
  jDaggClose(source);
}

// A tree of maps and strings comes back byte for byte in both forms and
// both encodings.
TEST_F(DaggTextTest, RoundTripsByteForByte) {
  DaggNode *root = jDmapOpen();
  SetText(root, "plain", "value");
  SetText(root, "it's", "'quoted' text");
  // One character of the value has 0x5C, the code of a backslash, as its second byte. It must come
  // through untouched although the tag form uses a backslash for line breaks.
  SetText(root, "\x93\xfa\x96\x7b", "\x93\x8c\x8b\x9e \x83\x5c\x83\x74\x83\x67");  // 日本 = 東京 ソフト
  SetText(root, "empty", "");
  DaggNode *child = jDmapOpen();
  // The value holds the separator itself, which works because only the first " = " in a line
  // splits it.
  SetText(child, "inner key", "x = y");
  DaggNode *grandchild = jDmapOpen();
  // Looks like a real but is a string. The indented dump puts strings in apostrophes and reals
  // not, so a change of type on loading would show there.
  SetText(grandchild, "deep", "1.500000e+003");
  jDmapAddChild(child, "g", grandchild);
  jDmapAddChild(child, "empty child", jDmapOpen());
  jDmapAddChild(root, "c", child);
  for (int encoding = 0; encoding < 2; ++encoding) {
    SCOPED_TRACE(encoding);
    std::string tagged = Dump(root, DAGG_FORMAT_TAGGED, encoding);
    std::string indented = Dump(root, DAGG_FORMAT_INDENTED, encoding);
    // The text does not say which encoding it is in, so the load has to be given the one used for
    // the dump.
    DaggNode *loaded = Load(tagged, encoding);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Dump(loaded, DAGG_FORMAT_TAGGED, encoding), tagged);
    EXPECT_EQ(Dump(loaded, DAGG_FORMAT_INDENTED, encoding), indented);
    jDaggClose(loaded);
  }
  jDaggClose(root);
}

TEST_F(DaggTextTest, Utf8EncodingConvertsTheAnsiTexts) {
  DaggNode *map = jDmapOpen();
  SetText(map, "\x93\xfa\x96\x7b", "\x93\x8c\x8b\x9e");  // 日本, 東京 in code page 932
  // The tree keeps its texts in the ANSI code page, and the conversion happens only on the way
  // out: two characters take 4 bytes in the tree and 6 in UTF-8.
  EXPECT_EQ(Dump(map, DAGG_FORMAT_TAGGED, DAGG_ENCODING_UTF8), "\xe6\x97\xa5\xe6\x9c\xac = \xe6\x9d\xb1\xe4\xba\xac\n");
  EXPECT_EQ(Dump(map, DAGG_FORMAT_TAGGED, DAGG_ENCODING_BYTES), "\x93\xfa\x96\x7b = \x93\x8c\x8b\x9e\n");
  EXPECT_EQ(Dump(map, DAGG_FORMAT_INDENTED, DAGG_ENCODING_UTF8), "---\n'\xe6\x97\xa5\xe6\x9c\xac': '\xe6\x9d\xb1\xe4\xba\xac'\n");
  DaggNode *loaded = Load("\xe6\x97\xa5\xe6\x9c\xac = \xe6\x9d\xb1\xe4\xba\xac\n", DAGG_ENCODING_UTF8);
  ASSERT_NE(loaded, nullptr);
  char value[8] = {};
  // Loading converts back, for the key as well as the value: two double-byte characters and the
  // zero byte make 5.
  EXPECT_EQ(jDmapGetKey(loaded, "\x93\xfa\x96\x7b", value, NULL), 5);
  EXPECT_STREQ(value, "\x93\x8c\x8b\x9e");
  jDaggClose(loaded);
  jDaggClose(map);
}

// Lines of 511 and 2000 bytes, one longer than the file reader's chunk, and
// a CR LF split between two chunks: from a buffer and from a file.
TEST_F(DaggTextTest, LongLinesAreReadWhole) {
  // Each prefix is 4 bytes long, so 507 and 1996 more give lines of 511 and 2000 bytes.
  std::string line511 = "a = " + std::string(507, 'x');
  std::string line2000 = "b = " + std::string(1996, 'y');
  std::string huge = "c = " + std::string(100000, 'z');
  std::string text = line511 + "\n" + line2000 + "\n" + huge + "\nd = 1\n";
  // Place a CR LF across the 64 KiB boundary: the CR as the chunk's last byte.
  std::string split = "e = " + std::string(65536 - 4 - 1, 'w') + "\r\nf = 2\n";
  for (const std::string &input : {text, split}) {
    DaggNode *fromBuffer = Load(input);
    ASSERT_NE(fromBuffer, nullptr);
    std::string expected = input;
    // Dumps end their lines with LF alone, so the expected text is the input with the CR taken out
    // of each CR LF.
    for (size_t at; (at = expected.find("\r\n")) != std::string::npos;) expected.erase(at, 1);
    EXPECT_EQ(Dump(fromBuffer, DAGG_FORMAT_TAGGED), expected);
    WriteBytes(Path("long.txt"), input);
    DaggNode *fromFile = jDaggLoadFile(Path("long.txt").c_str(), DAGG_FORMAT_TAGGED, DAGG_ENCODING_BYTES);
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(Dump(fromFile, DAGG_FORMAT_TAGGED), expected);
    jDaggClose(fromBuffer);
    jDaggClose(fromFile);
  }
}

// Has a value, a sequence, a map inside it and a string with a line break, so a dump passes
// through both kinds of node. The caller closes the root, which takes the rest along.
DaggNode *SampleTree() {
  DaggNode *root = jDmapOpen();
  SetInt(root, "n", 5);
  DaggNode *seq = jDseqOpen();
  jDseqSetElem(seq, 0, "text", DAGG_TYPE_STRING, 0);
  DaggNode *inner = jDmapOpen();
  SetText(inner, "k", "v\nw");
  jDseqInsertChild(seq, 1, inner);
  jDmapAddChild(root, "list", seq);
  return root;
}

TEST_F(DaggTextTest, DumpFileWritesWhatTheBufferGets) {
  DaggNode *root = SampleTree();
  for (int format = 0; format < 2; ++format) {
    SCOPED_TRACE(format);
    std::string expected = Dump(root, format, DAGG_ENCODING_UTF8);
    // The old file is longer than either dump, so any of it left behind the new text would show in
    // the comparison.
    WriteBytes(Path("out.txt"), std::string(5000, 'o'));  // an older, longer file
    // What a dump killed before its replace left behind goes with the next one.
    WriteBytes(Path("out.txt.~0badf00d.tmp"), "half a dump");
    EXPECT_EQ(jDaggDumpFile(root, Path("out.txt").c_str(), format, DAGG_ENCODING_UTF8), static_cast<int>(expected.size()));
    EXPECT_EQ(ReadBytes(Path("out.txt")), expected);
    // Checks two things at once: the leftover planted above is gone, and the dump's own temporary
    // file is too.
    EXPECT_EQ(FolderNames(folder()), (std::vector<std::string>{"out.txt"})) << "no temporary file left";
  }
  // The loop ends with format 1, so this is the tag form.
  EXPECT_EQ(ReadBytes(Path("out.txt")),
            "n = 5\n<list>\n    ELEM_0 = text\n    <ELEM_1>\n        k = v\\nw\n    </ELEM_1>\n</list>\n")
      << "everything below a sequence goes to the same file";
  jDaggClose(root);
}

// ソフト: the trail byte of ソ is a backslash (0x5C), which must not be
// taken for the end of the folder.
TEST_F(DaggTextTest, DumpFileUnderADoubleByteName) {
  const char *name = "\x83\x5c\x83\x74\x83\x67.txt";
  DaggNode *root = SampleTree();
  std::string expected = Dump(root, DAGG_FORMAT_TAGGED);
  EXPECT_EQ(jDaggDumpFile(root, Path(name).c_str(), DAGG_FORMAT_TAGGED, DAGG_ENCODING_BYTES),
            static_cast<int>(expected.size()));
  // Reading the file back under the full name shows that the dump landed there and not under a
  // path cut inside the first character.
  EXPECT_EQ(ReadBytes(Path(name)), expected);
  DaggNode *loaded = jDaggLoadFile(Path(name).c_str(), DAGG_FORMAT_TAGGED, DAGG_ENCODING_BYTES);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(Dump(loaded, DAGG_FORMAT_TAGGED), expected);
  jDaggClose(loaded);
  jDaggClose(root);
}

TEST_F(DaggTextTest, FailedFileDumpKeepsTheOldFile) {
  DaggNode *root = SampleTree();
  // A dump does not create a missing folder; it fails and returns 0.
  EXPECT_EQ(jDaggDumpFile(root, Path("no such folder\\out.txt").c_str(), 1, 1), 0);

  // The old file is held open without sharing: it cannot be replaced.
  WriteBytes(Path("held.txt"), "old contents");
  // The share mode 0 keeps others from opening, replacing or deleting the file for as long as this
  // handle is open.
  HANDLE held = CreateFileA(Path("held.txt").c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(jDaggDumpFile(root, Path("held.txt").c_str(), 1, 1), 0);
  // Has to come before the contents are read, because the handle would keep the reader out as
  // well.
  CloseHandle(held);
  EXPECT_EQ(ReadBytes(Path("held.txt")), "old contents");
  EXPECT_EQ(FolderNames(folder()), (std::vector<std::string>{"held.txt"})) << "the temporary file is removed";

  // A folder in the way.
  CreateDirectoryA(Path("dir").c_str(), NULL);
  EXPECT_EQ(jDaggDumpFile(root, Path("dir").c_str(), 1, 1), 0);
  RemoveDirectoryA(Path("dir").c_str());
  jDaggClose(root);
}

// Carries the arguments to the thread and the count back. It lives on the test's stack, so the
// test must wait for the thread to end before it reads count or returns.
struct DumpJob {
  DaggNode *root;
  std::string path;
  int count;
};

DWORD WINAPI DumpOnThread(LPVOID param) {
  DumpJob *job = static_cast<DumpJob *>(param);
  job->count = jDaggDumpFile(job->root, job->path.c_str(), DAGG_FORMAT_TAGGED, DAGG_ENCODING_BYTES);
  return 0;
}

TEST_F(DaggTextTest, DumpFileTakesAndReleasesTheMutex) {
  // Created without being owned: if the test held the mutex, the dump would wait for it while the
  // test waits for the thread, and neither would end. The name must be the one the dump uses, or
  // the wait below proves nothing.
  HANDLE mutex = CreateMutexA(NULL, FALSE, "DURUD_ORUZ");
  ASSERT_NE(mutex, nullptr);
  DumpJob job = {SampleTree(), Path("m.txt"), 0};
  // The dump runs on a thread of its own that then ends: a mutex it kept
  // would come back abandoned.
  HANDLE thread = CreateThread(NULL, 0, DumpOnThread, &job, 0, NULL);
  ASSERT_NE(thread, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  // The count starts at 0, so this shows that the dump ran and succeeded, and the mutex check does
  // not rest on a dump that gave up early.
  EXPECT_GT(job.count, 0);
  // A mutex whose owner thread ended without releasing it gives WAIT_ABANDONED here. A dump on
  // this thread would not reveal that, since a thread that already owns a mutex gets it again at
  // once.
  EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
  // The wait made this thread the owner, so it has to release the mutex before closing the handle.
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  jDaggClose(job.root);
}

}  // namespace
