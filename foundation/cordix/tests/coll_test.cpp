// Collections: positions, iterators, sort/merge/concat, duplicate/extract,
// and randomized runs against a std::vector model, with and without index.
#include <algorithm>
#include <random>
#include "coll_internal.h"
#include "test_support.h"

namespace {

// Checks the collection functions by building small collections of numbers disguised as pointers
// and comparing the results with plain vectors. Make fills a collection, and Values reads it back
// by position, so a comparison covers both order and count. Many tests run the same steps twice,
// first on a plain collection and then on an indexed one, and expect the same outcome. Collections
// made with RecordFree log what they free in gFreed, which shows when ownership ends; loops that
// repeat a test clear that log between rounds. Each test closes what it opened, except collections
// that a merge or concat has consumed.
std::vector<intptr_t> Values(Coll *coll) {
  std::vector<intptr_t> out;
  for (int i = 0; i < jCollGetNum(coll); ++i) out.push_back(N(jCollGetValue(coll, i, NULL)));
  return out;
}

// Each tag is ten times its value, so a freed element appears in gFreed as a pair such as {2, 20}
// and a tag that strayed to another element is noticed.
Coll *Make(const std::vector<intptr_t> &values, int indexed, CordixFreeFunc freeFunc = RecordFree) {
  Coll *coll = jCollOpenEx(freeFunc, indexed);
  for (intptr_t v : values) jCollAppend(coll, V(v), static_cast<uint32_t>(v * 10));
  return coll;
}

// Values compare by v / 10, so 31 and 32 are equal and show stability.
int ByTens(void *a, uint32_t, void *b, uint32_t) {
  // Integer division drops the last digit: 31 and 32 both give 3 and compare as equal, while 20
  // against 31 gives 2 - 3 = -1.
  return static_cast<int>(N(a) / 10 - N(b) / 10);
}

typedef std::vector<intptr_t> List;

class CollTest : public HeapLeakTest {};

TEST_F(CollTest, InsertPositionsAndNullValue) {
  for (int indexed = 0; indexed < 2; ++indexed) {
    SCOPED_TRACE(indexed ? "indexed" : "plain");
    Coll *coll = Make({1, 2, 3}, indexed);
    // NULL is refused as a value, which lets a NULL result from a getter stand for "no such
    // element".
    EXPECT_EQ(jCollAppend(coll, NULL, 0), -1);
    EXPECT_EQ(jCollInsertPos(coll, 1, NULL, 0), -1);
    EXPECT_EQ(Values(coll), (List{1, 2, 3}));
    // Positions outside the list are clamped: -5 puts 100 at the front, and 99 further down puts
    // 10 at the end. The result is the new element count, not the position.
    EXPECT_EQ(jCollInsertPos(coll, -5, V(100), 0), 4);
    EXPECT_EQ(jCollInsertPos(coll, 4, V(9), 0), 5);
    EXPECT_EQ(jCollInsertPos(coll, 99, V(10), 0), 6);
    // The list is 100, 1, 2, 3, 9, 10 at this point, so position 2 puts 5 in front of the 2.
    EXPECT_EQ(jCollInsertPos(coll, 2, V(5), 0), 7);
    EXPECT_EQ(jCollPrepend(coll, V(-1), 7), 8);
    EXPECT_EQ(Values(coll), (List{-1, 100, 1, 5, 2, 3, 9, 10}));
    uint32_t tag = 0;
    EXPECT_EQ(N(jCollGetHead(coll, &tag)), -1);
    EXPECT_EQ(tag, 7u);
    EXPECT_EQ(N(jCollGetTail(coll, NULL)), 10);
    // Reading does not clamp as insertion does: with eight elements, position 8 is already out of
    // range.
    EXPECT_EQ(jCollGetValue(coll, 8, NULL), nullptr);
    EXPECT_EQ(jCollGetValue(coll, -1, NULL), nullptr);
    EXPECT_EQ(jCollIndexOf(coll, V(2)), 4);
    EXPECT_EQ(jCollIndexOf(coll, V(77)), -1);
    jCollClose(coll);
  }
}

// The failure value depends on the result type: -1 for counts and positions, 0 for yes/no results,
// NULL for pointers. Functions without a result must simply return.
TEST_F(CollTest, NullArgumentsFail) {
  int calls = 0;
  EXPECT_EQ(jCollGetNum(NULL), -1);
  EXPECT_EQ(jCollIsEmpty(NULL), 0);
  EXPECT_EQ(jCollGetHead(NULL, NULL), nullptr);
  EXPECT_EQ(jCollGetTail(NULL, NULL), nullptr);
  EXPECT_EQ(jCollIndexOf(NULL, V(1)), -1);
  EXPECT_EQ(jCollAppend(NULL, V(1), 0), -1);
  EXPECT_EQ(jCollPrepend(NULL, V(1), 0), -1);
  EXPECT_EQ(jCollRemoveTail(NULL, NULL), nullptr);
  EXPECT_EQ(jCollDeleteTail(NULL), -1);
  EXPECT_EQ(jCollDeleteHead(NULL), -1);
  EXPECT_EQ(jCollSort(NULL, ByTens), 0);
  EXPECT_EQ(jCollIterInit(NULL, NULL, 0), 0);
  EXPECT_EQ(jCollIterNext(NULL), nullptr);
  EXPECT_EQ(jCollIterValid(NULL), 0);
  jCollForeach(NULL, [](void *, uint32_t, void *) {}, &calls);
  jCollClose(NULL);
  jCollClear(NULL);
  jCollIterClose(NULL);

  Coll *coll = Make({1}, 0);
  EXPECT_EQ(jCollSort(coll, NULL), 0);
  EXPECT_EQ(jCollIndexOf(coll, NULL), -1);
  jCollForeach(coll, NULL, NULL);
  EXPECT_EQ(jCollDuplicate(coll, NULL, NULL), nullptr);
  EXPECT_EQ(jCollExtract(coll, NULL, NULL), nullptr);
  jCollClose(coll);
}

TEST_F(CollTest, RemoveAndDelete) {
  for (int indexed = 0; indexed < 2; ++indexed) {
    SCOPED_TRACE(indexed ? "indexed" : "plain");
    gFreed.clear();
    Coll *coll = Make({1, 2, 3, 4, 5}, indexed);
    uint32_t tag = 0;
    EXPECT_EQ(N(jCollRemovePos(coll, 2, &tag)), 3);
    EXPECT_EQ(tag, 30u);
    EXPECT_EQ(N(jCollRemoveHead(coll, NULL)), 1);
    EXPECT_EQ(N(jCollRemoveTail(coll, NULL)), 5);
    EXPECT_TRUE(gFreed.empty()) << "taking out calls no free callback";
    // Only 2 and 4 are left, so position 2 is one past the end.
    EXPECT_EQ(jCollRemovePos(coll, 2, NULL), nullptr);
    EXPECT_EQ(jCollDeletePos(coll, 5), -1);
    // Deleting returns the number of elements left, so 0 is a success that emptied the list and -1
    // means there was nothing to delete.
    EXPECT_EQ(jCollDeleteHead(coll), 1);
    EXPECT_EQ(gFreed, (std::vector<Freed>{{2, 20}}));
    EXPECT_EQ(jCollDeleteTail(coll), 0);
    EXPECT_EQ(jCollDeleteTail(coll), -1);
    EXPECT_EQ(jCollRemoveHead(coll, NULL), nullptr);
    EXPECT_EQ(jCollIsEmpty(coll), 1);
    jCollClose(coll);
  }
}

TEST_F(CollTest, ClearFreesFromLastToFirst) {
  Coll *coll = Make({1, 2, 3}, 1);
  jCollClear(coll);
  // The order of the log matters here, because callbacks may depend on later elements being freed
  // before earlier ones.
  EXPECT_EQ(gFreed, (std::vector<Freed>{{3, 30}, {2, 20}, {1, 10}}));
  EXPECT_EQ(jCollGetNum(coll), 0);
  EXPECT_EQ(jCollAppend(coll, V(4), 0), 1) << "a cleared collection is usable";
  jCollClose(coll);
}

TEST_F(CollTest, ForeachVisitsInOrder) {
  Coll *coll = Make({4, 5, 6}, 0);
  List seen;
  jCollForeach(coll, [](void *v, uint32_t, void *user) { static_cast<List *>(user)->push_back(N(v)); }, &seen);
  EXPECT_EQ(seen, (List{4, 5, 6}));
  jCollClose(coll);
}

// Ten elements put positions on both sides of the middle, so a plain lookup is tried from either
// end. The indexed collection serves as the reference.
TEST_F(CollTest, PlainLookupWalksFromTheNearerEnd) {
  Coll *plain = Make({}, 0);
  Coll *indexed = Make({}, 1);
  for (int i = 1; i <= 10; ++i) {
    jCollAppend(plain, V(i), 0);
    jCollAppend(indexed, V(i), 0);
  }
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(N(jCollGetValue(plain, i, NULL)), i + 1);
    // Both collections were given the same pointer values, so the pointers can be compared
    // directly.
    EXPECT_EQ(jCollGetValue(plain, i, NULL), jCollGetValue(indexed, i, NULL));
  }
  jCollClose(plain);
  jCollClose(indexed);
}

TEST_F(CollTest, IteratorRunsOffAndStaysOff) {
  Coll *coll = Make({1, 2, 3}, 0);
  CollIter *it = jCollIterOpen(coll, 0);
  int valid = 0;
  for (; jCollIterValid(it); jCollIterNext(it)) ++valid;
  EXPECT_EQ(valid, 3);
  jCollIterNext(it);
  EXPECT_EQ(jCollIterValid(it), 0);
  // Stepping back from beyond the end does not return to the last element; the iterator has to be
  // initialised again.
  jCollIterPrev(it);
  EXPECT_EQ(jCollIterValid(it), 0) << "only Init brings it back";
  EXPECT_EQ(jCollIterGetValue(it, NULL), nullptr);
  // The last argument selects the end to start from: 1 stands on the tail, here 3, and 0 on the
  // head.
  EXPECT_EQ(jCollIterInit(it, coll, 1), 1);
  EXPECT_EQ(N(jCollIterGetValue(it, NULL)), 3);
  // Stepping returns the iterator itself, so calls can be nested: from 3 over 2 to 1, which is
  // position 0.
  jCollIterPrev(jCollIterPrev(it));
  EXPECT_EQ(N(jCollIterGetValue(it, NULL)), 1);
  EXPECT_EQ(it->position, 0);
  jCollIterClose(it);

  CollIter *loose = jCollIterOpen(NULL, 0);
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(jCollIterValid(loose), 0);
  // An iterator without a collection is still returned by a step; NULL comes back only when the
  // iterator itself is NULL.
  EXPECT_EQ(jCollIterNext(loose), loose);
  EXPECT_EQ(jCollIterInsert(loose, V(1), 0), -1);
  jCollIterClose(loose);

  Coll *empty = Make({}, 1);
  CollIter *onEmpty = jCollIterOpen(empty, 1);
  EXPECT_EQ(jCollIterValid(onEmpty), 0);
  jCollIterClose(onEmpty);
  jCollClose(empty);
  jCollClose(coll);
}

TEST_F(CollTest, IteratorInsertRemoveDelete) {
  for (int indexed = 0; indexed < 2; ++indexed) {
    SCOPED_TRACE(indexed ? "indexed" : "plain");
    gFreed.clear();
    Coll *coll = Make({1, 2, 3}, indexed);
    CollIter *it = jCollIterOpen(coll, 0);
    jCollIterNext(it);
    // The iterator stands on 2. The new element goes in front of it and becomes the current one,
    // so the position stays 1 while the value changes to 9.
    EXPECT_EQ(jCollIterInsert(it, V(9), 90), 4);
    EXPECT_EQ(Values(coll), (List{1, 9, 2, 3}));
    EXPECT_EQ(N(jCollIterGetValue(it, NULL)), 9);
    EXPECT_EQ(it->position, 1);
    EXPECT_EQ(jCollIterInsert(it, NULL, 0), -1);

    uint32_t tag = 0;
    EXPECT_EQ(N(jCollIterRemove(it, &tag)), 9);
    EXPECT_EQ(tag, 90u);
    // Removing 9 left the iterator on 2, so this second removal takes 2 without any step in
    // between.
    EXPECT_EQ(N(jCollIterRemove(it, NULL)), 2);
    EXPECT_EQ(N(jCollIterGetValue(it, NULL)), 3) << "stands on the element that followed";
    EXPECT_EQ(it->position, 1);
    EXPECT_EQ(Values(coll), (List{1, 3}));
    // The element 3 is the last one, so deleting it leaves no follower to stand on; the result 1
    // counts the remaining element.
    EXPECT_EQ(jCollIterDelete(it), 1);
    EXPECT_EQ(gFreed, (std::vector<Freed>{{3, 30}}));
    EXPECT_EQ(jCollIterValid(it), 0) << "ran off the end";
    EXPECT_EQ(jCollIterDelete(it), -1);
    jCollIterClose(it);
    jCollClose(coll);
  }
}

TEST_F(CollTest, SortIsStable) {
  // Besides ties, the cases cover an empty list, a single element, reversed input, input in which
  // all elements are equal and must not move, and an odd length with interleaved groups.
  struct Case {
    List input, expected;
  } cases[] = {
      {{31, 10, 32, 20}, {10, 20, 31, 32}},
      {{}, {}},
      {{5}, {5}},
      {{50, 40, 30, 20, 10}, {10, 20, 30, 40, 50}},
      {{11, 12, 13, 14}, {11, 12, 13, 14}},
      {{21, 11, 22, 12, 23, 13, 24}, {11, 12, 13, 21, 22, 23, 24}},
  };
  for (int indexed = 0; indexed < 2; ++indexed) {
    for (const Case &c : cases) {
      SCOPED_TRACE(::testing::PrintToString(c.input) + (indexed ? " indexed" : " plain"));
      Coll *coll = Make(c.input, indexed);
      EXPECT_EQ(jCollSort(coll, ByTens), 1);
      EXPECT_EQ(Values(coll), c.expected);
      List backwards;
      CollIter *it = jCollIterOpen(coll, 1);
      // Each value is put at the front, so a walk from tail to head rebuilds the forward order and
      // can be compared with the same expected list.
      for (; jCollIterValid(it); jCollIterPrev(it)) backwards.insert(backwards.begin(), N(jCollIterGetValue(it, NULL)));
      jCollIterClose(it);
      EXPECT_EQ(backwards, c.expected) << "prev links follow the new order";
      jCollClose(coll);
    }
  }
}

TEST_F(CollTest, MergeKeepsFirstCollectionFirstOnTies) {
  for (int indexed = 0; indexed < 2; ++indexed) {
    SCOPED_TRACE(indexed ? "indexed" : "plain");
    Coll *a = Make({10, 31, 50}, indexed);
    Coll *b = Make({20, 32, 40}, indexed);
    // 31 from a and 32 from b compare as equal, and the one from a has to come first. The result
    // is the first collection itself, not a new one.
    EXPECT_EQ(jCollMerge(a, b, ByTens), a);
    EXPECT_EQ(Values(a), (List{10, 20, 31, 32, 40, 50}));
    EXPECT_EQ(N(jCollGetTail(a, NULL)), 50);
    jCollClose(a);  // b was closed by the merge
  }
}

TEST_F(CollTest, ConcatGrowsIndexByTheDifference) {
  Coll *a = jCollOpenEx(RecordFree, 1);
  Coll *b = jCollOpenEx(RecordFree, 1);
  for (int i = 1; i <= 150; ++i) jCollAppend(a, V(i), 0);
  for (int i = 151; i <= 250; ++i) jCollAppend(b, V(i), 0);
  // The index starts with 100 places and doubles, so 150 elements lead to 200.
  EXPECT_EQ(a->capacity, 200);
  EXPECT_EQ(jCollConcat(a, b), a);
  EXPECT_EQ(jCollGetNum(a), 250);
  // 250 elements do not fit into 200 places, so the index grows by the missing 50 only and is full
  // afterwards. The next append therefore has to grow it again, this time by doubling to 500.
  EXPECT_EQ(a->capacity, 250);
  EXPECT_EQ(N(jCollGetValue(a, 249, NULL)), 250);
  // Position 150 is the seam: the first element that came from b.
  EXPECT_EQ(N(jCollGetValue(a, 150, NULL)), 151);
  EXPECT_EQ(jCollAppend(a, V(251), 0), 251) << "the index grows again from 250";
  EXPECT_EQ(a->capacity, 500);
  // Joining moves the elements to a, so no free callback may run until a is closed.
  EXPECT_TRUE(gFreed.empty());
  jCollClose(a);
}

// A join is refused when either side is empty or NULL, when both are the same collection, or when
// the free callbacks differ, since one collection has a single callback for all its elements. A
// refusal must leave both sides as they were.
TEST_F(CollTest, JoinRefusals) {
  Coll *a = Make({1, 2}, 1);
  Coll *empty = Make({}, 1);
  Coll *other = Make({3}, 1, NULL);
  EXPECT_EQ(jCollConcat(a, empty), nullptr);
  EXPECT_EQ(jCollMerge(a, empty, ByTens), nullptr);
  EXPECT_EQ(jCollConcat(empty, a), nullptr);
  EXPECT_EQ(jCollConcat(a, a), nullptr);
  EXPECT_EQ(jCollConcat(a, other), nullptr) << "free callbacks differ";
  EXPECT_EQ(jCollMerge(a, other, ByTens), nullptr);
  EXPECT_EQ(jCollMerge(a, a, NULL), nullptr);
  EXPECT_EQ(jCollConcat(a, NULL), nullptr);
  EXPECT_EQ(jCollAppend(empty, V(7), 0), 1) << "the refused second stays usable";
  EXPECT_EQ(Values(a), (List{1, 2}));
  EXPECT_EQ(Values(other), (List{3}));
  // With the 7 in it the second collection is accepted and consumed, so only a and other are
  // closed below.
  EXPECT_EQ(jCollConcat(a, empty), a);
  EXPECT_EQ(Values(a), (List{1, 2, 7}));
  jCollClose(a);
  jCollClose(other);
}

TEST_F(CollTest, Duplicate) {
  Coll *source = jCollOpenEx(RecordFree, 1);
  for (int i = 1; i <= 250; ++i) jCollAppend(source, V(i), static_cast<uint32_t>(i));
  int budget = 1000;
  Coll *dup = jCollDuplicate(source, CopyWithBudget, &budget);
  ASSERT_NE(dup, nullptr);
  EXPECT_GE(dup->capacity, source->capacity);
  ASSERT_EQ(jCollGetNum(dup), 250);
  uint32_t tag = 0;
  // The copy callback adds 1000 to the value, which tells copies from originals: 250 becomes 1250,
  // while the tag stays 250.
  EXPECT_EQ(N(jCollGetValue(dup, 249, &tag)), 1250);
  EXPECT_EQ(tag, 250u);
  jCollClose(dup);
  EXPECT_EQ(gFreed.size(), 250u) << "the copy has the source's free callback";

  // A copy that fails: the copies made so far are deleted with the new one.
  gFreed.clear();
  budget = 3;
  EXPECT_EQ(jCollDuplicate(source, CopyWithBudget, &budget), nullptr);
  // The budget allows three copies and the fourth fails. The three are freed from last to first,
  // and the source keeps all its elements.
  EXPECT_EQ(gFreed, (std::vector<Freed>{{1003, 3}, {1002, 2}, {1001, 1}}));
  EXPECT_EQ(jCollGetNum(source), 250);

  Coll *empty = jCollOpen();
  EXPECT_EQ(jCollDuplicate(empty, CopyWithBudget, &budget), nullptr);
  jCollClose(empty);
  gFreed.clear();
  jCollClose(source);
}

// A nonzero result accepts the element, which then moves to the new collection.
int IsEven(void *value, uint32_t, void *) {
  return N(value) % 2 == 0;
}

TEST_F(CollTest, ExtractMovesAcceptedElements) {
  for (int indexed = 0; indexed < 2; ++indexed) {
    SCOPED_TRACE(indexed ? "indexed" : "plain");
    Coll *source = Make({1, 2, 3, 4}, indexed);
    Coll *evens = jCollExtract(source, IsEven, NULL);
    ASSERT_NE(evens, nullptr);
    EXPECT_EQ(Values(evens), (List{2, 4}));
    EXPECT_EQ(Values(source), (List{1, 3}));
    // Reading by position after the extraction shows that the gap left by 2 was closed, also in
    // the index.
    EXPECT_EQ(N(jCollGetValue(source, 1, NULL)), 3);
    // The new collection is indexed exactly when its source is.
    EXPECT_EQ(evens->index != NULL, indexed == 1);
    EXPECT_EQ(jCollAppend(source, V(5), 0), 3);
    EXPECT_EQ(N(jCollGetTail(source, NULL)), 5);

    Coll *none = jCollExtract(source, [](void *, uint32_t, void *) { return 0; }, NULL);
    // Accepting no element still yields a collection, though an empty one; NULL is the answer for
    // an empty source, as checked at the end.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(jCollGetNum(none), 0);
    EXPECT_TRUE(gFreed.empty());
    jCollClose(none);
    jCollClose(evens);
    jCollClose(source);
    // Closing the collections has logged their elements, and the next round again expects an empty
    // log.
    gFreed.clear();
  }
  Coll *empty = jCollOpen();
  EXPECT_EQ(jCollExtract(empty, IsEven, NULL), nullptr);
  jCollClose(empty);
}

// Random insertions and removals against a vector, checking every position,
// the ring in both directions and the index's capacity steps.
TEST_F(CollTest, RandomRunsMatchModel) {
  // The fixed seed repeats the same sequence on every run, so a failing step can be reproduced.
  std::mt19937 rng(1234);
  for (int indexed = 0; indexed < 2; ++indexed) {
    SCOPED_TRACE(indexed ? "indexed" : "plain");
    Coll *coll = jCollOpenEx(RecordFree, indexed);
    List model;
    intptr_t next = 1;
    for (int step = 0; step < 3000; ++step) {
      int op = static_cast<int>(rng() % 6);
      // Ranges from -1 to size + 1, so both ends are overstepped now and then: with 5 elements the
      // positions run from -1 to 6.
      int pos = static_cast<int>(rng() % (model.size() + 3)) - 1;
      // Insertion clamps a position outside the list, so the model has to insert at the clamped
      // place; the other operations must fail there instead.
      int clamped = std::max(0, std::min(pos, static_cast<int>(model.size())));
      bool inRange = pos >= 0 && pos < static_cast<int>(model.size());
      // Half of the operations insert and a third take out, so the list tends to grow and the
      // index passes several capacity steps.
      if (op <= 2) {
        ASSERT_EQ(jCollInsertPos(coll, pos, V(next), 0), static_cast<int>(model.size()) + 1);
        // Values are numbered upwards and never reused, so a mix-up of two elements cannot go
        // unnoticed.
        model.insert(model.begin() + clamped, next++);
      } else if (op == 3) {
        void *got = jCollRemovePos(coll, pos, NULL);
        // A NULL result reads as 0, which no stored value can equal because numbering starts at 1.
        ASSERT_EQ(N(got), inRange ? model[pos] : 0);
        if (inRange) model.erase(model.begin() + pos);
      } else if (op == 4) {
        ASSERT_EQ(jCollDeletePos(coll, pos), inRange ? static_cast<int>(model.size()) - 1 : -1);
        if (inRange) model.erase(model.begin() + pos);
      } else {
        ASSERT_EQ(N(jCollGetValue(coll, pos, NULL)), inRange ? model[pos] : 0);
      }
      // The full comparison reads every position, so it is done only at every hundredth step.
      if (step % 100 == 0) {
        ASSERT_EQ(Values(coll), model) << "step " << step;
        if (indexed) {
          int expected = 100;
          while (expected < static_cast<int>(model.size())) expected *= 2;
          // For 230 elements the steps are 100, 200, 400. The capacity may be higher than that,
          // because the list may have been longer before.
          ASSERT_GE(coll->capacity, expected);
          // Places behind the last element must be NULL, so that removals leave no stale pointers
          // in the index.
          for (int i = static_cast<int>(model.size()); i < coll->capacity; ++i) ASSERT_EQ(coll->index[i], nullptr);
        }
      }
    }
    jCollClose(coll);
    gFreed.clear();
  }
}

TEST(CollExports, CountEntryPointsAreSharedWithPool) {
  // This only finds a DLL that is already loaded, so the test program itself must have brought it
  // in.
  HMODULE cordix = GetModuleHandleA("Cordix.dll");
  ASSERT_NE(cordix, nullptr);
  // Equal addresses mean that one function serves both types, which works only while count lies at
  // the same offset with the same width in both structures.
  EXPECT_EQ(GetProcAddress(cordix, "jCollGetNum"), GetProcAddress(cordix, "jPoolGetNum"));
  EXPECT_EQ(GetProcAddress(cordix, "jCollIsEmpty"), GetProcAddress(cordix, "jPoolIsEmpty"));
}

}  // namespace
