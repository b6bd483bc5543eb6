// The program's start: its folder, the single running print server, and
// the start-up list's programs (started by full path, quoted; batch files
// through the command interpreter; one after the other).
#include <gtest/gtest.h>
#include <windows.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "suite_testing.h"
#include "trnw6.h"

namespace {

// The path comes back without a trailing backslash, so callers add "\\cmd.exe" themselves.
std::string SystemFolder() {
  char s[MAX_PATH];
  GetSystemDirectoryA(s, sizeof s);
  return s;
}

TEST(ProgramStart, ProgramFolderIsTheModulesFolderWithoutBackslash) {
  // The preset text makes a call that writes nothing fail: the length would be 9 and the path
  // would differ.
  char folder[MAX_PATH] = "untouched";
  const int n = ProgramFolderGet(NULL, folder);
  EXPECT_EQ((int)strlen(folder), n);
  EXPECT_EQ(ProgramFolder(), folder);
  EXPECT_NE('\\', folder[n - 1]);
  EXPECT_EQ(0, ProgramFolderGet(NULL, NULL));
}

TEST(ProgramStart, AutoExecCommandQuotesTheFullPath) {
  const std::string cmd = SystemFolder() + "\\cmd.exe";
  // The application is the file to start and commandLine the full quoted line. The last extension
  // decides, in either case of letters: Setup.BAT goes to cmd.exe with /C, while run.bat.exe
  // starts directly.
  struct Case {
    const char *path;
    std::string application, commandLine;
  } cases[] = {
      {"C:\\Program Files\\Tarnwick\\tools dir\\start.exe", "C:\\Program Files\\Tarnwick\\tools dir\\start.exe",
       "\"C:\\Program Files\\Tarnwick\\tools dir\\start.exe\""},
      {"C:\\P\\plain.exe", "C:\\P\\plain.exe", "\"C:\\P\\plain.exe\""},
      {"C:\\P dir\\Setup.BAT", cmd, "\"" + cmd + "\" /C \"C:\\P dir\\Setup.BAT\""},
      {"C:\\P\\run.bat", cmd, "\"" + cmd + "\" /C \"C:\\P\\run.bat\""},
      {"C:\\P\\run.bat.exe", "C:\\P\\run.bat.exe", "\"C:\\P\\run.bat.exe\""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    char application[MAX_PATH], line[MAX_PATH * 2];
    ASSERT_EQ(1, AutoExecCommand(c.path, application, sizeof application, line, sizeof line));
    EXPECT_EQ(c.application, application);
    EXPECT_EQ(c.commandLine, line);
  }
  char small[8], line[MAX_PATH];
  // The path takes 15 bytes with its terminator and small holds 8, so the call must return 0
  // rather than cut the path short.
  EXPECT_EQ(0, AutoExecCommand("C:\\P\\plain.exe", small, sizeof small, line, sizeof line));
  EXPECT_EQ(0, AutoExecCommand("", small, sizeof small, line, sizeof line));
  EXPECT_EQ(0, AutoExecCommand(NULL, line, sizeof line, line, sizeof line));
}

class AutoExecTest : public ::testing::Test {
 protected:
  TempDir dir;
  // Built from dir, so it must stay declared after it.
  std::string list = dir / "autoexec.rgs";
  // Copies one probe program under the wanted name. A failed ASSERT here leaves only this helper,
  // and the test itself goes on.
  void Probe(const std::string &name) {
    ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\autoexec_probe.exe").c_str(), (dir / name).c_str(), FALSE)) << name;
  }
  // Replaces the whole list file. Keys are numbered from 0, so {"first.exe", "second.exe"} gives
  // PROGRAM0 and PROGRAM1; values are relative to the folder passed to AutoExecListRun.
  void List(const std::vector<std::string> &values) {
    std::string s = "<AUTOEXEC_LIST>\r\n";
    int i = 0;
    for (const std::string &v : values) s += "    PROGRAM" + std::to_string(i++) + " = " + v + "\r\n";
    ASSERT_TRUE(WriteBytes(list, s + "</AUTOEXEC_LIST>\r\n"));
  }
  // The marker keeps the full program name: first.exe is known to have run by first.exe.ran beside
  // it.
  bool Ran(const std::string &name) { return Exists(dir / (name + ".ran")); }
  unsigned long RanAt(const std::string &name) { return strtoul(ReadBytes(dir / (name + ".ran")).c_str(), NULL, 10); }
};

TEST_F(AutoExecTest, AProgramInAFolderWithSpacesRunsItself) {
  // "<dir>\tools dir\marker.exe" started unquoted would start
  // "<dir>\tools.exe" with the rest as its arguments.
  CreateDirectoryA((dir / "tools dir").c_str(), NULL);
  // The decoy has to exist, or a wrongly split command line would leave no trace to check.
  Probe("tools.exe");
  Probe("tools dir\\marker.exe");
  List({"tools dir\\marker.exe"});
  EXPECT_EQ(1, AutoExecListRun(list.c_str(), dir.path().c_str()));
  // Looked up with no wait, so the run must not return before the probe has left its marker.
  EXPECT_TRUE(Ran("tools dir\\marker.exe"));
  EXPECT_FALSE(Ran("tools.exe"));
}

TEST_F(AutoExecTest, ProgramsRunOneAfterTheOtherSkippingMissingOnes) {
  Probe("first.exe");
  Probe("third.exe");
  // No probe is copied as second.exe; the run must pass over it, reach the third and still return
  // 1.
  List({"first.exe", "second.exe", "third.exe"});
  EXPECT_EQ(1, AutoExecListRun(list.c_str(), dir.path().c_str()));
  ASSERT_TRUE(Ran("first.exe"));
  ASSERT_TRUE(Ran("third.exe"));
  // The probes' numbers must lie at least 250 apart: after 1000 for the first, 1250 is the lowest
  // that passes for the third.
  EXPECT_LE(RanAt("first.exe") + 250, RanAt("third.exe"));  // the second started after the first had ended
}

TEST_F(AutoExecTest, BatchFilesRunThroughTheCommandInterpreter) {
  CreateDirectoryA((dir / "batch dir").c_str(), NULL);
  // %~dp0 expands to the batch file's own folder, so done.txt lands there whatever the current
  // directory is.
  ASSERT_TRUE(WriteBytes(dir / "batch dir\\SETUP.BAT", "@echo ran> \"%~dp0done.txt\"\r\n"));
  List({"batch dir\\SETUP.BAT"});
  EXPECT_EQ(1, AutoExecListRun(list.c_str(), dir.path().c_str()));
  EXPECT_TRUE(WaitFor([&] { return Exists(dir / "batch dir\\done.txt"); }, 30000));
}

TEST_F(AutoExecTest, NothingToRun) {
  struct Case {
    const char *name;
    const char *file;  // NULL: no list file
  } cases[] = {
      {"no list", NULL},
      {"empty list", "<AUTOEXEC_LIST>\r\n</AUTOEXEC_LIST>\r\n"},
      {"no directory", "<OTHER>\r\n    A = first.exe\r\n</OTHER>\r\n"},
      {"only missing programs", "<AUTOEXEC_LIST>\r\n    A = none.exe\r\n    B = \r\n</AUTOEXEC_LIST>\r\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the previous case's list, so that a NULL file really means none; a failed delete on
    // the first round does no harm.
    DeleteFileA(list.c_str());
    if (c.file) {
      ASSERT_TRUE(WriteBytes(list, c.file));
    }
    EXPECT_EQ(0, AutoExecListRun(list.c_str(), dir.path().c_str()));
  }
  EXPECT_EQ(0, AutoExecListRun(NULL, dir.path().c_str()));
  EXPECT_EQ(0, AutoExecListRun(list.c_str(), NULL));
}

TEST(ProgramStart, ActivateExistingRestoresTheRunningWindow) {
  EXPECT_EQ(0, MainWindowActivateExisting());
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(NULL);
  wc.lpszClassName = MAIN_WINDOW_CLASS;
  UnregisterClassA(MAIN_WINDOW_CLASS, wc.hInstance);  // the main window's own, from another test
  ASSERT_TRUE(RegisterClassA(&wc));
  // The title differs on purpose: the running window has to be found without relying on its
  // caption.
  HWND running = CreateWindowA(MAIN_WINDOW_CLASS, "other title", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, NULL, NULL,
                               wc.hInstance, NULL);
  ShowWindow(running, SW_SHOWMINIMIZED);
  // Without this the check after the activation would also pass for a window that was never
  // minimized.
  ASSERT_TRUE(IsIconic(running));
  EXPECT_EQ(1, MainWindowActivateExisting());
  EXPECT_FALSE(IsIconic(running));
  // The window goes first, because a class cannot be unregistered while a window of it exists.
  DestroyWindow(running);
  UnregisterClassA(MAIN_WINDOW_CLASS, wc.hInstance);
  EXPECT_EQ(0, MainWindowActivateExisting());
}

}  // namespace
