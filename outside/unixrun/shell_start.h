// Starting `/bin/sh -c script` from this process, shared by the run helper
// and the starter process, and the lifeline that ends the programs started
// from this process when it goes.
#ifndef UNIXRUN_SHELL_START_H
#define UNIXRUN_SHELL_START_H

#include <windows.h>

#include <string>

// A text in `codePage` as UTF-16.
std::wstring ShellWiden(const std::string &text, UINT codePage);

// An entry of Wine's kernel32 (NULL outside Wine).
FARPROC ShellKernel32Entry(const char *name);

// Starts `/bin/sh -c script` (UTF-8) without waiting for it. The script
// finds in $ur_groups the Unix folder where it registers each program
// group it starts (an empty file named by the group's number, removed when
// the group has ended); $ur_groups is empty when this process has no
// lifeline:
//
//   : >"$ur_groups/$p" || kill the group (the lifeline has already gone)
//
// When this process ends, however it ends, the groups registered are
// killed: the process holds a named pipe open, and a watcher started with
// it reads the pipe until its end.
bool ShellStartHere(const std::string &script);

// When the process was started (0 when that cannot be read): with its
// number, it names a process that may have ended and had its number reused.
unsigned long long ShellProcessCreationTime(HANDLE process);

// A small number file written by a shell (one echo: empty or whole);
// false while it is missing or empty.
bool ShellReadNumberFile(const std::string &path, int *value);
// Waits for such a file; false after limitMs.
bool ShellWaitForNumberFile(const std::string &path, ULONGLONG limitMs, int *value);

// The starter process is started with the caller's number and creation
// time as its two arguments, and ends when that process has ended.
// Requests to the starter process: the length of the script (4 bytes, in
// this machine's order), then the script; the answer is one byte, 1 when
// the shell was started.
const DWORD kShellScriptLimit = 1 << 20;

#endif  // UNIXRUN_SHELL_START_H
