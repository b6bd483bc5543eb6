// What the printer-driver plug-ins of the tests share (fake_driver.cpp,
// compiled into each of them): the models they offer, a machine record with
// the device and port, opening and closing, and the set-up text. Each
// plug-in defines its models and what opening and closing a machine do.
#ifndef DEVICE_FAKE_DRIVER_H
#define DEVICE_FAKE_DRIVER_H

#include <stdint.h>

#include "device.h"

struct FakeModel {
  const char *name;
  int32_t modelIndex;
  int32_t resolution;  // dots per inch both ways; 0 leaves it open
};

// The plug-in's models, offered in this order by jPrintEnumMachine.
extern const FakeModel kFakeModels[];
extern const int32_t kFakeModelCount;

// A machine opened by the plug-in (driverContext), zeroed when it opens.
// The settings are those the plug-in keeps, if any.
struct FakeMachine {
  char device[DEVICE_PATH_SIZE];
  char port[DEVICE_PATH_SIZE];
  int32_t copies;
  char media[128];
  char colourName[64];
};

inline FakeMachine *FakeMachineOf(MachineEntry *e) { return e ? (FakeMachine *)e->driverContext : nullptr; }

// Defined by each plug-in: called once a machine's record is made (false
// fails the open, the record is freed), and before it is freed.
bool FakeMachineOpened(MachineEntry *e, FakeMachine *m);
void FakeMachineClosed(MachineEntry *e, FakeMachine *m);

// The driver calls fake_driver.cpp answers for every plug-in.
extern "C" {
int32_t jPrintEnumMachine(MachineEnumCallback callback);
int32_t jPrintOpenMachine(MachineEntry *e);
int32_t jPrintCloseMachine(MachineEntry *e);
int32_t jPrintGetPort(MachineEntry *e, char *device, char *port);
int32_t jPrintSetPort(MachineEntry *e, const char *device, const char *port);
}

// "Media: <media>" into text (when not NULL); its length, 0 without a
// machine.
int32_t FakeSetupText(MachineEntry *e, char *text);

#endif
