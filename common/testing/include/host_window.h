// A top-level window of the test or benchmark program to hold the windows
// under test, with a window procedure of the caller's.
#ifndef SUITE_HOST_WINDOW_H
#define SUITE_HOST_WINDOW_H

#include <windows.h>

// A window of the class className at (0, 0), width x height; the class is
// registered with proc (and background, if any) on first use. NULL when the
// class or the window cannot be made.
inline HWND CreateHostWindow(const char *className, DWORD style, int width, int height, WNDPROC proc = DefWindowProcA,
                             const char *title = "", HBRUSH background = NULL) {
  HINSTANCE instance = GetModuleHandleA(NULL);
  WNDCLASSA wc = {};
  if (!GetClassInfoA(instance, className, &wc)) {
    wc = WNDCLASSA{};
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hbrBackground = background;
    wc.lpszClassName = className;
    if (!RegisterClassA(&wc)) return NULL;
  }
  return CreateWindowExA(0, className, title, style, 0, 0, width, height, NULL, NULL, instance, NULL);
}

#endif
