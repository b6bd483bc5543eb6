// The suite's one allocator. Blocks are zero-filled: small ones come from
// the process heap, large ones from the system; two counters (live blocks,
// live bytes) serve the leak report.
#include "base_internal.h"
#include <stdio.h>
#include <string.h>

namespace {
// Updated with interlocked operations; read for reports only.
volatile LONG gLiveBlocks = 0;
volatile LONG gLiveBytes = 0;
}  // namespace

void MemResetCounters(void) {
  InterlockedExchange(&gLiveBlocks, 0);
  InterlockedExchange(&gLiveBytes, 0);
}

namespace {

// Large blocks come straight from the system as fresh zero pages behind a
// small header: zero-filling them through the heap would touch every page
// of a block that is mostly never used (a job record holds a 200 KB print
// layout of which a few pages are written).
const DWORD kLargeBlock = 128 * 1024;
const uint64_t kLargeMagic[2] = {0x6B636F6C42656772ull, 0x4C6D654D6A617365ull};

struct alignas(16) LargeHeader {
  uint64_t magic[2];
  SIZE_T size;       // asked for
  SIZE_T capacity;   // usable behind the header
};

LargeHeader *LargeHeaderOf(void *block) {
  // Such a block begins one header past a region start, which lies on the
  // allocation granularity: most blocks are told apart by address alone.
  if (((uintptr_t)block & 0xFFFF) != sizeof(LargeHeader)) return NULL;
  LargeHeader *header = (LargeHeader *)block - 1;
  MEMORY_BASIC_INFORMATION info;
  if (!VirtualQuery(header, &info, sizeof info) || info.AllocationBase != (void *)header) return NULL;
  return memcmp(header->magic, kLargeMagic, sizeof kLargeMagic) == 0 ? header : NULL;
}

// Large blocks given back are kept for a moment for the next large request
// of about their size: a page's band buffers, freed at the end of one page
// and asked for again at the start of the next, then need no fresh pages,
// whose first touch costs far more than zero-filling them again. What
// large blocks hold, in use and kept, never passes the most they ever held
// in use: a request that no kept block fits gives back as many kept blocks
// as its fresh block needs room for, the largest first, so the process
// never grows by them. A block kept longer than a moment goes back at the
// next large request or release.
const int kKeptMax = 8;
const SIZE_T kKeptBytesMax = (SIZE_T)96 << 20;
const ULONGLONG kKeptMs = 2000;

struct KeptBlock {
  LargeHeader *header;
  ULONGLONG since;
};
SRWLOCK gKeptLock = SRWLOCK_INIT;
KeptBlock gKept[kKeptMax];   // guarded by gKeptLock
int gKeptCount = 0;
SIZE_T gKeptBytes = 0;
SIZE_T gLargeLive = 0;   // capacity of the large blocks in use
SIZE_T gLargePeak = 0;   // the most gLargeLive ever was

// Moves kept blocks to `out` (all of them, or those kept too long); the
// lock is held.
int TakeKept(bool all, ULONGLONG now, LargeHeader **out) {
  int n = 0;
  for (int i = 0; i < gKeptCount;) {
    if (all || now - gKept[i].since > kKeptMs) {
      out[n++] = gKept[i].header;
      gKeptBytes -= gKept[i].header->capacity;
      gKept[i] = gKept[--gKeptCount];
    } else {
      ++i;
    }
  }
  return n;
}

void Release(LargeHeader **headers, int n) {
  for (int i = 0; i < n; ++i) VirtualFree(headers[i], 0, MEM_RELEASE);
}

// Moves the largest kept blocks to `out` until those left fit in `room`;
// the lock is held.
int TakeKeptBeyond(SIZE_T room, LargeHeader **out) {
  int n = 0;
  while (gKeptCount > 0 && gKeptBytes > room) {
    int largest = 0;
    for (int i = 1; i < gKeptCount; ++i)
      if (gKept[i].header->capacity > gKept[largest].header->capacity) largest = i;
    out[n++] = gKept[largest].header;
    gKeptBytes -= gKept[largest].header->capacity;
    gKept[largest] = gKept[--gKeptCount];
  }
  return n;
}

// A kept block that fits `size` with little to spare, taken; NULL when none
// (kept blocks are then given back as far as a fresh block of `size` needs
// room).
LargeHeader *ReuseLarge(SIZE_T size) {
  LargeHeader *found = NULL, *gone[kKeptMax];
  int n;
  AcquireSRWLockExclusive(&gKeptLock);
  const ULONGLONG now = GetTickCount64();
  for (int i = 0; i < gKeptCount && !found; ++i) {
    SIZE_T capacity = gKept[i].header->capacity;
    if (capacity >= size && capacity - size <= capacity / 4) {
      found = gKept[i].header;
      gKeptBytes -= capacity;
      gKept[i] = gKept[--gKeptCount];
      gLargeLive += capacity;
    }
  }
  n = TakeKept(false, now, gone);
  if (!found) {
    const SIZE_T live = gLargeLive + size, peak = live > gLargePeak ? live : gLargePeak;
    n += TakeKeptBeyond(peak - live, gone + n);
  }
  ReleaseSRWLockExclusive(&gKeptLock);
  Release(gone, n);
  return found;
}

void CountFreshLarge(SIZE_T capacity) {
  AcquireSRWLockExclusive(&gKeptLock);
  gLargeLive += capacity;
  if (gLargeLive > gLargePeak) gLargePeak = gLargeLive;
  ReleaseSRWLockExclusive(&gKeptLock);
}

void FreeLarge(LargeHeader *header) {
  LargeHeader *gone[kKeptMax + 1];
  int n;
  AcquireSRWLockExclusive(&gKeptLock);
  for (int i = 0; i < gKeptCount; ++i) {
    if (gKept[i].header == header) {   // given back twice: kept once
      ReleaseSRWLockExclusive(&gKeptLock);
      return;
    }
  }
  const ULONGLONG now = GetTickCount64();
  gLargeLive -= header->capacity;
  n = TakeKept(false, now, gone);
  if (gKeptCount < kKeptMax && gKeptBytes + header->capacity <= kKeptBytesMax) {
    gKept[gKeptCount++] = {header, now};
    gKeptBytes += header->capacity;
  } else {
    gone[n++] = header;
  }
  ReleaseSRWLockExclusive(&gKeptLock);
  Release(gone, n);
}

}  // namespace

extern "C" void *jMemAlloc(DWORD size) {
  void *block;
  SIZE_T reported;
  if (size >= kLargeBlock) {
    LargeHeader *header = ReuseLarge(size);
    if (header) {
      memset(header + 1, 0, size);
    } else {
      header = (LargeHeader *)VirtualAlloc(NULL, (SIZE_T)size + sizeof(LargeHeader), MEM_COMMIT | MEM_RESERVE,
                                           PAGE_READWRITE);
      if (!header) return NULL;
      memcpy(header->magic, kLargeMagic, sizeof kLargeMagic);
      MEMORY_BASIC_INFORMATION info;
      header->capacity = VirtualQuery(header, &info, sizeof info) && info.RegionSize > sizeof(LargeHeader)
                             ? info.RegionSize - sizeof(LargeHeader)
                             : size;
      CountFreshLarge(header->capacity);
    }
    header->size = size;
    block = header + 1;
    reported = size;
  } else {
    block = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size);
    if (!block) return NULL;
    reported = HeapSize(GetProcessHeap(), 0, block);
  }
  InterlockedIncrement(&gLiveBlocks);
  InterlockedExchangeAdd(&gLiveBytes, (LONG)reported);
  return block;
}

extern "C" int jMemFree(void *block) {
  if (!block) {
    MessageBoxA(NULL, "NULL pointer error.", "Memory free", MB_OK);
    return 0;
  }
  LargeHeader *header = LargeHeaderOf(block);
  SIZE_T reported = header ? header->size : HeapSize(GetProcessHeap(), 0, block);
  InterlockedDecrement(&gLiveBlocks);
  InterlockedExchangeAdd(&gLiveBytes, -(LONG)reported);
  if (header)
    FreeLarge(header);
  else
    HeapFree(GetProcessHeap(), 0, block);
  return 1;
}

extern "C" int jMemCheck(void) {
  LONG blocks = gLiveBlocks, bytes = gLiveBytes;
  if (blocks == 0 && bytes == 0) return 0;
  char text[128];
  snprintf(text, sizeof text, "%d count %d byte memory is not free.", (int)blocks, (int)bytes);
  return MessageBoxA(NULL, text, "Memory Error", MB_OK);
}

extern "C" DWORD jMemGetMemorySize(int selector) {
  return selector ? (DWORD)gLiveBlocks : (DWORD)gLiveBytes;
}

extern "C" int jMemSetMemLogTitle(const char *) { return 0; }
