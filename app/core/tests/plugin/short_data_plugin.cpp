// A printer-driver plug-in of one setting, M (the media), and nothing else: its
// private driver data grows byte by byte with the media name, so the tests
// can give a machine private data of any length from about 25 bytes on.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "fake_driver.h"

// Keeps the media name in the open machine's FakeMachine and carries it between there, the
// caller's settings store and a settings file. The parameter calls need a machine that is already
// open; loading opens one itself when there is none. Saving and loading also carry the device and
// port names.
const FakeModel kFakeModels[] = {{"Short Data Machine", 0, 300}};
const int32_t kFakeModelCount = 1;

bool FakeMachineOpened(MachineEntry *, FakeMachine *m) {
  strcpy(m->media, "plain");
  return true;
}

void FakeMachineClosed(MachineEntry *, FakeMachine *) {}

extern "C" int32_t jPrintGetParam(MachineEntry *e, HREGS store) {
  FakeMachine *c = FakeMachineOf(e);
  return c && store && jRegsSetKey(store, "M", c->media) ? 1 : 0;
}

extern "C" int32_t jPrintSetupParam(MachineEntry *e, HREGS store) {
  FakeMachine *c = FakeMachineOf(e);
  if (!c || !store) return 0;
  char v[REGS_VALUE_BUFFER];
  // A store without M leaves the media as it was; a longer name is cut to the field and still
  // terminated.
  if (jRegsGetKey(store, "M", v)) lstrcpynA(c->media, v, sizeof c->media);
  return 1;
}

extern "C" int32_t jPrintNotifyParam(MachineEntry *e, HREGS store, int32_t) { return jPrintSetupParam(e, store); }

extern "C" int32_t jPrintReceiveParam(MachineEntry *e, HREGS store, int32_t, int32_t) {
  return jPrintGetParam(e, store);
}

extern "C" int32_t jPrintGetSetupText(MachineEntry *e, char *text) { return FakeSetupText(e, text); }

namespace {

// <plug-in file>.rgs beside the plug-in.
bool SettingsPath(const MachineEntry *e, char *path) {
  // snprintf returns the length it needed, so a path that would have been cut off is refused.
  return snprintf(path, MAX_PATH, "%s.rgs", e->driverPath) < MAX_PATH;
}

}  // namespace

extern "C" int32_t jPrintSaveMachine(MachineEntry *e) {
  FakeMachine *c = FakeMachineOf(e);
  char path[MAX_PATH];
  if (!c || !SettingsPath(e, path)) return 0;
  HREGS store = jRegsOpen(path);
  if (!store) return 0;
  // The chain stops at the first step that fails, and then nothing is flushed.
  const bool ok = jRegsClear(store) && jRegsOpenDirectory(store, "\\MACHINE") && jRegsSetKey(store, "M", c->media) &&
                  jRegsSetKey(store, "DEVICE", c->device) && jRegsSetKey(store, "PORT", c->port);
  const int32_t saved = ok ? jRegsFlush(store) : 0;
  jRegsClose(store);
  return saved;
}

extern "C" int32_t jPrintLoadMachine(MachineEntry *e) {
  char path[MAX_PATH];
  // A missing file ends the call before any machine is opened for it.
  if (!e || !SettingsPath(e, path) || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return 0;
  if (!FakeMachineOf(e) && !jPrintOpenMachine(e)) return 0;
  HREGS store = jRegsOpen(path);
  FakeMachine *c = FakeMachineOf(e);
  char v[REGS_VALUE_BUFFER];
  if (store && jRegsOpenDirectory(store, "\\MACHINE")) {
    // Each key is optional: one that is absent leaves the value the machine opened with.
    if (jRegsGetKey(store, "M", v)) lstrcpynA(c->media, v, sizeof c->media);
    if (jRegsGetKey(store, "DEVICE", v)) lstrcpynA(c->device, v, sizeof c->device);
    if (jRegsGetKey(store, "PORT", v)) lstrcpynA(c->port, v, sizeof c->port);
  }
  if (store) jRegsClose(store);
  return 1;
}
