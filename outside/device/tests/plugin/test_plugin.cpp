// A printer-driver plug-in for Device's tests: one model whose settings are
// COPIES and MEDIA, and its colour attributes' NAME in COLATTR. Built three
// times: with WITH_DIALOGS it has set-up and preset dialogs of its own,
// which only count their calls; with WITH_MODELS it offers a second model,
// "Test Machine Fine" at 1200 dpi.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "device.h"

namespace {

struct Context {
  int32_t copies;
  char media[64];
  char colourName[64];
  char device[64];
  char port[64];
};

Context *Of(MachineEntry *e) { return e ? (Context *)e->driverContext : nullptr; }

int32_t gCalls[2];   // set-up dialog, preset dialog
int32_t gLastOption;

}  // namespace

extern "C" int32_t jPrintEnumMachine(MachineEnumCallback callback) {
  if (!callback) return 0;
  MachineEntry e = {};
  strcpy(e.machineName, "Test Machine");
  HMODULE self = NULL;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     (LPCSTR)(void *)&jPrintEnumMachine, &self);
  GetModuleFileNameA(self, e.driverPath, sizeof e.driverPath);
  e.kindFlags = 1;
  callback(&e);
#ifdef WITH_MODELS
  e.modelIndex = 1;
  strcpy(e.machineName, "Test Machine Fine");
  e.resolutionX = e.resolutionY = 1200;
  callback(&e);
  return 2;
#else
  return 1;
#endif
}

extern "C" int32_t jPrintOpenMachine(MachineEntry *e) {
  if (!e) return 0;
  Context *c = (Context *)calloc(1, sizeof(Context));
  if (!c) return 0;
  c->copies = 1;
  strcpy(c->media, "plain");
  strcpy(c->colourName, "standard");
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
  if (!c || !store) return 0;
  char v[16];
  snprintf(v, sizeof v, "%d", c->copies);
  return jRegsSetKey(store, "COPIES", v) && jRegsSetKey(store, "MEDIA", c->media);
}

extern "C" int32_t jPrintSetupParam(MachineEntry *e, HREGS store) {
  Context *c = Of(e);
  if (!c || !store) return 0;
  char v[REGS_VALUE_BUFFER];
  if (jRegsGetKey(store, "COPIES", v)) c->copies = atoi(v);
  if (jRegsGetKey(store, "MEDIA", v)) lstrcpynA(c->media, v, sizeof c->media);
  return 1;
}

extern "C" int32_t jPrintNotifyParam(MachineEntry *e, HREGS store, int32_t) {
  Context *c = Of(e);
  if (!c || !jPrintSetupParam(e, store)) return 0;
  char v[REGS_VALUE_BUFFER];
  if (!jRegsOpenDirectory(store, "COLATTR") || !jRegsGetKey(store, "NAME", v)) return 0;
  lstrcpynA(c->colourName, v, sizeof c->colourName);
  return 1;
}

extern "C" int32_t jPrintReceiveParam(MachineEntry *e, HREGS store, int32_t, int32_t) {
  Context *c = Of(e);
  if (!c || !jPrintGetParam(e, store)) return 0;
  return jRegsOpenDirectory(store, "COLATTR") && jRegsSetKey(store, "NAME", c->colourName);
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

// The set-up text names the media.
extern "C" int32_t jPrintGetSetupText(MachineEntry *e, char *text) {
  Context *c = Of(e);
  if (!c) return 0;
  char line[96];
  const int n = snprintf(line, sizeof line, "Media: %s", c->media);
  if (text) memcpy(text, line, (size_t)n + 1);
  return n;
}

extern "C" int32_t jPrintIsManageableMachine(int32_t flag) { return flag ? 1 : 0; }

#ifdef WITH_DIALOGS
extern "C" int32_t jPrintSetupMachine(MachineEntry *e, HWND) {
  if (!Of(e)) return 0;
  ++gCalls[0];
  Of(e)->copies = 7;
  return 1;
}

extern "C" int32_t jPrintManageMachine(MachineEntry *e, HWND, int32_t option) {
  if (!Of(e)) return 0;
  ++gCalls[1];
  gLastOption = option;
  return 1;
}
#endif

// For the tests: how often each dialog ran, and the last preset option.
extern "C" int32_t TestPluginCalls(int32_t which) {
  return which == 2 ? gLastOption : which >= 0 && which < 2 ? gCalls[which] : -1;
}
