// The print layout record in a settings store: the exact bytes of a saved
// store, save and load round trips, missing and damaged keys, part counts
// of any size and the argument checks.
#include <float.h>
#include <string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dorvask.h"
#include "suite_testing.h"

namespace {

using Record = std::unique_ptr<PrintLayoutParam>;

// The record is large: always on the heap.
Record NewRecord(int fill = 0) {
  Record r(new PrintLayoutParam);
  // Filling every byte, padding included, is what lets the tests compare whole records with
  // memcmp.
  memset(r.get(), fill, sizeof *r);
  return r;
}

// A record whose every byte is a marker, so a field the loader did not
// touch is told from one it set. It describes no parts: the loader reads
// the parts below the caller's DIV_NUM even from an empty store.
const int kMarker = 0x5A;

Record Marked() {
  Record r = NewRecord(kMarker);
  r->DIV_NUM = 0;
  return r;
}

// Owns one open settings store for a scope and closes it at the end. Its helpers move the store's
// current directory, which matters to tests that check where a save or load left it.
class Store {
 public:
  explicit Store(const std::string &path) : h_(jRegsOpen(path.c_str())) {}
  ~Store() {
    if (h_) jRegsClose(h_);
  }
  Store(const Store &) = delete;
  Store &operator=(const Store &) = delete;
  HREGS get() const { return h_; }

  void Set(const char *directory, const char *key, const char *value) {
    // An ASSERT in a helper leaves only the helper: the test is marked as failed but carries on
    // after the call.
    ASSERT_EQ(jRegsOpenDirectory(h_, directory), 1);
    ASSERT_EQ(jRegsSetKey(h_, key, value), 1);
  }
  std::string Get(const char *directory, const char *key) {
    char value[REGS_VALUE_BUFFER];
    // The marker text tells a missing directory or key from a key that holds an empty value.
    if (jRegsOpenDirectory(h_, directory) != 1 || jRegsGetKey(h_, key, value) != 1) return "<missing>";
    return value;
  }
  std::vector<std::string> Children(const char *directory) {
    std::vector<std::string> names;
    if (jRegsOpenDirectory(h_, directory) != 1) return names;
    // The first call, without a buffer, only counts; the second fills one slot of REGS_NAME_SLOT
    // bytes per name.
    int count = jRegsEnumDirectory(h_, NULL);
    // The extra byte keeps the buffer from being empty when there are no children, so the second
    // call is not handed a null pointer, which asks for the count.
    std::vector<char> slots((size_t)(count > 0 ? count : 0) * REGS_NAME_SLOT + 1);
    jRegsEnumDirectory(h_, slots.data());
    for (int i = 0; i < count; ++i) names.push_back(slots.data() + (size_t)i * REGS_NAME_SLOT);
    return names;
  }

 private:
  HREGS h_;
};

// The directories the tests look into; the part directories, DIV_0000 onwards, lie below kDiv.
const char kDialog[] = "\\DORVASK\\DLG_PARAM";
const char kSingle[] = "\\DORVASK\\DLG_PARAM\\SINGLE_PARAM";
const char kDiv[] = "\\DORVASK\\DLG_PARAM\\DIV_PARAM";
const char kTile[] = "\\DORVASK\\DLG_PARAM\\TILE_PARAM";
const char kPrint[] = "\\DORVASK\\DLG_PARAM\\PRN_PARAM";

// The record of the golden store file: every field set, two parts.
void FillGolden(PrintLayoutParam *p) {
  // The golden file was made from exactly these values, so a change here needs a matching file.
  // The test of huge part counts also uses the second part: not selected, with its left edge at
  // 140.
  memset(p, 0, sizeof *p);
  p->TYPE = LAYOUT_PARTITION;
  strcpy(p->TITLE, "Poster 01");
  p->JW = 210;
  p->JH = 297;
  p->DW = 297;
  p->DH = 210;
  p->REV = 1;
  p->ROTATE = 1;
  // Set here although a load does not bring LOCKS back; Expected takes that into account.
  p->LOCKS = PRINT_LAYOUT_LOCK_REVERSE | PRINT_LAYOUT_LOCK_ROTATE;
  p->PW = 420.5f;
  p->PH = -100;
  p->SCFLG = 1;
  p->SCALE = 150;
  p->OFSX = -12.25f;
  p->OFSY = 7.75f;
  p->W = 150;
  p->H = 120;
  p->OVERLAP = 10;
  p->XNUM = 2;
  p->YNUM = 1;
  p->SELNUM = 1;
  p->DIV_NUM = 2;
  p->SELECT[0] = 1;
  p->SELECT[1] = 0;
  // The second part starts at 140, which is W 150 less OVERLAP 10.
  const float frames[2][4] = {{0, 0, 150, 120}, {140, 0, 290, 120}};
  memcpy(p->FRAME, frames, sizeof frames);
  p->SELECT[2] = 1;  // beyond DIV_NUM: not written
  p->STEPREP = 0;
  p->SW = 1000;
  p->SH = 20000;
  p->DISX = 5;
  p->DISY = 2.5f;
  p->LAPX = 0.25f;
  p->LAPY = 500;
  p->OFS_LEFT = 10;
  p->OFS_RIGHT = 11;
  p->OFS_TOP = 12;
  p->OFS_BOTTOM = 13;
  p->NUM = 4;
  p->INVERT = 1;
  p->PRERAST = -1;
  p->MEKURI = 1;
  p->MEKURIW = 5;
  p->STROKE = 1;
  p->AREACUT = 0;
  p->TOMBOCUT_TYPE = 2;
  p->TOMBOCUT_XNUM = 3;
  p->TOMBOCUT_YNUM = 4;
  p->REPEAT = 100;
  p->TOMBO = 3;
  p->PRINT_INFO = 1;
  p->STRIPE = 1;
  p->STRIPE_W = 12.34f;  // one decimal: 12.3
  p->STRIPE_DIS = 10;
  p->STRIPE_DEN = 80;
  p->FOLLOW = 1;
}

// Every test gets a fixture of its own and with it its own temporary directory, so file names only
// have to differ within a test.
class LayoutStoreTest : public MemLeakCheck {
 protected:
  TempDir dir_;
  std::string Path(const char *name) { return dir_ / name; }
};

// ---------------------------------------------------------------------
// Writing

TEST_F(LayoutStoreTest, SavedStoreMatchesGoldenFile) {
  Record record = NewRecord();
  FillGolden(record.get());
  std::string path = Path("setting.rgs");
  {
    Store store(path);
    ASSERT_EQ(jDorvaskSaveParam(record.get(), store.get()), 1);
    // The last directory used stays current.
    char value[REGS_VALUE_BUFFER];
    // FOLLOW is found without opening a directory, and DIV_NUM, which lies in another one, is not:
    // the save ended in the print directory.
    EXPECT_EQ(jRegsGetKey(store.get(), "FOLLOW", value), 1);
    EXPECT_EQ(jRegsGetKey(store.get(), "DIV_NUM", value), 0);
    // The file's bytes are read only after the flush and after the block has closed the store.
    ASSERT_EQ(jRegsFlush(store.get()), 1);
  }
  EXPECT_TRUE(MatchesGolden(ReadBytes(path), "dorvask_dlg_param.rgs"));
}

TEST_F(LayoutStoreTest, SaveWritesPartsUpToDivNumAndKeepsOlderOnes) {
  struct Case {
    int32_t firstDivNum, secondDivNum;
    std::vector<std::string> parts;  // part directories after both saves
    const char *divNum;              // DIV_NUM as stored by the second save
  } cases[] = {
      {0, 0, {}, "0"},
      {3, 1, {"DIV_0000", "DIV_0001", "DIV_0002"}, "1"},
      {1, 2, {"DIV_0000", "DIV_0001"}, "2"},
      {-4, -4, {}, "-4"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.firstDivNum) + " then " + std::to_string(c.secondDivNum));
    // The cases share one file name and none flushes. The third expects two directories although
    // the second made three, so it counts on unflushed changes being dropped at close.
    Store store(Path("parts.rgs"));
    Record record = NewRecord();
    record->DIV_NUM = c.firstDivNum;
    ASSERT_EQ(jDorvaskSaveParam(record.get(), store.get()), 1);
    record->DIV_NUM = c.secondDivNum;
    record->SELECT[0] = 1;
    // Changed between the saves, so the FRAME text below proves that the second save wrote over
    // the part made by the first.
    record->FRAME[0][2] = 3.5f;
    ASSERT_EQ(jDorvaskSaveParam(record.get(), store.get()), 1);
    // Lowering DIV_NUM from 3 to 1 leaves all three directories in place; only the stored count
    // tells which of them are in use.
    EXPECT_EQ(store.Children(kDiv), c.parts);
    EXPECT_EQ(store.Get(kDiv, "DIV_NUM"), c.divNum);
    if (c.secondDivNum > 0) {
      EXPECT_EQ(store.Get("\\DORVASK\\DLG_PARAM\\DIV_PARAM\\DIV_0000", "FRAME"), "0.00,0.00,3.50,0.00");
    }
  }
}

TEST_F(LayoutStoreTest, SaveWritesNumbersInTheirFormats) {
  // The stripe values are written with one decimal, the other reals with two: 0.06 becomes 0.1 and
  // -0.126 becomes -0.13. FLT_MAX takes 42 characters, so the buffers on the way must hold at
  // least 43 bytes.
  struct Case {
    std::function<void(PrintLayoutParam *)> set;
    const char *directory, *key, *text;
  } cases[] = {
      {[](PrintLayoutParam *p) { p->STRIPE_W = 12.34f; }, kPrint, "STRIPE_W", "12.3"},
      {[](PrintLayoutParam *p) { p->STRIPE_DIS = 0.06f; }, kPrint, "STRIPE_DIS", "0.1"},
      {[](PrintLayoutParam *p) { p->JW = 210; }, kDialog, "JW", "210.00"},
      {[](PrintLayoutParam *p) { p->OFSY = -0.126f; }, kSingle, "OFSY", "-0.13"},
      {[](PrintLayoutParam *p) { p->SH = FLT_MAX; }, kTile, "SH",
       "340282346638528859811704183484516925440.00"},
      {[](PrintLayoutParam *p) { p->SCALE = INT32_MIN; }, kSingle, "SCALE", "-2147483648"},
      {[](PrintLayoutParam *p) { p->PRERAST = -1; }, kTile, "PRERAST", "-1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key);
    Store store(Path("formats.rgs"));
    Record record = NewRecord();
    c.set(record.get());
    ASSERT_EQ(jDorvaskSaveParam(record.get(), store.get()), 1);
    EXPECT_EQ(store.Get(c.directory, c.key), c.text);
  }
}

TEST_F(LayoutStoreTest, SaveCutsTitleToItsField) {
  Store store(Path("title.rgs"));
  Record record = NewRecord();
  memset(record->TITLE, 'A', sizeof record->TITLE);  // no terminator
  ASSERT_EQ(jDorvaskSaveParam(record.get(), store.get()), 1);
  // With no zero byte in the field, the save has to find the end by the field's size and not by
  // the text.
  EXPECT_EQ(store.Get(kDialog, "TITLE"), std::string(31, 'A'));
}

TEST_F(LayoutStoreTest, SaveFailsWhenTheStoreRefusesAValue) {
  Store store(Path("refused.rgs"));
  Record record = NewRecord();
  // A line break is what the store refuses here; the save has to report that by returning 0.
  strcpy(record->TITLE, "two\r\nlines");
  EXPECT_EQ(jDorvaskSaveParam(record.get(), store.get()), 0);
}

// ---------------------------------------------------------------------
// Round trips

// The loaded record: the saved one, every stored field at the precision of
// its format; LOCKS, the bytes after TITLE's terminator and the parts past
// DIV_NUM as the loading record had them.
Record Expected(const PrintLayoutParam &saved, const PrintLayoutParam &before, float stripeW, float stripeDis) {
  Record e = NewRecord();
  // Starts as a copy of the saved record and then puts back whatever a load must leave alone.
  memcpy(e.get(), &saved, sizeof saved);
  e->LOCKS = before.LOCKS;
  // The old title goes in first and the saved text with its terminator on top, so the bytes behind
  // the terminator stay the loading record's: for "Poster 01" only the first 10 bytes change.
  memcpy(e->TITLE, before.TITLE, sizeof e->TITLE);
  memcpy(e->TITLE, saved.TITLE, strlen(saved.TITLE) + 1);
  int32_t parts = saved.DIV_NUM;
  // Needs a DIV_NUM between 0 and PRINT_LAYOUT_MAX_PARTS, or the size of the copy would be wrong.
  memcpy(e->SELECT + parts, before.SELECT + parts, sizeof(int32_t) * (size_t)(PRINT_LAYOUT_MAX_PARTS - parts));
  memcpy(e->FRAME + parts, before.FRAME + parts, sizeof(float) * 4 * (size_t)(PRINT_LAYOUT_MAX_PARTS - parts));
  e->STRIPE_W = stripeW;
  e->STRIPE_DIS = stripeDis;
  return e;
}

// All values are multiples of a quarter, so two decimals hold them exactly and the text reads back
// to the same float. Part 250, for example, starts at 512.5, -1 and ends at 20512.5, 250.75.
void FillParts(PrintLayoutParam *p, int32_t count) {
  p->DIV_NUM = count;
  for (int32_t i = 0; i < count; ++i) {
    p->SELECT[i] = i % 3 == 0 ? 0 : 1;
    p->FRAME[i][0] = (float)(i % 100) * 10.25f;
    // For the first hundred parts this is negative zero. The byte comparison therefore also asks
    // that the sign of zero survives being written as text.
    p->FRAME[i][1] = -(float)(i / 100) * 0.5f;
    p->FRAME[i][2] = p->FRAME[i][0] + 20000;
    p->FRAME[i][3] = (float)i + 0.75f;
  }
}

TEST_F(LayoutStoreTest, SaveThenLoadGivesBackEveryStoredField) {
  struct Case {
    const char *name;
    std::function<void(PrintLayoutParam *)> fill;
    float stripeW, stripeDis;  // as read back
  } cases[] = {
      {"golden record", FillGolden, 12.3f, 10.0f},
      {"lowest values the dialog sets",
       [](PrintLayoutParam *p) {
         memset(p, 0, sizeof *p);
         p->PW = p->PH = p->SW = p->SH = -100;
         p->SCALE = 5;
         p->OFSX = p->OFSY = -20000;
         p->W = p->H = 10;
         p->XNUM = p->YNUM = 1;
         FillParts(p, 1);
         p->NUM = 1;
         p->PRERAST = -1;
         p->REPEAT = 1;
         p->STRIPE_W = p->STRIPE_DIS = 1;
       },
       1.0f, 1.0f},
      {"highest values the dialog sets",
       [](PrintLayoutParam *p) {
         memset(p, 0, sizeof *p);
         p->TYPE = LAYOUT_CROPMARK_CUT;
         strcpy(p->TITLE, "[無題] 0123456789abcdefghijklmn");  // 31 bytes in code page 932
         p->JW = p->JH = p->DW = p->DH = 20000;
         p->REV = p->ROTATE = 1;
         p->PW = p->PH = p->OFSX = p->OFSY = 20000;
         p->SCFLG = 1;
         p->SCALE = 2000;
         p->W = p->H = p->OVERLAP = 20000;
         p->XNUM = p->YNUM = 99;
         p->SELNUM = 9801;
         FillParts(p, 99);  // the most parts the record holds: next case
         p->STEPREP = p->INVERT = p->PRERAST = 1;
         p->SW = p->SH = 20000;
         p->DISX = p->DISY = p->LAPX = p->LAPY = 500;
         p->OFS_LEFT = p->OFS_RIGHT = p->OFS_TOP = p->OFS_BOTTOM = 500;
         p->NUM = 100;
         p->REPEAT = 100;
         p->TOMBO = 3;
         p->PRINT_INFO = p->STRIPE = p->FOLLOW = 1;
         p->STRIPE_W = 100;
         p->STRIPE_DIS = 200;
         p->STRIPE_DEN = 100;
       },
       100.0f, 200.0f},
      {"limits of the record",
       [](PrintLayoutParam *p) {
         memset(p, 0, sizeof *p);
         // This case goes past what the dialog allows: the store has to carry any int32 and must
         // not limit values to their usual range.
         p->TYPE = INT32_MIN;
         p->XNUM = p->YNUM = 100;
         p->SELNUM = INT32_MAX;
         FillParts(p, PRINT_LAYOUT_MAX_PARTS);
         p->JW = 16777216;  // 2^24: the last float with every integer below it
         p->JH = -123456.75f;
         p->MEKURI = INT32_MAX;
         p->MEKURIW = 0.01f;
         p->STROKE = p->AREACUT = -1;
         p->TOMBOCUT_TYPE = INT32_MIN;
         p->TOMBOCUT_XNUM = p->TOMBOCUT_YNUM = INT32_MAX;
         // One decimal turns 0.04 into 0.0 and -0.06 into -0.1, hence the two values to be read
         // back below.
         p->STRIPE_W = 0.04f;
         p->STRIPE_DIS = -0.06f;
       },
       0.0f, -0.1f},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Record saved = NewRecord();
    c.fill(saved.get());
    std::string path = Path("round.rgs");
    // Removes the previous case's file, whose part directories would otherwise still be there.
    DeleteFileA(path.c_str());
    {
      // Saving and loading use separate Store objects, so the second one has to read the values
      // from the file.
      Store store(path);
      ASSERT_EQ(jDorvaskSaveParam(saved.get(), store.get()), 1);
      ASSERT_EQ(jRegsFlush(store.get()), 1);
    }
    // Two equal marked records: one is loaded into, the other keeps the state before the load for
    // Expected.
    Record loaded = Marked();
    Record before = Marked();
    {
      Store store(path);
      ASSERT_EQ(jDorvaskLoadParam(loaded.get(), store.get()), 1);
    }
    Record expected = Expected(*saved, *before, c.stripeW, c.stripeDis);
    // Compares every byte, so a field the loader forgets or writes without need shows up, even if
    // no line below names it.
    EXPECT_EQ(memcmp(loaded.get(), expected.get(), sizeof *loaded), 0);
    // Field by field for a readable failure.
    EXPECT_EQ(loaded->TYPE, saved->TYPE);
    EXPECT_STREQ(loaded->TITLE, saved->TITLE);
    EXPECT_EQ(loaded->JH, saved->JH);
    EXPECT_EQ(loaded->LOCKS, before->LOCKS);
    EXPECT_EQ(loaded->DIV_NUM, saved->DIV_NUM);
    // Every case needs at least one part, or this index would be -1.
    int32_t last = saved->DIV_NUM - 1;
    EXPECT_EQ(loaded->SELECT[last], saved->SELECT[last]);
    EXPECT_EQ(loaded->FRAME[last][3], saved->FRAME[last][3]);
    EXPECT_EQ(loaded->STRIPE_W, c.stripeW);
    EXPECT_EQ(loaded->FOLLOW, saved->FOLLOW);
  }
}

// ---------------------------------------------------------------------
// Reading missing and damaged keys

TEST_F(LayoutStoreTest, LoadFromEmptyStoreKeepsEveryFieldAndMakesTheTree) {
  Store store(Path("empty.rgs"));
  Record record = Marked();
  Record before = Marked();
  ASSERT_EQ(jDorvaskLoadParam(record.get(), store.get()), 1);
  // No key exists, so not one byte of the record may change.
  EXPECT_EQ(memcmp(record.get(), before.get(), sizeof *record), 0);
  // The last directory opened stays current.
  ASSERT_EQ(jRegsSetKey(store.get(), "PROBE", "1"), 1);
  // The key was set without opening a directory first, so finding it here shows that the load
  // ended in the print directory.
  EXPECT_EQ(store.Get(kPrint, "PROBE"), "1");
  // The list also fixes the order of the directories, since the vectors are compared element by
  // element.
  EXPECT_EQ(store.Children(kDialog), (std::vector<std::string>{"SINGLE_PARAM", "DIV_PARAM", "TILE_PARAM", "CUT_PARAM",
                                                              "TOMBOCUT_PARAM", "PRN_PARAM"}));
}

TEST_F(LayoutStoreTest, LoadSetsOnlyFieldsWhoseKeysArePresent) {
  Store store(Path("some.rgs"));
  store.Set(kDialog, "TYPE", "1");
  store.Set(kTile, "NUM", "6");
  // The same key name exists for the parts too. The comparison of the whole record shows that this
  // one reaches TOMBOCUT_XNUM and leaves XNUM alone.
  store.Set("\\DORVASK\\DLG_PARAM\\TOMBOCUT_PARAM", "XNUM", "5");
  store.Set(kPrint, "STRIPE_DIS", "7.5");
  Record record = Marked();
  Record expected = Marked();
  expected->TYPE = 1;
  expected->NUM = 6;
  expected->TOMBOCUT_XNUM = 5;
  expected->STRIPE_DIS = 7.5f;
  ASSERT_EQ(jDorvaskLoadParam(record.get(), store.get()), 1);
  EXPECT_EQ(memcmp(record.get(), expected.get(), sizeof *record), 0);
  EXPECT_EQ(record->TOMBOCUT_XNUM, 5);
  EXPECT_EQ(record->STRIPE_DIS, 7.5f);
}

TEST_F(LayoutStoreTest, IntegersReadTheirLeadingNumber) {
  // A key that is present always sets the field: text without a leading number gives 0 and does
  // not keep the old value. Numbers beyond int32 stop at its limits, and reading ends at the first
  // character that does not fit, so 12.9 gives 12 and 0x1F gives 0.
  struct Case {
    const char *text;
    int32_t value;
  } cases[] = {
      {"150", 150},       {"  42", 42},      {"+7", 7},
      {"-12", -12},       {"12abc", 12},     {"12.9", 12},
      {"abc", 0},         {"", 0},           {"-", 0},
      {"0x1F", 0},        {"1e3", 1},        {"2147483647", INT32_MAX},
      {"2147483648", INT32_MAX},             {"99999999999999999999999", INT32_MAX},
      {"-2147483648", INT32_MIN},            {"-99999999999", INT32_MIN},
  };
  Store store(Path("ints.rgs"));
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    store.Set(kSingle, "SCALE", c.text);
    Record record = Marked();
    ASSERT_EQ(jDorvaskLoadParam(record.get(), store.get()), 1);
    EXPECT_EQ(record->SCALE, c.value);
  }
}

TEST_F(LayoutStoreTest, RealsReadTheirLeadingDecimalNumber) {
  // Only plain decimal notation counts: inf, nan and hexadecimal text give 0, and a comma ends the
  // number, so "1,5" is 1. An incomplete exponent is ignored, and values too large for a float
  // become the largest one with their sign.
  struct Case {
    const char *text;
    float value;
  } cases[] = {
      {"210", 210.0f},     {"12.5mm", 12.5f},   {" -3.25", -3.25f},  {".5", 0.5f},
      {"5.", 5.0f},        {"1e3", 1000.0f},    {"1.5e", 1.5f},      {"2E-1", 0.2f},
      {"1,5", 1.0f},       {"abc", 0.0f},       {"", 0.0f},          {".", 0.0f},
      {"-", 0.0f},         {"inf", 0.0f},       {"nan", 0.0f},       {"0x10", 0.0f},
      {"1e39", FLT_MAX},   {"-1e400", -FLT_MAX}, {"1e-50", 0.0f},
  };
  Store store(Path("reals.rgs"));
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    store.Set(kDialog, "JW", c.text);
    // The save rounds this field to one decimal but the load does not: -3.25 has to come back
    // whole.
    store.Set(kPrint, "STRIPE_W", c.text);
    Record record = Marked();
    ASSERT_EQ(jDorvaskLoadParam(record.get(), store.get()), 1);
    EXPECT_EQ(record->JW, c.value);
    EXPECT_EQ(record->STRIPE_W, c.value);
  }
}

TEST_F(LayoutStoreTest, TitleIsCutTo31BytesWithoutSplittingACharacter) {
  // The lengths are in bytes, and the Japanese letter takes two in code page 932. After 30 letters
  // it would need bytes 31 and 32 and is dropped whole; after 29 it just fits.
  struct Case {
    std::string stored, loaded;
  } cases[] = {
      {std::string(40, 'T'), std::string(31, 'T')},
      {std::string(31, 'T'), std::string(31, 'T')},
      {std::string(30, 'T') + "あ", std::string(30, 'T')},  // the lead byte would be byte 31
      {std::string(29, 'T') + "あ", std::string(29, 'T') + "あ"},
      {"[無題]", "[無題]"},
      {"", ""},
  };
  Store store(Path("titles.rgs"));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.stored);
    store.Set(kDialog, "TITLE", c.stored.c_str());
    // The field starts out full of marker bytes, so a terminator that was not written would show
    // in the comparison.
    Record record = Marked();
    ASSERT_EQ(jDorvaskLoadParam(record.get(), store.get()), 1);
    EXPECT_EQ(std::string(record->TITLE), c.loaded);
  }
}

TEST_F(LayoutStoreTest, DivNumIsLimitedToThePartArrays) {
  // A stored count below 0 reads as 0, one above the arrays' size as 10000. Without this the
  // loader would write past SELECT and FRAME.
  struct Case {
    const char *stored;
    int32_t limited;
  } cases[] = {{"3", 3}, {"-5", 0}, {"10000", 10000}, {"20000", 10000}, {"99999999999", 10000}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.stored);
    Store store(Path("divnum.rgs"));
    store.Set(kDiv, "DIV_NUM", c.stored);
    // The only part with a directory, so it alone can read as not selected.
    store.Set("\\DORVASK\\DLG_PARAM\\DIV_PARAM\\DIV_0002", "SELECT", "0");
    Record record = Marked();
    ASSERT_EQ(jDorvaskLoadParam(record.get(), store.get()), 1);
    EXPECT_EQ(record->DIV_NUM, c.limited);
    if (c.limited > 2) {
      EXPECT_EQ(record->SELECT[2], 0);
    }
    // The last part read is the stored one when the count is 3; with 10000 it has no directory and
    // gets the default 1.
    if (c.limited > 0) {
      EXPECT_EQ(record->SELECT[c.limited - 1], c.limited == 3 ? 0 : 1);
    }
    // Past the parts read nothing changes.
    if (c.limited < PRINT_LAYOUT_MAX_PARTS) {
      // Four marker bytes read as one int32: the first part behind the limit was not touched.
      EXPECT_EQ(record->SELECT[c.limited], 0x5A5A5A5A);
    }
  }
}

TEST_F(LayoutStoreTest, PartsReadWithTheirDefaults) {
  // A missing SELECT means selected, while one without a number reads as 0. FRAME is read by
  // position: an empty or unreadable item gives 0 without shifting the others, missing items give
  // 0 and a fifth is ignored.
  struct Case {
    const char *select, *frame;  // nullptr: key missing
    int32_t selected;
    float rect[4];
  } cases[] = {
      {nullptr, "1.5,2", 1, {1.5f, 2, 0, 0}},
      {"0", nullptr, 0, {0, 0, 0, 0}},
      {"7", "1,2,3,4,5", 7, {1, 2, 3, 4}},
      {"x", "a,b,,-4.25", 0, {0, 0, 0, -4.25f}},
      {nullptr, nullptr, 1, {0, 0, 0, 0}},
      {"1", "", 1, {0, 0, 0, 0}},
  };
  Store store(Path("parts.rgs"));
  int32_t count = (int32_t)(sizeof cases / sizeof cases[0]);
  store.Set(kDiv, "DIV_NUM", std::to_string(count).c_str());
  store.Set(kDiv, "XNUM", "3");
  store.Set(kDiv, "YNUM", "2");
  for (int32_t i = 0; i < count; ++i) {
    // Adds a single digit to three zeros, so the table can have at most ten cases.
    std::string part = std::string(kDiv) + "\\DIV_000" + std::to_string(i);
    if (cases[i].select) store.Set(part.c_str(), "SELECT", cases[i].select);
    if (cases[i].frame) store.Set(part.c_str(), "FRAME", cases[i].frame);
  }
  Record record = Marked();
  ASSERT_EQ(jDorvaskLoadParam(record.get(), store.get()), 1);
  for (int32_t i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(record->SELECT[i], cases[i].selected);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(record->FRAME[i][k], cases[i].rect[k]);
  }
}

// Parts below DIV_NUM without a directory of their own read as selected
// with an empty rectangle, and reading makes no directory for them.
TEST_F(LayoutStoreTest, PartsWithoutADirectoryReadWithTheirDefaultsAndMakeNone) {
  Store store(Path("sparse.rgs"));
  store.Set(kDiv, "DIV_NUM", "6");
  store.Set("\\DORVASK\\DLG_PARAM\\DIV_PARAM\\DIV_0001", "SELECT", "0");
  store.Set("\\DORVASK\\DLG_PARAM\\DIV_PARAM\\DIV_0001", "FRAME", "1,2,3,4");
  store.Set("\\DORVASK\\DLG_PARAM\\DIV_PARAM\\DIV_0004", "SELECT", "0");
  // Names that only look like parts.
  for (const char *name : {"DIV_2", "DIV_00030", "DIV_000X", "div_0003", "DIV_0005_"}) {
    // Each of these says SELECT 0. A loader that took "DIV_2" for part 2 or "DIV_0005_" for part 5
    // would read 0 where 1 is expected below.
    ASSERT_EQ(jRegsOpenDirectory(store.get(), (std::string(kDiv) + "\\" + name).c_str()), 1);
    ASSERT_EQ(jRegsSetKey(store.get(), "SELECT", "0"), 1);
  }
  // Listed before the load, so that a directory made while reading would show in the comparison at
  // the end.
  const std::vector<std::string> children = store.Children(kDiv);
  Record record = Marked();
  ASSERT_EQ(jDorvaskLoadParam(record.get(), store.get()), 1);
  const int32_t selected[] = {1, 0, 1, 1, 0, 1};
  for (int32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(record->SELECT[i], selected[i]);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(record->FRAME[i][k], i == 1 ? (float)(k + 1) : 0.0f);
  }
  EXPECT_EQ(record->SELECT[6], 0x5A5A5A5A);
  EXPECT_EQ(store.Children(kDiv), children);
}

// A stored part count far beyond the parts the file holds costs no more
// than the parts it holds: nothing is made, and the read is quick.
TEST_F(LayoutStoreTest, HugePartCountWithoutPartsReadsQuicklyAndLeavesTheStoreAsItWas) {
  for (const char *divNum : {"1000000", "65535", "10000"}) {
    SCOPED_TRACE(divNum);
    std::string path = Path("huge.rgs");
    DeleteFileA(path.c_str());
    Record saved = NewRecord();
    FillGolden(saved.get());
    std::string before;
    {
      Store store(path);
      ASSERT_EQ(jDorvaskSaveParam(saved.get(), store.get()), 1);
      // Overwritten after the save, so the file claims a huge count while holding only the golden
      // record's two parts.
      store.Set(kDiv, "DIV_NUM", divNum);
      ASSERT_EQ(jRegsFlush(store.get()), 1);
      before = ReadBytes(path);
    }
    Store store(path);
    Record record = Marked();
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    ASSERT_EQ(jDorvaskLoadParam(record.get(), store.get()), 1);
    QueryPerformanceCounter(&end);
    double ms = 1000.0 * (double)(end.QuadPart - start.QuadPart) / (double)frequency.QuadPart;
    // A wide limit, so that a slow machine does not fail the test while work for every claimed
    // part still could.
    EXPECT_LT(ms, 1000.0) << "a read of two parts";
    EXPECT_EQ(record->DIV_NUM, PRINT_LAYOUT_MAX_PARTS);
    EXPECT_EQ(record->SELECT[1], 0);
    EXPECT_EQ(record->FRAME[1][0], 140.0f);
    // From the third part on no directory exists, so the defaults have to reach the very end of
    // the arrays.
    EXPECT_EQ(record->SELECT[2], 1);
    EXPECT_EQ(record->SELECT[PRINT_LAYOUT_MAX_PARTS - 1], 1);
    EXPECT_EQ(record->FRAME[PRINT_LAYOUT_MAX_PARTS - 1][2], 0.0f);
    EXPECT_EQ(store.Children(kDiv), (std::vector<std::string>{"DIV_0000", "DIV_0001"}));
    // Flushed again after the load, so that any change made while reading would get into the file
    // and show in its bytes.
    ASSERT_EQ(jRegsFlush(store.get()), 1);
    EXPECT_TRUE(ReadBytes(path) == before) << "the store changed on reading";
  }
}

// The parts below the caller's DIV_NUM are read when the store holds no
// DIV_NUM: with no part directory they read as selected, rectangle 0.
TEST_F(LayoutStoreTest, PartsBelowTheCallersDivNumReadFromAnEmptyStore) {
  Store store(Path("empty.rgs"));
  Record record = NewRecord(kMarker);
  // Set by hand instead of using Marked, whose count of 0 would leave no parts to read.
  record->DIV_NUM = 4;
  Record before = NewRecord(kMarker);
  before->DIV_NUM = 4;
  ASSERT_EQ(jDorvaskLoadParam(record.get(), store.get()), 1);
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(record->SELECT[i], 1);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(record->FRAME[i][k], 0.0f);
  }
  // Everything else as it was, the parts beyond DIV_NUM included.
  for (int32_t i = 0; i < 4; ++i) {
    // Brings the reference up to date with the defaults of the four parts, after which the whole
    // records must be equal.
    before->SELECT[i] = 1;
    memset(before->FRAME[i], 0, sizeof before->FRAME[i]);
  }
  EXPECT_EQ(memcmp(record.get(), before.get(), sizeof *record), 0);
  EXPECT_EQ(store.Children(kDiv), std::vector<std::string>{});

  // Stored parts below the caller's count are read the same way.
  store.Set("\\DORVASK\\DLG_PARAM\\DIV_PARAM\\DIV_0002", "SELECT", "0");
  store.Set("\\DORVASK\\DLG_PARAM\\DIV_PARAM\\DIV_0002", "FRAME", "5,6");
  // The store still has no DIV_NUM, so the count of 4 from the first load stays in force. Part 2
  // now comes from its directory, and the two numbers its FRAME lacks are set to 0.
  ASSERT_EQ(jDorvaskLoadParam(record.get(), store.get()), 1);
  EXPECT_EQ(record->SELECT[2], 0);
  EXPECT_EQ(record->FRAME[2][0], 5.0f);
  EXPECT_EQ(record->FRAME[2][1], 6.0f);
  EXPECT_EQ(record->FRAME[2][2], 0.0f);
  EXPECT_EQ(record->SELECT[3], 1);
  EXPECT_EQ(record->DIV_NUM, 4);
}

// ---------------------------------------------------------------------
// Part counts of any size

// XNUM and YNUM are taken as stored, whatever their product: the parts are
// bounded where they are printed, not here.
TEST_F(LayoutStoreTest, LayoutOfAnyPartCountIsRead) {
  struct Case {
    const char *xnum, *ynum;  // nullptr: key missing
    int32_t kept;             // XNUM and YNUM of the loading record
  } cases[] = {
      {"99", "99", 1},       {"100", "100", 1},       {"10000", "1", 1},     {"0", "20000", 1},
      {"101", "100", 1},     {"10001", "1", 1},       {"-1", "5", 1},        {"5", "-1", 1},
      {"-101", "-100", 1},   {"65536", "65536", 1},   {"2147483647", "2", 1}, {"200", nullptr, 100},
      {nullptr, "-3", 1},    {nullptr, nullptr, 200},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.xnum ? c.xnum : "-") + " x " + (c.ynum ? c.ynum : "-") + ", kept " +
                 std::to_string(c.kept));
    Store store(Path("count.rgs"));
    store.Set(kDialog, "TYPE", "2");
    store.Set(kDialog, "TITLE", "hand edited");
    store.Set(kSingle, "PW", "300");
    if (c.xnum) store.Set(kDiv, "XNUM", c.xnum);
    if (c.ynum) store.Set(kDiv, "YNUM", c.ynum);
    // The part count is stored by itself and must be read as 2 whatever the product of XNUM and
    // YNUM is.
    store.Set(kDiv, "DIV_NUM", "2");
    store.Set("\\DORVASK\\DLG_PARAM\\DIV_PARAM\\DIV_0001", "SELECT", "0");
    // Read from the last directory, so this shows that an odd XNUM or YNUM does not end the load
    // early.
    store.Set(kPrint, "REPEAT", "9");
    Record record = Marked();
    // When a key is missing the caller's value has to stay, even if the resulting product, such as
    // 200 x 100, exceeds the parts the record holds.
    record->XNUM = record->YNUM = c.kept;
    ASSERT_EQ(jDorvaskLoadParam(record.get(), store.get()), 1);
    // atoi suits as the reference because every count in the table fits an int.
    EXPECT_EQ(record->XNUM, c.xnum ? atoi(c.xnum) : c.kept);
    EXPECT_EQ(record->YNUM, c.ynum ? atoi(c.ynum) : c.kept);
    EXPECT_EQ(record->TYPE, 2);
    EXPECT_STREQ(record->TITLE, "hand edited");
    EXPECT_EQ(record->DIV_NUM, 2);
    EXPECT_EQ(record->SELECT[0], 1);
    EXPECT_EQ(record->SELECT[1], 0);
    EXPECT_EQ(record->REPEAT, 9);
  }
}

// ---------------------------------------------------------------------
// Arguments

TEST_F(LayoutStoreTest, MissingOrForeignArgumentsTouchNothing) {
  Store store(Path("args.rgs"));
  Record record = Marked();
  Record before = Marked();
  char notAStore[] = "not a settings store";
  // Besides NULL, a handle that is not an ordinary store and a pointer to plain text: both
  // functions have to tell them from a store and return 0.
  const HREGS foreign[] = {NULL, REGS_EVENT_LOG, reinterpret_cast<HREGS>(notAStore)};
  for (HREGS h : foreign) {
    SCOPED_TRACE(h ? (const char *)h : "NULL");
    EXPECT_EQ(jDorvaskSaveParam(record.get(), h), 0);
    EXPECT_EQ(jDorvaskLoadParam(record.get(), h), 0);
  }
  EXPECT_EQ(jDorvaskSaveParam(NULL, store.get()), 0);
  EXPECT_EQ(jDorvaskLoadParam(NULL, store.get()), 0);
  EXPECT_EQ(memcmp(record.get(), before.get(), sizeof *record), 0);
  // The text behind the foreign handle has to be unchanged, so the check must not write through
  // the pointer.
  EXPECT_STREQ(notAStore, "not a settings store");
  // A successful load would have made the directory tree. An empty root shows that a missing
  // record is turned down before the store is touched.
  EXPECT_EQ(store.Children("\\"), std::vector<std::string>{});
}

}  // namespace
