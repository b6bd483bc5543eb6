// A printer-driver plug-in for Device's tests: one model whose settings are
// COPIES and MEDIA, and its colour attributes' NAME in COLATTR. Built three
// times: with WITH_DIALOGS it has set-up and preset dialogs of its own,
// which only count their calls; with WITH_MODELS it offers a second model,
// "Test Machine Fine" at 1200 dpi.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "fake_driver.h"

namespace {

int32_t gCalls[2];   // set-up dialog, preset dialog
int32_t gLastOption;

}  // namespace

#ifdef WITH_MODELS
const FakeModel kFakeModels[] = {{"Test Machine", 0, 0}, {"Test Machine Fine", 1, 1200}};
const int32_t kFakeModelCount = 2;
#else
const FakeModel kFakeModels[] = {{"Test Machine", 0, 0}};
const int32_t kFakeModelCount = 1;
#endif

bool FakeMachineOpened(MachineEntry *, FakeMachine *m) {
  m->copies = 1;
  strcpy(m->media, "plain");
  strcpy(m->colourName, "standard");
  return true;
}

void FakeMachineClosed(MachineEntry *, FakeMachine *) {}

extern "C" int32_t jPrintGetParam(MachineEntry *e, HREGS store) {
  FakeMachine *c = FakeMachineOf(e);
  if (!c || !store) return 0;
  char v[16];
  snprintf(v, sizeof v, "%d", c->copies);
  return jRegsSetKey(store, "COPIES", v) && jRegsSetKey(store, "MEDIA", c->media);
}

extern "C" int32_t jPrintSetupParam(MachineEntry *e, HREGS store) {
  FakeMachine *c = FakeMachineOf(e);
  if (!c || !store) return 0;
  char v[REGS_VALUE_BUFFER];
  if (jRegsGetKey(store, "COPIES", v)) c->copies = atoi(v);
  if (jRegsGetKey(store, "MEDIA", v)) lstrcpynA(c->media, v, sizeof c->media);
  return 1;
}

extern "C" int32_t jPrintNotifyParam(MachineEntry *e, HREGS store, int32_t) {
  FakeMachine *c = FakeMachineOf(e);
  if (!c || !jPrintSetupParam(e, store)) return 0;
  char v[REGS_VALUE_BUFFER];
  if (!jRegsOpenDirectory(store, "COLATTR") || !jRegsGetKey(store, "NAME", v)) return 0;
  lstrcpynA(c->colourName, v, sizeof c->colourName);
  return 1;
}

extern "C" int32_t jPrintReceiveParam(MachineEntry *e, HREGS store, int32_t, int32_t) {
  FakeMachine *c = FakeMachineOf(e);
  if (!c || !jPrintGetParam(e, store)) return 0;
  return jRegsOpenDirectory(store, "COLATTR") && jRegsSetKey(store, "NAME", c->colourName);
}

// The set-up text names the media.
extern "C" int32_t jPrintGetSetupText(MachineEntry *e, char *text) { return FakeSetupText(e, text); }

extern "C" int32_t jPrintIsManageableMachine(int32_t flag) { return flag ? 1 : 0; }

#ifdef WITH_DIALOGS
extern "C" int32_t jPrintSetupMachine(MachineEntry *e, HWND) {
  if (!FakeMachineOf(e)) return 0;
  ++gCalls[0];
  FakeMachineOf(e)->copies = 7;
  return 1;
}

extern "C" int32_t jPrintManageMachine(MachineEntry *e, HWND, int32_t option) {
  if (!FakeMachineOf(e)) return 0;
  ++gCalls[1];
  gLastOption = option;
  return 1;
}
#endif

// For the tests: how often each dialog ran, and the last preset option.
extern "C" int32_t TestPluginCalls(int32_t which) {
  return which == 2 ? gLastOption : which >= 0 && which < 2 ? gCalls[which] : -1;
}
