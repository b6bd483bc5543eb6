// Throughput of the element list: creating and appending elements, looking
// them up by id, sorting and clearing. Prints operations per second.
#include <windows.h>
#include <stdio.h>
#include <vector>

#include "base.h"
#include "bench_clock.h"
#include "chainel.h"

namespace {

void Report(const char *what, double count, double from) {
  double s = BenchSeconds() - from;
  // A span of zero seconds prints a rate of 0 instead of dividing by it.
  printf("%-34s %10.0f ops in %8.3f s  %12.0f ops/s\n", what, count, s, s > 0 ? count / s : 0.0);
}

// Keys lie in 0 to 999, so the difference cannot overflow.
int CompareKeys(intptr_t a, intptr_t b, intptr_t) { return *(const int *)a - *(const int *)b; }

}  // namespace

int main() {
  const int kElems = 200000;
  const int kLookups = 100;
  std::vector<int> keys(kElems);
  unsigned seed = 12345;
  // The fixed seed gives each run the same keys; 200000 elements share at most 1000 values, so the
  // sort meets many ties.
  for (int &k : keys) k = (int)((seed = seed * 1103515245u + 12345u) >> 8) % 1000;

  ChainelList *list = jChainelOpen();
  if (!list) return 1;

  double t = BenchSeconds();
  for (int i = 0; i < kElems; ++i) {
    ExtElem *e = jExtElemCreate();
    if (!e) return 1;
    jExtElemSetData(e, (intptr_t)&keys[i]);
    jChainelAppendElem(list, e);
  }
  Report("create + append", kElems, t);

  t = BenchSeconds();
  long long found = 0;
  for (int i = 0; i < kLookups; ++i)
    found += jChainelIndexOf(list, jChainelGetElem(list, (i * 1931) % kElems)->id) >= 0;
  // jChainelIndexOf scans from slot 0, so the count is elements compared, not calls: 100 lookups
  // at about half of 200000 each make 10000000.
  Report("index of id (200k list, elements)", (double)kLookups * kElems / 2, t);

  t = BenchSeconds();
  jChainelSort(list, CompareKeys, 0);
  Report("sort (200k elements)", kElems, t);

  t = BenchSeconds();
  const int kMoves = 2000;
  for (int i = 0; i < kMoves; ++i) {
    ExtElem *e = jChainelRemoveElem(list, (i * 31) % kElems);
    // The list is one element short here, yet the position tops out at 1999 * 17 = 33983, well
    // inside it.
    jChainelInsertElem(list, (i * 17) % kElems, e);
  }
  Report("move (remove + insert, 200k list)", kMoves, t);

  t = BenchSeconds();
  jChainelClose(list);
  Report("clear + close", kElems, t);
  printf("lookups found: %lld\n", found);
  return 0;
}
