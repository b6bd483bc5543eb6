// The machines of a printer folder with a device list: the devices of
// printers.rgs in list order, each a model of a plug-in of the folder under
// the device's name, and a report on the devices left out; without a list,
// every model of every plug-in.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "device_testing.h"
#include "scoped_handle.h"
#include "suite_testing.h"

namespace {

struct Device {
  const char *directory, *name, *modelName, *driver;
};

// The device list as the device manager writes it.
std::string ListText(const std::vector<Device> &devices) {
  std::string text = "<DEVICE>\r\n    <PRINTERS>\r\n";
  for (const Device &d : devices) {
    text += std::string("        <") + d.directory + ">\r\n";
    if (d.name) text += std::string("            NAME = ") + d.name + "\r\n";
    if (d.modelName) text += std::string("            CLASS = ") + d.modelName + "\r\n";
    if (d.driver) text += std::string("            DRIVER = ") + d.driver + "\r\n";
    text += std::string("        </") + d.directory + ">\r\n";
  }
  return text + "    </PRINTERS>\r\n</DEVICE>\r\n";
}

// One printer folder for the whole program: its plug-ins stay loaded once
// listed. Models.dll offers "Test Machine" and "Test Machine Fine", One.dll
// "Test Machine"; Other.dll is no plug-in; sub\ is a folder.
const std::string &PrinterFolder() {
  static TempDir folder;
  static bool made = false;
  if (!made) {
    made = true;
    const std::string bin = ProgramFolder();
    CopyFileA((bin + "\\device_test_models\\TestPluginModels.dll").c_str(), (folder / "Models.dll").c_str(), FALSE);
    CopyFileA((bin + "\\device_test_plugins\\TestPlugin.dll").c_str(), (folder / "One.dll").c_str(), FALSE);
    CopyFileA((bin + "\\Pigmara.dll").c_str(), (folder / "Other.dll").c_str(), FALSE);
    CreateDirectoryA((folder / "sub.dll").c_str(), NULL);
    CreateDirectoryA((folder / "sub").c_str(), NULL);
    CopyFileA((folder / "One.dll").c_str(), (folder / "sub\\One.dll").c_str(), FALSE);
  }
  return folder.path();
}

// The folder's machines as "name|plug-in file|model index|dpi".
std::vector<std::string> Machines() {
  const std::string folder = PrinterFolder();
  const int32_t n = jPdeviceGetDirMachine(folder.c_str(), nullptr);
  std::vector<MachineEntry> entries((size_t)(n > 0 ? n : 0) + 1);
  const int32_t filled = jPdeviceGetDirMachineEx(folder.c_str(), entries.data(), (int32_t)entries.size());
  EXPECT_EQ(n, filled);
  std::vector<std::string> machines;
  for (int32_t i = 0; i < filled; ++i) {
    const MachineEntry &e = entries[(size_t)i];
    const char *file = strrchr(e.driverPath, '\\');
    machines.push_back(std::string(e.machineName) + "|" + (file ? file + 1 : e.driverPath) + "|" +
                       std::to_string(e.modelIndex) + "|" + std::to_string(e.resolutionX));
  }
  return machines;
}

class DeviceList : public ::testing::Test {
 protected:
  void TearDown() override { DeleteFileA(List().c_str()); }
  static std::string List() { return PrinterFolder() + "\\printers.rgs"; }
};

// The folder's report on the devices its listing left out.
std::string Report() {
  const int32_t n = jPdeviceGetDirMachineReport(PrinterFolder().c_str(), nullptr, 0);
  EXPECT_GE(n, 0);
  std::vector<char> text((size_t)(n > 0 ? n : 0) + 1, 'x');
  EXPECT_EQ(n, jPdeviceGetDirMachineReport(PrinterFolder().c_str(), text.data(), (int32_t)text.size()));
  return text.data();
}

// A folder without a device list offers every model of every plug-in,
// under the model's names; a list without devices offers none.
TEST_F(DeviceList, OnlyAFolderWithoutAListOffersEveryModel) {
  struct Case {
    const char *what;
    const char *list;  // NULL: no file
    size_t machines;
  } cases[] = {
      {"no list", nullptr, 3},
      {"empty file", "", 0},
      {"no PRINTERS", "<DEVICE>\r\n</DEVICE>\r\n", 0},
      {"empty PRINTERS", "<DEVICE>\r\n    <PRINTERS>\r\n    </PRINTERS>\r\n</DEVICE>\r\n", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    DeleteFileA(List().c_str());
    if (c.list) {
      ASSERT_TRUE(WriteBytes(List(), c.list));
    }
    std::vector<std::string> machines = Machines();
    std::sort(machines.begin(), machines.end());
    if (c.machines) {
      EXPECT_EQ(machines, (std::vector<std::string>{"Test Machine Fine|Models.dll|1|1200", "Test Machine|Models.dll|0|0",
                                                    "Test Machine|One.dll|0|0"}));
    } else {
      EXPECT_EQ(machines, std::vector<std::string>{});
    }
    EXPECT_EQ(Report(), "");
  }
  EXPECT_EQ(-1, jPdeviceGetDirMachineReport(nullptr, nullptr, 0));
  char text[4];
  EXPECT_EQ(-1, jPdeviceGetDirMachineReport(PrinterFolder().c_str(), text, 0));
}

TEST_F(DeviceList, InstalledDevicesAreTheMachinesInListOrder) {
  const Device fine = {"FINE PRESS", "Fine Press", "Test Machine Fine", "Models.dll"};
  const Device office = {"OFFICE", "Office", "Test Machine", "One.dll"};
  const Device draft = {"DRAFT", "Draft", "Test Machine", "Models.dll"};
  const std::string longName(70, 'L');
  // 62 letters and a double-byte character that does not fit the field.
  const std::string cutName = std::string(62, 'W') + "あ";
  struct Case {
    const char *what;
    std::vector<Device> devices;
    std::vector<std::string> machines;
  } cases[] = {
      {"two models of two plug-ins",
       {fine, office, draft},
       {"Fine Press|Models.dll|1|1200", "Office|One.dll|0|0", "Draft|Models.dll|0|0"}},
      {"the list's order", {office, draft, fine}, {"Office|One.dll|0|0", "Draft|Models.dll|0|0", "Fine Press|Models.dll|1|1200"}},
      {"one device", {draft}, {"Draft|Models.dll|0|0"}},
      {"a name typed in any case", {{"LOWER", "lower case", "Test Machine", "ONE.DLL"}}, {"lower case|One.dll|0|0"}},
      {"a long name is cut to the field", {{"LONG", longName.c_str(), "Test Machine", "One.dll"}},
       {std::string(63, 'L') + "|One.dll|0|0"}},
      {"a double-byte character is not split", {{"CUT", cutName.c_str(), "Test Machine", "One.dll"}},
       {std::string(62, 'W') + "|One.dll|0|0"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteBytes(List(), ListText(c.devices)));
    EXPECT_EQ(Machines(), c.machines);
  }
}

// A lookup repeated with the folder unchanged gives the same machines, and
// a list rewritten at once with the same size and time gives the new ones.
TEST_F(DeviceList, RepeatedLookupsFollowTheList) {
  const Device alpha = {"ALPHA", "Alpha", "Test Machine", "One.dll"};
  const Device bravo = {"BRAVO", "Bravo", "Test Machine", "One.dll"};
  for (int round = 0; round < 2; ++round) {
    for (const Device &d : {alpha, bravo}) {
      SCOPED_TRACE(d.name);
      const std::string text = ListText({d});
      ASSERT_TRUE(WriteBytes(List(), text));
      const std::string expected = std::string(d.name) + "|One.dll|0|0";
      EXPECT_EQ(Machines(), std::vector<std::string>{expected});
      EXPECT_EQ(Machines(), std::vector<std::string>{expected});
    }
  }
  // The same bytes, then another list with the time of last write put back.
  ASSERT_TRUE(WriteBytes(List(), ListText({alpha})));
  ScopedFile file(CreateFileA(List().c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, NULL,
                              OPEN_EXISTING, 0, NULL));
  ASSERT_TRUE((bool)file);
  FILETIME written;
  ASSERT_TRUE(GetFileTime(file.get(), NULL, NULL, &written));
  file.reset();
  EXPECT_EQ(Machines(), std::vector<std::string>{"Alpha|One.dll|0|0"});
  ASSERT_TRUE(WriteBytes(List(), ListText({bravo})));
  file.reset(CreateFileA(List().c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL));
  ASSERT_TRUE((bool)file);
  ASSERT_TRUE(SetFileTime(file.get(), NULL, NULL, &written));
  file.reset();
  EXPECT_EQ(Machines(), std::vector<std::string>{"Bravo|One.dll|0|0"});
  DeleteFileA(List().c_str());
  EXPECT_EQ(Machines().size(), 3u);   // every model of both plug-ins
}

// A device that cannot be driven is left out, with a line of the report
// that names it and says why; the others stay, and a list of such devices
// only offers no machine at all.
TEST_F(DeviceList, DevicesThatCannotBeDrivenAreLeftOut) {
  const Device office = {"OFFICE", "Office", "Test Machine", "One.dll"};
  const char kNotFound[] = "」がフォルダにないか、プリンタドライバではありません";
  struct Case {
    const char *what;
    Device device;
    std::string why;   // the report's line after the device's name
  } cases[] = {
      {"unknown model", {"GHOST", "Ghost", "Test Machine Coarse", "Models.dll"},
       "ドライバ「Models.dll」に機種「Test Machine Coarse」がありません"},
      {"model name in another case", {"GHOST", "Ghost", "test machine fine", "Models.dll"},
       "ドライバ「Models.dll」に機種「test machine fine」がありません"},
      {"model of another plug-in", {"GHOST", "Ghost", "Test Machine Fine", "One.dll"},
       "ドライバ「One.dll」に機種「Test Machine Fine」がありません"},
      {"no model", {"GHOST", "Ghost", nullptr, "Models.dll"}, "機種(CLASS)の指定がありません"},
      {"no plug-in", {"GHOST", "Ghost", "Test Machine", nullptr}, "ドライバ(DRIVER)の指定がありません"},
      {"missing plug-in", {"GHOST", "Ghost", "Test Machine", "Missing.dll"}, std::string("ドライバ「Missing.dll") + kNotFound},
      {"DLL that is no plug-in", {"GHOST", "Ghost", "Test Machine", "Other.dll"}, std::string("ドライバ「Other.dll") + kNotFound},
      {"folder", {"GHOST", "Ghost", "Test Machine", "sub.dll"}, std::string("ドライバ「sub.dll") + kNotFound},
      {"plug-in in a subfolder", {"GHOST", "Ghost", "Test Machine", "sub\\One.dll"},
       std::string("ドライバ「sub\\One.dll") + kNotFound},
      {"plug-in above the folder", {"GHOST", "Ghost", "Test Machine", "..\\One.dll"},
       std::string("ドライバ「..\\One.dll") + kNotFound},
      {"plug-in by full path", {"GHOST", "Ghost", "Test Machine", nullptr}, ""},
      {"wildcard", {"GHOST", "Ghost", "Test Machine", "On?.dll"}, std::string("ドライバ「On?.dll") + kNotFound},
      {"wildcard star", {"GHOST", "Ghost", "Test Machine", "*.dll"}, std::string("ドライバ「*.dll") + kNotFound},
      {"device name of the system", {"GHOST", "Ghost", "Test Machine", "NUL"}, std::string("ドライバ「NUL") + kNotFound},
      {"no name", {"GHOST", nullptr, "Test Machine", "One.dll"}, "名前(NAME)がありません"},
      {"name with a folder", {"GHOST", "..\\Ghost", "Test Machine", "One.dll"}, "名前がファイル名に使えません"},
      {"name with a drive", {"GHOST", "C:Ghost", "Test Machine", "One.dll"}, "名前がファイル名に使えません"},
      {"name of a system device", {"GHOST", "con", "Test Machine", "One.dll"}, "名前がファイル名に使えません"},
      {"name taken in another case", {"GHOST", "OFFICE", "Test Machine Fine", "Models.dll"},
       "同じ名前の出力デバイスが先にあります"},
  };
  const std::string fullPath = PrinterFolder() + "\\One.dll";
  cases[10].device.driver = fullPath.c_str();
  cases[10].why = "ドライバ「" + fullPath + kNotFound;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string line =
        std::string("出力デバイス「") + (c.device.name ? c.device.name : c.device.directory) + "」を使えません: " + c.why + "\n";
    ASSERT_TRUE(WriteBytes(List(), ListText({office, c.device})));
    EXPECT_EQ(Machines(), std::vector<std::string>{"Office|One.dll|0|0"});
    EXPECT_EQ(Report(), line);
    if (strcmp(c.what, "name taken in another case") == 0) continue;
    ASSERT_TRUE(WriteBytes(List(), ListText({c.device})));
    EXPECT_EQ(0, jPdeviceGetDirMachine(PrinterFolder().c_str(), nullptr));
    EXPECT_EQ(Report(), line);
  }
  // Every device left out has its line, in list order; a short buffer
  // takes what fits without splitting a double-byte character.
  Device spectre = cases[0].device;
  spectre.directory = "SPECTRE";
  ASSERT_TRUE(WriteBytes(List(), ListText({cases[4].device, office, spectre})));
  const std::string both = "出力デバイス「Ghost」を使えません: " + cases[4].why + "\n" +
                           "出力デバイス「Ghost」を使えません: " + cases[0].why + "\n";
  EXPECT_EQ(Report(), both);
  char start[8];
  EXPECT_EQ((int32_t)both.size(), jPdeviceGetDirMachineReport(PrinterFolder().c_str(), start, sizeof start));
  EXPECT_EQ(both.substr(0, 6), start);  // "出力デ", not half of "バ"
  EXPECT_EQ(nullptr, GetModuleHandleA((PrinterFolder() + "\\Other.dll").c_str()));
}

// An installed device is a machine like any other: it opens, keeps its
// settings and closes.
TEST_F(DeviceList, InstalledDeviceOpens) {
  ASSERT_TRUE(WriteBytes(List(), ListText({{"FINE PRESS", "Fine Press", "Test Machine Fine", "Models.dll"}})));
  MachineEntry e = {};
  ASSERT_EQ(1, jPdeviceGetDirMachineEx(PrinterFolder().c_str(), &e, 1));
  ASSERT_EQ(1, jPdeviceOpenMachine(&e));
  EXPECT_EQ(1, jPdeviceSetPort(&e, "file", "out.prn"));
  char device[260], port[260];
  EXPECT_EQ(1, jPdeviceGetPort(&e, device, port));
  EXPECT_STREQ("out.prn", port);
  EXPECT_EQ(1, jPdeviceCloseMachine(&e));
  EXPECT_EQ(nullptr, e.driverContext);
}

}  // namespace
