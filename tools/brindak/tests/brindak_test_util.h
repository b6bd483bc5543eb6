// What the wizard's tests share: the device folder "Printer" of the staged
// program folder with the laser driver and the test plug-in, and the
// machines listed from it.
#ifndef BRINDAK_TEST_UTIL_H
#define BRINDAK_TEST_UTIL_H

#include <windows.h>

#include <string>
#include <vector>

#include "brindak_wizard.h"
#include "suite_testing.h"

inline std::string PrinterFolder() { return ProgramFolder() + "\\Printer"; }

// The driver plug-ins copied into the device folder once.
inline void StagePrinterFolder() {
  const std::string folder = PrinterFolder();
  CreateDirectoryA(folder.c_str(), NULL);
  CopyFileA((ProgramFolder() + "\\HV527KZ.dll").c_str(), (folder + "\\HV527KZ.dll").c_str(), TRUE);
  CopyFileA((ProgramFolder() + "\\brindak_test_plugins\\ChartTestPlugin.dll").c_str(),
            (folder + "\\ChartTestPlugin.dll").c_str(), TRUE);
}

inline std::vector<MachineEntry> PrinterMachines() {
  const std::string folder = PrinterFolder();
  int32_t n = jPdeviceGetDirMachine(folder.c_str(), NULL);
  std::vector<MachineEntry> entries((size_t)(n > 0 ? n : 0));
  if (n > 0) entries.resize((size_t)jPdeviceGetDirMachineEx(folder.c_str(), entries.data(), n));
  return entries;
}

inline bool FindMachine(const char *name, MachineEntry *out) {
  for (const MachineEntry &e : PrinterMachines())
    if (strcmp(e.machineName, name) == 0) {
      *out = e;
      return true;
    }
  return false;
}

// The calls the test plug-in received since the last look, one a line.
inline std::string TakePluginCalls() {
  static std::string seen;
  HMODULE plugin = GetModuleHandleA((PrinterFolder() + "\\ChartTestPlugin.dll").c_str());
  if (!plugin) return "";
  auto calls = reinterpret_cast<const char *(*)()>(reinterpret_cast<void *>(GetProcAddress(plugin, "ChartTestCalls")));
  std::string all = calls ? calls() : "";
  std::string fresh = all.size() >= seen.size() ? all.substr(seen.size()) : all;
  seen = all;
  return fresh;
}

#endif
