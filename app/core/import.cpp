// Job import: one file becomes an idle job at the end of the waiting list,
// with its folder, source, thumbnail, print layout and output machine; a
// folder (the hot folder) is imported file by file once each file is
// complete. Files that need the busy interpreter are parked in WAIT.
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <map>
#include <string>

#include "app_helpers.h"
#include "folder_tree.h"
#include "job_folder.h"
#include "job_import.h"
#include "job_list.h"
#include "job_list_lock.h"
#include "job_queue.h"
#include "job_road_internal.h"
#include "no_throw.h"
#include "output_machines.h"
#include "source_loaders.h"

namespace {

bool IsFile(const char *path) {
  const DWORD a = GetFileAttributesA(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The file name part and the extension (with its dot) of a path.
void SplitName(const char *path, std::string *name, std::string *extension) {
  const char *start = path;
  for (const char *p = path; *p; p = CharNextA(p))
    if (*p == '\\' || *p == '/' || *p == ':') start = p + 1;
  const char *dot = NULL;
  for (const char *p = start; *p; p = CharNextA(p))
    if (*p == '.') dot = p;
  if (!dot || dot == start) dot = start + strlen(start);
  name->assign(start, (size_t)(dot - start));
  extension->assign(dot);
}

// The interpreter counts as busy unless the mutex is free at this instant
// (a mutex that cannot be opened counts as busy).
bool InterpreterBusy() {
  HANDLE mutex = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, APP_CONVERSION_MUTEX);
  if (!mutex) return true;
  const DWORD waited = WaitForSingleObject(mutex, 0);
  const bool busy = waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED;
  if (!busy) ReleaseMutex(mutex);
  CloseHandle(mutex);
  return busy;
}

// Files the scans saw: size and write time at the last look.
struct Look {
  uint64_t size;
  FILETIME written;
};
std::map<std::string, Look> gLooks;  // user-interface thread only
// Hot-folder files taken into a job that could not be removed, as they
// were then: the scans pass over them until they change or are gone.
std::map<std::string, Look> gTaken;  // user-interface thread only
bool gScanBusy = false;              // the same
bool gScanAgain = false;             // the same: a scan was asked for during a scan
volatile LONG gPending = 0;          // read by the watch thread

std::string LookKey(const char *path) {
  std::string key = path;
  CharLowerBuffA(&key[0], (DWORD)key.size());
  return key;
}

// The file into <hot folder>\WAIT under its own name; never over a parked
// file of that name.
bool Park(const AppContext *c, const char *path, const std::string &fileName, int keepSource) {
  char wait[MAX_PATH];
  if (!HotFolderSub(c, HOTFOLDER_WAIT, wait)) return false;
  CreateDirectoryA(wait, NULL);
  const std::string target = std::string(wait) + "\\" + fileName;
  if (target.size() >= MAX_PATH) return false;
  return keepSource ? CopyFileA(path, target.c_str(), TRUE) != 0
                    : MoveFileExA(path, target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

// A job folder and its record given up; the source (copied in) is not
// touched.
void Discard(JobRecord *job, bool folderMade) {
  if (folderMade) JobFolderDelete(job, 1);
  JobRecordDestroy(job);
}

bool SameLook(const Look &a, const Look &b) {
  return a.size == b.size && CompareFileTime(&a.written, &b.written) == 0;
}

// The source of a job imported in move mode leaves the hot folder, a
// read-only one too. One that cannot be deleted is remembered as it is,
// so that no scan imports it again, and the operator is told.
void TakeSourceAway(AppContext *c, const char *path, const std::string &fileName) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  const bool looked = GetFileAttributesExA(path, GetFileExInfoStandard, &data) != 0;
  if (RemoveFileEvenReadOnly(path)) return;
  if (looked) gTaken[LookKey(path)] = {(uint64_t)data.nFileSizeHigh << 32 | data.nFileSizeLow, data.ftLastWriteTime};
  char text[1024];
  snprintf(text, sizeof text, "%s <FILE: %s>", AppLangConv("取り込んだファイルを削除できませんでした"),
           fileName.c_str());
  RoadLog(c, LOG_WARN, c->env.loginUser.name, text);
}

// A file last written at least `ms` before `now` has held its size and
// time for as long as two looks apart would show: the first look may take
// it (a file moved in, or copied with its time kept). A time in the future
// (another machine's clock) never counts.
bool WrittenBefore(const FILETIME &written, const FILETIME &now, DWORD ms) {
  const uint64_t w = (uint64_t)written.dwHighDateTime << 32 | written.dwLowDateTime;
  const uint64_t n = (uint64_t)now.dwHighDateTime << 32 | now.dwLowDateTime;
  return w <= n && n - w >= (uint64_t)ms * 10000;
}

// Open for reading with no sharing: no other program has it open.
bool OpensExclusively(const char *path) {
  HANDLE h = CreateFileA(path, GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

// A hot-folder file that could not be imported goes to <hot folder>\ERROR.
void KeepAside(AppContext *c, const char *folder, const char *path, const char *fileName) {
  const std::string kept = std::string(folder) + HOTFOLDER_KEPT;
  CreateDirectoryA(kept.c_str(), NULL);
  std::string used;
  char text[1024];
  if (MoveToFreeName(path, kept.c_str(), fileName, &used))
    snprintf(text, sizeof text, "%s <FILE: %s, %s\\%s>", AppLangConv("取り込めないファイルを移しました"), fileName,
             HOTFOLDER_KEPT, used.c_str());
  else
    snprintf(text, sizeof text, "%s <FILE: %s>", AppLangConv("取り込めないファイルを移せませんでした"), fileName);
  RoadLog(c, LOG_WARN, c->env.loginUser.name, text);
}

}  // namespace

extern "C" int JobImportLayoutInit(JobRecord *job, const EnvSettings *env) {
  if (!job || !env) return 0;
  PrintLayoutParam &l = job->layout;
  const float w = job->realWidth, h = job->realHeight;
  const PaperSize &paper = env->paper;
  l.DW = l.JW = w;
  l.DH = l.JH = h;
  l.PW = paper.useWidth == 1 ? paper.width : w;
  l.PH = paper.useHeight == 1 ? paper.height : h;
  l.SW = l.PW;
  l.SH = l.PH;
  if (env->newJobMirror) l.REV = 1;
  if (paper.useWidth != 0) {
    if (env->sheetAutoRotate && l.DH > 0 && l.PW > 0) {
      const float a = l.DW / l.DH, b = l.DW / l.PW, c = l.DH / l.PW;
      if ((a < 1 && b < 1 && c <= 1) || (a > 1 && b > 1 && c <= 1)) {
        l.ROTATE = 1;
        l.DW = h;
        l.DH = w;
        if (paper.useHeight == 0) l.PH = w;
      }
    }
    if (env->sheetAutoCentre) l.OFSX = (l.PW - l.DW) * 0.5f;
  }
  l.W = l.DW;
  l.H = l.DH;
  l.SELECT[0] = 1;
  l.FRAME[0][0] = 0;
  l.FRAME[0][1] = 0;
  l.FRAME[0][2] = l.DW;
  l.FRAME[0][3] = l.DH;
  return 1;
}

extern "C" int JobImportMachine(AppContext *c, JobRecord *job, float *dpiX, float *dpiY) {
  if (!c || !job || !dpiX || !dpiY) return 0;
  return NoThrowAt(__func__, 0, [&] {
    MachineList *list = MachineListLoad(c->printerFolder);
    if (!list) return 0;
    struct ListHolder {
      MachineList *list;
      ~ListHolder() { MachineListFree(list); }
    } holder{list};
    if (!MachineListFilter(list, MACHINE_KIND_MASK)) return 0;
    const ImportTemplate *tmpl =
        c->templates && c->env.loginUser.option[0] ? TemplateListFind(c->templates, c->env.loginUser.option, NULL) : NULL;
    const char *name = tmpl ? tmpl->mcn : c->env.machine;
    if (!name[0]) return 0;
    MachineEntry entry;
    if (!MachineListFind(list, name, &entry)) return 0;
    if (!jPdeviceLoadMachine(&entry) && !jPdeviceOpenMachine(&entry)) return 0;
    int ok = (!tmpl || TemplateApplyToMachine(tmpl, &entry)) && JobReceiveFromMachine(job, &entry);
    if (ok) {
      const float scale = entry.resolutionUnit == 1 ? 25.4f : 1.0f;
      *dpiX = (float)entry.resolutionX * scale;
      *dpiY = (float)entry.resolutionY * scale;
    }
    jPdeviceCloseMachine(&entry);
    return ok ? 1 : 0;
  });
}

extern "C" ExtElem *JobImportFileEx(HWND mainWindow, const char *path, int keepSource, int32_t *outcome) {
  int32_t ignored;
  if (!outcome) outcome = &ignored;
  *outcome = JOB_IMPORT_FAILED;
  if (!mainWindow || !path || !jFilesTestFile(path)) return NULL;
  AppContext *c = RoadContext(mainWindow);
  if (!c) return NULL;
  return NoThrowAt<ExtElem *>(__func__, NULL, [&]() -> ExtElem * {
    HCURSOR previous = SetCursor(LoadCursorA(NULL, IDC_APPSTARTING));
    struct CursorBack {
      ~CursorBack() { SetCursor(LoadCursorA(NULL, IDC_ARROW)); }
    } back;
    (void)previous;
    if (!jFilesTestFolder(c->jobFolder)) return NULL;
    char name[JOB_ID_SIZE];
    if (!NewJobFolderName(c->jobFolder, name)) return NULL;

    std::string base, extension;
    SplitName(path, &base, &extension);
    if (IsParkedKind(extension.c_str()) && InterpreterBusy()) {
      *outcome = Park(c, path, base + extension, keepSource) ? JOB_IMPORT_PARKED : JOB_IMPORT_NOT_PARKED;
      return NULL;
    }

    JobRecord *job = JobRecordCreate();
    if (!job) return NULL;
    if (!JobFolderCreate(job, c->jobFolder, name)) {
      Discard(job, false);
      return NULL;
    }
    job->rip = c->env.rip;
    job->dpiX = (float)c->env.resolutionX;
    job->dpiY = (float)c->env.resolutionY;
    // The source is copied in and removed only once the job is complete,
    // so a failure at any step leaves it where it was.
    {
      ImportWait wait(mainWindow, (base + extension).c_str());
      const int loaded = JobLoadSource(job, path, 0);
      if (wait.Cancelled()) {
        Discard(job, true);
        *outcome = wait.Closing() ? JOB_IMPORT_CLOSING : JOB_IMPORT_CANCELLED;
        return NULL;
      }
      if (!loaded) {
        Discard(job, true);
        return NULL;
      }
    }
    JobImportLayoutInit(job, &c->env);
    StrCopyN(job->title, (int)sizeof job->title, job->layout.TITLE);
    job->copies = job->layout.REPEAT;
    float dpiX = 0, dpiY = 0;
    if (!JobSavePrintSettings(job)) {
      Discard(job, true);
      return NULL;
    }
    if (!JobImportMachine(c, job, &dpiX, &dpiY)) {
      // The reason, before the hot folder's line that the file was kept aside.
      char text[1024];
      snprintf(text, sizeof text, "%s <FILE: %s>", AppLangConv("出力機器を開けないため取り込めませんでした"),
               (base + extension).c_str());
      RoadLog(c, LOG_WARN, c->env.loginUser.name, text);
      Discard(job, true);
      return NULL;
    }
    time_t now = time(NULL);
    struct tm local;
    if (localtime_s(&local, &now) == 0) strftime(job->importTime, sizeof job->importTime, "%Y-%m-%d %H:%M", &local);
    job->preRip.dpiX = dpiX;
    job->preRip.dpiY = dpiY;
    job->preRip.colorSpace = JobGetColorMode(job);
    JobRipResolutionFit(job);

    ExtElem *elem = NULL;
    {
      JobListLock lock(c);
      JobList *ready = c->jobLists[JOB_LIST_READY];
      if (JobListAppend(ready, job)) elem = jChainelGetLast(ready);
    }
    if (!elem) {
      Discard(job, true);
      return NULL;
    }
    if (!keepSource) TakeSourceAway(c, path, base + extension);
    *outcome = JOB_IMPORT_DONE;
    return elem;
  });
}

extern "C" ExtElem *JobImportFile(HWND mainWindow, const char *path, int keepSource) {
  return JobImportFileEx(mainWindow, path, keepSource, NULL);
}

extern "C" int JobImportFolderPending(void) { return InterlockedCompareExchange(&gPending, 0, 0) ? 1 : 0; }

extern "C" int JobImportFolder(HWND mainWindow, const char *folderPath) {
  if (!folderPath || !folderPath[0] || !jFilesTestFolder(folderPath)) return 0;
  AppContext *c = RoadContext(mainWindow);
  if (!c) return 0;
  if (gScanBusy) {
    // The running scan may have passed the changed file already: it has
    // the watch look again when it ends.
    gScanAgain = true;
    return 0;
  }
  gScanBusy = true;
  gScanAgain = false;
  int result = NoThrowAt(__func__, 1, [&] {
    std::string folder = folderPath;
    const char *last = CharPrevA(folder.c_str(), folder.c_str() + folder.size());
    if (!(*last == '\\' && last + 1 == folder.c_str() + folder.size())) folder += "\\";
    std::map<std::string, Look> seen;
    FILETIME scanTime;
    GetSystemTimeAsFileTime(&scanTime);
    bool pending = false;
    int imported = 0;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "*.*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const std::string path = folder + data.cFileName;
        if (path.size() > 259) continue;
        // Ready once size and time held between two looks and nobody
        // else has the file open.
        const Look now = {(uint64_t)data.nFileSizeHigh << 32 | data.nFileSizeLow, data.ftLastWriteTime};
        const std::string key = LookKey(path.c_str());
        auto taken = gTaken.find(key);
        if (taken != gTaken.end()) {
          if (SameLook(taken->second, now)) continue;   // imported already
          gTaken.erase(taken);                          // changed since: a new file
        }
        auto before = gLooks.find(key);
        const bool steady = before != gLooks.end() ? SameLook(before->second, now)
                                                   : WrittenBefore(now.written, scanTime, HOTFOLDER_RELOOK_MS);
        if (!steady || !OpensExclusively(path.c_str())) {
          seen[key] = now;
          pending = true;
          continue;
        }
        int32_t outcome = JOB_IMPORT_FAILED;
        ExtElem *elem = JobImportFileEx(mainWindow, path.c_str(), 0, &outcome);
        if (JobRecord *job = JobOfElem(elem)) {
          JobEventLog(c, LOG_INFO, "画像・図面の取り込みが完了しました", job);
          ++imported;
        } else if ((outcome == JOB_IMPORT_FAILED || outcome == JOB_IMPORT_CANCELLED) && IsFile(path.c_str())) {
          KeepAside(c, folder.c_str(), path.c_str(), data.cFileName);
        } else if (outcome == JOB_IMPORT_NOT_PARKED) {
          seen[key] = now;  // tried again at the next look
          pending = true;
        } else if (outcome == JOB_IMPORT_CLOSING) {
          break;   // the window closes: the file stays for the next start
        }
      } while (FindNextFileA(find, &data));
      FindClose(find);
    }
    gLooks.swap(seen);
    for (auto t = gTaken.begin(); t != gTaken.end();)
      t = IsFile(t->first.c_str()) ? std::next(t) : gTaken.erase(t);
    InterlockedExchange(&gPending, pending ? 1 : 0);
    if (pending || gScanAgain) HotFolderRelookLater();
    if (imported > 0) {
      JobListsSaveContext(c);
      JobViewsRequest(c, JOB_VIEW_REFRESH_READY);
    }
    return 1;
  });
  gScanBusy = false;
  return result;
}
