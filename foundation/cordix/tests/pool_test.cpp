// Pool: growth and shrink thresholds, probing over deleted entries and
// around the end of the table, replacement, clear and close, checked on the
// table itself and against a std::map model.
#include <map>
#include <random>
#include <string>
#include <string.h>
#include "pool_internal.h"
#include "test_support.h"

namespace {

// Multiplies before the XOR, in wrapping 32-bit arithmetic, and takes bytes as unsigned. It must
// agree with the pool's own hash, or the home slots predicted by LabelsAtHome would be wrong.
uint32_t Fnv1(const std::string &label) {
  uint32_t h = 2166136261u;
  for (unsigned char c : label) h = (h * 16777619u) ^ c;
  return h;
}

// Labels are heap copies made here and freed through the label callback.
int gLabelsFreed = 0;

// The extra byte stays zero because jHeapMemAlloc clears its blocks. The terminator is not part of
// the length given to the pool.
char *NewLabel(const std::string &text) {
  char *label = static_cast<char *>(jHeapMemAlloc(NULL, text.size() + 1));
  memcpy(label, text.data(), text.size());
  return label;
}

void FreeLabel(void *label, int) {
  ++gLabelsFreed;
  jHeapMemFree(NULL, label);
}

// A successful insertion passes the label to the pool, which later frees it through FreeLabel.
// After a refusal it still belongs to this helper and is freed here.
bool Insert(Pool *pool, const std::string &text, intptr_t value, uint32_t tag = 0) {
  char *label = NewLabel(text);
  if (jPoolInsertLabel(pool, label, static_cast<int>(text.size()), V(value), tag)) return true;
  jHeapMemFree(NULL, label);
  return false;
}

// Answers 0 for an absent label, which is why the tests store values from 1 upward.
intptr_t Lookup(Pool *pool, const std::string &text) {
  return N(jPoolLookupLabel(pool, text.data(), static_cast<int>(text.size()), NULL));
}

// The labels, in slot order.
std::vector<std::string> Labels(Pool *pool) {
  std::vector<std::string> out;
  Coll *labels = jPoolEnumLabels(pool);
  for (int i = 0; i < jCollGetNum(labels); ++i) {
    uint32_t length = 0;
    // The listing carries each label's length as its tag; labels may contain zero bytes, so the
    // length cannot be found by scanning.
    const char *label = static_cast<const char *>(jCollGetValue(labels, i, &length));
    out.push_back(std::string(label, length));
  }
  jCollClose(labels);
  return out;
}

// n labels whose home slots in a table of `capacity` slots are all `home`.
std::vector<std::string> LabelsAtHome(uint32_t home, uint32_t capacity, size_t n) {
  std::vector<std::string> found;
  // Candidates are tried in a fixed order, so a longer list for the same home begins with the
  // shorter one.
  for (int i = 0; found.size() < n; ++i) {
    std::string label = "L" + std::to_string(i);
    if (Fnv1(label) % capacity == home) found.push_back(label);
  }
  return found;
}

class PoolTest : public HeapLeakTest {
 protected:
  void SetUp() override {
    // The base reads the live block count here, so it has to run before a test opens its first
    // pool.
    HeapLeakTest::SetUp();
    gLabelsFreed = 0;
  }
  Pool *Open() { return jPoolOpenEx(NULL, FreeLabel, RecordFree); }
};

TEST_F(PoolTest, GrowsBeforeSeventyPercent) {
  // Growth comes before an insertion once 10 x count reaches 7 x capacity. At 127 slots the limit
  // is 889: 88 labels give 880 and stay, 89 give 890 and grow to 255. At 255 it is 1785, which
  // falls between 178 and 179 labels.
  struct Case {
    int stored;
    uint32_t capacityAfterNextInsert;
  } cases[] = {{88, 127}, {89, 255}, {178, 255}, {179, 511}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.stored);
    Pool *pool = Open();
    for (int i = 0; i < c.stored; ++i) ASSERT_TRUE(Insert(pool, "k" + std::to_string(i), i + 1));
    ASSERT_TRUE(Insert(pool, "next", 1));
    EXPECT_EQ(pool->capacity, c.capacityAfterNextInsert);
    EXPECT_EQ(jPoolGetNum(pool), c.stored + 1);
    // Growing changes the home slots, so every label is looked up again in the new table.
    for (int i = 0; i < c.stored; ++i) ASSERT_EQ(Lookup(pool, "k" + std::to_string(i)), i + 1);
    jPoolClose(pool);
  }
}

TEST_F(PoolTest, ShrinksAtTwentyPercent) {
  // The limit at 255 slots is 10 x count <= 510: 52 labels give 520 and stay, 51 give exactly 510
  // and shrink to 127.
  struct Case {
    int stored;
    uint32_t capacityAfterRemoval;
  } cases[] = {{52, 255}, {51, 127}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.stored);
    Pool *pool = Open();
    for (int i = 0; i < 100; ++i) Insert(pool, "k" + std::to_string(i), i + 1);
    ASSERT_EQ(pool->capacity, 255u);
    for (int i = 99; i >= c.stored; --i) jPoolDeleteLabel(pool, ("k" + std::to_string(i)).c_str(), i >= 10 ? 3 : 2);
    ASSERT_EQ(jPoolGetNum(pool), c.stored);
    // Each removal tests the count it finds before removing. The one that went from 52 to 51 still
    // saw 52, so both cases arrive here with 255 slots.
    ASSERT_EQ(pool->capacity, 255u);
    // Even a removal that finds nothing runs the shrink check first, so the capacity can be tested
    // without changing the count.
    EXPECT_EQ(jPoolRemoveLabel(pool, "absent", 6, NULL), nullptr);
    EXPECT_EQ(pool->capacity, c.capacityAfterRemoval);
    for (int i = 0; i < c.stored; ++i) ASSERT_EQ(Lookup(pool, "k" + std::to_string(i)), i + 1);
    jPoolClose(pool);
  }
  Pool *small = Open();
  Insert(small, "a", 1);
  jPoolDeleteLabel(small, "a", 1);
  EXPECT_EQ(small->capacity, 127u) << "127 slots never shrink";
  jPoolClose(small);
}

TEST_F(PoolTest, LabelsAreBytesOfExplicitLength) {
  Pool *pool = Open();
  // Neither array is treated as a C string: "ab" and "ab" followed by a zero byte must be two
  // different labels.
  const char two[] = {'a', 'b'};
  const char three[] = {'a', 'b', '\0'};
  ASSERT_TRUE(Insert(pool, std::string(two, 2), 2));
  ASSERT_TRUE(Insert(pool, std::string(three, 3), 3));
  EXPECT_EQ(jPoolGetNum(pool), 2);
  EXPECT_EQ(N(jPoolLookupLabel(pool, two, 2, NULL)), 2);
  EXPECT_EQ(N(jPoolLookupLabel(pool, three, 3, NULL)), 3);
  EXPECT_EQ(jPoolLookupLabel(pool, two, 0, NULL), nullptr);
  EXPECT_EQ(jPoolLookupLabel(pool, NULL, 2, NULL), nullptr);
  EXPECT_EQ(jPoolHasLabel(pool, two, 2), 1);
  EXPECT_EQ(jPoolHasLabel(pool, "zz", 2), 0);
  // A refused insertion must not take the label. These point at a local array, which FreeLabel
  // could not release.
  EXPECT_EQ(jPoolInsertLabel(pool, const_cast<char *>(two), 0, V(1), 0), 0);
  EXPECT_EQ(jPoolInsertLabel(pool, const_cast<char *>(two), 2, NULL, 0), 0);
  EXPECT_EQ(jPoolInsertLabel(NULL, const_cast<char *>(two), 2, V(1), 0), 0);
  EXPECT_EQ(jPoolGetNum(NULL), -1);
  EXPECT_EQ(jPoolIsEmpty(pool), 0);
  jPoolClose(pool);
  EXPECT_EQ(gLabelsFreed, 2);
}

TEST_F(PoolTest, ReplacingFreesOldLabelAndValueOnce) {
  Pool *pool = Open();
  // Unlike the dictionary, which keeps its stored key, the pool frees the old label along with the
  // old value and keeps the new one.
  Insert(pool, "key", 1, 10);
  ASSERT_TRUE(Insert(pool, "key", 2, 20));
  EXPECT_EQ(gLabelsFreed, 1);
  EXPECT_EQ(gFreed, (std::vector<Freed>{{1, 10}}));
  EXPECT_EQ(jPoolGetNum(pool), 1);
  uint32_t tag = 0;
  EXPECT_EQ(N(jPoolLookupLabel(pool, "key", 3, &tag)), 2);
  EXPECT_EQ(tag, 20u);

  // The very label and value stored, inserted again, stay stored.
  Coll *labels = jPoolEnumLabels(pool);
  // The pool still owns this label, so the pointer stays good after the listing is closed.
  void *stored = jCollGetHead(labels, NULL);
  jCollClose(labels);
  // Freeing the "old" label or value here would release what the pool goes on using, so only the
  // tag may change.
  EXPECT_EQ(jPoolInsertLabel(pool, stored, 3, V(2), 21), 1);
  EXPECT_EQ(gLabelsFreed, 1);
  EXPECT_EQ(gFreed.size(), 1u);
  EXPECT_EQ(N(jPoolLookupLabel(pool, "key", 3, &tag)), 2);
  EXPECT_EQ(tag, 21u);
  jPoolClose(pool);
  EXPECT_EQ(gLabelsFreed, 2);
}

TEST_F(PoolTest, ProbingPassesDeletedEntriesAndWraps) {
  Pool *pool = Open();
  // Slot 126 is the last of 127. The first label takes it, and the second collides there and moves
  // on to slot 0.
  std::vector<std::string> same = LabelsAtHome(126, 127, 2);
  Insert(pool, same[0], 1);
  Insert(pool, same[1], 2);
  EXPECT_EQ(Labels(pool), (std::vector<std::string>{same[1], same[0]})) << "the second wrapped to slot 0";
  EXPECT_EQ(pool->slots[0]->length, static_cast<int32_t>(same[1].size()));

  // Deleting the first leaves a deleted entry at slot 126; inserting the
  // second again finds it beyond and replaces it.
  EXPECT_EQ(jPoolDeleteLabel(pool, same[0].data(), static_cast<int>(same[0].size())), 1);
  // The search must go past the deleted entry before settling on it. Stopping at slot 126 would
  // store the label a second time and make the count 2.
  ASSERT_TRUE(Insert(pool, same[1], 3));
  EXPECT_EQ(jPoolGetNum(pool), 1);
  EXPECT_EQ(Lookup(pool, same[1]), 3);
  // A length of -1 marks a deleted entry. It stays in its slot because the replacement took place
  // at slot 0.
  EXPECT_EQ(pool->slots[126]->length, -1);

  // A new label of that home reuses the deleted entry.
  std::vector<std::string> third = LabelsAtHome(126, 127, 3);
  // The list starts with the two labels used above, so the third is the new one. Its search passes
  // the full slot 0, ends without a match and goes back to the deleted entry.
  ASSERT_TRUE(Insert(pool, third[2], 4));
  EXPECT_EQ(pool->slots[126]->length, static_cast<int32_t>(third[2].size()));
  EXPECT_EQ(Labels(pool), (std::vector<std::string>{same[1], third[2]}));
  jPoolClose(pool);
}

TEST_F(PoolTest, ClearKeepsDeletedEntriesOfAnEmptyPoolAndCloseFreesThem) {
  Pool *pool = Open();
  Insert(pool, "a", 1);
  Insert(pool, "b", 2);
  jPoolDeleteLabel(pool, "a", 1);
  jPoolDeleteLabel(pool, "b", 1);
  ASSERT_EQ(jPoolGetNum(pool), 0);
  jPoolClear(pool);
  // Counts occupied slots, deleted entries included, which jPoolGetNum leaves out.
  int entries = 0;
  for (uint32_t i = 0; i < pool->capacity; ++i) entries += pool->slots[i] != NULL;
  EXPECT_EQ(entries, 2) << "a clear of an empty pool touches nothing";
  jPoolClose(pool);  // the fixture sees the two deleted entries freed

  Pool *full = Open();
  Insert(full, "a", 1, 1);
  Insert(full, "b", 2, 2);
  Insert(full, "c", 3, 3);
  jPoolDeleteLabel(full, "b", 1);
  gFreed.clear();
  gLabelsFreed = 0;
  jPoolClear(full);
  // The value and label of "b" were freed by the deletion, before the counters were reset, so only
  // "a" and "c" are reported.
  EXPECT_EQ(gFreed.size(), 2u);
  EXPECT_EQ(gLabelsFreed, 2);
  // With labels stored, a clear empties every slot, the deleted entry of "b" included, and keeps
  // the capacity.
  for (uint32_t i = 0; i < full->capacity; ++i) ASSERT_EQ(full->slots[i], nullptr);
  EXPECT_EQ(full->capacity, 127u);
  EXPECT_TRUE(Insert(full, "d", 4));
  jPoolClose(full);
}

TEST_F(PoolTest, ForeachAndEnumFollowSlotOrder) {
  Pool *pool = Open();
  // Each value is its tag plus 1, which lets the listing of values be checked against its tags
  // below.
  for (int i = 0; i < 30; ++i) Insert(pool, "k" + std::to_string(i), i + 1, static_cast<uint32_t>(i));
  std::vector<std::string> labels = Labels(pool);
  ASSERT_EQ(labels.size(), 30u);
  std::vector<std::string> slotOrder;
  for (uint32_t i = 0; i < pool->capacity; ++i) {
    const PoolEntry *e = pool->slots[i];
    // Leaves out deleted entries, whose length is -1.
    if (e && e->length > 0) slotOrder.push_back(std::string(static_cast<char *>(e->label), e->length));
  }
  EXPECT_EQ(labels, slotOrder);
  std::vector<std::string> visited;
  jPoolForeach(pool, [](void *label, int length, void *, uint32_t, void *user) {
    static_cast<std::vector<std::string> *>(user)->push_back(std::string(static_cast<char *>(label), length));
  }, &visited);
  EXPECT_EQ(visited, labels);
  Coll *values = jPoolEnumValues(pool);
  uint32_t tag = 0;
  intptr_t first = N(jCollGetValue(values, 0, &tag));
  // Both listings walk the slots in the same order, so index 0 names the same entry in each.
  EXPECT_EQ(Lookup(pool, labels[0]), first);
  EXPECT_EQ(static_cast<intptr_t>(tag) + 1, first);
  jCollClose(values);
  jPoolClose(pool);
  Pool *empty = Open();
  EXPECT_EQ(jPoolEnumLabels(empty), nullptr);
  EXPECT_EQ(jPoolEnumValues(empty), nullptr);
  jPoolClose(empty);
}

// The copy comes from NewLabel, so the FreeLabel callback can release it like any other label.
void *CopyLabel(void *label, int length, void *) {
  return NewLabel(std::string(static_cast<char *>(label), length));
}

TEST_F(PoolTest, Duplicate) {
  Pool *source = Open();
  for (int i = 0; i < 100; ++i) Insert(source, "k" + std::to_string(i), i + 1, static_cast<uint32_t>(i));
  int budget = 1000;
  Pool *dup = jPoolDuplicate(source, CopyLabel, CopyWithBudget, &budget);
  ASSERT_NE(dup, nullptr);
  EXPECT_EQ(dup->capacity, source->capacity);
  EXPECT_EQ(jPoolGetNum(dup), 100);
  // Equal slot order depends on equal capacity, since a label's home slot is its hash modulo the
  // capacity.
  EXPECT_EQ(Labels(dup), Labels(source));
  EXPECT_EQ(Lookup(dup, "k42"), 1043);
  jPoolClose(dup);
  EXPECT_EQ(gLabelsFreed, 100);

  // A value copy that fails: the pool is refused and no copied label is lost.
  gLabelsFreed = 0;
  gFreed.clear();
  budget = 10;
  EXPECT_EQ(jPoolDuplicate(source, CopyLabel, CopyWithBudget, &budget), nullptr);
  // A label is copied before its value. With a budget of 10 the eleventh label already exists when
  // its value fails, so 11 labels but only 10 values are freed.
  EXPECT_EQ(gLabelsFreed, 11);
  EXPECT_EQ(gFreed.size(), 10u);
  EXPECT_EQ(jPoolDuplicate(source, NULL, CopyWithBudget, &budget), nullptr);
  Pool *empty = Open();
  EXPECT_EQ(jPoolDuplicate(empty, CopyLabel, CopyWithBudget, &budget), nullptr);
  jPoolClose(empty);
  jPoolClose(source);
  gFreed.clear();
}

// Random insertions, replacements and removals against std::map, with the
// capacity following the thresholds: grow before an insertion when
// 10 x count >= 7 x capacity, shrink before a removal when
// 10 x count <= 2 x capacity and capacity >= 128.
TEST_F(PoolTest, RandomRunsFollowTheThresholds) {
  std::mt19937 rng(7);
  Pool *pool = Open();
  std::map<std::string, intptr_t> model;
  // Follows the expected capacity next to the model, starting from the size of a new pool.
  uint32_t capacity = 127;
  for (int step = 0; step < 20000; ++step) {
    // Phases of growth and of shrinking.
    bool growing = (step / 2500) % 2 == 0;
    std::string label = "p" + std::to_string(rng() % 1500);
    if (rng() % 100 < (growing ? 75u : 25u)) {
      // The model still has its old size here. The check runs even if the label turns out to be a
      // replacement that adds nothing.
      if (10ull * model.size() >= 7ull * capacity) capacity = capacity * 2 + 1;
      ASSERT_TRUE(Insert(pool, label, step + 1));
      model[label] = step + 1;
    } else {
      // Undoes one growth step: 255 becomes 256 / 2 - 1 = 127.
      if (10ull * model.size() <= 2ull * capacity && capacity >= 128) capacity = (capacity + 1) / 2 - 1;
      intptr_t got = N(jPoolRemoveLabel(pool, label.data(), static_cast<int>(label.size()), NULL));
      auto found = model.find(label);
      // Stored values are step + 1 and so never 0, which keeps 0 free for an absent label.
      ASSERT_EQ(got, found == model.end() ? 0 : found->second) << label;
      if (found != model.end()) model.erase(found);
    }
    ASSERT_EQ(pool->capacity, capacity) << "step " << step;
    ASSERT_EQ(jPoolGetNum(pool), static_cast<int>(model.size()));
    // Looking up the whole model at every step would be slow, so it is done every 500 steps.
    if (step % 500 == 0) {
      for (const auto &entry : model) ASSERT_EQ(Lookup(pool, entry.first), entry.second) << entry.first;
    }
  }
  jPoolClose(pool);
  gFreed.clear();
}

}  // namespace
