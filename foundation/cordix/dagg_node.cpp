// Typed-tree nodes in general: handles, creation and freeing, value blocks,
// names, deep copies and path search. Freeing, copying and searching walk
// the tree without recursion, so a tree of any depth is safe.
#include <limits.h>
#include <string.h>
#include <utility>
#include "coll_internal.h"
#include "dagg_internal.h"
#include "dict_internal.h"

namespace {

const char kMagic[8] = {'d', 'a', 'g', 'g', 0, 0, 0, 0};

// The free callback of every node's container. A child node is not freed
// here but queued on its parent, whose emptying frees the queue in turn.
void EntryFree(void *value, uint32_t tag) {
  if (EntryType(tag) != DAGG_TYPE_CHILD) {
    HeapRelease(value);
    return;
  }
  DaggNode *child = static_cast<DaggNode *>(value);
  DaggNode *parent = child->parent;
  child->parent = NULL;
  if (parent) {
    child->pending = parent->pending;
    parent->pending = child;
  } else {
    NodeDestroy(child);
  }
}

// Frees a chain of nodes linked through `pending`, with everything below.
void DestroyChain(DaggNode *work) {
  while (work) {
    DaggNode *node = work;
    RegistryRemove(node);
    // The node's pending field holds the rest of the chain; its children
    // are put in front of it as the container lets them go.
    if (node->mode == DAGG_MODE_MAP)
      jDictClose(static_cast<Dict *>(node->container));
    else
      jCollClose(static_cast<Coll *>(node->container));
    work = node->pending;
    HeapRelease(node);
  }
}

void *CopyBlock(const void *block, int type) {
  SIZE_T size = ValueBlockSize(block, type);
  void *copy = jHeapMemAlloc(NULL, size);
  if (copy) memcpy(copy, block, size);
  return copy;
}

typedef HeapVector<std::pair<const DaggNode *, DaggNode *>> CopyWork;

// Gives `to` (new, empty) a copy of every entry of `from`; child nodes are
// created empty and queued on work to be filled.
bool CopyEntry(void *value, uint32_t tag, DaggNode *to, const char *name, CopyWork *work) {
  const DaggNode *child = NULL;
  DaggNode *copy = NULL;
  void *entry;
  if (EntryType(tag) == DAGG_TYPE_CHILD) {
    child = static_cast<const DaggNode *>(value);
    copy = NodeCreate(child->mode);
    if (!copy) return false;
    copy->counter = child->counter;
    entry = copy;
  } else {
    entry = CopyBlock(value, EntryType(tag));
    if (!entry) return false;
  }
  bool stored;
  if (to->mode == DAGG_MODE_MAP) {
    stored = jDictInsertKey(static_cast<Dict *>(to->container), name, entry, tag) != 0;
  } else {
    Coll *coll = static_cast<Coll *>(to->container);
    stored = CollAppendValue(coll, entry, tag) >= 0;
  }
  if (!stored) {
    EntryFree(entry, tag);
    return false;
  }
  if (copy) {
    copy->parent = to;
    work->push_back(std::make_pair(child, copy));
  }
  return true;
}

bool CopyEntries(const DaggNode *from, DaggNode *to, CopyWork *work) {
  if (from->mode == DAGG_MODE_MAP) {
    for (DictNode *n = DictFirst(static_cast<Dict *>(from->container)); n; n = DictNext(n)) {
      if (!CopyEntry(n->value, n->tag, to, n->key, work)) return false;
    }
  } else {
    const Coll *coll = static_cast<const Coll *>(from->container);
    for (CollNode *n = coll->sentinel->next; n != coll->sentinel; n = n->next) {
      if (!CopyEntry(n->value, n->tag, to, NULL, work)) return false;
    }
  }
  return true;
}

// "<digits>": the element number, or -1.
int ElementNumber(const char *component, size_t length) {
  if (length < 3 || component[0] != '<' || component[length - 1] != '>') return -1;
  long long number = 0;
  for (size_t i = 1; i + 1 < length; ++i) {
    if (component[i] < '0' || component[i] > '9') return -1;
    number = number * 10 + (component[i] - '0');
    if (number > INT_MAX) return -1;
  }
  return static_cast<int>(number);
}

DaggNode *Step(DaggNode *node, const char *component, size_t length) {
  if (length == 1 && component[0] == '.') return node;
  if (length == 2 && component[0] == '.' && component[1] == '.') return node->parent;
  int element = ElementNumber(component, length);
  if (element >= 0) return jDseqReferChild(node, element);
  if (node->mode != DAGG_MODE_MAP || !NameValid(component)) return NULL;
  return jDmapGetChild(node, component);
}

}  // namespace

// ---------------------------------------------------------------------------
// Internals shared with the other tree files
// ---------------------------------------------------------------------------

DaggNode *AsNode(const void *pointer) {
  if (!RegistryHas(pointer)) return NULL;
  DaggNode *node = static_cast<DaggNode *>(const_cast<void *>(pointer));
  return memcmp(node->magic, kMagic, 4) == 0 ? node : NULL;
}

DaggNode *AsMode(const void *pointer, int mode) {
  DaggNode *node = AsNode(pointer);
  return node && node->mode == mode ? node : NULL;
}

DaggNode *NodeCreate(int mode) {
  DaggNode *node = HeapNew<DaggNode>();
  if (!node) return NULL;
  memcpy(node->magic, kMagic, sizeof kMagic);
  node->mode = mode;
  if (mode == DAGG_MODE_MAP)
    node->container = jDictOpenEx(NULL, EntryFree);
  else
    node->container = CollCreate(EntryFree, true, kCollIndexStep);
  if (!node->container) {
    HeapRelease(node);
    return NULL;
  }
  if (!RegistryAdd(node)) {
    if (mode == DAGG_MODE_MAP)
      jDictClose(static_cast<Dict *>(node->container));
    else
      jCollClose(static_cast<Coll *>(node->container));
    HeapRelease(node);
    return NULL;
  }
  return node;
}

void NodeDestroy(DaggNode *node) {
  node->pending = NULL;
  DestroyChain(node);
}

void NodeEmpty(DaggNode *node) {
  node->pending = NULL;
  if (node->mode == DAGG_MODE_MAP)
    jDictClear(static_cast<Dict *>(node->container));
  else
    jCollClear(static_cast<Coll *>(node->container));
  DaggNode *released = node->pending;
  node->pending = NULL;
  DestroyChain(released);
  node->counter = 0;
}

bool CanAdopt(const DaggNode *parent, const DaggNode *child) {
  if (!child || child->parent) return false;
  // The child must not hold the parent: that would make a cycle.
  for (const DaggNode *n = parent; n; n = n->parent) {
    if (n == child) return false;
  }
  return true;
}

// Tested byte by byte: the refused codes all lie below 0x40 or are 0x7F,
// which no double-byte character uses as its trail byte, so a refused byte
// is refused wherever it stands.
bool NameValid(const char *name) {
  if (!name || !*name) return false;
  size_t length = strlen(name);
  if (name[0] == ' ' || name[length - 1] == ' ') return false;
  if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return false;
  for (const char *p = name; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 32 || c == 127 || c == '<' || c == '=' || c == '>' || c == '/') return false;
  }
  return true;
}

void *ValueBlockNew(const void *value, int type) {
  if (type < DAGG_TYPE_NULL || type > DAGG_TYPE_STRING) return NULL;
  if (type == DAGG_TYPE_NULL) return jHeapMemAlloc(NULL, 1);
  if (!value) return NULL;
  return CopyBlock(value, type);
}

SIZE_T ValueBlockSize(const void *block, int type) {
  switch (type) {
    case DAGG_TYPE_NULL:
      return 1;
    case DAGG_TYPE_STRING:
      return strlen(static_cast<const char *>(block)) + 1;
    default:
      return 4;
  }
}

int ValueBlockRead(const void *block, int type, void *buffer, int *typeOut) {
  SIZE_T size = ValueBlockSize(block, type);
  if (size > INT_MAX) return 0;
  if (buffer) memcpy(buffer, block, size);
  if (typeOut) *typeOut = type;
  return static_cast<int>(size);
}

// ---------------------------------------------------------------------------
// Exports
// ---------------------------------------------------------------------------

extern "C" DaggNode *jDaggGuess(const void *pointer) {
  return AsNode(pointer);
}

extern "C" int jDaggGetMode(DaggNode *node) {
  node = AsNode(node);
  return node ? node->mode : -1;
}

extern "C" DaggNode *jDaggGetParent(DaggNode *node) {
  node = AsNode(node);
  return node ? node->parent : NULL;
}

// A node that hangs in a tree belongs to its parent and is freed with it;
// closing it on its own would leave its parent pointing at freed memory.
extern "C" void jDaggClose(DaggNode *node) {
  node = AsNode(node);
  if (node && !node->parent) NodeDestroy(node);
}

extern "C" void jDmapClose(DaggNode *map) {
  if (AsMode(map, DAGG_MODE_MAP)) jDaggClose(map);
}

extern "C" void jDseqClose(DaggNode *seq) {
  if (AsMode(seq, DAGG_MODE_SEQUENCE)) jDaggClose(seq);
}

// Empty maps and sequences are copied as empty nodes.
extern "C" DaggNode *jDaggCopyItself(DaggNode *node) {
  const DaggNode *source = AsNode(node);
  if (!source) return NULL;
  DaggNode *top = NodeCreate(source->mode);
  if (!top) return NULL;
  top->counter = source->counter;
  try {
    CopyWork work;
    work.push_back(std::make_pair(source, top));
    while (!work.empty()) {
      std::pair<const DaggNode *, DaggNode *> next = work.back();
      work.pop_back();
      if (!CopyEntries(next.first, next.second, &work)) {
        NodeDestroy(top);
        return NULL;
      }
    }
  } catch (const std::bad_alloc &) {
    NodeDestroy(top);
    return NULL;
  }
  return top;
}

extern "C" DaggNode *jDaggSearchFamily(DaggNode *node, const char *path) {
  DaggNode *current = AsNode(node);
  if (!current || !path || !*path) return NULL;
  if (*path == '/') {
    while (current->parent) current = current->parent;
  }
  try {
    HeapVector<char> component;
    const char *p = path;
    while (*p && current) {
      const char *start = p;
      while (*p && *p != '/') ++p;  // '/' is never a trail byte
      size_t length = static_cast<size_t>(p - start);
      if (*p) ++p;
      if (length == 0) continue;
      component.assign(start, start + length);
      component.push_back('\0');
      current = Step(current, component.data(), length);
    }
  } catch (const std::bad_alloc &) {
    return NULL;
  }
  return current;
}
