// Sequence nodes: numbered entries in an indexed collection. A value set
// over an existing value element replaces it in place, so a failure never
// loses the old element.
#include "coll_internal.h"
#include "dagg_internal.h"

namespace {

Coll *CollOf(const DaggNode *seq) {
  return static_cast<Coll *>(seq->container);
}

// The element node at index, or NULL when the index is out of range.
CollNode *ElementAt(const DaggNode *seq, int index) {
  const Coll *coll = CollOf(seq);
  if (index < 0 || index >= coll->count) return NULL;
  return CollNodeAt(coll, index);
}

// NULL counts as not a child, so jDseqSetElem can pass on the result of a failed ElementAt and
// still go on to insert.
bool IsChild(const CollNode *element) {
  return element && EntryType(element->tag) == DAGG_TYPE_CHILD;
}

}  // namespace

extern "C" DaggNode *jDseqOpen(void) {
  return NodeCreate(DAGG_MODE_SEQUENCE);
}

extern "C" void jDseqClear(DaggNode *seq) {
  seq = AsMode(seq, DAGG_MODE_SEQUENCE);
  if (seq) NodeEmpty(seq);
}

extern "C" int jDseqGetMax(DaggNode *seq) {
  seq = AsMode(seq, DAGG_MODE_SEQUENCE);
  return seq ? CollOf(seq)->count : -1;
}

// An existing value element is overwritten when insert is 0; every other accepted call goes
// through CollInsertAt. With three value elements, index 1 and insert 0 keep the count at three,
// while insert 1 asks for a new element there. An index held by a child is refused in both cases,
// so a value never displaces a subtree.
extern "C" int jDseqSetElem(DaggNode *seq, int index, const void *value, int type, int insert) {
  seq = AsMode(seq, DAGG_MODE_SEQUENCE);
  if (!seq) return 0;
  CollNode *element = ElementAt(seq, index);
  if (IsChild(element)) return 0;
  void *block = ValueBlockNew(value, type);
  if (!block) return 0;
  uint32_t tag = EntryTag(type, 0);
  if (element && !insert) {
    void *old = element->value;
    element->value = block;
    element->tag = tag;
    HeapRelease(old);
    return 1;
  }
  if (CollInsertAt(CollOf(seq), index, block, tag) < 0) {
    HeapRelease(block);
    return 0;
  }
  return 1;
}

// Returns -1 when seq is no sequence, but 0 for an index out of range or holding a child.
// Otherwise it is the block size: the string "abc" gives 4.
extern "C" int jDseqGetElem(DaggNode *seq, int index, void *buffer, int *type) {
  seq = AsMode(seq, DAGG_MODE_SEQUENCE);
  if (!seq) return -1;
  const CollNode *element = ElementAt(seq, index);
  if (!element || IsChild(element)) return 0;
  return ValueBlockRead(element->value, EntryType(element->tag), buffer, type);
}

extern "C" int jDseqDeleteElem(DaggNode *seq, int index) {
  seq = AsMode(seq, DAGG_MODE_SEQUENCE);
  if (!seq) return 0;
  const CollNode *element = ElementAt(seq, index);
  if (!element || IsChild(element)) return 0;
  return jCollDeletePos(CollOf(seq), index) >= 0 ? 1 : 0;
}

extern "C" int jDseqInsertChild(DaggNode *seq, int index, DaggNode *child) {
  seq = AsMode(seq, DAGG_MODE_SEQUENCE);
  child = AsNode(child);
  if (!seq || !child || !CanAdopt(seq, child)) return 0;
  if (CollInsertAt(CollOf(seq), index, child, EntryTag(DAGG_TYPE_CHILD, 0)) < 0) return 0;
  // Set only once the insertion has succeeded: after a failure the child is still a root that the
  // caller owns and can close.
  child->parent = seq;
  return 1;
}

extern "C" DaggNode *jDseqReferChild(DaggNode *seq, int index) {
  seq = AsMode(seq, DAGG_MODE_SEQUENCE);
  if (!seq) return NULL;
  CollNode *element = ElementAt(seq, index);
  return IsChild(element) ? static_cast<DaggNode *>(element->value) : NULL;
}

// jDseqReferChild has already checked seq, its mode and the index, so the container is used here
// without further tests.
extern "C" DaggNode *jDseqDetachChild(DaggNode *seq, int index) {
  DaggNode *child = jDseqReferChild(seq, index);
  if (!child) return NULL;
  Coll *coll = CollOf(seq);
  CollUnlink(coll, CollNodeAt(coll, index), index, NULL);
  // Without a parent the node is a root again, which both jDaggClose and CanAdopt require.
  child->parent = NULL;
  return child;
}
