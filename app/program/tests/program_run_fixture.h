// Trnw6.exe started in a program folder of its own (a copy of the built
// program, its DLLs and design) and driven from the test process: its
// windows found by class and caption, dialogs answered by their buttons.
#ifndef PROGRAM_RUN_FIXTURE_H
#define PROGRAM_RUN_FIXTURE_H

#include <gtest/gtest.h>
#include <windows.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "app_helpers.h"
#include "program_folder.h"
#include "suite_testing.h"

const char kRegistCaption[] = "総合管理者の登録";
const char kLoginCaption[] = "ログイン";
const int kPasswordEdit = 1002;
const UINT kImport = 40011, kAutoOutput = 114;
// A drawing: its import and print pass run the interpreter.
const char kEps[] =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 36\n"
    "0.2 0.4 0.8 setrgbcolor newpath 0 0 moveto 72 0 lineto 72 36 lineto 0 36 lineto closepath fill\n%%EOF\n";


struct Found {
  DWORD pid;
  std::string className, caption;
  HWND window;
};

// A visible, enabled top-level window of the process.
inline HWND TopWindow(DWORD pid, const char *className, const char *caption) {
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
inline std::string ChildTexts(HWND w) {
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

inline void Press(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

inline int Count(const std::string &text, const std::string &piece) {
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
    for (const char *pattern : {"*.dll", "*.oem", "Trnw6.exe", "Papyrate.exe", "UnixStarter.exe", "CwTrnw6.rgs"}) {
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

  // A first run: prepared folder, the administrator registered, closed.
  void FirstRun() {
    Prepare(0);
    const size_t first = Start();
    HWND main = Register(first);
    ASSERT_TRUE(main);
    PostMessageA(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(0, WaitExit(first));
  }

  // Logs in at a later start ("pass-1", as registered; the login
  // dialog's caption, or any dialog for NULL); the main window once it is
  // ready.
  HWND LogIn(size_t i, const char *caption = kLoginCaption) {
    HWND login = WaitWindow(i, "#32770", caption);
    if (!login) return NULL;
    SendMessageA(GetDlgItem(login, kPasswordEdit), WM_SETTEXT, 0, (LPARAM) "pass-1");
    Press(login, IDOK);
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

  inline static TempDir *base = nullptr;
  TempDir root;
  std::string program, hot, output;
  std::vector<PROCESS_INFORMATION> started;
};

#endif
