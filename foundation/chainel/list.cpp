// A list keeps its elements as a doubly linked chain and as an index array
// of the same elements by position. Every change below edits both, so that
// walking next from first visits index[0] to index[count-1] in order and
// the slots from count on stay NULL.
#include <string.h>
#include "chainel_internal.h"

namespace {

// Makes room for one more slot. The new index doubles the capacity (100
// slots when there were none); when it cannot be had, or its size would
// not fit a count or an allocation, the list stays as it was.
bool IndexMakeRoom(ChainelList *list) {
  if (list->count < list->capacity) return true;
  int64_t grown = list->capacity > 0 ? (int64_t)list->capacity * 2
                                     : (int64_t)list->capacity + CHAINEL_INITIAL_CAPACITY;
  if (grown <= list->count || grown > INT32_MAX) return false;
  uint64_t bytes = (uint64_t)grown * sizeof(ExtElem *);
  if (bytes > MAXDWORD) return false;
  ExtElem **index = (ExtElem **)jMemAlloc((DWORD)bytes);  // zero-filled: new slots are NULL
  if (!index) return false;
  if (list->count > 0) memcpy(index, list->index, (size_t)list->count * sizeof(ExtElem *));
  if (list->index) jMemFree(list->index);
  list->index = index;
  list->capacity = (int32_t)grown;
  return true;
}

bool ElemAcceptable(const ChainelList *list, const ExtElem *elem) {
  return list && elem && !ElemIsLinked(list, elem);
}

}  // namespace

void ChainRelinkFromIndex(ChainelList *list) {
  ExtElem *prev = NULL;
  list->first = NULL;
  for (int32_t i = 0; i < list->count; ++i) {
    ExtElem *elem = list->index[i];
    elem->prev = prev;
    if (prev)
      prev->next = elem;
    else
      list->first = elem;
    prev = elem;
  }
  if (prev) prev->next = NULL;
  list->last = prev;
}

extern "C" ChainelList *jChainelOpen(void) {
  ChainelList *list = (ChainelList *)jMemAlloc(sizeof(ChainelList));
  if (!list) return NULL;
  list->index = (ExtElem **)jMemAlloc(CHAINEL_INITIAL_CAPACITY * sizeof(ExtElem *));
  if (!list->index) {
    jMemFree(list);
    return NULL;
  }
  list->capacity = CHAINEL_INITIAL_CAPACITY;
  return list;
}

// Destroys every element in one pass over the index; the outcome is that of
// deleting position 0 until the list is empty, without moving the slots
// down each time.
extern "C" void jChainelClear(ChainelList *list) {
  if (!list) return;
  for (int32_t i = 0; i < list->count; ++i) {
    ExtElem *elem = list->index[i];
    list->index[i] = NULL;
    if (!elem) continue;
    elem->prev = elem->next = NULL;
    ElemFree(elem);
  }
  list->first = list->last = NULL;
  list->count = 0;
}

extern "C" void jChainelClose(ChainelList *list) {
  if (!list) return;
  jChainelClear(list);
  if (list->index) jMemFree(list->index);
  jMemFree(list);
}

extern "C" int jChainelGetNum(ChainelList *list) { return list ? list->count : -1; }

extern "C" int jChainelIsEmpty(ChainelList *list) { return list && list->count == 0 ? 1 : 0; }

// Opens slot position (0 to count) in the index and links the element in
// before the one that stood there, or after last when position is count.
extern "C" int jChainelInsertElem(ChainelList *list, int position, ExtElem *elem) {
  if (!ElemAcceptable(list, elem) || position < 0 || position > list->count) return -1;
  if (!IndexMakeRoom(list)) return -1;
  ExtElem *after = position < list->count ? list->index[position] : NULL;
  memmove(&list->index[position + 1], &list->index[position],
          (size_t)(list->count - position) * sizeof(ExtElem *));
  list->index[position] = elem;
  elem->next = after;
  elem->prev = after ? after->prev : list->last;
  if (elem->prev)
    elem->prev->next = elem;
  else
    list->first = elem;
  if (after)
    after->prev = elem;
  else
    list->last = elem;
  return ++list->count;
}

extern "C" int jChainelAppendElem(ChainelList *list, ExtElem *elem) {
  return list ? jChainelInsertElem(list, list->count, elem) : -1;
}

extern "C" ExtElem *jChainelRemoveElem(ChainelList *list, int position) {
  if (!list || list->count <= 0 || position < 0 || position >= list->count) return NULL;
  ExtElem *elem = list->index[position];
  if (!elem) return NULL;
  memmove(&list->index[position], &list->index[position + 1],
          (size_t)(list->count - position - 1) * sizeof(ExtElem *));
  list->index[list->count - 1] = NULL;
  if (elem->prev)
    elem->prev->next = elem->next;
  else
    list->first = elem->next;
  if (elem->next)
    elem->next->prev = elem->prev;
  else
    list->last = elem->prev;
  elem->prev = elem->next = NULL;
  --list->count;
  return elem;
}

extern "C" int jChainelDetachElem(ChainelList *list, const char *id) {
  int position = jChainelIndexOf(list, id);
  if (position < 0 || !jChainelRemoveElem(list, position)) return -1;
  return list->count;
}

extern "C" int jChainelDeleteElem(ChainelList *list, int position) {
  ExtElem *elem = jChainelRemoveElem(list, position);
  if (!elem) return -1;
  ElemFree(elem);
  return list->count;
}

extern "C" ExtElem *jChainelGetElem(ChainelList *list, int position) {
  if (!list || position < 0 || position >= list->count) return NULL;
  return list->index[position];
}

extern "C" ExtElem *jChainelGetFirst(ChainelList *list) { return list ? list->first : NULL; }

extern "C" ExtElem *jChainelGetLast(ChainelList *list) { return list ? list->last : NULL; }

extern "C" int jChainelIndexOf(ChainelList *list, const char *id) {
  if (!list || !id) return -1;
  for (int32_t i = 0; i < list->count; ++i) {
    const ExtElem *elem = list->index[i];
    if (elem && lstrcmpA(elem->id, id) == 0) return i;
  }
  return -1;
}
