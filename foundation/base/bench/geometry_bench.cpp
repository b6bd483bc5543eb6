// Curve-conversion benchmark: arcs to polylines and curve segments, and the
// curve fitter on runs of 10, 50 and 200 points (its cost grows with the
// square of the run). Prints conversions per second.
#include <math.h>
#include <stdio.h>
#include <vector>
#include "base.h"
#include "bench_clock.h"

namespace {

// Sums what each step returns and prints the total as the check figure, so the results are used
// and the optimiser has less room to drop the calls being timed.
template <class F>
void Measure(const char *name, int rounds, F step) {
  double start = BenchSeconds();
  double sink = 0;
  for (int i = 0; i < rounds; ++i) sink += step(i);
  double elapsed = BenchSeconds() - start;
  printf("%-40s %12.0f per second  (check %.3g)\n", name, rounds / elapsed, sink);
}

}  // namespace

int main() {
  // Shared by all the measurements: room for 400 x,y pairs. Each round copies its input in again,
  // so whatever a call writes here cannot change what the next round converts.
  std::vector<float> a(2 * 400);
  Measure("jMathVArcToLine half circle, 1 degree", 20000, [&](int) {
    const float arc[6] = {-100, 0, 0, -100, 100, 0};
    std::copy(arc, arc + 6, a.begin());
    return (double)jMathVArcToLine(a.data(), 1.0f);
  });
  Measure("jMathVArcToBez three quarters", 200000, [&](int) {
    const float arc[6] = {0, 100, 0, -100, -100, 0};
    std::copy(arc, arc + 6, a.begin());
    return (double)jMathVArcToBez(a.data());
  });
  Measure("jMathVBezToLine 64 steps", 100000, [&](int) {
    const float seg[8] = {0, 0, 0, 60, 100, 60, 100, 0};
    std::copy(seg, seg + 8, a.begin());
    return (double)jMathVBezToLine(a.data(), 64);
  });
  for (int m : {10, 50, 200}) {
    std::vector<float> run(2 * (size_t)m);
    for (int i = 0; i < m; ++i) {
      // Runs from 0 to exactly 1, so m must be at least 2; with m = 10, i = 9 gives 9 / 9 and x =
      // 100.
      double t = (double)i / (m - 1);
      run[2 * i] = (float)(100 * t);
      run[2 * i + 1] = (float)(80 * sin(3.0 * t));
    }
    char name[64];
    snprintf(name, sizeof name, "jMathVLineToBezier %d points", m);
    Measure(name, m <= 50 ? 2000 : 200, [&](int) {
      std::copy(run.begin(), run.end(), a.begin());
      // Passed by address, so it is set afresh each round and m keeps the run's length.
      int count = m;
      return jMathVLineToBezier(a.data(), &count);
    });
  }
  return 0;
}
