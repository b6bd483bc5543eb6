// Starting the shell under Wine, and the lifeline of the programs it starts.
//
// Wine gives back no process handle for a Unix program, and a program does
// not end with the Windows process that started it. Each process that
// starts shells therefore keeps a lifeline: a named pipe in a private
// folder, held open by the process for reading and writing, and a watcher
// shell blocked reading it. The pipe's end comes only when the process has
// gone (or unloads this code); the watcher then moves the folder of
// registered groups aside, so that a group started meanwhile cannot
// register and kills itself, and kills every group that was registered.
//
//   <temp>\ulXXXX\   life      the pipe (held by this process)
//                    groups\   one empty file per running group: "1234"
#include "shell_start.h"

#include "unixrun.h"

#include <stdlib.h>

namespace {

typedef char *(CDECL *UnixNameFunc)(LPCWSTR dosName);

// Starts `/bin/sh -c script` as it is.
bool StartBare(const std::string &script) {
  typedef WCHAR *(CDECL * DosNameFunc)(LPCSTR unixName);
  DosNameFunc toDos = reinterpret_cast<DosNameFunc>(
      reinterpret_cast<void *>(ShellKernel32Entry("wine_get_dos_file_name")));
  if (!toDos) return false;
  WCHAR *shell = toDos("/bin/sh");
  if (!shell) return false;
  std::wstring shellPath = shell;
  HeapFree(GetProcessHeap(), 0, shell);
  std::wstring commandLine = L"sh -c " + ShellWiden(WindowsQuote(script), CP_UTF8);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(shellPath.c_str(), &commandLine[0], NULL, NULL, FALSE, CREATE_NO_WINDOW, NULL, NULL,
                      &startup, &process)) {
    return false;
  }
  // Wine starts a Unix program without a process handle and leaves a
  // stray value in hThread; closing that would close another handle of
  // this process (the low two bits of a handle are ignored).
  if (process.hProcess) {
    if (process.hThread) CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  return true;
}

class Lifeline {
 public:
  Lifeline() { Make(); }
  ~Lifeline() {
    // Unloaded: what this code started goes with it.
    if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
  }
  Lifeline(const Lifeline &) = delete;
  Lifeline &operator=(const Lifeline &) = delete;

  // "ur_groups='<folder>/groups'; ", or "ur_groups=; " without a lifeline.
  const std::string &Assignment() const { return assignment_; }

 private:
  void Make() {
    assignment_ = "ur_groups=; ";
    char base[MAX_PATH], name[MAX_PATH];
    DWORD n = GetTempPathA(sizeof(base), base);
    if (n == 0 || n >= sizeof(base) || !GetTempFileNameA(base, "ul", 0, name)) return;
    DeleteFileA(name);
    std::string folder = name, unixFolder;
    if (!CreateDirectoryA(folder.c_str(), NULL)) return;
    if (!UnixPathOf(folder.c_str(), &unixFolder)) {
      RemoveDirectoryA(folder.c_str());
      return;
    }
    std::string quoted = UnixQuote(unixFolder);
    // The making shell holds the pipe until this process has opened it (it
    // deletes `ready`), at most 30 seconds, so that the watcher's open never
    // waits for ever; the watcher sees the pipe's end once no process holds
    // it any more.
    std::string script = "cd " + quoted + " || exit 1; mkfifo life && mkdir groups && exec 4<>life || exit 1; "
                         "( exec 4>&-; read x <life; mv groups ended; for f in ended/*; do [ -f \"$f\" ] || "
                         "continue; p=${f##*/}; kill -KILL -$p 2>/dev/null || kill -KILL $p 2>/dev/null; done; "
                         "cd / && rm -rf " + quoted + " ) </dev/null >/dev/null 2>&1 & "
                         "echo 1 >ready; n=0; while [ -e ready ] && [ $n -lt 300 ]; do sleep 0.1; n=$((n+1)); done";
    std::string ready = folder + "\\ready";
    int made = 0;
    if (!StartBare(script)) return;
    bool isReady = ShellWaitForNumberFile(ready, 10000, &made);
    // Not inherited: a child process holding it would keep the programs.
    if (isReady) {
      pipe_ = CreateFileA((folder + "\\life").c_str(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING, 0, NULL);
    }
    DeleteFileA(ready.c_str());
    if (pipe_ == INVALID_HANDLE_VALUE) return;
    assignment_ = "ur_groups=" + UnixQuote(unixFolder + "/groups") + "; ";
  }

  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  std::string assignment_;
};

}  // namespace

std::wstring ShellWiden(const std::string &text, UINT codePage) {
  if (text.empty()) return std::wstring();
  int n = MultiByteToWideChar(codePage, 0, text.data(), (int)text.size(), NULL, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide((size_t)n, L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), (int)text.size(), &wide[0], n);
  return wide;
}

FARPROC ShellKernel32Entry(const char *name) {
  return GetProcAddress(GetModuleHandleA("kernel32.dll"), name);
}

bool UnixPathOf(const char *windowsPath, std::string *unixPath) {
  if (!windowsPath || !unixPath) return false;
  UnixNameFunc toUnix =
      reinterpret_cast<UnixNameFunc>(reinterpret_cast<void *>(ShellKernel32Entry("wine_get_unix_file_name")));
  if (!toUnix) return false;
  std::wstring wide = ShellWiden(windowsPath, CP_ACP);
  if (wide.empty()) return false;
  char *name = toUnix(wide.c_str());
  if (!name) return false;
  *unixPath = name;
  HeapFree(GetProcessHeap(), 0, name);
  return !unixPath->empty();
}

std::string UnixQuote(const std::string &text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

std::string WindowsQuote(const std::string &text) {
  // The rules of CommandLineToArgvW: backslashes are literal unless they
  // precede a double quote.
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') quoted.append(backslashes * 2 + 1, '\\');
    else quoted.append(backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

bool ShellStartHere(const std::string &script) {
  if (!ShellKernel32Entry("wine_get_dos_file_name")) return false;
  // Made with the first shell this process starts, kept while this code
  // is loaded.
  static Lifeline lifeline;
  return StartBare(lifeline.Assignment() + script);
}

unsigned long long ShellProcessCreationTime(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return ((unsigned long long)created.dwHighDateTime << 32) | created.dwLowDateTime;
}

bool ShellReadNumberFile(const std::string &path, int *value) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            NULL, OPEN_EXISTING, 0, NULL);
  if (file == INVALID_HANDLE_VALUE) return false;
  char text[32] = {0};
  DWORD got = 0;
  BOOL ok = ReadFile(file, text, sizeof(text) - 1, &got, NULL);
  CloseHandle(file);
  if (!ok || got == 0) return false;
  text[got] = 0;
  char *end = NULL;
  long number = strtol(text, &end, 10);
  if (end == text) return false;
  *value = (int)number;
  return true;
}

bool ShellWaitForNumberFile(const std::string &path, ULONGLONG limitMs, int *value) {
  ULONGLONG start = GetTickCount64();
  DWORD pause = 1;
  while (!ShellReadNumberFile(path, value)) {
    if (GetTickCount64() - start > limitMs) return false;
    Sleep(pause);
    if (pause < 20) ++pause;
  }
  return true;
}
