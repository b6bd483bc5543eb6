// Job folders: names, paths, creation, move and copy, the print settings
// file, the exchange with an output machine and the list thumbnail; the
// output machine list.
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <thread>

#include "job_fixture.h"
#include "output_machines.h"
#include "scoped_handle.h"

namespace {

using JobFolderTest = JobsOnDisk;

// Returns the raw bytes of the settings file, so a test can show that a move or a refused save
// left it identical byte for byte.
std::string SettingsOf(const JobRecord *job) {
  char path[JOB_PATH_SIZE];
  JobSettingsPath(job, path);
  return ReadBytes(path);
}

TEST_F(JobFolderTest, FirstFreeName) {
  const std::string parent = context->jobFolder;
  char name[JOB_ID_SIZE];
  ASSERT_EQ(1, NewJobFolderName(parent.c_str(), name));
  EXPECT_STREQ("JOB_0000", name);
  // With 0000 and 0002 taken, the next free name is the gap at 0001, not the number after the
  // highest.
  CreateDirectoryA((parent + "\\JOB_0000").c_str(), NULL);
  CreateDirectoryA((parent + "\\JOB_0002").c_str(), NULL);
  ASSERT_EQ(1, NewJobFolderName(parent.c_str(), name));
  EXPECT_STREQ("JOB_0001", name);
  // The numbers are counted per prefix: the JOB_ folders in the same parent do not use up
  // STRG_0000.
  ASSERT_EQ(1, NewStorageFolderName(parent.c_str(), name));
  EXPECT_STREQ("STRG_0000", name);
  EXPECT_EQ(0, NewJobFolderName((dir / "absent").c_str(), name));
  // Takes each of the JOB_FOLDER_NAMES numbers, so that the search below runs out of names and has
  // to return 0.
  for (int i = 0; i < JOB_FOLDER_NAMES; ++i) {
    char folder[64];
    snprintf(folder, sizeof folder, "\\STRG_%04d", i);
    CreateDirectoryA((parent + folder).c_str(), NULL);
  }
  EXPECT_EQ(0, NewStorageFolderName(parent.c_str(), name));
}

TEST_F(JobFolderTest, FolderNamesAndPaths) {
  JobRecord *job = JobRecordCreate();
  // Refused are an empty name, a space, a step up, a separator, a name of 32 characters and a
  // double-byte character whose trail byte is 0x5C, the code of the backslash.
  const char *refused[] = {"", "a b", "..", "JOB\\0001", "JOB_00001_long_name_of_32_bytes_", "表"};
  for (const char *name : refused) {
    SCOPED_TRACE(name);
    EXPECT_EQ(0, JobSetFolderName(job, name));
  }
  EXPECT_EQ(0, JobSetFolderPath(job, "C:\\Job"));  // no ID yet
  ASSERT_EQ(1, JobSetFolderName(job, "JOB_0001"));
  // The parent may end in a backslash; the joined path still has a single one.
  ASSERT_EQ(1, JobSetFolderPath(job, "C:\\Job\\"));
  EXPECT_STREQ("C:\\Job\\JOB_0001", job->folder);
  // A new name set after the path rebuilds the folder under the same parent, so C:\Job\JOB_0001
  // becomes C:\Job\STRG_0007 without a second JobSetFolderPath.
  ASSERT_EQ(1, JobSetFolderName(job, "STRG_0007"));
  EXPECT_STREQ("C:\\Job\\STRG_0007", job->folder);
  // A parent of 250 characters is refused and the folder stays as it was: the paths below still
  // start with C:\Job\STRG_0007.
  EXPECT_EQ(0, JobSetFolderPath(job, std::string(250, 'x').c_str()));

  JobSetSourceFile(job, "a.tif");
  strcpy(job->preRip.file, "p.kxb");
  struct Case {
    int (*path)(const JobRecord *, char *);
    const char *expected;
  } cases[] = {
      {JobSysFolderPath, "C:\\Job\\STRG_0007\\sys"},
      {JobTempFolderPath, "C:\\Job\\STRG_0007\\temp"},
      {JobColAttrFolderPath, "C:\\Job\\STRG_0007\\sys\\colattr"},
      {JobSettingsPath, "C:\\Job\\STRG_0007\\sys\\setting.rgs"},
      {JobDriverDataPath, "C:\\Job\\STRG_0007\\sys\\prtdrv.dev"},
      {JobSetupTextPath, "C:\\Job\\STRG_0007\\sys\\auxinfo.txt"},
      {JobThumbnailPath, "C:\\Job\\STRG_0007\\sys\\thumbnail.bmp"},
      {JobSourcePath, "C:\\Job\\STRG_0007\\a.tif"},
      {JobPreRipFolderPath, "C:\\Job\\STRG_0007\\prerip"},
      {JobPreRipFilePath, "C:\\Job\\STRG_0007\\prerip\\p.kxb"},
  };
  // The buffer starts empty in each round, so a path left over from the previous case cannot
  // satisfy the comparison.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.expected);
    char path[JOB_PATH_SIZE] = "";
    EXPECT_EQ(1, c.path(job, path));
    EXPECT_STREQ(c.expected, path);
  }
  // Names that would lead out of the folder are no paths.
  char path[JOB_PATH_SIZE];
  for (const char *name : {"..\\..\\Windows\\win.ini", "C:x", "a/b", ".."}) {
    SCOPED_TRACE(name);
    // Written straight into the field, past JobSetSourceFile, so that the check under test is the
    // one in JobSourcePath itself.
    strcpy(job->sourceFile, name);
    EXPECT_EQ(0, JobSourcePath(job, path));
  }
  // A job without a folder has no paths either; joining to an empty folder would give "\sys", at
  // the root of the current drive.
  job->folder[0] = '\0';
  EXPECT_EQ(0, JobSysFolderPath(job, path));
  // This record was never appended to a list of the context, so the test destroys it itself.
  JobRecordDestroy(job);
}

TEST_F(JobFolderTest, CreateMoveAndDelete) {
  JobRecord *job = AddJob(JOB_LIST_READY);
  EXPECT_TRUE(Exists(dir / "Job\\JOB_0000\\sys\\colattr"));
  // Taken before any move, as the reference for both the move that succeeds and the one that is
  // rolled back.
  const std::string settings = SettingsOf(job);

  // To where it already is (compared without case): nothing happens.
  EXPECT_EQ(0, JobFolderMove(job, (dir / "JOB").c_str(), "job_0000"));
  EXPECT_STREQ("JOB_0000", job->id);
  // An absent parent and a name that leads upwards are both refused; the move below still starts
  // from an intact JOB_0000.
  EXPECT_EQ(0, JobFolderMove(job, (dir / "absent").c_str(), "STRG_0000"));
  EXPECT_EQ(0, JobFolderMove(job, context->storageFolder, "..\\x"));

  // A successful move changes the id, the folder in the record and the folder on disk together.
  ASSERT_EQ(1, JobFolderMove(job, context->storageFolder, "STRG_0003"));
  EXPECT_STREQ("STRG_0003", job->id);
  EXPECT_EQ(dir / "Storage\\STRG_0003", job->folder);
  EXPECT_FALSE(Exists(dir / "Job\\JOB_0000"));
  EXPECT_EQ(settings, SettingsOf(job));
  // The text still says JOB_0000 because AddJob wrote it under the first name; that shows the file
  // was moved, not made anew.
  EXPECT_EQ("source of JOB_0000", ReadBytes(dir / "Storage\\STRG_0003\\photo.jpg"));

  // A move that cannot finish puts everything back.
  ScopedFile lock(CreateFileA((dir / "Storage\\STRG_0003\\photo.jpg").c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING,
                              0, NULL));
  // The handle shares nothing (share mode 0), so while it is open the source can be neither opened
  // elsewhere nor renamed or deleted, and the move has to fail.
  ASSERT_TRUE(lock);
  EXPECT_EQ(0, JobFolderMove(job, context->jobFolder, "JOB_0005"));
  // Released before the checks, since ReadBytes could not open the source either while the handle
  // is held.
  lock.reset();
  EXPECT_STREQ("STRG_0003", job->id);
  EXPECT_EQ("source of JOB_0000", ReadBytes(dir / "Storage\\STRG_0003\\photo.jpg"));
  EXPECT_EQ(settings, SettingsOf(job));
  EXPECT_FALSE(Exists(dir / "Job\\JOB_0005"));

  // With 0 the folder is emptied but stays; with 1 it is removed as well. A further delete returns
  // 0, as there is no folder left.
  EXPECT_EQ(1, JobFolderDelete(job, 0));
  EXPECT_TRUE(FolderNames(job->folder).empty());
  EXPECT_EQ(1, JobFolderDelete(job, 1));
  EXPECT_FALSE(Exists(job->folder));
  EXPECT_EQ(0, JobFolderDelete(job, 1));
}

TEST_F(JobFolderTest, CopyWithAndWithoutPreRip) {
  JobRecord *old = AddJob(JOB_LIST_READY, "art.tif", "original");
  CreateDirectoryA((std::string(old->folder) + "\\prerip").c_str(), NULL);
  ASSERT_TRUE(WriteBytes(std::string(old->folder) + "\\prerip\\p.kxb", "raster"));
  old->preRip.present = 1;
  strcpy(old->preRip.file, "p.kxb");
  // The state, the flag and the file on disk are set to agree, so the copies below start from a
  // job whose pre-RIP is complete.
  old->state = JOB_STATE_PRERIP_DONE;
  old->layout.SCALE = 250;
  old->selected = 1;
  for (int withPreRip = 0; withPreRip < 2; ++withPreRip) {
    SCOPED_TRACE(withPreRip);
    JobRecord *copy = JobRecordCreate();
    char name[JOB_ID_SIZE];
    NewJobFolderName(context->jobFolder, name);
    // The copy needs its own folder before JobCopy, which fills that folder and keeps the copy's
    // id while taking the title, layout and selection from the old job.
    ASSERT_TRUE(JobFolderCreate(copy, context->jobFolder, name));
    ASSERT_EQ(1, JobCopy(copy, old, withPreRip));
    EXPECT_STREQ(name, copy->id);
    EXPECT_STREQ("original", copy->title);
    EXPECT_STREQ(".tif", copy->extension);
    EXPECT_EQ(250, copy->layout.SCALE);
    EXPECT_EQ(1, copy->selected);
    // Without the pre-RIP the copy falls back to idle although the old job is done; a done state
    // with no raster file behind it would be false.
    EXPECT_EQ(withPreRip ? JOB_STATE_PRERIP_DONE : JOB_STATE_IDLE, copy->state);
    EXPECT_EQ(withPreRip, copy->preRip.present);
    EXPECT_EQ(withPreRip == 1, Exists(std::string(copy->folder) + "\\prerip\\p.kxb"));
    EXPECT_EQ(JOB_THUMBNAIL_LOADED, copy->thumbnailState);
    // A job cannot be copied onto itself.
    EXPECT_EQ(0, JobCopy(copy, copy, 0));
    JobRecordDestroy(copy);
  }
  // Discarding deletes the raster file and returns the state to idle, so the record and the disk
  // agree again.
  EXPECT_EQ(1, JobPreRipDiscard(old));
  EXPECT_EQ(JOB_STATE_IDLE, old->state);
  EXPECT_FALSE(Exists(std::string(old->folder) + "\\prerip\\p.kxb"));
}

TEST_F(JobFolderTest, SavingTheLayoutKeepsTheMachineParameters) {
  JobRecord *job = AddJob(JOB_LIST_READY);
  HREGS store = JobOpenDeviceSection(job, 0);
  ASSERT_TRUE(store);
  jRegsSetKey(store, "COPIES", "3");
  // Makes COLATTR below the device section and moves into it, so that NAME lands one level deeper
  // than COPIES.
  jRegsOpenDirectory(store, "COLATTR");
  jRegsSetKey(store, "NAME", "gloss");
  // The flush puts the keys on disk, where the save below must find them: the job record itself
  // does not hold COPIES or NAME.
  ASSERT_TRUE(jRegsFlush(store));
  jRegsClose(store);

  job->layout.SCALE = 150;
  ASSERT_EQ(1, JobSavePrintSettings(job));
  const std::string saved = SettingsOf(job);
  EXPECT_NE(std::string::npos, saved.find("SCALE = 150"));
  EXPECT_NE(std::string::npos, saved.find("    <PRINT_PARAM>\r\n        COPIES = 3\r\n        <COLATTR>\r\n"
                                          "            NAME = gloss\r\n"));
  EXPECT_LT(saved.find("<DLG_PARAM>"), saved.find("<PRINT_PARAM>"));

  // A layout the store refuses leaves the file as it was.
  strcpy(job->layout.TITLE, "a\r\nb");
  // A line break inside a value would end its "KEY = value" line early and spoil the file, so the
  // whole save is refused.
  EXPECT_EQ(0, JobSavePrintSettings(job));
  EXPECT_EQ(saved, SettingsOf(job));
  // Back to a title that can be stored; otherwise the hundred saves below would be refused and the
  // reader would watch a file that never changes.
  strcpy(job->layout.TITLE, "t");

  // A reader never finds the file without the machine's parameters.
  char path[JOB_PATH_SIZE];
  JobSettingsPath(job, path);
  std::atomic<bool> done{false};
  std::atomic<int> reads{0}, missing{0};
  // Reads the file over and over while the main thread saves it. A round in which the file cannot
  // be opened is not counted; one that opens without the section or without COPIES counts as
  // missing.
  std::thread reader([&] {
    while (!done) {
      HREGS s = jRegsOpen(path);
      char value[REGS_VALUE_BUFFER];
      if (s) {
        if (!jRegsOpenDirectory(s, "\\DORVASK\\PRINT_PARAM") || !jRegsGetKey(s, "COPIES", value)) ++missing;
        ++reads;
        jRegsClose(s);
      }
    }
  });
  for (int i = 0; i < 100; ++i) JobSavePrintSettings(job);
  done = true;
  // Joined before the counters are judged and before the locals the thread captured by reference
  // go out of scope.
  reader.join();
  // Without at least one completed read, zero missing would prove nothing.
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(0, missing.load());
}

TEST_F(JobFolderTest, DamagedSettingsFileIsKeptAside) {
  JobRecord *job = AddJob(JOB_LIST_READY);
  char path[JOB_PATH_SIZE];
  JobSettingsPath(job, path);
  // The length is given explicitly: 2 control bytes, 7 letters and 2 brackets make 11.
  ASSERT_TRUE(WriteBytes(path, std::string("\x01\x02garbage<<", 11)));
  EXPECT_EQ(0, JobLoadPrintSettings(job));
  // The save succeeds in spite of the damaged file: its content ends up in one copy set aside, and
  // the new file loads again.
  ASSERT_EQ(1, JobSavePrintSettings(job));
  int kept = 0;
  for (const std::string &name : FolderNames(dir / "Job\\JOB_0000\\sys"))
    if (name.find("setting.rgs.damaged-") == 0) ++kept;
  EXPECT_EQ(1, kept);
  EXPECT_EQ(1, JobLoadPrintSettings(job));
}

TEST_F(JobFolderTest, LayoutOfAnyPartCountIsRead) {
  JobRecord *job = AddJob(JOB_LIST_READY);
  char path[JOB_PATH_SIZE];
  JobSettingsPath(job, path);
  // Edits the file directly, past the layout record, to get counts there that the record did not
  // produce.
  HREGS store = jRegsOpen(path);
  jRegsOpenDirectory(store, "\\DORVASK\\DLG_PARAM\\DIV_PARAM");
  // 101 x 100 makes 10100 parts. Loading neither refuses nor limits the two numbers.
  jRegsSetKey(store, "XNUM", "101");
  jRegsSetKey(store, "YNUM", "100");
  // A path with a leading backslash starts at the root, so the store can go from DIV_PARAM to its
  // sibling without stepping back.
  jRegsOpenDirectory(store, "\\DORVASK\\DLG_PARAM\\SINGLE_PARAM");
  jRegsSetKey(store, "SCALE", "77");
  jRegsFlush(store);
  jRegsClose(store);
  EXPECT_EQ(1, JobLoadPrintSettings(job));
  // The changed scale shows that the rest of the layout was read too, not replaced by defaults
  // because of the large counts.
  EXPECT_EQ(77, job->layout.SCALE);
  EXPECT_EQ(101, job->layout.XNUM);
  EXPECT_EQ(100, job->layout.YNUM);
}

TEST_F(JobFolderTest, ThumbnailKeepsThePixelAspect) {
  JobRecord *job = AddJob(JOB_LIST_READY);
  char path[JOB_PATH_SIZE];
  JobThumbnailPath(job, path);
  ASSERT_TRUE(WriteBytes(path, BmpFile(160, 80, RGB(255, 0, 0))));
  // Twice the resolution down as across makes a pixel half as high as it is wide, so 80 rows count
  // as 40. Centring the 20 drawn rows in 80 leaves (80 - 20) / 2 = 30 blank rows above and below,
  // hence the edges at rows 30 and 49.
  job->dpiX = 100;
  job->dpiY = 200;
  ASSERT_EQ(1, JobLoadThumbnail(job));
  // 160 x 40 effective pixels drawn 80 x 20, from row 30.
  EXPECT_EQ(0x00FFFFFFu, job->thumbnail[29 * 80 + 40]);
  // The index is row * 80 + column. Red is in the high colour byte here, whereas in a COLORREF it
  // is in the lowest.
  EXPECT_EQ(0x00FF0000u, job->thumbnail[30 * 80 + 40]);
  // Column 0 is already red: the picture fills the width and has no margin at the sides.
  EXPECT_EQ(0x00FF0000u, job->thumbnail[49 * 80 + 0]);
  EXPECT_EQ(0x00FFFFFFu, job->thumbnail[50 * 80 + 40]);

  ASSERT_TRUE(WriteBytes(path, "not a bitmap"));
  // Set back to pending so that JobThumbnailEnsure has to read the file again, which is now no
  // bitmap.
  job->thumbnailState = JOB_THUMBNAIL_PENDING;
  EXPECT_EQ(0, JobThumbnailEnsure(job));
  EXPECT_EQ(JOB_THUMBNAIL_MISSING, job->thumbnailState);
  EXPECT_EQ(0x00FF0000u, job->thumbnail[30 * 80 + 40]);  // as it was
}

// The output machines of a folder holding copies of the test plug-ins.
class MachinesTest : public JobsOnDisk {
 protected:
  // May be called again in one test: creating an existing directory just fails, and the copies are
  // added to what is there, overwriting files of the same name.
  std::string Folder(std::initializer_list<const char *> plugins) {
    const std::string folder = dir / "Printer";
    CreateDirectoryA(folder.c_str(), NULL);
    for (const char *p : plugins)
      CopyFileA((ProgramFolder() + "\\device_test_plugins\\" + p).c_str(), (folder + "\\" + p).c_str(), FALSE);
    return folder;
  }
};

TEST_F(MachinesTest, ListOfTheDeviceFolder) {
  EXPECT_FALSE(MachineListLoad((dir / "absent").c_str()));
  EXPECT_FALSE(MachineListLoad(Folder({}).c_str()));  // no machine: no list at all
  const std::string folder = Folder({"TestPlugin.dll", "TestPluginDialogs.dll"});
  MachineList *list = MachineListLoad(folder.c_str());
  ASSERT_TRUE(list);
  EXPECT_EQ(2, list->count);
  // The list is sized to the machines found, with no spare entries.
  EXPECT_EQ(2, list->capacity);
  MachineEntry found;
  EXPECT_EQ(1, MachineListFind(list, "Test Machine", &found));
  EXPECT_NE(std::string::npos, std::string(found.driverPath).find("TestPlugin"));
  // Names are compared with case, unlike the folders in JobFolderMove.
  EXPECT_EQ(0, MachineListFind(list, "TEST MACHINE", NULL));
  EXPECT_EQ(0, MachineListFind(list, "", NULL));
  MachineListFree(list);

  // However many machines the folder holds by the time they are filled,
  // no more than the slots are written.
  MachineEntry slots[3];
  // A known pattern makes any write beyond the allowed slot visible.
  memset(slots, 0x5A, sizeof slots);
  // The folder holds two machines but one slot is offered: the call fills that one, returns 1 and
  // leaves the second slot's pattern alone.
  EXPECT_EQ(1, jPdeviceGetDirMachineEx(folder.c_str(), slots, 1));
  EXPECT_STREQ("Test Machine", slots[0].machineName);
  EXPECT_EQ(0x5A, (unsigned char)slots[1].machineName[0]);
}

TEST_F(MachinesTest, FilterAndFind) {
  EXPECT_FALSE(MachineListAlloc(0));
  MachineList *list = MachineListAlloc(4);
  ASSERT_TRUE(list);
  EXPECT_EQ(0, MachineListFind(list, "a", NULL));  // empty
  // Filtering an empty list returns 0, while a filter that removes the last entries, as with 0x100
  // below, returns 1 and leaves a count of 0.
  EXPECT_EQ(0, MachineListFilter(list, MACHINE_KIND_MASK));
  const struct {
    const char *name;
    int32_t kind;
  } machines[] = {{"A", 1}, {"B", 2}, {"C", 0x10}, {"D", 0x21}};
  for (int i = 0; i < 4; ++i) {
    strcpy(list->entries[i].machineName, machines[i].name);
    list->entries[i].kindFlags = machines[i].kind;
  }
  list->count = 4;
  // B, of kind 2, is dropped and the rest close up in order: C moves from slot 2 to 1 and D from 3
  // to 2.
  EXPECT_EQ(1, MachineListFilter(list, MACHINE_KIND_MASK));
  ASSERT_EQ(3, list->count);
  EXPECT_STREQ("A", list->entries[0].machineName);
  EXPECT_STREQ("C", list->entries[1].machineName);
  EXPECT_STREQ("D", list->entries[2].machineName);
  MachineEntry zero = {};
  // The slot D moved out of is cleared, so no second D is left behind the count.
  EXPECT_EQ(0, memcmp(&zero, &list->entries[3], sizeof zero));
  EXPECT_EQ(1, MachineListFilter(list, 0x100));
  EXPECT_EQ(0, list->count);
  MachineListFree(list);
  MachineListFree(NULL);
}

TEST_F(MachinesTest, JobTakesAndGivesTheMachineSettings) {
  const std::string folder = Folder({"TestPlugin.dll"});
  JobRecord *job = AddJob(JOB_LIST_READY);
  // JobFindMachine looks the machine up by this name in the folder.
  strcpy(job->machine, "Test Machine");
  MachineEntry machine;
  ASSERT_EQ(1, JobFindMachine(job, folder.c_str(), &machine));
  ASSERT_TRUE(jPdeviceOpenMachine(&machine));
  // Gives the open machine a device and port that the job does not have yet, so the values found
  // in the job below must have come from the machine.
  jPdeviceSetPort(&machine, "DEV", "USB001");

  ASSERT_EQ(1, JobReceiveFromMachine(job, &machine));
  EXPECT_STREQ("DEV", job->device);
  EXPECT_STREQ("USB001", job->port);
  EXPECT_STREQ("Test Machine", job->machine);
  EXPECT_STREQ("Media: plain", job->setupText);
  // The length leaves out the terminator: "Media: plain" has 12 characters.
  EXPECT_EQ(12u, job->setupTextLength);
  char textPath[JOB_PATH_SIZE];
  JobSetupTextPath(job, textPath);
  EXPECT_EQ("Media: plain", ReadBytes(textPath));
  const std::string settings = SettingsOf(job);
  EXPECT_NE(std::string::npos, settings.find("COPIES = 1"));
  EXPECT_NE(std::string::npos, settings.find("NAME = standard"));
  // The temporary folder does not outlive the exchange.
  EXPECT_FALSE(Exists(std::string(job->folder) + "\\temp"));
  char dataPath[JOB_PATH_SIZE];
  JobDriverDataPath(job, dataPath);
  const std::string data = ReadBytes(dataPath);
  EXPECT_GE(data.size(), 50u);
  EXPECT_EQ("PDRV", data.substr(0, 4));

  // The job's parameters go to the machine.
  HREGS store = JobOpenDeviceSection(job, 0);
  // The change goes to the job's settings file, not to its record, and has to be flushed before
  // JobSendToMachine can find it there.
  jRegsSetKey(store, "MEDIA", "film");
  jRegsFlush(store);
  jRegsClose(store);
  ASSERT_TRUE(WriteBytes(dataPath, std::string(49, 'x')));  // too short to be sent
  // The send still succeeds: driver data of 49 bytes is left out, and the parameters go without
  // it.
  ASSERT_EQ(1, JobSendToMachine(job, &machine));
  TempDir scratch;
  // A fresh store outside the job's folder, so that "film" can only have come back from the
  // machine and not from the job's own file.
  HREGS back = jRegsOpen((scratch / "b.rgs").c_str());
  jPdeviceReceiveParam(&machine, back, "x", "colattr");
  char value[REGS_VALUE_BUFFER];
  // Returns to the root, whichever directory the call before left current, because MEDIA is looked
  // up there.
  jRegsOpenDirectory(back, "\\");
  jRegsGetKey(back, "MEDIA", value);
  EXPECT_STREQ("film", value);
  jRegsClose(back);

  // The settings of a job made for one machine are not sent to another; the names have to match.
  strcpy(job->machine, "Other");
  EXPECT_EQ(0, JobSendToMachine(job, &machine));
  jPdeviceCloseMachine(&machine);
}

}  // namespace
