// Helpers shared by the list, element and sort sources of Chainel.
#ifndef CHAINEL_INTERNAL_H
#define CHAINEL_INTERNAL_H

#include <windows.h>
#include "base.h"
#include "chainel.h"

// An element with a neighbour, or the first of this list, is already in a
// list; taking it in a second time would tie the chain into a loop.
inline bool ElemIsLinked(const ChainelList *list, const ExtElem *elem) {
  return elem->prev || elem->next || (list && list->first == elem);
}

// Frees an element that is in no list.
inline void ElemFree(ExtElem *elem) { jMemFree(elem); }

// Rebuilds first, last, prev and next from index slots 0 to count-1.
void ChainRelinkFromIndex(ChainelList *list);

#endif
