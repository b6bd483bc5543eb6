// Dictionary inside: an AVL tree with parent links. Each node block holds
// the node followed by its own copy of the key text, so a key costs one
// allocation; the key stays at the same address for as long as it is stored.
#ifndef DICT_INTERNAL_H
#define DICT_INTERNAL_H

#include "cordix_internal.h"

struct DictNode {
  int8_t balance;  // height of left minus height of right: -1, 0, +1
  uint32_t tag;
  DictNode *parent;
  DictNode *link[2];  // kLeft: smaller keys, kRight: greater keys
  char *key;  // points just past the node, inside the same block
  void *value;
};

const int kLeft = 0;
const int kRight = 1;

struct Dict {
  int32_t count;
  DictNode *root;
  DictCompareFunc compare;
  CordixFreeFunc freeFunc;
};

// In-order walk through the parent links; NULL after the last node.
DictNode *DictFirst(const Dict *dict);
DictNode *DictNext(const DictNode *node);
DictNode *DictFind(const Dict *dict, const char *key);

#endif
