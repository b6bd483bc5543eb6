// StringList: an ordered, doubly linked list of private text copies; the
// status bar and the toolbar keep their texts in one. All memory comes from
// jMemAlloc and goes back through jMemFree.
#include "varnic_internal.h"
#include "text_field.h"
#include <string.h>

namespace {

// Keeps each text in its own node, with size counting the terminator, and reaches items by walking
// from the head. Link and Unlink mend only the pointers; the public functions keep count in step,
// and NodeAt relies on it for its range check. New nodes are complete before they are linked, so a
// failed allocation leaves the list as it was.
StringNode *NodeCreate(const char *text) {
  size_t length = strlen(text);
  if (length >= 0x7FFFFFFE) return NULL;
  StringNode *node = (StringNode *)jMemAlloc(sizeof(StringNode));
  if (!node) return NULL;
  node->text = (char *)jMemAlloc((DWORD)length + 1);
  if (!node->text) {
    jMemFree(node);
    return NULL;
  }
  memcpy(node->text, text, length + 1);
  node->size = (int32_t)length + 1;
  return node;
}

void NodeFree(StringNode *node) {
  jMemFree(node->text);
  jMemFree(node);
}

StringNode *NodeAt(const StringList *list, int index) {
  if (!list || index < 0 || index >= list->count) return NULL;
  StringNode *node = list->head;
  while (node && index-- > 0) node = node->next;
  return node;
}

// Links node in front of before (NULL: at the end).
void Link(StringList *list, StringNode *node, StringNode *before) {
  node->next = before;
  // before->prev has to be read here, ahead of its update below.
  node->prev = before ? before->prev : list->tail;
  if (node->prev)
    node->prev->next = node;
  else
    list->head = node;
  if (before)
    before->prev = node;
  else
    list->tail = node;
}

void Unlink(StringList *list, StringNode *node) {
  if (node->prev)
    node->prev->next = node->next;
  else
    list->head = node->next;
  if (node->next)
    node->next->prev = node->prev;
  else
    list->tail = node->prev;
  node->prev = node->next = NULL;
}

}  // namespace

// An empty list is all zeros, so this relies on jMemAlloc returning zeroed memory.
StringList *StringListCreate(void) { return (StringList *)jMemAlloc(sizeof(StringList)); }

// -1 tells a missing list from an empty one.
int StringListCount(const StringList *list) { return list ? list->count : -1; }

int StringListAppend(StringList *list, const char *text) {
  if (!list || !text) return 0;
  StringNode *node = NodeCreate(text);
  if (!node) return 0;
  Link(list, node, NULL);
  ++list->count;
  return 1;
}

// index must name an existing item: an index equal to count fails, so adding at the end takes
// StringListAppend.
int StringListInsert(StringList *list, int index, const char *text) {
  StringNode *before = NodeAt(list, index);
  if (!before || !text) return 0;
  StringNode *node = NodeCreate(text);
  if (!node) return 0;
  Link(list, node, before);
  ++list->count;
  return 1;
}

// The copy is made before the old node is freed, so text may point into the item being replaced.
// The new node takes the same index and count does not change.
int StringListReplace(StringList *list, int index, const char *text) {
  StringNode *old = NodeAt(list, index);
  if (!old || !text) return 0;
  StringNode *node = NodeCreate(text);
  if (!node) return 0;
  Link(list, node, old);
  Unlink(list, old);
  NodeFree(old);
  return 1;
}

int StringListRemove(StringList *list, int index) {
  StringNode *node = NodeAt(list, index);
  if (!node) return 0;
  Unlink(list, node);
  NodeFree(node);
  --list->count;
  return 1;
}

// The pointer belongs to the list and is valid only until that item is replaced or removed, or the
// list is destroyed.
const char *StringListGetPtr(const StringList *list, int index) {
  StringNode *node = NodeAt(list, index);
  return node ? node->text : NULL;
}

// Without a buffer, returns the size needed: 6 for "Ready". A buffer of 4 gets a shortened text
// and returns 4.
int StringListGetText(const StringList *list, int index, char *buffer, int length) {
  StringNode *node = NodeAt(list, index);
  if (!node) return 0;
  if (!buffer) return node->size;
  if (length <= 0) return 0;
  if (length < node->size) {
    // The cut keeps whole double-byte characters; the rest is zeros.
    memset(buffer, 0, length);
    CopyTextField(buffer, (size_t)length, node->text);
    return length;
  }
  memcpy(buffer, node->text, node->size);
  return node->size;
}

void StringListDestroy(StringList *list) {
  if (!list) return;
  while (list->head) {
    StringNode *node = list->head;
    // Moves head on to the next node, which is what ends the loop.
    Unlink(list, node);
    NodeFree(node);
  }
  jMemFree(list);
}
