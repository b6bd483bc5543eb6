// Job-list benchmark: 1,000 jobs on disk (600 waiting, 200 printed, 200
// stored) loaded into a fresh context and saved again, against the raw
// work underneath made in this process: reading the list files and every
// job's settings file whole, and writing them back through a temporary file
// and a replace. Prints milliseconds (medians of 5 rounds) and the ratios.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app_context.h"
#include "bench_clock.h"
#include "bmp_mem.h"
#include "job_folder.h"
#include "job_list.h"

namespace {

// Calls step five times and returns the middle time: 9, 4, 5, 30 and 6 ms sort to 4, 5, 6, 9, 30
// and give 6, so one slow round does not shift the figure. Every call meets the state the one
// before left, so step must be repeatable.
template <class F>
double MedianMs(F step) {
  std::vector<double> times;
  for (int i = 0; i < 5; ++i) {
    double start = BenchSeconds();
    step();
    times.push_back((BenchSeconds() - start) * 1000);
  }
  std::sort(times.begin(), times.end());
  return times[2];
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string Read(const std::string &path) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  if (f == INVALID_HANDLE_VALUE) return std::string();
  std::string bytes(GetFileSize(f, NULL), '\0');
  DWORD got = 0;
  if (!bytes.empty()) ReadFile(f, &bytes[0], (DWORD)bytes.size(), &got, NULL);
  CloseHandle(f);
  return bytes;
}

void WriteReplacing(const std::string &path, const std::string &bytes) {
  // The temporary file lies beside its target, so the move stays on one volume and is a rename,
  // not a copy.
  const std::string temp = path + ".~bench.tmp";
  HANDLE f = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  DWORD put = 0;
  WriteFile(f, bytes.data(), (DWORD)bytes.size(), &put, NULL);
  // Flushed before the move, so that the bytes are on disk before the target's name refers to
  // them.
  FlushFileBuffers(f);
  // Opened without sharing, so the handle has to be closed before the file can be moved.
  CloseHandle(f);
  MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

// Works depth first, because RemoveDirectoryA takes only an empty folder. A folder that does not
// exist is passed over without effect, which lets main call this before anything is made.
void RemoveTree(const std::string &folder) {
  WIN32_FIND_DATAA d;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &d);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      // Without this skip the recursion would enter the same folder again and then its parent.
      if (!strcmp(d.cFileName, ".") || !strcmp(d.cFileName, "..")) continue;
      std::string p = folder + "\\" + d.cFileName;
      if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(p);
      else
        DeleteFileA(p.c_str());
    } while (FindNextFileA(find, &d));
    FindClose(find);
  }
  RemoveDirectoryA(folder.c_str());
}

AppContext *NewContext(const std::string &top) {
  return AppContextCreateFor(NULL, "bench", (top + "\\Trnw6.exe").c_str());
}

void MakeJobs(AppContext *c) {
  uint32_t size = 0;
  void *bmp = BmpMemCreate(200, 140, 24, &size);
  // Indexed by list number, so the order has to follow the list constants.
  const int counts[JOB_LIST_COUNT] = {600, 200, 200};
  for (int list = 0; list < JOB_LIST_COUNT; ++list) {
    // Two of the three lists share the job folder, which is why main names only two list files.
    const char *parent = list == JOB_LIST_STORAGE ? c->storageFolder : c->jobFolder;
    for (int i = 0; i < counts[list]; ++i) {
      JobRecord *job = JobRecordCreate();
      char name[JOB_ID_SIZE], path[JOB_PATH_SIZE];
      if (list == JOB_LIST_STORAGE)
        NewStorageFolderName(parent, name);
      else
        NewJobFolderName(parent, name);
      JobFolderCreate(job, parent, name);
      // The source name is set before the source path is asked for.
      JobSetSourceFile(job, "photo.jpg");
      JobSourcePath(job, path);
      WriteReplacing(path, "source");
      JobThumbnailPath(job, path);
      // The explicit size keeps the zero bytes of the bitmap; built from the pointer alone, the
      // string would end at the first one.
      WriteReplacing(path, std::string((const char *)bmp, size));
      snprintf(job->title, sizeof job->title, "job %d", i);
      job->dpiX = job->dpiY = 300;
      job->pixelsX = 3000;
      job->pixelsY = 2000;
      JobListAppend(c->jobLists[list], job);
    }
  }
  BmpMemFree(bmp);
  JobListsSaveContext(c);
}

}  // namespace

int main() {
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  const std::string top = std::string(temp) + "job_lists_bench";
  RemoveTree(top);
  CreateDirectoryA(top.c_str(), NULL);
  CreateDirectoryA((top + "\\Job").c_str(), NULL);
  CreateDirectoryA((top + "\\Storage").c_str(), NULL);
  AppContext *maker = NewContext(top);
  MakeJobs(maker);

  std::vector<std::string> files = {top + "\\Job\\list.rgs", top + "\\Storage\\list.rgs"};
  // The settings paths come from the records still held by maker, as the folder names were
  // generated and are not known beforehand.
  for (int list = 0; list < JOB_LIST_COUNT; ++list)
    for (ExtElem *e = jChainelGetFirst(maker->jobLists[list]); e; e = jExtElemGetNext(e)) {
      char path[JOB_PATH_SIZE];
      JobSettingsPath(JobOfElem(e), path);
      files.push_back(path);
    }

  // Each round loads into a fresh context, destroyed after the timing.
  std::vector<double> loads;
  AppContext *loaded = nullptr;
  for (int i = 0; i < 5; ++i) {
    // Only the previous round's context goes; the fifth outlives the loop for the count and the
    // save timing.
    if (loaded) AppContextDestroy(loaded);
    loaded = NewContext(top);
    const double start = BenchSeconds();
    JobListsLoadContext(loaded);
    loads.push_back((BenchSeconds() - start) * 1000);
  }
  std::sort(loads.begin(), loads.end());
  const double load = loads[2];
  const int jobs = jChainelGetNum(loaded->jobLists[0]) + jChainelGetNum(loaded->jobLists[1]) +
                   jChainelGetNum(loaded->jobLists[2]);
  const double save = MedianMs([&] { JobListsSaveContext(loaded); });
  std::vector<std::string> contents;
  const double rawRead = MedianMs([&] {
    // Cleared each round so that one copy of every file remains after the fifth, in the order of
    // files.
    contents.clear();
    for (const std::string &f : files) contents.push_back(Read(f));
  });
  // Needs the read timing to have run first: contents[i] belongs to files[i], and the same bytes
  // go back.
  const double rawWrite = MedianMs([&] {
    for (size_t i = 0; i < files.size(); ++i) WriteReplacing(files[i], contents[i]);
  });

  printf("jobs loaded                    %8d\n", jobs);
  // A load of 300 ms against a raw read of 200 ms prints 1.50, half as much again as the bare file
  // work.
  printf("load of the three lists        %8.1f ms   raw read of the same files %8.1f ms   ratio %.2f\n", load,
         rawRead, load / rawRead);
  printf("save of the three lists        %8.1f ms   raw write of the same files %7.1f ms   ratio %.2f\n", save,
         rawWrite, save / rawWrite);
  AppContextDestroy(loaded);
  AppContextDestroy(maker);
  RemoveTree(top);
  return 0;
}
