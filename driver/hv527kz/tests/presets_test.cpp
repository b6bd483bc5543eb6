/*
 * Checks that separation presets survive the trip to and from a store file, and that print
 * conditions get their defaults and display text. The preset tests work from both ends: one builds
 * a store key by key and reads it through PresetStoreRead, the other writes a preset list and
 * inspects the resulting keys before reading it back. Each works on a scratch file of its own
 * name, so neither depends on the other's data. The print condition test needs no file.
 */
#include <gtest/gtest.h>

#include "driver_test_util.h"

namespace {

TEST(PresetStore, ReadsPresetsInFileOrderWithDefaultsForMissingKeys) {
  {
    ScratchStore s("hv527kz_presets.isp");
    // PRESET_0003 is created before PRESET_0001, so a reader that sorted by number would return
    // "First" at index 0 and fail.
    ASSERT_EQ(1, jRegsOpenDirectory(s.store, "\\IMGSEPARATE\\PRESET_0003"));
    jRegsSetKey(s.store, "NAME", "Third");
    jRegsSetKey(s.store, "SCREENING_K_TYPE", "1");
    jRegsSetKey(s.store, "SCREENING_C_LPI", "133.0");
    ASSERT_EQ(1, jRegsOpenDirectory(s.store, "\\IMGSEPARATE\\PRESET_0001"));
    jRegsSetKey(s.store, "NAME", "First");
    jRegsSetKey(s.store, "WHITE_OFFSET_VALUE", "-1.50");
    ASSERT_EQ(1, jRegsFlush(s.store));

    SeparationPreset presets[2];
    // The 0x55 fill makes a field that the read leaves unset show up as garbage instead of passing
    // as a default.
    for (auto &p : presets) memset(&p, 0x55, sizeof p);
    ASSERT_EQ(2, PresetStoreRead(s.path.c_str(), NULL, presets, 2));
    EXPECT_STREQ("Third", presets[0].name);
    // Plane arrays run C, M, Y, K: SCREENING_K_TYPE lands at index 3 and SCREENING_C_LPI at index
    // 0.
    EXPECT_EQ(1, presets[0].screeningType[3]);
    EXPECT_FLOAT_EQ(133.0f, presets[0].screeningLpi[0]);
    EXPECT_FLOAT_EQ(80.0f, presets[0].screeningLpi[1]);
    EXPECT_FLOAT_EQ(-45.0f, presets[0].screeningAngle[3]);
    EXPECT_STREQ("First", presets[1].name);
    EXPECT_FLOAT_EQ(-1.5f, presets[1].whiteOffsetValue);
    EXPECT_EQ(150, presets[1].whiteCoverage);
    EXPECT_EQ(1, PresetStoreRead(s.path.c_str(), NULL, presets, 1));  // beyond the maximum: ignored
  }
  SeparationPreset one;
  EXPECT_EQ(0, PresetStoreRead("hv527kz_no_presets.isp", NULL, &one, 1));
}

// Writing replaces the whole directory: after deleting the first of three
// presets the two left are PRESET_0000 and PRESET_0001, with every key in
// its form, and they read back as written.
TEST(PresetStore, WriteReplacesThePresetsInListOrder) {
  ScratchStore s("hv527kz_presets_write.isp");
  // PresetStoreWrite opens the file by its path, so the scratch handle is closed first and cleared
  // because it is no longer valid.
  jRegsClose(s.store);
  s.store = NULL;
  DriverModel model;
  memset(&model, 0, sizeof model);
  const char *names[3] = {"One", "Two", "Three"};
  for (int i = 0; i < 3; ++i) {
    PresetSetDefaults(&model.presets[i]);
    strcpy(model.presets[i].name, names[i]);
  }
  // Index 2 moves to index 1 once preset 0 is removed, so these values are expected under
  // PRESET_0001.
  model.presets[2].screeningLpi[1] = 120.0f;
  model.presets[2].whiteOffsetValue = -1.5f;
  model.presets[1].lock = 1;
  model.presetCount = 3;
  // Writing three first leaves a PRESET_0002 in the file, which the second, shorter write has to
  // get rid of.
  ASSERT_EQ(1, PresetStoreWrite(s.path.c_str(), NULL, model.presets, 3));
  ASSERT_TRUE(PresetRemove(&model, 0));
  EXPECT_EQ(2, model.presetCount);
  EXPECT_STREQ("", model.presets[PRESET_MAX - 1].name);  // the freed slot has the defaults
  // With two presets left the valid indexes are 0 and 1, so 2 is refused.
  EXPECT_FALSE(PresetRemove(&model, 2));
  ASSERT_EQ(1, PresetStoreWrite(s.path.c_str(), NULL, model.presets, model.presetCount));

  HREGS store = jRegsOpen(s.path.c_str());
  ASSERT_NE(nullptr, store);
  ASSERT_EQ(1, jRegsOpenDirectory(store, "\\IMGSEPARATE"));
  EXPECT_EQ(2, jRegsEnumDirectory(store, NULL));
  struct Key {
    const char *directory, *key, *value;
  };
  const Key keys[] = {
      {"\\IMGSEPARATE\\PRESET_0000", "NAME", "Two"},
      {"\\IMGSEPARATE\\PRESET_0000", "LOCK", "1"},
      {"\\IMGSEPARATE\\PRESET_0001", "NAME", "Three"},
      {"\\IMGSEPARATE\\PRESET_0001", "SCREENING_M_LPI", "120.0"},
      {"\\IMGSEPARATE\\PRESET_0001", "SCREENING_K_ANGLE", "-45.0"},
      {"\\IMGSEPARATE\\PRESET_0001", "REMOVAL_TOLERANCE_VALUE", "1.0"},
      {"\\IMGSEPARATE\\PRESET_0001", "WHITE_OFFSET_VALUE", "-1.50"},
      {"\\IMGSEPARATE\\PRESET_0001", "WHITE_COVERAGE", "150"},
  };
  for (const Key &k : keys) {
    SCOPED_TRACE(k.key);
    // The marker text makes a lookup that writes nothing fail the comparison.
    char value[REGS_VALUE_BUFFER] = "<missing>";
    ASSERT_EQ(1, jRegsOpenDirectory(store, k.directory));
    jRegsGetKey(store, k.key, value);
    EXPECT_STREQ(k.value, value);
  }
  jRegsClose(store);
  SeparationPreset back[3];
  ASSERT_EQ(2, PresetStoreRead(s.path.c_str(), NULL, back, 3));
  EXPECT_STREQ("Three", back[1].name);
  EXPECT_FLOAT_EQ(-1.5f, back[1].whiteOffsetValue);
  EXPECT_EQ(0, PresetStoreWrite(NULL, NULL, model.presets, 1));
}

TEST(PrintCondition, CallbacksAndText) {
  // Starts from values that differ from the defaults, so the checks prove that the init overwrites
  // them.
  PrintCondition c = {0, 0, 7};
  PrintConditionInit(&c);
  EXPECT_EQ(600, c.dpiX);
  EXPECT_EQ(0, c.inkType);
  char text[64];
  // Ink type 5 has no ink text, so its result ends after the dash and space.
  const struct {
    PrintCondition condition;
    const char *text;
  } cases[] = {
      {{600, 600, 0}, "600 x 600 dpi - 4色(CMY+K) "},
      {{1200, 1200, 1}, "1200 x 1200 dpi - 4色(CMY+W) "},
      {{600, 600, 5}, "600 x 600 dpi - "},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.text);
    ASSERT_EQ(1, PrintConditionText(&k.condition, text, sizeof text));
    EXPECT_STREQ(k.text, text);
  }
  char notAStore[8] = "SGER";
  EXPECT_EQ(0, PrintConditionRead((HREGS)(void *)notAStore, &c));
  EXPECT_EQ(0, PrintConditionWrite((HREGS)(void *)notAStore, &c));
}

}  // namespace
