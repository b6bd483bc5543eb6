// What the halftoning tests (Halvern's and the screening's) share: the leak
// check of the suite's allocator, owners for the handles, and readers of
// output rows.
#ifndef HALVERN_TESTING_H
#define HALVERN_TESTING_H

#include <gtest/gtest.h>
#include <stdint.h>
#include <vector>
#include "base.h"
#include "halvern.h"
#include "scoped_handle.h"
#include "suite_testing.h"

using LeakCheckedTest = MemLeakCheck;

template <typename T, void (*Release)(T *)>
using Owned = ScopedBlock<T, Release>;

using Diffusion = Owned<ErrDiffHandle, jErrDiffRelease>;
using Binariser = Owned<SimpBinHandle, jSimpBinRelease>;

// Dot of pixel x, plane p of an output row: 0 or 1 in the one-bit layout,
// the pair 0 ... 3 (high bit 2, low bit 1) in the two-bit layout.
inline int DotAt(const uint8_t *row, int planes, int x, int p, bool twoBits) {
  if (!twoBits) return (row[(x / 8) * planes + p] >> (7 - x % 8)) & 1;
  return (row[(x / 4) * planes + p] >> (6 - 2 * (x % 4))) & 3;
}

inline int RowBytes(int width, int planes, bool twoBits) {
  return (twoBits ? (width + 3) / 4 : (width + 7) / 8) * planes;
}

#endif  // HALVERN_TESTING_H
