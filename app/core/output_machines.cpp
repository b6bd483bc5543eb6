// The output machines of the device folder: loaded on every use, narrowed
// to the kinds the print server drives, searched by name.
#include "output_machines.h"

#include <string.h>

extern "C" MachineList *MachineListAlloc(int32_t capacity) {
  return MachineListAllocSlots(capacity, sizeof(MachineEntry));
}

extern "C" MachineList *MachineListLoad(const char *folder) {
  if (!folder || !jFilesTestFolder(folder)) return NULL;
  int32_t count = jPdeviceGetDirMachine(folder, NULL);
  MachineList *list = MachineListAlloc(count);
  if (!list) return NULL;
  // The folder may have gained a machine since it was counted: the fill is
  // bounded by the slots, not by the count.
  int32_t filled = jPdeviceGetDirMachineEx(folder, list->entries, list->capacity);
  list->count = filled < 0 ? 0 : filled > list->capacity ? list->capacity : filled;
  return list;
}

extern "C" int MachineListFind(const MachineList *list, const char *name, MachineEntry *out) {
  if (!list || !list->entries || !name || !*name || list->count < 1) return 0;
  for (int32_t i = 0; i < list->count; ++i) {
    const MachineEntry &e = list->entries[i];
    if (strcmp(e.machineName, name) != 0) continue;
    if (out) *out = e;
    return 1;
  }
  return 0;
}

extern "C" int MachineListFilter(MachineList *list, uint32_t mask) {
  if (!list || !list->entries || list->count < 1) return 0;
  int32_t kept = 0;
  for (int32_t i = 0; i < list->count; ++i) {
    if (((uint32_t)list->entries[i].kindFlags & mask) == 0) continue;
    if (kept != i) list->entries[kept] = list->entries[i];
    ++kept;
  }
  memset(list->entries + kept, 0, (size_t)(list->count - kept) * sizeof(MachineEntry));
  list->count = kept;
  return 1;
}
