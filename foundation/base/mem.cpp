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
  SIZE_T size;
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

}  // namespace

extern "C" void *jMemAlloc(DWORD size) {
  void *block;
  SIZE_T reported;
  if (size >= kLargeBlock) {
    LargeHeader *header = (LargeHeader *)VirtualAlloc(NULL, (SIZE_T)size + sizeof(LargeHeader),
                                                      MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!header) return NULL;
    memcpy(header->magic, kLargeMagic, sizeof kLargeMagic);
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
    VirtualFree(header, 0, MEM_RELEASE);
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
