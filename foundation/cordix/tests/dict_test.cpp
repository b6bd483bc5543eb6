// Dictionary: order, replacement, removal and the AVL invariant, checked on
// the tree itself after every step of randomized runs against std::map.
#include <algorithm>
#include <map>
#include <random>
#include <string>
#include "dict_internal.h"
#include "test_support.h"

namespace {

// Height of the subtree, checking balance fields, parent links and order.
int CheckSubtree(const Dict *dict, const DictNode *n, const DictNode *parent, int *count) {
  if (!n) return 0;
  ++*count;
  // CheckTree passes NULL for the root, so a root that still points at a former parent after a
  // rotation or removal fails here.
  EXPECT_EQ(n->parent, parent) << n->key;
  const DictNode *l = n->link[kLeft], *r = n->link[kRight];
  if (l) {
    // The dictionary's own comparison is used, so the check holds for whatever order the
    // dictionary was opened with.
    EXPECT_LT(dict->compare(l->key, n->key), 0) << n->key;
  }
  if (r) {
    EXPECT_GT(dict->compare(r->key, n->key), 0) << n->key;
  }
  int left = CheckSubtree(dict, l, n, count);
  int right = CheckSubtree(dict, r, n, count);
  // The balance field is left height minus right height: a node with only a left child must hold
  // 1, one with only a right child -1.
  EXPECT_EQ(n->balance, left - right) << n->key;
  EXPECT_LE(std::abs(left - right), 1) << n->key;
  return 1 + std::max(left, right);
}

// Compares the nodes reached from the root with the stored count, so a node lost in a rotation
// shows up. The checks use EXPECT because gtest's ASSERT macros need a void function; a caller
// that must stop looks at HasFailure().
int CheckTree(const Dict *dict) {
  int count = 0;
  int height = CheckSubtree(dict, dict->root, NULL, &count);
  EXPECT_EQ(count, dict->count);
  return height;
}

// The lambda captures nothing so that it converts to a plain callback; the vector reaches it
// through the user pointer.
std::vector<std::string> Keys(Dict *dict) {
  std::vector<std::string> keys;
  jDictForeach(dict, [](const char *key, void *, uint32_t, void *user) {
    static_cast<std::vector<std::string> *>(user)->push_back(key);
  }, &keys);
  return keys;
}

int ByBytes(const char *a, const char *b) {
  return strcmp(a, b);
}

// Each test has to close its dictionaries before it ends, since the base fixture compares live
// blocks in TearDown.
class DictTest : public HeapLeakTest {};

TEST_F(DictTest, AscendingInsertsStayBalanced) {
  Dict *dict = jDictOpenEx(NULL, RecordFree);
  for (int i = 1; i <= 7; ++i) {
    std::string key = std::to_string(i);
    ASSERT_EQ(jDictInsertKey(dict, key.c_str(), V(i), static_cast<uint32_t>(i)), 1);
  }
  // Without rotations, seven ascending keys would form a chain of height 7; balanced, they fill
  // three levels with "4" on top.
  EXPECT_EQ(CheckTree(dict), 3);
  EXPECT_STREQ(dict->root->key, "4");
  EXPECT_EQ(Keys(dict), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
  EXPECT_EQ(jDictGetNum(dict), 7);
  jDictClose(dict);
  EXPECT_EQ(gFreed.size(), 7u);
}

TEST_F(DictTest, ReplacingFreesTheOldValueOnce) {
  Dict *dict = jDictOpenEx(NULL, RecordFree);
  jDictInsertKey(dict, "k", V(1), 10);
  // Keeps the address rather than a copy, so the later comparison can tell a kept key from a new
  // one with equal text.
  const char *storedKey = dict->root->key;
  EXPECT_EQ(jDictInsertKey(dict, "k", V(2), 20), 1);
  // The old value is reported with the tag it was stored with, 10, not with the new 20.
  EXPECT_EQ(gFreed, (std::vector<Freed>{{1, 10}}));
  EXPECT_EQ(jDictGetNum(dict), 1);
  uint32_t tag = 0;
  EXPECT_EQ(N(jDictLookupKey(dict, "k", &tag)), 2);
  EXPECT_EQ(tag, 20u);
  EXPECT_EQ(dict->root->key, storedKey) << "the stored key text stays";

  // The stored value inserted again stays stored: nothing is freed.
  gFreed.clear();
  // Freeing here would leave the dictionary holding a released value, so only the tag changes,
  // from 20 to 21.
  EXPECT_EQ(jDictInsertKey(dict, "k", V(2), 21), 1);
  EXPECT_TRUE(gFreed.empty());
  EXPECT_EQ(N(jDictLookupKey(dict, "k", &tag)), 2);
  EXPECT_EQ(tag, 21u);
  jDictClose(dict);
  EXPECT_EQ(gFreed, (std::vector<Freed>{{2, 21}}));
}

TEST_F(DictTest, RefusedArguments) {
  Dict *dict = jDictOpen();
  EXPECT_EQ(jDictInsertKey(dict, "", V(1), 0), 0);
  // Refusing NULL values lets a NULL answer from a lookup or removal mean that the key is absent.
  EXPECT_EQ(jDictInsertKey(dict, "a", NULL, 0), 0);
  EXPECT_EQ(jDictInsertKey(dict, NULL, V(1), 0), 0);
  EXPECT_EQ(jDictInsertKey(NULL, "a", V(1), 0), 0);
  EXPECT_EQ(jDictGetNum(dict), 0);
  EXPECT_EQ(jDictIsEmpty(dict), 1);
  EXPECT_EQ(jDictRemoveKey(dict, "a", NULL), nullptr);
  EXPECT_EQ(jDictDeleteKey(dict, "a"), 0);
  EXPECT_EQ(jDictLookupKey(dict, NULL, NULL), nullptr);
  EXPECT_EQ(jDictHasKey(dict, NULL), 0);
  // -1 tells a NULL dictionary from an empty one, which counts 0.
  EXPECT_EQ(jDictGetNum(NULL), -1);
  EXPECT_EQ(jDictIsEmpty(NULL), 0);
  EXPECT_EQ(jDictEnumKeys(dict), nullptr) << "empty gives NULL, not an empty list";
  EXPECT_EQ(jDictEnumValues(NULL), nullptr);
  jDictForeach(NULL, NULL, NULL);
  jDictClose(NULL);
  jDictClose(dict);
}

TEST_F(DictTest, RemovingANodeWithTwoChildren) {
  Dict *dict = jDictOpenEx(ByBytes, RecordFree);
  const char *keys[] = {"d", "b", "f", "a", "c", "e", "g"};
  // This order fills the tree level by level, so "d" and "b" both start with two children. The
  // values follow the array: d is 1, b is 2, f is 3.
  for (int i = 0; i < 7; ++i) jDictInsertKey(dict, keys[i], V(i + 1), 0);
  // Keep the listed key texts to see that the other keys keep theirs.
  Coll *texts = jDictEnumKeys(dict);
  const char *textOfA = static_cast<const char *>(jCollGetValue(texts, 0, NULL));
  jCollClose(texts);
  ASSERT_STREQ(dict->root->key, "d");
  // A removal hands the value back and skips the free callback; jDictDeleteKey further down passes
  // its value to the callback instead.
  EXPECT_EQ(N(jDictRemoveKey(dict, "d", NULL)), 1);
  EXPECT_EQ(N(jDictRemoveKey(dict, "b", NULL)), 2);
  EXPECT_TRUE(gFreed.empty());
  CheckTree(dict);
  EXPECT_EQ(Keys(dict), (std::vector<std::string>{"a", "c", "e", "f", "g"}));
  for (const char *k : {"a", "c", "e", "f", "g"}) EXPECT_EQ(jDictHasKey(dict, k), 1) << k;
  EXPECT_STREQ(textOfA, "a");
  EXPECT_EQ(jDictDeleteKey(dict, "f"), 1);
  EXPECT_EQ(gFreed, (std::vector<Freed>{{3, 0}}));
  jDictClose(dict);
}

TEST_F(DictTest, EnumListsInKeyOrder) {
  Dict *dict = jDictOpenEx(ByBytes, NULL);
  jDictInsertKey(dict, "b", V(2), 20);
  jDictInsertKey(dict, "a", V(1), 10);
  jDictInsertKey(dict, "c", V(3), 30);
  Coll *keys = jDictEnumKeys(dict);
  Coll *values = jDictEnumValues(dict);
  ASSERT_EQ(jCollGetNum(keys), 3);
  uint32_t tag = 0;
  // Each listed key carries the tag of its value, so "b", second in key order though inserted
  // first, comes with 20.
  EXPECT_STREQ(static_cast<const char *>(jCollGetValue(keys, 1, &tag)), "b");
  EXPECT_EQ(tag, 20u);
  EXPECT_EQ(N(jCollGetValue(values, 2, &tag)), 3);
  EXPECT_EQ(tag, 30u);
  jCollClose(keys);
  jCollClose(values);
  EXPECT_EQ(jDictHasKey(dict, "b"), 1) << "closing the listing frees no key";
  jDictClose(dict);
}

TEST_F(DictTest, Duplicate) {
  Dict *source = jDictOpenEx(ByBytes, RecordFree);
  int budget = 100;
  EXPECT_EQ(jDictDuplicate(source, CopyWithBudget, &budget), nullptr) << "empty";
  jDictInsertKey(source, "only", V(1), 5);
  Dict *one = jDictDuplicate(source, CopyWithBudget, &budget);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(jDictGetNum(one), 1);
  jDictClose(one);
  // With "only" the source now holds 41 keys. "k7" has value 9 and tag 7, so its copy is 1009 with
  // the same tag.
  for (int i = 0; i < 40; ++i) jDictInsertKey(source, ("k" + std::to_string(i)).c_str(), V(i + 2), static_cast<uint32_t>(i));
  gFreed.clear();
  Dict *dup = jDictDuplicate(source, CopyWithBudget, &budget);
  ASSERT_NE(dup, nullptr);
  EXPECT_EQ(CheckTree(dup), CheckTree(source));
  EXPECT_EQ(Keys(dup), Keys(source));
  uint32_t tag = 0;
  EXPECT_EQ(N(jDictLookupKey(dup, "k7", &tag)), 1009);
  EXPECT_EQ(tag, 7u);
  EXPECT_NE(dup->root->key, source->root->key) << "keys are copied";
  jDictClose(dup);
  EXPECT_EQ(gFreed.size(), 41u);

  // A failing copy: the copies already stored are freed with the new one.
  gFreed.clear();
  // Five copies succeed and the sixth returns NULL, so exactly five values must reach the free
  // callback.
  budget = 5;
  EXPECT_EQ(jDictDuplicate(source, CopyWithBudget, &budget), nullptr);
  EXPECT_EQ(gFreed.size(), 5u);
  EXPECT_EQ(jDictDuplicate(source, NULL, NULL), nullptr);
  gFreed.clear();
  jDictClose(source);
}

TEST_F(DictTest, ClearFreesEveryValueOnce) {
  Dict *dict = jDictOpenEx(NULL, RecordFree);
  for (int i = 1; i <= 20; ++i) jDictInsertKey(dict, std::to_string(i).c_str(), V(i), 0);
  jDictClear(dict);
  EXPECT_EQ(jDictGetNum(dict), 0);
  EXPECT_EQ(dict->root, nullptr);
  // The order in which a clear frees the values is not part of the test, so they are sorted first.
  // A value freed twice would still show as an extra element.
  std::vector<intptr_t> freed;
  for (const Freed &f : gFreed) freed.push_back(f.value);
  std::sort(freed.begin(), freed.end());
  std::vector<intptr_t> expected;
  for (int i = 1; i <= 20; ++i) expected.push_back(i);
  EXPECT_EQ(freed, expected);
  jDictClose(dict);
}

// 1000 keys in random order, removed in another random order; the tree is
// checked after every step.
TEST_F(DictTest, RandomRunsKeepTheTreeBalanced) {
  std::mt19937 rng(42);
  Dict *dict = jDictOpenEx(ByBytes, RecordFree);
  std::map<std::string, intptr_t> model;
  std::vector<int> order(1000);
  for (int i = 0; i < 1000; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), rng);
  for (int i : order) {
    std::string key = "key" + std::to_string(i);
    // Values start at 1 because V(0) is NULL, which an insertion refuses.
    ASSERT_EQ(jDictInsertKey(dict, key.c_str(), V(i + 1), 0), 1);
    model[key] = i + 1;
    CheckTree(dict);
    // CheckTree does not stop the test by itself; going on with a broken tree would only bury the
    // first failure under later ones.
    if (HasFailure()) return;
  }
  // An AVL tree of height 15 needs at least 1596 nodes and one of height 14 needs 986, so 1000
  // keys allow 14 at most.
  EXPECT_LE(CheckTree(dict), 14);  // AVL bound for 1000 keys
  std::shuffle(order.begin(), order.end(), rng);
  for (size_t step = 0; step < order.size(); ++step) {
    std::string key = "key" + std::to_string(order[step]);
    if (step % 3 == 0) {
      // Now and then a key that is absent, and a replacement.
      EXPECT_EQ(jDictRemoveKey(dict, (key + "x").c_str(), NULL), nullptr);
      // The original values end at 1000, so a value raised by 5000 cannot be mistaken for one that
      // was not replaced.
      ASSERT_EQ(jDictInsertKey(dict, key.c_str(), V(model[key] + 5000), 0), 1);
      model[key] += 5000;
    }
    ASSERT_EQ(N(jDictRemoveKey(dict, key.c_str(), NULL)), model[key]);
    model.erase(key);
    CheckTree(dict);
    if (HasFailure()) return;
  }
  EXPECT_EQ(dict->root, nullptr);
  EXPECT_EQ(jDictGetNum(dict), 0);
  jDictClose(dict);
  gFreed.clear();
}

}  // namespace
