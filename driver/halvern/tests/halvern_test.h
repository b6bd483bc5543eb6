// Shared by the halftoning tests: a fixture that fails a test which leaves
// blocks of the suite's allocator behind, an owner for handles, and readers
// of output rows.
#ifndef HALVERN_TEST_H
#define HALVERN_TEST_H

#include <gtest/gtest.h>
#include <stdint.h>
#include <vector>
#include "base.h"
#include "halvern.h"

class LeakCheckedTest : public ::testing::Test {
 protected:
  void SetUp() override { blocks_ = jMemGetMemorySize(1); }
  void TearDown() override { EXPECT_EQ(jMemGetMemorySize(1), blocks_) << "blocks left allocated"; }

 private:
  DWORD blocks_ = 0;
};

// Owns a handle until the end of a scope.
template <typename T, void (*Release)(T *)>
class Owned {
 public:
  explicit Owned(T *handle) : handle_(handle) {}
  ~Owned() { Release(handle_); }
  Owned(const Owned &) = delete;
  Owned &operator=(const Owned &) = delete;
  T *get() const { return handle_; }

 private:
  T *handle_;
};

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

#endif  // HALVERN_TEST_H
