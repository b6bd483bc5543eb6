/*
 * Checks that a machine list is allocated as a head plus a zeroed slot array, that unusable sizes
 * are refused, and that one call frees both.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include "machine_list.h"

namespace {

TEST(MachineList, SlotsAreZeroFilledAndFreedWithTheHead) {
  MachineList *list = MachineListAllocSlots(3, 400);
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(0, list->count);
  EXPECT_EQ(3, list->capacity);
  ASSERT_NE(nullptr, list->entries);
  const unsigned char *bytes = (const unsigned char *)list->entries;
  for (int i = 0; i < 1200; ++i) ASSERT_EQ(0, bytes[i]) << i;
  // 3 slots of 400 bytes make 1200; HeapSize also shows that the array is a process heap block of
  // its own.
  EXPECT_EQ(1200u, HeapSize(GetProcessHeap(), 0, list->entries));
  MachineListFree(list);
  MachineListFree(nullptr);
}

TEST(MachineList, RefusedCapacities) {
  EXPECT_EQ(nullptr, MachineListAllocSlots(0, 400));
  EXPECT_EQ(nullptr, MachineListAllocSlots(-1, 400));
  EXPECT_EQ(nullptr, MachineListAllocSlots(1, 0));
  EXPECT_EQ(nullptr, MachineListAllocSlots(0x7FFFFFFF, 400));  // more than 2 GB of slots
}

// A head whose array is gone (a list another program filled) is freed too.
TEST(MachineList, HeadWithoutArray) {
  MachineList *list = MachineListAllocSlots(1, 8);
  ASSERT_NE(nullptr, list);
  HeapFree(GetProcessHeap(), 0, list->entries);
  // Clearing the pointer keeps MachineListFree from releasing the array a second time.
  list->entries = nullptr;
  MachineListFree(list);
}

}  // namespace
