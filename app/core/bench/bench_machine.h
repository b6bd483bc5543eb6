// The benchmarks' and tools' output machine: the built-in laser driver
// copied into a printer folder of their own, its port a file and its
// colour plain, saved so that every load of the machine finds it so.
#ifndef BENCH_MACHINE_H
#define BENCH_MACHINE_H

#include <windows.h>
#include <string.h>

#include <string>

#include "output_machines.h"

const char *const kBenchMachine = "Morlake Laser V527";

inline bool SetUpMachine(const std::string &printerFolder, const std::string &port, const std::string &work,
                         MachineEntry *out) {
  MachineList *list = MachineListLoad(printerFolder.c_str());
  if (!list) return false;
  MachineEntry entry;
  const int found = MachineListFind(list, kBenchMachine, &entry);
  MachineListFree(list);
  if (!found) return false;
  entry.outputMode = 1;
  strcpy(entry.outputFile, port.c_str());
  if (jPdeviceOpenMachine(&entry) != 1) return false;
  HREGS store = jRegsOpen((work + "\\machine.rgs").c_str());
  bool ok = store != NULL;
  if (ok) {
    ColourAttributes colour;
    jColAttrInit(&colour);
    strcpy(colour.name, "Plain");
    strcpy(colour.printerProfile, "*");
    ok = jRegsOpenDirectory(store, "\\P\\COLATTR") && jColAttrWriteParam(store, &colour, 0, 0, 1) &&
         jRegsOpenDirectory(store, "\\P") && jPdeviceNotifyParam(&entry, store, "") == 1;
    jRegsClose(store);
  }
  ok = ok && jPdeviceSaveMachine(&entry) == 1;
  jPdeviceCloseMachine(&entry);
  *out = entry;
  return ok;
}

#endif
