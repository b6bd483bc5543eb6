// Starting `/bin/sh -c script` from this process, shared by the run helper
// and the starter process.
#ifndef UNIXRUN_SHELL_START_H
#define UNIXRUN_SHELL_START_H

#include <windows.h>

#include <string>

// A text in `codePage` as UTF-16.
std::wstring ShellWiden(const std::string &text, UINT codePage);

// An entry of Wine's kernel32 (NULL outside Wine).
FARPROC ShellKernel32Entry(const char *name);

// Starts `/bin/sh -c script` (UTF-8) without waiting for it.
bool ShellStartHere(const std::string &script);

// Requests to the starter process: the length of the script (4 bytes, in
// this machine's order), then the script; the answer is one byte, 1 when
// the shell was started.
const DWORD kShellScriptLimit = 1 << 20;

#endif  // UNIXRUN_SHELL_START_H
