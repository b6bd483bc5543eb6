// A printer-driver plug-in for the print dialog's tests: "Ready Printer"
// names a virtual device and a port, "Bare Printer" neither until its
// set-up dialog gives it a port. Calls are counted for the tests.
#include <windows.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "device.h"

namespace {

struct Context {
  char device[64];
  char port[64];
};

// Ports given by the set-up dialog, for the whole process.
char gBarePort[64] = "";
int32_t gOpen = 0, gSetups = 0;
// Opens that still succeed; -1: every one.
int32_t gOpensLeft = -1;

Context *Of(MachineEntry *e) { return e ? (Context *)e->driverContext : nullptr; }

}  // namespace

extern "C" int32_t jPrintEnumMachine(MachineEnumCallback callback) {
  if (!callback) return 0;
  HMODULE self = NULL;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     (LPCSTR)(void *)&jPrintEnumMachine, &self);
  for (const char *name : {"Ready Printer", "Bare Printer"}) {
    MachineEntry e = {};
    strcpy(e.machineName, name);
    GetModuleFileNameA(self, e.driverPath, sizeof e.driverPath);
    e.kindFlags = 1;
    callback(&e);
  }
  return 2;
}

extern "C" int32_t jPrintOpenMachine(MachineEntry *e) {
  if (!e || gOpensLeft == 0) return 0;
  if (gOpensLeft > 0) --gOpensLeft;
  Context *c = (Context *)calloc(1, sizeof(Context));
  if (!c) return 0;
  if (strcmp(e->machineName, "Ready Printer") == 0) {
    strcpy(c->device, "Virtual A");
    strcpy(c->port, "LPT1:");
  } else {
    strcpy(c->port, gBarePort);
  }
  e->driverContext = c;
  ++gOpen;
  return 1;
}

extern "C" int32_t jPrintCloseMachine(MachineEntry *e) {
  if (!Of(e)) return 0;
  free(e->driverContext);
  e->driverContext = nullptr;
  --gOpen;
  return 1;
}

extern "C" int32_t jPrintGetPort(MachineEntry *e, char *device, char *port) {
  Context *c = Of(e);
  if (!c || !device || !port) return 0;
  strcpy(device, c->device);
  strcpy(port, c->port);
  return 1;
}

extern "C" int32_t jPrintSetupMachine(MachineEntry *e, HWND) {
  Context *c = Of(e);
  if (!c) return 0;
  ++gSetups;
  if (strcmp(e->machineName, "Bare Printer") == 0) {
    strcpy(gBarePort, "USB001");
    strcpy(c->port, gBarePort);
  }
  return 1;
}

// For the tests: machines left open, set-up dialogs run, how many more
// opens succeed (-1 every one); resets the port and the opens.
extern "C" int32_t PortPluginOpenCount() { return gOpen; }
extern "C" int32_t PortPluginSetupCount() { return gSetups; }
extern "C" void PortPluginOpensLeft(int32_t count) { gOpensLeft = count; }
extern "C" void PortPluginReset() {
  gBarePort[0] = '\0';
  gOpensLeft = -1;
  gSetups = 0;
}
