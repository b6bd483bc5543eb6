// The clock of the benchmark programs: seconds from QueryPerformanceCounter.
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

#endif
