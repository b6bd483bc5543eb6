// Shared pieces of the driver's tests: the module state of the compiled-in
// driver code, scratch stores, spool capture and a small PCL raster reader.
#ifndef DRIVER_TEST_UTIL_H
#define DRIVER_TEST_UTIL_H

#include <windows.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "device_testing.h"
#include "hv527kz_internal.h"
#include "pcl_raster.h"
#include "suite_testing.h"

// An open machine of the compiled-in driver code.
struct TestMachine {
  MachineEntry entry = {};
  explicit TestMachine(int32_t model = 0) {
    entry.modelIndex = model;
    jPrintOpenMachine(&entry);
  }
  ~TestMachine() { jPrintCloseMachine(&entry); }
  DriverContext *context() { return ContextOf(&entry); }
};

// Band pixels as Device delivers them.
inline GdcPixel Rgb(uint8_t r, uint8_t g, uint8_t b) { return GdcPixel{{r, g, b, 0}, {0, 0, 0}, RENDCOL_RGB}; }
inline GdcPixel Cmyk(uint8_t c, uint8_t m, uint8_t y, uint8_t k) {
  return GdcPixel{{k, c, m, y}, {0, 0, 0}, RENDCOL_CMYK};
}

// The plug-in's file in the program folder.
inline std::string PluginPath() { return ProgramFolder() + "\\HV527KZ.dll"; }

// The plug-in's models as Device lists them from the program folder.
inline std::vector<MachineEntry> Models() {
  std::string folder = ProgramFolder();
  int32_t n = jPdeviceGetDirMachine(folder.c_str(), nullptr);
  std::vector<MachineEntry> entries((size_t)(n > 0 ? n : 0));
  if (n > 0) entries.resize((size_t)jPdeviceGetDirMachine(folder.c_str(), entries.data()));
  return entries;
}

#endif
