// The pre-RIP worker and the rasterisation both workers share: the job's
// source rendered at the output machine's resolution into
// <job folder>\prerip (.kxb), or a layout simplified into a copy whose
// elements point to rendered images.
#include <stdio.h>
#include <string.h>

#include <windows.h>
#include <commctrl.h>

#include "app_helpers.h"
#include "imbrel.h"
#include "job_folder.h"
#include "job_import.h"
#include "job_list.h"
#include "job_list_lock.h"
#include "job_queue.h"
#include "job_road_internal.h"
#include "job_state.h"
#include "job_workers.h"
#include "no_throw.h"
#include "pixorb.h"
#include "progress.h"
#include "rasterize.h"
#include "source_loaders.h"

namespace {

// The rasterizer's callbacks take the owner as a number; these hand the
// calls on to the request of the rasterisation running on this thread.
thread_local RasterRequest *tRequest = nullptr;

intptr_t RastOpen(intptr_t) { return tRequest && tRequest->start ? tRequest->start(tRequest->owner) : 0; }
void RastClose(intptr_t handle) {
  if (tRequest && tRequest->end) tRequest->end(handle);
}
void RastUpdate(intptr_t handle, int32_t percent, const char *text) {
  if (tRequest && tRequest->set) tRequest->set(handle, percent, text);
}
// A return of 0 asks the rasterizer to stop. The peek callback goes first and can stop the run
// alone; only then is the status asked. A missing request or callback counts as "go on", so a
// rasterisation without progress callbacks is not cancelled from here.
int32_t RastContinue(intptr_t handle) {
  if (!tRequest) return 1;
  if (tRequest->peek && !tRequest->peek(handle)) return 0;
  return tRequest->getStatus ? tRequest->getStatus(handle) : 1;
}

// INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would pass
// as a folder.
bool IsFolder(const char *path) {
  const DWORD a = GetFileAttributesA(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// The request only borrows the job: RasterRequestFree releases the request alone, so the job must
// outlive it.
extern "C" RasterRequest *RasterRequestCreate(JobRecord *job) {
  if (!job) return NULL;
  RasterRequest *r = (RasterRequest *)jMemAlloc(sizeof(RasterRequest));
  if (r) r->job = job;
  return r;
}

extern "C" void RasterRequestFree(RasterRequest *request) {
  if (request) jMemFree(request);
}

// Replaces the owner and all five callbacks together, so one passed as null is cleared, not kept.
// A call with no callback at all is refused and leaves the request as it was.
extern "C" int RasterRequestSetProgress(RasterRequest *request, HWND owner, DeviceProgressStart start,
                                        DeviceProgressEnd end, DeviceProgressGetStatus getStatus,
                                        DeviceProgressSet set, DeviceProgressPeek peek) {
  if (!request || (!start && !end && !getStatus && !set && !peek)) return 0;
  request->owner = owner;
  request->start = start;
  request->end = end;
  request->getStatus = getStatus;
  request->set = set;
  request->peek = peek;
  return 1;
}

// A job that already has pre-RIP data succeeds at once without being rendered again. Otherwise the
// result is written into the job's preRip record only after the rasterizer reports success.
extern "C" int JobRasterize(RasterRequest *request) {
  if (!request || !request->job) return 0;
  JobRecord *job = request->job;
  if (JobHasPreRip(job)) return 1;
  return NoThrowAt(__func__, 0, [&] {
    const PrintLayoutParam &l = job->layout;
    // REV counts only together with ROTATE: ROTATE 1 and REV 1 give 90 degrees mirrored, while
    // ROTATE 0 and REV 1 give neither.
    const int32_t rotation = l.ROTATE == 1 ? 90 : 0;
    const int32_t mirror = l.ROTATE == 1 && l.REV == 1 ? 1 : 0;
    const int32_t kind = JobLayoutKind(job);
    if (kind == -1) return 0;
    float width = job->realWidth, height = job->realHeight;
    // Only a single-page layout is scaled here: a real width of 200 at SCALE 50 is rendered 100
    // wide. Other kinds are rendered at real size and recorded below with scale 100.
    const bool scaled = kind == PAGE_LAYOUT_SINGLE && l.SCFLG != 0;
    if (scaled) {
      width *= (float)l.SCALE / 100.0f;
      height *= (float)l.SCALE / 100.0f;
    }
    // The resolution is an input taken from the preRip record, so it must be filled in before this
    // call.
    const int32_t dpiX = (int32_t)job->preRip.dpiX, dpiY = (int32_t)job->preRip.dpiY;
    char source[JOB_PATH_SIZE], folder[JOB_PATH_SIZE];
    if (!JobSourcePath(job, source) || !jFilesTestFile(source)) return 0;
    if (!JobPreRipFolderPath(job, folder)) return 0;
    // An existing folder is emptied so that files of an earlier run do not mix with the new ones.
    // CreateDirectoryA makes only the last level, so the job folder must already exist.
    if (IsFolder(folder))
      FolderDeleteContents(folder);
    else if (!CreateDirectoryA(folder, NULL))
      return 0;

    // Base name and extension of the source file.
    char base[256] = "", extension[256] = "";
    StrCopyN(base, (int)sizeof base, job->sourceFile);
    char *dot = NULL;
    // The last dot wins: "a.b.shf" splits into "a.b" and ".shf".
    for (char *p = base; *p; p = CharNextA(p))
      if (*p == '.') dot = p;
    // A leading dot does not start an extension, so a file named ".shf" keeps its whole name as
    // the base.
    if (dot && dot != base) {
      StrCopyN(extension, (int)sizeof extension, dot);
      *dot = '\0';
    }
    char output[MAX_PATH];
    int n = snprintf(output, sizeof output, "%s\\%s", folder, base);
    // snprintf returns the length the full text needs, so a value at or above the buffer size
    // means the path was cut; it is refused rather than written to a wrong name.
    if (n <= 0 || n >= (int)sizeof output) return 0;

    HREGS store = LoaderParamStoreCreate(job, NULL);
    // The request must be in place before the progress is opened, because the callbacks find it
    // through tRequest. The former value is put back afterwards, so a nested run on this thread
    // does not lose the outer request.
    RasterRequest *outer = tRequest;
    tRequest = request;
    RastProgress *progress = jRastPgsOpen((intptr_t)request->owner, RastOpen, RastClose, 0, RastUpdate, RastContinue,
                                          AppLangConv("ラスタライズ中"));
    int result = 0;
    // Sources that either library accepts become one bitmap; .shf and .maf layouts are simplified
    // into a copy with the same extension. Any other source leaves result at 0 and ends as a
    // failure.
    if (jImbrel_IsPathAvailable(source) || jPixorb_IsPathAvailable(source)) {
      // 4 is the length of ".kxb": with any other return the rasterizer is not called.
      if (StrCatN(output, (int)sizeof output, ".kxb") == 4)
        result = jRasterizeCreateBitmap(source, output, width, height, dpiX, dpiY, job->rip.quality, store, rotation,
                                        mirror, 1, progress);
    } else if (lstrcmpiA(extension, ".shf") == 0 || lstrcmpiA(extension, ".maf") == 0) {
      const size_t before = strlen(output);
      if ((size_t)StrCatN(output, (int)sizeof output, extension) == strlen(extension)) {
        result = lstrcmpiA(extension, ".shf") == 0
                     ? jRasterizeSimplifyShfElems(source, output, width, height, dpiX, dpiY, job->rip.quality, store,
                                                  progress)
                     : jRasterizeSimplifyMafElems(source, output, width, height, dpiX, dpiY, job->rip.quality, store,
                                                  progress);
      }
      (void)before;
    }
    if (progress) jRastPgsClose(progress);
    tRequest = outer;
    if (store) jRegsClose(store);

    if (result) {
      const char *name = output;
      // Stepping with CharNextA matters here: in Japanese code page 932 the second byte of a
      // character can equal a backslash, and a plain byte scan would cut the name there.
      for (const char *p = output; *p; p = CharNextA(p))
        if (*p == '\\') name = p + 1;
      StrCopyN(job->preRip.file, (int)sizeof job->preRip.file, name);
      job->preRip.present = 1;
      job->preRip.rotate = rotation;
      job->preRip.mirror = mirror;
      job->preRip.printType = l.TYPE;
      job->preRip.printScale = scaled ? l.SCALE : 100;
      job->preRip.colorSpace = JobGetColorMode(job);
    } else {
      // Whatever a failed or cancelled run left is removed; the folder itself stays for the next
      // attempt.
      FolderDeleteContents(folder);
    }
    return result ? 1 : 0;
  });
}

// Both workers come through here. The jPgs callbacks tie the run to the shared progress, so after
// a 0 the caller can ask jPgs_GetStatus whether it was a cancel (0) or a failure.
int JobRasterizeWithProgress(HWND mainWindow, JobRecord *job) {
  int result = 0;
  if (RasterRequest *request = RasterRequestCreate(job)) {
    if (RasterRequestSetProgress(request, AppContextGetStatusBar(mainWindow), jPgs_DevStart, jPgs_DevEnd,
                                 jPgs_DevGetStatus, jPgs_DevSet, jPgs_DevPeek))
      result = JobRasterize(request);
    RasterRequestFree(request);
  }
  return result;
}

// Without a status bar or context it simply returns, and the worker carries on without a display.
void WorkerProgressStart(HWND mainWindow, const char *text, bool peek) {
  HWND statusBar = AppContextGetStatusBar(mainWindow);
  if (!statusBar) return;
  const AppContext *c = AppContextGet(mainWindow);
  if (!c) return;
  const RECT part = c->workerStatusPart;
  RECT window = {0, 0, 0, 0};
  GetWindowRect(statusBar, &window);
  const int height = window.bottom - window.top;
  RECT bar;
  // With part.left 100 and a status bar 24 high, the bar spans 110 to 230 across and 7 to 24 down.
  bar.left = part.left + 10;
  bar.top = (height - 10) / 2;
  bar.right = bar.left + 120;
  bar.bottom = bar.top + 17;
  if (!jPgs_Start(statusBar, &bar)) return;
  RECT area0 = {window.left, 0, window.right - window.left, height};
  RECT area1 = {part.top, 0, part.right - part.top, height};
  jPgs_SetRect(&area0, 0);
  jPgs_SetRect(&area1, 1);
  jPgs_Set(0, AppLangConv(text), PGS_SET_TEXT);
  if (peek) jPgs_Peek();
}

extern "C" int JobPreRip(HWND mainWindow) {
  AppContext *c = AppContextGet(mainWindow);
  JobRecord *job = c ? JobOfElem(c->runningPreRipJob) : NULL;
  if (!job) return 0;
  return NoThrowAt(__func__, 0, [&] {
    // Held until the lambda returns, so it covers the whole rasterisation and the closing log
    // entry.
    ConversionMutexHold mutex(job);
    JobWorkerEnv env;
    JobWorkerEnvTake(c, &env);
    JobEventLog(c, LOG_INFO, "プレRIP処理を開始します", job, env.user);
    const int result = JobRasterizeWithProgress(mainWindow, job);
    if (result)
      JobEventLog(c, LOG_INFO, "プレRIP処理が完了しました", job, env.user);
    else if (jPgs_GetStatus() == 0)
      JobEventLog(c, LOG_INFO, "プレRIP処理を中断しました", job, env.user);
    else
      JobEventLog(c, LOG_WARN, "プレRIP処理に失敗しました", job, env.user);
    return result;
  });
}

extern "C" DWORD WINAPI PreRipThreadProc(LPVOID parameter) {
  AppContext *c = (AppContext *)parameter;
  if (!c) return 1;
  NoThrowVoidAt(__func__, [&] {
    HWND w = c->mainWindow;
    ExtElem *elem = c->runningPreRipJob;
    WorkerProgressStart(w, "プレRIP開始", true);
    const int done = JobPreRip(w);
    // Read before jPgs_End closes the progress, since the branches below need it to tell a cancel
    // from a failure.
    const int status = jPgs_GetStatus();
    jPgs_End();
    // Files parked meanwhile stay in WAIT: only a print pass returns them.
    JobListLock lock(c);
    // The list lock is held from here until the running slot is cleared, so the state change, the
    // saving and the release of the slot happen under one lock.
    if (JobRecord *job = JobOfElem(elem)) {
      // Cancel is tested before done: a cancel noticed after the rendering finished still returns
      // the job to idle and stops the queue.
      if (status == 0) {
        JobSetState(c, job, JOB_STATE_IDLE, JOB_STATE_BY_PRERIP_WORKER, "cancelled");
        JobQueueAbort(w);
      } else if (done) {
        JobSetState(c, job, JOB_STATE_PRERIP_DONE, JOB_STATE_BY_PRERIP_WORKER, "pre-RIP pass done");
        job->selected = 0;
      } else {
        JobSetState(c, job, JOB_STATE_ERROR, JOB_STATE_BY_PRERIP_WORKER, "pre-RIP pass failed");
      }
    }
    JobListsSaveContext(c);
    // Closing the handle does not end the thread, which is still running this code.
    if (c->preRipThread) CloseHandle(c->preRipThread);
    c->preRipThread = NULL;
    c->preRipThreadId = 0;
    // Last: a free slot tells that the worker is done with the context;
    // the queue's next timer tick takes the next job.
    c->runningPreRipJob = NULL;
  });
  return 1;
}
