// Starting Unix programs from Wine: quoting, exit status, arguments that
// hold quotes and blanks, the environment, the time limit.
#include "unixrun.h"

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

std::string ReadText(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(UnixRun, QuotingTables) {
  struct Case {
    const char *text, *unix, *windows;
  } cases[] = {
      {"plain", "'plain'", "\"plain\""},
      {"it's", "'it'\\''s'", "\"it's\""},
      {"a \"b\"", "'a \"b\"'", "\"a \\\"b\\\"\""},
      {"C:\\dir\\", "'C:\\dir\\'", "\"C:\\dir\\\\\""},
      {"", "''", "\"\""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(UnixQuote(c.text), c.unix);
    EXPECT_EQ(WindowsQuote(c.text), c.windows);
  }
}

class UnixRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!UnixIsWine()) GTEST_SKIP() << "not under Wine";
    ASSERT_TRUE(folder.Ok());
    options.folder = folder.Path();
  }
  PrivateFolder folder;
  UnixRunOptions options;
};

TEST_F(UnixRunTest, ArgumentsArriveWordForWord) {
  std::vector<std::string> argv = {"printf", "%s|", "it's", "a \"b\" c", "$HOME", "back\\slash", "\xe6\x97\xa5"};
  ASSERT_EQ(UnixRun(argv, options), 0);
  EXPECT_EQ(ReadText(folder.File("stdout.txt")), "it's|a \"b\" c|$HOME|back\\slash|\xe6\x97\xa5|");
}

TEST_F(UnixRunTest, ExitStatusAndEnvironment) {
  options.env = {"ZR_VALUE=x y'z"};
  EXPECT_EQ(UnixRun({"sh", "-c", "printf %s \"$ZR_VALUE\"; exit 7"}, options), 7);
  EXPECT_EQ(ReadText(folder.File("stdout.txt")), "x y'z");
  EXPECT_NE(UnixRun({"no-such-program-zr"}, options), 0);
}

TEST_F(UnixRunTest, TimeLimitEndsTheProgram) {
  options.timeLimitSeconds = 1;
  EXPECT_EQ(UnixRun({"sleep", "30"}, options), 124);
}

// The program's output read from its pipe while it runs, to the end; a
// stop ends a program (and what it started) at once.
TEST_F(UnixRunTest, PipedOutputAndStop) {
  options.stdoutPipe = "out.pipe";
  UnixProcess writer;
  ASSERT_TRUE(writer.Start({"sh", "-c", "printf first; sleep 1; printf ' second'"}, options));
  HANDLE pipe = writer.OpenPipe();
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  std::string text;
  char block[64];
  DWORD got = 0;
  while (ReadFile(pipe, block, sizeof(block), &got, NULL) && got) text.append(block, got);
  CloseHandle(pipe);
  EXPECT_EQ(text, "first second");
  EXPECT_EQ(writer.Wait(), 0);

  // With and without a time limit (timeout then stands between the shell
  // and the program).
  options.stdoutPipe.clear();
  for (int limit : {0, 3600}) {
    SCOPED_TRACE(limit);
    options.timeLimitSeconds = limit;
    UnixProcess sleeper;
    // A duration of this run only, to find its processes by.
    std::string seconds = std::to_string(600 + GetTickCount() % 1000 + limit);
    ASSERT_TRUE(sleeper.Start({"sh", "-c", "sleep " + seconds + " & sleep " + seconds + "; wait"}, options));
    ULONGLONG start = GetTickCount64();
    sleeper.Stop();
    EXPECT_EQ(sleeper.Wait(), 137);
    EXPECT_LT(GetTickCount64() - start, 20000u);
    // Nothing of the group is left.
    options.timeLimitSeconds = 0;
    EXPECT_EQ(UnixRun({"pgrep", "-f", "^slee[p] " + seconds + "$"}, options), 1);
  }
}

// The processes of the given file name that this process (or `parent`)
// started (other test programs run their own).
std::vector<DWORD> ChildProcessesNamed(const char *name, DWORD parent = GetCurrentProcessId()) {
  std::vector<DWORD> ids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (_stricmp(entry.szExeFile, name) == 0 && entry.th32ParentProcessID == parent)
      ids.push_back(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return ids;
}

// Programs are started by the starter process beside the module; when it
// has gone they are started from this process.
TEST_F(UnixRunTest, StarterStartsProgramsAndItsLossIsSurvived) {
  EXPECT_EQ(UnixRun({"true"}, options), 0);
  std::vector<DWORD> starters = ChildProcessesNamed("UnixStarter.exe");
  ASSERT_FALSE(starters.empty());
  for (DWORD id : starters) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
    ASSERT_NE(process, (HANDLE)NULL);
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 10000);
    CloseHandle(process);
  }
  EXPECT_EQ(UnixRun({"sh", "-c", "exit 3"}, options), 3);
  EXPECT_EQ(UnixRun({"printf", "after"}, options), 0);
  EXPECT_EQ(ReadText(folder.File("stdout.txt")), "after");
}

// A library loaded and freed around each run keeps its starter process from
// one run to the next, rather than starting one for every run.
TEST_F(UnixRunTest, ALibraryFreedAfterARunKeepsItsStarter) {
  // The run's status; the starters while the library is loaded.
  auto runOnce = [&](std::vector<DWORD> *starters) {
    HMODULE library = LoadLibraryA("UnixRunTestLib.dll");
    if (!library) return -100;
    auto run = reinterpret_cast<int (*)(const char *)>(
        reinterpret_cast<void *>(GetProcAddress(library, "RunTrueIn")));
    int status = run ? run(folder.Path().c_str()) : -101;
    *starters = ChildProcessesNamed("UnixStarter.exe");
    std::sort(starters->begin(), starters->end());
    FreeLibrary(library);
    return status;
  };
  std::vector<DWORD> first, second;
  ASSERT_EQ(runOnce(&first), 0);
  ASSERT_EQ(runOnce(&second), 0);
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(second, first);
}

// True while the Unix process of that number runs.
bool UnixProcessRuns(const PrivateFolder &folder, int pid) {
  UnixRunOptions options;
  options.folder = folder.Path();
  return UnixRun({"kill", "-0", std::to_string(pid)}, options) == 0;
}

// When the process was started.
unsigned long long CreationTime(HANDLE process) {
  FILETIME c, e, k, u;
  EXPECT_TRUE(GetProcessTimes(process, &c, &e, &k, &u));
  return ((unsigned long long)c.dwHighDateTime << 32) | c.dwLowDateTime;
}

// A process that has ended: its number and start; false when it could not
// be run.
bool EndedProcess(DWORD *id, unsigned long long *created) {
  char system[MAX_PATH];
  if (GetSystemDirectoryA(system, sizeof(system)) == 0) return false;
  std::string program = std::string(system) + "\\cmd.exe", commandLine = "cmd.exe /c exit 0";
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION child = {};
  if (!CreateProcessA(program.c_str(), &commandLine[0], NULL, NULL, FALSE, CREATE_NO_WINDOW, NULL, NULL, &startup,
                      &child))
    return false;
  *id = child.dwProcessId;
  *created = CreationTime(child.hProcess);
  WaitForSingleObject(child.hProcess, 30000);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return true;
}

// The test caller beside this program.
std::string TestChildProgram() {
  char self[MAX_PATH];
  DWORD n = GetModuleFileNameA(NULL, self, sizeof(self));
  if (n == 0 || n >= sizeof(self)) return std::string();
  std::string bin(self, n);
  return bin.substr(0, bin.find_last_of('\\')) + "\\unixrun_test_child.exe";
}

// Starts the test caller `program` working in `work`; its process handle,
// or NULL.
HANDLE StartTestChild(const std::string &program, const PrivateFolder &work, DWORD *id = NULL) {
  std::string commandLine = WindowsQuote(program) + " " + WindowsQuote(work.Path());
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(program.c_str(), &commandLine[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process))
    return NULL;
  CloseHandle(process.hThread);
  if (id) *id = process.dwProcessId;
  return process.hProcess;
}

// A caller killed while its program runs takes the program with it,
// whether the program was started by the starter process (which then sees
// its input end) or, without a starter, by the caller itself.
TEST_F(UnixRunTest, ProgramsEndWithTheCallerThatStartedThem) {
  std::string child = TestChildProgram();
  ASSERT_NE(GetFileAttributesA(child.c_str()), INVALID_FILE_ATTRIBUTES);
  // The caller alone in a folder: no starter beside it.
  PrivateFolder alone;
  ASSERT_TRUE(alone.Ok());
  std::string lonely = alone.File("unixrun_test_child.exe");
  ASSERT_TRUE(CopyFileA(child.c_str(), lonely.c_str(), FALSE));
  for (const std::string &program : {child, lonely}) {
    SCOPED_TRACE(program);
    PrivateFolder work;
    ASSERT_TRUE(work.Ok());
    PROCESS_INFORMATION process = {};
    process.hProcess = StartTestChild(program, work);
    ASSERT_TRUE(process.hProcess != NULL);
    int pid = 0;
    for (ULONGLONG start = GetTickCount64(); GetTickCount64() - start < 30000;) {
      std::ifstream in(work.File("group.txt"));
      if (in >> pid && pid > 0) break;
      pid = 0;
      Sleep(20);
    }
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(UnixProcessRuns(folder, pid));
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hProcess);
    ULONGLONG killed = GetTickCount64();
    bool runs = true;
    while (runs && GetTickCount64() - killed < 5000) {
      runs = UnixProcessRuns(folder, pid);
      if (runs) Sleep(100);
    }
    EXPECT_FALSE(runs) << "the program outlived its caller";
    if (runs) UnixRun({"kill", "-KILL", std::to_string(pid)}, options);
  }
}

// A caller killed just as it starts its starter process takes the starter
// with it: the starter ends by itself, or, where Wine left it hanging
// before it ran, the next sweep ends it.
TEST_F(UnixRunTest, AStarterEndsWithACallerKilledWhileStartingIt) {
  const std::string program = TestChildProgram();
  int swept = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    PrivateFolder work;
    ASSERT_TRUE(work.Ok());
    PROCESS_INFORMATION caller = {};
    caller.hProcess = StartTestChild(program, work, &caller.dwProcessId);
    ASSERT_TRUE(caller.hProcess != NULL);
    HANDLE starter = NULL;
    for (ULONGLONG start = GetTickCount64(); !starter && GetTickCount64() - start < 30000;) {
      std::vector<DWORD> ids = ChildProcessesNamed("UnixStarter.exe", caller.dwProcessId);
      if (!ids.empty()) starter = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, ids[0]);
    }
    // Killed at once, or a little later.
    if (round % 2) Sleep(round * 20);
    TerminateProcess(caller.hProcess, 1);
    WaitForSingleObject(caller.hProcess, 10000);
    CloseHandle(caller.hProcess);
    ASSERT_TRUE(starter != NULL);
    bool ended = WaitForSingleObject(starter, 5000) == WAIT_OBJECT_0;
    if (!ended) {
      ++swept;
      PrivateFoldersSweep(folder);
      ended = WaitForSingleObject(starter, 10000) == WAIT_OBJECT_0;
    }
    EXPECT_TRUE(ended) << "the starter outlived its caller";
    if (!ended) TerminateProcess(starter, 1);
    CloseHandle(starter);
  }
  RecordProperty("starters_ended_by_the_sweep", swept);
}

// A starter that Wine left hanging before it ran, its caller gone, is
// ended by the sweep; one whose caller runs stays. Shells stand in, with
// the command lines of starters.
TEST_F(UnixRunTest, TheSweepEndsStartersWhoseCallerHasGone) {
  DWORD endedId = 0;
  unsigned long long endedStart = 0;
  ASSERT_TRUE(EndedProcess(&endedId, &endedStart));
  PrivateFolder orphanFolder, keptFolder;
  ASSERT_TRUE(orphanFolder.Ok() && keptFolder.Ok());
  UnixRunOptions orphanOptions, keptOptions;
  orphanOptions.folder = orphanFolder.Path();
  keptOptions.folder = keptFolder.Path();
  orphanOptions.timeLimitSeconds = keptOptions.timeLimitSeconds = 60;
  UnixProcess orphan, kept;
  ASSERT_TRUE(orphan.Start({"sh", "-c", "sleep 20; exit 5", "Z:\\bin\\UnixStarter.exe",
                            std::to_string(endedId), std::to_string(endedStart)},
                           orphanOptions));
  ASSERT_TRUE(kept.Start({"sh", "-c", "sleep 3; exit 5", "Z:\\bin\\UnixStarter.exe",
                          std::to_string(GetCurrentProcessId()), std::to_string(CreationTime(GetCurrentProcess()))},
                         keptOptions));
  // A starter of another Wine prefix names a process of another Wine
  // server: never this sweep's to end.
  PrivateFolder foreignFolder;
  ASSERT_TRUE(foreignFolder.Ok());
  UnixRunOptions foreignOptions;
  foreignOptions.folder = foreignFolder.Path();
  foreignOptions.timeLimitSeconds = 60;
  UnixProcess foreign;
  // (The numbers come in as $0 and $1, so that only the last shell's
  // command line, with the other prefix, reads as a starter's.)
  ASSERT_TRUE(foreign.Start({"sh", "-c",
                             "exec env WINEPREFIX=/nonexistent/other-prefix sh -c 'sleep 10; exit 5' "
                             "'Z:\\bin\\UnixStarter.exe' \"$0\" \"$1\"",
                             std::to_string(endedId), std::to_string(endedStart)},
                            foreignOptions));
  PrivateFoldersSweep(folder);
  ULONGLONG start = GetTickCount64();
  EXPECT_EQ(orphan.Wait(), 137);
  EXPECT_LT(GetTickCount64() - start, 15000u);
  EXPECT_EQ(kept.Wait(), 5);
  EXPECT_EQ(foreign.Wait(), 5);
}

TEST_F(UnixRunTest, UnixPathAndFolderRemoval) {
  std::string unixPath;
  ASSERT_TRUE(UnixPathOf(folder.Path().c_str(), &unixPath));
  EXPECT_EQ(unixPath[0], '/');
  std::string inner = folder.File("sub");
  ASSERT_TRUE(CreateDirectoryA(inner.c_str(), NULL));
  std::ofstream(inner + "\\f.txt") << "x";
  PrivateFolder *other = new PrivateFolder();
  std::string otherPath = other->Path();
  ASSERT_TRUE(CreateDirectoryA((otherPath + "\\deep").c_str(), NULL));
  std::ofstream(otherPath + "\\deep\\g.txt") << "y";
  delete other;
  EXPECT_EQ(GetFileAttributesA(otherPath.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace

// Sets the time of last write of a file or folder to `minutes` ago.
static void AgeBy(const std::string &path, int minutes) {
  HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER t;
  t.LowPart = now.dwLowDateTime;
  t.HighPart = now.dwHighDateTime;
  t.QuadPart -= (unsigned long long)minutes * 60 * 10000000;
  FILETIME then = {t.LowPart, t.HighPart};
  EXPECT_TRUE(SetFileTime(h, NULL, &then, &then));
  CloseHandle(h);
}

// Private folders left by processes that ended are removed, and so are
// folders without an owner that nothing has written to for some minutes;
// those of a running process, and young folders without an owner, stay.
TEST(PrivateFolderSweep, OnlyFoldersOfEndedProcessesGo) {
  char base[MAX_PATH];
  ASSERT_GT(GetTempPathA(sizeof(base), base), 0u);
  // A process that has ended: its number and start.
  DWORD endedId = 0;
  unsigned long long childStart = 0;
  ASSERT_TRUE(EndedProcess(&endedId, &childStart));

  const std::string running =
      std::to_string(GetCurrentProcessId()) + " " + std::to_string(CreationTime(GetCurrentProcess()));
  struct Case {
    const char *name;
    std::string owner;   // empty: no owner file
    int minutesOld;      // of the folder and its file
    bool stays;
  } cases[] = {
      {"ended process", std::to_string(endedId) + " " + std::to_string(childStart), 0, false},
      {"number now used by another process",
       std::to_string(GetCurrentProcessId()) + " " + std::to_string(CreationTime(GetCurrentProcess()) + 1), 0, false},
      {"running process", running, 0, true},
      {"running process, old", running, 60, true},
      {"no owner file", "", 0, true},
      {"no owner file, 5 minutes", "", 5, true},
      {"no owner file, an hour", "", 60, false},
      {"unreadable owner", "garbage", 0, true},
  };
  std::vector<std::string> made;
  for (const Case &c : cases) {
    char name[MAX_PATH];
    ASSERT_TRUE(GetTempFileNameA(base, "zr", 0, name));
    DeleteFileA(name);
    ASSERT_TRUE(CreateDirectoryA(name, NULL));
    made.push_back(name);
    std::ofstream(std::string(name) + "\\page-1.pnm") << "P6";
    if (!c.owner.empty()) std::ofstream(std::string(name) + "\\owner.txt") << c.owner << "\n";
    if (c.minutesOld) {
      AgeBy(std::string(name) + "\\page-1.pnm", c.minutesOld);
      AgeBy(name, c.minutesOld);
    }
  }
  PrivateFolder own;
  ASSERT_TRUE(own.Ok());
  PrivateFoldersSweep(own);
  for (size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(GetFileAttributesA(made[i].c_str()) != INVALID_FILE_ATTRIBUTES, cases[i].stays);
    DeleteFileA((made[i] + "\\page-1.pnm").c_str());
    DeleteFileA((made[i] + "\\owner.txt").c_str());
    RemoveDirectoryA(made[i].c_str());
  }
  // A folder made here names this process and survives a sweep.
  EXPECT_NE(GetFileAttributesA(own.Path().c_str()), INVALID_FILE_ATTRIBUTES);
}
