// Companion programs: command lines built whole and quoted, the files
// written for the nesting editor and the separation tool, and a start by
// full path.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base.h"
#include "companion.h"
#include "job_fixture.h"
#include "job_list_lock.h"

namespace {

std::string Line(int program, const std::string &folder, const char *argument) {
  int size = CompanionCommandLine(program, folder.c_str(), argument, NULL, 0);
  if (size <= 0) return "<none>";
  std::vector<char> text((size_t)size);
  EXPECT_EQ(CompanionCommandLine(program, folder.c_str(), argument, text.data(), size), size);
  return text.data();
}

// Returns "<missing>" unless the store opens, the whole directory path exists and jRegsGetKey
// writes a value over that initial text. Tests use it both to read values and to show that an
// entry is absent.
std::string Key(const std::string &file, const char *directory, const char *key) {
  HREGS store = jRegsOpen(file.c_str());
  char value[1024] = "<missing>";
  if (store && jRegsOpenDirectory(store, "\\")) {
    std::string path = directory;
    bool found = true;
    size_t at = 1;
    // Looks up each level by name in its parent before the full path is opened. For
    // "\IMAGELIST\IMAGE_000" the first round seeks IMAGELIST in "\", the second seeks IMAGE_000 in
    // "\IMAGELIST"; a level that is not found ends the walk and leaves "<missing>".
    while (found && at < path.size()) {
      size_t next = path.find('\\', at);
      std::string parent = path.substr(0, at - 1), name = path.substr(at, next == std::string::npos ? next : next - at);
      jRegsOpenDirectory(store, parent.empty() ? "\\" : parent.c_str());
      found = jRegsGetDirectoryIndex(store, name.c_str()) >= 0;
      at = next == std::string::npos ? path.size() : next + 1;
    }
    if (found && jRegsOpenDirectory(store, directory)) jRegsGetKey(store, key, value);
  }
  jRegsClose(store);
  return value;
}

// The Plasket and Quorvel arguments are bare paths that the builder puts in quotes. The Fleetbook
// argument arrives with its own leading space and quotes, as CompanionCatalogueFilter writes it,
// and is appended unchanged.
TEST(CompanionCommandLine, EveryProgramIsStartedByItsQuotedFullPath) {
  struct Case {
    int program;
    const char *argument;
    const char *expected;
  } cases[] = {
      {COMPANION_PLASKET, "C:\\P F\\Nesting\\ImageList.rgs",
       "\"C:\\P F\\Plasket.exe\" \"C:\\P F\\Nesting\\ImageList.rgs\""},
      {COMPANION_BRINDAK, NULL, "\"C:\\P F\\Brindak.exe\""},
      {COMPANION_FLEETBOOK, " \"1\" \"2:3:4\"", "\"C:\\P F\\Fleetbook.exe\" \"1\" \"2:3:4\""},
      {COMPANION_QUORVEL, "C:\\P F\\Job\\JOB_0001\\a b.tif", "\"C:\\P F\\Quorvel.exe\" \"C:\\P F\\Job\\JOB_0001\\a b.tif\""},
      {COMPANION_AIDWELL, NULL, "\"C:\\P F\\Aidwell.exe\""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.expected);
    // The folder is given without and then with a trailing backslash; both must give the same
    // line, with a single separator before the program name.
    EXPECT_EQ(Line(c.program, "C:\\P F", c.argument), c.expected);
    EXPECT_EQ(Line(c.program, "C:\\P F\\", c.argument), c.expected);
  }
  // Plasket has no line without an argument, while Brindak and Aidwell above are started with
  // none. Program number 7 is refused even though it has an argument.
  EXPECT_EQ(Line(COMPANION_PLASKET, "C:\\P F", NULL), "<none>");
  EXPECT_EQ(Line(7, "C:\\P F", "x"), "<none>");
  char path[64];
  // The folder and separator take 7 characters, "Quorvel.exe" 11 and the terminating zero 1, which
  // makes 19.
  EXPECT_EQ(CompanionProgramPath(COMPANION_QUORVEL, "C:\\P F", path, sizeof path), 19);
  EXPECT_STREQ(path, "C:\\P F\\Quorvel.exe");
}

// Lines longer than the 260 and 1,024 bytes they once had come out whole.
TEST(CompanionCommandLine, LongLinesAreNeverCut) {
  const std::string folder = "C:\\" + std::string(240, 'f');
  // The folder has 243 characters and the layout path 243 + 14 + 200 + 4 = 461, so the quoted
  // Plasket line comes to 721.
  const std::string layout = folder + "\\Job\\JOB_0001\\" + std::string(200, 'n') + ".maf";
  const std::string plasket = Line(COMPANION_PLASKET, folder, layout.c_str());
  EXPECT_GT(plasket.size(), 260u);
  EXPECT_EQ(plasket, "\"" + folder + "\\Plasket.exe\" \"" + layout + "\"");

  std::vector<int32_t> packages;
  // Package i is the triple 100+i, 200+i, 3, so the last one, i = 149, reads 249:349:3. Each adds
  // 12 characters with its space and quotes, 1,800 in total, which takes the line past 1,024.
  for (int i = 0; i < 150; ++i) packages.insert(packages.end(), {100 + i, 200 + i, 3});
  int size = CompanionCatalogueFilter(packages.data(), 150, NULL, 0);
  std::vector<char> filter((size_t)size);
  ASSERT_EQ(CompanionCatalogueFilter(packages.data(), 150, filter.data(), size), size);
  const std::string fleetbook = Line(COMPANION_FLEETBOOK, folder, filter.data());
  EXPECT_GT(fleetbook.size(), 1024u);
  // "249:349:3" is 9 characters plus 2 quotes, hence the last 11 characters of the line.
  EXPECT_EQ(fleetbook.substr(fleetbook.size() - 11), "\"249:349:3\"");
  // The program name starts after the opening quote, the folder and one backslash, at
  // folder.size() + 2. Matching from there also checks that the package count comes before the
  // first triple.
  EXPECT_EQ(fleetbook.find("Fleetbook.exe\" \"150\" \"100:200:3\" \"101:201:3\""), folder.size() + 2);
  // A buffer one byte short gets nothing.
  std::vector<char> small(fleetbook.size(), 'x');
  // The buffer has room for the text but not for its terminating zero. The call still returns the
  // size needed, and the untouched 'x' shows that no partial line was written.
  EXPECT_EQ(CompanionCommandLine(COMPANION_FLEETBOOK, folder.c_str(), filter.data(), small.data(), (int)small.size()),
            (int)fleetbook.size() + 1);
  EXPECT_EQ(small[0], 'x');
}

TEST(CompanionCommandLine, CatalogueFilterCountsItsPackages) {
  char text[64];
  // An empty filter is still a filter: a space, a quote, 0 and a quote, plus the terminating zero,
  // make 5. A NULL list with a count of 2 is refused with 0 instead.
  EXPECT_EQ(CompanionCatalogueFilter(NULL, 0, text, sizeof text), 5);
  EXPECT_STREQ(text, " \"0\"");
  const int32_t two[] = {1, 2, 3, 40, 50, 60};
  CompanionCatalogueFilter(two, 2, text, sizeof text);
  EXPECT_STREQ(text, " \"2\" \"1:2:3\" \"40:50:60\"");
  EXPECT_EQ(CompanionCatalogueFilter(NULL, 2, text, sizeof text), 0);
}

// Every package of the catalogue that names its numbers, in file order, as
// its first vendor, product and edition numbers.
TEST(CompanionCatalogue, EveryPackageWithItsFirstNumbers) {
  TempDir dir;
  EXPECT_EQ(CompanionCataloguePackages(dir.path().c_str(), NULL, 0), 0);  // no catalogue
  CreateDirectoryA((dir / "ini").c_str(), NULL);
  // Only LASER and INK count: NO_EDITION has an empty EDIT_VER and NO_PRODUCT lacks PRODUCT. The
  // nested A is not a package of its own. Edition 0 is a valid number, and PRODUCT ",7" gives 7
  // because the empty item before the comma is passed over.
  ASSERT_TRUE(WriteBytes(dir / "ini\\mcn_edition.rgs",
                         "<LASER>\r\n    TITLE = Laser\r\n    VENDOR = 1\r\n    PRODUCT = 6\r\n"
                         "    EDIT_VER = 0,1,2\r\n    <A>\r\n        NAME = A\r\n    </A>\r\n</LASER>\r\n"
                         "<NO_EDITION>\r\n    VENDOR = 2\r\n    PRODUCT = 2\r\n    EDIT_VER = \r\n</NO_EDITION>\r\n"
                         "<NO_PRODUCT>\r\n    VENDOR = 2\r\n    EDIT_VER = 1\r\n</NO_PRODUCT>\r\n"
                         "<INK>\r\n    VENDOR = 3,5\r\n    PRODUCT = ,7\r\n    EDIT_VER = 12\r\n</INK>\r\n"));
  const std::string folder = dir.path();
  ASSERT_EQ(CompanionCataloguePackages(folder.c_str(), NULL, 0), 2);
  // The -9 entries mark slots that must stay unwritten. With room for one package slot 3 keeps its
  // mark, with room for two slot 6 does. The return value is 2 both times, because it counts the
  // packages found, not those stored.
  int32_t packages[7] = {-9, -9, -9, -9, -9, -9, -9};
  EXPECT_EQ(CompanionCataloguePackages(folder.c_str(), packages, 1), 2);  // one fits
  EXPECT_EQ(std::vector<int32_t>(packages, packages + 4), (std::vector<int32_t>{1, 6, 0, -9}));
  EXPECT_EQ(CompanionCataloguePackages(folder.c_str(), packages, 2), 2);
  EXPECT_EQ(std::vector<int32_t>(packages, packages + 7), (std::vector<int32_t>{1, 6, 0, 3, 7, 12, -9}));
  char filter[64];
  CompanionCatalogueFilter(packages, 2, filter, sizeof filter);
  EXPECT_STREQ(filter, " \"2\" \"1:6:0\" \"3:7:12\"");
  EXPECT_EQ(CompanionCataloguePackages(NULL, packages, 2), 0);
  // A NULL buffer asks for the count only when its capacity is 0; with a capacity of 2 the call
  // returns 0.
  EXPECT_EQ(CompanionCataloguePackages(folder.c_str(), NULL, 2), 0);
}

class CompanionFiles : public JobsOnDisk {
 protected:
  void SetUp() override {
    JobsOnDisk::SetUp();
    strcpy(context->env.hotFolder, (dir / "Hot").c_str());
  }
  std::string plasket() const { return dir / "Plasket.rgs"; }
  std::string imageList() const { return dir / "Nesting\\ImageList.rgs"; }
  // Takes the first element until the list is empty. The job record is reached through its
  // element, so it is destroyed before the element is.
  void ReleaseList() {
    while (ExtElem *e = jChainelRemoveElem(context->jobLists[JOB_LIST_READY], 0)) {
      JobRecordDestroy(JobOfElem(e));
      jExtElemDestroy(e);
    }
  }
};

TEST_F(CompanionFiles, PlasketSettingsGetTheFoldersAndKeepTheRest) {
  // INPUTDIR starts with an old value that must be replaced, while GRID, in the same directory,
  // and ZOOM, in another, must survive the rewrite.
  ASSERT_TRUE(WriteBytes(plasket(), "<ENV>\r\n    INPUTDIR = old\r\n    GRID = 5\r\n</ENV>\r\n<VIEW>\r\n    ZOOM = 2\r\n</VIEW>\r\n"));
  ASSERT_EQ(CompanionWritePlasketEnv(dir.path().c_str(), context->env.hotFolder), 1);
  EXPECT_EQ(Key(plasket(), "\\ENV", "INPUTDIR"), dir.path());
  EXPECT_EQ(Key(plasket(), "\\ENV", "OUTPUTDIR"), dir / "Hot");
  EXPECT_EQ(Key(plasket(), "\\ENV", "SENDAPPDIR"), dir / "Hot");
  EXPECT_EQ(Key(plasket(), "\\ENV", "GRID"), "5");
  EXPECT_EQ(Key(plasket(), "\\VIEW", "ZOOM"), "2");

  ASSERT_EQ(CompanionWriteQuorvelLink(dir.path().c_str(), context->env.hotFolder), 1);
  EXPECT_EQ(Key(dir / "Quorvel.rgs", "\\QUORVEL", "SEND_FOLDER"), dir / "Hot");
}

// The outcome depends on the whole marked sequence: one.maf alone is opened itself, a.jpg after it
// switches to the image list, and two.maf after that makes two.maf the argument. Wherever a layout
// is chosen, mode is -1 and both counters are 0. Extensions match in either case.
TEST_F(CompanionFiles, NestingChoosesTheImageListOrTheLayout) {
  struct Case {
    std::vector<const char *> marked;  // source files, in list order
    int mode;
    const char *argument;              // "list" or the layout's source file
    int images;
    int layoutsMet;
  } cases[] = {
      {{"a.jpg", "b.png"}, 2, "list", 2, 0},
      {{"one.maf"}, -1, "one.maf", 0, 0},
      {{"one.maf", "a.jpg"}, 0, "list", 1, 1},
      {{"one.maf", "a.jpg", "two.maf"}, -1, "two.maf", 0, 0},
      {{"x.shf", "y.SHF"}, 0, "list", 0, 1},
      {{"one.MAF", "x.shf"}, -1, "one.MAF", 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.marked[0] + std::string(" ... ") + c.argument);
    // The folders go first, while the job records that name them still exist. The image list is
    // deleted too, so that finding it later can only be the work of the current case.
    for (JobRecord *job : Jobs(JOB_LIST_READY)) JobFolderDelete(job, 1);
    ReleaseList();
    DeleteFileA(imageList().c_str());
    // This job stands first in the list without a mark, so a plan that ignored marks would count
    // three images instead of two in the first case.
    AddJob(JOB_LIST_READY, "unmarked.jpg", "unmarked");
    for (const char *source : c.marked) AddJob(JOB_LIST_READY, source, "m")->selected = 1;
    NestingPlan plan;
    ASSERT_EQ(NestingPrepare(context, context->jobLists[JOB_LIST_READY], &plan), 1);
    EXPECT_EQ(plan.mode, c.mode);
    EXPECT_EQ(plan.images, c.images);
    EXPECT_EQ(plan.layoutsMet, c.layoutsMet);
    EXPECT_EQ(Key(plasket(), "\\ENV", "OUTPUTDIR"), dir / "Hot");
    if (std::string(c.argument) == "list") {
      EXPECT_EQ(plan.argument, imageList());
      EXPECT_TRUE(Exists(imageList()));
    } else {
      // The folder of a job is known only from its record, so the expected path is built from the
      // record whose source file matches.
      JobRecord *layout = NULL;
      for (JobRecord *job : Jobs(JOB_LIST_READY))
        if (strcmp(job->sourceFile, c.argument) == 0) layout = job;
      ASSERT_TRUE(layout);
      EXPECT_EQ(plan.argument, std::string(layout->folder) + "\\" + c.argument);
      EXPECT_FALSE(Exists(imageList()));  // not rewritten
    }
  }
}

TEST_F(CompanionFiles, ImageListNamesTheMarkedImagesInListOrder) {
  AddJob(JOB_LIST_READY, "first.jpg", "first")->selected = 1;
  AddJob(JOB_LIST_READY, "skipped.jpg", "skipped");
  JobRecord *second = AddJob(JOB_LIST_READY, "second.tif", "second");
  second->selected = 1;
  // Sizes are written with two decimals: 210.004 becomes "210.00" and 297.5 becomes "297.50".
  second->realWidth = 210.004f;
  second->realHeight = 297.5f;
  second->colorSpace = 0;
  // A running job is left out.
  AddJob(JOB_LIST_READY, "running.jpg", "running")->selected = 1;
  // The running slot holds the list element, not the job record. The job just added is the last
  // element; it is marked, yet the plan must count only two images.
  context->runningPrintJob = jChainelGetLast(context->jobLists[JOB_LIST_READY]);
  NestingPlan plan;
  ASSERT_EQ(NestingPrepare(context, context->jobLists[JOB_LIST_READY], &plan), 1);
  context->runningPrintJob = NULL;
  EXPECT_EQ(plan.images, 2);
  JobRecord *first = Jobs(JOB_LIST_READY)[0];
  EXPECT_EQ(Key(imageList(), "\\IMAGELIST\\IMAGE_000", "FILE"), std::string(first->folder) + "\\first.jpg");
  EXPECT_EQ(Key(imageList(), "\\IMAGELIST\\IMAGE_000", "THUMBNAIL"), std::string(first->folder) + "\\sys\\thumbnail.bmp");
  EXPECT_EQ(Key(imageList(), "\\IMAGELIST\\IMAGE_000", "REALX"), "50.80");
  EXPECT_EQ(Key(imageList(), "\\IMAGELIST\\IMAGE_000", "REALY"), "25.40");
  // Entries are numbered by images written, not by place in the list: second.tif is the third job
  // but becomes IMAGE_001, since the unmarked job uses no number.
  EXPECT_EQ(Key(imageList(), "\\IMAGELIST\\IMAGE_001", "FILE"), std::string(second->folder) + "\\second.tif");
  EXPECT_EQ(Key(imageList(), "\\IMAGELIST\\IMAGE_001", "REALX"), "210.00");
  EXPECT_EQ(Key(imageList(), "\\IMAGELIST\\IMAGE_001", "REALY"), "297.50");
  EXPECT_EQ(Key(imageList(), "\\IMAGELIST\\IMAGE_001", "CS"), std::to_string(JobGetColorMode(second)));
  EXPECT_EQ(Key(imageList(), "\\IMAGELIST\\IMAGE_002", "FILE"), "<missing>");

  // A later start clears what the list held.
  for (JobRecord *job : Jobs(JOB_LIST_READY)) job->selected = job == second ? 1 : 0;
  ASSERT_EQ(NestingPrepare(context, context->jobLists[JOB_LIST_READY], &plan), 1);
  EXPECT_EQ(Key(imageList(), "\\IMAGELIST\\IMAGE_000", "FILE"), std::string(second->folder) + "\\second.tif");
  EXPECT_EQ(Key(imageList(), "\\IMAGELIST\\IMAGE_001", "FILE"), "<missing>");
}

// A worker's end-of-run update (its job printed and moved to the printed
// list, its mark and running slot cleared) holds the list lock: the nesting
// start reads the marked jobs before or after it, never in the middle.
TEST_F(CompanionFiles, MarkedJobsAreNotReadDuringAWorkersUpdate) {
  AddJob(JOB_LIST_READY, "first.jpg", "first")->selected = 1;
  JobRecord *printed = AddJob(JOB_LIST_READY, "printed.jpg", "printed");
  printed->selected = 1;
  JobList *ready = context->jobLists[JOB_LIST_READY], *finish = context->jobLists[JOB_LIST_FINISH];
  ExtElem *running = jChainelGetLast(ready);
  context->runningPrintJob = running;
  HANDLE holding = CreateEventA(NULL, TRUE, FALSE, NULL), release = CreateEventA(NULL, TRUE, FALSE, NULL);
  // Signals once it holds the lock, then keeps it until released, so the test decides when the
  // update happens. The element is detached and appended to the other list, not destroyed, so the
  // job record stays valid.
  std::thread worker([&] {
    JobListLock lock(context);
    SetEvent(holding);
    WaitForSingleObject(release, 60000);
    EXPECT_GE(jChainelDetachElem(ready, running->id), 0);
    jChainelAppendElem(finish, running);
    printed->selected = 0;
    context->runningPrintJob = NULL;
  });
  // The nesting thread may start only after the worker has the lock; otherwise it could read the
  // list first and prove nothing about waiting.
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(holding, 60000));
  NestingPlan plan;
  std::atomic<int> result(-1);
  std::thread nesting([&] { result = NestingPrepare(context, ready, &plan); });
  // Gives the nesting thread time to reach the lock. A result still at -1 means NestingPrepare has
  // not returned.
  Sleep(300);
  EXPECT_EQ(-1, result.load());   // waits for the update
  SetEvent(release);
  worker.join();
  nesting.join();
  EXPECT_EQ(1, result.load());
  // Only first.jpg remains: printed.jpg has left the ready list and lost its mark. The joins above
  // make it safe to read the plan, which the nesting thread fills.
  EXPECT_EQ(1, plan.images);
  EXPECT_EQ(Key(imageList(), "\\IMAGELIST\\IMAGE_001", "FILE"), "<missing>");
  CloseHandle(holding);
  CloseHandle(release);
}

// The program is started by its full path, with its arguments whole.
TEST_F(CompanionFiles, StartsTheProgramByItsFullPath) {
  const std::string folder = dir / "Program Files";
  CreateDirectoryA(folder.c_str(), NULL);
  const std::string exe = folder + "\\Quorvel.exe";
  // The probe stands in for the program under its name, so it writes the command line it received
  // to Quorvel.exe.args beside itself. No .hold file is made, so it ends without showing a window.
  ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\companion_probe.exe").c_str(), exe.c_str(), FALSE));
  const std::string source = dir / "Job\\JOB_0001\\a b ; c.tif";
  const std::string line = Line(COMPANION_QUORVEL, folder, source.c_str());
  char application[MAX_PATH];
  CompanionProgramPath(COMPANION_QUORVEL, folder.c_str(), application, sizeof application);
  PROCESS_INFORMATION process;
  ASSERT_EQ(CompanionStart(application, line.c_str(), &process), 1);
  // The .args file is read only after the process has ended, when it is complete. Both handles
  // belong to the caller and are closed here.
  WaitForSingleObject(process.hProcess, 30000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(ReadBytes(exe + ".args"), line);
  // A program that does not exist makes the start return 0, and no handles are closed afterwards.
  EXPECT_EQ(CompanionStart((dir / "missing.exe").c_str(), "\"missing.exe\"", &process), 0);
}

}  // namespace
