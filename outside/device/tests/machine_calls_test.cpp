#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "device_testing.h"
#include "suite_testing.h"

namespace {

typedef int32_t (*CallsFunc)(int32_t which);

// One machine of a test plug-in, opened for the test and closed after it.
class TestMachine {
 public:
  explicit TestMachine(const char *plugin, bool open = true) {
    const std::string path = ProgramFolder() + "\\device_test_plugins\\" + plugin;
    strcpy(entry.machineName, "Test Machine");
    strcpy(entry.driverPath, path.c_str());
    entry.kindFlags = 1;
    if (open) opened_ = jPdeviceOpenMachine(&entry) != 0;
    calls_ = reinterpret_cast<CallsFunc>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA(path.c_str()), "TestPluginCalls")));
  }
  ~TestMachine() {
    if (entry.driverContext) jPdeviceCloseMachine(&entry);
  }
  bool opened() const { return opened_; }
  int32_t Calls(int32_t which) const { return calls_ ? calls_(which) : -1; }
  // The machine's settings as the store form gives them back.
  std::string Key(const char *key, const char *directory = nullptr) {
    ScratchStore s("machine_calls_keys.rgs");
    char value[REGS_VALUE_BUFFER] = "";
    if (!jRegsOpenDirectory(s.store, "\\PARAM") || !jPdeviceReceiveParam(&entry, s.store, "", "colattr")) return "<none>";
    jRegsOpenDirectory(s.store, directory ? directory : "\\PARAM");
    return jRegsGetKey(s.store, key, value) ? value : "<missing>";
  }

  MachineEntry entry = {};

 private:
  bool opened_ = false;
  CallsFunc calls_ = nullptr;
};

TEST(DeviceMachines, PluginsOfTheFolderAreListed) {
  const std::string folder = ProgramFolder() + "\\device_test_plugins";
  ASSERT_EQ(2, jPdeviceGetDirMachine(folder.c_str(), nullptr));
  MachineEntry entries[2] = {};
  ASSERT_EQ(2, jPdeviceGetDirMachine(folder.c_str(), entries));
  EXPECT_STREQ("Test Machine", entries[0].machineName);
}

// Presses a button of the settings dialog after setting the selected
// key's value, from a thread of its own.
class SettingsDialogDriver {
 public:
  SettingsDialogDriver(int line, const char *value, int button) {
    worker_ = std::thread([=] {
      HWND dialog = NULL;
      WaitFor([&] { return (dialog = FindOwnDialog("Test Machine")) != NULL && SendDlgItemMessageA(dialog, 100, LB_GETCOUNT, 0, 0) == 2; }, 30000);
      if (!dialog) return;
      found_ = true;
      SendDlgItemMessageA(dialog, 100, LB_SETCURSEL, line, 0);
      SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(100, LBN_SELCHANGE), (LPARAM)GetDlgItem(dialog, 100));
      char shown[64] = "";
      GetDlgItemTextA(dialog, 101, shown, sizeof shown);
      shownValue_ = shown;
      SetDlgItemTextA(dialog, 101, value);  // EN_CHANGE takes it
      char lineText[128] = "";
      SendDlgItemMessageA(dialog, 100, LB_GETTEXT, line, (LPARAM)lineText);
      lineText_ = lineText;
      PostMessageA(dialog, WM_COMMAND, button, 0);
    });
  }
  ~SettingsDialogDriver() { Join(); }
  void Join() {
    if (worker_.joinable()) worker_.join();
  }
  bool found() { return Join(), found_; }
  std::string shownValue_, lineText_;

 private:
  std::thread worker_;
  std::atomic<bool> found_{false};
};

TEST(DeviceMachines, SetupDialogOfDeviceEditsTheSettingsThePluginExposes) {
  TestMachine m("TestPlugin.dll");
  ASSERT_TRUE(m.opened());
  {
    SettingsDialogDriver driver(0, "4", IDOK);
    EXPECT_EQ(1, jPdeviceSetupMachine(&m.entry, NULL));
    ASSERT_TRUE(driver.found());
    EXPECT_EQ("1", driver.shownValue_);
    EXPECT_EQ("COPIES = 4", driver.lineText_);
  }
  EXPECT_EQ("4", m.Key("COPIES"));
  EXPECT_EQ("plain", m.Key("MEDIA"));
  {
    SettingsDialogDriver driver(1, "glossy", IDCANCEL);
    EXPECT_EQ(0, jPdeviceSetupMachine(&m.entry, NULL));
    ASSERT_TRUE(driver.found());
    EXPECT_EQ("plain", driver.shownValue_);
  }
  EXPECT_EQ("plain", m.Key("MEDIA"));  // cancel changes nothing
  EXPECT_EQ(0, m.Calls(0));
}

TEST(DeviceMachines, SetupAndPresetDialogsOfThePluginAreUsedWhenItHasThem) {
  TestMachine m("TestPluginDialogs.dll");
  ASSERT_TRUE(m.opened());
  EXPECT_EQ(1, jPdeviceSetupMachine(&m.entry, NULL));
  EXPECT_EQ(1, m.Calls(0));
  EXPECT_EQ("7", m.Key("COPIES"));
  EXPECT_EQ(1, jPdeviceIsManageableMachine(&m.entry));
  EXPECT_EQ(1, jPdeviceManageMachine(&m.entry, NULL, 1));
  EXPECT_EQ(1, m.Calls(1));
  EXPECT_EQ(1, m.Calls(2));
  EXPECT_EQ(1, jPdeviceManageMachine(&m.entry, NULL, 0));
  EXPECT_EQ(0, m.Calls(2));
}

TEST(DeviceMachines, ClosedOrMissingMachines) {
  TestMachine closed("TestPluginDialogs.dll", false);
  EXPECT_EQ(1, jPdeviceIsManageableMachine(&closed.entry));  // asked of list entries, before opening
  EXPECT_EQ(0, jPdeviceSetupMachine(&closed.entry, NULL));
  EXPECT_EQ(0, jPdeviceManageMachine(&closed.entry, NULL, 1));
  closed.entry.kindFlags = 0;
  EXPECT_EQ(0, jPdeviceIsManageableMachine(&closed.entry));
  TestMachine plain("TestPlugin.dll", false);
  EXPECT_EQ(0, jPdeviceIsManageableMachine(&plain.entry));  // no preset dialog
  EXPECT_EQ(0, jPdeviceSetupMachine(nullptr, NULL));
  EXPECT_EQ(0, jPdeviceIsManageableMachine(nullptr));
  EXPECT_EQ(0, jPdeviceManageMachine(nullptr, NULL, 1));
}

std::vector<char> PrivateData(MachineEntry *entry) {
  int32_t size = jPdeviceReceiveParam(entry, nullptr, nullptr, nullptr);
  std::vector<char> data(size > 0 ? (size_t)size : 0);
  if (size > 0 && jPdeviceReceiveParam(entry, data.data(), nullptr, nullptr) != size) data.clear();
  return data;
}

TEST(DeviceMachines, PrivateDriverDataCarriesTheSettingsToAnotherMachine) {
  TestMachine a("TestPlugin.dll"), b("TestPlugin.dll");
  ASSERT_TRUE(a.opened() && b.opened());
  ScratchStore s("machine_calls_setup.rgs");
  jRegsOpenDirectory(s.store, "\\PARAM");
  jRegsSetKey(s.store, "COPIES", "9");
  jRegsSetKey(s.store, "MEDIA", "card");
  jRegsOpenDirectory(s.store, "COLATTR");
  jRegsSetKey(s.store, "NAME", "vivid");
  jRegsOpenDirectory(s.store, "\\PARAM");
  ASSERT_EQ(1, jPdeviceNotifyParam(&a.entry, s.store, "folder"));

  std::vector<char> data = PrivateData(&a.entry);
  ASSERT_GE(data.size(), 50u);  // under 50 bytes would not be kept
  EXPECT_EQ(0, memcmp(data.data(), DEVICE_PRIVATE_MAGIC, 4));
  EXPECT_EQ(1, jPdeviceNotifyParam(&b.entry, data.data(), nullptr));
  EXPECT_EQ("9", b.Key("COPIES"));
  EXPECT_EQ("card", b.Key("MEDIA"));
  EXPECT_EQ("vivid", b.Key("NAME", "\\PARAM\\COLATTR"));
  EXPECT_EQ(data, PrivateData(&b.entry));

  // The set-up form takes the settings, not the colour attributes.
  TestMachine c("TestPlugin.dll");
  EXPECT_EQ(1, jPdeviceSetupParam(&c.entry, data.data()));
  EXPECT_EQ("9", c.Key("COPIES"));
  EXPECT_EQ("standard", c.Key("NAME", "\\PARAM\\COLATTR"));
}

TEST(DeviceMachines, DamagedPrivateDataIsRefused) {
  TestMachine a("TestPlugin.dll"), b("TestPlugin.dll");
  std::vector<char> data = PrivateData(&a.entry);
  ASSERT_FALSE(data.empty());
  struct Damage {
    const char *what;
    size_t offset;
    char value;
  };
  const Damage damages[] = {
      {"magic", 0, 'X'},
      {"size", 7, 0x7F},                     // far beyond the data
      {"payload", data.size() - 5, '#'},     // checksum no longer holds
      {"terminator", data.size() - 1, 'x'},
  };
  for (const Damage &d : damages) {
    SCOPED_TRACE(d.what);
    std::vector<char> bad = data;
    bad[d.offset] = d.value;
    EXPECT_EQ(0, jPdeviceNotifyParam(&b.entry, bad.data(), nullptr));
    EXPECT_EQ(0, jPdeviceSetupParam(&b.entry, bad.data()));
  }
  EXPECT_EQ("1", b.Key("COPIES"));
  EXPECT_EQ(0, jPdeviceNotifyParam(&b.entry, nullptr, nullptr));
  EXPECT_EQ(0, jPdeviceReceiveParam(nullptr, nullptr, nullptr, nullptr));
}

// The sized forms read no further than the size given: a block handed with
// any other size than its own is refused, whatever its header says.
TEST(DeviceMachines, SizedPrivateDataFormsCheckTheSize) {
  TestMachine a("TestPlugin.dll"), b("TestPlugin.dll");
  ScratchStore s("machine_calls_sized.rgs");
  jRegsSetKey(s.store, "COPIES", "7");
  ASSERT_EQ(1, jPdeviceSetupParam(&a.entry, s.store));
  const int32_t size = jPdeviceReceiveParamData(&a.entry, nullptr, 0);
  ASSERT_GT(size, DEVICE_PRIVATE_HEADER);
  std::vector<char> room((size_t)size + 16, '\0');
  char *block = room.data();
  struct Fill {
    uint32_t capacity;
    int32_t expected;
  };
  const Fill fills[] = {{(uint32_t)size - 1, 0}, {0, 0}, {(uint32_t)size, size}};
  for (const Fill &f : fills) {
    SCOPED_TRACE(f.capacity);
    EXPECT_EQ(f.expected, jPdeviceReceiveParamData(&a.entry, block, f.capacity));
  }
  struct Case {
    const char *what;
    uint32_t size;
    int expected;
  };
  const Case cases[] = {
      {"empty", 0, 0},
      {"shorter than the header", 5, 0},
      {"the header only", DEVICE_PRIVATE_HEADER, 0},
      {"one byte short", (uint32_t)size - 1, 0},
      {"one byte more than the block", (uint32_t)size + 1, 0},
      {"exact", (uint32_t)size, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, jPdeviceNotifyParamData(&b.entry, block, c.size));
    EXPECT_EQ(c.expected, jPdeviceSetupParamData(&b.entry, block, c.size));
  }
  EXPECT_EQ("7", b.Key("COPIES"));
  EXPECT_EQ(0, jPdeviceNotifyParamData(&b.entry, nullptr, (uint32_t)size));
  EXPECT_EQ(0, jPdeviceSetupParamData(nullptr, block, (uint32_t)size));
}

// A fill after the settings grew would overrun the buffer sized before.
TEST(DeviceMachines, PrivateDataThatGrewIsNotFilled) {
  TestMachine a("TestPlugin.dll");
  int32_t size = jPdeviceReceiveParam(&a.entry, nullptr, nullptr, nullptr);
  ASSERT_GT(size, 0);
  ScratchStore s("machine_calls_grow.rgs");
  jRegsSetKey(s.store, "MEDIA", "a much longer media name than before");
  ASSERT_EQ(1, jPdeviceSetupParam(&a.entry, s.store));
  std::vector<char> buffer((size_t)size + 64, '\x55');
  EXPECT_EQ(0, jPdeviceReceiveParam(&a.entry, buffer.data(), nullptr, nullptr));
  EXPECT_EQ('\x55', buffer[0]);
}

// Log handlers answer whether the line was written.
int32_t CountingHandler(intptr_t context, int32_t, const char *) { return ++*(int *)context > 0; }

TEST(DeviceMachines, LogHandlersReturnTheirResult) {
  int lines = 0;
  DeviceLogHandler handler = CountingHandler;
  EXPECT_EQ(1, handler((intptr_t)&lines, 2, "line"));
  TestMachine a("TestPlugin.dll");
  EXPECT_EQ(0, jPdeviceSetLogHandler(&a.entry, handler, (intptr_t)&lines));  // the plug-in keeps no log
}

}  // namespace
