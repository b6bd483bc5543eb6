// A printer-driver plug-in for the wizard's tests: calibratable models
// that print nothing, each failing one step of a job, named after it
// ("fails at EndDoc" ...; "prints" fails none). The calls it received are
// listed, one name a line, by ChartTestCalls.
#include <windows.h>
#include <string.h>

#include <string>

#include "device.h"

namespace {

const char *const kModels[] = {"prints", "fails at DrawPage", "fails at EndPage", "fails at EndDoc"};
std::string gCalls;

struct Context {
  char device[DEVICE_PATH_SIZE];
  char port[DEVICE_PATH_SIZE];
};

Context *Of(MachineEntry *e) { return e ? (Context *)e->driverContext : nullptr; }

// The call is listed; 0 when the machine's model fails at it.
int32_t Step(const PrintJob *job, const char *name) {
  gCalls += std::string(name) + "\n";
  const MachineEntry *e = job ? job->machine : nullptr;
  if (!e || !e->driverContext) return 0;
  const int32_t model = e->modelIndex & 3;
  return model > 0 && strcmp(kModels[model] + strlen("fails at "), name) == 0 ? 0 : 1;
}

}  // namespace

extern "C" const char *ChartTestCalls() { return gCalls.c_str(); }

extern "C" int32_t jPrintEnumMachine(MachineEnumCallback callback) {
  if (!callback) return 0;
  HMODULE self = NULL;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     (LPCSTR)(void *)&jPrintEnumMachine, &self);
  for (int32_t i = 0; i < 4; ++i) {
    MachineEntry e = {};
    e.modelIndex = i;
    strcpy(e.machineName, kModels[i]);
    GetModuleFileNameA(self, e.driverPath, sizeof e.driverPath);
    e.kindFlags = 1;
    e.resolutionX = e.resolutionY = 100;
    callback(&e);
  }
  return 4;
}

extern "C" int32_t jPrintOpenMachine(MachineEntry *e) {
  if (!e) return 0;
  e->driverContext = new Context();
  return 1;
}

extern "C" int32_t jPrintCloseMachine(MachineEntry *e) {
  if (!Of(e)) return 0;
  delete Of(e);
  e->driverContext = nullptr;
  return 1;
}

extern "C" int32_t jPrintGetPort(MachineEntry *e, char *device, char *port) {
  if (!Of(e) || !device || !port) return 0;
  strcpy(device, Of(e)->device);
  strcpy(port, Of(e)->port);
  return 1;
}

extern "C" int32_t jPrintSetPort(MachineEntry *e, const char *device, const char *port) {
  if (!Of(e) || !device || !port) return 0;
  lstrcpynA(Of(e)->device, device, DEVICE_PATH_SIZE);
  lstrcpynA(Of(e)->port, port, DEVICE_PATH_SIZE);
  return 1;
}

extern "C" int32_t jPrintSetRendColSpaceEx(MachineEntry *e, int32_t) { return Of(e) ? 1 : 0; }

extern "C" int32_t jPrintSetup(PrintJob *job) { return Step(job, "Setup"); }
extern "C" int32_t jPrintStartDoc(PrintJob *job) { return Step(job, "StartDoc"); }
extern "C" int32_t jPrintStartPage(PrintJob *job, float, float, float, float) { return Step(job, "StartPage"); }
extern "C" int32_t jPrintDrawPage(PrintJob *job, float, float, float, float) { return Step(job, "DrawPage"); }
extern "C" int32_t jPrintEndPage(PrintJob *job, int32_t abort) { return Step(job, abort ? "EndPage abort" : "EndPage"); }
extern "C" int32_t jPrintEndDoc(PrintJob *job) { return Step(job, "EndDoc"); }
