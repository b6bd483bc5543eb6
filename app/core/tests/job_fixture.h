// Jobs on disk for the tests: a program folder with Job and Storage, a
// context attached to a window, and jobs made the way import makes them.
#ifndef JOB_FIXTURE_H
#define JOB_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_context.h"
#include "solid_bmp.h"
#include "job_folder.h"
#include "job_list.h"
#include "suite_testing.h"

// A BMP file image of width x height filled with one colour.
inline std::string BmpFile(int width, int height, COLORREF colour) { return SolidBmpFile(width, height, colour); }

class JobsOnDisk : public MemLeakCheck {
 protected:
  void SetUp() override {
    MemLeakCheck::SetUp();
    CreateDirectoryA((dir / "Job").c_str(), NULL);
    CreateDirectoryA((dir / "Storage").c_str(), NULL);
    context = NewContext();
    ASSERT_TRUE(context);
  }
  void TearDown() override {
    if (window) DestroyWindow(window);
    AppContextDestroy(context);
    MemLeakCheck::TearDown();
  }

  AppContext *NewContext() {
    return AppContextCreateFor(GetModuleHandleA(NULL), "Tarnwick 6", (dir / "Trnw6.exe").c_str());
  }

  // A window carrying the context, showing the list.
  HWND Window(int shown) {
    if (!window) {
      window = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
      AppContextAttach(window, context);
    }
    context->currentList = shown;
    return window;
  }

  // A job with its folder, source, settings and thumbnail, appended to a
  // list of the context.
  JobRecord *AddJob(int list, const char *source = "photo.jpg", const char *title = "") {
    JobRecord *job = JobRecordCreate();
    const char *parent = list == JOB_LIST_STORAGE ? context->storageFolder : context->jobFolder;
    char name[JOB_ID_SIZE];
    EXPECT_TRUE(list == JOB_LIST_STORAGE ? NewStorageFolderName(parent, name) : NewJobFolderName(parent, name));
    EXPECT_TRUE(JobFolderCreate(job, parent, name));
    JobSetSourceFile(job, source);
    char path[JOB_PATH_SIZE];
    JobSourcePath(job, path);
    EXPECT_TRUE(WriteBytes(path, std::string("source of ") + name));
    JobThumbnailPath(job, path);
    EXPECT_TRUE(WriteBytes(path, BmpFile(40, 40, RGB(0, 0, 255))));
    strcpy(job->title, title);
    job->dpiX = job->dpiY = 300;
    job->pixelsX = 600;
    job->pixelsY = 300;
    job->realWidth = 50.8f;
    job->realHeight = 25.4f;
    job->fileSize = 1234;
    strcpy(job->importTime, "2026-12-17 10:00");
    EXPECT_TRUE(JobSavePrintSettings(job));
    EXPECT_TRUE(JobListAppend(context->jobLists[list], job));
    return job;
  }

  std::vector<JobRecord *> Jobs(int list) const {
    std::vector<JobRecord *> jobs;
    for (ExtElem *e = jChainelGetFirst(context->jobLists[list]); e; e = jExtElemGetNext(e))
      jobs.push_back(JobOfElem(e));
    return jobs;
  }

  // The titles of a list in order, joined: "a,b,c".
  std::string Titles(int list) const {
    std::string s;
    for (JobRecord *job : Jobs(list)) s += (s.empty() ? "" : ",") + std::string(job->title);
    return s;
  }

  // Selects the jobs whose titles are listed.
  void Select(int list, std::initializer_list<const char *> titles) {
    for (JobRecord *job : Jobs(list)) {
      job->selected = 0;
      for (const char *t : titles)
        if (strcmp(job->title, t) == 0) job->selected = 1;
    }
  }

  TempDir dir;
  AppContext *context = nullptr;
  HWND window = NULL;
};

#endif
