// The suite's one allocator. Blocks come from the process heap, zero-filled,
// and two counters (live blocks, live bytes) serve the leak report.
#include "base_internal.h"
#include <stdio.h>

namespace {
// Updated with interlocked operations; read for reports only.
volatile LONG gLiveBlocks = 0;
volatile LONG gLiveBytes = 0;
}  // namespace

void MemResetCounters(void) {
  InterlockedExchange(&gLiveBlocks, 0);
  InterlockedExchange(&gLiveBytes, 0);
}

extern "C" void *jMemAlloc(DWORD size) {
  void *block = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size);
  if (!block) return NULL;
  SIZE_T reported = HeapSize(GetProcessHeap(), 0, block);
  InterlockedIncrement(&gLiveBlocks);
  InterlockedExchangeAdd(&gLiveBytes, (LONG)reported);
  return block;
}

extern "C" int jMemFree(void *block) {
  if (!block) {
    MessageBoxA(NULL, "NULL pointer error.", "Memory free", MB_OK);
    return 0;
  }
  SIZE_T reported = HeapSize(GetProcessHeap(), 0, block);
  InterlockedDecrement(&gLiveBlocks);
  InterlockedExchangeAdd(&gLiveBytes, -(LONG)reported);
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
