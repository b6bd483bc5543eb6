// The job queue: the first queued job of the waiting list starts when no
// worker runs; auto-output queues every idle job; the abort returns the
// queue to idle and switches auto-output off. Every walk of the waiting
// list holds the context's list lock, so it never overlaps a worker's
// end-of-run update.
#include <windows.h>
#include <commctrl.h>
#include <string.h>

#include "bmp_button.h"
#include "job_import.h"
#include "job_list.h"
#include "job_list_lock.h"
#include "job_queue.h"
#include "job_road_internal.h"
#include "job_state.h"
#include "job_workers.h"
#include "no_throw.h"
#include "progress.h"

namespace {

// User-interface thread only.
int gQueueRunFlag = 0;
int gTimerBusy = 0;

bool SameElem(const ExtElem *a, const ExtElem *b) { return a && b && jExtElemIsEqual(a->id, b->id); }

bool IsRunning(const AppContext *c, const ExtElem *e) {
  return SameElem(e, c->runningPrintJob) || SameElem(e, c->runningPreRipJob);
}

void SyncMarks(AppContext *c) {
  if (c->views.syncMarks) c->views.syncMarks(c->mainWindow, JOB_LIST_READY);
}

// Sets the target state on the chosen waiting jobs; their number.
template <typename Choose>
int QueueJobs(AppContext *c, int32_t target, JobStateBy by, Choose choose) {
  int count = 0;
  JobListLock lock(c);
  for (ExtElem *e = jChainelGetFirst(c->jobLists[JOB_LIST_READY]); e; e = jExtElemGetNext(e)) {
    JobRecord *job = JobOfElem(e);
    if (!job || IsRunning(c, e) || !choose(job)) continue;
    if (JobSetState(c, job, target, by, NULL)) ++count;
  }
  return count;
}

void AbortNow(AppContext *c) {
  {
    JobListLock lock(c);
    if (c->runningPrintJob || c->runningPreRipJob) jPgs_Abort();
    for (ExtElem *e = jChainelGetFirst(c->jobLists[JOB_LIST_READY]); e; e = jExtElemGetNext(e)) {
      JobRecord *job = JobOfElem(e);
      if (job && !IsRunning(c, e) &&
          (job->state == JOB_STATE_PRINT_QUEUED || job->state == JOB_STATE_PRERIP_QUEUED))
        JobSetState(c, job, JOB_STATE_IDLE, JOB_STATE_BY_QUEUE_ABORT, NULL);
    }
    c->env.autoOutput = 0;  // under the lock: a worker's settings snapshot reads it
  }
  if (c->parts.autoOutputButton) BmpButtonSetState(c->parts.autoOutputButton, BMPBTN_NORMAL, 1);
  JobViewsRequest(c, JOB_VIEW_REFRESH_READY);
}

}  // namespace

extern "C" int JobQueueStartNext(HWND mainWindow, int force) {
  AppContext *c = RoadContext(mainWindow);
  if (!c) return 0;
  NoThrowVoidAt(__func__, [&] {
    // A worker posted an abort: nothing starts until it is handled.
    if (InterlockedCompareExchange(&c->queueAbortPending, 0, 0)) return;
    JobListLock lock(c);
    if (c->runningPrintJob || c->runningPreRipJob) return;
    if (!force && !gQueueRunFlag) return;
    gQueueRunFlag = 0;
    if (jPgs_GetActive()) return;
    ExtElem *next = NULL;
    for (ExtElem *e = jChainelGetFirst(c->jobLists[JOB_LIST_READY]); e && !next; e = jExtElemGetNext(e)) {
      JobRecord *job = JobOfElem(e);
      if (job && (job->state == JOB_STATE_PRINT_QUEUED || job->state == JOB_STATE_PRERIP_QUEUED)) next = e;
    }
    if (!next) return;
    JobRecord *job = JobOfElem(next);
    const bool print = job->state == JOB_STATE_PRINT_QUEUED;
    const int32_t queued = job->state;
    if (!JobSetState(c, job, print ? JOB_STATE_PRINTING : JOB_STATE_PRERIP_RUNNING, JOB_STATE_BY_QUEUE_START,
                     print ? "print worker started" : "pre-RIP worker started"))
      return;
    gQueueRunFlag = 1;
    (print ? c->runningPrintJob : c->runningPreRipJob) = next;
    // The worker's progress window sits over the status bar's fifth part:
    // read here, as a worker asking the window's thread would wait for
    // any import that thread is busy with.
    RECT part = {0, 0, 0, 0};
    if (HWND statusBar = AppContextGetStatusBar(mainWindow)) SendMessageA(statusBar, SB_GETRECT, 4, (LPARAM)&part);
    c->workerStatusPart = part;
    DWORD id = 0;
    HANDLE thread = CreateThread(NULL, 0, print ? PrintThreadProc : PreRipThreadProc, c, CREATE_SUSPENDED, &id);
    if (!thread) {
      // No worker: the job waits in its queue again and the slot is free.
      JobSetState(c, job, queued, JOB_STATE_BY_QUEUE_START, "no worker thread");
      (print ? c->runningPrintJob : c->runningPreRipJob) = NULL;
      gQueueRunFlag = 0;
      return;
    }
    if (print) {
      c->printThread = thread;
      c->printThreadId = id;
    } else {
      c->preRipThread = thread;
      c->preRipThreadId = id;
    }
    ResumeThread(thread);
  });
  return 0;
}

extern "C" int JobQueueAutoRun(HWND mainWindow) {
  AppContext *c = RoadContext(mainWindow);
  if (!c || !c->env.autoOutput) return 0;
  return NoThrowAt(__func__, 0, [&] {
    SyncMarks(c);
    const int count = QueueJobs(c, JOB_STATE_PRINT_QUEUED, JOB_STATE_BY_AUTO_OUTPUT,
                                [](const JobRecord *job) { return job->state == JOB_STATE_IDLE; });
    if (count > 0) {
      JobQueueStartNext(mainWindow, 1);
    }
    return count;
  });
}

namespace {

int QueueSelected(HWND mainWindow, int32_t target, JobStateBy by) {
  AppContext *c = RoadContext(mainWindow);
  if (!c) return 0;
  return NoThrowAt(__func__, 0, [&] {
    SyncMarks(c);
    const int count =
        QueueJobs(c, target, by, [&](const JobRecord *job) { return job->selected == 1 && job->state != target; });
    if (count > 0) {
      JobQueueStartNext(mainWindow, 1);
    }
    return count;
  });
}

}  // namespace

extern "C" int JobQueuePrintSelected(HWND mainWindow) { return QueueSelected(mainWindow, JOB_STATE_PRINT_QUEUED, JOB_STATE_BY_PRINT_CMD);
}

extern "C" int JobQueuePreRipSelected(HWND mainWindow) {
  return QueueSelected(mainWindow, JOB_STATE_PRERIP_QUEUED, JOB_STATE_BY_PRERIP_CMD);
}

extern "C" void JobQueueAbort(HWND mainWindow) {
  AppContext *c = RoadContext(mainWindow);
  if (!c) return;
  NoThrowVoidAt(__func__, [&] {
    // Off the window's thread (a worker's cancel) the abort is handed over:
    // the setting, the button and the views belong to that thread.
    if (IsWindow(mainWindow) && GetWindowThreadProcessId(mainWindow, NULL) != GetCurrentThreadId()) {
      InterlockedExchange(&c->queueAbortPending, 1);
      if (PostMessageA(mainWindow, WM_JOB_QUEUE_ABORT, 0, 0)) return;
      InterlockedExchange(&c->queueAbortPending, 0);
    }
    AbortNow(c);
  });
}

extern "C" int JobQueueTimer(HWND mainWindow) {
  if (gTimerBusy || !AppContextGet(mainWindow)) return 0;
  gTimerBusy = 1;
  if (JobQueueAutoRun(mainWindow) <= 0) JobQueueStartNext(mainWindow, 0);
  gTimerBusy = 0;
  return 1;
}

extern "C" int JobRoadMessage(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) {
  AppContext *c = AppContextGet(mainWindow);
  if (!c) return 0;
  LRESULT r = 0;
  switch (message) {
    case WM_HOTFOLDER_NOTIFY:
      r = HotFolderNotice(mainWindow, wParam, lParam);
      break;
    case WM_JOB_VIEWS:
      JobViewsRun(RoadContext(mainWindow), (int)wParam);
      break;
    case WM_JOB_QUEUE_ABORT:
      AbortNow(RoadContext(mainWindow));
      InterlockedExchange(&c->queueAbortPending, 0);
      break;
    case WM_TIMER:
      if (wParam != TIMER_AUTORUN) return 0;
      JobQueueTimer(mainWindow);
      break;
    default:
      return 0;
  }
  if (result) *result = r;
  return 1;
}
