// Element lists: the chain and the index array must agree after every
// operation, elements keep their identifiers and data words, and the
// allocation counters of Base come back to where they were.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "base.h"
#include "chainel.h"
#include "suite_testing.h"

namespace {

// Checks the chain against the index and, when given, against a model of
// the expected order.
::testing::AssertionResult ChainAgrees(const ChainelList *list,
                                       const std::vector<ExtElem *> *model = nullptr) {
  if (!list) return ::testing::AssertionFailure() << "no list";
  // These bounds come first because the loops below read index slots up to capacity.
  if (list->count < 0 || list->count > list->capacity || !list->index)
    return ::testing::AssertionFailure()
           << "count " << list->count << ", capacity " << list->capacity;
  // Equal sizes are settled here so that (*model)[i] stays in range during the walk.
  if (model && (size_t)list->count != model->size())
    return ::testing::AssertionFailure()
           << "count " << list->count << ", model " << model->size();
  const ExtElem *elem = list->first;
  const ExtElem *prev = nullptr;
  // The walk is bounded by count, not by a NULL link, so a chain tied into a loop ends in a
  // failure instead of hanging the test.
  for (int i = 0; i < list->count; ++i) {
    if (!elem) return ::testing::AssertionFailure() << "chain ends at " << i;
    if (elem != list->index[i]) return ::testing::AssertionFailure() << "slot " << i;
    if (elem->prev != prev) return ::testing::AssertionFailure() << "prev of " << i;
    if (model && elem != (*model)[i]) return ::testing::AssertionFailure() << "order at " << i;
    prev = elem;
    elem = elem->next;
  }
  // After count steps the next link must be NULL; anything else means the chain is longer than the
  // index.
  if (elem) return ::testing::AssertionFailure() << "chain runs past the count";
  // prev is now the final element visited, or NULL for an empty list, so this also demands a NULL
  // last when there are no elements.
  if (list->last != prev) return ::testing::AssertionFailure() << "last";
  for (int i = list->count; i < list->capacity; ++i)
    if (list->index[i]) return ::testing::AssertionFailure() << "slot " << i << " not NULL";
  return ::testing::AssertionSuccess();
}

// The caller owns the element until a list takes it. A failed creation is recorded as a test
// failure and NULL is returned, so the caller carries on.
ExtElem *NewElem(intptr_t data) {
  ExtElem *elem = jExtElemCreate();
  EXPECT_NE(elem, nullptr);
  if (elem) jExtElemSetData(elem, data);
  return elem;
}

// The narrowing to int is harmless for the small data words these tests use; it would not do for
// pointers, which go through CompareByRecord.
int CompareByNumber(intptr_t a, intptr_t b, intptr_t) { return (int)(a - b); }
int CompareNever(intptr_t, intptr_t, intptr_t) { return 0; }
// Data words are pointers to records holding the key.
int CompareByRecord(intptr_t a, intptr_t b, intptr_t) {
  return *(const int *)a - *(const int *)b;
}

// Every test leaves the live-block counter of Base as it found it.
class Chainel : public MemLeakCheck {
 protected:

  // A list of n elements with data words 0, 1, 2, ...
  ChainelList *ListOf(int n, std::vector<ExtElem *> *model) {
    // An append returns the new count, hence i + 1. The data word equals the starting position,
    // which later tests use to recognise an element after it has moved. The caller closes the
    // list; model may be NULL when the order does not matter.
    ChainelList *list = jChainelOpen();
    EXPECT_NE(list, nullptr);
    for (int i = 0; i < n; ++i) {
      ExtElem *e = NewElem(i);
      EXPECT_EQ(jChainelAppendElem(list, e), i + 1);
      if (model) model->push_back(e);
    }
    return list;
  }
};

TEST_F(Chainel, OpenGivesAnEmptyListOfHundredSlots) {
  ChainelList *list = jChainelOpen();
  ASSERT_NE(list, nullptr);
  // This is CHAINEL_INITIAL_CAPACITY; the growth tests below count on it.
  EXPECT_EQ(list->capacity, 100);
  EXPECT_EQ(jChainelGetNum(list), 0);
  EXPECT_EQ(jChainelIsEmpty(list), 1);
  EXPECT_EQ(jChainelGetFirst(list), nullptr);
  EXPECT_EQ(jChainelGetLast(list), nullptr);
  EXPECT_EQ(jChainelGetElem(list, 0), nullptr);
  EXPECT_TRUE(ChainAgrees(list));
  jChainelClose(list);
}

// The list and the element are both real, so each call fails on its one NULL argument or on the
// empty list, and the end of the test can show that neither was changed.
TEST_F(Chainel, NullArgumentsFail) {
  ChainelList *list = jChainelOpen();
  ExtElem *elem = NewElem(5);
  EXPECT_EQ(jChainelGetNum(nullptr), -1);
  // NULL is not reported as empty: the flag is 1 only for a list that exists and has no elements.
  EXPECT_EQ(jChainelIsEmpty(nullptr), 0);
  EXPECT_EQ(jChainelAppendElem(nullptr, elem), -1);
  EXPECT_EQ(jChainelAppendElem(list, nullptr), -1);
  EXPECT_EQ(jChainelInsertElem(nullptr, 0, elem), -1);
  EXPECT_EQ(jChainelInsertElem(list, 0, nullptr), -1);
  EXPECT_EQ(jChainelRemoveElem(nullptr, 0), nullptr);
  EXPECT_EQ(jChainelRemoveElem(list, 0), nullptr) << "empty list";
  EXPECT_EQ(jChainelDetachElem(nullptr, elem->id), -1);
  EXPECT_EQ(jChainelDetachElem(list, nullptr), -1);
  EXPECT_EQ(jChainelDeleteElem(nullptr, 0), -1);
  EXPECT_EQ(jChainelDeleteElem(list, 0), -1);
  EXPECT_EQ(jChainelGetElem(nullptr, 0), nullptr);
  EXPECT_EQ(jChainelGetFirst(nullptr), nullptr);
  EXPECT_EQ(jChainelGetLast(nullptr), nullptr);
  EXPECT_EQ(jChainelIndexOf(nullptr, elem->id), -1);
  EXPECT_EQ(jChainelIndexOf(list, nullptr), -1);
  EXPECT_EQ(jChainelSort(nullptr, CompareByNumber, 0), 0);
  // The comparison is tested before the shortcut for short lists, so even an empty list gives 0
  // here and not 1.
  EXPECT_EQ(jChainelSort(list, nullptr, 0), 0);
  EXPECT_EQ(jExtElemSetData(nullptr, 1), 0);
  EXPECT_EQ(jExtElemGetData(nullptr), 0);
  EXPECT_EQ(jExtElemGetPrev(nullptr), nullptr);
  EXPECT_EQ(jExtElemGetNext(nullptr), nullptr);
  jChainelClear(nullptr);
  jChainelClose(nullptr);
  jExtElemDestroy(nullptr);
  EXPECT_EQ(jExtElemGetData(elem), 5) << "nothing above touched the element";
  EXPECT_TRUE(ChainAgrees(list));
  // Every append and insert above was refused, so the element still belongs to the test.
  jExtElemDestroy(elem);
  jChainelClose(list);
}

TEST_F(Chainel, IdentifierIsLowercaseUuidTextAndUnique) {
  std::set<std::string> seen;
  std::vector<ExtElem *> made;
  for (int i = 0; i < 1000; ++i) {
    ExtElem *e = jExtElemCreate();
    ASSERT_NE(e, nullptr);
    made.push_back(e);
    // The id is the first field, which is what lets an element pointer stand in for its id text.
    EXPECT_EQ((const void *)e, (const void *)e->id);
    EXPECT_EQ(e->prev, nullptr);
    EXPECT_EQ(e->next, nullptr);
    EXPECT_EQ(e->data, 0);
    // The text fills slots 0 to 35 and its NUL slot 36. Slot 37 is the spare one, still zero from
    // the zero-filled allocation.
    ASSERT_EQ(e->id[36], '\0');
    ASSERT_EQ(e->id[37], '\0');
    std::string id(e->id);
    ASSERT_EQ(id.size(), 36u) << id;
    for (size_t k = 0; k < id.size(); ++k) {
      // UUID text is grouped 8-4-4-4-12, which puts the hyphens at 8, 13, 18 and 23.
      bool hyphen = k == 8 || k == 13 || k == 18 || k == 23;
      if (hyphen)
        ASSERT_EQ(id[k], '-') << id;
      else
        ASSERT_TRUE((id[k] >= '0' && id[k] <= '9') || (id[k] >= 'a' && id[k] <= 'f')) << id;
    }
    // insert reports false in second when the id was already in the set.
    EXPECT_TRUE(seen.insert(id).second) << "repeated " << id;
  }
  for (ExtElem *e : made) jExtElemDestroy(e);
}

TEST_F(Chainel, DataWordHoldsWholePointers) {
  ExtElem *elem = NewElem(0);
  int record = 0;
  // The extremes would come back changed if the word were cut to 32 bits anywhere in a 64-bit
  // build.
  const intptr_t words[] = {(intptr_t)&record, INTPTR_MAX, INTPTR_MIN, -1, 0};
  for (intptr_t word : words) {
    SCOPED_TRACE(word);
    EXPECT_EQ(jExtElemSetData(elem, word), 1);
    EXPECT_EQ(jExtElemGetData(elem), word);
  }
  jExtElemDestroy(elem);
}

// Equality is a matter of text, not of address: a copy matches its source, and two empty texts
// match although no element has such an id. A NULL on either side gives 0, even when both are
// NULL.
TEST_F(Chainel, IsEqualComparesIdTexts) {
  ExtElem *a = NewElem(0), *b = NewElem(0);
  std::string copyOfA(a->id);
  struct Case {
    const char *x, *y;
    int expected;
  } cases[] = {
      {a->id, a->id, 1},
      {a->id, copyOfA.c_str(), 1},
      {(const char *)a, copyOfA.c_str(), 1},
      {a->id, b->id, 0},
      {a->id, nullptr, 0},
      {nullptr, a->id, 0},
      {nullptr, nullptr, 0},
      {"", "", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.x ? c.x : "(null)") + " / " + (c.y ? c.y : "(null)"));
    EXPECT_EQ(jExtElemIsEqual(c.x, c.y), c.expected);
  }
  jExtElemDestroy(a);
  jExtElemDestroy(b);
}

TEST_F(Chainel, InsertAtEachPosition) {
  // With three elements, positions 0 to 3 are valid and 3 equals the count, so it appends. -1, 4
  // and INT_MAX must be refused.
  struct Case {
    int position;
    int expectedCount;     // -1: refused
    int expectedPosition;  // where the new element lands
  } cases[] = {
      {-1, -1, -1}, {0, 4, 0}, {1, 4, 1}, {2, 4, 2}, {3, 4, 3}, {4, -1, -1}, {INT_MAX, -1, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.position);
    std::vector<ExtElem *> model;
    ChainelList *list = ListOf(3, &model);
    ExtElem *elem = NewElem(99);
    EXPECT_EQ(jChainelInsertElem(list, c.position, elem), c.expectedCount);
    // A refused element must come back unlinked, because the test still owns it; with a neighbour
    // set, jExtElemDestroy would leave it alone and the leak check would fail.
    if (c.expectedCount < 0) {
      EXPECT_EQ(elem->prev, nullptr);
      EXPECT_EQ(elem->next, nullptr);
      jExtElemDestroy(elem);
    } else {
      model.insert(model.begin() + c.expectedPosition, elem);
      EXPECT_EQ(jChainelGetElem(list, c.expectedPosition), elem);
      EXPECT_EQ(jChainelIndexOf(list, elem->id), c.expectedPosition);
    }
    // For a refused position the model was not touched, so this also proves that the list stayed
    // as it was.
    EXPECT_TRUE(ChainAgrees(list, &model));
    jChainelClose(list);
  }
}

TEST_F(Chainel, RemoveAtEachPosition) {
  // Unlike an insert, a removal at the count itself is out of range: position 3 of three elements
  // fails, as does 0 on an empty list.
  struct Case {
    int listSize, position;
    bool removed;
  } cases[] = {
      {1, 0, true},  {3, 0, true},  {3, 1, true},   {3, 2, true},
      {3, -1, false}, {3, 3, false}, {0, 0, false}, {3, INT_MIN, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.listSize << " elements, position " << c.position);
    std::vector<ExtElem *> model;
    ChainelList *list = ListOf(c.listSize, &model);
    ExtElem *elem = jChainelRemoveElem(list, c.position);
    if (!c.removed) {
      EXPECT_EQ(elem, nullptr);
    } else {
      // ASSERT rather than EXPECT, since the lines below read through elem.
      ASSERT_EQ(elem, model[c.position]);
      model.erase(model.begin() + c.position);
      EXPECT_EQ(elem->prev, nullptr);
      EXPECT_EQ(elem->next, nullptr);
      // ListOf numbered the elements, so the word still tells the position it was taken from.
      EXPECT_EQ(jExtElemGetData(elem), c.position) << "the data word stays";
      EXPECT_EQ(jChainelIndexOf(list, elem->id), -1);
      jExtElemDestroy(elem);
    }
    EXPECT_TRUE(ChainAgrees(list, &model));
    EXPECT_EQ(jChainelIsEmpty(list), model.empty() ? 1 : 0);
    jChainelClose(list);
  }
}

TEST_F(Chainel, DetachByElementOrByCopyOfItsId) {
  // Both forms of id take the same path through jChainelIndexOf; the copy shows that the lookup
  // goes by text and not by address.
  for (bool byCopy : {false, true}) {
    SCOPED_TRACE(byCopy ? "copy of the id" : "element pointer");
    std::vector<ExtElem *> model;
    ChainelList *list = ListOf(4, &model);
    ExtElem *target = model[2];
    std::string idBefore(target->id);
    std::string copy(target->id);
    const char *id = byCopy ? copy.c_str() : (const char *)target;
    EXPECT_EQ(jChainelIndexOf(list, id), 2);
    EXPECT_EQ(jChainelDetachElem(list, id), 3);
    model.erase(model.begin() + 2);
    EXPECT_TRUE(ChainAgrees(list, &model));
    // Detaching hands the element back whole: the id and the data word stay, and only the links
    // are cleared.
    EXPECT_EQ(std::string(target->id), idBefore);
    EXPECT_EQ(jExtElemGetData(target), 2);
    EXPECT_EQ(jExtElemGetPrev(target), nullptr);
    EXPECT_EQ(jExtElemGetNext(target), nullptr);
    // In the pointer case id still points into target, so the element may be destroyed only after
    // this call.
    EXPECT_EQ(jChainelDetachElem(list, id), -1) << "already out";
    jExtElemDestroy(target);
    jChainelClose(list);
  }
}

TEST_F(Chainel, UnknownIdMatchesNothing) {
  std::vector<ExtElem *> model;
  ChainelList *list = ListOf(3, &model);
  ExtElem *stranger = NewElem(0);
  // The stranger's id is well formed but belongs to no element of the list; the other two are not
  // UUID texts at all.
  const char *ids[] = {stranger->id, "", "not an id"};
  for (const char *id : ids) {
    SCOPED_TRACE(id);
    EXPECT_EQ(jChainelIndexOf(list, id), -1);
    EXPECT_EQ(jChainelDetachElem(list, id), -1);
    EXPECT_TRUE(ChainAgrees(list, &model));
  }
  jExtElemDestroy(stranger);
  jChainelClose(list);
}

TEST_F(Chainel, DeleteDestroysOnlyTheElement) {
  // The record comes from jMemAlloc as well, so freeing it by mistake would show in the block
  // count.
  int *record = (int *)jMemAlloc(sizeof(int));
  ASSERT_NE(record, nullptr);
  *record = 1234;
  std::vector<ExtElem *> model;
  ChainelList *list = ListOf(2, &model);
  jExtElemSetData(model[1], (intptr_t)record);
  // Taken after the list, its elements and the record exist, so the difference below is due to the
  // delete alone.
  DWORD blocks = jMemGetMemorySize(1);
  EXPECT_EQ(jChainelDeleteElem(list, 1), 1);
  EXPECT_EQ(jMemGetMemorySize(1), blocks - 1) << "one element freed, the record kept";
  EXPECT_EQ(*record, 1234);
  model.pop_back();
  EXPECT_TRUE(ChainAgrees(list, &model));
  EXPECT_EQ(jChainelGetLast(list), model[0]);
  // One element is left, so position 1 now equals the count and is refused.
  EXPECT_EQ(jChainelDeleteElem(list, 1), -1);
  jChainelClose(list);
  jMemFree(record);
}

TEST_F(Chainel, ClearAndCloseLeaveDataTargetsAlone) {
  // More than 100 elements, so the index has grown once and holds 200 slots by the time it is
  // cleared.
  const int n = 150;
  std::vector<int *> records;
  ChainelList *list = ListOf(n, nullptr);
  for (int i = 0; i < n; ++i) {
    records.push_back((int *)jMemAlloc(sizeof(int)));
    *records.back() = i;
    jExtElemSetData(jChainelGetElem(list, i), (intptr_t)records.back());
  }
  DWORD withList = jMemGetMemorySize(1);
  jChainelClear(list);
  // Only the 150 elements go; the records, the index and the list record are still counted.
  EXPECT_EQ(jMemGetMemorySize(1), withList - n);
  EXPECT_EQ(list->capacity, 200) << "clearing keeps the capacity";
  EXPECT_TRUE(ChainAgrees(list));
  EXPECT_EQ(jChainelIsEmpty(list), 1);
  // The cleared list takes elements again; closing frees them, the index
  // and the record, and nothing the data words point to.
  jChainelAppendElem(list, NewElem((intptr_t)records[0]));
  jChainelClose(list);
  // The element appended after the clear was allocated and freed again, so it cancels out. Against
  // the first count, 150 elements, the index and the list record are gone.
  EXPECT_EQ(jMemGetMemorySize(1), withList - n - 2) << "index and record";
  for (int i = 0; i < n; ++i) {
    // The records are read back before being freed, to show that neither call wrote to what the
    // data words point at.
    EXPECT_EQ(*records[i], i);
    jMemFree(records[i]);
  }
}

TEST_F(Chainel, IndexGrowsByDoubling) {
  std::vector<ExtElem *> model;
  // Exactly 100 elements fill the first index without growing it; growth happens on the next
  // append, not when the last slot is taken.
  ChainelList *list = ListOf(100, &model);
  EXPECT_EQ(list->capacity, 100);
  ExtElem *hundredFirst = NewElem(100);
  EXPECT_EQ(jChainelAppendElem(list, hundredFirst), 101);
  model.push_back(hundredFirst);
  EXPECT_EQ(list->capacity, 200);
  EXPECT_EQ(jChainelGetElem(list, 100), hundredFirst);
  EXPECT_TRUE(ChainAgrees(list, &model));
  // Growing through an insert keeps the order too.
  while (model.size() < 200) {
    ExtElem *e = NewElem((intptr_t)model.size());
    model.push_back(e);
    jChainelAppendElem(list, e);
  }
  // The index is full at 200 again, so this insert must grow it and then move all 200 slots up by
  // one.
  ExtElem *front = NewElem(-1);
  EXPECT_EQ(jChainelInsertElem(list, 0, front), 201);
  model.insert(model.begin(), front);
  EXPECT_EQ(list->capacity, 400);
  EXPECT_TRUE(ChainAgrees(list, &model));
  jChainelClose(list);
}

TEST_F(Chainel, ListWithoutSlotsGetsHundred) {
  // A record with no index (capacity 0) grows to 100 slots.
  ChainelList *list = (ChainelList *)jMemAlloc(sizeof(ChainelList));
  // The allocation is zero-filled, so the record reads as an empty list with a NULL index. It
  // comes from jMemAlloc because jChainelClose frees it with jMemFree.
  ASSERT_NE(list, nullptr);
  ExtElem *elem = NewElem(1);
  EXPECT_EQ(jChainelAppendElem(list, elem), 1);
  EXPECT_EQ(list->capacity, 100);
  EXPECT_TRUE(ChainAgrees(list));
  jChainelClose(list);
}

TEST_F(Chainel, IndexTooLargeToGrowLeavesListUnchanged) {
  // A full index whose doubled size no allocation can hold: the growth is
  // refused before anything is touched.
  ExtElem *slots[1] = {nullptr};
  ChainelList huge = {};
  // Doubling 0x20000000 gives 0x40000000, which still fits a count. In bytes that is 0x200000000
  // with 8-byte pointers and 0x100000000 with 4-byte ones, both above MAXDWORD, so the byte limit
  // is what refuses it.
  huge.count = huge.capacity = 0x20000000;
  // One slot stands in for the whole index. This works only because growth is refused before a
  // slot is read or moved; if the order in jChainelInsertElem changed, the second call below would
  // run past the array.
  huge.index = slots;
  const ChainelList before = huge;
  ExtElem *elem = NewElem(0);
  EXPECT_EQ(jChainelAppendElem(&huge, elem), -1);
  EXPECT_EQ(jChainelInsertElem(&huge, 0, elem), -1);
  EXPECT_EQ(0, memcmp(&huge, &before, sizeof huge));
  EXPECT_EQ(slots[0], nullptr);
  EXPECT_EQ(elem->prev, nullptr);
  EXPECT_EQ(elem->next, nullptr);
  // huge lives on the stack and must not be closed; the element is the only allocation to give
  // back.
  jExtElemDestroy(elem);
}

TEST_F(Chainel, LinkedElementIsRefused) {
  std::vector<ExtElem *> model, otherModel;
  ChainelList *list = ListOf(3, &model);
  ChainelList *single = ListOf(1, &otherModel);
  ChainelList *other = ListOf(0, nullptr);
  struct Case {
    const char *name;
    ChainelList *target;
    ExtElem *elem;
    // False for an element that is alone in its list, which only the list's own first pointer
    // gives away.
    bool hasNeighbour;
  } cases[] = {
      {"own first", list, model[0], true},
      {"own middle", list, model[1], true},
      {"own last", list, model[2], true},
      {"another list's middle", other, model[1], true},
      {"own only element", single, otherModel[0], false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(jChainelAppendElem(c.target, c.elem), -1);
    EXPECT_EQ(jChainelInsertElem(c.target, 0, c.elem), -1);
    // jExtElemDestroy sees no list and judges by the neighbours alone, so it would really free a
    // list's only element; that case is left out.
    if (c.hasNeighbour) jExtElemDestroy(c.elem);  // still in its list: left alone
    EXPECT_TRUE(ChainAgrees(list, &model));
    EXPECT_TRUE(ChainAgrees(single, &otherModel));
    // The refused append must not have linked anything into the target either; other has to be
    // empty still.
    EXPECT_TRUE(ChainAgrees(other));
  }
  jChainelClose(list);
  jChainelClose(single);
  jChainelClose(other);
}

TEST_F(Chainel, SortTrivialLists) {
  // Below two elements the sort answers 1 without calling the comparison.
  for (int n : {0, 1}) {
    SCOPED_TRACE(n);
    std::vector<ExtElem *> model;
    ChainelList *list = ListOf(n, &model);
    EXPECT_EQ(jChainelSort(list, CompareByNumber, 0), 1);
    EXPECT_TRUE(ChainAgrees(list, &model));
    jChainelClose(list);
  }
}

TEST_F(Chainel, SortWithAllEqualKeepsOrder) {
  // Taking B first on a tie would reorder this list.
  std::vector<ExtElem *> model;
  // An odd length makes the halves uneven (37 splits into 18 and 19), so the merge also meets runs
  // of different lengths.
  ChainelList *list = ListOf(37, &model);
  EXPECT_EQ(jChainelSort(list, CompareNever, 0), 1);
  EXPECT_TRUE(ChainAgrees(list, &model));
  jChainelClose(list);
}

TEST_F(Chainel, SortByNumberIsAscendingAndStable) {
  // 5, 9 and -2 occur twice and 3 three times, so the order among equals is put to the test as
  // well as the order of values.
  const intptr_t words[] = {5, 3, 9, 3, -2, 5, 0, 9, 3, 1, -2};
  const int n = sizeof words / sizeof words[0];
  ChainelList *list = jChainelOpen();
  std::vector<ExtElem *> model;
  for (intptr_t w : words) {
    model.push_back(NewElem(w));
    jChainelAppendElem(list, model.back());
  }
  // The model sorts the element pointers by their data words; being stable, it gives one exact
  // order to compare with, ties included.
  std::stable_sort(model.begin(), model.end(),
                   [](ExtElem *a, ExtElem *b) { return a->data < b->data; });
  EXPECT_EQ(jChainelSort(list, CompareByNumber, 0), 1);
  EXPECT_TRUE(ChainAgrees(list, &model));
  EXPECT_EQ(jChainelGetNum(list), n);
  // Sorting rewrites the slots in place and does not reallocate the index.
  EXPECT_EQ(list->capacity, 100);
  EXPECT_EQ(jChainelGetFirst(list)->data, -2);
  EXPECT_EQ(jChainelGetLast(list)->data, 9);
  jChainelClose(list);
}

TEST_F(Chainel, SortPassesDataWordsAndUserValue) {
  // The comparison gets the data words (pointers to records), A before B in
  // the current order, and the caller's pointer-sized user value.
  struct Seen {
    std::set<intptr_t> words;
    int calls = 0;
  } seen;
  // The records are the array's own entries, so the data words are their addresses and the keys
  // are reached only through CompareByRecord.
  int keys[] = {30, 10, 20};
  std::vector<ExtElem *> model;
  ChainelList *list = jChainelOpen();
  for (int &k : keys) {
    model.push_back(NewElem((intptr_t)&k));
    jChainelAppendElem(list, model.back());
  }
  // The lambda captures nothing, as it must to convert to a plain function pointer; its state
  // travels through the user value.
  auto compare = [](intptr_t a, intptr_t b, intptr_t user) {
    Seen *s = (Seen *)user;
    s->words.insert(a);
    s->words.insert(b);
    ++s->calls;
    return CompareByRecord(a, b, 0);
  };
  EXPECT_EQ(jChainelSort(list, compare, (intptr_t)&seen), 1);
  EXPECT_GT(seen.calls, 0);
  // Each element must take part in at least one comparison, and nothing but the three data words
  // may be passed.
  EXPECT_EQ(seen.words, (std::set<intptr_t>{(intptr_t)&keys[0], (intptr_t)&keys[1],
                                             (intptr_t)&keys[2]}));
  // Keys 30, 10, 20 sort to 10, 20, 30, which are the second, third and first element.
  std::vector<ExtElem *> sorted = {model[1], model[2], model[0]};
  EXPECT_TRUE(ChainAgrees(list, &sorted));
  jChainelClose(list);
}

TEST_F(Chainel, ThrowingComparisonFailsAndKeepsOrder) {
  struct Budget {
    int left;
  };
  auto compare = [](intptr_t a, intptr_t b, intptr_t user) {
    // The budget counts down per call, so a budget of 5 lets four comparisons through and throws
    // on the fifth.
    if (--((Budget *)user)->left == 0) throw std::runtime_error("comparison failed");
    return (int)(a - b);
  };
  // Fifty elements whose data words run down, so sorting reverses them.
  auto descending = [&](std::vector<ExtElem *> *model) {
    ChainelList *list = ListOf(50, model);
    // Replaces the ascending words from ListOf with 49 down to 0; an order left half sorted
    // therefore differs visibly from the model.
    for (int i = 0; i < 50; ++i) jExtElemSetData((*model)[i], 49 - i);
    return list;
  };
  std::vector<ExtElem *> model;
  ChainelList *list = descending(&model);
  // A budget too large to run out turns the first sort into a count of the comparisons.
  Budget counter = {INT_MAX};
  ASSERT_EQ(jChainelSort(list, compare, (intptr_t)&counter), 1);
  // Each call took one off, so the difference is the number of calls. The same input needs the
  // same number again, which makes this value hit the final comparison.
  const int calls = INT_MAX - counter.left;
  jChainelClose(list);

  // Early, in the middle, and on the last comparison of the final merge.
  for (int throwAt : {1, 5, 40, calls}) {
    SCOPED_TRACE(throwAt);
    // The pointers in the model belong to the list closed before, so they are dropped before the
    // next list fills it.
    model.clear();
    list = descending(&model);
    Budget budget = {throwAt};
    EXPECT_EQ(jChainelSort(list, compare, (intptr_t)&budget), 0);
    // The chain has been cut and partly merged when the exception arrives; the links are rebuilt
    // from the index, which still holds the old order.
    EXPECT_TRUE(ChainAgrees(list, &model));
    jChainelClose(list);
  }
}

// Random inserts, removes, detaches, deletes, moves within and between two
// lists, sorts and clears, checked against a vector model after each step.
TEST_F(Chainel, RandomOperationsKeepChainAndIndexInStep) {
  // The fixed seed repeats the same steps on each run of a build, so the step number in a failure
  // message can be reached again.
  std::mt19937 rng(20240611);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int keys[8];
  for (int i = 0; i < 8; ++i) keys[i] = i % 4;  // pairs of equal keys: stability shows
  ChainelList *lists[2] = {jChainelOpen(), jChainelOpen()};
  std::vector<ExtElem *> models[2];
  std::vector<ExtElem *> loose;  // removed elements waiting to be reused
  // Elements share eight records, so many carry equal keys and an unstable sort would soon part
  // from the model.
  auto newData = [&] { return (intptr_t)&keys[pick(0, 7)]; };

  for (int step = 0; step < 6000; ++step) {
    int which = pick(0, 1);
    ChainelList *list = lists[which];
    std::vector<ExtElem *> &model = models[which];
    int n = (int)model.size();
    int op = pick(0, 99);
    SCOPED_TRACE(testing::Message() << "step " << step << ", op " << op << ", list " << which);
    if (op < 25) {  // append a new or loose element
      // With loose elements at hand, about half of the appends reuse the latest one, which checks
      // that a removed element can join either list again.
      ExtElem *e = loose.empty() || pick(0, 1) ? NewElem(newData()) : loose.back();
      // Taking the element off the loose list passes its ownership on; left there, it would be
      // destroyed a second time at the end.
      if (!loose.empty() && e == loose.back()) loose.pop_back();
      ASSERT_EQ(jChainelAppendElem(list, e), n + 1);
      model.push_back(e);
    } else if (op < 45) {  // insert anywhere, sometimes out of range
      int pos = pick(-1, n + 1);
      ExtElem *e = NewElem(newData());
      // Position n is valid and appends, so only -1 and n + 1 are refused.
      int expected = pos < 0 || pos > n ? -1 : n + 1;
      ASSERT_EQ(jChainelInsertElem(list, pos, e), expected);
      if (expected < 0)
        jExtElemDestroy(e);
      else
        model.insert(model.begin() + pos, e);
    } else if (op < 55) {  // remove, keep the element loose
      // Both ends of the range, -1 and n, are invalid for a removal; on an empty list nothing else
      // can be drawn.
      int pos = pick(-1, n);
      ExtElem *e = jChainelRemoveElem(list, pos);
      if (pos < 0 || pos >= n) {
        ASSERT_EQ(e, nullptr);
      } else {
        ASSERT_EQ(e, model[pos]);
        model.erase(model.begin() + pos);
        loose.push_back(e);
      }
    } else if (op < 63) {  // detach by element, by copy, or a loose element's id
      // About one time in four, and whenever the list is empty, the id of a loose element is
      // tried, which must not be found.
      if (n == 0 || pick(0, 3) == 0) {
        if (!loose.empty()) {
          ASSERT_EQ(jChainelDetachElem(list, loose.front()->id), -1);
        }
      } else {
        int pos = pick(0, n - 1);
        ExtElem *e = model[pos];
        std::string copy(e->id);
        ASSERT_EQ(jChainelDetachElem(list, pick(0, 1) ? e->id : copy.c_str()), n - 1);
        // The detached element goes to the loose list below, since it is now owned by the test and
        // not by the list.
        model.erase(model.begin() + pos);
        loose.push_back(e);
      }
    } else if (op < 70) {  // delete
      int pos = pick(-1, n);
      ASSERT_EQ(jChainelDeleteElem(list, pos), pos < 0 || pos >= n ? -1 : n - 1);
      if (pos >= 0 && pos < n) model.erase(model.begin() + pos);
    } else if (op < 80 && n > 0) {  // move within the list
      // After the removal the list holds n - 1 elements, so to may be n - 1 and then appends. An
      // empty list skips both kinds of move and falls through to the sort.
      int from = pick(0, n - 1), to = pick(0, n - 1);
      ExtElem *e = jChainelRemoveElem(list, from);
      ASSERT_EQ(e, model[from]);
      ASSERT_EQ(jChainelInsertElem(list, to, e), n);
      // The model repeats the two steps in the same order, because to is counted after the element
      // has gone.
      model.erase(model.begin() + from);
      model.insert(model.begin() + to, e);
    } else if (op < 88 && n > 0) {  // move to the other list
      int from = pick(0, n - 1);
      ChainelList *dest = lists[1 - which];
      std::vector<ExtElem *> &destModel = models[1 - which];
      int to = pick(0, (int)destModel.size());
      ExtElem *e = model[from];
      // Only an element with a neighbour can be recognised as taken by another list. With n of 1
      // the append would succeed and leave the element in two lists.
      if (n > 1) {
        ASSERT_EQ(jChainelAppendElem(dest, e), -1) << "still in its list";
      }
      ASSERT_EQ(jChainelRemoveElem(list, from), e);
      model.erase(model.begin() + from);
      ASSERT_EQ(jChainelInsertElem(dest, to, e), (int)destModel.size() + 1);
      destModel.insert(destModel.begin() + to, e);
    } else if (op < 97) {  // stable sort by the records' keys
      ASSERT_EQ(jChainelSort(list, CompareByRecord, 0), 1);
      std::stable_sort(model.begin(), model.end(), [](ExtElem *a, ExtElem *b) {
        return *(const int *)a->data < *(const int *)b->data;
      });
    } else if (op == 99) {
      // Draws of 97 and 98 match no branch and leave the lists as they are; only 99 clears, so the
      // lists have time to grow in between.
      jChainelClear(list);
      model.clear();
    }
    // Both lists are checked after each step, since a move changes the two at once and a stray
    // link could damage the one not in use.
    ASSERT_TRUE(ChainAgrees(lists[0], &models[0]));
    ASSERT_TRUE(ChainAgrees(lists[1], &models[1]));
    ASSERT_EQ(jChainelGetNum(list), (int)model.size());
    if (!model.empty()) {
      // One random element is looked up both ways, so that id to position and position to element
      // must agree.
      int pos = pick(0, (int)model.size() - 1);
      ASSERT_EQ(jChainelIndexOf(list, model[pos]->id), pos);
      ASSERT_EQ(jChainelGetElem(list, pos), model[pos]);
    }
  }
  // Loose elements belong to no list and closing the lists would not free them; without this loop
  // the fixture's leak check would fail.
  for (ExtElem *e : loose) jExtElemDestroy(e);
  jChainelClose(lists[0]);
  jChainelClose(lists[1]);
}

}  // namespace
