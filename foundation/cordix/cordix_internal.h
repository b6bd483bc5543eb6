// Shared private helpers of Cordix: an allocator over the library's heap
// wrappers (so that scratch vectors draw from the same heap as everything
// else) and the guard that keeps C++ exceptions inside the exports.
#ifndef CORDIX_INTERNAL_H
#define CORDIX_INTERNAL_H

#include <new>
#include <stddef.h>
#include <vector>
#include "cordix.h"

// Allocates one zero-filled block on the process heap; NULL on failure.
template <typename T>
T *HeapNew(SIZE_T extra = 0) {
  return static_cast<T *>(jHeapMemAlloc(NULL, sizeof(T) + extra));
}

inline void HeapRelease(void *block) {
  if (block) jHeapMemFree(NULL, block);
}

// std::allocator over jHeapMem*; throws std::bad_alloc, which the exports
// that use it catch.
template <typename T>
struct HeapAllocator {
  typedef T value_type;
  HeapAllocator() noexcept {}
  template <typename U>
  HeapAllocator(const HeapAllocator<U> &) noexcept {}
  T *allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    void *block = jHeapMemAlloc(NULL, n * sizeof(T));
    if (!block) throw std::bad_alloc();
    return static_cast<T *>(block);
  }
  void deallocate(T *block, size_t) noexcept { HeapRelease(block); }
  template <typename U>
  bool operator==(const HeapAllocator<U> &) const noexcept { return true; }
  template <typename U>
  bool operator!=(const HeapAllocator<U> &) const noexcept { return false; }
};

template <typename T>
using HeapVector = std::vector<T, HeapAllocator<T>>;

// The free callback installed when a container is given none.
void FreeNothing(void *value, uint32_t tag);

// The node after p in a text of the ANSI code page: skips the trail byte of
// a double-byte character (never past a terminating zero).
const char *NextChar(const char *p);

#endif
