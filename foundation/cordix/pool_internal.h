// Pool inside: open addressing with linear probing over an array of entry
// pointers. A NULL slot was never used since the last resize or clear; a
// deleted entry (length -1) keeps its slot so that probing passes over it.
#ifndef POOL_INTERNAL_H
#define POOL_INTERNAL_H

#include "cordix_internal.h"

struct PoolEntry {
  int32_t length;  // >= 1 live, -1 deleted
  uint32_t tag;
  void *label;  // owned by the pool; NULL when deleted
  void *value;  // owned by the pool; NULL when deleted
};

struct Pool {
  uint32_t capacity;  // 127, 255, 511, ...
  uint32_t count;     // live entries
  PoolEntry **slots;
  PoolLabelEqualFunc equal;
  PoolLabelFreeFunc labelFree;
  CordixFreeFunc valueFree;
};

const uint32_t kPoolFirstCapacity = 127;

#endif
