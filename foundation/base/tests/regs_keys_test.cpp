// Directories by path, keys, child listing, order, state, deletion and
// copies between stores.
#include <gtest/gtest.h>
#include "base.h"
#include "test_util.h"

namespace {

// A store holding the given lines, closed at the end of the scope.
class Store {
 public:
  // With no argument the store starts empty and at the root. The explicit keyword keeps a list of
  // lines from turning into a store unnoticed.
  explicit Store(const std::vector<std::string> &lines = {}) : s_(StoreWithLines(lines)) {}
  ~Store() { jRegsClose(s_); }
  // Lets a Store be passed straight to the jRegs functions. A temporary such as Store() in a call
  // lives until the whole expression ends, so its handle is still open while the call runs.
  operator HREGS() const { return s_; }
  HREGS operator->() const { return s_; }

 private:
  HREGS s_;
};

// Each case walks one path in a fresh store. An empty name between two backslashes leads back to
// the root, so A, then two backslashes, then B ends at \B. A trailing backslash adds nothing, and
// going up from the root stays there.
TEST(RegsPath, Grammar) {
  struct Case {
    const char *start;  // absolute path made current first ("" for the root)
    const char *path;
    int result;
    // Checked for refused paths too: after a result of 0 the current directory must be the one
    // held before the call.
    const char *current;
  } cases[] = {
      {"", "\\", 1, "\\"},
      {"\\A\\B", "\\", 1, "\\"},
      {"\\A\\B", "..", 1, "\\A"},
      {"\\A", "..", 1, "\\"},
      {"", "..", 1, "\\"},
      {"\\A\\B\\C", "..\\..\\X", 1, "\\A\\X"},
      {"\\A", "..\\X", 1, "\\X"},
      {"\\A", "B\\C", 1, "\\A\\B\\C"},
      {"", "A\\\\B", 1, "\\B"},
      {"\\A", "B\\", 1, "\\A\\B"},
      {"\\A", "", 0, "\\A"},
      {"\\A", "/B", 0, "\\A"},
      {"\\A", "B<", 0, "\\A"},
      {"\\A", "B>C", 0, "\\A"},
      {"\\A", "B=C", 0, "\\A"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.start) + " + " + c.path);
    Store s;
    if (*c.start) {
      ASSERT_EQ(jRegsOpenDirectory(s, c.start), 1);
    }
    EXPECT_EQ(jRegsOpenDirectory(s, c.path), c.result);
    EXPECT_STREQ(s->currentDir, c.current);
  }
  EXPECT_EQ(jRegsOpenDirectory(nullptr, "\\"), 0);
  EXPECT_EQ(jRegsOpenDirectory(Store(), nullptr), 0);
}

// Opening a directory that does not exist writes its two tag lines at once, as the last lines of
// the parent. Here B lands after the key K and before </A>, four spaces deeper than its parent.
TEST(RegsPath, CreatesMissingDirectoriesLast) {
  Store s({"<A>", "    K = 1", "</A>"});
  ASSERT_EQ(jRegsOpenDirectory(s, "\\A\\B"), 1);
  EXPECT_EQ(s->depth, 2);
  EXPECT_EQ(Lines(s), (std::vector<std::string>{"<A>", "    K = 1", "    <B>", "    </B>", "</A>"}));
  jRegsOpenDirectory(s, "\\C");
  EXPECT_EQ(Lines(s).back(), "</C>");
}

TEST(RegsPath, FindsDirectoriesByTextAndIndentation) {
  Store s({"<A>:STATUS = 1", "    <X>", "    </X>", "</A>", "<A>", "    <Y>", "    </Y>", "</A>",
           "        <Z>", "        </Z>"});
  // A state suffix does not hide the name; the first of two blocks is found.
  jRegsOpenDirectory(s, "\\A");
  EXPECT_EQ(s->openLine, 0);
  EXPECT_EQ(s->closeLine, 3);
  // Lines at another indentation are not children of the root.
  jRegsOpenDirectory(s, "\\");
  // Children of the root start at column zero. <Z> has eight leading spaces, so it is not found
  // although the text matches.
  EXPECT_EQ(jRegsGetDirectoryIndex(s, "Z"), -1);
}

TEST(RegsPath, DoubleByteNameWithBackslashTrailByteIsOneName) {
  Store s;
  const char name[] = "\x95\x5c\x8e\xa6";  // two characters, the first with trail byte 0x5C
  // Read byte by byte, the 0x5C would look like a separator and give two names. A depth of 1 shows
  // that the pair was taken as one character.
  ASSERT_EQ(jRegsOpenDirectory(s, name), 1);
  EXPECT_EQ(s->depth, 1);
  EXPECT_EQ(Lines(s)[0], std::string("<") + name + ">");
  // Going down and up again must cut off SUB alone and give back the whole name, trail byte
  // included.
  ASSERT_EQ(jRegsOpenDirectory(s, "SUB"), 1);
  ASSERT_EQ(jRegsOpenDirectory(s, ".."), 1);
  EXPECT_STREQ(s->currentDir, (std::string("\\") + name).c_str());
}

TEST(RegsKeys, SetGetDeleteAndEnumerate) {
  Store s;
  char value[REGS_VALUE_BUFFER];
  jRegsOpenDirectory(s, "\\A\\CHILD");
  jRegsSetKey(s, "INNER", "1");
  jRegsOpenDirectory(s, "\\A");
  // A failed read also empties the buffer, so a value from an earlier call cannot be mistaken for
  // a result.
  EXPECT_EQ(jRegsGetKey(s, "INNER", value), 0) << "keys of children are not found";
  EXPECT_STREQ(value, "");
  EXPECT_EQ(jRegsSetKey(s, "K1", "a = b"), 1);
  EXPECT_EQ(jRegsSetKey(s, "K2", ""), 1);
  EXPECT_EQ(jRegsSetKey(s, "K3", "  spaced  "), 1);
  EXPECT_EQ(Lines(s)[4], "    K1 = a = b") << "a new key goes after the child block";
  struct Get {
    const char *name;
    int found;
    const char *value;
  } gets[] = {{"K1", 1, "a = b"}, {"K2", 1, ""}, {"K3", 1, "  spaced  "}, {"K", 0, ""}, {"K1 ", 0, ""}};
  for (const Get &g : gets) {
    SCOPED_TRACE(g.name);
    EXPECT_EQ(jRegsGetKey(s, g.name, value), g.found);
    EXPECT_STREQ(value, g.value);
  }
  // Without a buffer the call only tells whether the key exists.
  EXPECT_EQ(jRegsGetKey(s, "K1", nullptr), 1);
  // Characters that would break the line format are refused by set and delete alike. Compare
  // deleting MISSING below: a valid name that is simply absent counts as success.
  for (const char *bad : {"A B", "A<", "A>", "A=B", "", "A\r\nB"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(jRegsSetKey(s, bad, "x"), 0);
    EXPECT_EQ(jRegsDeleteKey(s, bad), 0);
  }
  EXPECT_EQ(jRegsSetKey(s, "K4", "two\r\nlines"), 0) << "a line break would split the line";
  // A null buffer asks for the count, from which a caller sizes the slots. INNER belongs to the
  // child and K4 was refused, which leaves three.
  EXPECT_EQ(jRegsEnumKey(s, nullptr), 3);
  char slots[3 * REGS_NAME_SLOT];
  EXPECT_EQ(jRegsEnumKey(s, slots), 3);
  EXPECT_STREQ(slots, "K1");
  EXPECT_STREQ(slots + REGS_NAME_SLOT, "K2");
  EXPECT_STREQ(slots + 2 * REGS_NAME_SLOT, "K3");
  EXPECT_EQ(jRegsDeleteKey(s, "K2"), 1);
  EXPECT_EQ(jRegsDeleteKey(s, "MISSING"), 1);
  EXPECT_EQ(jRegsEnumKey(s, nullptr), 2);
  // The current directory's bounds follow the edits: a new key still lands inside \A.
  jRegsSetKey(s, "K5", "5");
  // closeLine has to move with each line added or removed above it, because new keys are put in
  // just before that line.
  EXPECT_EQ(Lines(s)[s->closeLine], "</A>");
  EXPECT_EQ(Lines(s)[s->closeLine - 1], "    K5 = 5");
}

TEST(RegsKeys, NamesAreCutAt63BytesWithoutSplittingACharacter) {
  // 31 double-byte characters and an ASCII letter in front: 63 bytes; one more character would split.
  std::string name = "X";
  // The loop makes a name of 1 + 32 * 2 = 65 bytes. The cut at 63 keeps the letter and 31 whole
  // characters.
  for (int i = 0; i < 32; ++i) name += "\x82\xa0";
  Store s({"<" + name + ">", "</" + name + ">", name + " = 1"});
  char slots[REGS_NAME_SLOT * 2];
  // The filler shows how far a call writes: the first byte of the second slot must still be # at
  // the end.
  memset(slots, '#', sizeof slots);
  ASSERT_EQ(jRegsEnumDirectory(s, slots), 1);
  EXPECT_EQ(strlen(slots), 63u);
  EXPECT_EQ(std::string(slots), name.substr(0, 63));
  ASSERT_EQ(jRegsEnumKey(s, slots), 1);
  EXPECT_EQ(std::string(slots), name.substr(0, 63));
  EXPECT_EQ(slots[REGS_NAME_SLOT], '#');
}

TEST(RegsChildren, IndexOrderAndMoves) {
  // The key between A and B shows that a move reorders the child blocks only.
  const std::vector<std::string> abc = {"<A>", "</A>", "K = 1", "<B>", "    X = 1", "</B>", "<C>", "</C>"};
  struct Case {
    const char *name;
    // The target position is counted among the children after the move: A to 1 gives BAC. An index
    // past the end means last, so A to 5 gives BCA. A move to the same place succeeds, while a
    // negative index or an unknown name returns 0.
    int index;
    int result;
    const char *order;
  } cases[] = {
      {"C", 0, 1, "CAB"}, {"A", 1, 1, "BAC"}, {"A", 5, 1, "BCA"}, {"B", 1, 1, "ABC"},
      {"C", 2, 1, "ABC"}, {"D", 0, 0, "ABC"}, {"A", -1, 0, "ABC"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " to " + std::to_string(c.index));
    Store s(abc);
    EXPECT_EQ(jRegsSetDirectoryIndex(s, c.name, c.index), c.result);
    std::string order;
    char name[REGS_NAME_SLOT];
    // The index runs over children alone, and the first failing index ends the loop, so order
    // spells the names in sequence.
    for (int i = 0; jRegsGetDirectoryNameByIndex(s, name, i); ++i) order += name;
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(jRegsGetKey(s, "K", name), 1) << "keys keep their place";
    EXPECT_EQ(s->lineCount, (int)abc.size());
  }
  Store s(abc);
  EXPECT_EQ(jRegsGetDirectoryIndex(s, "B"), 1);
  EXPECT_EQ(jRegsGetDirectoryIndex(s, "D"), -1);
  char name[REGS_NAME_SLOT];
  EXPECT_EQ(jRegsGetDirectoryNameByIndex(s, name, 3), 0);
  EXPECT_EQ(jRegsGetDirectoryNameByIndex(s, name, -1), 0);
  EXPECT_EQ(jRegsEnumDirectory(s, nullptr), 3);
  // Moving a child of a nested directory keeps the current directory.
  jRegsOpenDirectory(s, "\\B");
  jRegsOpenDirectory(s, "P");
  // From \B\P this creates Q beside P, as the second child of \B.
  jRegsOpenDirectory(s, "..\\Q");
  // Going up is path syntax, not the name of a child, so it is refused here.
  EXPECT_EQ(jRegsSetDirectoryIndex(s, "..", 0), 0);
  jRegsOpenDirectory(s, "\\B");
  EXPECT_EQ(jRegsSetDirectoryIndex(s, "Q", 0), 1);
  EXPECT_STREQ(s->currentDir, "\\B");
  EXPECT_EQ(jRegsGetDirectoryIndex(s, "Q"), 0);
}

TEST(RegsChildren, State) {
  Store s({"<A>", "</A>"});
  // Setting a state returns the previous one, which is 0 for a directory without a suffix.
  EXPECT_EQ(jRegsSetDirectoryState(s, "\\A", 3), 0);
  EXPECT_EQ(Lines(s)[0], "<A>:STATUS = 3");
  EXPECT_EQ(jRegsGetDirectoryState(s, "\\A"), 3);
  // The state calls open the path they are given and leave it current.
  EXPECT_STREQ(s->currentDir, "\\A");
  EXPECT_EQ(jRegsSetDirectoryState(s, "\\A", 0), 3);
  // State 0 is stored by dropping the suffix, so the tag reads as it did at first.
  EXPECT_EQ(Lines(s)[0], "<A>");
  EXPECT_EQ(jRegsSetDirectoryState(s, "\\", 5), 0) << "the root has no state";
  EXPECT_EQ(jRegsGetDirectoryState(s, "\\"), 0);
}

TEST(RegsChildren, Delete) {
  const std::vector<std::string> lines = {"<A>", "    <B>", "    </B>", "</A>", "<A>", "    K = 2", "</A>", "<C>", "</C>"};
  Store s(lines);
  jRegsOpenDirectory(s, "\\C");
  EXPECT_EQ(jRegsDeleteDirectory(s, "\\MISSING"), 1);
  EXPECT_EQ(Lines(s), lines) << "a missing directory is created and removed again";
  // The delete leaves the parent of the deleted directory current, not \C, which was open before.
  EXPECT_STREQ(s->currentDir, "\\");
  EXPECT_EQ(jRegsDeleteDirectory(s, "\\A"), 1);
  EXPECT_EQ(Lines(s), (std::vector<std::string>{"<A>", "    K = 2", "</A>", "<C>", "</C>"}))
      << "only the first block of two goes";
  EXPECT_EQ(jRegsDeleteDirectory(s, "<"), 0);
  // The root has no tags of its own, so deleting it empties the whole store.
  EXPECT_EQ(jRegsDeleteDirectory(s, "\\"), 1);
  EXPECT_EQ(s->lineCount, 0);

  // A path whose last name cannot be entered does not delete its parent.
  Store t({"<A>", "    K = 1", "</A>"});
  std::string tooLong = "\\A\\" + std::string(1100, 'N');
  EXPECT_EQ(jRegsDeleteDirectory(t, tooLong.c_str()), 0);
  EXPECT_EQ(Lines(t), (std::vector<std::string>{"<A>", "    K = 1", "</A>"}));
}

TEST(RegsCopy, CopiesTheCurrentDirectoryWithItsIndentation) {
  Store src({"<ENV>", "    A = 1", "    <SUB>", "        B = 2", "    </SUB>", "</ENV>", "TOP = 0"});
  Store dst({"<X>", "    <Y>", "    </Y>", "</X>"});
  jRegsOpenDirectory(src, "\\ENV");
  // Only what lies inside \ENV is copied, without its tags and without TOP. Source depth 1 against
  // target depth 0 takes four spaces off each line.
  EXPECT_EQ(jRegsCopyRegs(dst, src), 1);
  EXPECT_EQ(Lines(dst), (std::vector<std::string>{"<X>", "    <Y>", "    </Y>", "</X>", "A = 1", "<SUB>",
                                                  "    B = 2", "</SUB>"}));
  jRegsClear(dst);
  jRegsOpenDirectory(dst, "\\X\\Y");
  jRegsOpenDirectory(src, "\\");
  EXPECT_EQ(jRegsCopyRegs(dst, src), 1);
  // Now the target is two levels deep and the source is at its root, so each line gains eight
  // spaces. The six lines of ENV fill 2 to 7, TOP follows on 8, and </Y> moves to 9.
  EXPECT_EQ(Lines(dst)[2], "        <ENV>");
  EXPECT_EQ(Lines(dst)[8], "        TOP = 0");
  EXPECT_EQ(Lines(dst)[9], "    </Y>");
  char value[REGS_VALUE_BUFFER];
  // Directories are found by their indentation, so reaching SUB by its path proves that the
  // shifted lines form a valid tree.
  jRegsOpenDirectory(dst, "\\X\\Y\\ENV\\SUB");
  EXPECT_EQ(jRegsGetKey(dst, "B", value), 1);
  EXPECT_EQ(jRegsCopyRegs(dst, nullptr), 0);
}

}  // namespace
