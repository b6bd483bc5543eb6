/*
 * Saves preset and profile lists to files, loads them into newly opened lists and compares, and
 * checks what a full list, a missing file or a missing callback gives. A preset entry carries
 * colour attributes plus a block defined by the caller, here Condition. One callback fills that
 * block with defaults, and two others move its fields from and to the store. Reloading into a new
 * list makes sure the values come from the file.
 */
#include <gtest/gtest.h>

#include "device_testing.h"

namespace {

struct Condition {
  int32_t a, b, c;
};

void *InitCondition(void *data) {
  Condition *c = (Condition *)data;
  c->a = 600;
  c->b = 600;
  c->c = 0;
  return data;
}

// An absent key leaves its field alone, so b, which has no key, loads as 600 although c1 was saved
// with 1200.
int32_t ReadCondition(HREGS store, void *data) {
  char v[REGS_VALUE_BUFFER];
  if (jRegsGetKey(store, "A", v)) ((Condition *)data)->a = atoi(v);
  if (jRegsGetKey(store, "C", v)) ((Condition *)data)->c = atoi(v);
  return 1;
}

int32_t WriteCondition(HREGS store, void *data) {
  char v[16];
  snprintf(v, sizeof v, "%d", ((Condition *)data)->a);
  jRegsSetKey(store, "A", v);
  snprintf(v, sizeof v, "%d", ((Condition *)data)->c);
  return jRegsSetKey(store, "C", v);
}

HPRESETLIST OpenList(int32_t capacity) {
  return jPresetListOpen(nullptr, capacity, 0, sizeof(Condition), InitCondition, nullptr, ReadCondition,
                         WriteCondition);
}

TEST(PresetList, FileRoundTripsEntriesInOrder) {
  const char *path = "device_presets.pcf";
  HPRESETLIST list = OpenList(20);
  ASSERT_NE(nullptr, list);
  ColourAttributes a;
  jColAttrInit(&a);
  Condition c1 = {1200, 1200, 1}, c2 = {600, 600, 0};
  a.totalInkLimit = 200;
  // Adding returns the new entry's index, or -1 once the list is full.
  EXPECT_EQ(0, jPresetListAddItem(list, "Plain", &a, &c1));
  EXPECT_EQ(1, jPresetListAddItem(list, "Gloss", &a, &c2));
  ASSERT_EQ(1, jPresetListSaveFile(list, path));
  jPresetListClose(list);

  list = OpenList(20);
  ASSERT_EQ(1, jPresetListLoadFile(list, path));
  ASSERT_EQ(2, jPresetListGetNum(list));
  ColourAttributes r;
  Condition rc;
  char name[64];
  ASSERT_EQ(1, jPresetListGetItem(list, 0, &r, &rc, name));
  EXPECT_STREQ("Plain", name);
  EXPECT_EQ(200, r.totalInkLimit);
  EXPECT_EQ(1200, rc.a);
  EXPECT_EQ(600, rc.b);  // not stored: from the init callback
  EXPECT_EQ(1, rc.c);
  EXPECT_EQ(0, jPresetListGetItem(list, 2, &r, &rc, name));
  jPresetListClose(list);

  list = OpenList(1);  // entries past the capacity are not taken
  ASSERT_EQ(1, jPresetListLoadFile(list, path));
  EXPECT_EQ(1, jPresetListGetNum(list));
  EXPECT_EQ(-1, jPresetListAddItem(list, "x", &a, &c1));
  // A missing file counts as a successful load of an empty list, so the entry held from before is
  // dropped.
  ASSERT_EQ(1, jPresetListLoadFile(list, "device_no_such_list.pcf"));
  EXPECT_EQ(0, jPresetListGetNum(list));
  jPresetListClose(list);
  DeleteFileA(path);
}

TEST(PresetList, OpenNeedsItsCallbacks) {
  EXPECT_EQ(nullptr, jPresetListOpen(nullptr, 20, 0, 12, nullptr, nullptr, ReadCondition, WriteCondition));
  EXPECT_EQ(nullptr, jPresetListOpen(nullptr, 20, 0, 12, InitCondition, nullptr, nullptr, WriteCondition));
  EXPECT_EQ(nullptr, jPresetListOpen(nullptr, 20, 0, 0, InitCondition, nullptr, ReadCondition, WriteCondition));
  EXPECT_EQ(-1, jPresetListGetNum(nullptr));
  EXPECT_EQ(0, jPresetListClose(nullptr));
}

TEST(ProfileList, FileRoundTrip) {
  const char *path = "device_profiles.tgp";
  ScratchStore s(path);
  ASSERT_EQ(1, jRegsOpenDirectory(s.store, "\\PROFILELIST"));
  jRegsSetKey(s.store, "FILE_0000", "a.icc");
  jRegsSetKey(s.store, "FILE_0001", "b.icc");
  // The keys must reach the file before the list loads it by path, as s still holds the store
  // open.
  ASSERT_EQ(1, jRegsFlush(s.store));
  HPFLIST list = jPFListOpen(10);
  ASSERT_EQ(1, jPFListLoadListFile(list, path));
  EXPECT_EQ(2, jPFListGetNum(list));
  const char *copy = "device_profiles_copy.tgp";
  ASSERT_EQ(1, jPFListSaveListFile(list, copy));
  jPFListClose(list);
  // Room for one, so only one of the two saved names is taken and the load still succeeds.
  list = jPFListOpen(1);
  ASSERT_EQ(1, jPFListLoadListFile(list, copy));
  EXPECT_EQ(1, jPFListGetNum(list));
  jPFListClose(list);
  DeleteFileA(copy);
  EXPECT_EQ(nullptr, jPFListOpen(0));
}

}  // namespace
