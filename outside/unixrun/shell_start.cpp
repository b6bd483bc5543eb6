#include "shell_start.h"

#include "unixrun.h"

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
