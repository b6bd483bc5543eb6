// Collections inside: a ring of nodes around a sentinel, with an optional
// index of node pointers for constant-time access by position.
//
//   sentinel <-> node 0 <-> node 1 <-> ... <-> node count-1 <-> sentinel
//   index:   [node 0][node 1]...[node count-1][NULL]...[NULL]   (capacity)
#ifndef COLL_INTERNAL_H
#define COLL_INTERNAL_H

#include "cordix_internal.h"

struct CollNode {
  uint32_t tag;
  CollNode *prev;
  CollNode *next;
  void *value;  // never NULL in an element
};

// Coll and Pool both keep their count as the second 32-bit field, so that
// jCollGetNum and jPoolGetNum are one entry point (pool.cpp checks it).
struct Coll {
  int32_t capacity;  // slots of the index; 0 without one
  int32_t count;
  CollNode *sentinel;  // &ring
  CollNode **index;    // NULL without index
  CordixFreeFunc freeFunc;
  CollNode ring;
};

struct CollIter {
  int32_t position;
  CollNode *node;  // the sentinel once it has run off an end; NULL unattached
  Coll *coll;
};

const int32_t kCollIndexStep = 100;

Coll *CollCreate(CordixFreeFunc freeFunc, bool indexed, int32_t capacity);
// Closes the ring and frees the record and index, deleting no value.
void CollDestroyEmpty(Coll *coll);
CollNode *CollNodeAt(const Coll *coll, int32_t position);
// Grows the index to at least newCapacity slots.
bool CollGrowIndex(Coll *coll, int32_t newCapacity);
// Links a new element before `at` (the sentinel to append); it gets the
// given position. The new count, or -1 with nothing changed.
int CollInsertBefore(Coll *coll, CollNode *at, int32_t position, void *value, uint32_t tag);
// Inserts at a position; below 0 first, at or past the count last.
int CollInsertAt(Coll *coll, int position, void *value, uint32_t tag);
inline int CollAppendValue(Coll *coll, void *value, uint32_t tag) {
  return CollInsertBefore(coll, coll->sentinel, coll->count, value, tag);
}
// Unlinks and frees the node at position; returns its value and tag.
void *CollUnlink(Coll *coll, CollNode *node, int32_t position, uint32_t *tag);
// Rewrites index slots 0..count-1 from the ring.
void CollRewriteIndex(Coll *coll);

#endif
