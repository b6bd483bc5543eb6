// Print devices: an open machine, a drawing context and the print job
// record handed to the machine's printer-driver plug-in. The document and
// page calls forward to the plug-in's job exports in their fixed order;
// the caller's progress callbacks reach the plug-in through the job.
#include <new>

#include "device_internal.h"

namespace {

typedef int32_t (*JobFunc)(PrintJob *job);
typedef int32_t (*JobRectFunc)(PrintJob *job, float x0, float y0, float x1, float y1);
typedef int32_t (*JobEndPageFunc)(PrintJob *job, int32_t abort);

// The plug-in's job exports, bound from its module (kept loaded while the
// device is open).
struct DriverJob {
  HMODULE module = NULL;
  JobFunc setup = nullptr, startDoc = nullptr, endDoc = nullptr;
  JobRectFunc startPage = nullptr, drawPage = nullptr;
  JobEndPageFunc endPage = nullptr;
  bool inDocument = false;
};

template <typename T>
void Bind(HMODULE module, const char *name, T *slot) {
  *slot = reinterpret_cast<T>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

// The job's progress: the handle the plug-in sees is the device itself.
intptr_t JobProgressOpen(intptr_t user) {
  PrintDeviceRecord *d = (PrintDeviceRecord *)user;
  if (!d) return 0;
  d->progressHandle = d->progressStart ? d->progressStart(d->owner) : 0;
  return user;
}

void JobProgressClose(intptr_t handle) {
  PrintDeviceRecord *d = (PrintDeviceRecord *)handle;
  if (!d) return;
  if (d->progressEnd && d->progressHandle) d->progressEnd(d->progressHandle);
  d->progressHandle = 0;
}

void JobProgressSet(intptr_t handle, int32_t percent, const char *text) {
  PrintDeviceRecord *d = (PrintDeviceRecord *)handle;
  if (d && d->progressSet && d->progressHandle) d->progressSet(d->progressHandle, percent, text);
}

// 1 to go on, 0 once the user cancelled.
int32_t JobProgressPoll(intptr_t handle) {
  PrintDeviceRecord *d = (PrintDeviceRecord *)handle;
  if (!d || !d->progressHandle) return 1;
  if (d->progressPeek && d->progressPeek(d->progressHandle) == 0) return 0;
  if (d->progressGetStatus && d->progressGetStatus(d->progressHandle) == 0) return 0;
  return 1;
}

DriverJob *JobOf(PrintDeviceRecord *d) { return d ? (DriverJob *)d->driver : nullptr; }

// The job record as the plug-in gets it, refreshed from the caller's fields.
PrintJob *Job(PrintDeviceRecord *d) {
  d->job.user = (intptr_t)d;
  CopyTextField(d->job.jobName, sizeof d->job.jobName, d->documentName);
  d->job.drawingContext = d->drawingContext;
  d->job.machine = d->machine;
  d->job.progressOpen = JobProgressOpen;
  d->job.progressClose = JobProgressClose;
  d->job.progressSet = JobProgressSet;
  d->job.progressPoll = JobProgressPoll;
  return &d->job;
}

template <typename F>
int Forward(PrintDeviceRecord *d, F call) {
  DriverJob *j = JobOf(d);
  if (!j || !d->machine || !d->machine->driverContext) return 0;
  return NoThrow(0, [&]() -> int { return call(j, Job(d)); });
}

}  // namespace

extern "C" PrintDeviceRecord *jPdeviceOpen(MachineEntry *machine, HWND owner, const char *documentName) {
  if (!machine || !machine->driverContext) return nullptr;
  return NoThrow<PrintDeviceRecord *>(nullptr, [&]() -> PrintDeviceRecord * {
    char path[DEVICE_PATH_SIZE];
    CopyTextField(path, sizeof path, machine->driverPath);
    HMODULE module = path[0] ? LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH) : NULL;
    if (!module) return nullptr;
    DriverJob *j = new (std::nothrow) DriverJob;
    if (!j) {
      FreeLibrary(module);
      return nullptr;
    }
    j->module = module;
    Bind(module, "jPrintSetup", &j->setup);
    Bind(module, "jPrintStartDoc", &j->startDoc);
    Bind(module, "jPrintStartPage", &j->startPage);
    Bind(module, "jPrintDrawPage", &j->drawPage);
    Bind(module, "jPrintEndPage", &j->endPage);
    Bind(module, "jPrintEndDoc", &j->endDoc);
    HGDC gdc = jGdcOpen();
    PrintDeviceRecord *d = gdc ? (PrintDeviceRecord *)jMemAlloc(sizeof(PrintDeviceRecord)) : nullptr;
    if (!j->setup || !j->startDoc || !j->startPage || !j->drawPage || !j->endPage || !j->endDoc || !d) {
      if (d) jMemFree(d);
      if (gdc) jGdcClose(gdc);
      FreeLibrary(module);
      delete j;
      return nullptr;
    }
    memset(d, 0, sizeof *d);
    // The name is cut at 63 bytes, never inside a double-byte character.
    CopyTextField(d->documentName, sizeof d->documentName, documentName ? documentName : "");
    d->owner = owner;
    d->drawingContext = gdc;
    d->machine = machine;
    d->driver = j;
    return d;
  });
}

extern "C" int jPdeviceClose(PrintDeviceRecord *d) {
  DriverJob *j = JobOf(d);
  if (!j) return 0;
  return NoThrow(0, [&]() -> int {
    if (j->inDocument && d->machine && d->machine->driverContext) j->endDoc(Job(d));
    if (d->machine) DeviceCalibChartMode(d->machine, false);
    if (d->drawingContext) jGdcClose(d->drawingContext);
    FreeLibrary(j->module);
    delete j;
    jMemFree(d);
    return 1;
  });
}

extern "C" int jPdeviceSetup(PrintDeviceRecord *d) {
  return Forward(d, [&](DriverJob *j, PrintJob *job) {
    // The machine's calibration curves, unless it prints the chart.
    uint8_t table[GDC_TRANSFER_SIZE];
    GdcSetTransfer(d->drawingContext, DeviceCalibTable(d->machine, table) ? table : NULL);
    return j->setup(job) ? 1 : 0;
  });
}

extern "C" int jPdeviceStartDoc(PrintDeviceRecord *d) {
  return Forward(d, [](DriverJob *j, PrintJob *job) {
    j->inDocument = j->startDoc(job) != 0;
    return j->inDocument ? 1 : 0;
  });
}

extern "C" int jPdeviceStartPage(PrintDeviceRecord *d, const DeviceRect *page) {
  if (!page) return 0;
  return Forward(d, [&](DriverJob *j, PrintJob *job) {
    return j->startPage(job, page->x0, page->y0, page->x1, page->y1) ? 1 : 0;
  });
}

extern "C" int jPdeviceDrawPage(PrintDeviceRecord *d, const DeviceRect *page) {
  if (!page) return 0;
  return Forward(d, [&](DriverJob *j, PrintJob *job) {
    return j->drawPage(job, page->x0, page->y0, page->x1, page->y1) ? 1 : 0;
  });
}

extern "C" int jPdeviceEndPage(PrintDeviceRecord *d, int32_t abort) {
  return Forward(d, [&](DriverJob *j, PrintJob *job) { return j->endPage(job, abort) ? 1 : 0; });
}

extern "C" int jPdeviceEndDoc(PrintDeviceRecord *d) {
  return Forward(d, [](DriverJob *j, PrintJob *job) {
    j->inDocument = false;
    return j->endDoc(job) ? 1 : 0;
  });
}
