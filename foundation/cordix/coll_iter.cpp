// Collection iterators: a position and the node it stands on. Running off
// either end leaves the iterator on the sentinel, where it stays until it is
// attached again.
#include "coll_internal.h"

namespace {

// Two states fail here: an iterator never attached (coll and node both NULL) and one that has run
// off an end and stands on the sentinel.
bool Valid(const CollIter *iter) {
  return iter && iter->coll && iter->node && iter->node != iter->coll->sentinel;
}

}  // namespace

extern "C" int jCollIterInit(CollIter *iter, Coll *coll, int fromTail) {
  if (!iter || !coll) return 0;
  iter->coll = coll;
  // In an empty ring the sentinel is its own neighbour, so the iterator starts out invalid, with
  // position -1 from the tail or 0 from the head.
  if (fromTail) {
    iter->node = coll->sentinel->prev;
    iter->position = coll->count - 1;
  } else {
    iter->node = coll->sentinel->next;
    iter->position = 0;
  }
  return 1;
}

extern "C" CollIter *jCollIterOpen(Coll *coll, int fromTail) {
  CollIter *iter = HeapNew<CollIter>();
  // Without a collection the iterator stays zero-filled, hence unattached, until jCollIterInit is
  // called on it.
  if (iter && coll) jCollIterInit(iter, coll, fromTail);
  return iter;
}

extern "C" void jCollIterClose(CollIter *iter) {
  HeapRelease(iter);
}

extern "C" CollIter *jCollIterNext(CollIter *iter) {
  if (Valid(iter)) {
    iter->node = iter->node->next;
    ++iter->position;
  }
  return iter;
}

extern "C" CollIter *jCollIterPrev(CollIter *iter) {
  if (Valid(iter)) {
    iter->node = iter->node->prev;
    --iter->position;
  }
  return iter;
}

extern "C" int jCollIterValid(const CollIter *iter) {
  return Valid(iter) ? 1 : 0;
}

extern "C" void *jCollIterGetValue(CollIter *iter, uint32_t *tag) {
  if (!Valid(iter)) return NULL;
  if (tag) *tag = iter->node->tag;
  return iter->node->value;
}

extern "C" int jCollIterInsert(CollIter *iter, void *value, uint32_t tag) {
  if (!Valid(iter)) return -1;
  int count = CollInsertBefore(iter->coll, iter->node, iter->position, value, tag);
  // The new element took over this position, so only the node has to change: inserting at position
  // 2 of 5 leaves the iterator on the new element at 2, the old one at 3, and returns 6.
  if (count >= 0) iter->node = iter->node->prev;
  return count;
}

extern "C" void *jCollIterRemove(CollIter *iter, uint32_t *tag) {
  if (!Valid(iter)) return NULL;
  // Must be read before CollUnlink frees the node. The follower slides into the vacated position,
  // so position stays as it is.
  CollNode *following = iter->node->next;
  void *value = CollUnlink(iter->coll, iter->node, iter->position, tag);
  iter->node = following;
  return value;
}

extern "C" int jCollIterDelete(CollIter *iter) {
  uint32_t tag;
  void *value = jCollIterRemove(iter, &tag);
  // Elements never hold NULL, so NULL means nothing was removed and tag was not set.
  if (!value) return -1;
  iter->coll->freeFunc(value, tag);
  return iter->coll->count;
}
