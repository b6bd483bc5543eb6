// What the benchmark programs share: the clock (seconds from
// QueryPerformanceCounter) and a window to hold what they paint.
#ifndef SUITE_BENCH_CLOCK_H
#define SUITE_BENCH_CLOCK_H

#include <windows.h>

// Seconds since an arbitrary start; only differences mean anything.
inline double BenchSeconds() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return (double)f.QuadPart;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return (double)t.QuadPart / frequency;
}

// The same clock in milliseconds.
inline double BenchMilliseconds() { return BenchSeconds() * 1000.0; }

// The shortest of `rounds` runs of body, in seconds.
template <class F>
double BenchBest(int rounds, F body) {
  double best = 1e30;
  for (int r = 0; r < rounds; ++r) {
    double start = BenchSeconds();
    body();
    double t = BenchSeconds() - start;
    if (t < best) best = t;
  }
  return best;
}

// A shown top-level popup window of the given size (a system static
// control), to hold the window a benchmark paints.
inline HWND BenchHost(int width, int height) {
  return CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, NULL, NULL,
                         GetModuleHandleA(NULL), NULL);
}

#endif
