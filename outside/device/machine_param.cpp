// The machine record as settings keys (the MCNINFO directory of a machine
// settings file). The driver context is a pointer and is never stored: a
// flag records whether the machine was saved with its driver settings.
#include "device_internal.h"

// Reads from the directory currently open in the store, so the caller must open the machine's
// directory first. Returns 0 if nothing was read, 2 if the machine was saved with driver settings,
// and 1 if not.
extern "C" int jPdeviceReadMachineParam(HREGS store, MachineEntry *entry) {
  if (!IsSettingsStoreHandle(store) || !entry) return 0;
  char probe[REGS_VALUE_BUFFER];
  // NAME decides whether a machine is present; without it the caller's entry stays untouched.
  if (!jRegsGetKey(store, "NAME", probe)) return 0;
  MachineEntry e;
  // Clearing the record leaves driverContext null, as no key supplies it.
  memset(&e, 0, sizeof e);
  int32_t settings = 0;
  DeviceGetInt(store, "MODEL", &e.modelIndex);
  DeviceGetText(store, "NAME", e.machineName, sizeof e.machineName);
  DeviceGetText(store, "DRIVER", e.driverPath, sizeof e.driverPath);
  DeviceGetInt(store, "KIND", &e.kindFlags);
  DeviceGetInt(store, "RES_X", &e.resolutionX);
  DeviceGetInt(store, "RES_Y", &e.resolutionY);
  DeviceGetInt(store, "RES_UNIT", &e.resolutionUnit);
  DeviceGetInt(store, "DRIVER_SETTINGS", &settings);
  DeviceGetInt(store, "MODE", &e.outputMode);
  DeviceGetText(store, "OUTFILE", e.outputFile, sizeof e.outputFile);
  *entry = e;
  return settings ? 2 : 1;
}

extern "C" int jPdeviceWriteMachineParam(HREGS store, const MachineEntry *entry) {
  if (!IsSettingsStoreHandle(store) || !entry) return 0;
  char name[DEVICE_NAME_SIZE], path[DEVICE_PATH_SIZE], file[DEVICE_PATH_SIZE];
  // The text fields go through local buffers of bounded size, and those are what the store
  // receives.
  CopyTextField(name, sizeof name, entry->machineName);
  CopyTextField(path, sizeof path, entry->driverPath);
  CopyTextField(file, sizeof file, entry->outputFile);
  // The chain stops at the first key that fails. Keys set before it are not taken back here.
  bool ok = DeviceSetInt(store, "MODEL", entry->modelIndex) && jRegsSetKey(store, "NAME", name) &&
            jRegsSetKey(store, "DRIVER", path) && DeviceSetInt(store, "KIND", entry->kindFlags) &&
            DeviceSetInt(store, "RES_X", entry->resolutionX) && DeviceSetInt(store, "RES_Y", entry->resolutionY) &&
            DeviceSetInt(store, "RES_UNIT", entry->resolutionUnit) &&
            DeviceSetInt(store, "DRIVER_SETTINGS", entry->driverContext ? 1 : 0) &&
            DeviceSetInt(store, "MODE", entry->outputMode) && jRegsSetKey(store, "OUTFILE", file);
  return ok ? 1 : 0;
}
