// Blocks of the library's handles and tables, all from the suite's allocator.
#include "base.h"
#include "halvern_internal.h"

void *HalvernAlloc(int64_t count, int64_t size) {
  // Kept well inside what a 32-bit build can address.
  if (count <= 0 || size <= 0 || count > INT32_MAX / size) return NULL;
  return jMemAlloc((DWORD)(count * size));
}

void HalvernFree(void *block) {
  if (block) jMemFree(block);
}
