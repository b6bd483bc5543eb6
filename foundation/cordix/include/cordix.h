/*
 * Cordix: the suite's container library. Collections (ordered lists of
 * values with tags), a text-keyed dictionary, a hash pool keyed by byte
 * strings, typed trees of maps and sequences with their text forms, and the
 * heap wrappers that all of them allocate from.
 *
 * Contract of every export:
 *  - Open/Duplicate/Copy calls return a new object, or NULL on failure.
 *  - Counts and positions are -1 on failure; flags are 1 or 0; value
 *    lookups are NULL when nothing is found. Every pointer argument is
 *    tested first, so NULL never crashes a call.
 *  - Containers never copy the caller's values: a stored value belongs to
 *    the container until it is taken back by a Remove call (the caller then
 *    owns it again); values the container deletes, replaces or clears go to
 *    the free callback given when it was opened. A failed insertion takes
 *    over nothing.
 *  - Every Open has its Close, which accepts NULL. Collections returned by
 *    the Enum calls are the caller's to close; closing them never frees the
 *    texts or values they list.
 *  - Nothing is locked: one object is used by one thread at a time.
 *  - Texts are ANSI in the system code page (932 on the target).
 */
#ifndef CORDIX_H
#define CORDIX_H

#include <windows.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------
 * Heap wrappers. A NULL heap means the process heap. Every block is
 * zero-filled; a block is freed on the heap it came from.
 * ------------------------------------------------------------------- */

void *jHeapMemAlloc(HANDLE heap, SIZE_T size);            /* NULL for size 0 */
void *jHeapMemRealloc(HANDLE heap, void *block, SIZE_T size); /* NULL: old block unchanged */
int jHeapMemFree(HANDLE heap, void *block);               /* nonzero on success */
SIZE_T jHeapMemSize(HANDLE heap, const void *block);      /* 0 for NULL */

/* ---------------------------------------------------------------------
 * Callbacks shared by the containers
 * ------------------------------------------------------------------- */

/* Receives a value (with its tag) that a container deletes or replaces. */
typedef void (*CordixFreeFunc)(void *value, uint32_t tag);
/* Makes a copy of a value for a Duplicate call; NULL fails the call. */
typedef void *(*CordixCopyFunc)(void *value, uint32_t tag, void *user);

/* ---------------------------------------------------------------------
 * Collections: ordered values with 32-bit tags, positions from 0.
 * An indexed collection reads any position in constant time.
 * ------------------------------------------------------------------- */

typedef struct Coll Coll;
typedef struct CollIter CollIter;

typedef void (*CollForeachFunc)(void *value, uint32_t tag, void *user);
/* Called with A before B in the current order; above 0 puts B first. */
typedef int (*CollCompareFunc)(void *valueA, uint32_t tagA, void *valueB, uint32_t tagB);
typedef int (*CollPredicateFunc)(void *value, uint32_t tag, void *user);

Coll *jCollOpenEx(CordixFreeFunc freeFunc, int indexed);
Coll *jCollOpen(void);
void jCollClear(Coll *coll);                    /* frees from last to first */
void jCollClose(Coll *coll);

int jCollGetNum(const Coll *coll);              /* same entry point as jPoolGetNum */
int jCollIsEmpty(const Coll *coll);             /* same entry point as jPoolIsEmpty */
void *jCollGetHead(Coll *coll, uint32_t *tag);
void *jCollGetTail(Coll *coll, uint32_t *tag);
void *jCollGetValue(Coll *coll, int position, uint32_t *tag);
int jCollIndexOf(Coll *coll, const void *value);
void jCollForeach(Coll *coll, CollForeachFunc func, void *user);

/* Insertions return the new count, or -1 with the collection unchanged. */
int jCollAppend(Coll *coll, void *value, uint32_t tag);
int jCollPrepend(Coll *coll, void *value, uint32_t tag);
int jCollInsertPos(Coll *coll, int position, void *value, uint32_t tag);

/* Remove calls hand the value back to the caller. */
void *jCollRemoveHead(Coll *coll, uint32_t *tag);
void *jCollRemoveTail(Coll *coll, uint32_t *tag);
void *jCollRemovePos(Coll *coll, int position, uint32_t *tag);

/* Delete calls pass the value to the free callback; new count or -1. */
int jCollDeleteHead(Coll *coll);
int jCollDeleteTail(Coll *coll);
int jCollDeletePos(Coll *coll, int position);

CollIter *jCollIterOpen(Coll *coll, int fromTail);
int jCollIterInit(CollIter *iter, Coll *coll, int fromTail);
void jCollIterClose(CollIter *iter);
CollIter *jCollIterNext(CollIter *iter);
CollIter *jCollIterPrev(CollIter *iter);
int jCollIterValid(const CollIter *iter);
void *jCollIterGetValue(CollIter *iter, uint32_t *tag);
int jCollIterInsert(CollIter *iter, void *value, uint32_t tag);
void *jCollIterRemove(CollIter *iter, uint32_t *tag);
int jCollIterDelete(CollIter *iter);

int jCollSort(Coll *coll, CollCompareFunc compare);   /* stable */
/* Concat and Merge move every element of second into coll and close second. */
Coll *jCollConcat(Coll *coll, Coll *second);
Coll *jCollMerge(Coll *coll, Coll *second, CollCompareFunc compare);
Coll *jCollDuplicate(Coll *coll, CordixCopyFunc copy, void *user);
Coll *jCollExtract(Coll *coll, CollPredicateFunc accept, void *user);

/* ---------------------------------------------------------------------
 * Dictionary: text keys (copied and owned by the dictionary) to values,
 * kept in key order (lstrcmpA unless a comparison is given).
 * ------------------------------------------------------------------- */

typedef struct Dict Dict;

typedef int (*DictCompareFunc)(const char *keyA, const char *keyB);
typedef void (*DictForeachFunc)(const char *key, void *value, uint32_t tag, void *user);

Dict *jDictOpenEx(DictCompareFunc compare, CordixFreeFunc freeFunc);
Dict *jDictOpen(void);
int jDictGetNum(const Dict *dict);
int jDictIsEmpty(const Dict *dict);
void *jDictLookupKey(Dict *dict, const char *key, uint32_t *tag);
int jDictHasKey(Dict *dict, const char *key);
/* Replaces the value of an existing key (the old one goes to the free
 * callback unless it is the very value being inserted). */
int jDictInsertKey(Dict *dict, const char *key, void *value, uint32_t tag);
void *jDictRemoveKey(Dict *dict, const char *key, uint32_t *tag);
int jDictDeleteKey(Dict *dict, const char *key);
void jDictClear(Dict *dict);
void jDictClose(Dict *dict);
void jDictForeach(Dict *dict, DictForeachFunc func, void *user);
Coll *jDictEnumKeys(Dict *dict);     /* the dictionary's own key texts */
Coll *jDictEnumValues(Dict *dict);
Dict *jDictDuplicate(Dict *dict, CordixCopyFunc copy, void *user);

/* ---------------------------------------------------------------------
 * Pool: byte-string labels (pointer and length, not copied: the pool takes
 * them over) to values, hashed with linear probing.
 * ------------------------------------------------------------------- */

typedef struct Pool Pool;

/* Nonzero when the two labels are equal. */
typedef int (*PoolLabelEqualFunc)(const void *labelA, int lengthA, const void *labelB, int lengthB);
typedef void (*PoolLabelFreeFunc)(void *label, int length);
typedef void *(*PoolLabelCopyFunc)(void *label, int length, void *user);
typedef void (*PoolForeachFunc)(void *label, int length, void *value, uint32_t tag, void *user);

Pool *jPoolOpenEx(PoolLabelEqualFunc equal, PoolLabelFreeFunc labelFree, CordixFreeFunc valueFree);
Pool *jPoolOpen(void);
int jPoolGetNum(const Pool *pool);
int jPoolIsEmpty(const Pool *pool);
void *jPoolLookupLabel(Pool *pool, const void *label, int length, uint32_t *tag);
int jPoolHasLabel(Pool *pool, const void *label, int length);
int jPoolInsertLabel(Pool *pool, void *label, int length, void *value, uint32_t tag);
void *jPoolRemoveLabel(Pool *pool, const void *label, int length, uint32_t *tag);
int jPoolDeleteLabel(Pool *pool, const void *label, int length);
void jPoolClear(Pool *pool);
void jPoolClose(Pool *pool);
void jPoolForeach(Pool *pool, PoolForeachFunc func, void *user);
Coll *jPoolEnumLabels(Pool *pool);   /* each label's length as its tag */
Coll *jPoolEnumValues(Pool *pool);
Pool *jPoolDuplicate(Pool *pool, PoolLabelCopyFunc copyLabel, CordixCopyFunc copyValue, void *user);

/* ---------------------------------------------------------------------
 * Typed trees. A node is a map (named entries, listed in the order their
 * names were first set) or a sequence (numbered entries). An entry holds a
 * typed value, copied when set, or a child node, which the parent owns.
 * A node handed to AddChild/InsertChild must be in no tree; a node that is
 * in a tree is closed with its parent, never on its own.
 * ------------------------------------------------------------------- */

typedef struct DaggNode DaggNode;

#define DAGG_MODE_MAP 0
#define DAGG_MODE_SEQUENCE 1

#define DAGG_TYPE_NULL 0     /* 1 byte, read as 0 */
#define DAGG_TYPE_BOOLEAN 1  /* int32_t, nonzero true */
#define DAGG_TYPE_INTEGER 2  /* int32_t */
#define DAGG_TYPE_REAL 3     /* float */
#define DAGG_TYPE_STRING 4   /* NUL-terminated text */
#define DAGG_TYPE_CHILD 16   /* entry holds a child node */

/* Names: not empty, no leading or trailing space, not "." or "..", no
 * control character and none of < = > /. */

DaggNode *jDaggGuess(const void *pointer);
int jDaggGetMode(DaggNode *node);            /* -1 when not a node */
DaggNode *jDaggGetParent(DaggNode *node);
void jDaggClose(DaggNode *node);
DaggNode *jDaggCopyItself(DaggNode *node);
/* "/" starts at the root, ".." is the parent, "<n>" element n of a sequence. */
DaggNode *jDaggSearchFamily(DaggNode *node, const char *path);

/* Get calls return the block size (a string's length + 1) and copy the
 * block when a buffer is given: ask with NULL first, then read. */
DaggNode *jDmapOpen(void);
void jDmapClose(DaggNode *map);
void jDmapClear(DaggNode *map);
int jDmapSetKey(DaggNode *map, const char *name, const void *value, int type);
int jDmapGetKey(DaggNode *map, const char *name, void *buffer, int *type);
int jDmapDeleteKey(DaggNode *map, const char *name);
int jDmapAddChild(DaggNode *map, const char *name, DaggNode *child);
DaggNode *jDmapGetChild(DaggNode *map, const char *name);
DaggNode *jDmapRemoveChild(DaggNode *map, const char *name);
Coll *jDmapEnumKeysOfValue(DaggNode *map);   /* names, in listing order */
Coll *jDmapEnumKeysOfChild(DaggNode *map);

DaggNode *jDseqOpen(void);
void jDseqClose(DaggNode *seq);
void jDseqClear(DaggNode *seq);
int jDseqGetMax(DaggNode *seq);
int jDseqSetElem(DaggNode *seq, int index, const void *value, int type, int insert);
int jDseqGetElem(DaggNode *seq, int index, void *buffer, int *type);
int jDseqDeleteElem(DaggNode *seq, int index);
int jDseqInsertChild(DaggNode *seq, int index, DaggNode *child);
DaggNode *jDseqReferChild(DaggNode *seq, int index);
DaggNode *jDseqDetachChild(DaggNode *seq, int index);

/* ---------------------------------------------------------------------
 * Typed-tree text. Format 0: indented form (written only); format 1: tag
 * form (written and read). Encoding 0: the text is UTF-8, the tree's texts
 * ANSI; encoding 1: bytes unchanged. Lines end with a single line feed.
 * ------------------------------------------------------------------- */

#define DAGG_FORMAT_INDENTED 0
#define DAGG_FORMAT_TAGGED 1
#define DAGG_ENCODING_UTF8 0
#define DAGG_ENCODING_BYTES 1

/* Replaces the file whole (through a temporary file beside it); the byte
 * count, or 0 when anything fails, the old file then being left as it was.
 * Serialised through the mutex "DURUD_ORUZ" when some program created it. */
int jDaggDumpFile(DaggNode *node, const char *path, int format, int encoding);
/* The byte count of the dump, copied into buffer when one is given (no
 * terminating zero). reserved is not used. */
int jDaggDumpBuffer(DaggNode *node, char *buffer, int reserved, int format, int encoding);
DaggNode *jDaggLoadFile(const char *path, int format, int encoding);
/* length counts the terminating zero byte: text[length - 1] must be 0. */
DaggNode *jDaggLoadBuffer(const char *text, int length, int format, int encoding);

#ifdef __cplusplus
}
#endif

#endif /* CORDIX_H */
