// A printer-driver plug-in of one setting, M (the media), and nothing else: its
// private driver data grows byte by byte with the media name, so the tests
// can give a machine private data of any length from about 25 bytes on.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "device.h"

namespace {

struct Context {
  char media[128];
  char device[64];
  char port[64];
};

Context *Of(MachineEntry *e) { return e ? (Context *)e->driverContext : nullptr; }

}  // namespace

extern "C" int32_t jPrintEnumMachine(MachineEnumCallback callback) {
  if (!callback) return 0;
  MachineEntry e = {};
  strcpy(e.machineName, "Short Data Machine");
  HMODULE self = NULL;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     (LPCSTR)(void *)&jPrintEnumMachine, &self);
  GetModuleFileNameA(self, e.driverPath, sizeof e.driverPath);
  e.kindFlags = 1;
  e.resolutionX = e.resolutionY = 300;
  callback(&e);
  return 1;
}

extern "C" int32_t jPrintOpenMachine(MachineEntry *e) {
  if (!e) return 0;
  Context *c = (Context *)calloc(1, sizeof(Context));
  if (!c) return 0;
  strcpy(c->media, "plain");
  e->driverContext = c;
  return 1;
}

extern "C" int32_t jPrintCloseMachine(MachineEntry *e) {
  if (!Of(e)) return 0;
  free(e->driverContext);
  e->driverContext = nullptr;
  return 1;
}

extern "C" int32_t jPrintGetParam(MachineEntry *e, HREGS store) {
  Context *c = Of(e);
  return c && store && jRegsSetKey(store, "M", c->media) ? 1 : 0;
}

extern "C" int32_t jPrintSetupParam(MachineEntry *e, HREGS store) {
  Context *c = Of(e);
  if (!c || !store) return 0;
  char v[REGS_VALUE_BUFFER];
  if (jRegsGetKey(store, "M", v)) lstrcpynA(c->media, v, sizeof c->media);
  return 1;
}

extern "C" int32_t jPrintNotifyParam(MachineEntry *e, HREGS store, int32_t) { return jPrintSetupParam(e, store); }

extern "C" int32_t jPrintReceiveParam(MachineEntry *e, HREGS store, int32_t, int32_t) {
  return jPrintGetParam(e, store);
}

extern "C" int32_t jPrintGetPort(MachineEntry *e, char *device, char *port) {
  Context *c = Of(e);
  if (!c || !device || !port) return 0;
  strcpy(device, c->device);
  strcpy(port, c->port);
  return 1;
}

extern "C" int32_t jPrintSetPort(MachineEntry *e, const char *device, const char *port) {
  Context *c = Of(e);
  if (!c || !device || !port) return 0;
  lstrcpynA(c->device, device, sizeof c->device);
  lstrcpynA(c->port, port, sizeof c->port);
  return 1;
}

extern "C" int32_t jPrintGetSetupText(MachineEntry *e, char *text) {
  Context *c = Of(e);
  if (!c) return 0;
  char line[160];
  const int n = snprintf(line, sizeof line, "Media: %s", c->media);
  if (text) memcpy(text, line, (size_t)n + 1);
  return n;
}

namespace {

// <plug-in file>.rgs beside the plug-in.
bool SettingsPath(const MachineEntry *e, char *path) {
  return snprintf(path, MAX_PATH, "%s.rgs", e->driverPath) < MAX_PATH;
}

}  // namespace

extern "C" int32_t jPrintSaveMachine(MachineEntry *e) {
  Context *c = Of(e);
  char path[MAX_PATH];
  if (!c || !SettingsPath(e, path)) return 0;
  HREGS store = jRegsOpen(path);
  if (!store) return 0;
  const bool ok = jRegsClear(store) && jRegsOpenDirectory(store, "\\MACHINE") && jRegsSetKey(store, "M", c->media) &&
                  jRegsSetKey(store, "DEVICE", c->device) && jRegsSetKey(store, "PORT", c->port);
  const int32_t saved = ok ? jRegsFlush(store) : 0;
  jRegsClose(store);
  return saved;
}

extern "C" int32_t jPrintLoadMachine(MachineEntry *e) {
  char path[MAX_PATH];
  if (!e || !SettingsPath(e, path) || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return 0;
  if (!Of(e) && !jPrintOpenMachine(e)) return 0;
  HREGS store = jRegsOpen(path);
  Context *c = Of(e);
  char v[REGS_VALUE_BUFFER];
  if (store && jRegsOpenDirectory(store, "\\MACHINE")) {
    if (jRegsGetKey(store, "M", v)) lstrcpynA(c->media, v, sizeof c->media);
    if (jRegsGetKey(store, "DEVICE", v)) lstrcpynA(c->device, v, sizeof c->device);
    if (jRegsGetKey(store, "PORT", v)) lstrcpynA(c->port, v, sizeof c->port);
  }
  if (store) jRegsClose(store);
  return 1;
}
