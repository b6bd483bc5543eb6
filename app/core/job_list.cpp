// The job lists in list.rgs: the job keys, loading a section with the
// checks that leave a broken job out, and saving the three lists.
#include "job_list.h"

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app_helpers.h"
#include "job_folder.h"
#include "job_list_internal.h"
#include "job_state.h"
#include "message_log.h"
#include "no_throw.h"
#include "settings_file.h"
#include "store_values.h"
#include "text_field.h"

namespace {

void SetText(HREGS store, const char *key, const char *text) { jRegsSetKey(store, key, text); }

// A text key into its field, cut without splitting a double-byte character.
bool GetText(HREGS store, const char *key, char *field, int size) {
  char text[REGS_VALUE_BUFFER];
  if (!jRegsGetKey(store, key, text)) return false;
  CopyTextField(field, (size_t)size, text);
  return true;
}

bool FileExists(const char *path) {
  DWORD a = GetFileAttributesA(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The setup text of sys\auxinfo.txt, when there is one.
void ReadSetupText(JobRecord *job) {
  char path[JOB_PATH_SIZE];
  if (!JobSetupTextPath(job, path)) return;
  DWORD size = FileReadAll(NULL, 0, path);
  if (size == 0 || size == (DWORD)-1 || size > (64u << 20)) return;
  char *text = (char *)jMemAlloc(size + 1);
  if (!text) return;
  if (FileReadAll(text, size, path) != size) {
    jMemFree(text);
    return;
  }
  text[size] = '\0';
  if (job->setupText) jMemFree(job->setupText);
  job->setupText = text;
  job->setupTextLength = size;
}

// What list.rgs holds of a job: the record up to its print layout, and the
// RIP and pre-RIP settings and colour space after it.
struct JobKeys {
  char head[offsetof(JobRecord, layout)];
  RipParam rip;
  PreRipParam preRip;
  int32_t colorSpace;

  static JobKeys Of(const JobRecord &job) {
    JobKeys k;
    memcpy(k.head, &job, sizeof k.head);
    k.rip = job.rip;
    k.preRip = job.preRip;
    k.colorSpace = job.colorSpace;
    return k;
  }
  void Into(JobRecord *job) const {
    memcpy((void *)job, head, sizeof head);
    job->rip = rip;
    job->preRip = preRip;
    job->colorSpace = colorSpace;
  }
};
static_assert(offsetof(JobRecord, rip) > offsetof(JobRecord, layout) &&
                  offsetof(JobRecord, setupText) > offsetof(JobRecord, colorSpace),
              "the keys lie around the layout, before the setup text");

// What the folder of a job read from the list says: JOB_LOAD_KEPT, or the
// reason it is left out. Reads the job's print settings and setup text.
const int JOB_LOAD_KEPT = -1;

int CheckFolder(JobRecord *job, const char *parent) {
  // The ID becomes a folder name and the source file a name inside it: a
  // hand-edited list never leads a job outside its folder.
  if (!StrIsIdent(job->id)) return JOB_LOAD_BAD_NAME;
  if (job->sourceFile[0] && !IsPlainFileName(job->sourceFile)) return JOB_LOAD_BAD_NAME;
  if (!JobSetFolderPath(job, parent)) return JOB_LOAD_NO_FOLDER;
  char path[JOB_PATH_SIZE];
  if (!JobSettingsPath(job, path) || !FileExists(path)) return JOB_LOAD_NO_SETTINGS;
  if (!JobLoadPrintSettings(job)) return JOB_LOAD_BAD_SETTINGS;
  if (!JobSourcePath(job, path) || !FileExists(path)) return JOB_LOAD_NO_SOURCE;
  job->preRip.present = JobHasPreRip(job);
  JobSetState(NULL, job, job->preRip.present ? JOB_STATE_PRERIP_DONE : JOB_STATE_IDLE, JOB_STATE_BY_LOAD, NULL);
  // The thumbnail is read when first drawn; a missing one leaves the job
  // in its list with a blank thumbnail.
  job->thumbnailState =
      JobThumbnailPath(job, path) && FileExists(path) ? JOB_THUMBNAIL_PENDING : JOB_THUMBNAIL_MISSING;
  ReadSetupText(job);
  return JOB_LOAD_KEPT;
}

// Calls work(i) for i in 0..count-1 on a few threads: the jobs' folders
// are independent, and much of the time goes to waiting on the file system.
template <class F>
void ForEachJob(size_t count, F work) {
  const size_t threads = std::min<size_t>(count / 16 + 1, 4);
  std::atomic<size_t> next{0};
  auto run = [&] {
    for (size_t i; (i = next.fetch_add(1)) < count;) work(i);
  };
  std::vector<std::thread> pool;
  for (size_t t = 1; t < threads; ++t) {
    try {
      pool.emplace_back(run);
    } catch (...) {
      break;  // fewer threads: the caller's does the rest
    }
  }
  run();
  for (std::thread &t : pool) t.join();
}

}  // namespace

void JobLoadReport::Add(const char *id, int reason) { entries.push_back({id ? id : "", reason}); }

extern "C" JobRecord *JobOfElem(ExtElem *elem) { return (JobRecord *)jExtElemGetData(elem); }

extern "C" int JobListAppend(JobList *list, JobRecord *job) {
  if (!list || !job) return 0;
  ExtElem *elem = jExtElemCreate();
  if (!elem) return 0;
  jExtElemSetData(elem, (intptr_t)job);
  if (jChainelAppendElem(list, elem) < 1) {
    jExtElemDestroy(elem);
    return 0;
  }
  return 1;
}

extern "C" int JobKeysWrite(HREGS store, const JobRecord *job) {
  if (!store || !job) return 0;
  return NoThrowAt(__func__, 0, [&] {
    SetText(store, "DIR", job->id);
    SetText(store, "JOBFILE", job->sourceFile);
    SetText(store, "GROUP", job->group);
    if (job->dpiX >= 1 && job->dpiY >= 1) {
      StoreSetReal(store, "DPI_X", job->dpiX);
      StoreSetReal(store, "DPI_Y", job->dpiY);
      StoreSetNumber(store, "PIXELS_X", job->pixelsX);
      StoreSetNumber(store, "PIXELS_Y", job->pixelsY);
    } else {
      StoreSetReal(store, "REALSIZE_X", job->realWidth);
      StoreSetReal(store, "REALSIZE_Y", job->realHeight);
    }
    StoreSetNumber(store, "FILE_SIZE", (int32_t)job->fileSize);
    SetText(store, "IMPORT_TIME", job->importTime);
    StoreSetNumber(store, "COLORSPACE", job->colorSpace);
    SetText(store, "MCN", job->machine);
    SetText(store, "DEVICE", job->device);
    SetText(store, "PORT", job->port);
    SetText(store, "TITLE", job->title);
    StoreSetNumber(store, "REPEAT", job->copies);
    if (jRegsOpenDirectory(store, "PRERIP")) {
      PreRipParamWrite(store, &job->preRip);
      jRegsOpenDirectory(store, "..");
    }
    if (jRegsOpenDirectory(store, "RIP")) {
      RipParamWrite(store, &job->rip, NULL);
      jRegsOpenDirectory(store, "..");
    }
    return 1;
  });
}

extern "C" int JobKeysRead(HREGS store, JobRecord *job) {
  if (!store || !job) return 0;
  return NoThrowAt(__func__, 0, [&] {
    GetText(store, "DIR", job->id, sizeof job->id);
    char text[REGS_VALUE_BUFFER];
    if (jRegsGetKey(store, "JOBFILE", text)) JobSetSourceFile(job, text);
    GetText(store, "GROUP", job->group, sizeof job->group);
    StoreGetReal(store, "DPI_X", &job->dpiX);
    StoreGetReal(store, "DPI_Y", &job->dpiY);
    StoreGetNumber(store, "PIXELS_X", &job->pixelsX);
    StoreGetNumber(store, "PIXELS_Y", &job->pixelsY);
    if (job->dpiX >= 1 && job->dpiY >= 1) {
      job->realWidth = (float)(job->pixelsX * 25.4 / job->dpiX);
      job->realHeight = (float)(job->pixelsY * 25.4 / job->dpiY);
    } else {
      StoreGetReal(store, "REALSIZE_X", &job->realWidth);
      StoreGetReal(store, "REALSIZE_Y", &job->realHeight);
    }
    int32_t size;
    if (StoreGetNumber(store, "FILE_SIZE", &size)) job->fileSize = (uint32_t)size;
    GetText(store, "IMPORT_TIME", job->importTime, sizeof job->importTime);
    StoreGetNumber(store, "COLORSPACE", &job->colorSpace);
    GetText(store, "MCN", job->machine, sizeof job->machine);
    GetText(store, "DEVICE", job->device, sizeof job->device);
    GetText(store, "PORT", job->port, sizeof job->port);
    GetText(store, "TITLE", job->title, sizeof job->title);
    StoreGetNumber(store, "REPEAT", &job->copies);
    if (jRegsGetDirectoryIndex(store, "PRERIP") >= 0 && jRegsOpenDirectory(store, "PRERIP")) {
      PreRipParamRead(store, &job->preRip);
      jRegsOpenDirectory(store, "..");
    }
    if (jRegsGetDirectoryIndex(store, "RIP") >= 0 && jRegsOpenDirectory(store, "RIP")) {
      RipParamRead(store, &job->rip, NULL);
      jRegsOpenDirectory(store, "..");
    }
    return 1;
  });
}

int JobListLoadSectionReport(const char *section, const char *parent, HREGS store, JobList *list,
                             JobLoadReport *report) {
  if (!section || !*section || !parent || !store || !list) return 0;
  DWORD a = GetFileAttributesA(parent);
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  return NoThrowAt(__func__, 0, [&] {
    if (!jRegsOpenDirectory(store, section)) return 1;
    const int count = jRegsEnumDirectory(store, NULL);
    std::vector<char> slots((size_t)(count > 0 ? count : 0) * REGS_NAME_SLOT + 1);
    jRegsEnumDirectory(store, slots.data());
    // The keys first, in file order, into one scratch record; then, side
    // by side, each job's own record (a fresh 230 KB each) and its folder;
    // then the list, in file order again.
    std::unique_ptr<JobRecord, void (*)(JobRecord *)> scratch(JobRecordCreate(), JobRecordDestroy);
    if (!scratch) return 0;
    std::vector<JobKeys> keyed;
    for (int i = 0; i < count; ++i) {
      const char *n = slots.data() + (size_t)i * REGS_NAME_SLOT;
      if (!jRegsOpenDirectory(store, section) || !jRegsOpenDirectory(store, n)) continue;
      JobRecordReset(scratch.get());
      if (!JobKeysRead(store, scratch.get())) {
        if (report) report->Add(n, JOB_LOAD_NO_KEYS);
        continue;
      }
      keyed.push_back(JobKeys::Of(*scratch));
    }
    std::vector<JobRecord *> jobs(keyed.size());
    std::vector<int> outcome(keyed.size());
    ForEachJob(keyed.size(), [&](size_t i) {
      jobs[i] = JobRecordCreate();
      if (jobs[i]) {
        keyed[i].Into(jobs[i]);
        outcome[i] = CheckFolder(jobs[i], parent);
      }
    });
    for (size_t i = 0; i < jobs.size(); ++i) {
      JobRecord *job = jobs[i];
      if (!job) continue;
      if (outcome[i] != JOB_LOAD_KEPT) {
        if (report) report->Add(job->id, outcome[i]);
        JobRecordDestroy(job);
        continue;
      }
      if (report && job->thumbnailState == JOB_THUMBNAIL_MISSING) report->Add(job->id, JOB_LOAD_NO_THUMBNAIL);
      if (!JobListAppend(list, job)) JobRecordDestroy(job);
    }
    return 1;
  });
}

extern "C" int JobListLoadSection(const char *section, const char *parent, HREGS store, JobList *list) {
  return JobListLoadSectionReport(section, parent, store, list, NULL);
}

extern "C" int JobListSaveSection(JobList *list, const char *section, HREGS store) {
  if (!list || !section || !*section || !store) return 0;
  return NoThrowAt(__func__, 0, [&] {
    std::vector<JobRecord *> jobs;
    for (ExtElem *e = jChainelGetFirst(list); e; e = jExtElemGetNext(e)) {
      JobRecord *job = JobOfElem(e);
      if (!job) continue;
      if (!jRegsOpenDirectory(store, section) || !jRegsOpenDirectory(store, job->id)) continue;
      JobKeysWrite(store, job);
      jobs.push_back(job);
    }
    // A layout unchanged since its file was read or written is not written
    // again: the file already holds it, and a file whose part count was
    // limited on reading keeps its own rather than growing to the limit.
    ForEachJob(jobs.size(), [&](size_t i) {
      if (!JobPrintSettingsCurrent(jobs[i])) JobSavePrintSettings(jobs[i]);
    });
    return 1;
  });
}

namespace {

const char *ReasonText(int reason) {
  switch (reason) {
    case JOB_LOAD_BAD_NAME:
      return "ジョブのフォルダ名またはファイル名が正しくありません。一覧から外しました。";
    case JOB_LOAD_NO_FOLDER:
    case JOB_LOAD_NO_SETTINGS:
      return "ジョブのフォルダまたは設定ファイルがありません。一覧から外しました。";
    case JOB_LOAD_BAD_SETTINGS:
      return "ジョブの設定ファイルを読めません。一覧から外しました。";
    case JOB_LOAD_NO_SOURCE:
      return "ジョブのファイルがありません。一覧から外しました。";
    case JOB_LOAD_NO_THUMBNAIL:
      return "ジョブのサムネイルがありません。空白で表示します。";
    default:
      return "ジョブの情報を読めません。一覧から外しました。";
  }
}

void LogReport(AppContext *c, const JobLoadReport &report) {
  for (const JobLoadReport::Entry &e : report.entries) {
    const char *text = AppLangConv(ReasonText(e.reason));
    const int level = e.reason == JOB_LOAD_NO_THUMBNAIL ? LOG_WARN : LOG_ERROR;
    if (c->messageLog) MessageLogAdd(c->messageLog, e.id.c_str(), text);
    UnivLogAdd(&c->univLog, level, e.id.c_str(), text);
  }
}

// A list file, unless it is damaged: that one is moved aside (and logged)
// so the next save does not write over what it held.
HREGS OpenListFile(AppContext *c, const char *folder, bool forLoad) {
  char path[MAX_PATH];
  if (snprintf(path, sizeof path, "%s\\%s", folder, JOB_LIST_FILE) >= (int)sizeof path) return NULL;
  if (forLoad && SettingsFileCheck(path) == SETTINGS_FILE_DAMAGED) {
    char kept[MAX_PATH] = "";
    SettingsFileKeepAside(path, kept, sizeof kept);
    char text[MAX_PATH * 2];
    snprintf(text, sizeof text, "%s %s", AppLangConv("ジョブ一覧のファイルが壊れています。別名で残しました:"), kept);
    if (c->messageLog) MessageLogAdd(c->messageLog, JOB_LIST_FILE, text);
    UnivLogAdd(&c->univLog, LOG_ERROR, JOB_LIST_FILE, text);
    return NULL;
  }
  return jRegsOpen(path);
}

bool IsFolderPath(const char *path) {
  DWORD a = GetFileAttributesA(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

extern "C" int JobListsLoadContext(AppContext *c) {
  if (!c) return 0;
  return NoThrowAt(__func__, 0, [&] {
    JobListLock lock(c);
    JobLoadReport report;
    if (IsFolderPath(c->jobFolder)) {
      if (HREGS store = OpenListFile(c, c->jobFolder, true)) {
        JobListLoadSectionReport("\\READY", c->jobFolder, store, c->jobLists[JOB_LIST_READY], &report);
        JobListLoadSectionReport("\\FINISH", c->jobFolder, store, c->jobLists[JOB_LIST_FINISH], &report);
        jRegsClose(store);
      }
    }
    if (IsFolderPath(c->storageFolder)) {
      if (HREGS store = OpenListFile(c, c->storageFolder, true)) {
        JobListLoadSectionReport("\\STORAGE", c->storageFolder, store, c->jobLists[JOB_LIST_STORAGE], &report);
        jRegsClose(store);
      }
    }
    LogReport(c, report);
    return 1;
  });
}

extern "C" int JobListsSaveContext(AppContext *c) {
  if (!c) return 0;
  return NoThrowAt(__func__, 0, [&] {
    JobListLock lock(c);
    if (HREGS store = OpenListFile(c, c->jobFolder, false)) {
      jRegsClear(store);
      JobListSaveSection(c->jobLists[JOB_LIST_READY], "\\READY", store);
      JobListSaveSection(c->jobLists[JOB_LIST_FINISH], "\\FINISH", store);
      jRegsFlush(store);
      jRegsClose(store);
    }
    if (HREGS store = OpenListFile(c, c->storageFolder, false)) {
      jRegsClear(store);
      JobListSaveSection(c->jobLists[JOB_LIST_STORAGE], "\\STORAGE", store);
      jRegsFlush(store);
      jRegsClose(store);
    }
    return 1;
  });
}

extern "C" int JobListsLoad(HWND mainWindow) { return JobListsLoadContext(AppContextGet(mainWindow)); }
extern "C" int JobListsSave(HWND mainWindow) { return JobListsSaveContext(AppContextGet(mainWindow)); }
