// A printer-driver plug-in for the print dialog's tests: "Ready Printer"
// names a virtual device and a port, "Bare Printer" neither until its
// set-up dialog gives it a port. Calls are counted for the tests.
#include <windows.h>
#include <string.h>

#include "fake_driver.h"

namespace {

// Ports given by the set-up dialog, for the whole process.
char gBarePort[64] = "";
int32_t gOpen = 0, gSetups = 0;
// Opens that still succeed; -1: every one.
int32_t gOpensLeft = -1;

}  // namespace

const FakeModel kFakeModels[] = {{"Ready Printer", 0, 0}, {"Bare Printer", 0, 0}};
const int32_t kFakeModelCount = 2;

bool FakeMachineOpened(MachineEntry *e, FakeMachine *m) {
  if (gOpensLeft == 0) return false;
  if (gOpensLeft > 0) --gOpensLeft;
  if (strcmp(e->machineName, "Ready Printer") == 0) {
    strcpy(m->device, "Virtual A");
    strcpy(m->port, "LPT1:");
  } else {
    strcpy(m->port, gBarePort);
  }
  ++gOpen;
  return true;
}

void FakeMachineClosed(MachineEntry *, FakeMachine *) { --gOpen; }

extern "C" int32_t jPrintSetupMachine(MachineEntry *e, HWND) {
  FakeMachine *c = FakeMachineOf(e);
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
