// A program of the suite started by a test: by full path, its command line
// quoted; waited for with a bound; ended by the test when it is still
// running at the end.
#ifndef SUITE_TEST_PROCESS_H
#define SUITE_TEST_PROCESS_H

#include <windows.h>

#include <string>

class TestProcess {
 public:
  TestProcess() = default;
  TestProcess(const TestProcess &) = delete;
  TestProcess &operator=(const TestProcess &) = delete;
  ~TestProcess() {
    if (!process_.hProcess) return;
    if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 9);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
  }
  // Starts "exe" args.
  bool Start(const std::string &exe, const std::string &args) {
    std::string line = "\"" + exe + "\" " + args;
    STARTUPINFOA start = {};
    start.cb = sizeof start;
    return CreateProcessA(exe.c_str(), &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &start, &process_) != 0;
  }
  // True and the exit code once it has ended within ms.
  bool Ended(DWORD ms, DWORD *code) {
    if (!process_.hProcess || WaitForSingleObject(process_.hProcess, ms) != WAIT_OBJECT_0) return false;
    GetExitCodeProcess(process_.hProcess, code);
    return true;
  }

 private:
  PROCESS_INFORMATION process_ = {};
};

#endif
