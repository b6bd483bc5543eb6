// Import templates: the record and its folder, the owner-sorted list,
// table.rgs (IDs that are no plain identifiers refused, a damaged file
// moved aside), the menu's IDs, the current template of each user, and the
// exchange with a machine of the test plug-in surviving a restart.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "app_context.h"
#include "current_template.h"
#include "import_template.h"
#include "suite_testing.h"

namespace {

// Runs the template functions against real files in a temporary folder. Make and the Ids overloads
// reduce templates to short lists of IDs that can be compared, TableFile writes tables by hand,
// and LogLines gathers what a load reports. TemplateTest gives its tests an empty list and a
// template folder, CurrentTemplateTest a context with four users on three levels, and TestMachine
// opens a machine through the plug-in DLL for capturing and applying. A template put into a list
// belongs to the list; one taken out again, or never inserted, is freed by the test.
ImportTemplate *Make(const char *id, const char *owner, const char *title = "t") {
  ImportTemplate *t = TemplateCreate();
  snprintf(t->id, sizeof t->id, "%s", id);
  snprintf(t->whose, sizeof t->whose, "%s", owner);
  snprintf(t->title, sizeof t->title, "%s", title);
  return t;
}

std::vector<std::string> Ids(TemplateList *list) {
  std::vector<std::string> ids;
  for (int i = 0; i < TemplateListCount(list); ++i) ids.push_back(TemplateListGet(list, i)->id);
  return ids;
}

std::vector<std::string> Ids(const TemplateIdTable *t) {
  std::vector<std::string> ids;
  for (int32_t i = 0; i < t->count; ++i) ids.push_back(t->ids[i]);
  return ids;
}

// The log lines a load writes.
struct LogLines {
  std::vector<std::pair<int32_t, std::string>> lines;
  // Static, so that it can be passed as a plain callback; the LogLines object itself travels in
  // the integer context. The text is copied into a string, so it need not outlive the call.
  static int Add(intptr_t context, int32_t level, const char *text) {
    ((LogLines *)context)->lines.push_back({level, text});
    return 1;
  }
};

// Each pair is a directory name and its key lines, written as given. The name and the ID key can
// therefore disagree, and a directory can lack an ID, which a saved list would not produce.
std::string TableFile(const std::vector<std::pair<std::string, std::vector<std::string>>> &dirs) {
  std::string text = "<MACHINE_TAMPLATE>\r\n";
  for (const auto &d : dirs) {
    text += "    <" + d.first + ">\r\n";
    for (const std::string &k : d.second) text += "        " + k + "\r\n";
    text += "    </" + d.first + ">\r\n";
  }
  return text + "</MACHINE_TAMPLATE>\r\n";
}

// The members exist before SetUp and outlive TearDown, so the temporary folder is there for the
// whole test, including the closing of the list.
class TemplateTest : public MemLeakCheck {
 protected:
  void SetUp() override {
    // The base class starts first and ends last, so that the list is both opened and closed
    // between its two steps.
    MemLeakCheck::SetUp();
    list = TemplateListOpen();
    ASSERT_TRUE(list);
    folder = dir / "Template";
    CreateDirectoryA(folder.c_str(), NULL);
    // The backslash and the file name are joined as adjacent literals, which works only while
    // TEMPLATE_TABLE_FILE is a string literal macro.
    table = folder + "\\" TEMPLATE_TABLE_FILE;
  }
  void TearDown() override {
    TemplateListClose(list);
    MemLeakCheck::TearDown();
  }

  TempDir dir;
  TemplateList *list = nullptr;
  std::string folder, table;
};

TEST_F(TemplateTest, IdsAndFoldersAreChecked) {
  ImportTemplate *t = TemplateCreate();
  // The last two cases mark the length limit: 31 characters are taken, 32 are refused rather than
  // cut. Hyphens are refused here, although user IDs may contain them.
  struct Case {
    const char *id;
    int accepted;
  } cases[] = {{"TMPL_0001", 1}, {"TMPL_ENVMCN", 1}, {"", 0},          {"..", 0},     {"a\\b", 0},
               {"a/b", 0},       {"C:x", 0},         {"TMPL-1", 0},     {"テンプレ", 0}, {"a b", 0},
               {"1234567890123456789012345678901", 1}, {"12345678901234567890123456789012", 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    // Set anew for each case, so that a refused ID can be seen to leave the old one in place
    // instead of clearing it or writing half of the new one.
    strcpy(t->id, "before");
    EXPECT_EQ(c.accepted, TemplateSetId(t, c.id));
    EXPECT_STREQ(c.accepted ? c.id : "before", t->id);
  }

  strcpy(t->id, "TMPL_0001");
  // The folder is the given parent joined with the template's ID, so the ID has to be set first. A
  // parent that already ends in a backslash must not get a second one.
  ASSERT_EQ(1, TemplateSetFolder(t, "C:\\prog\\Template"));
  EXPECT_STREQ("C:\\prog\\Template\\TMPL_0001", t->folder);
  ASSERT_EQ(1, TemplateSetFolder(t, "C:\\prog\\Template\\"));
  EXPECT_STREQ("C:\\prog\\Template\\TMPL_0001", t->folder);
  // A trail byte 0x5C ("表") is no separator.
  ASSERT_EQ(1, TemplateSetFolder(t, "C:\\表"));
  EXPECT_STREQ("C:\\表\\TMPL_0001", t->folder);
  EXPECT_EQ(0, TemplateSetFolder(t, ""));
  // 255 characters, a backslash and the nine of TMPL_0001 make 265, more than a path of 260 holds.
  // The call has to refuse this, not cut it, since a cut path would name another folder.
  EXPECT_EQ(0, TemplateSetFolder(t, std::string(255, 'x').c_str()));  // would not fit
  char path[260];
  // Also shows that the two refused calls above left the folder alone: the path still starts with
  // the last accepted parent.
  ASSERT_EQ(1, TemplateSettingPath(t, path));
  EXPECT_STREQ("C:\\表\\TMPL_0001\\setting.rgs", path);
  ASSERT_EQ(1, TemplateDriverDataPath(t, path));
  EXPECT_STREQ("C:\\表\\TMPL_0001\\prtdrv.dev", path);
  // Without an ID the result would be the parent folder itself, so the call is refused even though
  // the parent is a good one.
  t->id[0] = '\0';
  EXPECT_EQ(0, TemplateSetFolder(t, "C:\\prog"));
  TemplateClear(t);
  // A cleared template has no folder, and a path built from it would point somewhere unrelated;
  // the call returns 0 instead.
  EXPECT_EQ(0, TemplateTempPath(t, path));

  // Unlike an ID, a title that is too long is accepted and cut: 80 characters go in, 63 stay.
  // Asking with NULL for the buffer returns just the length.
  EXPECT_EQ(1, TemplateSetTitle(t, std::string(80, 'T').c_str()));
  EXPECT_EQ(63, TemplateGetTitle(t, NULL));
  // No template gives -1, which keeps it apart from 0, the length of an empty text.
  EXPECT_EQ(-1, TemplateGetOwner(NULL, NULL));
  TemplateFree(t);
}

// The order is by owner, and the empty owner of a shared template sorts before any name. Within
// one owner a new template goes behind those already there: alice keeps 0001 before 0004, and bob
// 0000 before 0002.
TEST_F(TemplateTest, SortedByOwnerSharedFirstInsertionOrderKept) {
  ASSERT_EQ(1, TemplateListInsertSorted(list, Make("TMPL_0000", "bob")));
  ASSERT_EQ(1, TemplateListInsertSorted(list, Make("TMPL_0001", "alice")));
  ASSERT_EQ(1, TemplateListInsertSorted(list, Make("TMPL_0002", "bob")));
  ASSERT_EQ(1, TemplateListInsertSorted(list, Make("TMPL_0003", "")));
  ASSERT_EQ(1, TemplateListInsertSorted(list, Make("TMPL_0004", "alice")));
  EXPECT_EQ((std::vector<std::string>{"TMPL_0003", "TMPL_0001", "TMPL_0004", "TMPL_0000", "TMPL_0002"}), Ids(list));

  // Starts at -2, which is neither a place nor the -1 for not found, so both results below must
  // have been written by the call.
  int index = -2;
  EXPECT_STREQ("TMPL_0004", TemplateListFind(list, "TMPL_0004", &index)->id);
  EXPECT_EQ(2, index);
  // IDs are compared with their case, so the lower-case form finds nothing.
  EXPECT_EQ(nullptr, TemplateListFind(list, "tmpl_0004", &index));
  EXPECT_EQ(-1, index);
  EXPECT_EQ(nullptr, TemplateListFind(list, "", NULL));

  // Extracting moves the templates: they appear in the new list and are gone from the old one, so
  // no template belongs to two lists.
  TemplateList *alice = TemplateListExtractOwner(list, "alice");
  ASSERT_TRUE(alice);
  EXPECT_EQ((std::vector<std::string>{"TMPL_0001", "TMPL_0004"}), Ids(alice));
  EXPECT_EQ((std::vector<std::string>{"TMPL_0003", "TMPL_0000", "TMPL_0002"}), Ids(list));
  // An owner without templates yields an empty list, not NULL, and the caller has to close that
  // one too.
  TemplateList *none = TemplateListExtractOwner(list, "carol");
  EXPECT_EQ(0, TemplateListCount(none));
  TemplateListClose(none);
  // A list cannot be merged into itself; the merge empties its source, which here would be the
  // target as well.
  EXPECT_EQ(0, TemplateListMerge(list, list));
  // The merge sorts the templates back in by owner and leaves the source empty but open, so it
  // still needs its own close.
  ASSERT_EQ(1, TemplateListMerge(list, alice));
  EXPECT_EQ(0, TemplateListCount(alice));
  TemplateListClose(alice);
  EXPECT_EQ((std::vector<std::string>{"TMPL_0003", "TMPL_0001", "TMPL_0004", "TMPL_0000", "TMPL_0002"}), Ids(list));

  int changed = 0;
  // A new owner name can change the place in the order. As aaron, the two templates of bob move
  // ahead of alice's and keep their order among themselves.
  ASSERT_EQ(1, TemplateListChangeOwner(list, "bob", "aaron", &changed));
  EXPECT_EQ(2, changed);
  EXPECT_EQ((std::vector<std::string>{"TMPL_0003", "TMPL_0000", "TMPL_0002", "TMPL_0001", "TMPL_0004"}), Ids(list));
  // Renaming an owner who has no templates still succeeds, and the counter may be NULL. An empty
  // old name is refused, because it would select the shared templates.
  EXPECT_EQ(1, TemplateListChangeOwner(list, "x", "x", NULL));
  EXPECT_EQ(0, TemplateListChangeOwner(list, "", "x", NULL));

  // Removal hands the template over to the caller, who must free it; closing the list no longer
  // does.
  ImportTemplate *removed = TemplateListRemove(list, 0);
  EXPECT_STREQ("TMPL_0003", removed->id);
  TemplateFree(removed);
}

TEST_F(TemplateTest, NewIdsFillTheFirstGap) {
  TemplateListInsertSorted(list, Make("TMPL_0000", ""));
  TemplateListInsertSorted(list, Make("TMPL_0002", ""));
  char id[TEMPLATE_ID_SIZE] = "";
  // 0000 and 0002 are taken, so the search from the start stops at 0001 and does not continue
  // after the highest number.
  ASSERT_EQ(1, TemplateIdNew(id, list, TEMPLATE_LIMIT));
  EXPECT_STREQ("TMPL_0001", id);
  // Takes the numbers from 3 up to the limit. With 0001 added after the loop no number is left,
  // and the search must return 0.
  for (int i = 3; i < TEMPLATE_LIMIT; ++i) {
    char name[16];
    snprintf(name, sizeof name, "TMPL_%04d", i);
    TemplateListInsertSorted(list, Make(name, ""));
  }
  TemplateListInsertSorted(list, Make("TMPL_0001", ""));
  EXPECT_EQ(0, TemplateIdNew(id, list, TEMPLATE_LIMIT));

  CreateDirectoryA((folder + "\\TMPL_0000").c_str(), NULL);
  WriteBytes(folder + "\\TMPL_0001", "a file takes the name too");
  // This search looks at the disk and not at the list, which is full by now. A file named 0001
  // blocks the number as a folder would, since no folder of that name could be created beside it.
  ASSERT_EQ(1, TemplateFolderIdNew(id, folder.c_str(), TEMPLATE_LIMIT));
  EXPECT_STREQ("TMPL_0002", id);
  // The limit counts the numbers tried: with 2 these are 0000 and 0001, both taken.
  EXPECT_EQ(0, TemplateFolderIdNew(id, folder.c_str(), 2));
  EXPECT_EQ(0, TemplateFolderIdNew(id, (folder + "\\missing").c_str(), TEMPLATE_LIMIT));
}

TEST_F(TemplateTest, TableRoundTripsAndReadsTheIdKey) {
  ImportTemplate *a = Make("TMPL_0000", "alice", "A4 光沢紙");
  strcpy(a->mcn, "Test Machine");
  strcpy(a->port, "FILE:");
  strcpy(a->device, "Virtual");
  TemplateListInsertSorted(list, a);
  // Inserted second but shared, so it is saved and read back first. That is why the template with
  // all the fields is at place 1 below.
  TemplateListInsertSorted(list, Make("TMPL_0001", ""));
  ASSERT_EQ(1, TemplateListSave(list, table.c_str()));

  TemplateList *again = TemplateListOpen();
  // With NULL for the folder, the template folders are taken to lie beside the table file, as the
  // check of b->folder shows.
  ASSERT_EQ(2, TemplateListLoad(again, table.c_str(), NULL));
  EXPECT_EQ((std::vector<std::string>{"TMPL_0001", "TMPL_0000"}), Ids(again));
  // The Japanese title, the names and the port must come back unchanged through the text file.
  const ImportTemplate *b = TemplateListGet(again, 1);
  EXPECT_STREQ("A4 光沢紙", b->title);
  EXPECT_STREQ("alice", b->whose);
  EXPECT_STREQ("Test Machine", b->mcn);
  EXPECT_STREQ("FILE:", b->port);
  EXPECT_STREQ("Virtual", b->device);
  EXPECT_EQ(folder + "\\TMPL_0000", b->folder);
  TemplateListClose(again);

  // A directory without ID is dropped; a directory named otherwise takes
  // the ID key's value as ID and folder name.
  ASSERT_TRUE(WriteBytes(table, TableFile({{"TMPL_0005", {"TITLE = no id"}},
                                           {"OTHER", {"ID = TMPL_0007", "TITLE = seven", "WHOSE = bob"}}})));
  TemplateListClear(list);
  // Fails because of the folder, not the table. The file stays where it was, since the same call
  // succeeds once the folder exists.
  EXPECT_EQ(-1, TemplateListLoad(list, table.c_str(), (dir / "Elsewhere").c_str()));  // no such folder
  CreateDirectoryA((dir / "Elsewhere").c_str(), NULL);
  // The return value counts the templates taken, not the directories in the file: two are written,
  // one has an ID.
  ASSERT_EQ(1, TemplateListLoad(list, table.c_str(), (dir / "Elsewhere").c_str()));
  EXPECT_STREQ("TMPL_0007", TemplateListGet(list, 0)->id);
  EXPECT_EQ(dir / "Elsewhere\\TMPL_0007", TemplateListGet(list, 0)->folder);

  // A table that does not exist also gives -1, so the return value alone does not tell the causes
  // apart.
  EXPECT_EQ(-1, TemplateListLoad(list, (folder + "\\missing.rgs").c_str(), NULL));
}

TEST_F(TemplateTest, IdsThatAreNoPlainIdentifiersAreRefusedWithALogLine) {
  // What a hostile table would make of a template's folder: its parent,
  // another folder, a drive, or a cut name standing for another template.
  const char *hostile[] = {"..", "..\\..\\Windows", "a/b", "C:", "TMPL 1", "テンプレ",
                           "TMPL_0000_and_then_some_more_chars_beyond_31"};
  std::vector<std::pair<std::string, std::vector<std::string>>> dirs;
  // The directories are called H0, H1 and so on, which are plain names. What gets refused is
  // therefore the value of the ID key alone.
  for (size_t i = 0; i < sizeof hostile / sizeof hostile[0]; ++i)
    dirs.push_back({"H" + std::to_string(i), {std::string("ID = ") + hostile[i], "WHOSE = alice"}});
  // Comes last, so the load has to carry on after each refusal to reach it.
  dirs.push_back({"TMPL_0000", {"ID = TMPL_0000", "WHOSE = alice"}});
  ASSERT_TRUE(WriteBytes(table, TableFile(dirs)));
  // Lies in the parent of the template folder. Had the ID of two dots been accepted, that
  // template's folder would be this parent, and deleting alice's templates would take the file
  // along.
  const std::string victim = dir / "victim.txt";
  ASSERT_TRUE(WriteBytes(victim, "keep me"));

  LogLines log;
  ASSERT_EQ(1, TemplateListLoadEx(list, table.c_str(), folder.c_str(), LogLines::Add, (intptr_t)&log));
  EXPECT_EQ((std::vector<std::string>{"TMPL_0000"}), Ids(list));
  // One line for each refused entry, in the order of the file; the loop below relies on this to
  // pair line i with hostile[i].
  ASSERT_EQ(sizeof hostile / sizeof hostile[0], log.lines.size());
  for (size_t i = 0; i < log.lines.size(); ++i) {
    SCOPED_TRACE(hostile[i]);
    EXPECT_EQ(LOG_WARN, log.lines[i].first);
    EXPECT_NE(std::string::npos, log.lines[i].second.find("<ID: ")) << log.lines[i].second;
  }
  // Deleting the owner's templates touches nothing outside the folder.
  EXPECT_EQ(1, TemplateListDeleteOwner(list, "alice"));
  EXPECT_EQ("keep me", ReadBytes(victim));
  // The one accepted template never had a folder on disk. Deleting it still succeeded, and the
  // folder around the templates remains.
  EXPECT_TRUE(Exists(folder));
}

TEST_F(TemplateTest, ADamagedTableIsMovedAsideNotOverwritten) {
  // Cut off after the ID line, so neither the template's directory nor the outer one is closed.
  const std::string broken = "<MACHINE_TAMPLATE>\r\n    <TMPL_0000>\r\n        ID = TMPL_0000\r\n";
  ASSERT_TRUE(WriteBytes(table, broken));
  LogLines log;
  EXPECT_EQ(-1, TemplateListLoadEx(list, table.c_str(), NULL, LogLines::Add, (intptr_t)&log));
  // Nothing is kept from the part that could be read, although the ID line of TMPL_0000 was whole.
  // Saving such a half-read list would lose the remaining templates.
  EXPECT_EQ(0, TemplateListCount(list));
  ASSERT_EQ(1u, log.lines.size());
  EXPECT_EQ(LOG_ERROR, log.lines[0].first);
  EXPECT_FALSE(Exists(table));
  std::vector<std::string> names = FolderNames(folder);
  ASSERT_EQ(1u, names.size());
  // Position 0 makes this a check of the beginning only; the rest of the name is chosen by the
  // load.
  EXPECT_EQ(0u, names[0].find("table.rgs.damaged-"));
  EXPECT_EQ(broken, ReadBytes(folder + "\\" + names[0]));
}

TEST_F(TemplateTest, FoldersAreCreatedCopiedAndDeleted) {
  ImportTemplate *a = TemplateCreate(), *b = TemplateCreate();
  EXPECT_EQ(0, TemplateFolderCreate(a, folder.c_str(), ".."));
  // The parent must already exist; the call does not create missing levels above the template.
  EXPECT_EQ(0, TemplateFolderCreate(a, (folder + "\\missing").c_str(), "TMPL_0000"));
  // Creates the folder with its colattr subfolder and fills in the template's id and folder, which
  // the later steps use.
  ASSERT_EQ(1, TemplateFolderCreate(a, folder.c_str(), "TMPL_0000"));
  ASSERT_EQ(1, TemplateFolderCreate(b, folder.c_str(), "TMPL_0001"));
  EXPECT_TRUE(Exists(folder + "\\TMPL_0000\\colattr"));
  WriteBytes(folder + "\\TMPL_0000\\colattr\\c.dat", "colour");
  WriteBytes(folder + "\\TMPL_0000\\prtdrv.dev", std::string(60, 'd'));
  // A leftover in the target, to show that copying replaces the content of the folder instead of
  // adding to it.
  WriteBytes(folder + "\\TMPL_0001\\old.txt", "old");
  strcpy(a->mcn, "M");
  strcpy(a->port, "P");
  strcpy(a->device, "D");
  strcpy(a->title, "from a");

  // The target comes first. Files and machine fields are copied, while the ID and title stay those
  // of the target, so b remains its own template with a's settings.
  ASSERT_EQ(1, TemplateCopyFrom(b, a));
  EXPECT_EQ((std::vector<std::string>{"colattr", "prtdrv.dev"}), FolderNames(b->folder));
  EXPECT_EQ("colour", ReadBytes(folder + "\\TMPL_0001\\colattr\\c.dat"));
  EXPECT_STREQ("M", b->mcn);
  EXPECT_STREQ("D", b->device);
  EXPECT_STREQ("", b->title);
  EXPECT_STREQ("TMPL_0001", b->id);
  // Since a copy clears the target folder first, copying a template onto itself would delete the
  // files it is about to read.
  EXPECT_EQ(0, TemplateCopyFrom(b, b));

  // With 0 the content goes and the folder stays; with 1 the folder goes too. A further delete
  // returns 0, because nothing is there any more.
  ASSERT_EQ(1, TemplateFolderDelete(b, 0));
  EXPECT_TRUE(FolderNames(b->folder).empty());
  ASSERT_EQ(1, TemplateFolderDelete(b, 1));
  EXPECT_FALSE(Exists(b->folder));
  EXPECT_EQ(0, TemplateFolderDelete(b, 1));
  TemplateFree(a);
  TemplateFree(b);
}

TEST_F(TemplateTest, DeletingAnOwnerRemovesItsTemplatesAndFoldersOnly) {
  for (const char *id : {"TMPL_0000", "TMPL_0001", "TMPL_0002"}) {
    ImportTemplate *t = TemplateCreate();
    ASSERT_EQ(1, TemplateFolderCreate(t, folder.c_str(), id));
    strcpy(t->whose, strcmp(id, "TMPL_0001") == 0 ? "bob" : "alice");
    TemplateListInsertSorted(list, t);
  }
  TemplateListInsertSorted(list, Make("TMPL_0003", ""));
  EXPECT_EQ(0, TemplateListDeleteOwner(list, ""));  // the shared ones are nobody's to delete
  // Returns 1 for success, not the number deleted, which is two here. Both the list entries and
  // the folders on disk must be gone.
  EXPECT_EQ(1, TemplateListDeleteOwner(list, "alice"));
  EXPECT_EQ((std::vector<std::string>{"TMPL_0003", "TMPL_0001"}), Ids(list));
  EXPECT_EQ((std::vector<std::string>{"TMPL_0001"}), FolderNames(folder));
}

TEST_F(TemplateTest, MenuIdsListTheOwnersThenTheSharedOnes) {
  TemplateListInsertSorted(list, Make("TMPL_ENVMCN", TEMPLATE_ENV_OWNER));
  TemplateListInsertSorted(list, Make("TMPL_0000", "usr"));
  TemplateListInsertSorted(list, Make("TMPL_0001", ""));
  TemplateListInsertSorted(list, Make("TMPL_0002", "adm"));
  TemplateListInsertSorted(list, Make("TMPL_0003", "usr"));
  TemplateListInsertSorted(list, Make("TMPL_0004", "other"));
  TemplateIdTable *ids = TemplateIdTableCreate();
  // Rows of fixed width, as the function expects them. Their order decides the order of the menu:
  // adm's templates come before usr's, and the shared ones follow at the end.
  const char owners[2][TEMPLATE_ID_SIZE] = {"adm", "usr"};
  ASSERT_EQ(1, TemplateIdTableBuild(ids, list, owners, 2));
  // Templates of owners not asked for are left out, here those of other and of the environment.
  EXPECT_EQ((std::vector<std::string>{"TMPL_0002", "TMPL_0000", "TMPL_0003", "TMPL_0001"}), Ids(ids));
  EXPECT_EQ(6, TemplateListCount(list));  // every template went back
  EXPECT_EQ(0, TemplateIdTableBuild(ids, list, NULL, 1));
  TemplateListClear(list);
  // An empty list is no error. The table is filled anew, so the four IDs of the first build do not
  // linger.
  ASSERT_EQ(1, TemplateIdTableBuild(ids, list, owners, 2));
  EXPECT_EQ(0, ids->count);
  TemplateIdTableFree(ids);
}

// ---------------------------------------------------------------------
// The current template of each user, with the context

class CurrentTemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context = AppContextCreateFor(GetModuleHandleA(NULL), "Tarnwick 6", (dir / "Trnw6.exe").c_str());
    ASSERT_TRUE(context);
    const struct {
      const char *id;
      int32_t level;
    } users[] = {{"boss", 0}, {"adm", 1}, {"usr", 2}, {"usr2", 2}};
    // The order matters below: usr is the third user appended, so its record is records[2].
    for (const auto &u : users) {
      UserRecord r = {};
      strcpy(r.id, u.id);
      r.level = u.level;
      UserTableAppend(context->users, &r);
    }
    // Owned by TEMPLATE_ENV_OWNER, which is none of the users, so it stays out of the numbered
    // menu entries and is reached by its own command.
    TemplateListInsertSorted(context->templates, Make("TMPL_ENVMCN", TEMPLATE_ENV_OWNER, "env"));
    TemplateListInsertSorted(context->templates, Make("TMPL_0000", "usr", "usr one"));
    TemplateListInsertSorted(context->templates, Make("TMPL_0001", "", "shared"));
    TemplateListInsertSorted(context->templates, Make("TMPL_0002", "usr2", "usr2 one"));
    TemplateListInsertSorted(context->templates, Make("TMPL_0003", "usr", "usr two"));
    TemplateListInsertSorted(context->templates, Make("TMPL_0004", "boss", "boss one"));
  }
  void TearDown() override { AppContextDestroy(context); }

  // Copies the user's record from the table into the context, which replaces an option changed
  // only in that copy. The menu IDs are not rebuilt, so a test has to do that itself. The ID must
  // be one of the four users.
  void LogIn(const char *id) { UserTableGet(context->users, UserTableFind(context->users, id, NULL), &context->env.loginUser); }

  TempDir dir;
  AppContext *context = nullptr;
};

TEST_F(CurrentTemplateTest, EachLevelSeesItsOwnThenTheVisibleUsersThenShared) {
  struct Case {
    const char *user;
    std::vector<std::string> ids;
  } cases[] = {
      {"usr", {"TMPL_0000", "TMPL_0003", "TMPL_0001"}},
      {"adm", {"TMPL_0000", "TMPL_0003", "TMPL_0002", "TMPL_0001"}},
      {"boss", {"TMPL_0004", "TMPL_0000", "TMPL_0003", "TMPL_0002", "TMPL_0001"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.user);
    LogIn(c.user);
    // Must follow the login, because the IDs offered depend on the level of the logged-in user.
    // For adm they are those of both level 2 users and the shared one, but not boss's.
    ASSERT_EQ(1, TemplateIdsRebuild(context));
    EXPECT_EQ(c.ids, Ids(context->templateIds));
  }
}

TEST_F(CurrentTemplateTest, ChoosingTemplatesAndTheEnvironmentMachine) {
  LogIn("usr");
  strcpy(context->env.loginUser.option, "TMPL_0002");  // another user's: not offered
  ASSERT_EQ(1, TemplateIdsRebuild(context));
  // The remembered template is not among the IDs offered to usr, so the rebuild falls back to the
  // environment machine instead of keeping a choice the menu cannot show.
  EXPECT_STREQ(TEMPLATE_ENV_ID, context->env.loginUser.option);
  EXPECT_EQ(1, TemplateIsChosen(context, IDM_TEMPLATE_ENV));
  char caption[64];
  TemplateCurrentCaption(context, caption, sizeof caption);
  EXPECT_STREQ("env", caption);

  // Entry 1 of the menu: the user's second template, kept in the table too.
  ASSERT_EQ(1, TemplateChoose(context, IDM_TEMPLATE_FIRST + 1));
  // The table for usr holds 0000, 0003 and 0001, so the first command plus 1 means 0003. The
  // choice goes into the login copy and into the user's record.
  EXPECT_STREQ("TMPL_0003", context->env.loginUser.option);
  EXPECT_STREQ("TMPL_0003", context->users->records[2].option);
  EXPECT_EQ(1, TemplateIsChosen(context, IDM_TEMPLATE_FIRST + 1));
  EXPECT_EQ(0, TemplateIsChosen(context, IDM_TEMPLATE_FIRST));
  EXPECT_EQ(0, TemplateIsChosen(context, IDM_TEMPLATE_ENV));
  EXPECT_STREQ("usr two", TemplateCurrent(context)->title);
  // Three entries take the offsets 0 to 2, so 3 is the first one outside.
  EXPECT_EQ(0, TemplateChoose(context, IDM_TEMPLATE_FIRST + 3));  // beyond the table

  // The environment machine is chosen for this run only: the next login
  // brings back the template chosen through the menu.
  ASSERT_EQ(1, TemplateChoose(context, IDM_TEMPLATE_ENV));
  EXPECT_STREQ(TEMPLATE_ENV_ID, context->env.loginUser.option);
  EXPECT_STREQ("TMPL_0003", context->users->records[2].option);
  // Reads the record again, as a new login would, and so drops the environment choice held in the
  // login copy.
  LogIn("usr");
  EXPECT_STREQ("TMPL_0003", context->env.loginUser.option);
}

// ---------------------------------------------------------------------
// A template and a machine of the test plug-in

// One open machine of the test plug-in, closed afterwards.
struct TestMachine {
  MachineEntry entry = {};
  bool open = false;
  TestMachine() {
    strcpy(entry.machineName, "Test Machine");
    snprintf(entry.driverPath, sizeof entry.driverPath, "%s\\device_test_plugins\\TestPlugin.dll",
             ProgramFolder().c_str());
    entry.kindFlags = 1;
    // The result is kept in a member, as a constructor cannot use ASSERT_TRUE; each test checks
    // open before going on.
    open = jPdeviceOpenMachine(&entry) != 0;
  }
  ~TestMachine() {
    // Goes by the driver context and not by open, so a machine without one is not closed.
    if (entry.driverContext) jPdeviceCloseMachine(&entry);
  }
  // Has the driver write its settings into a scratch file and reads one key back, so the tests
  // compare what the driver holds and not what was sent to it.
  std::string Setting(const char *key, const char *directory = "\\P") {
    std::string path = ProgramFolder() + "\\machine_keys.rgs";
    HREGS s = jRegsOpen(path.c_str());
    // The starting text stays if the driver delivers nothing, while a key that is absent gives
    // another text. A failed comparison thus shows which of the two happened.
    char value[REGS_VALUE_BUFFER] = "<none>";
    if (jRegsOpenDirectory(s, "\\P") && jPdeviceReceiveParam(&entry, s, "", "colattr")) {
      jRegsOpenDirectory(s, directory);
      if (!jRegsGetKey(s, key, value)) strcpy(value, "<missing>");
    }
    jRegsClose(s);
    // Deleted after the close, so the next call does not find keys of an earlier one.
    DeleteFileA(path.c_str());
    return value;
  }
  // Goes through a file of its own name and closes it before deleting it.
  void Set(const char *copies, const char *media) {
    std::string path = ProgramFolder() + "\\machine_set.rgs";
    HREGS s = jRegsOpen(path.c_str());
    jRegsSetKey(s, "COPIES", copies);
    jRegsSetKey(s, "MEDIA", media);
    jPdeviceSetupParam(&entry, s);
    jRegsClose(s);
    DeleteFileA(path.c_str());
  }
};

TEST_F(TemplateTest, MachineSettingsOfEachUsersTemplateSurviveARestart) {
  const struct {
    const char *id, *owner, *copies, *media, *port;
  } set[] = {{"TMPL_0000", "alice", "3", "glossy", "LPT1:"}, {"TMPL_0001", "bob", "5", "matte", "FILE:"}};
  for (const auto &s : set) {
    SCOPED_TRACE(s.id);
    TestMachine machine;
    ASSERT_TRUE(machine.open);
    // The machine is set up before the capture, with different values for each template, so a
    // mix-up between the two would show after the reload.
    machine.Set(s.copies, s.media);
    jPdeviceSetPort(&machine.entry, "Virtual", s.port);
    ImportTemplate *t = TemplateCreate();
    ASSERT_EQ(1, TemplateFolderCreate(t, folder.c_str(), s.id));
    TemplateSetOwner(t, s.owner);
    ASSERT_EQ(1, TemplateCaptureMachine(t, &machine.entry));
    EXPECT_STREQ("Test Machine", t->mcn);
    EXPECT_STREQ(s.port, t->port);
    EXPECT_STREQ("Virtual", t->device);
    // The capture works through a temp folder inside the template's folder, which must not be left
    // behind.
    EXPECT_FALSE(Exists(t->folder + std::string("\\temp")));
    EXPECT_TRUE(Exists(t->folder + std::string("\\prtdrv.dev")));
    TemplateListInsertSorted(list, t);
  }
  ASSERT_EQ(1, TemplateListSave(list, table.c_str()));
  // Drops what is in memory. From here on the settings can only come from table.rgs and the
  // template folders.
  TemplateListClear(list);

  // The next run.
  ASSERT_EQ(2, TemplateListLoad(list, table.c_str(), folder.c_str()));
  for (const auto &s : set) {
    SCOPED_TRACE(s.id);
    TestMachine machine;
    ASSERT_TRUE(machine.open);
    // A newly opened machine starts with plain, so glossy or matte further down must have come
    // from the template.
    EXPECT_EQ("plain", machine.Setting("MEDIA"));
    const ImportTemplate *t = TemplateListFind(list, s.id, NULL);
    ASSERT_TRUE(t);
    EXPECT_STREQ(s.owner, t->whose);
    ASSERT_EQ(1, TemplateApplyToMachine(t, &machine.entry));
    EXPECT_EQ(s.media, machine.Setting("MEDIA"));
    EXPECT_EQ(s.copies, machine.Setting("COPIES"));
    char device[260] = "", port[260] = "";
    jPdeviceGetPort(&machine.entry, device, port);
    EXPECT_STREQ(s.port, port);
  }
}

TEST_F(TemplateTest, AnotherMachinesTemplateChangesNothing) {
  TestMachine machine;
  ASSERT_TRUE(machine.open);
  ImportTemplate *t = TemplateCreate();
  ASSERT_EQ(1, TemplateFolderCreate(t, folder.c_str(), "TMPL_0000"));
  machine.Set("9", "glossy");
  ASSERT_EQ(1, TemplateCaptureMachine(t, &machine.entry));
  // Set back to plain after glossy was captured. If the template were applied in spite of its
  // other machine name, MEDIA would read glossy again.
  machine.Set("1", "plain");
  jPdeviceSetPort(&machine.entry, "Dev", "Port");
  strcpy(t->mcn, "test machine");  // names compare exactly
  // The machine name is checked before anything is sent, so both the settings and the port stay as
  // they were.
  EXPECT_EQ(0, TemplateApplyToMachine(t, &machine.entry));
  EXPECT_EQ("plain", machine.Setting("MEDIA"));
  char device[260] = "", port[260] = "";
  jPdeviceGetPort(&machine.entry, device, port);
  EXPECT_STREQ("Port", port);
  TemplateFree(t);
}

TEST_F(TemplateTest, ACaptureWithoutColourFolderFailsAndKeepsTheTemplate) {
  TestMachine machine;
  ASSERT_TRUE(machine.open);
  ImportTemplate *t = TemplateCreate();
  ASSERT_EQ(1, TemplateFolderCreate(t, folder.c_str(), "TMPL_0000"));
  strcpy(t->mcn, "Old");
  // Succeeds because the colattr folder has just been created and is empty; RemoveDirectoryA does
  // not remove a folder with content.
  RemoveDirectoryA((t->folder + std::string("\\colattr")).c_str());
  EXPECT_EQ(0, TemplateCaptureMachine(t, &machine.entry));
  // The machine fields of the template are replaced only when the capture succeeds, so a failed
  // one leaves the earlier name.
  EXPECT_STREQ("Old", t->mcn);
  EXPECT_TRUE(FolderNames(t->folder).empty());  // temp went again
  TemplateFree(t);
}

}  // namespace
