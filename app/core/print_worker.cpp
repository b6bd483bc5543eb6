// The print worker: one print pass of the running print job. The job is
// rasterised first unless pre-RIP data is present; its machine is opened
// in the device layer with the job's settings; every page of every copy
// is composed in the device's drawing context and sent as one document.
// The job then moves to the printed list (every page accepted), becomes an
// error (a failure) or returns to idle with the whole queue (a cancel
// before every page was accepted).
#include <stdio.h>
#include <string.h>

#include <string>

#include "app_helpers.h"
#include "job_folder.h"
#include "job_import.h"
#include "job_list.h"
#include "job_list_lock.h"
#include "job_print.h"
#include "job_queue.h"
#include "job_road_internal.h"
#include "job_state.h"
#include "job_workers.h"
#include "no_throw.h"
#include "progress.h"

namespace {

// The PrintDevice and the machine it keeps open.
struct OpenPrintDevice {
  PrintDevice device;   // first: the caller's pointer
  MachineEntry machine;
  bool machineOpen;
};

struct RectArrays {
  RectArray *pages = NULL, *items = NULL;
  ~RectArrays() {
    RectArrayFree(pages);
    RectArrayFree(items);
  }
};

// Capacities of the page and item arrays by layout kind.
void ArrayCapacities(const JobRecord *job, int32_t *pages, int32_t *items) {
  switch (JobLayoutKind(job)) {
    case PAGE_LAYOUT_TILE:
      *pages = 1;
      *items = job->layout.NUM;
      break;
    case PAGE_LAYOUT_DIVISION:
      *pages = *items = job->layout.DIV_NUM;
      break;
    default:
      *pages = *items = 1;
  }
}

// The copies and pages of the pass through the callback table; 1 when
// the device accepted every page.
int OutputPages(PrintDevice *device, PageCallbackTable *table, RectArrays &arrays, LogHandlerContext *log) {
  HGDC gdc = device->device->drawingContext;
  int number = 1;
  for (int32_t copy = 0; copy < device->copies; ++copy) {
    device->copyIndex = copy;
    FloatRect boxBuffer = {0, 0, 0, 0};
    const FloatRect *box = table->box(&boxBuffer, device);
    RectArrayReset(arrays.pages);
    const int32_t n = table->list(device, box, arrays.pages);
    if (n <= 0) return 0;
    for (int32_t j = 0; j < n; ++j) {
      jGdcClear(gdc);
      FloatRect page;
      if (!RectArrayGet(arrays.pages, j, &page)) continue;
      char line[256];
      snprintf(line, sizeof line, "%d%s", number, AppLangConv("枚目の印刷データを送信開始"));
      LogHandlerWithFile((intptr_t)log, LOG_INFO, line);
      if (!table->draw(device, box, &page)) return 0;
      RectArrayReset(arrays.items);
      const int32_t m = table->items(device, box, &page, arrays.items);
      for (int32_t k = 0; k < m; ++k) table->mark(device, RectArrayGet(arrays.items, k, NULL), &page);
      table->extras(device, &page);
      if (!table->output(device, &page)) return 0;
      snprintf(line, sizeof line, "%d%s", number, AppLangConv("枚目の印刷データを送信完了"));
      LogHandlerWithFile((intptr_t)log, LOG_INFO, line);
      ++number;
    }
  }
  return 1;
}

// PrintDeviceOpen telling which step failed: *failedStep names it (NULL
// on success).
PrintDevice *PrintDeviceOpenStep(JobRecord *job, const MachineEntry *entry, HWND owner, const char *documentName,
                                 const char **failedStep) {
  *failedStep = "exception";
  return NoThrowAt<PrintDevice *>(__func__, NULL, [&]() -> PrintDevice * {
    OpenPrintDevice *d = (OpenPrintDevice *)jMemAlloc(sizeof(OpenPrintDevice));
    if (!d) {
      *failedStep = "no memory for the device record";
      return NULL;
    }
    d->machine = *entry;
    d->machine.driverContext = NULL;
    d->machineOpen = jPdeviceLoadMachine(&d->machine) || jPdeviceOpenMachine(&d->machine);
    d->device.job = job;
    if (d->machineOpen) d->device.device = jPdeviceOpen(&d->machine, owner, documentName);
    const int32_t space = JobPreRipRenderSpace(job);
    const char *step = NULL;
    if (!d->machineOpen)
      step = "the machine could not be loaded or opened";
    else if (!d->device.device)
      step = "the device could not be opened";
    else if (!JobSendToMachine(job, d->device.device->machine))
      step = "the machine refused the job's settings";
    else if (space == 0)
      step = "the job has no render colour space";
    else if (!jPdeviceSetRendColSpaceEx(d->device.device->machine, space))
      step = "the device refused the render colour space";
    *failedStep = step;
    if (step) {
      PrintDeviceClose(&d->device);
      return NULL;
    }
    return &d->device;
  });
}

}  // namespace

extern "C" PrintDevice *PrintDeviceOpen(JobRecord *job, const MachineEntry *entry, HWND owner,
                                        const char *documentName) {
  if (!job || !entry) return NULL;
  const char *failedStep = NULL;
  return PrintDeviceOpenStep(job, entry, owner, documentName ? documentName : "", &failedStep);
}

extern "C" void PrintDeviceClose(PrintDevice *device) {
  if (!device) return;
  OpenPrintDevice *d = (OpenPrintDevice *)device;
  if (d->device.device) jPdeviceClose(d->device.device);
  if (d->machineOpen) jPdeviceCloseMachine(&d->machine);
  jMemFree(d);
}

extern "C" int PrintDeviceSetProgress(PrintDevice *device, DeviceProgressStart start, DeviceProgressEnd end,
                                      DeviceProgressGetStatus getStatus, DeviceProgressSet set,
                                      DeviceProgressPeek peek) {
  if (!device || !device->device || (!start && !end && !getStatus && !set && !peek)) return 0;
  PrintDeviceRecord *r = device->device;
  if (start) r->progressStart = start;
  if (end) r->progressEnd = end;
  if (getStatus) r->progressGetStatus = getStatus;
  if (set) r->progressSet = set;
  if (peek) r->progressPeek = peek;
  return 1;
}

extern "C" int JobPrint(HWND mainWindow) {
  AppContext *c = AppContextGet(mainWindow);
  JobRecord *job = c ? JobOfElem(c->runningPrintJob) : NULL;
  if (!job) return 0;
  return NoThrowAt(__func__, 0, [&] {
    // Held to the end of the pass, the output to the device included:
    // imports park the interpreter's files meanwhile.
    ConversionMutexHold mutex(job);
    RectArrays arrays;
    int32_t pageCapacity = 1, itemCapacity = 1;
    ArrayCapacities(job, &pageCapacity, &itemCapacity);
    arrays.pages = RectArrayCreate(pageCapacity);
    arrays.items = RectArrayCreate(itemCapacity);
    if (!arrays.pages || !arrays.items) return 0;
    // The settings of this pass, taken once: the environment dialog may
    // change them while the job prints.
    JobWorkerEnv env;
    JobWorkerEnvTake(c, &env);
    LogHandlerContext log;
    JobLogContextFill(c, job, &log, env.user);
    JobEventLog(c, LOG_INFO, "印刷処理を開始します", job, env.user);

    int result = 0;
    PrintDevice *device = NULL;
    PageCallbackTable *table = NULL;
    bool ready = true;
    if (!JobHasPreRip(job)) {
      JobStepLog(&log, LOG_INFO, "ラスタライズ開始");
      const int rasterised = JobRasterizeWithProgress(mainWindow, job);
      if (rasterised)
        JobStepLog(&log, LOG_INFO, "ラスタライズ完了");
      else if (jPgs_GetStatus() == 0)
        JobStepLog(&log, LOG_INFO, "ラスタライズ中断");
      else
        JobStepLog(&log, LOG_WARN, "ラスタライズ失敗");
      ready = rasterised != 0;
    }
    MachineEntry entry;
    const char *failedStep = NULL;
    if (!ready) {
      // The rasterising step logged its own end.
    } else if (!JobFindMachine(job, c->printerFolder, &entry)) {
      failedStep = "the job's machine is not registered";
    } else {
      char name[64];
      StrCopyN(name, (int)sizeof name, env.spoolerDocNameType == 1 ? job->sourceFile : job->title);
      device = PrintDeviceOpenStep(job, &entry, mainWindow, name, &failedStep);
    }
    if (failedStep) JobFailureDetail(c, job, "PrintDeviceOpen", failedStep);
    if (device) {
      MachineEntry *machine = device->device->machine;
      const int32_t length = jPdeviceGetSetupText(machine, NULL);
      if (length > 0) {
        std::string text((size_t)length + 1, '\0');
        jPdeviceGetSetupText(machine, &text[0]);
        char line[1024];
        snprintf(line, sizeof line, "%s (%s)", AppLangConv("印刷設定"), text.c_str());
        LogHandlerWithFile((intptr_t)&log, LOG_INFO, line);
      }
      jPdeviceSetLogHandler(machine, LogHandlerWithFile, (intptr_t)&log);
      if (!PrintDeviceSetProgress(device, jPgs_DevStart, jPgs_DevEnd, jPgs_DevGetStatus, jPgs_DevSet,
                                  jPgs_DevPeek))
        JobFailureDetail(c, job, "JobPrint", "the device took no progress callbacks");
      else if (!PrintDeviceSelectDrawer(device))
        JobFailureDetail(c, job, "JobPrint", "no drawer for the job's layout");
      else if ((table = PageCallbackTableCreate(job)) == NULL)
        JobFailureDetail(c, job, "JobPrint", "no page callback table");
      else if (!(result = OutputPages(device, table, arrays, &log)) && jPgs_GetStatus() != 0)
        JobFailureDetail(c, job, "JobPrint", "a page was not drawn or not accepted");
    }
    PageCallbackTableFree(table);
    PrintDeviceClose(device);
    if (result) {
      if (env.preRipDiscard) JobPreRipDiscard(job);
      JobEventLog(c, LOG_INFO, "印刷処理が完了しました", job, env.user);
    } else if (jPgs_GetStatus() == 0) {
      JobEventLog(c, LOG_INFO, "印刷処理を中断しました", job, env.user);
    } else {
      JobEventLog(c, LOG_WARN, "印刷処理に失敗しました", job, env.user);
    }
    return result;
  });
}

extern "C" DWORD WINAPI PrintThreadProc(LPVOID parameter) {
  AppContext *c = (AppContext *)parameter;
  if (!c) return 1;
  NoThrowVoidAt(__func__, [&] {
    HWND w = c->mainWindow;
    ExtElem *elem = c->runningPrintJob;
    WorkerProgressStart(w, "出力開始", false);
    const int printed = JobPrint(w);
    const int status = jPgs_GetStatus();
    jPgs_End();
    WaitFolderReturn(w);
    JobListLock lock(c);
    JobRecord *job = JobOfElem(elem);
    if (printed && job) {
      // Every page was accepted: the job is printed, also when a cancel
      // came after its last page (it must not be printed twice).
      JobList *ready = c->jobLists[JOB_LIST_READY], *finish = c->jobLists[JOB_LIST_FINISH];
      if (jChainelDetachElem(ready, elem->id) >= 0 && jChainelAppendElem(finish, elem) < 1)
        jChainelAppendElem(ready, elem);
      JobSetState(c, job, JOB_STATE_PRINTED, JOB_STATE_BY_PRINT_WORKER,
                  status == 0 ? "every page accepted, cancelled after the last" : "every page accepted");
      job->selected = 0;
      JobListsSaveContext(c);
      if (status == 0) JobQueueAbort(w);
    } else if (job) {
      if (status == 0) {
        JobSetState(c, job, JOB_STATE_IDLE, JOB_STATE_BY_PRINT_WORKER, "cancelled");
        JobQueueAbort(w);
      } else {
        JobSetState(c, job, JOB_STATE_ERROR, JOB_STATE_BY_PRINT_WORKER, "print pass failed");
      }
    }
    if (c->printThread) CloseHandle(c->printThread);
    c->printThread = NULL;
    c->printThreadId = 0;
    // Last: a free slot tells that the worker is done with the context;
    // the queue's next timer tick takes the next job.
    c->runningPrintJob = NULL;
  });
  return 1;
}
