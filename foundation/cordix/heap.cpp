// Heap wrappers: every block of the library comes from here, zero-filled.
// A NULL heap stands for the process heap. The module keeps no global state
// that needs setting up, so loading and unloading do nothing.
#include "cordix_internal.h"

namespace {

HANDLE HeapOrDefault(HANDLE heap) {
  return heap ? heap : GetProcessHeap();
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
  return TRUE;
}

extern "C" void *jHeapMemAlloc(HANDLE heap, SIZE_T size) {
  heap = HeapOrDefault(heap);
  if (!heap || size == 0) return NULL;
  return HeapAlloc(heap, HEAP_ZERO_MEMORY, size);
}

extern "C" void *jHeapMemRealloc(HANDLE heap, void *block, SIZE_T size) {
  heap = HeapOrDefault(heap);
  if (!heap || !block || size == 0) return NULL;
  // HEAP_ZERO_MEMORY zeroes the bytes added at the end; on failure the old
  // block stays as it was.
  return HeapReAlloc(heap, HEAP_ZERO_MEMORY, block, size);
}

extern "C" int jHeapMemFree(HANDLE heap, void *block) {
  heap = HeapOrDefault(heap);
  if (!heap || !block) return 0;
  return HeapFree(heap, 0, block) ? 1 : 0;
}

extern "C" SIZE_T jHeapMemSize(HANDLE heap, const void *block) {
  heap = HeapOrDefault(heap);
  if (!heap || !block) return 0;
  SIZE_T size = HeapSize(heap, 0, block);
  return size == static_cast<SIZE_T>(-1) ? 0 : size;
}

void FreeNothing(void *, uint32_t) {}

const char *NextChar(const char *p) {
  if (IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1] != '\0') return p + 2;
  return p + 1;
}
