// Line input and output in both line forms, listings, path splitting and
// small file queries.
#include <gtest/gtest.h>
#include "base.h"
#include "test_util.h"

namespace {

// Opens an existing file without asking for share-write, so the handle that wrote the file has to
// be closed before this call can succeed.
HANDLE OpenRead(const std::string &path) {
  return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
}

// Calls one of the two readers until it returns 0 and collects what came back. `size` is the whole
// buffer including the terminator, so one call yields at most `size - 1` characters.
std::vector<std::string> ReadAllLines(const std::string &path, bool swapped, int size = 1024) {
  HANDLE h = OpenRead(path);
  std::vector<std::string> out;
  std::vector<char> buf((size_t)size);
  for (;;) {
    int n = swapped ? jFilesGetsEx(h, buf.data(), size) : jFilesGets(h, buf.data(), size);
    // A return of 0 is the one end signal, and the buffer must then hold an empty string rather
    // than the previous line.
    if (n == 0) {
      EXPECT_STREQ(buf.data(), "");
      break;
    }
    // The count covers the text alone: neither the line break nor a NUL inside the buffer may be
    // part of it.
    EXPECT_EQ((size_t)n, strlen(buf.data()));
    out.push_back(buf.data());
  }
  CloseHandle(h);
  return out;
}

// Because 0 means the end, an empty line cannot be reported and is skipped: "A", blank, "B" gives
// two lines. NUL bytes separate like line breaks, so B\0C gives "B" and "C". The length 11 takes
// in the literal's own terminator, which puts one more NUL after the last line break; it must add
// no line.
TEST(FilesLines, PlainReader) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"A\r\n\r\nB\r\n", {"A", "B"}},
      {"A\r\nlast", {"A", "last"}},
      {std::string("\0\0A\r\nB\0C\r\n", 11), {"A", "B", "C"}},
      {"", {}},
  };
  TempDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bytes);
    WriteBytes(dir / "lines.txt", c.bytes);
    EXPECT_EQ(ReadAllLines(dir / "lines.txt", false), c.lines);
  }
}

// With a buffer of 11 each call has room for 10 characters, so the 25 letters return as 10, 10 and
// 5. The break after the last piece ends the line without adding an empty one, and "next" follows.
TEST(FilesLines, LongLineComesBackInPiecesWithoutLoss) {
  TempDir dir;
  std::string line;
  for (int i = 0; i < 25; ++i) line += (char)('a' + i);
  WriteBytes(dir / "long.txt", line + "\r\nnext\r\n");
  EXPECT_EQ(ReadAllLines(dir / "long.txt", false, 11),
            (std::vector<std::string>{"abcdefghij", "klmnopqrst", "uvwxy", "next"}));
}

// The swapped form exchanges the two halves of every byte, the line break included: 'a' is 0x61
// and is stored as 0x16, CR LF becomes D0 A0. Both writers add the break and count it, hence 5 for
// "abc" and 7 for "plain".
TEST(FilesLines, SwappedFormRoundTrips) {
  TempDir dir;
  HANDLE h = CreateFileA((dir / "x.bin").c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  EXPECT_EQ(jFilesPutsEx(h, "abc"), 5);
  EXPECT_EQ(jFilesPuts(h, "plain"), 7);
  CloseHandle(h);
  EXPECT_EQ(ReadBytes(dir / "x.bin"), std::string("\x16\x26\x36\xD0\xA0plain\r\n"));
  WriteBytes(dir / "y.bin", "\x16\x26\x36\xD0\xA0");
  EXPECT_EQ(ReadAllLines(dir / "y.bin", true), (std::vector<std::string>{"abc"}));
  // Texts longer than one write chunk come through whole.
  std::string big(10000, 'q');
  h = CreateFileA((dir / "big.bin").c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  EXPECT_EQ(jFilesPutsEx(h, big.c_str()), 10002);
  CloseHandle(h);
  // The buffer is larger than the text, so a second piece here would mean the reader had split the
  // line by itself.
  EXPECT_EQ(ReadAllLines(dir / "big.bin", true, 20000), (std::vector<std::string>{big}));
}

TEST(FilesList, FilesAndFolders) {
  TempDir dir;
  for (const char *f : {"a.txt", "b.txt", "c.dat"}) WriteBytes(dir / f, "x");
  CreateDirectoryA((dir / "sub1").c_str(), NULL);
  CreateDirectoryA((dir / "sub2").c_str(), NULL);
  // The buffer carries the pattern in and the results out, one per FILES_SLOT bytes. The '#' fill
  // shows whether a slot beyond the allowed number was written.
  std::vector<char> buf(10 * FILES_SLOT, '#');
  std::string pattern = dir / "*.*";
  strcpy(buf.data(), pattern.c_str());
  // A limit of -1 only counts. The two subfolders match *.* as well but are left out.
  EXPECT_EQ(jFilesGetFileList(buf.data(), -1), 3);
  EXPECT_EQ(std::string(buf.data()), pattern) << "counting leaves the buffer";
  EXPECT_EQ(jFilesGetFileList(buf.data(), 2), 2);
  // Searching backwards from position 0 is a starts-with test: each slot is expected to hold a
  // full path, not a bare name.
  EXPECT_EQ(std::string(buf.data()).rfind(dir.path() + "\\", 0), 0u);
  EXPECT_EQ(buf[2 * FILES_SLOT], '#');
  // The listing has overwritten the pattern with its first result, so it must be set again before
  // the next call.
  strcpy(buf.data(), pattern.c_str());
  // Two, not four: the "." and ".." entries that Windows lists in a folder are not reported.
  EXPECT_EQ(jFilesGetDirList(buf.data(), 10), 2);
  std::vector<std::string> dirs = {buf.data(), buf.data() + FILES_SLOT};
  std::sort(dirs.begin(), dirs.end());
  EXPECT_EQ(dirs, (std::vector<std::string>{dir / "sub1", dir / "sub2"}));
  strcpy(buf.data(), (dir / "none\\*.*").c_str());
  EXPECT_EQ(jFilesGetFileList(buf.data(), 10), 0);
}

// The split is at the last backslash, which goes into neither part; without one the folder is
// empty. The byte 0x5C can also be the second half of a double-byte character, so the scan has to
// step over such pairs or it would cut a name in two.
TEST(FilesPath, Split) {
  struct Case {
    const char *path, *folder, *name;
  } cases[] = {
      {"C:\\Data\\a.tif", "C:\\Data", "a.tif"},
      {"C:\\a.tif", "C:", "a.tif"},
      {"a.tif", "", "a.tif"},
      {"C:\\Data\\", "C:\\Data", ""},
      {"\\\\server\\share\\x.rgs", "\\\\server\\share", "x.rgs"},
      // A folder whose last character has the trail byte 0x5C.
      {"C:\\\x95\x5c\\a.tif", "C:\\\x95\x5c", "a.tif"},
      {"C:\\\x95\x5c", "C:", "\x95\x5c"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    // The "#" shows that an empty part is really written as an empty string and not just left
    // alone.
    char folder[MAX_PATH] = "#", name[MAX_PATH] = "#";
    EXPECT_EQ(jFilesSplitPath(c.path, folder, name), 1);
    EXPECT_STREQ(folder, c.folder);
    EXPECT_STREQ(name, c.name);
  }
  EXPECT_EQ(jFilesSplitPath("C:\\x", nullptr, nullptr), 1);
}

TEST(FilesQuery, SizeTimeAndTests) {
  TempDir dir;
  WriteBytes(dir / "f.bin", std::string(1234, 'z'));
  EXPECT_EQ(jFilesGetFileSize((dir / "f.bin").c_str()), 1234u);
  // A missing file gives 0, the same as an empty one; callers that need the difference use
  // jFilesTestFile.
  EXPECT_EQ(jFilesGetFileSize((dir / "none").c_str()), 0u);
  EXPECT_EQ(jFilesTestFile((dir / "f.bin").c_str()), 1);
  EXPECT_EQ(jFilesTestFile((dir / "none").c_str()), 0);
  // The buffer is both the format and the result: the year goes in first, and the text must be
  // large enough for the finished string, not just the format.
  char text[64] = "%d/%d/%d %d:%d";
  EXPECT_EQ(jFilesGetFileTime((dir / "f.bin").c_str(), text), 1);
  SYSTEMTIME now;
  GetLocalTime(&now);
  EXPECT_EQ(std::string(text).rfind(std::to_string(now.wYear) + "/", 0), 0u) << text;
  char unchanged[64] = "%d";
  // On failure the format stays as it was, so the caller can use the buffer again.
  EXPECT_EQ(jFilesGetFileTime((dir / "none").c_str(), unchanged), 0);
  EXPECT_STREQ(unchanged, "%d");
}

// Testing a folder never touches a file of the user's.
TEST(FilesQuery, TestFolderLeavesUserFilesAlone) {
  TempDir dir;
  WriteBytes(dir / "test.$$$", "user data");
  EXPECT_EQ(jFilesTestFolder(dir.path().c_str()), 1);
  EXPECT_EQ(jFilesTestFolder((dir.path() + "\\").c_str()), 1);
  EXPECT_EQ(ReadBytes(dir / "test.$$$"), "user data");
  char pattern[MAX_PATH];
  snprintf(pattern, sizeof pattern, "%s\\*.*", dir.path().c_str());
  // The count of 1 is test.$$$ itself. A buffer that holds just the pattern is enough, since
  // counting stores no slots.
  EXPECT_EQ(jFilesGetFileList(pattern, -1), 1) << "no probe file stays";
  EXPECT_EQ(jFilesTestFolder((dir / "missing").c_str()), 0);
}

}  // namespace
