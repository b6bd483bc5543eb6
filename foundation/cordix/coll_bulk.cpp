// Whole-collection operations: stable merge sort, concatenation, merging of
// sorted collections, duplication and extraction. The ring is opened at the
// sentinel into a NULL-terminated chain (linked through next only), worked
// on, and closed again, after which the index is rewritten.
#include <limits.h>
#include "coll_internal.h"

namespace {

CollNode *OpenRing(Coll *coll) {
  if (coll->count == 0) return NULL;
  CollNode *head = coll->sentinel->next;
  coll->sentinel->prev->next = NULL;
  coll->sentinel->next = coll->sentinel->prev = coll->sentinel;
  return head;
}

void CloseRing(Coll *coll, CollNode *head) {
  CollNode *prev = coll->sentinel;
  for (CollNode *n = head; n; n = n->next) {
    n->prev = prev;
    prev->next = n;
    prev = n;
  }
  prev->next = coll->sentinel;
  coll->sentinel->prev = prev;
}

// Takes B only when the comparison puts it before A, so equal elements keep
// their order.
CollNode *MergeChains(CollNode *a, CollNode *b, CollCompareFunc compare) {
  CollNode head;
  CollNode *tail = &head;
  while (a && b) {
    if (compare(a->value, a->tag, b->value, b->tag) > 0) {
      tail->next = b;
      b = b->next;
    } else {
      tail->next = a;
      a = a->next;
    }
    tail = tail->next;
  }
  tail->next = a ? a : b;
  return head.next;
}

CollNode *SortChain(CollNode *head, int32_t n, CollCompareFunc compare) {
  if (n < 2) return head;
  int32_t half = n / 2;
  CollNode *cut = head;
  for (int32_t i = 1; i < half; ++i) cut = cut->next;
  CollNode *second = cut->next;
  cut->next = NULL;
  head = SortChain(head, half, compare);
  second = SortChain(second, n - half, compare);
  return MergeChains(head, second, compare);
}

// Concat and merge take every element of the second collection; the first's
// index grows beforehand so that nothing can fail afterwards.
bool CanJoin(Coll *coll, Coll *second) {
  if (!coll || !second || coll == second) return false;
  if (coll->freeFunc != second->freeFunc) return false;
  if (coll->count == 0 || second->count == 0) return false;
  if (second->count > INT32_MAX - coll->count) return false;
  return !coll->index || CollGrowIndex(coll, coll->count + second->count);
}

}  // namespace

extern "C" int jCollSort(Coll *coll, CollCompareFunc compare) {
  if (!coll || !compare) return 0;
  if (coll->count < 2) return 1;
  int32_t count = coll->count;
  CloseRing(coll, SortChain(OpenRing(coll), count, compare));
  CollRewriteIndex(coll);
  return 1;
}

extern "C" Coll *jCollConcat(Coll *coll, Coll *second) {
  if (!CanJoin(coll, second)) return NULL;
  CollNode *first = second->sentinel->next;
  CollNode *last = second->sentinel->prev;
  CollNode *tail = coll->sentinel->prev;
  tail->next = first;
  first->prev = tail;
  last->next = coll->sentinel;
  coll->sentinel->prev = last;
  if (coll->index) {
    int32_t slot = coll->count;
    for (CollNode *n = first; n != coll->sentinel; n = n->next) coll->index[slot++] = n;
  }
  coll->count += second->count;
  second->sentinel->next = second->sentinel->prev = second->sentinel;
  second->count = 0;
  CollDestroyEmpty(second);
  return coll;
}

extern "C" Coll *jCollMerge(Coll *coll, Coll *second, CollCompareFunc compare) {
  if (!compare || !CanJoin(coll, second)) return NULL;
  int32_t count = coll->count + second->count;
  CollNode *a = OpenRing(coll);
  CollNode *b = OpenRing(second);
  CloseRing(coll, MergeChains(a, b, compare));
  coll->count = count;
  CollRewriteIndex(coll);
  second->count = 0;
  CollDestroyEmpty(second);
  return coll;
}

extern "C" Coll *jCollDuplicate(Coll *coll, CordixCopyFunc copy, void *user) {
  if (!coll || coll->count == 0 || !copy) return NULL;
  Coll *dup = CollCreate(coll->freeFunc, coll->index != NULL, coll->capacity);
  if (!dup) return NULL;
  for (CollNode *n = coll->sentinel->next; n != coll->sentinel; n = n->next) {
    void *value = copy(n->value, n->tag, user);
    if (!value) {
      jCollClose(dup);
      return NULL;
    }
    if (CollAppendValue(dup, value, n->tag) < 0) {
      dup->freeFunc(value, n->tag);
      jCollClose(dup);
      return NULL;
    }
  }
  return dup;
}

// Accepted nodes are moved, not copied: once the new collection (with an
// index large enough for every element) exists, nothing can fail, so the
// source never loses an element to a failed extraction.
extern "C" Coll *jCollExtract(Coll *coll, CollPredicateFunc accept, void *user) {
  if (!coll || coll->count == 0 || !accept) return NULL;
  Coll *taken = CollCreate(coll->freeFunc, coll->index != NULL, coll->capacity);
  if (!taken) return NULL;
  CollNode *n = coll->sentinel->next;
  while (n != coll->sentinel) {
    CollNode *next = n->next;
    if (accept(n->value, n->tag, user)) {
      n->prev->next = next;
      next->prev = n->prev;
      --coll->count;
      n->next = taken->sentinel;
      n->prev = taken->sentinel->prev;
      taken->sentinel->prev->next = n;
      taken->sentinel->prev = n;
      ++taken->count;
    }
    n = next;
  }
  CollRewriteIndex(coll);
  CollRewriteIndex(taken);
  return taken;
}
