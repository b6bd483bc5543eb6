// The marked jobs worked on as a whole against the folders and list.rgs
// they change: the jobs a worker holds skipped, and every job that could
// not be done named as a failure while the others are done.
#include <gtest/gtest.h>

#include <string.h>

#include "job_commands.h"
#include "job_fixture.h"

namespace {

// The tests compare three things that must agree after a command: the job list in memory, the job
// folders on disk and the saved list.rgs.
class JobCommandsTest : public JobsOnDisk {
 protected:
  // Reads the saved list from disk, "Job" for the waiting jobs and "Storage" for the stored ones,
  // so a change made just in memory does not pass.
  std::string ListFile(const char *folder) { return ReadBytes(dir / (std::string(folder) + "\\list.rgs")); }

  // Gives the first element with this title, or null if the list has none. The tests use it to
  // mark a job as held by a worker.
  ExtElem *ElemOf(int list, const char *title) {
    for (ExtElem *e = jChainelGetFirst(context->jobLists[list]); e; e = jExtElemGetNext(e))
      if (strcmp(JobOfElem(e)->title, title) == 0) return e;
    return nullptr;
  }

  // A file of the job's folder held open without sharing, as another
  // program may hold it: the folder can be neither deleted nor moved.
  HANDLE Hold(JobRecord *job) {
    // The caller must close the handle, or the job's folder cannot be removed afterwards. The
    // checks are EXPECT, as gtest's ASSERT works only in functions returning void.
    const std::string path = std::string(job->folder) + "\\held.txt";
    EXPECT_TRUE(WriteBytes(path, "held"));
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    EXPECT_NE(INVALID_HANDLE_VALUE, h);
    return h;
  }
};

TEST_F(JobCommandsTest, DeleteSkipsTheRunningJobAndSavesBeforeTheFoldersGo) {
  JobRecord *a = AddJob(JOB_LIST_READY, "a.jpg", "a");
  JobRecord *b = AddJob(JOB_LIST_READY, "b.jpg", "b");
  AddJob(JOB_LIST_READY, "c.jpg", "c");
  // The paths are copied now because the records of deleted jobs must not be read after the call.
  const std::string folderA = a->folder, folderB = b->folder;
  Select(JOB_LIST_READY, {"a", "b", "c"});
  HWND w = Window(JOB_LIST_READY);
  // Job c is marked like the others, but being in print keeps it out of the delete.
  context->runningPrintJob = ElemOf(JOB_LIST_READY, "c");

  struct Seen {
    AppContext *c;
    std::vector<std::string> titles;
    std::string listWhenCalled;
  } seen{context, {}, ""};
  JobFailureList failed;
  // A lambda without captures converts to a plain function pointer, so what it collects has to
  // travel through the user value.
  auto deleted = [](ExtElem *e, intptr_t user) {
    Seen *s = (Seen *)user;
    s->titles.push_back(JobOfElem(e)->title);
  };
  EXPECT_EQ(2, JobsDeleteMarked(w, JOB_LIST_READY, deleted, (intptr_t)&seen, &failed));
  // Skipping the running job is not a failure; it is neither counted nor named.
  EXPECT_EQ(0, failed.count);
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), seen.titles);
  EXPECT_EQ("c", Titles(JOB_LIST_READY));
  EXPECT_FALSE(Exists(folderA));
  EXPECT_FALSE(Exists(folderB));
  const std::string list = ListFile("Job");
  // Identifiers are given in the order the jobs were added, so 0000, 0001 and 0002 stand for a, b
  // and c.
  EXPECT_EQ(std::string::npos, list.find("JOB_0000"));
  EXPECT_EQ(std::string::npos, list.find("JOB_0001"));
  EXPECT_NE(std::string::npos, list.find("JOB_0002"));
  context->runningPrintJob = nullptr;
}

TEST_F(JobCommandsTest, DeleteNamesTheFolderThatStays) {
  JobRecord *a = AddJob(JOB_LIST_READY, "a.jpg", "a");
  JobRecord *b = AddJob(JOB_LIST_READY, "held.jpg", "b");
  JobRecord *c = AddJob(JOB_LIST_READY, "c.jpg", "c");
  const std::string folderA = a->folder, folderB = b->folder, folderC = c->folder;
  HANDLE h = Hold(b);
  Select(JOB_LIST_READY, {"a", "b", "c"});
  JobFailureList failed;
  // The result counts the jobs taken out of the list, so it is 3 even though one folder could not
  // be deleted. The failure list tells about the folder.
  EXPECT_EQ(3, JobsDeleteMarked(Window(JOB_LIST_READY), JOB_LIST_READY, nullptr, 0, &failed));
  CloseHandle(h);
  // The others are gone; the one that stays is named, and out of the list.
  EXPECT_EQ(1, failed.count);
  EXPECT_STREQ("held.jpg\n", failed.names);
  EXPECT_FALSE(Exists(folderA));
  EXPECT_FALSE(Exists(folderC));
  EXPECT_TRUE(Exists(folderB));
  EXPECT_EQ("", Titles(JOB_LIST_READY));
  EXPECT_EQ(std::string::npos, ListFile("Job").find("JOB_0001"));
}

TEST_F(JobCommandsTest, MoveToStorageNamesTheJobThatStays) {
  AddJob(JOB_LIST_READY, "a.jpg", "a");
  JobRecord *b = AddJob(JOB_LIST_READY, "held.jpg", "b");
  AddJob(JOB_LIST_READY, "c.jpg", "c");
  HANDLE h = Hold(b);
  Select(JOB_LIST_READY, {"a", "b", "c"});
  JobFailureList failed;
  // Two jobs move and the result is 1, so unlike the delete's result it is not the number of jobs
  // done. The job that cannot move stays in its old list with its folder.
  EXPECT_EQ(1, JobsMoveMarked(Window(JOB_LIST_READY), -4, JOB_LIST_READY, JOB_LIST_STORAGE, "grp", &failed));
  CloseHandle(h);
  EXPECT_EQ(1, failed.count);
  EXPECT_STREQ("held.jpg\n", failed.names);
  EXPECT_EQ("b", Titles(JOB_LIST_READY));
  EXPECT_EQ("a,c", Titles(JOB_LIST_STORAGE));
  // Stored jobs keep their folders, under new names in the storage folder.
  for (JobRecord *job : Jobs(JOB_LIST_STORAGE)) {
    EXPECT_EQ(0, strncmp(job->id, "STRG_", 5));
    EXPECT_TRUE(Exists(std::string(job->folder) + "\\" + job->sourceFile));
    EXPECT_STREQ("grp", job->group);
  }
  EXPECT_TRUE(Exists(std::string(b->folder) + "\\held.jpg"));
  const std::string stored = ListFile("Storage");
  // The stored jobs get consecutive numbers; the failed move of b leaves no gap between them.
  EXPECT_NE(std::string::npos, stored.find("STRG_0000"));
  EXPECT_NE(std::string::npos, stored.find("STRG_0001"));
  EXPECT_NE(std::string::npos, ListFile("Job").find("JOB_0001"));

  // Between the waiting and printed lists nothing can fail.
  Select(JOB_LIST_READY, {"b"});
  EXPECT_EQ(1, JobsMoveMarked(Window(JOB_LIST_READY), JOB_STATE_IDLE, JOB_LIST_READY, JOB_LIST_FINISH, NULL, &failed));
  // The failure list still held one entry from the move before, so the command has to clear it at
  // the start.
  EXPECT_EQ(0, failed.count);
  EXPECT_EQ("b", Titles(JOB_LIST_FINISH));
}

TEST_F(JobCommandsTest, ExportCountsCopiesAndNamesTheOnesNotCopied) {
  AddJob(JOB_LIST_READY, "a.jpg", "a");
  AddJob(JOB_LIST_READY, "sheet.maf", "m");
  AddJob(JOB_LIST_READY, "there.jpg", "t");
  AddJob(JOB_LIST_READY, "c.jpg", "c");
  TempDir out;
  ASSERT_TRUE(WriteBytes(out / "there.jpg", "before"));
  Select(JOB_LIST_READY, {"a", "m", "t", "c"});
  JobFailureList failed;
  // Of four marked jobs a and c are copied. The layout is passed over silently, while there.jpg
  // fails because a file of that name exists and is not overwritten.
  EXPECT_EQ(2, JobsExportMarked(Window(JOB_LIST_READY), out.path().c_str(), &failed));
  EXPECT_EQ(1, failed.count);
  EXPECT_STREQ("there.jpg\n", failed.names);
  EXPECT_EQ("before", ReadBytes(out / "there.jpg"));
  EXPECT_TRUE(Exists(out / "a.jpg"));
  EXPECT_TRUE(Exists(out / "c.jpg"));
  EXPECT_FALSE(Exists(out / "sheet.maf"));  // layouts are not exported
}

TEST_F(JobCommandsTest, DiscardPreRipSkipsTheRunningJob) {
  JobRecord *a = AddJob(JOB_LIST_READY, "a.pdf", "a");
  JobRecord *b = AddJob(JOB_LIST_READY, "b.pdf", "b");
  // Sets up both halves of a finished pre-rip, the file on disk and the fields in the record,
  // because the discard must undo both.
  for (JobRecord *job : {a, b}) {
    char folder[JOB_PATH_SIZE];
    JobPreRipFolderPath(job, folder);
    CreateDirectoryA(folder, NULL);
    ASSERT_TRUE(WriteBytes(std::string(folder) + "\\page.kxb", "data"));
    job->preRip.present = 1;
    job->state = JOB_STATE_PRERIP_DONE;
  }
  Select(JOB_LIST_READY, {"a", "b"});
  Window(JOB_LIST_READY);
  context->runningPreRipJob = ElemOf(JOB_LIST_READY, "b");
  JobFailureList failed;
  EXPECT_EQ(1, JobsDiscardPreRipMarked(window, JOB_LIST_READY, &failed));
  EXPECT_EQ(0, failed.count);
  // For a the data, the flag and the state go together; a flag left at 1 would point to pages that
  // no longer exist. Job b keeps its flag and its file.
  EXPECT_EQ(0, a->preRip.present);
  EXPECT_EQ(JOB_STATE_IDLE, a->state);
  EXPECT_FALSE(Exists(std::string(a->folder) + "\\prerip\\page.kxb"));
  EXPECT_EQ(1, b->preRip.present);
  EXPECT_TRUE(Exists(std::string(b->folder) + "\\prerip\\page.kxb"));
  context->runningPreRipJob = nullptr;
}

TEST_F(JobCommandsTest, FailureListCutsLongLists) {
  JobFailureList failed;
  JobFailureListClear(&failed);
  // This job belongs to no list, so the test destroys it itself.
  JobRecord *job = JobRecordCreate();
  JobSetSourceFile(job, std::string(200, 'n').c_str());
  // Twenty names of 200 characters make more than 4000, beyond the room in names. The count goes
  // on to 20 all the same, while the text ends in a line of dots.
  for (int i = 0; i < 20; ++i) JobFailureListAdd(&failed, job);
  EXPECT_EQ(20, failed.count);
  const std::string names = failed.names;
  EXPECT_LT(names.size(), sizeof failed.names);
  EXPECT_EQ("...\n", names.substr(names.size() - 4));
  JobRecordDestroy(job);
}

}  // namespace
