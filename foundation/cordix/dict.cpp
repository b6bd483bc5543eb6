// Dictionary: a height-balanced (AVL) search tree of text keys with parent
// links. The walk back up after an insertion or removal follows the parent
// links, so neither needs a search-path buffer and neither can fail for
// want of one.
#include <limits.h>
#include <string.h>
#include "dict_internal.h"

namespace {

int CompareAnsi(const char *a, const char *b) {
  return lstrcmpA(a, b);
}

// Hangs `now` (may be NULL) where `old` hung below parent, or at the root.
void Replace(Dict *dict, DictNode *parent, DictNode *old, DictNode *now) {
  if (now) now->parent = parent;
  if (!parent)
    dict->root = now;
  else
    parent->link[parent->link[kLeft] == old ? kLeft : kRight] = now;
}

// The side of its parent that a node hangs on.
int SideOf(const DictNode *node) {
  return node->parent->link[kLeft] == node ? kLeft : kRight;
}

// The balance change of a subtree growing on the given side.
int8_t Weight(int side) {
  return side == kLeft ? 1 : -1;
}

// Lifts the child on the given side into the node's place (kLeft: a right
// rotation); the node takes over the child's inner subtree.
DictNode *Rotate(Dict *dict, DictNode *node, int side) {
  DictNode *up = node->link[side];
  Replace(dict, node->parent, node, up);
  node->link[side] = up->link[!side];
  if (node->link[side]) node->link[side]->parent = node;
  up->link[!side] = node;
  node->parent = up;
  return up;
}

// Restores a node two levels too heavy on the given side. *heightKept
// tells whether the subtree kept the height it had before the removal that
// unbalanced it.
DictNode *FixHeavy(Dict *dict, DictNode *node, int side, bool *heightKept) {
  int8_t w = Weight(side);
  DictNode *child = node->link[side];
  if (child->balance == -w) {
    // The child leans inwards: a double rotation lifts its inner child.
    DictNode *top = child->link[!side];
    int8_t b = top->balance;
    Rotate(dict, child, !side);
    Rotate(dict, node, side);
    child->balance = b == -w ? w : 0;
    node->balance = b == w ? -w : 0;
    top->balance = 0;
    *heightKept = false;
    return top;
  }
  Rotate(dict, node, side);
  if (child->balance == 0) {
    child->balance = -w;
    node->balance = w;
    *heightKept = true;
  } else {
    child->balance = node->balance = 0;
    *heightKept = false;
  }
  return child;
}

// A balance of 2 or -2 wants rotations on the side that is too heavy.
bool Unbalanced(const DictNode *p, int *heavySide) {
  if (p->balance != 2 && p->balance != -2) return false;
  *heavySide = p->balance > 0 ? kLeft : kRight;
  return true;
}

void RebalanceAfterInsert(Dict *dict, DictNode *node) {
  for (DictNode *p = node->parent; p; node = p, p = p->parent) {
    p->balance += Weight(SideOf(node));
    if (p->balance == 0) return;
    int heavy;
    bool kept;
    if (Unbalanced(p, &heavy)) {
      FixHeavy(dict, p, heavy, &kept);
      return;
    }
  }
}

// p lost height on the given side.
void RebalanceAfterRemove(Dict *dict, DictNode *p, int side) {
  while (p) {
    p->balance -= Weight(side);
    DictNode *parent = p->parent;
    int parentSide = parent ? SideOf(p) : kLeft;
    if (p->balance == 1 || p->balance == -1) return;
    int heavy;
    bool kept;
    if (Unbalanced(p, &heavy)) {
      FixHeavy(dict, p, heavy, &kept);
      if (kept) return;
    }
    p = parent;
    side = parentSide;
  }
}

// Takes the node out of the tree. A node with two children is replaced by
// its in-order successor, moved as a whole so that every other key keeps
// its node (and its text its address).
void Unlink(Dict *dict, DictNode *node) {
  DictNode *start;
  int side;
  if (node->link[kLeft] && node->link[kRight]) {
    DictNode *next = node->link[kRight];
    while (next->link[kLeft]) next = next->link[kLeft];
    if (next == node->link[kRight]) {
      start = next;
      side = kRight;
    } else {
      start = next->parent;
      side = kLeft;
      start->link[kLeft] = next->link[kRight];
      if (next->link[kRight]) next->link[kRight]->parent = start;
      next->link[kRight] = node->link[kRight];
      node->link[kRight]->parent = next;
    }
    next->link[kLeft] = node->link[kLeft];
    node->link[kLeft]->parent = next;
    next->balance = node->balance;
    Replace(dict, node->parent, node, next);
  } else {
    start = node->parent;
    side = start ? SideOf(node) : kLeft;
    Replace(dict, node->parent, node, node->link[kLeft] ? node->link[kLeft] : node->link[kRight]);
  }
  --dict->count;
  RebalanceAfterRemove(dict, start, side);
}

}  // namespace

DictNode *DictFind(const Dict *dict, const char *key) {
  DictNode *n = dict->root;
  while (n) {
    int c = dict->compare(key, n->key);
    if (c == 0) return n;
    n = n->link[c < 0 ? kLeft : kRight];
  }
  return NULL;
}

DictNode *DictFirst(const Dict *dict) {
  DictNode *n = dict->root;
  while (n && n->link[kLeft]) n = n->link[kLeft];
  return n;
}

DictNode *DictNext(const DictNode *node) {
  if (node->link[kRight]) {
    DictNode *n = node->link[kRight];
    while (n->link[kLeft]) n = n->link[kLeft];
    return n;
  }
  DictNode *p = node->parent;
  while (p && node == p->link[kRight]) {
    node = p;
    p = p->parent;
  }
  return p;
}

extern "C" Dict *jDictOpenEx(DictCompareFunc compare, CordixFreeFunc freeFunc) {
  Dict *dict = HeapNew<Dict>();
  if (!dict) return NULL;
  dict->compare = compare ? compare : CompareAnsi;
  dict->freeFunc = freeFunc ? freeFunc : FreeNothing;
  return dict;
}

extern "C" Dict *jDictOpen(void) {
  return jDictOpenEx(NULL, NULL);
}

extern "C" int jDictGetNum(const Dict *dict) {
  return dict ? dict->count : -1;
}

extern "C" int jDictIsEmpty(const Dict *dict) {
  return dict && dict->count == 0 ? 1 : 0;
}

extern "C" void *jDictLookupKey(Dict *dict, const char *key, uint32_t *tag) {
  if (!dict || !key) return NULL;
  DictNode *n = DictFind(dict, key);
  if (!n) return NULL;
  if (tag) *tag = n->tag;
  return n->value;
}

extern "C" int jDictHasKey(Dict *dict, const char *key) {
  return dict && key && DictFind(dict, key) ? 1 : 0;
}

extern "C" int jDictInsertKey(Dict *dict, const char *key, void *value, uint32_t tag) {
  if (!dict || !key || !*key || !value) return 0;
  DictNode *parent = NULL;
  int order = 0;
  for (DictNode *n = dict->root; n; n = n->link[order < 0 ? kLeft : kRight]) {
    order = dict->compare(key, n->key);
    if (order == 0) {
      // Re-inserting the stored value only changes the tag: it must not go
      // to the free callback while it stays stored.
      void *old = n->value;
      uint32_t oldTag = n->tag;
      n->value = value;
      n->tag = tag;
      if (old != value) dict->freeFunc(old, oldTag);
      return 1;
    }
    parent = n;
  }
  if (dict->count == INT32_MAX) return 0;
  size_t length = strlen(key);
  DictNode *node = HeapNew<DictNode>(length + 1);
  if (!node) return 0;
  node->key = reinterpret_cast<char *>(node + 1);
  memcpy(node->key, key, length + 1);
  node->value = value;
  node->tag = tag;
  node->parent = parent;
  if (!parent)
    dict->root = node;
  else
    parent->link[order < 0 ? kLeft : kRight] = node;
  ++dict->count;
  RebalanceAfterInsert(dict, node);
  return 1;
}

extern "C" void *jDictRemoveKey(Dict *dict, const char *key, uint32_t *tag) {
  if (!dict || !key || dict->count == 0) return NULL;
  DictNode *node = DictFind(dict, key);
  if (!node) return NULL;
  void *value = node->value;
  if (tag) *tag = node->tag;
  Unlink(dict, node);
  HeapRelease(node);
  return value;
}

extern "C" int jDictDeleteKey(Dict *dict, const char *key) {
  uint32_t tag;
  void *value = jDictRemoveKey(dict, key, &tag);
  if (!value) return 0;
  dict->freeFunc(value, tag);
  return 1;
}

extern "C" void jDictClear(Dict *dict) {
  if (!dict) return;
  while (DictNode *node = dict->root) {
    void *value = node->value;
    uint32_t tag = node->tag;
    Unlink(dict, node);
    HeapRelease(node);
    dict->freeFunc(value, tag);
  }
}

extern "C" void jDictClose(Dict *dict) {
  if (!dict) return;
  jDictClear(dict);
  HeapRelease(dict);
}
