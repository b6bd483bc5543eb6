// The user table: places and growth, IDs, the stored password form, the
// user file (first start, damaged and unreadable files left alone, plain
// passwords converted on load, levels read safely, 150 users round-trip)
// and the IDs whose templates each level may see.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "suite_testing.h"
#include "user_table.h"

namespace {

// Exercises the user table in memory and then through real user files. User builds records, Ids
// reduces a table to its order, and UserFile with UserBlock writes files by hand that a save would
// not produce. UserTableTest supplies an empty table and a path where no file exists yet, so each
// test decides what a load finds. Tests of IDs, level names and passwords need neither and stand
// alone. Loads are judged by the returned count together with the report, since a count of 0 has
// several causes.
UserRecord User(const char *id, int32_t level, const char *name = "name", const char *pwd = "") {
  UserRecord r = {};
  snprintf(r.id, sizeof r.id, "%s", id);
  snprintf(r.name, sizeof r.name, "%s", name);
  snprintf(r.pwd, sizeof r.pwd, "%s", pwd);
  r.level = level;
  return r;
}

std::vector<std::string> Ids(const UserTable *t) {
  std::vector<std::string> ids;
  for (int32_t i = 0; i < t->count; ++i) ids.push_back(t->records[i].id);
  return ids;
}

// A user file of the given \USER_LIST body lines.
std::string UserFile(const std::vector<std::string> &users) {
  std::string text = "<USER_LIST>\r\n";
  for (const std::string &u : users) text += u;
  return text + "</USER_LIST>\r\n";
}

// The directory name is passed apart from the ID key, because the file stores the two separately.
std::string UserBlock(const std::string &dir, const std::vector<std::string> &keys) {
  std::string text = "    <" + dir + ">\r\n";
  for (const std::string &k : keys) text += "        " + k + "\r\n";
  return text + "    </" + dir + ">\r\n";
}

class UserTableTest : public MemLeakCheck {
 protected:
  void SetUp() override {
    MemLeakCheck::SetUp();
    // The starting capacity of 100 is what the growth test counts on: it fills exactly this many
    // places.
    table = UserTableCreate(100);
    ASSERT_TRUE(table);
    path = dir / USER_LIST_FILE;
  }
  void TearDown() override {
    UserTableFree(table);
    MemLeakCheck::TearDown();
  }

  TempDir dir;
  UserTable *table = nullptr;
  std::string path;
};

TEST_F(UserTableTest, PlacesMoveOnInsertAndRemove) {
  UserRecord a = User("a", 2), b = User("b", 2), c = User("c", 1);
  ASSERT_EQ(1, UserTableAppend(table, &a));
  ASSERT_EQ(1, UserTableAppend(table, &c));
  // Inserting at place 1 moves c from 1 to 2, which gives a, b, c without overwriting a record.
  ASSERT_EQ(1, UserTableInsert(table, 1, &b));
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), Ids(table));
  EXPECT_EQ(0, UserTableInsert(table, 4, &a));   // beyond count
  EXPECT_EQ(0, UserTableInsert(table, -1, &a));
  ASSERT_EQ(1, UserTableRemove(table, 0));
  EXPECT_EQ((std::vector<std::string>{"b", "c"}), Ids(table));
  // Removing moves the later records down and clears the place that falls free, so no old copy of
  // c is left behind the count.
  EXPECT_EQ(USER_LEVEL_EMPTY, table->records[2].level);  // the freed place is empty
  EXPECT_EQ(0, UserTableRemove(table, 2));
  EXPECT_EQ(2, UserTableCount(table));

  UserRecord copy = {};
  // Returns the record inside the table and, if asked, a copy as well. The pointer is into the
  // array, so it is good only until the table moves or grows.
  EXPECT_EQ(&table->records[1], UserTableGet(table, 1, &copy));
  EXPECT_STREQ("c", copy.id);
  EXPECT_EQ(nullptr, UserTableGet(table, 2, NULL));

  // Inserting a record of the table itself copies it before the move.
  ASSERT_EQ(1, UserTableInsert(table, 0, &table->records[1]));
  // The table was b, c and the source was place 1. Moving first would have put b into that place,
  // and the result would be b, b, c.
  EXPECT_EQ((std::vector<std::string>{"c", "b", "c"}), Ids(table));

  EXPECT_EQ(1, UserTableReset(table));
  // A reset blanks the records but keeps the count: three empty places remain, not an empty table.
  EXPECT_EQ(3, UserTableCount(table));
  EXPECT_STREQ("", table->records[0].id);
  EXPECT_EQ(USER_LEVEL_EMPTY, table->records[0].level);
}

TEST_F(UserTableTest, FindComparesIdsExactly) {
  UserRecord lower = User("taro", 2, "lower"), upper = User("Taro", 1, "upper");
  UserTableAppend(table, &lower);
  UserTableAppend(table, &upper);
  UserRecord found = {};
  // Returns the place of the record, or -1. Both spellings can be in the table side by side, and
  // each finds its own record.
  EXPECT_EQ(1, UserTableFind(table, "Taro", &found));
  EXPECT_STREQ("upper", found.name);
  EXPECT_EQ(0, UserTableFind(table, "taro", NULL));
  EXPECT_EQ(-1, UserTableFind(table, "TARO", NULL));
  EXPECT_EQ(-1, UserTableFind(table, NULL, NULL));
  EXPECT_EQ(-1, UserTableFind(NULL, "taro", NULL));
  // A missing table counts as -1, which differs from the 0 of an empty one.
  EXPECT_EQ(-1, UserTableCount(NULL));
}

TEST_F(UserTableTest, AFullTableDoublesOnAppend) {
  for (int i = 0; i < 100; ++i) {
    UserRecord r = User(("u" + std::to_string(i)).c_str(), 2);
    ASSERT_EQ(1, UserTableAppend(table, &r));
  }
  // A table that is exactly full has not grown yet; the next record makes it do so.
  EXPECT_EQ(100, table->capacity);
  UserRecord first = User("admin", 0);
  // Put in at the front, so growing and moving happen in one call: all 100 records shift by one,
  // and u99 ends at place 100.
  ASSERT_EQ(1, UserTableInsert(table, 0, &first));
  EXPECT_EQ(200, table->capacity);
  EXPECT_EQ(101, table->count);
  EXPECT_STREQ("admin", table->records[0].id);
  EXPECT_STREQ("u99", table->records[100].id);
  // The places gained by growing must be marked empty as well, not just those of the first
  // allocation.
  EXPECT_EQ(USER_LEVEL_EMPTY, table->records[101].level);
}

TEST(UserIds, OnlyAsciiLettersDigitsHyphenAndUnderscore) {
  // The limit follows from the buffer of 32: 31 characters and the terminator fit. The rule is
  // about ASCII bytes, so full-width letters fail although they look like taro.
  struct Case {
    const char *id;
    int valid;
  } cases[] = {
      {"admin", 1},
      {"A-b_9", 1},
      {"-", 1},
      {"1234567890123456789012345678901", 1},   // 31
      {"12345678901234567890123456789012", 0},  // 32: no room for it
      {"", 0},
      {"ta ro", 0},
      {" taro", 0},
      {"ｔａｒｏ", 0},  // full-width letters
      {"太郎", 0},
      {"a/b", 0},
      {"a\\b", 0},
      {"a.b", 0},
      {"..", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.valid, UserIdIsValid(c.id));
  }
  EXPECT_EQ(0, UserIdIsValid(NULL));
}

TEST(UserLevels, NamesAsShown) {
  EXPECT_STREQ("総合管理者", UserLevelName(0));
  EXPECT_STREQ("管理者", UserLevelName(1));
  EXPECT_STREQ("利用者", UserLevelName(2));
  // Outside 0 to 2 the name is an empty string and not NULL, so it can be shown without a check.
  EXPECT_STREQ("", UserLevelName(-1));
  EXPECT_STREQ("", UserLevelName(3));
}

TEST(UserPasswords, StoredFormIsASaltedHash) {
  UserRecord a = User("a", 2), b = User("b", 2);
  // Both users get the same password on purpose; the stored texts must differ all the same.
  ASSERT_EQ(1, UserPasswordSet(&a, "secret-1"));
  ASSERT_EQ(1, UserPasswordSet(&b, "secret-1"));
  EXPECT_EQ(1, UserPasswordIsStored(a.pwd));
  EXPECT_EQ(std::string::npos, std::string(a.pwd).find("secret"));
  EXPECT_STRNE(a.pwd, b.pwd);  // a fresh salt each time
  // The 15 characters are the complete prefix, including both dollar signs.
  EXPECT_EQ(0, strncmp(a.pwd, "$pbkdf2-sha256$", 15));

  EXPECT_EQ(1, UserPasswordVerify(&a, "secret-1"));
  EXPECT_EQ(1, UserPasswordVerify(&b, "secret-1"));
  EXPECT_EQ(0, UserPasswordVerify(&a, "secret-2"));
  EXPECT_EQ(0, UserPasswordVerify(&a, "Secret-1"));
  EXPECT_EQ(0, UserPasswordVerify(&a, ""));
  // The stored text does not work as a password, so reading the user file is not enough to log in.
  EXPECT_EQ(0, UserPasswordVerify(&a, a.pwd));

  UserRecord empty = User("e", 2);
  // An empty password is hashed like any other. The stored form is not empty, and a single space
  // does not match it.
  ASSERT_EQ(1, UserPasswordSet(&empty, ""));
  EXPECT_EQ(1, UserPasswordIsStored(empty.pwd));
  EXPECT_EQ(1, UserPasswordVerify(&empty, ""));
  EXPECT_EQ(0, UserPasswordVerify(&empty, " "));
}

TEST(UserPasswords, PlainValuesOfEarlierFilesAreComparedAsTheyStand) {
  struct Case {
    const char *pwd, *entered;
    int accepted;
  } cases[] = {
      {"abc", "abc", 1},
      {"abc", "ABC", 0},
      {"abc", "abcd", 0},
      {"abc", "", 0},
      {"", "", 1},  // an empty PWD takes the empty password
      {"", "x", 0},
      {"パス", "パス", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.pwd) + " / " + c.entered);
    UserRecord r = User("u", 2, "n", c.pwd);
    // Confirms first that the value is not taken for the stored form, so the check below really
    // tests the comparison of plain text. That comparison covers the whole text and its case.
    EXPECT_EQ(0, UserPasswordIsStored(r.pwd));
    EXPECT_EQ(c.accepted, UserPasswordVerify(&r, c.entered));
  }
}

TEST(UserPasswords, ABrokenStoredFormMatchesNothing) {
  UserRecord good = User("u", 2);
  ASSERT_EQ(1, UserPasswordSet(&good, "pw"));
  const std::string whole = good.pwd;
  // Everything behind the last dollar sign is the hash. The searches from position 15 skip the
  // prefix and find the sign after the rounds, so one part can be replaced while the others stay
  // genuine.
  const size_t lastDollar = whole.rfind('$');
  const std::string broken[] = {
      "$pbkdf2-sha256$",
      "$pbkdf2-sha256$100000$",
      whole.substr(0, whole.size() - 2),                      // hash cut short
      whole.substr(0, lastDollar) + "$" + std::string(64, 'G'),  // no hex
      "$pbkdf2-sha256$0" + whole.substr(whole.find('$', 15)),     // no rounds
      "$pbkdf2-sha256$99999999" + whole.substr(whole.find('$', 15)),  // rounds beyond the limit
  };
  for (const std::string &pwd : broken) {
    SCOPED_TRACE(pwd);
    UserRecord r = User("u", 2, "n", pwd.c_str());
    EXPECT_EQ(0, UserPasswordIsStored(r.pwd));
    EXPECT_EQ(0, UserPasswordVerify(&r, "pw"));
    // The important half of the rule: a value with the prefix that cannot be read must not fall
    // back to the comparison of plain text. Otherwise the broken text itself would be accepted as
    // the password.
    EXPECT_EQ(0, UserPasswordVerify(&r, pwd.c_str()));
  }
}

TEST_F(UserTableTest, FirstStartHasNoFile) {
  UserLoadReport report;
  // No users and no error look the same in the return value. A first start is recognised by the
  // file state alone, and the load does not create the file.
  EXPECT_EQ(0, UserTableLoadEx(path.c_str(), table, &report));
  EXPECT_EQ(SETTINGS_FILE_MISSING, report.fileState);
  EXPECT_FALSE(Exists(path));
}

TEST_F(UserTableTest, DamagedOrUnreadableFilesReadNoUsersAndStayAsTheyAre) {
  struct Case {
    const char *what;
    // A string with a length, as one case contains a zero byte: 13 characters for the first line
    // and 4 bytes after it give the 17 passed. The cut at 40 ends inside the ID line, with both
    // directories still open.
    std::string bytes;
  } cases[] = {
      {"broken bracket", UserFile({UserBlock("admin", {"ID = admin", "LEVEL = 0"})}).substr(0, 40)},
      {"binary bytes", std::string("<USER_LIST>\r\n\x01\x02\x00\x03", 17)},
      {"no user list", "<OTHER>\r\n    KEY = 1\r\n</OTHER>\r\n"},
      {"empty file", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteBytes(path, c.bytes));
    // Left in the table so that the load has something to clear; a failed load must not keep the
    // earlier users.
    UserRecord stale = User("stale", 0);
    UserTableAppend(table, &stale);
    UserLoadReport report;
    EXPECT_EQ(0, UserTableLoadEx(path.c_str(), table, &report));
    EXPECT_EQ(SETTINGS_FILE_DAMAGED, report.fileState);
    EXPECT_EQ(0, table->count);
    EXPECT_EQ(c.bytes, ReadBytes(path));
    // The folder holds just the user file: a damaged one is neither rewritten nor moved aside
    // under another name, as happens with the template table.
    EXPECT_EQ((std::vector<std::string>{USER_LIST_FILE}), FolderNames(dir.path()));
  }

  // Held open by another program without read sharing.
  const std::string whole = UserFile({UserBlock("admin", {"ID = admin", "LEVEL = 0"})});
  ASSERT_TRUE(WriteBytes(path, whole));
  // Share mode 0 makes other attempts to open the file fail while this handle is open.
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  UserLoadReport report;
  EXPECT_EQ(0, UserTableLoadEx(path.c_str(), table, &report));
  // Kept apart from damaged, because the content is whole and may be readable at the next attempt.
  EXPECT_EQ(SETTINGS_FILE_UNREADABLE, report.fileState);
  // Closed before the comparison, which has to open the file itself.
  CloseHandle(held);
  EXPECT_EQ(whole, ReadBytes(path));
}

TEST_F(UserTableTest, AnEmptyTableIsSavedAsAnEmptyUserList) {
  ASSERT_EQ(1, UserTableSave(path.c_str(), table));
  UserLoadReport report;
  EXPECT_EQ(0, UserTableLoadEx(path.c_str(), table, &report));
  // The saved file still contains the user list, only without users, so it counts as whole. A file
  // lacking the list is reported as damaged.
  EXPECT_EQ(SETTINGS_FILE_WHOLE, report.fileState);
}

TEST_F(UserTableTest, PlainPasswordsAreTurnedIntoTheStoredFormOnLoad) {
  ASSERT_TRUE(WriteBytes(path, UserFile({
                                   UserBlock("admin", {"ID = admin", "PWD = open-sesame", "NAME = Boss",
                                                       "LEVEL = 0", "OPTION = TMPL_0003"}),
                                   UserBlock("guest", {"ID = guest", "PWD = ", "NAME = Guest", "LEVEL = 2"}),
                                   UserBlock("kept", {"ID = kept", "NAME = Kept", "LEVEL = 1"}),
                               })));
  UserLoadReport report;
  ASSERT_EQ(3, UserTableLoadEx(path.c_str(), table, &report));
  EXPECT_EQ(SETTINGS_FILE_WHOLE, report.fileState);
  // Counts the empty and the missing password too: each becomes a hash of the empty password,
  // which those users can go on using.
  EXPECT_EQ(3, report.converted);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(1, UserPasswordIsStored(table->records[i].pwd)) << i;
  EXPECT_EQ(1, UserPasswordVerify(&table->records[0], "open-sesame"));
  EXPECT_EQ(0, UserPasswordVerify(&table->records[0], "open"));
  EXPECT_EQ(1, UserPasswordVerify(&table->records[1], ""));
  EXPECT_EQ(1, UserPasswordVerify(&table->records[2], ""));  // a missing PWD is the empty one
  EXPECT_STREQ("TMPL_0003", table->records[0].option);
  EXPECT_STREQ("Boss", table->records[0].name);

  ASSERT_EQ(1, UserTableSave(path.c_str(), table));
  // After the save the plain password must not occur anywhere in the file, not just be gone from
  // its key.
  EXPECT_EQ(std::string::npos, ReadBytes(path).find("open-sesame"));

  // Nothing left to convert at the next start.
  ASSERT_EQ(3, UserTableLoadEx(path.c_str(), table, &report));
  // Values already in the stored form are left as they are. Hashing them a second time would lock
  // the users out, which the next check rules out.
  EXPECT_EQ(0, report.converted);
  EXPECT_EQ(1, UserPasswordVerify(&table->records[0], "open-sesame"));
}

// A user without LEVEL is an empty place (-1), and is saved and read back
// as one; a LEVEL that is no level reads as a user, never as 0.
TEST_F(UserTableTest, AMissingLevelReadsAsEmptyAndAnUnknownOneAsUser) {
  struct Case {
    const char *line;  // NULL: no LEVEL key
    int32_t level;
    // 1 where the load replaced the level by 2. A missing key and an explicit -1 both mean an
    // empty place and are not counted. The text must match exactly: 00, 1x and -10 are replaced
    // although a number could be read from each.
    int defaulted;
  } cases[] = {
      {"LEVEL = 0", 0, 0},  {"LEVEL = 1", 1, 0},   {"LEVEL = 2", 2, 0},  {NULL, -1, 0},
      {"LEVEL = ", 2, 1},   {"LEVEL = -1", -1, 0}, {"LEVEL = 3", 2, 1},  {"LEVEL = x", 2, 1},
      {"LEVEL = 00", 2, 1}, {"LEVEL = 1x", 2, 1},  {"LEVEL = -10", 2, 1},
  };
  std::vector<std::string> users;
  int expectDefaulted = 0;
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    std::string id = "u" + std::to_string(i);
    std::vector<std::string> keys = {"ID = " + id, "PWD = p"};
    if (cases[i].line) keys.push_back(cases[i].line);
    // Six of the eleven cases are replaced, and the report must give that sum.
    expectDefaulted += cases[i].defaulted;
    users.push_back(UserBlock(id, keys));
  }
  ASSERT_TRUE(WriteBytes(path, UserFile(users)));
  UserLoadReport report;
  ASSERT_EQ((int32_t)users.size(), UserTableLoadEx(path.c_str(), table, &report));
  EXPECT_EQ(expectDefaulted, report.levelsDefaulted);
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    SCOPED_TRACE(cases[i].line ? cases[i].line : "no LEVEL");
    EXPECT_EQ(cases[i].level, table->records[i].level);
  }
  // Saved and read again, every level stays.
  ASSERT_EQ(1, UserTableSave(path.c_str(), table));
  ASSERT_EQ((int32_t)users.size(), UserTableLoadEx(path.c_str(), table, &report));
  // The replaced levels were saved as 2 and the empty places as -1, so the second load finds
  // nothing to correct.
  EXPECT_EQ(0, report.levelsDefaulted);
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) EXPECT_EQ(cases[i].level, table->records[i].level) << i;
}

TEST_F(UserTableTest, EveryUserOfALargeFileIsLoadedAndSavedAgain) {
  UserRecord hashed = User("x", 2);
  // Hashed once and shared by all the records, as deriving a key for each of 150 users would only
  // cost time here.
  ASSERT_EQ(1, UserPasswordSet(&hashed, "shared"));
  for (int i = 0; i < 150; ++i) {
    char id[32], name[64];
    snprintf(id, sizeof id, "user%03d", i);
    snprintf(name, sizeof name, "利用者 %d", i);
    // User 0 gets level 0, the other multiples of 3 level 1 and the rest level 2, so each level
    // occurs in the file.
    UserRecord r = User(id, i == 0 ? 0 : i % 3 == 0 ? 1 : 2, name, hashed.pwd);
    snprintf(r.option, sizeof r.option, "TMPL_%04d", i);
    ASSERT_EQ(1, UserTableAppend(table, &r));
  }
  ASSERT_EQ(1, UserTableSave(path.c_str(), table));

  // Smaller than the 150 users in the file, so the load has to grow the table while reading.
  UserTable *again = UserTableCreate(100);
  ASSERT_TRUE(again);
  UserLoadReport report;
  EXPECT_EQ(150, UserTableLoadEx(path.c_str(), again, &report));
  EXPECT_EQ(0, report.converted);
  ASSERT_EQ(150, again->count);
  for (int32_t i = 0; i < 150; ++i) {
    SCOPED_TRACE(i);
    // Compares whole records, including the bytes behind each terminator. These are zero in the
    // originals, so the load must leave them zero as well.
    EXPECT_EQ(0, memcmp(&table->records[i], &again->records[i], sizeof(UserRecord)));
  }
  UserTableFree(again);
}

TEST_F(UserTableTest, UsersWhoseIdsCannotNameADirectoryKeepTheirOwn) {
  UserRecord a = User("same", 2, "first"), b = User("same", 1, "second"), c = User("", 2, "no id"),
             d = User("bad id", 2, "spaced");
  // Neither appending nor loading applies UserIdIsValid: a duplicate, an empty ID and one with a
  // space are all stored.
  for (UserRecord *r : {&a, &b, &c, &d}) UserTableAppend(table, r);
  ASSERT_EQ(1, UserTableSave(path.c_str(), table));
  UserTable *again = UserTableCreate(4);
  ASSERT_EQ(4, UserTableLoad(path.c_str(), again));
  for (int32_t i = 0; i < 4; ++i) {
    // The original ID must return at the same place, whatever directory name the save had to use.
    // The two users called same stay two users.
    EXPECT_STREQ(table->records[i].id, again->records[i].id);
    EXPECT_STREQ(table->records[i].name, again->records[i].name);
    EXPECT_EQ(table->records[i].level, again->records[i].level);
  }
  UserTableFree(again);
}

TEST_F(UserTableTest, VisibleIdsFollowTheLevel) {
  const UserRecord users[] = {User("boss", 0), User("adm1", 1), User("usr1", 2), User("adm2", 1),
                              User("usr2", 2), User("boss2", 0)};
  for (const UserRecord &u : users) UserTableAppend(table, &u);
  // The user's own ID comes first and the others follow in table order. An administrator of level
  // 1 sees the other one and the ordinary users, but neither boss; level 0 sees everybody,
  // including the second boss.
  struct Case {
    const char *id;
    std::vector<std::string> visible;
  } cases[] = {
      {"boss", {"boss", "adm1", "usr1", "adm2", "usr2", "boss2"}},
      {"adm2", {"adm2", "adm1", "usr1", "usr2"}},
      {"usr1", {"usr1"}},
      {"nobody", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    UserRecord who = User(c.id, 0);  // the table's level counts, not the caller's copy
    // Without a buffer the call only counts, so the caller can make one of the right size for the
    // second call.
    int32_t n = UserVisibleIds(table, &who, NULL);
    ASSERT_EQ((int32_t)c.visible.size(), n);
    // One row more than needed, so the buffer is not empty even for nobody, where n is 0. The rows
    // lie one behind the other, USER_ID_SIZE bytes each.
    std::vector<char> ids((size_t)(n + 1) * USER_ID_SIZE, '\0');
    ASSERT_EQ(n, UserVisibleIds(table, &who, (char(*)[USER_ID_SIZE])ids.data()));
    std::vector<std::string> got;
    for (int32_t i = 0; i < n; ++i) got.push_back(&ids[(size_t)i * USER_ID_SIZE]);
    EXPECT_EQ(c.visible, got);
  }
  // No user at all is an error and gives -1, whereas an ID that is not in the table sees 0 users.
  EXPECT_EQ(-1, UserVisibleIds(table, NULL, NULL));
}

}  // namespace
