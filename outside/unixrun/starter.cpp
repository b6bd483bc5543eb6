// The starter: starts Unix programs for a larger process under Wine.
//
// Wine forks the calling process to start a Unix program. Forking a process
// of some hundred megabytes takes tens of milliseconds, and leaves its pages
// copy-on-write, so its other threads then fault on each page they write.
// This small process does the starting instead: it reads shell scripts from
// its standard input, starts each, answers on its standard output, and ends
// with its input (when the process that started it has gone). The programs
// it started end with it (its lifeline, shell_start.h), so a caller that was
// killed leaves no program running.
#include <windows.h>

#include <string>

#include "shell_start.h"

namespace {

bool ReadAll(HANDLE in, void *data, DWORD size) {
  char *at = static_cast<char *>(data);
  while (size > 0) {
    DWORD got = 0;
    if (!ReadFile(in, at, size, &got, NULL) || got == 0) return false;
    at += got;
    size -= got;
  }
  return true;
}

DWORD WINAPI EndWithCaller(LPVOID caller) {
  WaitForSingleObject(static_cast<HANDLE>(caller), INFINITE);
  TerminateProcess(GetCurrentProcess(), 0);
  return 0;
}

// The caller ("pid creation-time" in argv[1], argv[2]) is watched from a
// thread of its own; false when it has already gone (or is not named).
bool WatchCaller(int argc, char **argv) {
  if (argc < 3) return false;
  const DWORD pid = strtoul(argv[1], NULL, 10);
  const unsigned long long created = strtoull(argv[2], NULL, 10);
  if (pid == 0) return false;
  HANDLE caller = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!caller) return false;
  // Gone, and its number taken by another process meanwhile.
  if (ShellProcessCreationTime(caller) != created || WaitForSingleObject(caller, 0) != WAIT_TIMEOUT) {
    CloseHandle(caller);
    return false;
  }
  HANDLE watcher = CreateThread(NULL, 64 * 1024, EndWithCaller, caller, STACK_SIZE_PARAM_IS_A_RESERVATION, NULL);
  if (!watcher) {
    CloseHandle(caller);
    return false;
  }
  CloseHandle(watcher);
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  if (!WatchCaller(argc, argv)) return 0;
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE), out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (in == NULL || in == INVALID_HANDLE_VALUE || out == NULL || out == INVALID_HANDLE_VALUE) return 1;
  std::string script;
  for (;;) {
    DWORD length = 0;
    if (!ReadAll(in, &length, sizeof(length)) || length == 0 || length > kShellScriptLimit) return 0;
    script.resize(length);
    if (!ReadAll(in, &script[0], length)) return 0;
    char answer = ShellStartHere(script) ? 1 : 0;
    DWORD written = 0;
    if (!WriteFile(out, &answer, 1, &written, NULL) || written != 1) return 0;
  }
}
