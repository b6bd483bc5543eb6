// Map nodes: named entries in a dictionary. Each new name receives the
// map's counter as its order number, which fixes its place in the listings;
// replacing a value keeps the number.
#include <algorithm>
#include "coll_internal.h"
#include "dagg_internal.h"
#include "dict_internal.h"

namespace {

// The cast holds only for a node in map mode; the exports establish that through AsMode before
// they get here.
Dict *DictOf(const DaggNode *map) {
  return static_cast<Dict *>(map->container);
}

// The counter stops at 0xFFFFFF so that it can't spill into the type byte of a tag. Names added
// after that share the number and are listed by name among themselves.
uint32_t NextOrder(DaggNode *map) {
  uint32_t order = map->counter;
  if (map->counter < kOrderLimit) ++map->counter;
  return order;
}

// An empty map gives NULL, but a map that holds only entries of the other kind gives an empty
// collection. The caller closes the result.
Coll *ListNames(DaggNode *map, bool children) {
  map = AsMode(map, DAGG_MODE_MAP);
  if (!map || DictOf(map)->count == 0) return NULL;
  Coll *names = NULL;
  try {
    HeapVector<const DictNode *> listing;
    MapListing(map, children, &listing);
    names = CollCreate(NULL, false, 0);
    if (!names) return NULL;
    for (const DictNode *n : listing) {
      // The list receives the map's own key pointer and has no free function, so the names stay
      // usable only as long as their entries do. The tag goes along, giving the caller type and
      // order.
      if (CollAppendValue(names, n->key, n->tag) < 0) {
        jCollClose(names);
        return NULL;
      }
    }
  } catch (const std::bad_alloc &) {
    jCollClose(names);
    return NULL;
  }
  return names;
}

}  // namespace

DictNode *MapEntry(const DaggNode *map, const char *name) {
  return DictFind(DictOf(map), name);
}

// A value may replace a value, even one of another type, but not a child. The copy is made before
// the dictionary is touched, so running out of memory here leaves the old value in place.
int MapSet(DaggNode *map, const char *name, const void *value, int type) {
  DictNode *entry = MapEntry(map, name);
  if (entry && EntryType(entry->tag) == DAGG_TYPE_CHILD) return 0;
  void *block = ValueBlockNew(value, type);
  if (!block) return 0;
  // An existing entry passes on its low 24 bits: a tag ending in 000005 keeps order 5 under the
  // new type, and the name keeps its place in the listing.
  uint32_t order = entry ? (entry->tag & kOrderLimit) : map->counter;
  if (!jDictInsertKey(DictOf(map), name, block, EntryTag(type, order))) {
    HeapRelease(block);
    return 0;
  }
  // Advanced only once a new name is in, so a failed insert uses up no number.
  if (!entry) NextOrder(map);
  return 1;
}

// Unlike MapSet this never replaces: a name in use, by value or child, is refused. On false the
// child's parent is untouched and the child still belongs to the caller.
bool MapAdopt(DaggNode *map, const char *name, DaggNode *child) {
  if (MapEntry(map, name) || !CanAdopt(map, child)) return false;
  // With the counter at 5 the tag becomes 0x10000005: type 16 on top, order 5 below.
  if (!jDictInsertKey(DictOf(map), name, child, EntryTag(DAGG_TYPE_CHILD, map->counter))) return false;
  NextOrder(map);
  child->parent = map;
  return true;
}

// The result points at live dictionary nodes, so it must be used up before entries are removed
// from the map.
void MapListing(const DaggNode *map, bool children, HeapVector<const DictNode *> *out) {
  out->clear();
  for (const DictNode *n = DictFirst(DictOf(map)); n; n = DictNext(n)) {
    if ((EntryType(n->tag) == DAGG_TYPE_CHILD) == children) out->push_back(n);
  }
  // Names are unique, so this order is total and an in-place sort will do.
  DictCompareFunc compare = DictOf(map)->compare;
  std::sort(out->begin(), out->end(), [compare](const DictNode *a, const DictNode *b) {
    uint32_t orderA = a->tag & kOrderLimit, orderB = b->tag & kOrderLimit;
    // Orders 3, 7 and 7 under the names c, b and a list as c, a, b, given a dictionary that
    // compares alphabetically.
    return orderA != orderB ? orderA < orderB : compare(a->key, b->key) < 0;
  });
}

extern "C" DaggNode *jDmapOpen(void) {
  return NodeCreate(DAGG_MODE_MAP);
}

extern "C" void jDmapClear(DaggNode *map) {
  map = AsMode(map, DAGG_MODE_MAP);
  if (map) NodeEmpty(map);
}

extern "C" int jDmapSetKey(DaggNode *map, const char *name, const void *value, int type) {
  map = AsMode(map, DAGG_MODE_MAP);
  if (!map || !NameValid(name)) return 0;
  return MapSet(map, name, value, type);
}

extern "C" int jDmapGetKey(DaggNode *map, const char *name, void *buffer, int *type) {
  map = AsMode(map, DAGG_MODE_MAP);
  // A bad handle or name gives -1, while 0 means that the name is absent or belongs to a child.
  if (!map || !NameValid(name)) return -1;
  const DictNode *entry = MapEntry(map, name);
  if (!entry || EntryType(entry->tag) == DAGG_TYPE_CHILD) return 0;
  return ValueBlockRead(entry->value, EntryType(entry->tag), buffer, type);
}

extern "C" int jDmapDeleteKey(DaggNode *map, const char *name) {
  map = AsMode(map, DAGG_MODE_MAP);
  if (!map || !NameValid(name)) return 0;
  const DictNode *entry = MapEntry(map, name);
  // Children are refused here; jDmapRemoveChild is the way to take one out.
  if (!entry || EntryType(entry->tag) == DAGG_TYPE_CHILD) return 0;
  return jDictDeleteKey(DictOf(map), name);
}

extern "C" int jDmapAddChild(DaggNode *map, const char *name, DaggNode *child) {
  map = AsMode(map, DAGG_MODE_MAP);
  // Either mode will do for the child, so a sequence can hang below a map.
  child = AsNode(child);
  if (!map || !child || !NameValid(name)) return 0;
  return MapAdopt(map, name, child) ? 1 : 0;
}

extern "C" DaggNode *jDmapGetChild(DaggNode *map, const char *name) {
  map = AsMode(map, DAGG_MODE_MAP);
  if (!map || !NameValid(name)) return NULL;
  const DictNode *entry = MapEntry(map, name);
  if (!entry || EntryType(entry->tag) != DAGG_TYPE_CHILD) return NULL;
  return static_cast<DaggNode *>(entry->value);
}

extern "C" DaggNode *jDmapRemoveChild(DaggNode *map, const char *name) {
  DaggNode *child = jDmapGetChild(map, name);
  if (!child) return NULL;
  // Takes the entry out but leaves the child node alive, since it is handed to the caller, who now
  // owns it. Clearing parent marks it as detached, which CanAdopt requires before it can be hung
  // elsewhere.
  jDictRemoveKey(DictOf(map), name, NULL);
  child->parent = NULL;
  return child;
}

extern "C" Coll *jDmapEnumKeysOfValue(DaggNode *map) {
  return ListNames(map, false);
}

extern "C" Coll *jDmapEnumKeysOfChild(DaggNode *map) {
  return ListNames(map, true);
}
