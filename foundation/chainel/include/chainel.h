/*
 * Chainel: ordered lists of elements keyed by UUID text.
 *
 * Every element begins with its own identifier, the 36-character text of a
 * UUID, so an element pointer doubles as its identifier text: wherever an
 * "id text" is taken, an element pointer (or its id field) or a copy of an
 * identifier will do. Ids are compared with lstrcmpA.
 *
 * A list keeps its elements twice: as a doubly linked chain (first, next,
 * prev, last) and as an index array addressed by position. Slots 0 to
 * count-1 hold the chain in order; every slot from count on is NULL.
 *
 * Contract of every export:
 *  - Counts and positions are -1 on failure, elements NULL, flags 0.
 *    Every pointer argument is tested first, so NULL never crashes a call.
 *  - The list owns its elements: Clear, Close and Delete destroy them.
 *    Remove and Detach hand an element back; the caller then owns it and
 *    destroys it with jExtElemDestroy.
 *  - An element's data word belongs to the caller. It is pointer-sized and
 *    the library never reads through it nor frees its target.
 *  - An element belongs to at most one list. Append and Insert refuse an
 *    element that has a neighbour or is the first of the target list;
 *    jExtElemDestroy leaves an element that has a neighbour alone. The
 *    only element of another list cannot be told from a free one: do not
 *    hand it over without removing it first.
 *  - A failed Append or Insert leaves the list unchanged.
 *  - Nothing is locked: a list is used by one thread at a time.
 *  - Records are allocated with jMemAlloc of Base.
 */
#ifndef CHAINEL_H
#define CHAINEL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------
 * Records
 * ------------------------------------------------------------------- */

#define CHAINEL_ID_SIZE 38          /* 36 characters, NUL, one spare NUL */
#define CHAINEL_INITIAL_CAPACITY 100

typedef struct ExtElem {
  char id[CHAINEL_ID_SIZE];         /* first field: the element's address is its id */
  struct ExtElem *prev;             /* NULL at the front and outside a list */
  struct ExtElem *next;             /* NULL at the back and outside a list */
  intptr_t data;                    /* the caller's word; 0 when created */
} ExtElem;

typedef struct ChainelList {
  ExtElem *first;
  ExtElem *last;
  int32_t count;
  int32_t capacity;                 /* slots in index */
  ExtElem **index;                  /* elements by position */
} ChainelList;

/* Called with the data words of two neighbours in the current order, A
 * before B. Above 0 puts B first; 0 or below keeps A first. */
typedef int (*ChainelCompareFunc)(intptr_t dataA, intptr_t dataB, intptr_t user);

/* ---------------------------------------------------------------------
 * Lists
 * ------------------------------------------------------------------- */

ChainelList *jChainelOpen(void);
void jChainelClose(ChainelList *list);            /* NULL does nothing */
void jChainelClear(ChainelList *list);            /* keeps the capacity */
int jChainelGetNum(ChainelList *list);
int jChainelIsEmpty(ChainelList *list);           /* 0 for NULL */

int jChainelAppendElem(ChainelList *list, ExtElem *elem);               /* new count */
int jChainelInsertElem(ChainelList *list, int position, ExtElem *elem); /* new count */
ExtElem *jChainelRemoveElem(ChainelList *list, int position);
int jChainelDetachElem(ChainelList *list, const char *id);              /* new count */
int jChainelDeleteElem(ChainelList *list, int position);                /* new count */

ExtElem *jChainelGetElem(ChainelList *list, int position);
ExtElem *jChainelGetFirst(ChainelList *list);
ExtElem *jChainelGetLast(ChainelList *list);
int jChainelIndexOf(ChainelList *list, const char *id);

/* Stable merge sort; 1, or 0 for a NULL list or comparison (and when the
 * comparison throws, which leaves the order as it was). */
int jChainelSort(ChainelList *list, ChainelCompareFunc compare, intptr_t user);

/* ---------------------------------------------------------------------
 * Elements
 * ------------------------------------------------------------------- */

ExtElem *jExtElemCreate(void);                    /* fresh UUID id; NULL on failure */
void jExtElemDestroy(ExtElem *elem);              /* NULL does nothing */
int jExtElemSetData(ExtElem *elem, intptr_t data);
intptr_t jExtElemGetData(ExtElem *elem);          /* 0 for NULL */
int jExtElemIsEqual(const char *idA, const char *idB);
ExtElem *jExtElemGetPrev(ExtElem *elem);
ExtElem *jExtElemGetNext(ExtElem *elem);

#ifdef __cplusplus
}
#endif

#endif /* CHAINEL_H */
