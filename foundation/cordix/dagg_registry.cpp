// The register of live typed-tree nodes: a set of node addresses in an
// open-addressing table (linear probing, deletion by shifting back), so
// that a handle test never reads through a pointer that is not a node.
#include <string.h>
#include "dagg_internal.h"

namespace {

// Guards the table below; nodes of different trees may live on different
// threads.
SRWLOCK gLock = SRWLOCK_INIT;
uintptr_t *gSlots = NULL;  // 0 marks an empty slot
unsigned gBits = 0;        // the table has 1 << gBits slots
size_t gCount = 0;

const unsigned kFirstBits = 6;

size_t Home(uintptr_t p, unsigned bits) {
  return static_cast<size_t>((static_cast<uint64_t>(p) * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

size_t Mask() {
  return (static_cast<size_t>(1) << gBits) - 1;
}

void Place(uintptr_t *slots, unsigned bits, uintptr_t p) {
  size_t mask = (static_cast<size_t>(1) << bits) - 1;
  size_t i = Home(p, bits);
  while (slots[i]) i = (i + 1) & mask;
  slots[i] = p;
}

// Keeps the table at most half full.
bool Reserve() {
  if (gSlots && (gCount + 1) * 2 <= (static_cast<size_t>(1) << gBits)) return true;
  unsigned bits = gSlots ? gBits + 1 : kFirstBits;
  if (bits >= sizeof(size_t) * 8 - 4) return false;
  uintptr_t *slots = static_cast<uintptr_t *>(jHeapMemAlloc(NULL, sizeof(uintptr_t) << bits));
  if (!slots) return false;
  if (gSlots) {
    for (size_t i = 0; i <= Mask(); ++i) {
      if (gSlots[i]) Place(slots, bits, gSlots[i]);
    }
    HeapRelease(gSlots);
  }
  gSlots = slots;
  gBits = bits;
  return true;
}

// The slot holding p, or -1.
ptrdiff_t Find(uintptr_t p) {
  if (!gSlots) return -1;
  for (size_t i = Home(p, gBits); gSlots[i]; i = (i + 1) & Mask()) {
    if (gSlots[i] == p) return static_cast<ptrdiff_t>(i);
  }
  return -1;
}

}  // namespace

bool RegistryAdd(const DaggNode *node) {
  AcquireSRWLockExclusive(&gLock);
  bool added = Reserve();
  if (added) {
    Place(gSlots, gBits, reinterpret_cast<uintptr_t>(node));
    ++gCount;
  }
  ReleaseSRWLockExclusive(&gLock);
  return added;
}

void RegistryRemove(const DaggNode *node) {
  AcquireSRWLockExclusive(&gLock);
  ptrdiff_t found = Find(reinterpret_cast<uintptr_t>(node));
  if (found >= 0) {
    // Shift back every following entry of the run that may not stay behind
    // the gap (its home lies cyclically outside the gap..entry range).
    size_t gap = static_cast<size_t>(found);
    for (size_t j = (gap + 1) & Mask(); gSlots[j]; j = (j + 1) & Mask()) {
      size_t home = Home(gSlots[j], gBits);
      bool stays = gap <= j ? (gap < home && home <= j) : (gap < home || home <= j);
      if (stays) continue;
      gSlots[gap] = gSlots[j];
      gap = j;
    }
    gSlots[gap] = 0;
    --gCount;
  }
  ReleaseSRWLockExclusive(&gLock);
}

bool RegistryHas(const void *pointer) {
  if (!pointer) return false;
  AcquireSRWLockShared(&gLock);
  bool found = Find(reinterpret_cast<uintptr_t>(pointer)) >= 0;
  ReleaseSRWLockShared(&gLock);
  return found;
}
