// Text, rectangle, folder and file helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_helpers.h"
#include "suite_testing.h"

namespace {

// "あ" in code page 932.
const std::string kWide = "\x82\xA0";

// The size counts the terminator and the result is the number of bytes copied. Size 3 leaves two
// bytes for text: 'a' fits, but the pair 82 A0 would lose its second byte, so the copy ends with
// 1. Size 4 takes all three.
TEST(StrCopyN, KeepsDoubleByteCharactersWhole) {
  struct Case {
    int size;
    std::string source, expected;
    int result;
  } cases[] = {
      {3, "a" + kWide, "a", 1},
      {4, "a" + kWide, "a" + kWide, 3},
      {1, "abc", "", 0},
      {2, kWide + "b", "", 0},
      {10, "abc", "abc", 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    char out[16];
    // The filling makes a missing terminator show, since the text would then run on into the 'x'
    // bytes.
    memset(out, 'x', sizeof out);
    EXPECT_EQ(c.result, StrCopyN(out, c.size, c.source.c_str()));
    EXPECT_EQ(c.expected, std::string(out));
  }
  char out[4] = "zz";
  // Refused arguments return 0 and write nothing, so "zz" is still there at the end.
  EXPECT_EQ(0, StrCopyN(out, 0, "abc"));
  EXPECT_EQ(0, StrCopyN(NULL, 4, "abc"));
  EXPECT_EQ(0, StrCopyN(out, 4, NULL));
  EXPECT_STREQ("zz", out);
}

TEST(StrCatN, AppendsIntoTheSpaceLeft) {
  char out[5] = "ab";
  // The append stops at the first character that does not fit: 'd' would have room after the 'c'
  // but is not pulled forward. The cut still returns 1.
  EXPECT_EQ(1, StrCatN(out, sizeof out, ("c" + kWide + "d").c_str()));
  EXPECT_STREQ("abc", out);  // the wide character would end at the terminator's byte
  char full[3] = {'a', 'b', 'c'};
  EXPECT_EQ(0, StrCatN(full, sizeof full, "d"));  // no terminator inside: nothing is written
  EXPECT_EQ('c', full[2]);
}

TEST(StrCopyTrunc, CutsAtTheSizeAndTerminates) {
  char out[8];
  // The size includes the terminator, so 4 keeps three characters, and a cut text is still a
  // success.
  EXPECT_EQ(1, StrCopyTrunc(out, "abcdef", 4));
  EXPECT_STREQ("abc", out);
  EXPECT_EQ(0, StrCopyTrunc(out, NULL, 4));
}

// Blanks here include tabs and line ends. Those inside the text stay, and a text of blanks alone
// becomes empty.
TEST(StrTrim, RemovesBlanksAtBothEnds) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"  abc\r\n", "abc"},
      {"\t" + kWide + " x " + kWide + " \n", kWide + " x " + kWide},
      {"   ", ""},
      {"", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.in);
    // The trim changes the text in place, so it needs a writable copy with its own terminator.
    std::vector<char> text(c.in.begin(), c.in.end());
    text.push_back(0);
    EXPECT_EQ(1, StrTrim(text.data()));
    EXPECT_EQ(c.out, std::string(text.data()));
  }
}

// Capitals, digits and the underscore pass as an identifier; a hyphen, an empty text and NULL do
// not.
TEST(StrIsIdentAndLower, Rules) {
  EXPECT_EQ(1, StrIsIdent("JOB_0001"));
  EXPECT_EQ(0, StrIsIdent("JOB-0001"));
  EXPECT_EQ(0, StrIsIdent(""));
  EXPECT_EQ(0, StrIsIdent(NULL));
  // "ア" (83 41) holds an ASCII 'A' as its trail byte: it must stay.
  std::string text = "AB\x83\x41Z";
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back(0);
  // Lowering byte by byte would turn the trail byte 41 into 61 and so make a different character
  // of the pair.
  StrToLowerSb(buf.data());
  EXPECT_EQ(std::string("ab\x83\x41z"), std::string(buf.data()));
}

// The unit changes above a threshold and not at it: 1024 stays in bytes, 1025 becomes 1.00 KB, and
// 1048576 is still 1024.00 KB. The 3 GB case is beyond a signed 32-bit number.
TEST(FileSizeText, Thresholds) {
  struct Case {
    uint32_t size;
    const char *text;
  } cases[] = {{1024, "1024 Bytes"},      {1025, "1.00 KB"},        {1048576, "1024.00 KB"},
               {1073741824, "1024.00 MB"}, {3221225472u, "3.00 GB"}, {0, "0 Bytes"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    char text[32];
    EXPECT_EQ(1, FileSizeText(c.size, text, sizeof text));
    EXPECT_STREQ(c.text, text);
  }
}

TEST(FloatRect, EmptyIntersectAndBounds) {
  const float eps = 1.1920929e-7f;
  FloatRect r;
  FloatRectSet(&r, 0, 0, eps, 5);
  EXPECT_EQ(0, FloatRectIsEmpty(&r));  // an extent equal to epsilon is not empty
  FloatRectSet(&r, 0, 0, eps / 2, 5);
  EXPECT_EQ(1, FloatRectIsEmpty(&r));
  EXPECT_EQ(1, FloatRectIsEmpty(NULL));

  // The corners of a are given the wrong way round. The intersection puts them in order first: 0
  // to 10 against 5 to 20 leaves 5 to 10.
  FloatRect a{10, 10, 0, 0}, b{5, 5, 20, 20}, out;
  EXPECT_EQ(1, FloatRectIntersect(&out, &a, &b));
  EXPECT_FLOAT_EQ(5, out.x0);
  EXPECT_FLOAT_EQ(10, out.x1);
  FloatRect c{30, 0, 40, 8};
  // Along x, 0 to 10 and 30 to 40 do not meet, so both x edges become 0 and the result is 0. The y
  // overlap of 0 to 8 is still filled in.
  EXPECT_EQ(0, FloatRectIntersect(&out, &a, &c));
  EXPECT_FLOAT_EQ(0, out.x0);
  EXPECT_FLOAT_EQ(0, out.x1);
  EXPECT_FLOAT_EQ(8, out.y1);

  FloatPoint p1, p4;
  FloatRect d{1, 2, 3, 4};
  // The first corner is x0 with y1 and the fourth x1 with y0. Corners passed as NULL are left out.
  FloatRectCorners(&d, &p1, NULL, NULL, &p4);
  EXPECT_FLOAT_EQ(1, p1.x);
  EXPECT_FLOAT_EQ(4, p1.y);
  EXPECT_FLOAT_EQ(3, p4.x);
  EXPECT_FLOAT_EQ(2, p4.y);

  FloatPoint pts[] = {{3, -1}, {-2, 7}, {1, 1}};
  // Takes the smallest and largest x and y over the points, which may come from different points:
  // x0 is from the second, y0 from the first.
  EXPECT_EQ(1, FloatRectBoundPoints(&r, pts, 3));
  EXPECT_FLOAT_EQ(-2, r.x0);
  EXPECT_FLOAT_EQ(-1, r.y0);
  EXPECT_FLOAT_EQ(3, r.x1);
  EXPECT_FLOAT_EQ(7, r.y1);
  EXPECT_EQ(0, FloatRectBoundPoints(&r, pts, 0));
}

class FolderTest : public ::testing::Test {
 protected:
  // Creates one level only, so a parent folder has to be made before what goes into it.
  void Make(const std::string &rel) { CreateDirectoryA((dir / rel).c_str(), NULL); }
  void File(const std::string &rel, const std::string &bytes = "x") { ASSERT_TRUE(WriteBytes(dir / rel, bytes)); }
  TempDir dir;
};

TEST_F(FolderTest, DeleteContentsLeavesDotNames) {
  Make("src");
  File("src\\a.txt");
  File("src\\.keep");
  Make("src\\sub");
  File("src\\sub\\b.txt");
  // A dot name at the top stays without spoiling the result; in a subfolder it keeps that folder
  // from being removed, which gives 0 below.
  EXPECT_EQ(1, FolderDeleteContents((dir / "src").c_str()));
  EXPECT_EQ(std::vector<std::string>{".keep"}, FolderNames(dir / "src"));

  Make("src\\sub2");
  File("src\\sub2\\.hidden");
  EXPECT_EQ(0, FolderDeleteContents((dir / "src").c_str()));  // sub2 cannot go
  EXPECT_TRUE(Exists(dir / "src\\sub2\\.hidden"));
  EXPECT_EQ(0, FolderDeleteContents((dir / "none").c_str()));
}

TEST_F(FolderTest, CopySkipsTheNamedFolderAtAnyDepth) {
  Make("src");
  Make("dst");
  File("src\\a.txt", "A");
  Make("src\\prerip");
  File("src\\prerip\\p.kxb");
  Make("src\\sys");
  Make("src\\sys\\PRERIP");
  File("src\\sys\\PRERIP\\q");
  File("src\\sys\\s.rgs", "S");
  // The destination comes first, then the source. The name to skip is matched without regard to
  // case, so sys\PRERIP is left out as well.
  EXPECT_EQ(1, FolderCopy((dir / "dst").c_str(), (dir / "src").c_str(), "prerip"));
  EXPECT_EQ((std::vector<std::string>{"a.txt", "sys"}), FolderNames(dir / "dst"));
  EXPECT_EQ(std::vector<std::string>{"s.rgs"}, FolderNames(dir / "dst\\sys"));
  EXPECT_EQ("S", ReadBytes(dir / "dst\\sys\\s.rgs"));
  // Source and destination differ in case alone and are the same folder, so the copy is refused.
  EXPECT_EQ(0, FolderCopy((dir / "src").c_str(), (dir / "SRC").c_str(), NULL));
  // The destination must exist; the copy does not create it.
  EXPECT_EQ(0, FolderCopy((dir / "missing").c_str(), (dir / "src").c_str(), NULL));
}

TEST_F(FolderTest, MoveEmptiesTheSourceButKeepsIt) {
  Make("src");
  Make("dst");
  File("src\\a.txt", "new");
  File("dst\\a.txt", "old");
  Make("src\\sub");
  File("src\\sub\\b.txt");
  // A file of the same name in the destination is replaced, and subfolders move along with their
  // files.
  EXPECT_EQ(1, FolderMove((dir / "dst").c_str(), (dir / "src").c_str()));
  EXPECT_TRUE(FolderNames(dir / "src").empty());
  EXPECT_EQ("new", ReadBytes(dir / "dst\\a.txt"));
  EXPECT_TRUE(Exists(dir / "dst\\sub\\b.txt"));
}

struct WalkLog {
  std::vector<std::string> seen;
  std::string skip;
};

// The walk calls this for each entry and, with a NULL path, when it leaves a folder. Returning -1
// for a folder keeps the walk out of it; 1 goes on.
int WalkRecord(const char *path, const char *name, DWORD attributes, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
               intptr_t user) {
  WalkLog *log = reinterpret_cast<WalkLog *>(user);
  if (!path) {
    log->seen.push_back("<end>");
    return 1;
  }
  log->seen.push_back(name);
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return log->skip == name ? -1 : 1;
  return 1;
}

TEST_F(FolderTest, WalkEntersSkipsAndEndsFolders) {
  Make("w");
  Make("w\\in");
  File("w\\in\\f");
  Make("w\\out");
  File("w\\out\\g");
  WalkLog log;
  log.skip = "out";
  EXPECT_EQ(1, FolderWalk((dir / "w").c_str(), WalkRecord, (intptr_t)&log));
  // The skipped folder is reported itself, but neither its file g nor an "<end>" follows. The
  // starting folder gets no "<end>" either.
  EXPECT_EQ((std::vector<std::string>{"in", "f", "<end>", "out"}), log.seen);
  EXPECT_EQ(0, FolderWalk((dir / "nothing").c_str(), WalkRecord, (intptr_t)&log));

  int files = 0, folders = 0;
  // The four entries are the folders in and out and the files f and g.
  EXPECT_EQ(4, FolderCountEntries((dir / "w").c_str(), 1, &files, &folders));
  EXPECT_EQ(2, files);
  EXPECT_EQ(2, folders);
}

TEST_F(FolderTest, WholeFilesKeepTheOldFileOnFailure) {
  std::string path = dir / "f.bin";
  EXPECT_EQ(1, FileWriteAll("abc", 3, path.c_str()));
  EXPECT_EQ("abc", ReadBytes(path));
  // Writing nothing counts as a failure and does not empty the existing file.
  EXPECT_EQ(0, FileWriteAll("abc", 0, path.c_str()));
  EXPECT_EQ(0, FileWriteAll("zz", 2, (dir / "no\\such\\f.bin").c_str()));
  EXPECT_EQ("abc", ReadBytes(path));

  char buf[8] = {};
  // Without a buffer the call gives the size needed. A buffer that is too small gets 0 and not a
  // part of the file.
  EXPECT_EQ(3u, FileReadAll(NULL, 0, path.c_str()));
  EXPECT_EQ(0u, FileReadAll(buf, 2, path.c_str()));  // never past the buffer
  EXPECT_EQ(3u, FileReadAll(buf, sizeof buf, path.c_str()));
  EXPECT_STREQ("abc", buf);

  EXPECT_EQ(1, FileIsUnlocked(path.c_str()));
  // The handle lets others read, yet the file counts as locked: FileIsUnlocked asks for more than
  // shared reading. A missing file is not unlocked either.
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  EXPECT_EQ(0, FileIsUnlocked(path.c_str()));
  CloseHandle(held);
  EXPECT_EQ(0, FileIsUnlocked((dir / "missing").c_str()));
}

}  // namespace
