// Backup sets of the stored jobs in local folders: what takes part, the
// copies byte for byte, "n of m" when copies fail, and the restore into
// new Storage folders.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app_helpers.h"
#include "job_fixture.h"
#include "storage_backup.h"
#include "tree_bytes.h"

namespace {

// Jobs are added to the Storage list on disk, StorageBackupToFolder copies those that take part
// into the folder in set, and the tests read that folder back as job folders plus the ids in
// list.rgs. StorageRestoreFromFolder then takes the same folder the other way, adding its jobs to
// the end of the list. The expected ids rest on the order of the Stored() calls: the first job is
// STRG_0000, the next STRG_0001. Because set is shared within a test, a loop over cases has to
// empty it before each backup.
class StorageBackup : public JobsOnDisk {
 protected:
  void SetUp() override {
    JobsOnDisk::SetUp();
    set = dir / "Set";
    CreateDirectoryA(set.c_str(), NULL);
    Window(JOB_LIST_STORAGE);
  }
  // The picture's name comes from the title, so "a" gives a.jpg. The group is written into the
  // record after the job is added, and the record is returned so that a test can go on to mark it
  // selected.
  JobRecord *Stored(const char *title, const char *group = "") {
    JobRecord *job = AddJob(JOB_LIST_STORAGE, (std::string(title) + ".jpg").c_str(), title);
    strcpy(job->group, group);
    return job;
  }
  // The \STORAGE section of a set's list.rgs: its job directories, joined.
  std::string ListedIds(const std::string &folder) {
    HREGS store = jRegsOpen((folder + "\\list.rgs").c_str());
    std::string ids;
    if (store && jRegsOpenDirectory(store, "\\STORAGE")) {
      char name[REGS_NAME_SLOT];
      // The loop ends at the first index that has no directory. Ids stand in the order of the file
      // with a comma between them, and a list that is absent or has no \STORAGE section gives "".
      for (int i = 0; jRegsGetDirectoryNameByIndex(store, name, i); ++i) ids += (ids.empty() ? "" : ",") + std::string(name);
    }
    jRegsClose(store);
    return ids;
  }
  std::string set;
};

// Jobs a and d are in group A, c is in B, and b and d are selected. An empty group means no filter
// on groups, so the second case also takes e, which has none. With both conditions set a job must
// meet both, which leaves d alone, STRG_0003.
TEST_F(StorageBackup, CopiesTheJobsTakingPartByteForByte) {
  struct Case {
    int selectedOnly;
    const char *group;
    const char *copied;  // ids
  } cases[] = {
      {1, "", "STRG_0001,STRG_0003"},
      {0, "", "STRG_0000,STRG_0001,STRG_0002,STRG_0003,STRG_0004"},
      {0, "A", "STRG_0000,STRG_0003"},
      {1, "A", "STRG_0003"},
  };
  Stored("a", "A");
  Stored("b")->selected = 1;
  Stored("c", "B");
  Stored("d", "A")->selected = 1;
  Stored("e");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.copied);
    // Without this the folders of the case before would be counted too: the second case leaves
    // five, while the third expects two.
    FolderDeleteContents(set.c_str());
    int copied = -1, total = -1;
    ASSERT_EQ(StorageBackupToFolder(context, window, context->jobLists[JOB_LIST_STORAGE], set.c_str(),
                                    c.selectedOnly, c.group, &copied, &total),
              1);
    EXPECT_EQ(copied, total);
    EXPECT_EQ(ListedIds(set), c.copied);
    std::string folders;
    // The folders are checked apart from the list, so a folder that is copied but not listed, or
    // listed but not copied, fails. The comparison needs FolderNames to return the names in id
    // order.
    for (const std::string &name : FolderNames(set))
      if (name != "list.rgs") folders += (folders.empty() ? "" : ",") + name;
    EXPECT_EQ(folders, c.copied);
    for (JobRecord *job : Jobs(JOB_LIST_STORAGE)) {
      // This only picks which trees to compare; the choice itself is pinned by the ids written out
      // in the cases.
      if (!StorageJobTakesPart(job, c.selectedOnly, c.group)) continue;
      SCOPED_TRACE(job->id);
      EXPECT_EQ(TreeBytes(set + "\\" + job->id), TreeBytes(job->folder));
    }
  }
  // No job has this group, so there is nothing to copy: the result is 0 and so is the total.
  int copied = -1, total = -1;
  EXPECT_EQ(StorageBackupToFolder(context, window, context->jobLists[JOB_LIST_STORAGE], set.c_str(), 0, "none",
                                  &copied, &total),
            0);
  EXPECT_EQ(total, 0);
}

TEST_F(StorageBackup, PreRipFoldersOnlyWhenAsked) {
  JobRecord *job = Stored("a");
  char folder[JOB_PATH_SIZE];
  JobPreRipFolderPath(job, folder);
  CreateDirectoryA(folder, NULL);
  ASSERT_TRUE(WriteBytes(std::string(folder) + "\\page.bmp", "rip"));
  // The record has to name the file as well as the file being on disk, so the job looks as it does
  // after a pre-rip.
  job->preRip.present = 1;
  strcpy(job->preRip.file, "page.bmp");
  for (int on : {0, 1}) {
    FolderDeleteContents(set.c_str());
    context->env.preRipBackup = on;
    // Both counts may be NULL when the caller does not want them.
    ASSERT_EQ(StorageBackupToFolder(context, window, context->jobLists[JOB_LIST_STORAGE], set.c_str(), 0, "", NULL,
                                    NULL),
              1);
    EXPECT_EQ(Exists(set + "\\STRG_0000\\prerip\\page.bmp"), on == 1);
  }
}

// A job whose copy fails is left out of the set and of its list, and the
// count says so; the set restores whole.
TEST_F(StorageBackup, APartialBackupNamesOnlyWhatItCopied) {
  Stored("a");
  Stored("b");
  Stored("c");
  // A file already has the name of b's folder, so that folder cannot be made and only b fails.
  ASSERT_TRUE(WriteBytes(set + "\\STRG_0001", "a file where the folder would go"));
  int copied = -1, total = -1;
  ASSERT_EQ(StorageBackupToFolder(context, window, context->jobLists[JOB_LIST_STORAGE], set.c_str(), 0, "", &copied,
                                  &total),
            1);
  // One failed job does not fail the call: it returns 1 with "2 of 3".
  EXPECT_EQ(copied, 2);
  EXPECT_EQ(total, 3);
  EXPECT_EQ(ListedIds(set), "STRG_0000,STRG_0002");
  int restored = -1;
  ASSERT_EQ(StorageRestoreFromFolder(context, window, context->storageFolder, context->jobLists[JOB_LIST_STORAGE],
                                     set.c_str(), &restored),
            1);
  EXPECT_EQ(restored, 2);
  // The restored a and c follow the three jobs already there. The blocking file is still in the
  // set but is not listed, so it does not disturb the restore.
  EXPECT_EQ(Titles(JOB_LIST_STORAGE), "a,b,c,a,c");
}

TEST_F(StorageBackup, NothingCopiedWritesNoList) {
  Stored("a");
  ASSERT_TRUE(WriteBytes(set + "\\STRG_0000", "blocked"));
  int copied = -1, total = -1;
  EXPECT_EQ(StorageBackupToFolder(context, window, context->jobLists[JOB_LIST_STORAGE], set.c_str(), 0, "", &copied,
                                  &total),
            0);
  EXPECT_EQ(copied, 0);
  // The total counts the jobs that take part, not those that succeed, which tells "0 of 1" here
  // from "0 of 0" for a group without jobs.
  EXPECT_EQ(total, 1);
  EXPECT_FALSE(Exists(set + "\\list.rgs"));
}

TEST_F(StorageBackup, RestoresIntoFreeFoldersAtTheEndOfTheList) {
  Stored("x");
  Stored("y");
  Stored("z");
  ASSERT_EQ(StorageBackupToFolder(context, window, context->jobLists[JOB_LIST_STORAGE], set.c_str(), 0, "", NULL, NULL),
            1);
  // Storage uses STRG_0000 and STRG_0002 only.
  JobList *stored = context->jobLists[JOB_LIST_STORAGE];
  ExtElem *middle = jChainelGetElem(stored, 1);
  // The element leads to the record and the record to the folder, so they go in the order folder,
  // record, element. Index 1 is y, which frees STRG_0001.
  JobFolderDelete(JobOfElem(middle), 1);
  JobRecordDestroy(JobOfElem(middle));
  jChainelDeleteElem(stored, 1);
  // The old jobs are selected so that the check below can tell them from the restored ones, which
  // must arrive unselected.
  for (JobRecord *job : Jobs(JOB_LIST_STORAGE)) job->selected = 1;
  int restored = -1;
  ASSERT_EQ(StorageRestoreFromFolder(context, window, context->storageFolder, stored, set.c_str(), &restored), 1);
  EXPECT_EQ(restored, 3);
  std::vector<JobRecord *> jobs = Jobs(JOB_LIST_STORAGE);
  ASSERT_EQ(jobs.size(), 5u);
  // Restored jobs take the lowest free ids, not the ones they had in the set: x gets the freed
  // STRG_0001, y gets STRG_0003 because z still holds STRG_0002, and the restored z gets
  // STRG_0004.
  const char *expected[] = {"STRG_0000", "STRG_0002", "STRG_0001", "STRG_0003", "STRG_0004"};
  const char *titles[] = {"x", "z", "x", "y", "z"};
  for (size_t i = 0; i < jobs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(jobs[i]->id, expected[i]);
    EXPECT_STREQ(jobs[i]->title, titles[i]);
    EXPECT_EQ(jobs[i]->selected, i < 2 ? 1 : 0);
  }
  // Byte for byte, the set's folder of each restored job.
  EXPECT_EQ(TreeBytes(jobs[2]->folder), TreeBytes(set + "\\STRG_0000"));
  EXPECT_EQ(TreeBytes(jobs[3]->folder), TreeBytes(set + "\\STRG_0001"));
  EXPECT_EQ(TreeBytes(jobs[4]->folder), TreeBytes(set + "\\STRG_0002"));
}

TEST_F(StorageBackup, RefusesToRestoreStorageOrAnEmptySet) {
  Stored("a");
  ASSERT_TRUE(JobListsSaveContext(context));
  int restored = -1;
  JobList *stored = context->jobLists[JOB_LIST_STORAGE];
  EXPECT_EQ(StorageRestoreFromFolder(context, window, context->storageFolder, stored, context->storageFolder, &restored), 0);
  // The same folder in another spelling, with a closing backslash and in capitals. Windows paths
  // ignore case, so a plain string comparison would miss that Storage is being restored into
  // itself.
  std::string same = std::string(context->storageFolder) + "\\";
  for (char &ch : same) ch = (char)toupper((unsigned char)ch);
  EXPECT_EQ(StorageRestoreFromFolder(context, window, context->storageFolder, stored, same.c_str(), &restored), 0);
  EXPECT_EQ(StorageRestoreFromFolder(context, window, context->storageFolder, stored, set.c_str(), &restored), 0);
  // The count started at -1, so 0 here shows that it is written even when the restore is refused.
  EXPECT_EQ(restored, 0);
  EXPECT_EQ(jChainelGetNum(stored), 1);
}

TEST(StorageBackupName, FollowsTheLocalTime) {
  SYSTEMTIME t = {};
  t.wYear = 2026;
  t.wMonth = 12;
  t.wDay = 7;
  t.wHour = 9;
  t.wMinute = 5;
  t.wSecond = 3;
  t.wMilliseconds = 42;
  char name[64];
  ASSERT_EQ(StorageBackupName(&t, name, sizeof name), 1);
  EXPECT_STREQ(name, "20261207_090503_0042_JobBackup");
  // The name has 30 characters, with the milliseconds padded to four digits (42 gives 0042), so 10
  // bytes cannot hold it and the call returns 0.
  EXPECT_EQ(StorageBackupName(&t, name, 10), 0);
}

}  // namespace
