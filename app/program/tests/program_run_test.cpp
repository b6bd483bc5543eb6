// Trnw6.exe itself, started in a program folder of its own and driven by
// messages from this process: the first administrator's registration (and
// its cancel, which leaves nothing running), import by command and through
// a hot folder whose name holds a dot, printing with auto-output to a file
// port, closing refused while the print worker holds a job and saving when
// idle, the login of a later start, and a second start that brings the
// running one forward.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "app_helpers.h"
#include "program_folder.h"
#include "suite_testing.h"
#include "test_images.h"

namespace {

const char kRegistCaption[] = "総合管理者の登録";
const char kLoginCaption[] = "ログイン";
const int kPasswordEdit = 1002;
const UINT kImport = 40011, kAutoOutput = 114;


const char kEps[] =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 36\n"
    "0.2 0.4 0.8 setrgbcolor newpath 0 0 moveto 72 0 lineto 72 36 lineto 0 36 lineto closepath fill\n%%EOF\n";

struct Found {
  DWORD pid;
  std::string className, caption;
  HWND window;
};

// A visible, enabled top-level window of the process.
HWND TopWindow(DWORD pid, const char *className, const char *caption) {
  Found f = {pid, className ? className : "", caption ? caption : "", NULL};
  EnumWindows(
      [](HWND w, LPARAM data) -> BOOL {
        Found *f = (Found *)data;
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner != f->pid || !IsWindowVisible(w) || !IsWindowEnabled(w)) return TRUE;
        char name[128] = "", text[256] = "";
        GetClassNameA(w, name, sizeof name);
        GetWindowTextA(w, text, sizeof text);
        if ((!f->className.empty() && f->className != name) || (!f->caption.empty() && f->caption != text))
          return TRUE;
        f->window = w;
        return FALSE;
      },
      (LPARAM)&f);
  return f.window;
}

// The texts of a window's children joined by "|".
std::string ChildTexts(HWND w) {
  std::string s;
  EnumChildWindows(
      w,
      [](HWND child, LPARAM data) -> BOOL {
        char text[512] = "";
        GetWindowTextA(child, text, sizeof text);
        *(std::string *)data += std::string(text) + "|";
        return TRUE;
      },
      (LPARAM)&s);
  return s;
}

void Press(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

int Count(const std::string &text, const std::string &piece) {
  int n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

class ProgramRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One copy of the program folder for the suite; each test copies it.
    base = new TempDir;
    const std::string from = ProgramFolder();
    WIN32_FIND_DATAA data;
    for (const char *pattern : {"*.dll", "*.oem", "Trnw6.exe", "Papyrate.exe", "CwTrnw6.rgs"}) {
      HANDLE find = FindFirstFileA((from + "\\" + pattern).c_str(), &data);
      if (find == INVALID_HANDLE_VALUE) continue;
      do {
        CopyFileA((from + "\\" + data.cFileName).c_str(), (*base / data.cFileName).c_str(), FALSE);
      } while (FindNextFileA(find, &data));
      FindClose(find);
    }
    for (const char *folder : {"design", "varnic_design", "Zentara"}) {
      CreateDirectoryA((*base / folder).c_str(), NULL);
      FolderCopy((*base / folder).c_str(), (from + "\\" + folder).c_str(), NULL);
    }
  }
  static void TearDownTestSuite() {
    delete base;
    base = nullptr;
  }

  void SetUp() override {
    program = root / "prog dir";
    CreateDirectoryA(program.c_str(), NULL);
    ASSERT_EQ(1, FolderCopy(program.c_str(), base->path().c_str(), NULL));
    hot = program + "\\Hot.in";
    output = program + "\\out.prn";
  }

  void TearDown() override {
    for (PROCESS_INFORMATION &pi : started) {
      if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(pi.hProcess, 9);
        WaitForSingleObject(pi.hProcess, 30000);
      }
      CloseHandle(pi.hProcess);
      CloseHandle(pi.hThread);
    }
    if (HasFailure()) printf("  message.log:\n%s\n", ReadBytes(program + "\\log\\message.log").c_str());
  }

  void Prepare(int autoOutput) {
    PreparedFolder p;
    p.folder = program;
    p.driverDll = ProgramFolder() + "\\HV527KZ.dll";
    p.outputFile = output;
    p.hotFolder = hot;
    p.resolution = 72;
    p.autoOutput = autoOutput;
    std::string error;
    ASSERT_EQ(1, PrepareProgramFolder(p, &error)) << error;
  }

  // Starts Trnw6.exe; its index in started.
  size_t Start() {
    const std::string exe = program + "\\Trnw6.exe";
    std::string line = "\"" + exe + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    EXPECT_TRUE(CreateProcessA(exe.c_str(), &line[0], NULL, NULL, FALSE, 0, NULL, program.c_str(), &si, &pi));
    started.push_back(pi);
    return started.size() - 1;
  }
  DWORD Pid(size_t i) { return started[i].dwProcessId; }

  HWND WaitWindow(size_t i, const char *className, const char *caption, DWORD ms = 90000) {
    HWND w = NULL;
    WaitFor([&] { return (w = TopWindow(Pid(i), className, caption)) != NULL; }, ms);
    return w;
  }

  // The exit code, or -1 when the process still runs after the time.
  int WaitExit(size_t i, DWORD ms = 60000) {
    if (!WaitFor([&] { return WaitForSingleObject(started[i].hProcess, 0) == WAIT_OBJECT_0; }, ms)) return -1;
    DWORD code = 0;
    GetExitCodeProcess(started[i].hProcess, &code);
    return (int)code;
  }

  std::string Log() { return ReadBytes(program + "\\log\\message.log"); }
  bool LogHas(const std::string &piece, int times = 1) { return Count(Log(), piece) >= times; }

  // Registers the first administrator; the main window once it is ready.
  HWND Register(size_t i) {
    HWND dialog = WaitWindow(i, "#32770", kRegistCaption);
    if (!dialog) return NULL;
    SendMessageA(GetDlgItem(dialog, kPasswordEdit), WM_SETTEXT, 0, (LPARAM) "pass-1");
    Press(dialog, IDOK);
    return WaitWindow(i, "ZQ_TRNW6", NULL);
  }

  // The progress window the print worker shows over the status bar.
  static HWND Progress(HWND main) {
    HWND status = FindWindowExA(main, NULL, NULL, NULL);
    for (; status; status = FindWindowExA(main, status, NULL, NULL)) {
      HWND p = FindWindowExA(status, NULL, "JPgsProgressWindow", NULL);
      if (p && IsWindowVisible(p)) return p;
    }
    return NULL;
  }

  static TempDir *base;
  TempDir root;
  std::string program, hot, output;
  std::vector<PROCESS_INFORMATION> started;
};

TempDir *ProgramRun::base = nullptr;

TEST_F(ProgramRun, CancelledFirstRegistrationEndsWithNothingRun) {
  Prepare(1);  // auto-output on: a running timer would print what it imports
  ASSERT_TRUE(WriteBytes(hot + "\\waiting.bmp", Bmp(40, 30)));
  const size_t run = Start();
  HWND dialog = WaitWindow(run, "#32770", kRegistCaption);
  ASSERT_TRUE(dialog);
  // Longer than a timer period and the watch's look: nothing is imported
  // while nobody is logged in.
  WaitFor([] { return false; }, 4500);
  EXPECT_TRUE(Exists(hot + "\\waiting.bmp"));
  Press(dialog, IDCANCEL);
  EXPECT_EQ(0, WaitExit(run));
  EXPECT_TRUE(Exists(hot + "\\waiting.bmp"));
  EXPECT_FALSE(Exists(output));
  for (const std::string &name : FolderNames(program + "\\Job")) EXPECT_EQ("list.rgs", name);  // no job folder
  EXPECT_FALSE(LogHas("画像・図面の取り込みが完了しました"));
}

TEST_F(ProgramRun, RegistersImportsPrintsAndClosesSafely) {
  Prepare(0);
  ASSERT_TRUE(WriteBytes(root / "drawing.eps", kEps));
  ASSERT_TRUE(WriteBytes(root / "photo.bmp", Bmp(48, 32)));
  const size_t run = Start();
  HWND main = Register(run);
  ASSERT_TRUE(main);
  EXPECT_TRUE(WaitFor([&] { return LogHas("起動しました"); }));
  EXPECT_TRUE(WaitFor([&] { return Exists(program + "\\user_list.rgs"); }));  // saved at the registration

  {
    SCOPED_TRACE("import by command: the open dialog");
    PostMessageA(main, WM_COMMAND, kImport, 0);
    HWND open = NULL;
    ASSERT_TRUE(WaitFor([&] {
      open = TopWindow(Pid(run), "#32770", NULL);
      return open != NULL;
    }));
    const std::string path = root / "drawing.eps";
    HWND name = GetDlgItem(open, 1148);  // the file name box
    if (!name) name = GetDlgItem(open, 1152);
    ASSERT_TRUE(name);
    SendMessageA(name, WM_SETTEXT, 0, (LPARAM)path.c_str());
    Press(open, IDOK);
    EXPECT_TRUE(WaitFor([&] { return LogHas("画像・図面の取り込みが完了しました <FILE: drawing.eps"); }, 90000));
    EXPECT_TRUE(Exists(root / "drawing.eps"));  // imported as a copy
  }
  {
    SCOPED_TRACE("the hot folder, whose name holds a dot");
    ASSERT_TRUE(CopyFileA((root / "photo.bmp").c_str(), (hot + "\\photo.bmp").c_str(), FALSE));
    EXPECT_TRUE(WaitFor([&] { return !Exists(hot + "\\photo.bmp"); }, 90000));
    EXPECT_TRUE(WaitFor([&] { return LogHas("画像・図面の取り込みが完了しました <FILE: photo.bmp"); }, 30000));
  }
  {
    SCOPED_TRACE("auto-output prints; closing is refused while the worker holds a job");
    // The conversion mutex held here keeps the drawing's print pass waiting.
    HANDLE mutex = CreateMutexA(NULL, FALSE, "TRNW6_MUTEX_GS");
    ASSERT_TRUE(mutex);
    ASSERT_NE((DWORD)WAIT_TIMEOUT, WaitForSingleObject(mutex, 60000));
    PostMessageA(main, WM_COMMAND, kAutoOutput, 0);
    EXPECT_TRUE(WaitFor([&] { return Progress(main) != NULL; }, 30000));
    PostMessageA(main, WM_CLOSE, 0, 0);
    HWND box = WaitWindow(run, "#32770", "警告", 30000);
    ASSERT_TRUE(box);
    EXPECT_NE(std::string::npos, ChildTexts(box).find("印刷中は終了できません。"));
    Press(box, IDOK);
    EXPECT_EQ(-1, WaitExit(run, 1000));
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    EXPECT_TRUE(WaitFor([&] { return LogHas("印刷処理が完了しました", 2); }, 180000));
    EXPECT_TRUE(WaitFor([&] { return Progress(main) == NULL; }, 30000));
    EXPECT_GT(ReadBytes(output).size(), 100u);
  }
  {
    SCOPED_TRACE("closing when idle saves and ends");
    WaitFor([] { return false; }, 500);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(0, WaitExit(run));
    const std::string lists = ReadBytes(program + "\\Job\\list.rgs");
    const size_t finish = lists.find("<FINISH>");
    ASSERT_NE(std::string::npos, finish);
    EXPECT_NE(std::string::npos, lists.find("drawing.eps", finish));
    EXPECT_NE(std::string::npos, lists.find("photo.bmp", finish));
    EXPECT_TRUE(LogHas("終了しました"));
    EXPECT_NE(std::string::npos, ReadBytes(program + "\\Trnw6.rgs").find("AUTO_OUTPUT = 1"));
  }
}

TEST_F(ProgramRun, LaterStartLogsInAndASecondStartBringsItForward) {
  Prepare(0);
  const size_t first = Start();
  HWND main = Register(first);
  ASSERT_TRUE(main);
  PostMessageA(main, WM_CLOSE, 0, 0);
  ASSERT_EQ(0, WaitExit(first));

  const size_t again = Start();
  HWND login = WaitWindow(again, "#32770", kLoginCaption);
  ASSERT_TRUE(login);
  SendMessageA(GetDlgItem(login, kPasswordEdit), WM_SETTEXT, 0, (LPARAM) "pass-1");
  Press(login, IDOK);
  main = WaitWindow(again, "ZQ_TRNW6", NULL);
  ASSERT_TRUE(main);
  ShowWindow(main, SW_MINIMIZE);
  ASSERT_TRUE(WaitFor([&] { return IsIconic(main) != 0; }));

  const size_t second = Start();
  EXPECT_EQ(0, WaitExit(second));
  EXPECT_TRUE(WaitFor([&] { return !IsIconic(main); }));
  EXPECT_TRUE(IsWindow(main));
  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(0, WaitExit(again));
}

}  // namespace
