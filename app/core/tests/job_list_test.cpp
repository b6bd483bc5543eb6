// The job lists on disk: list.rgs written and read back byte for byte, the
// damaged job folders, and the list operations against the files they
// change.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>

#include "job_fixture.h"
#include "settings_file.h"
#include "scoped_handle.h"

namespace {

class JobListTest : public JobsOnDisk {
 protected:
  // The lists of a second context loaded from the same folders.
  AppContext *Reload() {
    AppContext *other = NewContext();
    EXPECT_EQ(1, JobListsLoadContext(other));
    return other;
  }
  std::string ListFile(const char *folder) { return ReadBytes(dir / (std::string(folder) + "\\list.rgs")); }
};

std::string TitlesOf(AppContext *c, int list) {
  std::string s;
  for (ExtElem *e = jChainelGetFirst(c->jobLists[list]); e; e = jExtElemGetNext(e))
    s += (s.empty() ? "" : ",") + std::string(JobOfElem(e)->title);
  return s;
}

TEST_F(JobListTest, ListsRoundTripByteForByte) {
  AddJob(JOB_LIST_READY, "a.jpg", "a");
  JobRecord *drawing = AddJob(JOB_LIST_READY, "b.zmr", "b");
  drawing->dpiX = drawing->dpiY = 0;
  drawing->realWidth = 120.5f;
  drawing->realHeight = 80.25f;
  JobRecord *printed = AddJob(JOB_LIST_FINISH, "c.pdf", "c");
  strcpy(printed->group, "グループ");
  printed->rip.quality = 2;
  printed->colorSpace = 13;
  JobSetCopies(printed, 3);
  AddJob(JOB_LIST_STORAGE, "d.tif", "d");
  AddJob(JOB_LIST_STORAGE, "e.tif", "e");
  ASSERT_EQ(1, JobListsSaveContext(context));
  const std::string jobFile = ListFile("Job"), storageFile = ListFile("Storage");

  // The keys in their order, the size keys by the resolution.
  const std::string expected =
      "<READY>\r\n"
      "    <JOB_0000>\r\n"
      "        DIR = JOB_0000\r\n"
      "        JOBFILE = a.jpg\r\n"
      "        GROUP = \r\n"
      "        DPI_X = 300.000000\r\n"
      "        DPI_Y = 300.000000\r\n"
      "        PIXELS_X = 600\r\n"
      "        PIXELS_Y = 300\r\n"
      "        FILE_SIZE = 1234\r\n"
      "        IMPORT_TIME = 2026-12-17 10:00\r\n"
      "        COLORSPACE = 0\r\n"
      "        MCN = \r\n"
      "        DEVICE = \r\n"
      "        PORT = \r\n"
      "        TITLE = a\r\n"
      "        REPEAT = 1\r\n"
      "        <PRERIP>\r\n"
      "            PRERIPFLG = 0\r\n";
  EXPECT_EQ(expected, jobFile.substr(0, expected.size()));
  const size_t b = jobFile.find("<JOB_0001>");
  ASSERT_NE(std::string::npos, b);
  const std::string drawingKeys = jobFile.substr(b, jobFile.find("FILE_SIZE", b) - b);
  EXPECT_NE(std::string::npos, drawingKeys.find("REALSIZE_X = 120.500000\r\n        REALSIZE_Y = 80.250000"));
  EXPECT_EQ(std::string::npos, drawingKeys.find("DPI_X"));
  EXPECT_EQ(std::string::npos, drawingKeys.find("PIXELS_X"));
  EXPECT_NE(std::string::npos, jobFile.find("<FINISH>"));
  EXPECT_EQ(0u, storageFile.find("<STORAGE>\r\n    <STRG_0000>\r\n"));

  AppContext *other = Reload();
  EXPECT_EQ("a,b", TitlesOf(other, JOB_LIST_READY));
  EXPECT_EQ("c", TitlesOf(other, JOB_LIST_FINISH));
  EXPECT_EQ("d,e", TitlesOf(other, JOB_LIST_STORAGE));
  JobRecord *c = JobOfElem(jChainelGetFirst(other->jobLists[JOB_LIST_FINISH]));
  EXPECT_STREQ("グループ", c->group);
  EXPECT_STREQ(".pdf", c->extension);
  EXPECT_EQ(3, c->copies);
  EXPECT_EQ(3, c->layout.REPEAT);
  EXPECT_EQ(2, c->rip.quality);
  EXPECT_EQ(13, c->colorSpace);
  EXPECT_EQ(dir / "Job\\JOB_0002", c->folder);
  EXPECT_FLOAT_EQ(50.8f, c->realWidth);  // from pixels and resolution
  EXPECT_EQ(JOB_THUMBNAIL_PENDING, c->thumbnailState);
  EXPECT_EQ(1, JobThumbnailEnsure(c));
  EXPECT_EQ(0x000000FFu, c->thumbnail[40 * 80 + 40]);
  JobRecord *d = JobOfElem(jChainelGetFirst(other->jobLists[JOB_LIST_READY])->next);
  EXPECT_FLOAT_EQ(120.5f, d->realWidth);

  ASSERT_EQ(1, JobListsSaveContext(other));
  EXPECT_EQ(jobFile, ListFile("Job"));
  EXPECT_EQ(storageFile, ListFile("Storage"));
  AppContextDestroy(other);
}

// Texts longer than their field are cut without splitting a double-byte
// character, and the cut text survives the next save and load whole.
TEST_F(JobListTest, LongDoubleByteTextsAreCutBetweenCharacters) {
  AddJob(JOB_LIST_READY, "a.jpg", "a");
  ASSERT_EQ(1, JobListsSaveContext(context));
  std::string longTitle, longGroup;
  for (int i = 0; i < 200; ++i) longTitle += "表", longGroup += "ソ";  // trail bytes 0x5C and 0x83
  std::string file = ListFile("Job");
  const size_t title = file.find("TITLE = a\r\n"), group = file.find("GROUP = \r\n");
  ASSERT_NE(std::string::npos, title);
  ASSERT_NE(std::string::npos, group);
  file.replace(title, strlen("TITLE = a"), "TITLE = " + longTitle);
  file.replace(group, strlen("GROUP = "), "GROUP = " + longGroup);
  ASSERT_TRUE(WriteBytes(dir / "Job\\list.rgs", file));

  AppContext *other = Reload();
  JobRecord *job = JobOfElem(jChainelGetFirst(other->jobLists[JOB_LIST_READY]));
  ASSERT_TRUE(job);
  // As many whole characters as fit before the terminator (the fields'
  // sizes are even, so a cut by bytes would keep half a character).
  EXPECT_EQ(longTitle.substr(0, 2 * ((JOB_TITLE_SIZE - 1) / 2)), job->title);
  EXPECT_EQ(longGroup.substr(0, 2 * ((JOB_PATH_SIZE - 1) / 2)), job->group);
  const std::string cutTitle = job->title, cutGroup = job->group;
  ASSERT_EQ(1, JobListsSaveContext(other));
  AppContextDestroy(other);
  other = Reload();
  job = JobOfElem(jChainelGetFirst(other->jobLists[JOB_LIST_READY]));
  ASSERT_TRUE(job);
  EXPECT_EQ(cutTitle, job->title);
  EXPECT_EQ(cutGroup, job->group);
  AppContextDestroy(other);
}

TEST_F(JobListTest, RealSizeFollowsPixelsAndPreRipFollowsTheFile) {
  JobRecord *job = AddJob(JOB_LIST_READY, "a.jpg", "a");
  job->realWidth = 999;  // the file's REALSIZE is not read for a raster job
  job->preRip.present = 1;
  strcpy(job->preRip.file, "gone.kxb");
  ASSERT_EQ(1, JobListsSaveContext(context));
  EXPECT_NE(std::string::npos, ListFile("Job").find("PRERIPFLG = 1"));
  AppContext *other = Reload();
  JobRecord *back = JobOfElem(jChainelGetFirst(other->jobLists[JOB_LIST_READY]));
  ASSERT_TRUE(back);
  EXPECT_FLOAT_EQ(50.8f, back->realWidth);
  EXPECT_FLOAT_EQ(25.4f, back->realHeight);
  EXPECT_EQ(0, back->preRip.present);
  EXPECT_EQ(JOB_STATE_IDLE, back->state);

  CreateDirectoryA((std::string(back->folder) + "\\prerip").c_str(), NULL);
  WriteBytes(std::string(back->folder) + "\\prerip\\gone.kxb", "r");
  ASSERT_EQ(1, JobListsSaveContext(context));  // the first context still says PRERIPFLG 1
  AppContext *third = Reload();
  JobRecord *done = JobOfElem(jChainelGetFirst(third->jobLists[JOB_LIST_READY]));
  EXPECT_EQ(1, done->preRip.present);
  EXPECT_EQ(JOB_STATE_PRERIP_DONE, done->state);
  AppContextDestroy(third);
  AppContextDestroy(other);
}

TEST_F(JobListTest, DamagedJobFolders) {
  const char *titles[] = {"whole", "nosettings", "nothumb", "absent", "nosource", "bigsplit", "badname"};
  for (const char *t : titles) AddJob(JOB_LIST_READY, "x.jpg", t);
  AddJob(JOB_LIST_FINISH, "y.jpg", "unlisted");
  ASSERT_EQ(1, JobListsSaveContext(context));
  std::vector<JobRecord *> jobs = Jobs(JOB_LIST_READY);
  char path[JOB_PATH_SIZE];
  JobSettingsPath(jobs[1], path);
  DeleteFileA(path);
  JobThumbnailPath(jobs[2], path);
  DeleteFileA(path);
  RemoveTree(jobs[3]->folder);
  JobSourcePath(jobs[4], path);
  DeleteFileA(path);
  JobSettingsPath(jobs[5], path);
  HREGS store = jRegsOpen(path);
  jRegsOpenDirectory(store, "\\DORVASK\\DLG_PARAM\\DIV_PARAM");
  jRegsSetKey(store, "XNUM", "200");
  jRegsSetKey(store, "YNUM", "200");
  jRegsFlush(store);
  jRegsClose(store);
  // A hand-edited DIR that would lead out of the job folder.
  std::string list = ListFile("Job");
  const size_t at = list.find("DIR = JOB_0006");
  list.replace(at, strlen("DIR = JOB_0006"), "DIR = ..\\Storage");
  WriteBytes(dir / "Job\\list.rgs", list);
  // The finished list is dropped from the file: its folder is not listed.
  list = ListFile("Job");
  list.erase(list.find("<FINISH>"));
  WriteBytes(dir / "Job\\list.rgs", list);

  AppContext *other = Reload();
  // The job without a thumbnail stays, blank; the others are left out.
  // A layout of any size keeps its job: 200 x 200 parts is refused only
  // where the parts are printed.
  EXPECT_EQ("whole,nothumb,bigsplit", TitlesOf(other, JOB_LIST_READY));
  EXPECT_EQ("", TitlesOf(other, JOB_LIST_FINISH));
  JobRecord *big = JobOfElem(jChainelGetLast(other->jobLists[JOB_LIST_READY]));
  EXPECT_EQ(200, big->layout.XNUM);
  EXPECT_EQ(200, big->layout.YNUM);
  JobRecord *blank = JobOfElem(jExtElemGetPrev(jChainelGetLast(other->jobLists[JOB_LIST_READY])));
  EXPECT_EQ(JOB_THUMBNAIL_MISSING, blank->thumbnailState);
  EXPECT_EQ(0, JobThumbnailEnsure(blank));
  EXPECT_EQ(0x00FFFFFFu, blank->thumbnail[40 * 80 + 40]);

  // The next save leaves the dropped jobs out of the file; their folders
  // stay on disk, as does the unlisted one.
  ASSERT_EQ(1, JobListsSaveContext(other));
  const std::string saved = ListFile("Job");
  EXPECT_NE(std::string::npos, saved.find("TITLE = nothumb"));
  EXPECT_EQ(std::string::npos, saved.find("TITLE = nosettings"));
  EXPECT_NE(std::string::npos, saved.find("TITLE = bigsplit"));
  EXPECT_TRUE(Exists(jobs[1]->folder));
  EXPECT_TRUE(Exists(jobs[5]->folder));
  EXPECT_TRUE(Exists(dir / "Job\\JOB_0007\\y.jpg"));
  AppContextDestroy(other);
}

// Settings files whose DIV_NUM says far more parts than the record holds
// (a damaged count): the jobs load with the count limited, and saving the
// lists leaves every settings file whose layout did not change as it was,
// so none grows by ten thousand parts. A changed layout is written.
TEST_F(JobListTest, UnchangedSettingsFilesStayAsTheyAreWhenTheListsAreSaved) {
  const int kDamaged = 14;
  for (int i = 0; i < kDamaged; ++i) AddJob(JOB_LIST_READY, "x.jpg", ("damaged" + std::to_string(i)).c_str());
  JobRecord *divided = AddJob(JOB_LIST_READY, "y.jpg", "divided");
  divided->layout.TYPE = LAYOUT_PARTITION;
  divided->layout.XNUM = 2;
  divided->layout.DIV_NUM = 2;
  divided->layout.SELECT[1] = 1;
  divided->layout.FRAME[1][2] = 300;
  AddJob(JOB_LIST_STORAGE, "z.jpg", "stored");
  ASSERT_EQ(1, JobListsSaveContext(context));
  std::vector<JobRecord *> jobs = Jobs(JOB_LIST_READY);
  jobs.push_back(Jobs(JOB_LIST_STORAGE)[0]);
  std::vector<std::string> paths, before;
  for (JobRecord *job : jobs) {
    char path[JOB_PATH_SIZE];
    ASSERT_TRUE(JobSettingsPath(job, path));
    paths.push_back(path);
  }
  for (int i = 0; i < kDamaged; ++i) {
    HREGS store = jRegsOpen(paths[i].c_str());
    ASSERT_TRUE(store);
    ASSERT_EQ(1, jRegsOpenDirectory(store, "\\DORVASK\\DLG_PARAM\\DIV_PARAM"));
    ASSERT_EQ(1, jRegsSetKey(store, "DIV_NUM", "1000000"));
    ASSERT_EQ(1, jRegsFlush(store));
    jRegsClose(store);
  }
  for (const std::string &path : paths) before.push_back(ReadBytes(path));

  AppContext *other = Reload();
  ASSERT_EQ(kDamaged + 1, (int)jChainelGetNum(other->jobLists[JOB_LIST_READY]));
  JobRecord *first = JobOfElem(jChainelGetFirst(other->jobLists[JOB_LIST_READY]));
  EXPECT_EQ(PRINT_LAYOUT_MAX_PARTS, first->layout.DIV_NUM);
  EXPECT_EQ(1, first->layout.SELECT[PRINT_LAYOUT_MAX_PARTS - 1]);
  for (int save = 0; save < 2; ++save) {
    ASSERT_EQ(1, JobListsSaveContext(other));
    for (size_t i = 0; i < paths.size(); ++i) EXPECT_TRUE(before[i] == ReadBytes(paths[i])) << "save " << save << ", " << i;
  }

  // A changed layout is written as always; the others stay.
  JobRecord *last = JobOfElem(jChainelGetLast(other->jobLists[JOB_LIST_READY]));
  JobSetCopies(last, 4);
  ASSERT_EQ(1, JobListsSaveContext(other));
  EXPECT_NE(std::string::npos, ReadBytes(paths[kDamaged]).find("REPEAT = 4"));
  for (int i = 0; i < kDamaged; ++i) EXPECT_TRUE(before[i] == ReadBytes(paths[i])) << i;
  EXPECT_TRUE(before.back() == ReadBytes(paths.back()));

  // A settings file removed behind the program's back is written again.
  DeleteFileA(paths[0].c_str());
  ASSERT_EQ(1, JobListsSaveContext(other));
  EXPECT_TRUE(Exists(paths[0]));
  AppContextDestroy(other);
}

TEST_F(JobListTest, EmptyListsAndMissingFiles) {
  AppContext *other = Reload();  // no list.rgs at all
  EXPECT_EQ(0, jChainelGetNum(other->jobLists[JOB_LIST_READY]));
  AddJob(JOB_LIST_FINISH, "a.jpg", "a");
  ASSERT_EQ(1, JobListsSaveContext(context));
  EXPECT_EQ(std::string::npos, ListFile("Job").find("<READY>"));
  JobRecord *job = Jobs(JOB_LIST_FINISH)[0];
  jChainelClear(context->jobLists[JOB_LIST_FINISH]);
  JobRecordDestroy(job);
  ASSERT_EQ(1, JobListsSaveContext(context));
  EXPECT_EQ("", ListFile("Job"));
  EXPECT_EQ("", ListFile("Storage"));

  // A list file that is no settings store is kept aside, not written over.
  WriteBytes(dir / "Job\\list.rgs", std::string("\x01\x02\x03", 3));
  AppContext *third = Reload();
  bool kept = false;
  for (const std::string &name : FolderNames(dir / "Job")) kept |= name.find("list.rgs.damaged-") == 0;
  EXPECT_TRUE(kept);
  AppContextDestroy(third);
  AppContextDestroy(other);
}

// Every damaged load keeps one more copy aside: only the newest few stay,
// ordered by their time and then their number; other names are left alone.
TEST_F(JobListTest, OnlyTheNewestDamagedCopiesStay) {
  const char *const older[] = {
      "list.rgs.damaged-20200101-000000",   "list.rgs.damaged-20200101-000000-9",
      "list.rgs.damaged-20200101-000000-10", "list.rgs.damaged-20210101-120000",
      "list.rgs.damaged-20190101-000000",   "list.rgs.damaged-20220101-120000",
      "list.rgs.damaged-20220101-120000-1", "list.rgs.damaged-20180101-000000",
  };
  for (const char *name : older) ASSERT_TRUE(WriteBytes(dir / (std::string("Job\\") + name), "old"));
  const char *const others[] = {"list.rgs.damaged-notes", "table.rgs.damaged-20000101-000000",
                                "list.rgs.damaged-20000101-000000-x"};
  for (const char *name : others) ASSERT_TRUE(WriteBytes(dir / (std::string("Job\\") + name), "other"));
  WriteBytes(dir / "Job\\list.rgs", std::string("\x01\x02\x03", 3));
  AppContextDestroy(Reload());
  std::vector<std::string> kept;
  for (const std::string &name : FolderNames(dir / "Job"))
    if (name.find("list.rgs.damaged-") == 0 && ReadBytes(dir / ("Job\\" + name)) != "other") kept.push_back(name);
  ASSERT_EQ((size_t)SETTINGS_FILE_KEPT_COPIES, kept.size());
  std::sort(kept.begin(), kept.end());
  // The new copy (dated now) and the four newest old ones.
  const std::vector<std::string> expected = {
      "list.rgs.damaged-20200101-000000-10", "list.rgs.damaged-20210101-120000",
      "list.rgs.damaged-20220101-120000", "list.rgs.damaged-20220101-120000-1"};
  EXPECT_EQ(expected, std::vector<std::string>(kept.begin(), kept.begin() + 4));
  EXPECT_EQ(std::string("\x01\x02\x03", 3), ReadBytes(dir / ("Job\\" + kept[4])));
  for (const char *name : others) EXPECT_TRUE(Exists(dir / (std::string("Job\\") + name))) << name;
}

TEST_F(JobListTest, ReorderTheShownList) {
  struct Case {
    const char *name;
    int count;
    std::initializer_list<const char *> selected;
    int step;
    int drop;  // index of the drop element, -1 none
    int after;
    const char *expected;
  } cases[] = {
      {"up with the first", 3, {"1"}, -1, -1, 0, "1,2,3"},
      {"up with 2 and 3 of 4", 4, {"2", "3"}, -1, -1, 0, "2,3,1,4"},
      {"down with 1 and 3 of 3", 3, {"1", "3"}, 1, -1, 0, "2,1,3"},
      {"step of any size", 4, {"2"}, 5, -1, 0, "1,3,2,4"},
      {"step 0", 3, {"2"}, 0, -1, 0, "1,2,3"},
      {"drop 2 and 4 on 4", 5, {"2", "4"}, 0, 3, 0, "1,2,4,3,5"},
      {"to the top", 4, {"3", "4"}, 0, 0, 0, "3,4,1,2"},
      {"to the bottom with the last", 4, {"1", "4"}, 0, 3, 1, "2,3,1,4"},
      {"drop on the first, all selected before", 3, {"1", "2"}, 0, 1, 0, "1,2,3"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    for (JobRecord *job : Jobs(JOB_LIST_READY)) JobRecordDestroy(job);
    jChainelClear(context->jobLists[JOB_LIST_READY]);
    for (int i = 0; i < c.count; ++i) {
      JobRecord *job = JobRecordCreate();
      snprintf(job->title, sizeof job->title, "%d", i + 1);
      snprintf(job->id, sizeof job->id, "JOB_%04d", i);
      JobListAppend(context->jobLists[JOB_LIST_READY], job);
    }
    Select(JOB_LIST_READY, c.selected);
    ExtElem *drop = c.drop >= 0 ? jChainelGetElem(context->jobLists[JOB_LIST_READY], c.drop) : NULL;
    EXPECT_EQ(1, JobsReorder(Window(JOB_LIST_READY), c.step, drop, c.after));
    EXPECT_EQ(c.expected, Titles(JOB_LIST_READY));
  }
}

TEST_F(JobListTest, ReorderIsSaved) {
  for (const char *t : {"1", "2", "3"}) AddJob(JOB_LIST_READY, "a.jpg", t);
  Select(JOB_LIST_READY, {"3"});
  JobsReorder(Window(JOB_LIST_READY), -1, NULL, 0);
  AppContext *other = Reload();
  EXPECT_EQ("1,3,2", TitlesOf(other, JOB_LIST_READY));
  AppContextDestroy(other);
}

TEST_F(JobListTest, MoveBetweenLists) {
  JobRecord *a = AddJob(JOB_LIST_READY, "a.jpg", "a");
  JobRecord *b = AddJob(JOB_LIST_READY, "b.jpg", "b");
  JobRecord *c = AddJob(JOB_LIST_READY, "c.jpg", "c");
  CreateDirectoryA((std::string(b->folder) + "\\prerip").c_str(), NULL);
  WriteBytes(std::string(b->folder) + "\\prerip\\p.kxb", "r");
  b->preRip.present = 1;
  strcpy(b->preRip.file, "p.kxb");
  // c is printing: it stays.
  context->runningPrintJob = jChainelGetLast(context->jobLists[JOB_LIST_READY]);
  HWND w = Window(JOB_LIST_READY);
  EXPECT_EQ(0, JobsMove(w, JOB_STATE_IDLE, JOB_LIST_FINISH, JOB_LIST_STORAGE, ""));  // not the shown list
  EXPECT_EQ(0, JobsMove(w, JOB_STATE_IDLE, JOB_LIST_READY, JOB_LIST_READY, ""));

  Select(JOB_LIST_READY, {"a", "b", "c"});
  ASSERT_EQ(1, JobsMove(w, JOB_STATE_IDLE, JOB_LIST_READY, JOB_LIST_STORAGE, "保管"));
  EXPECT_EQ("c", Titles(JOB_LIST_READY));
  EXPECT_EQ("a,b", Titles(JOB_LIST_STORAGE));
  EXPECT_STREQ("STRG_0000", a->id);
  EXPECT_EQ(dir / "Storage\\STRG_0001", b->folder);
  EXPECT_STREQ("保管", a->group);
  EXPECT_EQ(0, a->selected);
  EXPECT_FALSE(Exists(dir / "Job\\JOB_0000"));
  EXPECT_TRUE(Exists(dir / "Storage\\STRG_0001\\prerip\\p.kxb"));
  EXPECT_NE(std::string::npos, ListFile("Storage").find("DIR = STRG_0001"));
  EXPECT_EQ(std::string::npos, ListFile("Job").find("TITLE = a"));

  // Back to the waiting list: new JOB_ folders; the pre-RIPped job is
  // ready unless it was queued for printing.
  Window(JOB_LIST_STORAGE);
  Select(JOB_LIST_STORAGE, {"a", "b"});
  ASSERT_EQ(1, JobsMove(w, JOB_STATE_IDLE, JOB_LIST_STORAGE, JOB_LIST_READY, NULL));
  EXPECT_EQ("c,a,b", Titles(JOB_LIST_READY));
  EXPECT_STREQ("JOB_0000", a->id);
  EXPECT_STREQ("JOB_0001", b->id);
  EXPECT_EQ(JOB_STATE_IDLE, a->state);
  EXPECT_EQ(JOB_STATE_PRERIP_DONE, b->state);
  EXPECT_STREQ("保管", a->group);

  Window(JOB_LIST_READY);
  Select(JOB_LIST_READY, {"b"});
  ASSERT_EQ(1, JobsMove(w, JOB_STATE_PRINTED, JOB_LIST_READY, JOB_LIST_FINISH, NULL));
  EXPECT_EQ(JOB_STATE_PRINTED, b->state);
  EXPECT_STREQ("JOB_0001", b->id);  // the folder stays
  Window(JOB_LIST_FINISH);
  Select(JOB_LIST_FINISH, {"b"});
  ASSERT_EQ(1, JobsMove(w, JOB_STATE_PRINT_QUEUED, JOB_LIST_FINISH, JOB_LIST_READY, NULL));
  EXPECT_EQ(JOB_STATE_PRINT_QUEUED, b->state);

  // A folder that cannot move keeps its job where it was.
  Window(JOB_LIST_READY);
  Select(JOB_LIST_READY, {"a"});
  RemoveTree(dir / "Storage");
  ASSERT_EQ(1, JobsMove(w, JOB_STATE_IDLE, JOB_LIST_READY, JOB_LIST_STORAGE, "x"));
  EXPECT_EQ("c,a,b", Titles(JOB_LIST_READY));
  EXPECT_STREQ("JOB_0000", a->id);
  EXPECT_STREQ("保管", a->group);
  (void)c;
}

// Cancels the progress dialog once it shows the first copy done.
HHOOK gCancelHook;
LRESULT CALLBACK CancelAfterFirst(int code, WPARAM wParam, LPARAM lParam) {
  const CWPSTRUCT *m = (const CWPSTRUCT *)lParam;
  if (code == HC_ACTION && m->message == WM_SETTEXT && m->lParam &&
      strncmp((const char *)m->lParam, "コピー中 1/", strlen("コピー中 1/")) == 0)
    PostMessageA(GetParent(m->hwnd), WM_COMMAND, IDCANCEL, 0);
  return CallNextHookEx(gCancelHook, code, wParam, lParam);
}

TEST_F(JobListTest, DuplicateSelectedJobs) {
  AddJob(JOB_LIST_READY, "a.jpg", "a");
  AddJob(JOB_LIST_READY, "b.maf", "b");
  AddJob(JOB_LIST_READY, "c.jpg", "c");
  HWND w = Window(JOB_LIST_READY);
  int count = -1;
  EXPECT_EQ(0, JobsDuplicate(w, JOB_LIST_READY, &count));  // nothing selected
  EXPECT_EQ(0, JobsDuplicate(w, -1, &count));

  Select(JOB_LIST_READY, {"a", "c"});
  ASSERT_EQ(1, JobsDuplicate(w, JOB_LIST_READY, &count));
  EXPECT_EQ(2, count);
  EXPECT_EQ("a,b,c,a,c", Titles(JOB_LIST_READY));
  std::vector<JobRecord *> jobs = Jobs(JOB_LIST_READY);
  EXPECT_STREQ("JOB_0003", jobs[3]->id);
  EXPECT_EQ(1, jobs[3]->selected);  // duplicates show selected
  EXPECT_EQ("source of JOB_0000", ReadBytes(dir / "Job\\JOB_0003\\a.jpg"));
  EXPECT_TRUE(Exists(dir / "Job\\JOB_0004\\sys\\setting.rgs"));

  Select(JOB_LIST_READY, {"a", "b", "c"});  // five selected
  gCancelHook = SetWindowsHookExA(WH_CALLWNDPROC, CancelAfterFirst, NULL, GetCurrentThreadId());
  ASSERT_TRUE(gCancelHook);
  ASSERT_EQ(1, JobsDuplicate(w, JOB_LIST_READY, &count));
  UnhookWindowsHookEx(gCancelHook);
  EXPECT_EQ(1, count);
  EXPECT_EQ(6u, Jobs(JOB_LIST_READY).size());

  // No free folder name: nothing is made, nothing is left behind.
  for (int i = 6; i < JOB_FOLDER_NAMES; ++i) {
    char name[64];
    snprintf(name, sizeof name, "Job\\JOB_%04d", i);
    CreateDirectoryA((dir / name).c_str(), NULL);
  }
  Select(JOB_LIST_READY, {"a"});
  EXPECT_EQ(0, JobsDuplicate(w, JOB_LIST_READY, &count));
  EXPECT_EQ(0, count);
}

TEST_F(JobListTest, SetPropertyAndExport) {
  AddJob(JOB_LIST_STORAGE, "a.jpg", "a");
  AddJob(JOB_LIST_STORAGE, "b.maf", "b");
  JobRecord *c = AddJob(JOB_LIST_STORAGE, "c.jpg", "c");
  c->state = JOB_STATE_PRINTING;
  HWND w = Window(JOB_LIST_STORAGE);
  Select(JOB_LIST_STORAGE, {"a", "b", "c"});
  ASSERT_EQ(1, JobsSetProperty(w, JOB_LIST_STORAGE, "groupName", "客先A", 0, 1));
  EXPECT_STREQ("客先A", Jobs(JOB_LIST_STORAGE)[0]->group);
  EXPECT_STREQ("", c->group);  // printing
  EXPECT_NE(std::string::npos, ListFile("Storage").find("GROUP = 客先A"));
  EXPECT_EQ(0, JobsSetProperty(w, -1, "wflg", NULL, 0, 0));

  TempDir out;
  WriteBytes(out / "c.jpg", "already here");
  EXPECT_EQ(1, JobsExportFiles(w, out.path().c_str()));
  EXPECT_EQ("source of STRG_0000", ReadBytes(out / "a.jpg"));
  EXPECT_FALSE(Exists(out / "b.maf"));
  EXPECT_EQ("already here", ReadBytes(out / "c.jpg"));

  ASSERT_EQ(1, JobsSetProperty(w, JOB_LIST_STORAGE, "wflg", NULL, 0, 0));
  EXPECT_EQ(0, Jobs(JOB_LIST_STORAGE)[0]->selected);
  EXPECT_EQ(0, JobsExportFiles(w, out.path().c_str()));
}

}  // namespace
