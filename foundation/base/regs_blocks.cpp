// Large blocks for settings stores: the bytes of a store's file, its line
// array and the buffer of a write-back. A block given back is kept (a few,
// up to kKeptBytes in all) for the next store that needs one of about its
// size: a store opened, changed, written back and closed again and again
// then runs in memory already in use, where fresh pages would cost more
// than reading the file itself.
#include "regs_internal.h"

namespace {

const size_t kGranule = 64 * 1024;
const size_t kKeptBytes = 32 * 1024 * 1024;
const int kKeptBlocks = 8;

struct Kept {
  void *block;
  size_t size;
};

// Guards the kept blocks, oldest first; stores may live on any thread.
SRWLOCK gKeptLock = SRWLOCK_INIT;
Kept gKept[kKeptBlocks];
int gKeptCount = 0;
size_t gKeptTotal = 0;

void Release(void *block) { VirtualFree(block, 0, MEM_RELEASE); }

// Removes kept block i; the caller holds the lock.
Kept Remove(int i) {
  Kept k = gKept[i];
  memmove(gKept + i, gKept + i + 1, sizeof(Kept) * (size_t)(gKeptCount - i - 1));
  --gKeptCount;
  gKeptTotal -= k.size;
  return k;
}

}  // namespace

void *RegsTakeBlock(size_t size, size_t *granted) {
  *granted = 0;
  if (size == 0 || size > ((size_t)1 << 31)) return NULL;
  size = (size + kGranule - 1) / kGranule * kGranule;
  // The smallest kept block that fits and is not far larger than asked.
  Kept found = {NULL, 0};
  AcquireSRWLockExclusive(&gKeptLock);
  int best = -1;
  for (int i = 0; i < gKeptCount; ++i)
    if (gKept[i].size >= size && gKept[i].size <= 4 * size && (best < 0 || gKept[i].size < gKept[best].size))
      best = i;
  if (best >= 0) found = Remove(best);
  ReleaseSRWLockExclusive(&gKeptLock);
  if (!found.block) {
    found.block = VirtualAlloc(NULL, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    found.size = found.block ? size : 0;
  }
  *granted = found.size;
  return found.block;
}

void RegsGiveBlock(void *block, size_t size) {
  if (!block) return;
  if (size > kKeptBytes) {
    Release(block);
    return;
  }
  Kept evicted[kKeptBlocks];
  int evictedCount = 0;
  AcquireSRWLockExclusive(&gKeptLock);
  while (gKeptCount > 0 && (gKeptCount == kKeptBlocks || gKeptTotal + size > kKeptBytes))
    evicted[evictedCount++] = Remove(0);
  gKept[gKeptCount++] = {block, size};
  gKeptTotal += size;
  ReleaseSRWLockExclusive(&gKeptLock);
  for (int i = 0; i < evictedCount; ++i) Release(evicted[i].block);
}

void RegsReleaseKeptBlocks(void) {
  AcquireSRWLockExclusive(&gKeptLock);
  while (gKeptCount > 0) Release(Remove(gKeptCount - 1).block);
  ReleaseSRWLockExclusive(&gKeptLock);
}
