// The font table: growth, lookup by name, removal, the installed TrueType
// fonts and opening them.
#include <set>

#include "font_fixtures.h"

namespace {

using FontTableTest = LineovaTest;

// Table lookups and GetTextFaceA results are compared with this literal byte for byte, so the
// bytes the compiler stores for it must be in the code page that the ANSI font calls use.
const char kGothic[] = "IPAゴシック";

// Takes the names in index order, so one comparison after a removal checks both which records
// survive and that their order is kept.
std::vector<std::string> Names(const FontTable *table) {
  std::vector<std::string> out;
  for (int i = 0; i < jFontGetFontNum(table); ++i) out.push_back(table->records[i].name);
  return out;
}

// Runs up to capacity, not count, so it covers the slots that are allocated but unused. With from
// equal to capacity there is nothing to check and the result is true.
bool ZeroFrom(const FontTable *table, int from) {
  const FontRecord zero = {};
  for (int i = from; i < table->capacity; ++i)
    if (memcmp(&table->records[i], &zero, sizeof zero) != 0) return false;
  return true;
}

TEST_F(FontTableTest, GrowsBy100KeepingTheRecords) {
  FontTableHolder table(jFontInit());
  ASSERT_TRUE(table.get());
  EXPECT_EQ(100, table->capacity);
  EXPECT_EQ(0, table->count);
  EXPECT_TRUE(ZeroFrom(table, 0));
  // 101 records is one more than the first allocation holds, so the table has to grow once inside
  // this loop.
  for (int i = 0; i < 101; ++i) {
    std::string name = "font" + std::to_string(i);
    ASSERT_EQ(1, jFontRegist(table, MakeRecord(FONT_TYPE_FNX, name.c_str(), "f.fnx", 5, i)));
    // Growth comes with the record that no longer fits, not with the one that fills the table:
    // after i = 99 there are 100 records in 100 slots, and i = 100 takes the capacity to 200.
    EXPECT_EQ(i < 100 ? 100 : 200, table->capacity);
  }
  EXPECT_EQ(101, jFontGetFontNum(table));
  // Reading back after the growth shows that every earlier record kept its index, name and code.
  for (int i = 0; i < 101; ++i) {
    FontRecord r;
    ASSERT_EQ(1, jFontGetFontInfo(table, i, &r));
    EXPECT_EQ("font" + std::to_string(i), r.name);
    EXPECT_EQ((uint32_t)i, r.code);
  }
  // The slots added by growing, 101 to 199, must be zero just like those of a new table.
  EXPECT_TRUE(ZeroFrom(table, 101));
  // Clearing drops the records and zeroes their slots but keeps the memory, hence a capacity of
  // 200 with a count of 0.
  ASSERT_EQ(1, jFontClear(table));
  EXPECT_EQ(0, jFontGetFontNum(table));
  EXPECT_EQ(200, table->capacity);
  EXPECT_TRUE(ZeroFrom(table, 0));
}

TEST_F(FontTableTest, LookupByExactName) {
  FontTableHolder table(jFontInit());
  EXPECT_EQ(-1, jFontGetFontID(table, "Mincho"));
  jFontRegist(table, MakeRecord(FONT_TYPE_FNX, "Mincho", "a.fnx", 5, 1));
  jFontRegist(table, MakeRecord(FONT_TYPE_TEXT_HEADER, "Gothic", "b.fnt", 5, 2));
  // A second "Mincho" is accepted and gets index 2. Names need not be unique, and lookup returns
  // the first match, 0.
  jFontRegist(table, MakeRecord(FONT_TYPE_TEXT_HEADER, "Mincho", "c.fnt", 5, 3));
  struct Case {
    const char *name;
    int index;
  } cases[] = {{"Mincho", 0}, {"Gothic", 1}, {"mincho", -1}, {"Minch", -1}, {"Mincho ", -1}, {"", -1}};
  // The failing names differ from a stored one by case, a missing letter or a trailing space, so a
  // prefix or case-blind comparison would show here.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.index, jFontGetFontID(table, c.name));
  }
  char name[FONT_NAME_SIZE];
  EXPECT_EQ(1, jFontGetFontName(table, 1, name));
  EXPECT_STREQ("Gothic", name);
  FontRecord r;
  // The duplicate that lookup by name passes over can still be reached by its index.
  EXPECT_EQ(1, jFontGetFontInfo(table, 2, &r));
  EXPECT_STREQ("c.fnt", r.path);
  // With three records the valid indices are 0 to 2, so these two lie just outside either end.
  for (int n : {-1, 3}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(0, jFontGetFontName(table, n, name));
    EXPECT_EQ(0, jFontGetFontInfo(table, n, &r));
  }
}

// A record whose text fields lack their terminator is stored terminated.
TEST_F(FontTableTest, RegisteredFieldsAreTerminated) {
  FontTableHolder table(jFontInit());
  FontRecord r;
  // Filling the whole record leaves no zero byte in name or path. FontType is overwritten by the
  // fill as well, so it has to be set afterwards.
  memset(&r, 'x', sizeof r);
  r.FontType = FONT_TYPE_FNX;
  ASSERT_EQ(1, jFontRegist(table, r));
  EXPECT_EQ(std::string(FONT_NAME_SIZE - 1, 'x'), table->records[0].name);
  EXPECT_EQ(std::string(FONT_PATH_SIZE - 1, 'x'), table->records[0].path);
  // The eight spare bytes hold a known value, so a copy that runs past FONT_NAME_SIZE changes the
  // first of them.
  char name[FONT_NAME_SIZE + 8];
  memset(name, 'y', sizeof name);
  EXPECT_EQ(1, jFontGetFontName(table, 0, name));
  EXPECT_EQ('y', name[FONT_NAME_SIZE]);  // nothing written past the name
}

// Only "d" carries FONT_TYPE_REMOVED. Deleting index 1 takes out "b" and sweeps out "d" in the
// same call, so the count drops from 5 to 3 and later indices shift down.
TEST_F(FontTableTest, DeleteRemovesTheRecordAndMarkedOnes) {
  FontTableHolder table(jFontInit());
  for (const char *name : {"a", "b", "c", "d", "e"})
    jFontRegist(table, MakeRecord(name[0] == 'd' ? FONT_TYPE_REMOVED : FONT_TYPE_FNX, name));
  // A refused index must not trigger the sweep: the marked record is still counted afterwards.
  EXPECT_EQ(0, jFontDelete(table, 5));
  EXPECT_EQ(0, jFontDelete(table, -1));
  EXPECT_EQ(5, jFontGetFontNum(table));
  ASSERT_EQ(1, jFontDelete(table, 1));
  EXPECT_EQ((std::vector<std::string>{"a", "c", "e"}), Names(table));
  EXPECT_TRUE(ZeroFrom(table, 3));
}

TEST_F(FontTableTest, InvalidTablesFail) {
  // Capacity claims 100 slots while the records pointer is null, so a check of the numbers alone
  // would not catch this table.
  FontTable noRecords = {NULL, 100, 0};
  FontRecord r = MakeRecord(FONT_TYPE_FNX, "a");
  char name[FONT_NAME_SIZE];
  for (FontTable *t : {(FontTable *)NULL, &noRecords}) {
    SCOPED_TRACE(t ? "no records" : "NULL");
    EXPECT_EQ(0, jFontClear(t));
    EXPECT_EQ(0, jFontRegist(t, r));
    // Unlike the other calls in this loop, this one returns 1 for an unusable table, so its result
    // can't be used to detect failure.
    EXPECT_EQ(1, jFontRegistTTF(t, r));
    EXPECT_EQ(0, jFontDelete(t, 0));
    EXPECT_EQ(-1, jFontGetFontID(t, "a"));
    EXPECT_EQ(0, jFontGetFontInfo(t, 0, &r));
    EXPECT_EQ(0, jFontGetFontName(t, 0, name));
    EXPECT_EQ(0, jFontGetFontNum(t));
    EXPECT_EQ(NULL, jFontOpen(t, "a", 0));
  }
  EXPECT_EQ(0, jFontEnd(NULL));
  FontTableHolder table(jFontInit());
  EXPECT_EQ(-1, jFontGetFontID(table, NULL));
  EXPECT_EQ(0, jFontGetFontInfo(table, 0, NULL));
}

TEST_F(FontTableTest, InstalledFontsOfTheSelectedSets) {
  struct Case {
    uint32_t select;
    // A set, because one selection can yield fonts with different flags; each record has to carry
    // one of these values.
    std::set<uint32_t> flags;
  } cases[] = {
      {FONT_CS_ANSI | FONT_CS_SYMBOL | FONT_CS_SHIFTJIS, {0x1, 0x2, 0x5}},
      {FONT_CS_SHIFTJIS, {0x5}},
      {FONT_CS_OTHER, {0x10000000, 0x11, 0x21, 0x41}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.select);
    FontTableHolder table(jFontInit());
    // Only the flags and the code of the template count. Type 99, the name and the path are
    // replaced, as the checks on each record below show.
    EXPECT_EQ(1, jFontRegistTTF(table, MakeRecord(99, "ignored", "ignored", c.select, 7)));
    ASSERT_GT(jFontGetFontNum(table), 0);
    for (int i = 0; i < table->count; ++i) {
      const FontRecord &r = table->records[i];
      SCOPED_TRACE(r.name);
      EXPECT_EQ((uint32_t)FONT_TYPE_TRUETYPE, r.FontType);
      EXPECT_NE('@', r.name[0]);
      EXPECT_STREQ("", r.path);
      EXPECT_EQ(7u, r.code);
      EXPECT_EQ(1u, c.flags.count(r.flags)) << std::hex << r.flags;
    }
  }
  FontTableHolder table(jFontInit());
  // All three sets are selected together, so the two lookups below show which flags each font is
  // stored with.
  jFontRegistTTF(table, MakeRecord(0, "", "", FONT_CS_ANSI | FONT_CS_SYMBOL | FONT_CS_SHIFTJIS, 1));
  int gothic = jFontGetFontID(table, kGothic);
  ASSERT_GE(gothic, 0) << "the set-up's Japanese font is not installed";
  EXPECT_EQ(0x5u, table->records[gothic].flags);
  int dejavu = jFontGetFontID(table, "DejaVu Sans");
  ASSERT_GE(dejavu, 0);
  EXPECT_EQ(0x1u, table->records[dejavu].flags);
}

// Asks the device context which face is really selected, which may differ from the name requested.
// The buffer starts zeroed, so a failed call gives an empty string.
std::string Face(const FontHandle *font) {
  char face[LF_FACESIZE] = {};
  GetTextFaceA(jFontGetDC(font), sizeof face, face);
  return face;
}

// The records are made by hand so that their flags decide the outcome: with vertical set, 0x5 and
// 0x10000000 lead to the "@" face, while 0x1 keeps the plain one.
TEST_F(FontTableTest, OpenSelectsTheFaceOrItsVerticalFace) {
  FontTableHolder table(jFontInit());
  jFontRegist(table, MakeRecord(FONT_TYPE_TRUETYPE, kGothic, "", 0x5));
  jFontRegist(table, MakeRecord(FONT_TYPE_TRUETYPE, "IPAGothic", "", 0x1));
  jFontRegist(table, MakeRecord(FONT_TYPE_TRUETYPE, "DejaVu Sans", "", 0x10000000));
  jFontRegist(table, MakeRecord(FONT_TYPE_TRUETYPE, "DejaVu Sans Mono", "", 0x1));
  struct Case {
    const char *name;
    int vertical;
    std::string face;  // "" when the open fails
  } cases[] = {
      {kGothic, 0, kGothic},
      {kGothic, 1, std::string("@") + kGothic},
      {"IPAGothic", 1, "IPAGothic"},  // flags 0x1: no vertical face
      {"DejaVu Sans Mono", 1, "DejaVu Sans Mono"},
      {"DejaVu Sans", 0, "DejaVu Sans"},
      {"DejaVu Sans", 1, ""},  // its "@" face is not installed
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.vertical);
    OpenFont font(jFontOpen(table, c.name, c.vertical));
    if (c.face.empty()) {
      EXPECT_EQ(NULL, font.get());
      continue;
    }
    ASSERT_TRUE(font.get());
    EXPECT_EQ(c.face, Face(font));
    EXPECT_EQ(table.get(), font->table);
    // The handle's record equals the table's byte for byte even when the "@" face was opened, so
    // the vertical choice isn't written back into the name or flags.
    EXPECT_EQ(0, memcmp(&font->record, &table->records[jFontGetFontID(table, c.name)], sizeof(FontRecord)));
    TEXTMETRICA tm;
    ASSERT_TRUE(GetTextMetricsA(jFontGetDC(font), &tm));
    EXPECT_NEAR(FONT_CELL, tm.tmHeight, 2);  // the cell, rounded by the system
  }
}

// A face that is not installed opens nothing rather than a font the system
// would pick in its place.
TEST_F(FontTableTest, OpenOfAFaceNotInstalledFails) {
  FontTableHolder table(jFontInit());
  jFontRegist(table, MakeRecord(FONT_TYPE_TRUETYPE, "No Such Face Anywhere", "", 0x1));
  EXPECT_EQ(NULL, jFontOpen(table, "No Such Face Anywhere", 0));
  EXPECT_EQ(NULL, jFontOpen(table, "No Such Face Anywhere", 1));
}

}  // namespace
