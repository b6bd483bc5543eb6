// A short-lived list of output machines: count valid entries in an array
// of capacity slots. The entries are the device layer's MachineEntry
// records, copied whole; other programs keep lists of pointers in the same
// record and free them the same way.
//
// The head and the array come from the process heap, zero-filled, and are
// freed only by MachineListFree.
#ifndef SUITE_MACHINE_LIST_H
#define SUITE_MACHINE_LIST_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct MachineEntry;

typedef struct MachineList {
  int32_t count;                  // valid entries, 0 ... capacity
  int32_t capacity;               // slots allocated, at least 1
  struct MachineEntry *entries;   // capacity slots
} MachineList;

// A new, empty list with capacity zero-filled slots of entrySize bytes;
// NULL for a capacity or size below 1, or when memory runs out.
MachineList *MachineListAllocSlots(int32_t capacity, uint32_t entrySize);
// Frees the array when there is one, then the head; NULL is ignored.
void MachineListFree(MachineList *list);

#ifdef __cplusplus
}
#endif

#endif
