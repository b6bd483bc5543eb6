// Dictionary walks: the in-order visit, the key and value listings, and
// duplication, which inserts the keys in pre-order so that the copy takes
// the shape of the source without rotations.
#include "coll_internal.h"
#include "dict_internal.h"

namespace {

// Lists key texts (keys != 0) or values in ascending key order.
Coll *Enumerate(Dict *dict, bool keys) {
  if (!dict || dict->count == 0) return NULL;
  Coll *list = CollCreate(NULL, false, 0);
  if (!list) return NULL;
  for (DictNode *n = DictFirst(dict); n; n = DictNext(n)) {
    void *item = keys ? static_cast<void *>(n->key) : n->value;
    if (CollAppendValue(list, item, n->tag) < 0) {
      jCollClose(list);
      return NULL;
    }
  }
  return list;
}

const DictNode *PreorderNext(const DictNode *n) {
  if (n->link[kLeft]) return n->link[kLeft];
  if (n->link[kRight]) return n->link[kRight];
  const DictNode *p = n->parent;
  while (p && (n == p->link[kRight] || !p->link[kRight])) {
    n = p;
    p = p->parent;
  }
  return p ? p->link[kRight] : NULL;
}

}  // namespace

extern "C" void jDictForeach(Dict *dict, DictForeachFunc func, void *user) {
  if (!dict || !func) return;
  for (DictNode *n = DictFirst(dict); n; n = DictNext(n)) func(n->key, n->value, n->tag, user);
}

extern "C" Coll *jDictEnumKeys(Dict *dict) {
  return Enumerate(dict, true);
}

extern "C" Coll *jDictEnumValues(Dict *dict) {
  return Enumerate(dict, false);
}

extern "C" Dict *jDictDuplicate(Dict *dict, CordixCopyFunc copy, void *user) {
  if (!dict || dict->count == 0 || !copy) return NULL;
  Dict *dup = jDictOpenEx(dict->compare, dict->freeFunc);
  if (!dup) return NULL;
  for (const DictNode *n = dict->root; n; n = PreorderNext(n)) {
    void *value = copy(n->value, n->tag, user);
    if (!value) {
      jDictClose(dup);
      return NULL;
    }
    if (!jDictInsertKey(dup, n->key, value, n->tag)) {
      dup->freeFunc(value, n->tag);
      jDictClose(dup);
      return NULL;
    }
  }
  return dup;
}
