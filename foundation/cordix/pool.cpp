// Pool: labels (byte strings taken over from the caller) hashed with 32-bit
// FNV-1 into a table of 127, 255, 511, ... slots. The table grows before an
// insertion once it is 70 % full and shrinks before a removal once it is
// down to 20 % (never below 127 slots).
#include <limits.h>
#include <stddef.h>
#include <string.h>
#include "coll_internal.h"
#include "pool_internal.h"

// jPoolGetNum and jPoolIsEmpty are the collection's entry points.
static_assert(offsetof(Pool, count) == offsetof(Coll, count), "count shares its place with Coll");
static_assert(sizeof(((Pool *)0)->count) == sizeof(((Coll *)0)->count), "count has one width");

namespace {

// The largest capacity that may still grow: 2 * 1073741823 + 1 is 2147483647, which is exactly
// INT32_MAX.
const uint32_t kMaxCapacity = (INT32_MAX - 1) / 2;

// Bytes are read as unsigned so that values from 128 up are not sign-extended into the upper bits
// of h; the product wraps modulo 2^32. Lookup, insertion and resize must all use this hash, or
// stored entries could no longer be found.
uint32_t Hash(const void *label, int length) {
  const unsigned char *p = static_cast<const unsigned char *>(label);
  uint32_t h = 2166136261u;
  for (int i = 0; i < length; ++i) h = (h * 16777619u) ^ p[i];
  return h;
}

// The lengths are compared first, so memcmp does not read past the shorter label.
int SameBytes(const void *a, int lengthA, const void *b, int lengthB) {
  return lengthA == lengthB && memcmp(a, b, (size_t)lengthA) == 0;
}

void FreeNoLabel(void *, int) {}

// False for a NULL slot as well as for a deleted entry; code that must tell the two apart tests
// for NULL first.
bool IsLive(const PoolEntry *e) {
  return e && e->length > 0;
}

// Probing takes a NULL slot as the end of a chain, so the callers rely on the array arriving
// zero-filled.
PoolEntry **NewSlots(uint32_t capacity) {
  return static_cast<PoolEntry **>(jHeapMemAlloc(NULL, sizeof(PoolEntry *) * (SIZE_T)capacity));
}

// The slot of the live entry equal to the label, or -1.
int64_t Find(const Pool *pool, const void *label, int length) {
  uint32_t slot = Hash(label, length) % pool->capacity;
  // Deleted entries can leave the table without a NULL slot, so the probe also stops after one
  // full round.
  for (uint32_t i = 0; i < pool->capacity; ++i) {
    const PoolEntry *e = pool->slots[slot];
    if (!e) return -1;
    if (IsLive(e) && pool->equal(e->label, e->length, label, length)) return slot;
    if (++slot == pool->capacity) slot = 0;
  }
  return -1;
}

// Moves the live entries into a table of newCapacity slots and drops the
// deleted ones; the old table stays when memory runs out.
bool Resize(Pool *pool, uint32_t newCapacity) {
  // Each live entry needs a slot of its own; with fewer slots than entries the search for a free
  // one below would not end.
  if (pool->count > newCapacity) return false;
  PoolEntry **slots = NewSlots(newCapacity);
  if (!slots) return false;
  for (uint32_t i = 0; i < pool->capacity; ++i) {
    PoolEntry *e = pool->slots[i];
    if (!e) continue;
    if (!IsLive(e)) {
      HeapRelease(e);
      continue;
    }
    // Positions depend on the capacity, so each entry is hashed again. Labels in a pool are
    // already distinct, so the first free slot will do and no comparison is needed.
    uint32_t slot = Hash(e->label, e->length) % newCapacity;
    while (slots[slot]) {
      if (++slot == newCapacity) slot = 0;
    }
    slots[slot] = e;
  }
  HeapRelease(pool->slots);
  pool->slots = slots;
  pool->capacity = newCapacity;
  return true;
}

// Frees every entry record, deleted ones included; live labels and values
// go to the callbacks.
void ReleaseEntries(Pool *pool) {
  for (uint32_t i = 0; i < pool->capacity; ++i) {
    PoolEntry *e = pool->slots[i];
    if (!e) continue;
    // The slot is emptied before the callbacks run, so it no longer points to a record about to be
    // released.
    pool->slots[i] = NULL;
    if (e->label) pool->labelFree(e->label, e->length);
    if (e->value) pool->valueFree(e->value, e->tag);
    HeapRelease(e);
  }
  pool->count = 0;
}

// Hands the pool's own pointers to the list, with a label's length or a value's tag as the item's
// tag. NULL means a missing or empty pool as well as a failure; a partly filled list is closed,
// not returned.
Coll *Enumerate(Pool *pool, bool labels) {
  if (!pool || pool->count == 0) return NULL;
  Coll *list = CollCreate(NULL, false, 0);
  if (!list) return NULL;
  uint32_t seen = 0;
  for (uint32_t i = 0; i < pool->capacity && seen < pool->count; ++i) {
    const PoolEntry *e = pool->slots[i];
    if (!IsLive(e)) continue;
    ++seen;
    void *item = labels ? e->label : e->value;
    uint32_t tag = labels ? (uint32_t)e->length : e->tag;
    if (CollAppendValue(list, item, tag) < 0) {
      jCollClose(list);
      return NULL;
    }
  }
  return list;
}

// Missing callbacks are replaced here, so the other functions call them without a NULL check.
// Without a labelFree the labels are left to the caller. The capacity must not be 0, because slots
// are found by a modulo.
Pool *Create(PoolLabelEqualFunc equal, PoolLabelFreeFunc labelFree, CordixFreeFunc valueFree,
             uint32_t capacity) {
  Pool *pool = HeapNew<Pool>();
  if (!pool) return NULL;
  pool->slots = NewSlots(capacity);
  if (!pool->slots) {
    HeapRelease(pool);
    return NULL;
  }
  pool->capacity = capacity;
  pool->equal = equal ? equal : SameBytes;
  pool->labelFree = labelFree ? labelFree : FreeNoLabel;
  pool->valueFree = valueFree ? valueFree : FreeNothing;
  return pool;
}

}  // namespace

extern "C" Pool *jPoolOpenEx(PoolLabelEqualFunc equal, PoolLabelFreeFunc labelFree,
                             CordixFreeFunc valueFree) {
  return Create(equal, labelFree, valueFree, kPoolFirstCapacity);
}

extern "C" Pool *jPoolOpen(void) {
  return jPoolOpenEx(NULL, NULL, NULL);
}

// The tag is written only when the label is found; otherwise the caller's variable keeps its
// content.
extern "C" void *jPoolLookupLabel(Pool *pool, const void *label, int length, uint32_t *tag) {
  if (!pool || pool->count == 0 || !label || length < 1) return NULL;
  int64_t slot = Find(pool, label, length);
  if (slot < 0) return NULL;
  if (tag) *tag = pool->slots[slot]->tag;
  return pool->slots[slot]->value;
}

extern "C" int jPoolHasLabel(Pool *pool, const void *label, int length) {
  // A NULL result can only mean that the label is absent, because insertion refuses NULL values.
  return jPoolLookupLabel(pool, label, length, NULL) ? 1 : 0;
}

// On 1 the pool has taken over label and value, also when an equal label was replaced; on 0 both
// still belong to the caller.
extern "C" int jPoolInsertLabel(Pool *pool, void *label, int length, void *value, uint32_t tag) {
  if (!pool || !label || length < 1 || !value) return 0;
  if (pool->count >= pool->capacity) return 0;
  // With 127 slots the limit is reached at 89 live entries (890 >= 889), so the next insertion
  // first grows the table to 255. The products are 64-bit to avoid overflow. A failed resize is
  // ignored, since the old table still has room.
  if (10ull * pool->count >= 7ull * pool->capacity && pool->capacity <= kMaxCapacity)
    Resize(pool, pool->capacity * 2 + 1);

  uint32_t slot = Hash(label, length) % pool->capacity;
  int64_t target = -1;  // first deleted entry, else the empty slot
  for (uint32_t i = 0; i < pool->capacity; ++i) {
    PoolEntry *e = pool->slots[slot];
    if (!e) {
      if (target < 0) target = slot;
      break;
    }
    if (!IsLive(e)) {
      // The first deleted entry is only remembered: an equal live label may lie further along the
      // chain, and stopping here would store it twice.
      if (target < 0) target = slot;
    } else if (pool->equal(e->label, e->length, label, length)) {
      void *oldLabel = e->label, *oldValue = e->value;
      int oldLength = e->length;
      uint32_t oldTag = e->tag;
      e->label = label;
      e->length = length;
      e->value = value;
      e->tag = tag;
      // The entry already holds the new pair when the callbacks run. A pointer passed in again is
      // not freed, since the entry still uses it.
      if (oldLabel != label) pool->labelFree(oldLabel, oldLength);
      if (oldValue != value) pool->valueFree(oldValue, oldTag);
      return 1;
    }
    if (++slot == pool->capacity) slot = 0;
  }
  if (target < 0) return 0;
  PoolEntry *e = pool->slots[target];
  // A deleted entry's record is reused; only a slot that was NULL needs a new one.
  if (!e) {
    e = HeapNew<PoolEntry>();
    if (!e) return 0;
    pool->slots[target] = e;
  }
  e->label = label;
  e->length = length;
  e->value = value;
  e->tag = tag;
  ++pool->count;
  return 1;
}

// Gives the value back to the caller without calling valueFree, while the pool frees the label
// itself.
extern "C" void *jPoolRemoveLabel(Pool *pool, const void *label, int length, uint32_t *tag) {
  if (!pool || !label || length < 1) return NULL;
  // With 255 slots and 51 live entries (510 <= 510) the table shrinks to 127. This must come
  // before Find, because a resize moves entries and would make the slot number stale. It happens
  // even if the label is then not found.
  if (10ull * pool->count <= 2ull * pool->capacity && pool->capacity >= 128)
    Resize(pool, (pool->capacity + 1) / 2 - 1);
  int64_t slot = Find(pool, label, length);
  if (slot < 0) return NULL;
  PoolEntry *e = pool->slots[slot];
  void *value = e->value, *oldLabel = e->label;
  int oldLength = e->length;
  if (tag) *tag = e->tag;
  // The record stays in its slot, because a NULL here would cut off entries that were placed
  // further along the same chain.
  e->length = -1;
  e->tag = 0;
  e->label = e->value = NULL;
  --pool->count;
  pool->labelFree(oldLabel, oldLength);
  return value;
}

extern "C" int jPoolDeleteLabel(Pool *pool, const void *label, int length) {
  uint32_t tag;
  void *value = jPoolRemoveLabel(pool, label, length, &tag);
  if (!value) return 0;
  pool->valueFree(value, tag);
  return 1;
}

extern "C" void jPoolClear(Pool *pool) {
  if (pool && pool->count > 0) ReleaseEntries(pool);
}

// Unlike a clear, closing also frees the deleted entries of a pool whose
// count is already 0.
extern "C" void jPoolClose(Pool *pool) {
  if (!pool) return;
  ReleaseEntries(pool);
  HeapRelease(pool->slots);
  HeapRelease(pool);
}

// Both loop limits are read afresh on each step, so a removal made by func lowers count and can
// end the walk before later entries are visited.
extern "C" void jPoolForeach(Pool *pool, PoolForeachFunc func, void *user) {
  if (!pool || !func) return;
  uint32_t seen = 0;
  for (uint32_t i = 0; i < pool->capacity && seen < pool->count; ++i) {
    PoolEntry *e = pool->slots[i];
    if (!IsLive(e)) continue;
    ++seen;
    func(e->label, e->length, e->value, e->tag, user);
  }
}

extern "C" Coll *jPoolEnumLabels(Pool *pool) {
  return Enumerate(pool, true);
}

extern "C" Coll *jPoolEnumValues(Pool *pool) {
  return Enumerate(pool, false);
}

extern "C" Pool *jPoolDuplicate(Pool *pool, PoolLabelCopyFunc copyLabel, CordixCopyFunc copyValue,
                                void *user) {
  if (!pool || pool->count == 0 || !copyLabel || !copyValue) return NULL;
  // Starts with the source's capacity, but insertion applies its own growth rule, so a well-filled
  // copy may end up larger.
  Pool *dup = Create(pool->equal, pool->labelFree, pool->valueFree, pool->capacity);
  if (!dup) return NULL;
  for (uint32_t i = 0; i < pool->capacity; ++i) {
    const PoolEntry *e = pool->slots[i];
    if (!IsLive(e)) continue;
    void *label = copyLabel(e->label, e->length, user);
    void *value = copyValue(e->value, e->tag, user);
    // A copy callback that returns NULL is caught here, because insertion refuses a NULL label or
    // value.
    if (!jPoolInsertLabel(dup, label, e->length, value, e->tag)) {
      // A refused insertion took over nothing: the copies made for it
      // would otherwise be lost.
      if (label) dup->labelFree(label, e->length);
      if (value) dup->valueFree(value, e->tag);
      break;
    }
  }
  // The counts differ after an early break, and also when two copied labels compare equal and one
  // replaced the other. The partial copy is then closed with all it holds.
  if (dup->count != pool->count) {
    jPoolClose(dup);
    return NULL;
  }
  return dup;
}
