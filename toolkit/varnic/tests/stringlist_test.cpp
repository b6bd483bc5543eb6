// StringList: order, bounds of every index and the copy-out contract.
#include "test_util.h"
#include "varnic_internal.h"
#include <vector>

namespace {

// Fails when a test leaves blocks of jMemAlloc behind.
class StringListTest : public ::testing::Test {
 protected:
  // The block count is taken before the list exists, so the comparison in TearDown covers the
  // list's own blocks as well as those of its entries.
  void SetUp() override {
    live_ = LiveMemBlocks();
    list_ = StringListCreate();
    ASSERT_NE(nullptr, list_);
  }
  void TearDown() override {
    StringListDestroy(list_);
    EXPECT_EQ(live_, LiveMemBlocks());
  }
  // Copies each text, so a result stays valid after later changes to the list. It relies on
  // StringListGetPtr giving no null below the count, since a std::string cannot be built from
  // null.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (int i = 0; i < StringListCount(list_); ++i) out.push_back(StringListGetPtr(list_, i));
    return out;
  }
  DWORD live_ = 0;
  StringList *list_ = nullptr;
};

TEST_F(StringListTest, KeepsOrderThroughInsertReplaceAndRemove) {
  ASSERT_EQ(1, StringListAppend(list_, "b"));
  ASSERT_EQ(1, StringListInsert(list_, 0, "a"));
  ASSERT_EQ(1, StringListAppend(list_, "d"));
  // Index 2 of a, b, d is the place of d, so c goes in front of it.
  ASSERT_EQ(1, StringListInsert(list_, 2, "c"));
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d"}), Texts());
  ASSERT_EQ(1, StringListReplace(list_, 3, "dd"));
  ASSERT_EQ(1, StringListReplace(list_, 0, ""));
  EXPECT_EQ((std::vector<std::string>{"", "b", "c", "dd"}), Texts());
  ASSERT_EQ(1, StringListRemove(list_, 0));
  // With the old head gone the entries are b, c, dd, so index 2 is now the tail. The link checks
  // below thus follow a removal at either end.
  ASSERT_EQ(1, StringListRemove(list_, 2));
  EXPECT_EQ((std::vector<std::string>{"b", "c"}), Texts());
  EXPECT_EQ(list_->head->text, StringListGetPtr(list_, 0));
  EXPECT_STREQ("c", list_->tail->text);
  EXPECT_EQ(nullptr, list_->tail->next);
  EXPECT_EQ(nullptr, list_->head->prev);
}

TEST_F(StringListTest, RefusesBadIndexesAndNullArguments) {
  ASSERT_EQ(1, StringListAppend(list_, "x"));
  char buffer[8];
  // The list holds one entry, so 1 equals the count. Even Insert refuses it; adding at the end is
  // left to Append.
  for (int index : {-1, 1, 5}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(0, StringListInsert(list_, index, "y"));
    EXPECT_EQ(0, StringListReplace(list_, index, "y"));
    EXPECT_EQ(0, StringListRemove(list_, index));
    EXPECT_EQ(nullptr, StringListGetPtr(list_, index));
    EXPECT_EQ(0, StringListGetText(list_, index, buffer, sizeof buffer));
  }
  EXPECT_EQ(0, StringListAppend(list_, NULL));
  EXPECT_EQ(0, StringListAppend(NULL, "y"));
  EXPECT_EQ(0, StringListReplace(list_, 0, NULL));
  EXPECT_EQ(-1, StringListCount(NULL));
  EXPECT_EQ(1, StringListCount(list_));
  StringListDestroy(NULL);
}

TEST_F(StringListTest, GetTextCopiesWholeOrCutsToTheBuffer) {
  ASSERT_EQ(1, StringListAppend(list_, "abc"));
  // Without a buffer the result is the size needed, terminator included: 3 + 1 = 4.
  EXPECT_EQ(4, StringListGetText(list_, 0, NULL, 0));
  char small[3] = {'x', 'x', 'x'};
  EXPECT_EQ(3, StringListGetText(list_, 0, small, 3));
  EXPECT_STREQ("ab", small);
  char big[8];
  memset(big, 'x', sizeof big);
  EXPECT_EQ(4, StringListGetText(list_, 0, big, sizeof big));
  EXPECT_STREQ("abc", big);
  EXPECT_EQ('x', big[4]);
  // A double-byte character is never split by the cut.
  ASSERT_EQ(1, StringListAppend(list_, "a\x82\xA0z"));
  char cut[3] = {'x', 'x', 'x'};
  // Two bytes and a terminator fit, which would take a and the lead byte 82. The half character is
  // dropped, yet the result is still 3.
  EXPECT_EQ(3, StringListGetText(list_, 1, cut, 3));
  EXPECT_STREQ("a", cut);
}

}  // namespace
