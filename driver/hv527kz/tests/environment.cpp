// Test environment: a paper-profile list for model 0 ("Plain", 600 x 600
// dpi, CMY+K) beside the test program, where both the plug-in and the
// compiled-in driver code find it at module start; model 1 has none.
#include <gtest/gtest.h>

#include "driver_test_util.h"

namespace {

class DriverEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    HPRESETLIST list = jPresetListOpen(nullptr, 20, 0, 12, PrintConditionInit, nullptr, PrintConditionRead,
                                       PrintConditionWrite);
    ASSERT_NE(nullptr, list);
    ColourAttributes attributes;
    jColAttrInit(&attributes);
    strcpy(attributes.name, "Plain");
    PrintCondition condition = {600, 600, 0};
    ASSERT_EQ(0, jPresetListAddItem(list, "Plain", &attributes, &condition));
    ASSERT_EQ(1, jPresetListSaveFile(list, "HV527KZ.pcf"));
    jPresetListClose(list);
    DeleteFileA("HV719KZ.pcf");
    ASSERT_EQ(1, ModuleStart(GetModuleHandleA(NULL)));
  }
  void TearDown() override {
    ModuleEnd();
    DeleteFileA("HV527KZ.pcf");
  }
};

::testing::Environment *const gEnvironment = ::testing::AddGlobalTestEnvironment(new DriverEnvironment);

}  // namespace
