// Typed trees inside. A node is a map (its entries in a Dict keyed by name)
// or a sequence (its entries in an indexed Coll). Every entry is a pointer
// with a tag whose top byte is the entry's type; in a map the low 24 bits
// hold the entry's order number:
//
//   tag:  [ type : 8 ][ order number : 24 ]
//
// A value entry points to the node's own copy of the value; a child entry
// (type 16) points to the child node, whose parent is the node.
#ifndef DAGG_INTERNAL_H
#define DAGG_INTERNAL_H

#include "cordix_internal.h"

struct DictNode;

struct DaggNode {
  char magic[8];  // "dagg" and zero bytes
  int32_t mode;   // DAGG_MODE_MAP or DAGG_MODE_SEQUENCE
  uint32_t counter;  // a map's next order number
  void *container;   // Dict * or Coll *
  DaggNode *parent;
  // While this node's container is emptied, the child nodes it let go of
  // wait here (chained through their own field) to be freed in turn, so
  // that freeing a tree of any depth needs no recursion.
  DaggNode *pending;
};

const uint32_t kOrderLimit = 0xFFFFFF;

inline int EntryType(uint32_t tag) { return static_cast<int>(tag >> 24); }
inline uint32_t EntryTag(int type, uint32_t order) { return (static_cast<uint32_t>(type) << 24) | order; }

// Register of live nodes: a handle is tested against it before anything is
// read through it, so a foreign or freed pointer is refused safely.
bool RegistryAdd(const DaggNode *node);
void RegistryRemove(const DaggNode *node);
bool RegistryHas(const void *pointer);

// Handle tests: the node, or NULL when the pointer is not a live node (of
// the wanted mode).
DaggNode *AsNode(const void *pointer);
DaggNode *AsMode(const void *pointer, int mode);

DaggNode *NodeCreate(int mode);
// Frees the node and everything below it.
void NodeDestroy(DaggNode *node);
// Deletes every entry of the node and resets its counter.
void NodeEmpty(DaggNode *node);
// True when child is a detached node that may be hung below parent.
bool CanAdopt(const DaggNode *parent, const DaggNode *child);

bool NameValid(const char *name);
// A new block holding a copy of the value of the given type (0 to 4).
void *ValueBlockNew(const void *value, int type);
SIZE_T ValueBlockSize(const void *block, int type);
// Reads a value entry: its size, copied into buffer when one is given.
int ValueBlockRead(const void *block, int type, void *buffer, int *typeOut);

// Maps, for the loader and the dump.
DictNode *MapEntry(const DaggNode *map, const char *name);
int MapSet(DaggNode *map, const char *name, const void *value, int type);
bool MapAdopt(DaggNode *map, const char *name, DaggNode *child);
// The value entries or the child entries in listing order: ascending order
// number, equal numbers by name. Throws std::bad_alloc.
void MapListing(const DaggNode *map, bool children, HeapVector<const DictNode *> *out);

// Text conversion between the ANSI code page and UTF-8 (through UTF-16),
// into out. False when the text cannot be converted.
bool AnsiToUtf8(const char *text, size_t length, HeapVector<char> *out, HeapVector<wchar_t> *wide);
bool Utf8ToAnsi(const char *text, size_t length, HeapVector<char> *out, HeapVector<wchar_t> *wide);
bool IsAscii(const char *text, size_t length);

#endif
