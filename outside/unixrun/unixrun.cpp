// Unix programs under Wine: a shell line with every word single-quoted,
// started through CreateProcess, and a status file the shell writes when the
// program has ended (Wine hands back no process handle to wait on).
#include "unixrun.h"
#include "folder_tree.h"

#include <stdio.h>
#include <stdlib.h>

namespace {

typedef char *(CDECL *UnixNameFunc)(LPCWSTR dosName);
typedef WCHAR *(CDECL *DosNameFunc)(LPCSTR unixName);

template <class F>
F Kernel32Entry(const char *name) {
  return reinterpret_cast<F>(reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA("kernel32.dll"), name)));
}

std::wstring Widen(const std::string &text, UINT codePage) {
  if (text.empty()) return std::wstring();
  int n = MultiByteToWideChar(codePage, 0, text.data(), (int)text.size(), NULL, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide((size_t)n, L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), (int)text.size(), &wide[0], n);
  return wide;
}

bool ReadStatus(const std::string &path, int *status) {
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
  long value = strtol(text, &end, 10);
  if (end == text) return false;
  *status = (int)value;
  return true;
}

}  // namespace

bool UnixIsWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != NULL;
}

bool UnixPathOf(const char *windowsPath, std::string *unixPath) {
  if (!windowsPath || !unixPath) return false;
  UnixNameFunc toUnix = Kernel32Entry<UnixNameFunc>("wine_get_unix_file_name");
  if (!toUnix) return false;
  std::wstring wide = Widen(windowsPath, CP_ACP);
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

namespace {

// Starts `/bin/sh -c script` without waiting for it.
bool StartShell(const std::string &script) {
  DosNameFunc toDos = Kernel32Entry<DosNameFunc>("wine_get_dos_file_name");
  if (!toDos) return false;
  WCHAR *shell = toDos("/bin/sh");
  if (!shell) return false;
  std::wstring shellPath = shell;
  HeapFree(GetProcessHeap(), 0, shell);
  std::wstring commandLine = L"sh -c " + Widen(WindowsQuote(script), CP_UTF8);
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

// Waits for a small number file the shell writes; false after limitMs.
bool WaitForNumberFile(const std::string &path, ULONGLONG limitMs, int *value) {
  ULONGLONG start = GetTickCount64();
  DWORD pause = 1;
  while (!ReadStatus(path, value)) {
    if (GetTickCount64() - start > limitMs) return false;
    Sleep(pause);
    if (pause < 20) ++pause;
  }
  return true;
}

}  // namespace

UnixProcess::~UnixProcess() {
  if (!waited_) {
    Stop();
    Wait();
  }
}

bool UnixProcess::Start(const std::vector<std::string> &argv, const UnixRunOptions &options) {
  if (!waited_ || argv.empty() || options.folder.empty()) return false;
  std::string folder;
  if (!UnixPathOf(options.folder.c_str(), &folder)) return false;
  folder_ = options.folder;
  timeLimitSeconds_ = options.timeLimitSeconds;
  std::string statusPath = folder_ + "\\status", pidPath = folder_ + "\\pid";
  DeleteFileA(statusPath.c_str());
  DeleteFileA(pidPath.c_str());
  std::string script = "cd " + UnixQuote(folder) + " || exit 1; ";
  for (const std::string &assignment : options.env) {
    size_t eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    script += "export " + assignment.substr(0, eq) + "=" + UnixQuote(assignment.substr(eq + 1)) + "; ";
  }
  std::string output = UnixQuote(options.stdoutName);
  if (!options.stdoutPipe.empty()) {
    // The shell holds the pipe open on descriptor 3 while the program runs,
    // so the reader may open it at any time and sees its end only once the
    // program has ended.
    output = UnixQuote(options.stdoutPipe);
    pipePath_ = folder_ + "\\" + options.stdoutPipe;
    script += "[ -e " + output + " ] && rm -f " + output + "; ";
    script += "mkfifo " + output + " && exec 3<>" + output + " || exit 1; ";
  }
  // setsid: the program and its children form a group that Stop ends, in
  // a session of their own (a group of timeout's own would still belong to
  // a terminal the program could be stopped for touching).
  script += "setsid ";
  if (options.timeLimitSeconds > 0) {
    script += "timeout -k 5 " + std::to_string(options.timeLimitSeconds) + " ";
  }
  for (const std::string &word : argv) script += UnixQuote(word) + " ";
  script += "</dev/null >" + output + " 2>" + UnixQuote(options.stderrName) + " 3>&- & ";
  // The number files are written by one echo each: a reader finds them
  // empty or whole, never in part.
  script += "echo $! >pid; wait $!; s=$?; exec 3>&-; ";
  // The pipe goes with the shell: Wine cannot delete a named pipe.
  if (!options.stdoutPipe.empty()) script += "rm -f " + output + "; ";
  script += "echo $s >status";
  if (!StartShell(script)) return false;
  pid_ = 0;
  status_ = -1;
  waited_ = false;
  int pid = 0;
  if (!WaitForNumberFile(pidPath, 30000, &pid) || pid <= 0) {
    // The shell never started the program: nothing to wait for.
    waited_ = true;
    return false;
  }
  pid_ = pid;
  DeleteFileA(pidPath.c_str());
  return true;
}

void UnixProcess::Stop() {
  std::lock_guard<std::mutex> hold(stopLock_);
  long number = pid_;
  // A program whose status is there has ended: its number may be taken.
  int status = 0;
  std::string folder;
  if (waited_ || number <= 0 || ReadStatus(folder_ + "\\status", &status) || !UnixPathOf(folder_.c_str(), &folder)) {
    return;
  }
  // Process numbers are reused: only a process that still works in the
  // run's private folder is ended, with its group (the program alone when
  // its group is not formed yet). The stop is done when its mark is there.
  std::string mark = folder_ + "\\stopped";
  DeleteFileA(mark.c_str());
  std::string pid = std::to_string(number);
  if (!StartShell("cd " + UnixQuote(folder) + " || exit 1; d=$(pwd -P); p=" + pid +
                  "; [ -n \"$d\" ] && [ \"$(cd /proc/$p/cwd 2>/dev/null && pwd -P)\" = \"$d\" ] && "
                  "{ kill -KILL -$p 2>/dev/null || kill -KILL $p; }; echo 1 >stopped")) {
    return;
  }
  int done = 0;
  if (WaitForNumberFile(mark, 10000, &done)) DeleteFileA(mark.c_str());
}

int UnixProcess::Wait() {
  if (waited_) return status_;
  // Without a time limit the wait is long but not endless: a shell that
  // never writes its status must not hang the caller for ever.
  ULONGLONG limitMs = timeLimitSeconds_ > 0 ? (ULONGLONG)(timeLimitSeconds_ + 30) * 1000 : 24ull * 3600 * 1000;
  std::string statusPath = folder_ + "\\status";
  int status = -1;
  if (WaitForNumberFile(statusPath, limitMs, &status)) {
    DeleteFileA(statusPath.c_str());
  } else {
    status = -1;
  }
  status_ = status;
  waited_ = true;
  pid_ = 0;
  return status;
}

int UnixRun(const std::vector<std::string> &argv, const UnixRunOptions &options) {
  UnixProcess process;
  if (!process.Start(argv, options)) return -1;
  return process.Wait();
}

PrivateFolder::PrivateFolder() {
  char base[MAX_PATH];
  DWORD n = GetTempPathA(sizeof(base), base);
  if (n == 0 || n >= sizeof(base)) return;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[MAX_PATH];
    // A name from GetTempFileName is unique; the file is replaced by the folder.
    if (!GetTempFileNameA(base, "zr", 0, name)) return;
    DeleteFileA(name);
    if (CreateDirectoryA(name, NULL)) {
      path_ = name;
      return;
    }
  }
}

PrivateFolder::~PrivateFolder() {
  if (Ok()) RemoveFolderTree(path_.c_str());
}

