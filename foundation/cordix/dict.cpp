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
  else if (parent->left == old)
    parent->left = now;
  else
    parent->right = now;
}

DictNode *RotateRight(Dict *dict, DictNode *node) {
  DictNode *left = node->left;
  Replace(dict, node->parent, node, left);
  node->left = left->right;
  if (node->left) node->left->parent = node;
  left->right = node;
  node->parent = left;
  return left;
}

DictNode *RotateLeft(Dict *dict, DictNode *node) {
  DictNode *right = node->right;
  Replace(dict, node->parent, node, right);
  node->right = right->left;
  if (node->right) node->right->parent = node;
  right->left = node;
  node->parent = right;
  return right;
}

// Restores a node of balance +2. *heightKept tells whether the subtree kept
// the height it had before the removal that unbalanced it.
DictNode *FixLeftHeavy(Dict *dict, DictNode *node, bool *heightKept) {
  DictNode *left = node->left;
  if (left->balance < 0) {
    DictNode *top = left->right;
    int8_t b = top->balance;
    RotateLeft(dict, left);
    RotateRight(dict, node);
    left->balance = b == -1 ? 1 : 0;
    node->balance = b == 1 ? -1 : 0;
    top->balance = 0;
    *heightKept = false;
    return top;
  }
  RotateRight(dict, node);
  if (left->balance == 0) {
    left->balance = -1;
    node->balance = 1;
    *heightKept = true;
  } else {
    left->balance = node->balance = 0;
    *heightKept = false;
  }
  return left;
}

DictNode *FixRightHeavy(Dict *dict, DictNode *node, bool *heightKept) {
  DictNode *right = node->right;
  if (right->balance > 0) {
    DictNode *top = right->left;
    int8_t b = top->balance;
    RotateRight(dict, right);
    RotateLeft(dict, node);
    node->balance = b == -1 ? 1 : 0;
    right->balance = b == 1 ? -1 : 0;
    top->balance = 0;
    *heightKept = false;
    return top;
  }
  RotateLeft(dict, node);
  if (right->balance == 0) {
    right->balance = 1;
    node->balance = -1;
    *heightKept = true;
  } else {
    right->balance = node->balance = 0;
    *heightKept = false;
  }
  return right;
}

void RebalanceAfterInsert(Dict *dict, DictNode *node) {
  DictNode *child = node;
  for (DictNode *p = node->parent; p; child = p, p = p->parent) {
    p->balance += p->left == child ? 1 : -1;
    if (p->balance == 0) return;
    bool kept;
    if (p->balance == 2) {
      FixLeftHeavy(dict, p, &kept);
      return;
    }
    if (p->balance == -2) {
      FixRightHeavy(dict, p, &kept);
      return;
    }
  }
}

// p lost height on its left (fromLeft) or right side.
void RebalanceAfterRemove(Dict *dict, DictNode *p, bool fromLeft) {
  while (p) {
    p->balance += fromLeft ? -1 : 1;
    DictNode *parent = p->parent;
    bool parentLeft = parent && parent->left == p;
    if (p->balance == 1 || p->balance == -1) return;
    if (p->balance == 2 || p->balance == -2) {
      bool kept;
      if (p->balance == 2)
        FixLeftHeavy(dict, p, &kept);
      else
        FixRightHeavy(dict, p, &kept);
      if (kept) return;
    }
    p = parent;
    fromLeft = parentLeft;
  }
}

// Takes the node out of the tree. A node with two children is replaced by
// its in-order successor, moved as a whole so that every other key keeps
// its node (and its text its address).
void Unlink(Dict *dict, DictNode *node) {
  DictNode *start;
  bool fromLeft;
  if (node->left && node->right) {
    DictNode *next = node->right;
    while (next->left) next = next->left;
    if (next == node->right) {
      start = next;
      fromLeft = false;
    } else {
      start = next->parent;
      fromLeft = true;
      start->left = next->right;
      if (next->right) next->right->parent = start;
      next->right = node->right;
      node->right->parent = next;
    }
    next->left = node->left;
    node->left->parent = next;
    next->balance = node->balance;
    Replace(dict, node->parent, node, next);
  } else {
    start = node->parent;
    fromLeft = start && start->left == node;
    Replace(dict, node->parent, node, node->left ? node->left : node->right);
  }
  --dict->count;
  RebalanceAfterRemove(dict, start, fromLeft);
}

}  // namespace

DictNode *DictFind(const Dict *dict, const char *key) {
  DictNode *n = dict->root;
  while (n) {
    int c = dict->compare(key, n->key);
    if (c == 0) return n;
    n = c < 0 ? n->left : n->right;
  }
  return NULL;
}

DictNode *DictFirst(const Dict *dict) {
  DictNode *n = dict->root;
  while (n && n->left) n = n->left;
  return n;
}

DictNode *DictNext(const DictNode *node) {
  if (node->right) {
    DictNode *n = node->right;
    while (n->left) n = n->left;
    return n;
  }
  DictNode *p = node->parent;
  while (p && node == p->right) {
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
  int side = 0;
  for (DictNode *n = dict->root; n; n = side < 0 ? n->left : n->right) {
    side = dict->compare(key, n->key);
    if (side == 0) {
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
  else if (side < 0)
    parent->left = node;
  else
    parent->right = node;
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
