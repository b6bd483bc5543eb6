// Helpers shared by the Cordix tests: small integers as values, a recorder
// of free callbacks, and a count of Cordix's live heap blocks for leak
// checks.
#ifndef CORDIX_TEST_SUPPORT_H
#define CORDIX_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <stdint.h>
#include <vector>
#include "cordix.h"

inline void *V(intptr_t n) { return reinterpret_cast<void *>(n); }
inline intptr_t N(const void *p) { return reinterpret_cast<intptr_t>(p); }

// Every (value, tag) a container handed to its free callback.
struct Freed {
  intptr_t value;
  uint32_t tag;
  bool operator==(const Freed &o) const { return value == o.value && tag == o.tag; }
};
extern std::vector<Freed> gFreed;
void RecordFree(void *value, uint32_t tag);

// A copy function for the Duplicate calls: value + 1000, while the budget
// (an int behind user) lasts; then NULL.
void *CopyWithBudget(void *value, uint32_t tag, void *user);

// Blocks that Cordix.dll has taken from the system heaps and not given
// back: its imports of HeapAlloc and HeapFree are routed through counters.
long CordixLiveBlocks();

// Fails the test when Cordix holds more blocks at the end than at the
// start. Nodes are opened once first so that the register of live nodes
// (kept for the life of the process) already exists.
class HeapLeakTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  long before_ = 0;
};

#endif
