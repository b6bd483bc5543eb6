// Directory streams, element text and sheets.
#include <gtest/gtest.h>
#include "base.h"
#include "test_util.h"

namespace {

// The caller owns the returned store and must close it with jRegsClose.
HREGS NewStore(const std::vector<std::string> &lines = {}) { return StoreWithLines(lines); }

std::string Export(HREGS s) {
  // The first call, without a buffer, gives the length without the terminating zero. The second
  // fills a buffer one byte larger, and the resize drops that byte again.
  int n = jRegsExportDirectoryStream(s, nullptr);
  std::string out((size_t)n + 1, '\0');
  // EXPECT is needed here: a failing ASSERT returns without a value, which does not compile in a
  // function that returns a string.
  EXPECT_EQ(jRegsExportDirectoryStream(s, &out[0]), n);
  out.resize((size_t)n);
  return out;
}

TEST(RegsStream, ExportThenImportCopiesADirectoryAtAnyDepth) {
  HREGS a = NewStore({"<OUT>", "    <A>", "        K = 1", "        <B>", "            L = 2", "        </B>",
                      "    </A>", "</OUT>"});
  jRegsOpenDirectory(a, "\\OUT\\A");
  std::string stream = Export(a);
  // Unlike a copy between stores, the stream includes the directory's own tags. It is shifted to
  // start at column zero, so it can be imported at another depth.
  EXPECT_EQ(stream, "<A>\r\n    K = 1\r\n    <B>\r\n        L = 2\r\n    </B>\r\n</A>\r\n");
  jRegsOpenDirectory(a, "\\");
  EXPECT_EQ(jRegsExportDirectoryStream(a, nullptr), 0) << "nothing to export at the root";

  HREGS b = NewStore({"<X>", "    <Y>", "        <A>", "            OLD = 1", "        </A>", "        Z = 0",
                      "    </Y>", "</X>"});
  jRegsOpenDirectory(b, "\\X\\Y");
  // The first round replaces the old block: OLD disappears and the new <A> goes to the end of
  // \X\Y, behind Z. The second round must give the same lines, not a second <A>.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(jRegsImportDirectoryStream(b, stream.c_str()), 1);
    EXPECT_EQ(Lines(b), (std::vector<std::string>{"<X>", "    <Y>", "        Z = 0", "        <A>",
                                                  "            K = 1", "            <B>", "                L = 2",
                                                  "            </B>", "        </A>", "    </Y>", "</X>"}));
    EXPECT_STREQ(b->currentDir, "\\X\\Y");
  }
  jRegsSetKey(b, "AFTER", "1");
  EXPECT_EQ(Lines(b)[9], "        AFTER = 1") << "the current directory still ends where it should";
  jRegsClose(a);
  jRegsClose(b);
}

TEST(RegsStream, ImportReadsLineEndsAndStopsAtAnEmptyLine) {
  struct Case {
    // A single CR or LF ends a line, and so does a pair in either order, which must not count as
    // an empty line. The indentation of the first line is taken off the others: with two spaces
    // before <A>, the six before K become four. Text after an empty line is ignored.
    const char *text;
    std::vector<std::string> lines;
  } cases[] = {
      {"<A>\n    K = 1\r</A>\n\r", {"<A>", "    K = 1", "</A>"}},
      {"<A>\n\r    K = 1\r\n</A>\r\n", {"<A>", "    K = 1", "</A>"}},
      {"  <A>\r\n      K = 1\r\n  </A>\r\n", {"<A>", "    K = 1", "</A>"}},
      {"<A>\r\n</A>\r\n\r\n<B>\r\n</B>\r\n", {"<A>", "</A>"}},
      {"<A>\r\n</A>\r\n<B>", {"<A>", "</A>"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    HREGS s = NewStore();
    EXPECT_EQ(jRegsImportDirectoryStream(s, c.text), 1);
    EXPECT_EQ(Lines(s), c.lines);
    jRegsClose(s);
  }
}

// The first line names the child to replace: a name that would reach
// another directory is refused and nothing changes.
TEST(RegsStream, ImportRefusesNamesOutsideTheCurrentDirectory) {
  // The child and the key are there to be damaged: a name resolved to \P itself or to its parent
  // would change these lines.
  const std::vector<std::string> lines = {"<P>", "    <C>", "    </C>", "    K = 1", "</P>"};
  for (const char *text : {"<..>\r\n</..>\r\n", "<.>\r\n</.>\r\n", "<\\>\r\n</\\>\r\n", "<>\r\n</>\r\n",
                           "</C>\r\n", "<A\\B>\r\n</A\\B>\r\n", "no bracket\r\n", "<unclosed\r\n", ""}) {
    SCOPED_TRACE(text);
    HREGS s = NewStore(lines);
    jRegsOpenDirectory(s, "\\P");
    EXPECT_EQ(jRegsImportDirectoryStream(s, text), 0);
    EXPECT_EQ(Lines(s), lines);
    jRegsClose(s);
  }
  EXPECT_EQ(jRegsImportDirectoryStream(nullptr, "<A>\r\n</A>\r\n"), 0);
}

// Names are walked by whole characters: a double-byte character whose
// second byte is 0x5C is no backslash, and such a child is replaced again
// by a second import of the same name.
TEST(RegsStream, ImportTakesDoubleByteNamesWithBackslashTrailBytes) {
  for (const char *name : {"表", "ソ", "能", "表示ソフト"}) {
    SCOPED_TRACE(name);
    std::string n = name;
    // The literals depend on the character set the source is compiled with. In UTF-8 the second
    // byte would be another one and the test would prove nothing, so it stops here.
    ASSERT_EQ(n[1], '\\') << "the second byte is 0x5C";
    HREGS s = NewStore({"<P>", "</P>"});
    jRegsOpenDirectory(s, "\\P");
    // The second import must find the child made by the first. If the name were split at its trail
    // byte, the old block would stay beside the new one.
    for (const char *value : {"1", "2"}) {
      std::string text = "<" + n + ">\r\n    K = " + value + "\r\n</" + n + ">\r\n";
      EXPECT_EQ(jRegsImportDirectoryStream(s, text.c_str()), 1);
      EXPECT_EQ(Lines(s), (std::vector<std::string>{"<P>", "    <" + n + ">", std::string("        K = ") + value, "    </" + n + ">",
                                                    "</P>"}));
    }
    // For the one-character names, a real backslash now directly follows a trail byte of the same
    // value. Only the second of the two is a separator.
    std::string split = "<" + n + "\\X>\r\n</" + n + "\\X>\r\n";
    EXPECT_EQ(jRegsImportDirectoryStream(s, split.c_str()), 0) << "a real backslash after it is still refused";
    jRegsClose(s);
  }
}

TEST(RegsStream, ElementText) {
  HREGS s = NewStore({"<R>", "</R>"});
  jRegsOpenDirectory(s, "\\R");
  // An element holding only text becomes a key, and one holding other elements becomes a
  // directory. Blanks inside a text element are kept, so D has two spaces after the equals sign:
  // one from the separator and one from the text. The empty E becomes a key with an empty value.
  const char text[] = "<A>\r\n  <B>1</B>\r\n  <C>\r\n    <D> x y </D>\r\n    <E></E>\r\n  </C>\r\n</A>";
  ASSERT_EQ(jRegsSetXmlStream(s, text, (int)strlen(text)), 1);
  EXPECT_EQ(Lines(s), (std::vector<std::string>{"<R>", "    <A>", "        B = 1", "        <C>",
                                                "            D =  x y ", "            E = ", "        </C>",
                                                "    </A>", "</R>"}));
  // The import went down into A and C, and must come back to \R.
  EXPECT_EQ(s->depth, 1);
  // The length bounds the text.
  jRegsClear(s);
  // Eight bytes cover exactly <K>v</K>, so L is never read although the string goes on. The clear
  // before it also returned to the root, hence the missing indentation.
  ASSERT_EQ(jRegsSetXmlStream(s, "<K>v</K><L>w</L>", 8), 1);
  EXPECT_EQ(Lines(s), (std::vector<std::string>{"K = v"}));
  EXPECT_EQ(jRegsSetXmlStream(nullptr, "<K>v</K>", 8), 0);
  jRegsClose(s);
}

TEST(RegsSheet, CellsCountsAndSearch) {
  HREGS s = NewStore();
  jRegsOpenDirectory(s, "\\SHEET");
  jRegsSheetSetText(s, 1, 1, "a");
  jRegsSheetSetText(s, 2, 1, "b");
  jRegsSheetSetText(s, 3, 1, "c");
  jRegsSheetSetText(s, 3, 4, "d");
  EXPECT_EQ(jRegsSheetGetRowNum(s), 3);
  EXPECT_EQ(jRegsSheetGetMaxRowNum(s), 3);
  struct Count {
    // Both calls give the highest column used, not the number of cells: row 3 has two cells and
    // yields 4. They differ for rows below 1: columnNum then covers all rows, while maxColumnNum
    // looks for that very row and finds nothing.
    int row, columnNum, maxColumnNum;
  } counts[] = {{3, 4, 4}, {2, 1, 1}, {0, 4, 0}, {-1, 4, 0}, {9, 0, 0}};
  for (const Count &c : counts) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(jRegsSheetGetColumnNum(s, c.row), c.columnNum);
    EXPECT_EQ(jRegsSheetGetMaxColumnNum(s, c.row), c.maxColumnNum);
  }
  char text[REGS_VALUE_BUFFER];
  EXPECT_EQ(jRegsSheetGetText(s, 3, 4, text), 1);
  EXPECT_STREQ(text, "d");
  EXPECT_EQ(jRegsSheetGetText(s, 4, 4, text), 0);
  EXPECT_STREQ(text, "");
  // A second cell with the text b, written later and further down. The search must report the
  // first one, at row 2 and column 1.
  jRegsSheetSetText(s, 5, 2, "b");
  int row = -7, column = -7;
  EXPECT_EQ(jRegsSheetSearchText(s, "b", &row, &column), 1);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(column, 1);
  // The odd start values show that a failed search leaves the caller's row untouched.
  row = column = -7;
  EXPECT_EQ(jRegsSheetSearchText(s, "zz", &row, &column), 0);
  EXPECT_EQ(row, -7);
  // Deleting a cell that does not exist counts as success, as it does for keys.
  EXPECT_EQ(jRegsSheetDeleteText(s, 9, 9), 1);

  HREGS row0 = NewStore();
  // Row 0 can hold cells like other rows. Columns 0 to 5 are six cells, and the result is the
  // highest index, 5.
  for (int c = 0; c <= 5; ++c) jRegsSheetSetText(row0, 0, c, "f");
  EXPECT_EQ(jRegsSheetGetMaxColumnNum(row0, 0), 5);
  jRegsClose(row0);
  jRegsClose(s);
}

// Returns the cells as "row:column=value". Sorting removes the line order, which depends on how
// the cells were written and moved, so the cases compare contents only.
std::vector<std::string> SheetCells(HREGS s) {
  int n = jRegsEnumKey(s, nullptr);
  std::vector<char> slots((size_t)n * REGS_NAME_SLOT);
  jRegsEnumKey(s, slots.data());
  std::vector<std::string> out;
  char value[REGS_VALUE_BUFFER];
  for (int i = 0; i < n; ++i) {
    const char *name = slots.data() + (size_t)i * REGS_NAME_SLOT;
    jRegsGetKey(s, name, value);
    out.push_back(std::string(name) + "=" + value);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(RegsSheet, DeleteRowsAndColumns) {
  struct Case {
    bool column;
    // With shift 1 the cells behind the deleted row or column move up by one; with 0 a gap stays.
    // Deleting row 1 with a shift turns 3:4 into 2:4. Deleting column 2, which is empty, still
    // moves 3:4 to 3:3.
    int index, shift;
    std::vector<std::string> cells;
  } cases[] = {
      {false, 1, 1, {"1:1=b", "2:1=c", "2:4=d"}},
      {false, 1, 0, {"2:1=b", "3:1=c", "3:4=d"}},
      {true, 1, 1, {"3:3=d"}},
      {true, 2, 1, {"1:1=a", "2:1=b", "3:1=c", "3:3=d"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + "/" + std::to_string(c.index) + "/" + std::to_string(c.shift));
    HREGS s = NewStore();
    // Written out of order, so moves must not depend on line order.
    jRegsSheetSetText(s, 3, 4, "d");
    jRegsSheetSetText(s, 3, 1, "c");
    jRegsSheetSetText(s, 1, 1, "a");
    jRegsSheetSetText(s, 2, 1, "b");
    EXPECT_EQ(c.column ? jRegsSheetDeleteColumn(s, c.index, c.shift) : jRegsSheetDeleteRow(s, c.index, c.shift), 1);
    EXPECT_EQ(SheetCells(s), c.cells);
    jRegsClose(s);
  }
}

}  // namespace
