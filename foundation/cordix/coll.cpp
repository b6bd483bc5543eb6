// Collections: opening and closing, reading, inserting and taking out.
// Elements sit on a ring around a sentinel; an indexed collection also keeps
// the nodes in an array so that a position is read in constant time.
#include <limits.h>
#include <string.h>
#include "coll_internal.h"

// ---------------------------------------------------------------------------
// Internals shared with the other collection files
// ---------------------------------------------------------------------------

Coll *CollCreate(CordixFreeFunc freeFunc, bool indexed, int32_t capacity) {
  // Neither count nor, for a plain collection, index is assigned below, so both must come out of
  // HeapNew already zero.
  Coll *coll = HeapNew<Coll>();
  if (!coll) return NULL;
  // An empty ring is the sentinel linked to itself, so inserting and unlinking need no special
  // case for the first or last node.
  coll->sentinel = &coll->ring;
  coll->ring.next = coll->ring.prev = &coll->ring;
  coll->freeFunc = freeFunc ? freeFunc : FreeNothing;
  if (indexed) {
    if (capacity < kCollIndexStep) capacity = kCollIndexStep;
    coll->index = static_cast<CollNode **>(jHeapMemAlloc(NULL, sizeof(CollNode *) * (SIZE_T)capacity));
    if (!coll->index) {
      HeapRelease(coll);
      return NULL;
    }
    coll->capacity = capacity;
  }
  return coll;
}

// Frees only the index and the record. Nodes still on the ring would be lost, so they must be
// deleted or moved elsewhere first.
void CollDestroyEmpty(Coll *coll) {
  HeapRelease(coll->index);
  HeapRelease(coll);
}

// Does no range check: callers must ensure 0 <= position < count. Without an index it walks from
// the nearer end: with 10 elements, position 7 starts at the tail and takes two steps back, while
// position 5 takes five steps from the head.
CollNode *CollNodeAt(const Coll *coll, int32_t position) {
  if (coll->index) return coll->index[position];
  CollNode *node;
  if (position <= coll->count / 2) {
    node = coll->sentinel->next;
    for (int32_t i = 0; i < position; ++i) node = node->next;
  } else {
    node = coll->sentinel->prev;
    for (int32_t i = coll->count - 1; i > position; --i) node = node->prev;
  }
  return node;
}

bool CollGrowIndex(Coll *coll, int32_t newCapacity) {
  if (newCapacity <= coll->capacity) return true;
  CollNode **index = static_cast<CollNode **>(
      jHeapMemRealloc(NULL, coll->index, sizeof(CollNode *) * (SIZE_T)newCapacity));
  // On failure the old array and capacity stay in place, so the collection remains usable.
  if (!index) return false;
  coll->index = index;
  coll->capacity = newCapacity;
  return true;
}

// The caller must pass matching at and position, since the ring uses one and the index the other.
// Returns the new count, or -1 with the elements unchanged. NULL values are refused because the
// removal functions return NULL to mean that nothing was there.
int CollInsertBefore(Coll *coll, CollNode *at, int32_t position, void *value, uint32_t tag) {
  if (!value || coll->count == INT32_MAX) return -1;
  if (coll->index && coll->count >= coll->capacity) {
    // 100, 200, 400, ... slots.
    if (coll->capacity > INT32_MAX / 2) return -1;
    int32_t grown = coll->capacity > 0 ? coll->capacity * 2 : coll->capacity + kCollIndexStep;
    // Growing comes before the node is allocated and linked, so a failure here leaves nothing to
    // undo.
    if (!CollGrowIndex(coll, grown)) return -1;
  }
  CollNode *node = HeapNew<CollNode>();
  if (!node) return -1;
  node->tag = tag;
  node->value = value;
  node->next = at;
  node->prev = at->prev;
  at->prev->next = node;
  at->prev = node;
  if (coll->index) {
    // Opens a slot by shifting the later pointers up; with 5 elements and position 2, slots 2 to 4
    // move to 3 to 5.
    memmove(coll->index + position + 1, coll->index + position,
            sizeof(CollNode *) * (size_t)(coll->count - position));
    coll->index[position] = node;
  }
  return ++coll->count;
}

// Hands the value back without calling freeFunc, so it now belongs to the caller. As with
// insertion, node and position must name the same element.
void *CollUnlink(Coll *coll, CollNode *node, int32_t position, uint32_t *tag) {
  node->prev->next = node->next;
  node->next->prev = node->prev;
  if (coll->index) {
    // The count is still the old one here: with 5 elements and position 1, three pointers move
    // down and slot 4 is cleared.
    memmove(coll->index + position, coll->index + position + 1,
            sizeof(CollNode *) * (size_t)(coll->count - position - 1));
    coll->index[coll->count - 1] = NULL;
  }
  --coll->count;
  void *value = node->value;
  if (tag) *tag = node->tag;
  HeapRelease(node);
  return value;
}

// Rebuilds the array from ring order after nodes were relinked directly. The capacity must already
// cover the whole ring, as nothing is grown here.
void CollRewriteIndex(Coll *coll) {
  if (!coll->index) return;
  int32_t i = 0;
  for (CollNode *n = coll->sentinel->next; n != coll->sentinel; n = n->next) coll->index[i++] = n;
  for (; i < coll->capacity; ++i) coll->index[i] = NULL;
}

int CollInsertAt(Coll *coll, int position, void *value, uint32_t tag) {
  if (!coll) return -1;
  if (position < 0) position = 0;
  // This also catches the empty collection, so CollNodeAt below always gets the position of an
  // existing element.
  if (position >= coll->count) return CollAppendValue(coll, value, tag);
  return CollInsertBefore(coll, CollNodeAt(coll, position), position, value, tag);
}

namespace {

void *RemoveAt(Coll *coll, int position, uint32_t *tag) {
  if (!coll || position < 0 || position >= coll->count) return NULL;
  return CollUnlink(coll, CollNodeAt(coll, position), position, tag);
}

// The element is off the ring before freeFunc sees its value. Returns the remaining count, so 0
// means the last element was deleted and only -1 is failure.
int DeleteAt(Coll *coll, int position) {
  uint32_t tag;
  void *value = RemoveAt(coll, position, &tag);
  if (!value) return -1;
  coll->freeFunc(value, tag);
  return coll->count;
}

void *ValueAt(Coll *coll, int position, uint32_t *tag) {
  if (!coll || position < 0 || position >= coll->count) return NULL;
  CollNode *node = CollNodeAt(coll, position);
  if (tag) *tag = node->tag;
  return node->value;
}

}  // namespace

// ---------------------------------------------------------------------------
// Opening and closing
// ---------------------------------------------------------------------------

extern "C" Coll *jCollOpenEx(CordixFreeFunc freeFunc, int indexed) {
  return CollCreate(freeFunc, indexed != 0, kCollIndexStep);
}

extern "C" Coll *jCollOpen(void) {
  return CollCreate(NULL, false, 0);
}

extern "C" void jCollClear(Coll *coll) {
  if (!coll) return;
  // Deleting from the tail leaves no index pointers to shift and keeps each node lookup short.
  while (coll->count > 0 && DeleteAt(coll, coll->count - 1) >= 0) {
  }
  coll->count = 0;
}

extern "C" void jCollClose(Coll *coll) {
  if (!coll) return;
  jCollClear(coll);
  CollDestroyEmpty(coll);
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

// Also exported as jPoolGetNum and jPoolIsEmpty: both records hold their
// count as the second 32-bit field.
extern "C" int jCollGetNum(const Coll *coll) {
  return coll ? coll->count : -1;
}

// A NULL collection gives 0, the same answer as one with elements; jCollGetNum tells them apart by
// returning -1.
extern "C" int jCollIsEmpty(const Coll *coll) {
  return coll && coll->count == 0 ? 1 : 0;
}

extern "C" void *jCollGetHead(Coll *coll, uint32_t *tag) {
  return ValueAt(coll, 0, tag);
}

extern "C" void *jCollGetTail(Coll *coll, uint32_t *tag) {
  // On an empty collection the position becomes -1, which ValueAt rejects, leaving tag unwritten.
  return coll ? ValueAt(coll, coll->count - 1, tag) : NULL;
}

extern "C" void *jCollGetValue(Coll *coll, int position, uint32_t *tag) {
  return ValueAt(coll, position, tag);
}

// Compares pointers, not contents, and returns the first match. The search is linear even when
// there is an index.
extern "C" int jCollIndexOf(Coll *coll, const void *value) {
  if (!coll || !value) return -1;
  int position = 0;
  for (CollNode *n = coll->sentinel->next; n != coll->sentinel; n = n->next, ++position) {
    if (n->value == value) return position;
  }
  return -1;
}

extern "C" void jCollForeach(Coll *coll, CollForeachFunc func, void *user) {
  if (!coll || !func) return;
  // The next link is read after func returns, so the callback must not remove the element it is
  // given.
  for (CollNode *n = coll->sentinel->next; n != coll->sentinel; n = n->next) func(n->value, n->tag, user);
}

// ---------------------------------------------------------------------------
// Inserting, taking out and deleting
// ---------------------------------------------------------------------------

extern "C" int jCollAppend(Coll *coll, void *value, uint32_t tag) {
  return coll ? CollInsertAt(coll, coll->count, value, tag) : -1;
}

extern "C" int jCollPrepend(Coll *coll, void *value, uint32_t tag) {
  return CollInsertAt(coll, 0, value, tag);
}

extern "C" int jCollInsertPos(Coll *coll, int position, void *value, uint32_t tag) {
  return CollInsertAt(coll, position, value, tag);
}

extern "C" void *jCollRemoveHead(Coll *coll, uint32_t *tag) {
  return RemoveAt(coll, 0, tag);
}

extern "C" void *jCollRemoveTail(Coll *coll, uint32_t *tag) {
  return coll ? RemoveAt(coll, coll->count - 1, tag) : NULL;
}

extern "C" void *jCollRemovePos(Coll *coll, int position, uint32_t *tag) {
  return RemoveAt(coll, position, tag);
}

extern "C" int jCollDeleteHead(Coll *coll) {
  return DeleteAt(coll, 0);
}

extern "C" int jCollDeleteTail(Coll *coll) {
  // NULL is tested here because count is read before DeleteAt can make its own check.
  return coll ? DeleteAt(coll, coll->count - 1) : -1;
}

extern "C" int jCollDeletePos(Coll *coll, int position) {
  return DeleteAt(coll, position);
}
