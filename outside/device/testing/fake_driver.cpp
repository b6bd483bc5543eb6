// The driver calls every plug-in of the tests answers alike.
#include "fake_driver.h"

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern "C" int32_t jPrintEnumMachine(MachineEnumCallback callback) {
  if (!callback) return 0;
  HMODULE self = NULL;
  // Looking the module up by the address of a function inside it finds the plug-in this code was
  // compiled into, whatever its file name. The reference count is left alone, so no FreeLibrary is
  // due.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     (LPCSTR)(void *)&jPrintEnumMachine, &self);
  for (int32_t i = 0; i < kFakeModelCount; ++i) {
    MachineEntry e = {};
    strcpy(e.machineName, kFakeModels[i].name);
    GetModuleFileNameA(self, e.driverPath, sizeof e.driverPath);
    e.modelIndex = kFakeModels[i].modelIndex;
    e.kindFlags = 1;
    e.resolutionX = e.resolutionY = kFakeModels[i].resolution;
    // The entry lives on this stack frame, so the callback has to copy what it wants to keep.
    callback(&e);
  }
  return kFakeModelCount;
}

extern "C" int32_t jPrintOpenMachine(MachineEntry *e) {
  if (!e) return 0;
  FakeMachine *m = (FakeMachine *)calloc(1, sizeof(FakeMachine));
  if (!m) return 0;
  if (!FakeMachineOpened(e, m)) {
    free(m);
    return 0;
  }
  // Set only once FakeMachineOpened has agreed; a refused open leaves the caller's entry without
  // this record.
  e->driverContext = m;
  return 1;
}

extern "C" int32_t jPrintCloseMachine(MachineEntry *e) {
  FakeMachine *m = FakeMachineOf(e);
  if (!m) return 0;
  FakeMachineClosed(e, m);
  free(m);
  // With the pointer cleared, a second close finds no machine and returns 0 instead of freeing
  // twice.
  e->driverContext = nullptr;
  return 1;
}

extern "C" int32_t jPrintGetPort(MachineEntry *e, char *device, char *port) {
  FakeMachine *m = FakeMachineOf(e);
  if (!m || !device || !port) return 0;
  // The copies are unbounded, so both buffers need room for DEVICE_PATH_SIZE bytes. jPrintSetPort
  // cuts longer names to that size.
  strcpy(device, m->device);
  strcpy(port, m->port);
  return 1;
}

extern "C" int32_t jPrintSetPort(MachineEntry *e, const char *device, const char *port) {
  FakeMachine *m = FakeMachineOf(e);
  if (!m || !device || !port) return 0;
  lstrcpynA(m->device, device, sizeof m->device);
  lstrcpynA(m->port, port, sizeof m->port);
  return 1;
}

int32_t FakeSetupText(MachineEntry *e, char *text) {
  FakeMachine *m = FakeMachineOf(e);
  if (!m) return 0;
  char line[160];
  // Media holds at most 127 characters, so the line is at most 7 + 127 = 134 and always fits in
  // 160. The length n can therefore be used for the copy, terminator included.
  const int n = snprintf(line, sizeof line, "Media: %s", m->media);
  if (text) memcpy(text, line, (size_t)n + 1);
  return n;
}
