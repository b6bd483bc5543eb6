// Seconds from the performance counter, for the preview benchmarks.
#ifndef PREVIEW_BENCH_CLOCK_H
#define PREVIEW_BENCH_CLOCK_H

#include <windows.h>

inline double Now() {
  static LARGE_INTEGER frequency = {};
  if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return (double)t.QuadPart / (double)frequency.QuadPart;
}

// A shown top-level window of the given size to hold a preview.
inline HWND BenchHost(int width, int height) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(NULL);
  wc.lpszClassName = "PreviewBenchHost";
  RegisterClassA(&wc);
  return CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, NULL, NULL,
                         wc.hInstance, NULL);
}

#endif
