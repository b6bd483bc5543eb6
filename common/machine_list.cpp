// The machine list's memory: head and slots from the process heap.
#include "machine_list.h"

#include <windows.h>

// Allocates a zeroed head and a separate zeroed slot array, and frees the two together; a bad size
// or a failed allocation gives NULL and leaves nothing allocated.
extern "C" MachineList *MachineListAllocSlots(int32_t capacity, uint32_t entrySize) {
  if (capacity < 1 || entrySize < 1) return NULL;
  // Multiplied in 64 bits so that it cannot wrap: 65536 slots of 65536 bytes would be 0 in 32
  // bits.
  const uint64_t bytes = (uint64_t)(uint32_t)capacity * entrySize;
  if (bytes > 0x7FFFFFFFull) return NULL;
  HANDLE heap = GetProcessHeap();
  MachineList *list = (MachineList *)HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(MachineList));
  if (!list) return NULL;
  list->entries = (struct MachineEntry *)HeapAlloc(heap, HEAP_ZERO_MEMORY, (SIZE_T)bytes);
  if (!list->entries) {
    HeapFree(heap, 0, list);
    return NULL;
  }
  list->capacity = capacity;
  return list;
}

extern "C" void MachineListFree(MachineList *list) {
  if (!list) return;
  HANDLE heap = GetProcessHeap();
  if (list->entries) HeapFree(heap, 0, list->entries);
  HeapFree(heap, 0, list);
}
