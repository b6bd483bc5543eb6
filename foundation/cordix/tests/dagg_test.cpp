// Typed trees: names, values, listing order, sequences, copies, paths, and
// the handle test against foreign, freed and misplaced nodes.
#include <string>
#include <string.h>
#include "test_support.h"

namespace {

// Takes over the listing: every name is copied out and the collection is then closed. The caller
// must not use or close it afterwards, so tests can pass the result of a jDmapEnum call straight
// in.
std::vector<std::string> Names(Coll *names) {
  std::vector<std::string> out;
  for (int i = 0; i < jCollGetNum(names); ++i) out.push_back(static_cast<const char *>(jCollGetValue(names, i, NULL)));
  jCollClose(names);
  return out;
}

// Asks twice: the first call has no buffer and only gives the size, the second fills a buffer of
// that size. "abc" gives 4 with its zero byte, and the final resize leaves 3 characters. Sizes 0
// and -1 must both be caught before the cast to size_t, which would turn -1 into a huge length.
std::string GetString(DaggNode *map, const char *name) {
  int size = jDmapGetKey(map, name, NULL, NULL);
  if (size <= 0) return "<none>";
  std::string text(static_cast<size_t>(size), '?');
  int type = -1;
  EXPECT_EQ(jDmapGetKey(map, name, &text[0], &type), size);
  EXPECT_EQ(type, DAGG_TYPE_STRING);
  text.resize(static_cast<size_t>(size) - 1);
  return text;
}

// The start value -999 makes a failed read show up in the caller's comparison as well. The
// expected 4 is the size of an int32_t; the element's type is not checked.
int32_t GetInt(DaggNode *node, int index) {
  int32_t value = -999;
  EXPECT_EQ(jDseqGetElem(node, index, &value, NULL), 4);
  return value;
}

// Hands back the result of the set, 1 for stored and 0 for refused, because several tests check
// the refusals.
int SetInt(DaggNode *map, const char *name, int32_t value) {
  return jDmapSetKey(map, name, &value, DAGG_TYPE_INTEGER);
}

class DaggTest : public HeapLeakTest {};

// Refused are the empty name, "." and "..", a space at either end, the characters / = < > and
// control bytes including 0x7F. Spaces inside, leading dots on longer names, apostrophes and bytes
// above 0x7F are accepted.
TEST_F(DaggTest, NameRules) {
  struct Case {
    const char *name;
    bool valid;
  } cases[] = {
      {"a", true},          {".a", true},        {"a b", true},      {"it's", true},
      {"\x93\xfa\x96\x7b", true},                {"..x", true},      {"", false},
      {".", false},         {"..", false},       {" a", false},      {"a ", false},
      {"a/b", false},       {"a=b", false},      {"a<b", false},     {"a>b", false},
      {"a\tb", false},      {"a\x7f", false},    {"\x1f", false},
  };
  DaggNode *map = jDmapOpen();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SetInt(map, c.name, 1), c.valid ? 1 : 0);
    // A refused name reads as -1, while a well-formed name that holds no value reads as 0. The 4
    // is the size of the integer just stored.
    EXPECT_EQ(jDmapGetKey(map, c.name, NULL, NULL), c.valid ? 4 : -1);
  }
  EXPECT_EQ(SetInt(map, NULL, 1), 0);
  jDmapClose(map);
}

TEST_F(DaggTest, ValuesOfEveryType) {
  DaggNode *map = jDmapOpen();
  // The boolean is 7, not 1, so that reading it back shows the value is stored as given and not
  // reduced to 0 or 1.
  int32_t yes = 7, number = -42;
  float real = 3.25f;
  EXPECT_EQ(jDmapSetKey(map, "null", NULL, DAGG_TYPE_NULL), 1);
  EXPECT_EQ(jDmapSetKey(map, "bool", &yes, DAGG_TYPE_BOOLEAN), 1);
  EXPECT_EQ(jDmapSetKey(map, "int", &number, DAGG_TYPE_INTEGER), 1);
  EXPECT_EQ(jDmapSetKey(map, "real", &real, DAGG_TYPE_REAL), 1);
  EXPECT_EQ(jDmapSetKey(map, "text", "abc", DAGG_TYPE_STRING), 1);
  // An unknown type, the child type and a missing value are each refused. All three use the same
  // name, so the size 0 for "bad" in the table below shows that none of them left an entry. Only
  // the null type accepts a NULL value.
  EXPECT_EQ(jDmapSetKey(map, "bad", &number, 5), 0);
  EXPECT_EQ(jDmapSetKey(map, "bad", &number, DAGG_TYPE_CHILD), 0);
  EXPECT_EQ(jDmapSetKey(map, "bad", NULL, DAGG_TYPE_INTEGER), 0);

  // Sizes are in bytes: a null takes 1, a boolean, integer or real takes 4, and "abc" takes 3 plus
  // its zero byte.
  struct Case {
    const char *name;
    int size, type;
  } cases[] = {{"null", 1, 0}, {"bool", 4, 1}, {"int", 4, 2}, {"real", 4, 3}, {"text", 4, 4}, {"bad", 0, -1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int type = -1;
    EXPECT_EQ(jDmapGetKey(map, c.name, NULL, &type), c.size);
    EXPECT_EQ(type, c.type);
  }
  unsigned char block[4] = {9, 9, 9, 9};
  jDmapGetKey(map, "real", block, NULL);
  EXPECT_EQ(memcmp(block, &real, 4), 0) << "the same 4 bytes come back";
  jDmapGetKey(map, "null", block, NULL);
  EXPECT_EQ(block[0], 0);
  jDmapGetKey(map, "bool", block, NULL);
  EXPECT_EQ(memcmp(block, &yes, 4), 0);
  EXPECT_EQ(GetString(map, "text"), "abc");
  jDmapClose(map);
}

TEST_F(DaggTest, ListingKeepsFirstSetOrder) {
  DaggNode *map = jDmapOpen();
  SetInt(map, "b", 1);
  SetInt(map, "a", 2);
  SetInt(map, "c", 3);
  jDmapAddChild(map, "z", jDmapOpen());
  jDmapAddChild(map, "y", jDseqOpen());
  // Setting a name again replaces the value but keeps its first place, so the listing stays b, a,
  // c although "a" now holds 20.
  EXPECT_EQ(SetInt(map, "a", 20), 1);
  EXPECT_EQ(Names(jDmapEnumKeysOfValue(map)), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(Names(jDmapEnumKeysOfChild(map)), (std::vector<std::string>{"z", "y"}));
  int32_t value = 0;
  jDmapGetKey(map, "a", &value, NULL);
  EXPECT_EQ(value, 20);
  uint32_t tag = 0;
  Coll *names = jDmapEnumKeysOfValue(map);
  jCollGetValue(names, 1, &tag);
  jCollClose(names);
  // The tag has the type in its top 8 bits and the order number in the low 24. "a" is an integer,
  // type 2, and was the second name set, number 1, which gives 0x02000001.
  EXPECT_EQ(tag, (2u << 24) | 1u) << "type and order number";

  // Deleted names keep their numbers from being reused until a clear.
  EXPECT_EQ(jDmapDeleteKey(map, "b"), 1);
  EXPECT_EQ(jDmapDeleteKey(map, "b"), 0);
  EXPECT_EQ(jDmapDeleteKey(map, "z"), 0) << "a child is not a value";
  // A deleted name that is set again counts as new: "b" gets a fresh number and moves from first
  // to last place.
  SetInt(map, "b", 4);
  EXPECT_EQ(Names(jDmapEnumKeysOfValue(map)), (std::vector<std::string>{"a", "c", "b"}));
  jDmapClear(map);
  // A caller meets two kinds of "nothing": a map without entries gives NULL, while a map with
  // entries but none of the wanted kind gives an empty collection that still has to be closed.
  EXPECT_EQ(jDmapEnumKeysOfValue(map), nullptr) << "no entries at all";
  SetInt(map, "q", 1);
  names = jDmapEnumKeysOfValue(map);
  jCollGetValue(names, 0, &tag);
  jCollClose(names);
  EXPECT_EQ(tag & 0xFFFFFF, 0u) << "the counter restarts after a clear";
  Coll *children = jDmapEnumKeysOfChild(map);
  ASSERT_NE(children, nullptr);
  EXPECT_EQ(jCollGetNum(children), 0) << "entries, but no children";
  jCollClose(children);
  jDmapClose(map);
}

TEST_F(DaggTest, ValuesAndChildrenDoNotShareNames) {
  DaggNode *map = jDmapOpen();
  DaggNode *child = jDmapOpen();
  SetInt(map, "v", 1);
  // A refused add leaves the child with the caller, so the same node can be added under "c" next.
  // After a successful add the map owns it.
  EXPECT_EQ(jDmapAddChild(map, "v", child), 0);
  EXPECT_EQ(jDmapAddChild(map, "c", child), 1);
  EXPECT_EQ(SetInt(map, "c", 1), 0);
  // Reading a child's name as a value gives 0, the same as for a name that isn't there; -1 is kept
  // for malformed names.
  EXPECT_EQ(jDmapGetKey(map, "c", NULL, NULL), 0);
  EXPECT_EQ(jDmapGetChild(map, "v"), nullptr);
  EXPECT_EQ(jDmapGetChild(map, "c"), child);
  EXPECT_EQ(jDaggGetParent(child), map);
  EXPECT_EQ(jDmapAddChild(map, "d", jDmapOpen()), 1);
  EXPECT_EQ(jDmapAddChild(map, "e", NULL), 0);

  // Removal hands the node back alive and without a parent. From then on the caller must close it
  // or add it elsewhere; here it goes to another map and is closed with that one.
  DaggNode *removed = jDmapRemoveChild(map, "c");
  EXPECT_EQ(removed, child);
  EXPECT_EQ(jDaggGetParent(removed), nullptr);
  EXPECT_EQ(jDmapRemoveChild(map, "v"), nullptr);
  DaggNode *other = jDmapOpen();
  EXPECT_EQ(jDmapAddChild(other, "moved", removed), 1);
  EXPECT_EQ(jDaggGetParent(removed), other);
  jDmapClose(other);
  jDmapClose(map);
}

TEST_F(DaggTest, SequenceElements) {
  DaggNode *seq = jDseqOpen();
  int32_t v[] = {10, 20, 30, 40};
  // With a last argument of 0 an existing element is replaced, with 1 the new one goes in before
  // it. Outside the present range the 0 does not matter: a negative index puts the element at the
  // front, and one past the end appends it.
  EXPECT_EQ(jDseqSetElem(seq, 0, &v[1], DAGG_TYPE_INTEGER, 0), 1);   // [20]
  EXPECT_EQ(jDseqSetElem(seq, -3, &v[0], DAGG_TYPE_INTEGER, 0), 1);  // [10 20]
  EXPECT_EQ(jDseqSetElem(seq, 9, &v[3], DAGG_TYPE_INTEGER, 0), 1);   // [10 20 40]
  EXPECT_EQ(jDseqSetElem(seq, 2, &v[2], DAGG_TYPE_INTEGER, 1), 1);   // [10 20 30 40]
  EXPECT_EQ(jDseqSetElem(seq, 0, &v[3], DAGG_TYPE_INTEGER, 0), 1);   // [40 20 30 40]
  EXPECT_EQ(jDseqGetMax(seq), 4);
  EXPECT_EQ(GetInt(seq, 0), 40);
  EXPECT_EQ(GetInt(seq, 2), 30);
  EXPECT_EQ(jDseqSetElem(seq, 0, NULL, DAGG_TYPE_STRING, 0), 0);
  EXPECT_EQ(jDseqSetElem(seq, 0, &v[0], 7, 0), 0);
  EXPECT_EQ(GetInt(seq, 0), 40) << "a refused set changes nothing";

  DaggNode *child = jDmapOpen();
  EXPECT_EQ(jDseqInsertChild(seq, 1, child), 1);  // [40 child 20 30 40]
  EXPECT_EQ(jDseqSetElem(seq, 1, &v[0], DAGG_TYPE_INTEGER, 0), 0);
  EXPECT_EQ(jDseqReferChild(seq, 1), child) << "the child stays in place";
  EXPECT_EQ(jDseqSetElem(seq, 1, &v[0], DAGG_TYPE_INTEGER, 1), 0) << "nor inserted before it";
  // Index 2 is the place just behind the child, so an insert there is allowed and the child keeps
  // index 1.
  EXPECT_EQ(jDseqSetElem(seq, 2, &v[0], DAGG_TYPE_INTEGER, 1), 1);  // [40 child 10 20 30 40]
  EXPECT_EQ(jDseqReferChild(seq, 1), child);
  // A child and an index past the end both read as 0. The sequence has six elements here, so 6 is
  // the first index outside it.
  EXPECT_EQ(jDseqGetElem(seq, 1, NULL, NULL), 0);
  EXPECT_EQ(jDseqGetElem(seq, 6, NULL, NULL), 0);
  EXPECT_EQ(GetInt(seq, 2), 10);
  EXPECT_EQ(jDseqReferChild(seq, 0), nullptr);
  // Values and children leave by different calls: jDseqDeleteElem refuses a child and
  // jDseqDetachChild refuses a value. Both close the gap, so later indexes drop by one.
  EXPECT_EQ(jDseqDeleteElem(seq, 1), 0);
  EXPECT_EQ(jDseqDeleteElem(seq, 0), 1);  // [child 10 20 30 40]
  EXPECT_EQ(jDseqDetachChild(seq, 1), nullptr);
  EXPECT_EQ(jDseqDetachChild(seq, 0), child);
  EXPECT_EQ(jDaggGetParent(child), nullptr);
  EXPECT_EQ(jDseqGetMax(seq), 4);
  EXPECT_EQ(jDseqInsertChild(seq, 99, child), 1);
  EXPECT_EQ(jDseqReferChild(seq, 4), child);
  EXPECT_EQ(jDseqGetMax(child), -1) << "a map is not a sequence";
  jDseqClear(seq);
  EXPECT_EQ(jDseqGetMax(seq), 0);
  jDseqClose(seq);
}

TEST_F(DaggTest, SearchFamily) {
  DaggNode *root = jDmapOpen();
  DaggNode *list = jDseqOpen();
  DaggNode *inner = jDmapOpen();
  DaggNode *leaf = jDmapOpen();
  int32_t one = 1;
  jDmapAddChild(root, "list", list);
  jDseqSetElem(list, 0, &one, DAGG_TYPE_INTEGER, 0);
  jDseqInsertChild(list, 1, inner);
  jDmapAddChild(inner, "leaf", leaf);
  // A leading slash starts at the top of the tree, any other path at the given node. "<n>" picks a
  // child of a sequence by index and a plain name a child of a map; values are never found, so
  // "list/<0>" gives NULL. Repeated slashes, "." and a final slash change nothing.
  // "/list/<1>/leaf/../../<1>" goes list, inner, leaf, back to inner and list, then to inner
  // again.
  struct Case {
    DaggNode *from;
    const char *path;
    DaggNode *expected;
  } cases[] = {
      {leaf, "/", root},
      {root, "/", root},
      {root, "..", nullptr},
      {root, "list/<1>", inner},
      {root, "list/<0>", nullptr},
      {root, "list/<2>", nullptr},
      {root, "//list//<1>/./leaf/", leaf},
      {leaf, "../..", list},
      {leaf, "/list/<1>/leaf/../../<1>", inner},
      {root, "list/1", nullptr},
      {root, "missing", nullptr},
      {root, "<1>", nullptr},
      {root, "", nullptr},
      {root, "a=b", nullptr},
      {inner, ".", inner},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(jDaggSearchFamily(c.from, c.path), c.expected);
  }
  EXPECT_EQ(jDaggSearchFamily(root, NULL), nullptr);
  EXPECT_EQ(jDaggSearchFamily(NULL, "/"), nullptr);
  jDaggClose(root);
}

TEST_F(DaggTest, DeepCopyKeepsEverythingAndCopiesEmptyNodes) {
  DaggNode *root = jDmapOpen();
  // "b" is set before "a" so that a copy listing its names alphabetically would be noticed.
  SetInt(root, "b", 2);
  SetInt(root, "a", 1);
  DaggNode *seq = jDseqOpen();
  jDmapAddChild(root, "seq", seq);
  jDseqSetElem(seq, 0, "text", DAGG_TYPE_STRING, 0);
  jDseqInsertChild(seq, 1, jDmapOpen());  // empty map
  jDseqInsertChild(seq, 2, jDseqOpen());  // empty sequence
  jDmapAddChild(root, "empty", jDmapOpen());

  DaggNode *copy = jDaggCopyItself(root);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(jDaggGetParent(copy), nullptr);
  EXPECT_EQ(Names(jDmapEnumKeysOfValue(copy)), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(Names(jDmapEnumKeysOfChild(copy)), (std::vector<std::string>{"seq", "empty"}));
  DaggNode *copiedSeq = jDmapGetChild(copy, "seq");
  ASSERT_NE(copiedSeq, nullptr);
  EXPECT_NE(copiedSeq, seq);
  EXPECT_EQ(jDaggGetParent(copiedSeq), copy);
  EXPECT_EQ(jDseqGetMax(copiedSeq), 3);
  EXPECT_EQ(jDaggGetMode(jDseqReferChild(copiedSeq, 1)), DAGG_MODE_MAP);
  EXPECT_EQ(jDaggGetParent(jDseqReferChild(copiedSeq, 2)), copiedSeq);
  EXPECT_EQ(jDaggGetParent(jDmapGetChild(copy, "empty")), copy);
  SetInt(copy, "c", 3);
  Coll *names = jDmapEnumKeysOfValue(copy);
  uint32_t tag = 0;
  jCollGetValue(names, 2, &tag);
  jCollClose(names);
  // Values and children draw on one counter: b, a, seq and empty took 0 to 3, so "c" gets 4. It is
  // still at index 2 of the listing, which holds values only.
  EXPECT_EQ(tag & 0xFFFFFF, 4u) << "the copy goes on with the source's counter";

  // The source is closed before the copied text is read, so a copy that shared storage with it
  // would show here. The 5 bytes are "text" and its zero byte.
  jDaggClose(root);
  char text[8] = {};
  EXPECT_EQ(jDseqGetElem(copiedSeq, 0, text, NULL), 5);
  EXPECT_STREQ(text, "text");
  jDaggClose(copy);

  DaggNode *emptyRoot = jDseqOpen();
  DaggNode *emptyCopy = jDaggCopyItself(emptyRoot);
  ASSERT_NE(emptyCopy, nullptr);
  EXPECT_EQ(jDseqGetMax(emptyCopy), 0);
  jDaggClose(emptyRoot);
  jDaggClose(emptyCopy);
}

TEST_F(DaggTest, HandleTestRefusesWhatIsNotALiveNode) {
  // Blocks that begin like a node but are not one.
  struct Fake {
    char magic[8];
    int32_t mode;
  } onStack = {{'d', 'a', 'g', 'g'}, 0};
  // This one is a live block of the process heap with the same opening bytes, so neither being a
  // heap block nor carrying the mark is enough to pass as a node.
  Fake *onHeap = static_cast<Fake *>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 64));
  memcpy(onHeap, &onStack, sizeof onStack);
  DaggNode *closed = jDmapOpen();
  jDaggClose(closed);
  // Besides the two fakes: a node already closed, a literal shorter than a node, an address in the
  // low range that Windows keeps unmapped, and NULL. The handle test must answer for each without
  // a fault.
  const void *pointers[] = {&onStack, onHeap, closed, "dagg", reinterpret_cast<void *>(0x10), NULL};
  for (const void *p : pointers) {
    SCOPED_TRACE(p);
    DaggNode *node = static_cast<DaggNode *>(const_cast<void *>(p));
    EXPECT_EQ(jDaggGuess(p), nullptr);
    EXPECT_EQ(jDaggGetMode(node), -1);
    EXPECT_EQ(SetInt(node, "a", 1), 0);
    EXPECT_EQ(jDseqGetMax(node), -1);
    EXPECT_EQ(jDaggCopyItself(node), nullptr);
    EXPECT_EQ(jDaggDumpBuffer(node, NULL, 0, 1, 1), 0);
    // Closing a refused pointer must do nothing. The closed node would otherwise be freed twice,
    // and so would the heap block, which the test itself frees after the loop.
    jDaggClose(node);
  }
  HeapFree(GetProcessHeap(), 0, onHeap);
  DaggNode *live = jDseqOpen();
  EXPECT_EQ(jDaggGuess(live), live);
  EXPECT_EQ(jDaggGetMode(live), DAGG_MODE_SEQUENCE);
  EXPECT_EQ(SetInt(live, "a", 1), 0) << "a sequence is not a map";
  jDmapClose(live);
  EXPECT_EQ(jDaggGuess(live), live) << "jDmapClose leaves a sequence alone";
  jDseqClose(live);
  EXPECT_EQ(jDaggGuess(live), nullptr);
}

TEST_F(DaggTest, NodesInATreeStayWithTheirTree) {
  DaggNode *root = jDmapOpen();
  DaggNode *child = jDmapOpen();
  DaggNode *grandchild = jDseqOpen();
  jDmapAddChild(root, "c", child);
  jDmapAddChild(child, "g", grandchild);
  DaggNode *other = jDmapOpen();
  EXPECT_EQ(jDmapAddChild(other, "x", child), 0) << "already in a tree";
  jDaggClose(other);
  // The root has no parent, so the rule against nodes already in a tree does not stop this add. It
  // is refused because the root is an ancestor of the node that would take it.
  EXPECT_EQ(jDmapAddChild(child, "loop", root), 0) << "would hold itself";
  EXPECT_EQ(jDmapAddChild(root, "self", root), 0);
  DaggNode *seq = jDseqOpen();
  EXPECT_EQ(jDseqInsertChild(seq, 0, seq), 0);
  EXPECT_EQ(jDseqInsertChild(grandchild, 0, root), 0);
  jDaggClose(child);  // belongs to root: refused
  EXPECT_EQ(jDmapGetChild(root, "c"), child);
  EXPECT_EQ(jDaggGetMode(child), DAGG_MODE_MAP);
  jDaggClose(seq);
  jDaggClose(root);
  // Closing the root frees the whole tree, here two levels down, so none of its nodes may be used
  // afterwards.
  EXPECT_EQ(jDaggGuess(grandchild), nullptr);
}

// A tree far deeper than any stack would allow for recursion.
TEST_F(DaggTest, VeryDeepTreesCopyAndClose) {
  const int kDepth = 200000;
  DaggNode *top = jDseqOpen();
  DaggNode *bottom = top;
  // Grows from the bottom up: each round wraps the tree so far in a new parent, a map for odd i
  // and a sequence for even i, so both kinds of node alternate all the way.
  for (int i = 1; i < kDepth; ++i) {
    DaggNode *parent = (i % 2) ? jDmapOpen() : jDseqOpen();
    int ok = (i % 2) ? jDmapAddChild(parent, "n", top) : jDseqInsertChild(parent, 0, top);
    ASSERT_EQ(ok, 1);
    top = parent;
  }
  // Climbs from the lowest node through 199,999 parents to the last one made.
  EXPECT_EQ(jDaggSearchFamily(bottom, "/"), top);
  DaggNode *copy = jDaggCopyItself(top);
  ASSERT_NE(copy, nullptr);
  jDaggClose(top);
  jDaggClose(copy);
}

}  // namespace
