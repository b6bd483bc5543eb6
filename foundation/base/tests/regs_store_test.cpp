// Opening, reading, writing back and closing settings stores.
#include <gtest/gtest.h>
#include <algorithm>
#include "base.h"
#include "test_util.h"

namespace {

const std::vector<std::string> kWorkedExample = {
    "<ENV>", "    <RIP>", "        DPI_X = 720", "        DPI_Y = 720", "    </RIP>", "    HOTDIR = C:\\Hot",
    "</ENV>",
};

std::string Obscure(const std::string &plain) {
  std::string out = plain;
  for (char &c : out) c = (char)(((unsigned char)c << 4) | ((unsigned char)c >> 4));
  return out;
}

TEST(RegsStore, WorkedExampleRoundTripsByteForByte) {
  TempDir dir;
  std::string path = dir / "env.rgs";
  HREGS s = jRegsOpen(path.c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(jRegsOpenDirectory(s, "\\ENV\\RIP"), 1);
  EXPECT_EQ(jRegsSetKey(s, "DPI_X", "720"), 1);
  EXPECT_EQ(jRegsSetKey(s, "DPI_Y", "720"), 1);
  EXPECT_EQ(jRegsOpenDirectory(s, ".."), 1);
  EXPECT_EQ(jRegsSetKey(s, "HOTDIR", "C:\\Hot"), 1);
  EXPECT_EQ(jRegsFlush(s), 1);
  EXPECT_EQ(jRegsClose(s), 0);
  EXPECT_EQ(ReadBytes(path), Plain(kWorkedExample));

  s = jRegsOpen(path.c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Lines(s), kWorkedExample);
  char value[REGS_VALUE_BUFFER];
  jRegsOpenDirectory(s, "\\ENV\\RIP");
  EXPECT_EQ(jRegsGetKey(s, "DPI_Y", value), 1);
  EXPECT_STREQ(value, "720");
  // Set again: the line keeps its place. A key of \ENV lands after the RIP block.
  EXPECT_EQ(jRegsSetKey(s, "DPI_X", "1440"), 1);
  EXPECT_EQ(Lines(s)[2], "        DPI_X = 1440");
  jRegsOpenDirectory(s, "\\ENV");
  jRegsSetKey(s, "NEW", "1");
  EXPECT_EQ(Lines(s)[6], "    NEW = 1");
  EXPECT_EQ(Lines(s)[7], "</ENV>");
  jRegsClose(s);
}

TEST(RegsStore, BothLineFormsReadBack) {
  struct Case {
    const char *name;
    std::string bytes;
  } cases[] = {
      {"plain", Plain(kWorkedExample)},
      {"obscured", Obscure(Plain(kWorkedExample))},
      {"plain with empty lines and LF only", "\r\n<ENV>\n\n    <RIP>\r\n        DPI_X = 720\r\n\r\n"
                                             "        DPI_Y = 720\r\n    </RIP>\r\n    HOTDIR = C:\\Hot\r\n</ENV>"},
  };
  TempDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir / "forms.rgs";
    WriteBytes(path, c.bytes);
    HREGS s = jRegsOpen(path.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Lines(s), kWorkedExample);
    jRegsClose(s);
  }
}

TEST(RegsStore, ObscuredWriteBackReadsAgain) {
  TempDir dir;
  std::string path = dir / "obscured.rgs";
  WriteBytes(path, Plain(kWorkedExample));
  HREGS s = jRegsOpen(path.c_str());
  ASSERT_EQ(jRegsFlushEx(s, REGS_FORM_OBSCURED), 1);
  jRegsClose(s);
  std::string bytes = ReadBytes(path);
  EXPECT_EQ(bytes, Obscure(Plain(kWorkedExample)));
  EXPECT_NE(bytes[0], '<');
  s = jRegsOpen(path.c_str());
  EXPECT_EQ(Lines(s), kWorkedExample);
  jRegsClose(s);
}

// A plain file that begins with a root key is still plain: the form is told
// by the line ends, and a write-back keeps the file intact.
TEST(RegsStore, PlainFileStartingWithRootKeyStaysPlain) {
  TempDir dir;
  std::string path = dir / "rootkey.rgs";
  std::vector<std::string> lines = {"VERSION = 3", "<ENV>", "    A = 1", "</ENV>"};
  WriteBytes(path, Plain(lines));
  HREGS s = jRegsOpen(path.c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Lines(s), lines);
  char value[REGS_VALUE_BUFFER];
  EXPECT_EQ(jRegsGetKey(s, "VERSION", value), 1);
  EXPECT_STREQ(value, "3");
  EXPECT_EQ(jRegsFlush(s), 1);
  jRegsClose(s);
  EXPECT_EQ(ReadBytes(path), Plain(lines));
}

TEST(RegsStore, OpenResolvesNames) {
  TempDir dir;
  HREGS s = jRegsOpen("@basetest_resolve");
  ASSERT_NE(s, nullptr);
  std::string expected = ProgramFolder() + "\\basetest_resolve.rgs";
  EXPECT_STREQ(s->filePath, expected.c_str());
  jRegsClose(s);
  for (const char *name : {(const char *)nullptr, ""}) {
    s = jRegsOpen(name);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->filePath, (ProgramFolder() + "\\BASE.rgs").c_str());
    jRegsClose(s);
  }
  std::string full = dir / "x.rgs";
  s = jRegsOpen(full.c_str());
  EXPECT_STREQ(s->filePath, full.c_str());
  jRegsClose(s);
}

// "@name" names a store in Base's own folder and nowhere else: a name that
// is no plain file name is refused, and no file appears outside.
TEST(RegsStore, AtNamesStayInBasesFolder) {
  for (const char *name : {"@..\\x\\y", "@../x/y", "@..", "@.", "@", "@sub\\y", "@sub/y", "@c:y", "@C:\\y"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(jRegsOpen(name), nullptr);
  }
  EXPECT_FALSE(Exists(ProgramFolder() + "\\..\\x\\y.rgs"));
  EXPECT_FALSE(Exists(ProgramFolder() + "\\..\\x"));
  // A double-byte name whose second byte is 0x5C is a plain name.
  HREGS s = jRegsOpen("@表");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::string(s->filePath), ProgramFolder() + "\\表.rgs");
  jRegsClose(s);
  // A path that does not fit is refused rather than cut to another file.
  std::string longName = "@" + std::string(MAX_PATH, 'n');
  EXPECT_EQ(jRegsOpen(longName.c_str()), nullptr);
}

// A write killed between its temporary file and the replace leaves
// "<file>.~<id>.tmp" beside the file; the next write of the same file
// removes it, and nothing of other files.
TEST(RegsStore, WriteBackRemovesTemporariesOfKilledWrites) {
  TempDir dir;
  std::string path = dir / "s.rgs";
  WriteBytes(path, Plain(kWorkedExample));
  const std::vector<std::string> stale = {"s.rgs.~0badf00d.tmp", "s.rgs.~12345678.tmp"};
  const std::vector<std::string> kept = {"other.rgs.~0badf00d.tmp", "s.rgs.~1.tmp", "s.rgs.tmp"};
  for (const std::string &name : stale) WriteBytes(dir / name, "half a store");
  for (const std::string &name : kept) WriteBytes(dir / name, "not ours");
  for (int form : {REGS_FORM_PLAIN, REGS_FORM_OBSCURED}) {
    SCOPED_TRACE(form);
    HREGS s = jRegsOpen(path.c_str());
    jRegsSetKey(s, "ROUND", form == REGS_FORM_PLAIN ? "plain" : "obscured");  // a real write
    ASSERT_EQ(jRegsFlushEx(s, form), 1);
    jRegsClose(s);
    std::vector<std::string> expected = kept;
    expected.push_back("s.rgs");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderNames(dir.path()), expected);
    for (const std::string &name : stale) WriteBytes(dir / name, "half a store");
  }
}

// A file that already holds what a write-back would write is not touched:
// with another process holding it against writes, the unchanged write-back
// still succeeds and a changed one fails, leaving the file as it was.
TEST(RegsStore, WriteBackLeavesAnUnchangedFileAlone) {
  TempDir dir;
  std::string path = dir / "s.rgs";
  for (int form : {REGS_FORM_PLAIN, REGS_FORM_OBSCURED}) {
    SCOPED_TRACE(form);
    HREGS s = jRegsOpen(path.c_str());
    jRegsSetKey(s, "KEY", "value");
    ASSERT_EQ(jRegsFlushEx(s, form), 1);
    const std::string written = ReadBytes(path);
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(jRegsFlushEx(s, form), 1);
    EXPECT_EQ(jRegsFlushEx(s, 1 - form), 0);  // the other form changes every byte
    jRegsSetKey(s, "KEY", "other");
    EXPECT_EQ(jRegsFlushEx(s, form), 0);
    CloseHandle(held);
    EXPECT_EQ(ReadBytes(path), written);
    jRegsClose(s);
    DeleteFileA(path.c_str());
  }
}

// A file another writer changed after the store read it is written back,
// even when the change kept its size.
TEST(RegsStore, WriteBackRewritesAFileChangedBehindTheStore) {
  TempDir dir;
  std::string path = dir / "s.rgs";
  WriteBytes(path, "KEY = aaaa\r\n");
  HREGS s = jRegsOpen(path.c_str());
  ASSERT_NE(s, nullptr);
  Sleep(20);
  WriteBytes(path, "KEY = bbbb\r\n");
  EXPECT_EQ(jRegsFlush(s), 1);
  EXPECT_EQ(ReadBytes(path), "KEY = aaaa\r\n");
  jRegsClose(s);
}

TEST(RegsStore, MissingFileGivesEmptyStoreAndWriteBackCreatesIt) {
  TempDir dir;
  std::string path = dir / "new.rgs";
  HREGS s = jRegsOpen(path.c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->lineCount, 0);
  char value[REGS_VALUE_BUFFER] = "junk";
  EXPECT_EQ(jRegsGetKey(s, "ANY", value), 0);
  EXPECT_STREQ(value, "");
  EXPECT_EQ(jRegsFlush(s), 1);
  EXPECT_EQ(ReadBytes(path), "");
  jRegsClose(s);
}

TEST(RegsStore, ClearThenFlushEmptiesTheFile) {
  TempDir dir;
  std::string path = dir / "clear.rgs";
  WriteBytes(path, Plain(kWorkedExample));
  HREGS s = jRegsOpen(path.c_str());
  jRegsOpenDirectory(s, "\\ENV\\RIP");
  EXPECT_EQ(jRegsClear(s), 1);
  EXPECT_EQ(s->lineCount, 0);
  EXPECT_EQ(s->depth, 0);
  EXPECT_STREQ(s->currentDir, "\\");
  EXPECT_EQ(ReadBytes(path), Plain(kWorkedExample)) << "the file is untouched until written back";
  EXPECT_EQ(jRegsFlush(s), 1);
  EXPECT_EQ(ReadBytes(path), "");
  jRegsClose(s);
  EXPECT_EQ(jRegsClear(nullptr), 0);
  EXPECT_EQ(jRegsFlush(nullptr), 0);
}

// A write-back that cannot complete leaves the old file as it was.
TEST(RegsStore, FailedWriteBackKeepsTheOldFile) {
  TempDir dir;
  HREGS s = jRegsOpen((dir / "missing_folder\\a.rgs").c_str());
  jRegsSetKey(s, "A", "1");
  EXPECT_EQ(jRegsFlush(s), 0);
  jRegsClose(s);

  // The target is a folder: the move over it fails, nothing is left behind.
  std::string target = dir / "is_a_folder.rgs";
  CreateDirectoryA(target.c_str(), NULL);
  s = jRegsOpen(target.c_str());
  jRegsSetKey(s, "A", "1");
  EXPECT_EQ(jRegsFlush(s), 0);
  EXPECT_EQ(jRegsFlush(s), 0) << "the store can be written again";
  jRegsClose(s);
  char pattern[MAX_PATH];
  snprintf(pattern, sizeof pattern, "%s\\*.*", dir.path().c_str());
  EXPECT_EQ(jFilesGetFileList(pattern, -1), 0) << "no temporary file stays";

  // A read-only file is not replaced and keeps its contents.
  std::string locked = dir / "readonly.rgs";
  WriteBytes(locked, Plain(kWorkedExample));
  SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY);
  s = jRegsOpen(locked.c_str());
  jRegsClear(s);
  int written = jRegsFlush(s);
  jRegsClose(s);
  EXPECT_EQ(ReadBytes(locked), written ? "" : Plain(kWorkedExample));
  SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(RegsStore, LineArrayGrowsAndStopsAtTheLimit) {
  TempDir dir;
  std::string path = dir / "big.rgs";
  std::string bytes;
  for (int i = 0; i < 10001; ++i) bytes += "K" + std::to_string(i) + " = v\r\n";
  WriteBytes(path, bytes);
  HREGS s = jRegsOpen(path.c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->lineCount, 10001);
  EXPECT_EQ(s->lineCapacity, 20000);
  jRegsClose(s);

  // 1,000,000 lines load; one more line is refused.
  bytes.clear();
  bytes.reserve(1000001 * 4);
  for (int i = 0; i < 1000000; ++i) bytes += "K\r\n";
  WriteBytes(path, bytes);
  s = jRegsOpen(path.c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->lineCount, 1000000);
  EXPECT_EQ(jRegsSetKey(s, "ONE_MORE", "x"), 0);
  EXPECT_EQ(jRegsOpenDirectory(s, "NEW_DIR"), 0);
  EXPECT_EQ(s->lineCount, 1000000);
  jRegsClose(s);
  WriteBytes(path, bytes + "K\r\n");
  EXPECT_EQ(jRegsOpen(path.c_str()), nullptr);
}

// Lines over 1,023 characters in a file are kept whole and written back
// unchanged; the store itself never makes one, and copies out are bounded.
TEST(RegsStore, LongLinesAreKeptWholeAndCopiesAreBounded) {
  TempDir dir;
  std::string path = dir / "long.rgs";
  std::string longValue(3000, 'v');
  std::vector<std::string> lines = {"<A>", "    LONG = " + longValue, "</A>"};
  WriteBytes(path, Plain(lines));
  HREGS s = jRegsOpen(path.c_str());
  EXPECT_EQ(Lines(s), lines);
  jRegsOpenDirectory(s, "\\A");
  std::vector<char> value(REGS_VALUE_BUFFER + 64, '#');
  EXPECT_EQ(jRegsGetKey(s, "LONG", value.data()), 1);
  EXPECT_EQ(strlen(value.data()), (size_t)REGS_VALUE_BUFFER - 1);
  EXPECT_EQ(value[REGS_VALUE_BUFFER], '#') << "nothing written past the buffer";
  EXPECT_EQ(jRegsFlush(s), 1);
  EXPECT_EQ(ReadBytes(path), Plain(lines));

  // A key line may hold 1,023 characters, not one more; a refused set keeps the old value.
  std::string fits(REGS_LINE_MAX - strlen("    K = "), 'x');
  EXPECT_EQ(jRegsSetKey(s, "K", fits.c_str()), 1);
  EXPECT_EQ(jRegsSetKey(s, "K", (fits + "x").c_str()), 0);
  char back[REGS_VALUE_BUFFER];
  jRegsGetKey(s, "K", back);
  EXPECT_EQ(back, fits);
  jRegsClose(s);
}

TEST(RegsStore, EventLogHandleReachesTheEventLogStore) {
  ASSERT_EQ(jRegsLogClear(), 1);
  ASSERT_EQ(jRegsLogSetText(1, "a", "b"), 1);
  EXPECT_EQ(jRegsClose(REGS_EVENT_LOG), 0);
  char value[REGS_VALUE_BUFFER];
  EXPECT_EQ(jRegsGetKey(REGS_EVENT_LOG, "LOG_00000", value), 1) << "closing the handle text keeps the log";
  EXPECT_EQ(jRegsSetKey(REGS_EVENT_LOG, "EXTRA", "1"), 1);
  EXPECT_EQ(jRegsEnumKey(REGS_EVENT_LOG, NULL), 2);
  ASSERT_EQ(jRegsLogClear(), 1);
  EXPECT_EQ(jRegsEnumKey(REGS_EVENT_LOG, NULL), 0);
}

TEST(RegsStore, ForeignRecordIsNotAStore) {
  char notAStore[sizeof(RegsStore)] = "JUNK";
  HREGS foreign = (HREGS)(void *)notAStore;
  char value[REGS_VALUE_BUFFER];
  EXPECT_EQ(jRegsGetKey(foreign, "A", value), 0);
  EXPECT_EQ(jRegsSetKey(foreign, "A", "1"), 0);
  EXPECT_EQ(jRegsOpenDirectory(foreign, "\\A"), 0);
  EXPECT_EQ(jRegsFlush(foreign), 0);
  EXPECT_EQ(jRegsClose(foreign), 0);
  EXPECT_STREQ(notAStore, "JUNK");
}

// Two stores on one file in two processes: each sees the file as it was at
// open; whole-file reads never see a half-written file.
TEST(RegsStore, TwoProcessesWriteOneFile) {
  TempDir dir;
  std::string path = dir / "shared.rgs";
  char exe[MAX_PATH];
  GetModuleFileNameA(NULL, exe, sizeof exe);
  std::string writer = std::string(exe).substr(0, std::string(exe).rfind('\\')) + "\\base_regs_writer.exe";
  ASSERT_TRUE(Exists(writer));
  PROCESS_INFORMATION procs[2];
  for (int i = 0; i < 2; ++i) {
    std::string cmd = "\"" + writer + "\" \"" + path + "\" W" + std::to_string(i) + " 40";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back('\0');
    ASSERT_TRUE(CreateProcessA(NULL, line.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &procs[i]));
  }
  // Read while they write: every store read is whole (its END key matches its count).
  int reads = 0;
  HANDLE handles[2] = {procs[0].hProcess, procs[1].hProcess};
  while (WaitForMultipleObjects(2, handles, TRUE, 0) == WAIT_TIMEOUT || reads == 0) {
    HREGS s = jRegsOpen(path.c_str());
    if (s->lineCount > 0) {
      char count[REGS_VALUE_BUFFER];
      ASSERT_EQ(jRegsOpenDirectory(s, "\\DATA"), 1);
      ASSERT_EQ(jRegsGetKey(s, "COUNT", count), 1);
      EXPECT_EQ(jRegsEnumKey(s, NULL), atoi(count) + 2);
      ++reads;
    }
    jRegsClose(s);
    if (reads > 2000) break;
  }
  for (PROCESS_INFORMATION &p : procs) {
    WaitForSingleObject(p.hProcess, 60000);
    DWORD code = 1;
    GetExitCodeProcess(p.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(p.hProcess);
    CloseHandle(p.hThread);
  }
  EXPECT_GT(reads, 0);
}

}  // namespace
