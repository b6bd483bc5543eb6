// The install dialog driven by messages: packages offered for the
// selection, install, order and delete in Printer\printers.rgs with OK and
// Cancel.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "base.h"
#include "dialog_driver.h"
#include "fleetbook_internal.h"
#include "fleetbook_rc.h"
#include "suite_testing.h"

namespace {

const char kCatalogue[] =
    "<PKGA>\r\n"
    "    TITLE = Package A\r\n"
    "    VENDOR = 3,5\r\n"
    "    PRODUCT = 7\r\n"
    "    EDIT_VER = 2\r\n"
    "    <LASER1>\r\n"
    "        NAME = Laser One\r\n"
    "        CLASS = laser1\r\n"
    "        DRIVER = HV527KZ\r\n"
    "        PORT = LPT1\r\n"
    "    </LASER1>\r\n"
    "    <NONAME>\r\n"
    "        CLASS = noname\r\n"
    "    </NONAME>\r\n"
    "    <LASER2>\r\n"
    "        NAME = Laser Two\r\n"
    "        CLASS = Laser2\r\n"
    "        DRIVER = HV527KZ\r\n"
    "    </LASER2>\r\n"
    "</PKGA>\r\n"
    "<PKGB>\r\n"
    "    TITLE = Package B\r\n"
    "    VENDOR = 0\r\n"
    "    PRODUCT = 0,7\r\n"
    "    EDIT_VER = 0\r\n"
    "    <INK>\r\n"
    "        NAME = Ink\r\n"
    "        CLASS = ink\r\n"
    "    </INK>\r\n"
    "</PKGB>\r\n"
    "<PKGC>\r\n"
    "    TITLE = Package C\r\n"
    "    VENDOR = 5\r\n"
    "    PRODUCT = 7\r\n"
    "    EDIT_VER = \r\n"
    "</PKGC>\r\n";

const char kDevices[] =
    "<DEVICE>\r\n"
    "    <PRINTERS>\r\n"
    "        <FIRST>\r\n"
    "            NAME = First\r\n"
    "            CLASS = laser1\r\n"
    "        </FIRST>\r\n"
    "        <SECOND>\r\n"
    "            NAME = Second\r\n"
    "            CLASS = laser1\r\n"
    "        </SECOND>\r\n"
    "        <THIRD>\r\n"
    "            NAME = Third\r\n"
    "            CLASS = Laser2\r\n"
    "        </THIRD>\r\n"
    "    </PRINTERS>\r\n"
    "</DEVICE>\r\n";

class InstallDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA((folder_ / "ini").c_str(), NULL);
    CreateDirectoryA((folder_ / "Printer").c_str(), NULL);
    ASSERT_TRUE(WriteBytes(folder_ / "ini\\mcn_edition.rgs", kCatalogue));
    ASSERT_TRUE(WriteBytes(DeviceList(), kDevices));
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    frame_ = CreateWindowA("STATIC", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 700, 500, NULL, NULL, NULL, NULL);
    ASSERT_NE((HWND)NULL, frame_);
  }
  void TearDown() override {
    if (IsWindow(dialog_)) DestroyWindow(dialog_);
    DestroyWindow(frame_);
  }

  std::string DeviceList() const { return folder_ / "Printer\\printers.rgs"; }

  void Open(int vendor = 5, int product = 7, int edition = 2) {
    std::vector<FleetbookTriple> triples = {{vendor, product, edition}};
    FleetbookSelectionInit(&selection_, folder_.path().c_str(), triples);
    dialog_ = InstallDialogCreate(GetModuleHandleA(NULL), frame_, &selection_);
    ASSERT_NE((HWND)NULL, dialog_);
  }

  std::vector<std::string> ComboItems(int id) {
    std::vector<std::string> items;
    int n = (int)SendDlgItemMessageA(dialog_, id, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
      char text[256] = "";
      SendDlgItemMessageA(dialog_, id, CB_GETLBTEXT, (WPARAM)i, (LPARAM)text);
      items.push_back(text);
    }
    return items;
  }

  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    HWND list = GetDlgItem(dialog_, IDC_DEVICE_LIST);
    int n = (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
      char text[256] = "";
      LVITEMA item = {};
      item.iSubItem = 0;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      SendMessageA(list, LVM_GETITEMTEXTA, (WPARAM)i, (LPARAM)&item);
      rows.push_back(text);
    }
    return rows;
  }

  int Selected() {
    return (int)SendDlgItemMessageA(dialog_, IDC_DEVICE_LIST, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
  }

  void Select(int row) {
    LVITEMA state = {};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendDlgItemMessageA(dialog_, IDC_DEVICE_LIST, LVM_SETITEMSTATE, (WPARAM)row, (LPARAM)&state);
  }

  void Command(int id, int code = 0) { SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(id, code), 0); }

  void ChooseDevice(int index) {
    SendDlgItemMessageA(dialog_, IDC_DEVICE, CB_SETCURSEL, (WPARAM)index, 0);
    Command(IDC_DEVICE, CBN_SELCHANGE);
  }

  // Presses Install (or Delete) and answers a message box when one comes;
  // the caption of the box that came, or "" when none did.
  std::string CommandAnswering(int id, int answer) {
    std::string caption;
    dialog_driver::Run(
        [&](HWND box) {
          caption = dialog_driver::Text(box);
          dialog_driver::Press(box, answer);
        },
        [&] { return SendMessageA(dialog_, WM_COMMAND, id, 0); });
    return caption;
  }

  void Install(const char *name, int expectBox) {
    SetDlgItemTextA(dialog_, IDC_NAME, name);
    std::string caption = CommandAnswering(IDC_INSTALL, IDOK);
    EXPECT_EQ(expectBox ? std::string("出力ﾃﾞﾊﾞｲｽの追加") : std::string(), caption);
  }

  void Close(int id) {
    Command(id);
    EXPECT_FALSE(IsWindow(dialog_));
  }

  std::string Key(const char *directory, const char *key) {
    HREGS store = jRegsOpen(DeviceList().c_str());
    char value[REGS_VALUE_BUFFER] = "<none>";
    if (jRegsOpenDirectory(store, (std::string("\\DEVICE\\PRINTERS\\") + directory).c_str()) &&
        !jRegsGetKey(store, key, value))
      strcpy(value, "<none>");
    jRegsClose(store);
    return value;
  }

  std::vector<std::string> Stored() {
    HREGS store = jRegsOpen(DeviceList().c_str());
    jRegsOpenDirectory(store, "\\DEVICE\\PRINTERS");
    std::vector<std::string> names;
    char name[REGS_NAME_SLOT];
    for (int i = 0; jRegsGetDirectoryNameByIndex(store, name, i); ++i) names.push_back(name);
    jRegsClose(store);
    return names;
  }

  TempDir folder_;
  FleetbookSelection selection_;
  HWND frame_ = NULL;
  HWND dialog_ = NULL;
};

TEST_F(InstallDialog, OffersThePackagesThatListTheSelectionNumbers) {
  struct Case {
    int vendor, product, edition;
    std::vector<std::string> packages;
  } cases[] = {
      {5, 7, 2, {"Package A"}},
      {3, 7, 2, {"Package A"}},
      {4, 7, 2, {}},
      {0, 0, 0, {"Package B"}},
      {0, 7, 0, {"Package B"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.vendor);
    Open(c.vendor, c.product, c.edition);
    EXPECT_EQ(c.packages, ComboItems(IDC_PACKAGE));
    Close(IDCANCEL);
  }
}

TEST_F(InstallDialog, ShowsTheDevicesOfThePackageAndTheInstalledList) {
  Open();
  EXPECT_EQ((std::vector<std::string>{"Laser One", "Laser Two"}), ComboItems(IDC_DEVICE));
  char name[64];
  GetDlgItemTextA(dialog_, IDC_NAME, name, sizeof name);
  EXPECT_STREQ("Laser One", name);
  ChooseDevice(1);
  GetDlgItemTextA(dialog_, IDC_NAME, name, sizeof name);
  EXPECT_STREQ("Laser Two", name);
  EXPECT_EQ((std::vector<std::string>{"First", "Second", "Third"}), Rows());
  char count[128];
  GetDlgItemTextA(dialog_, IDC_COUNT, count, sizeof count);
  EXPECT_STREQ("3個の出力ﾃﾞﾊﾞｲｽがｲﾝｽﾄｰﾙされています。", count);
  Close(IDCANCEL);
}

TEST_F(InstallDialog, InstallUnderATypedNameCopiesTheCatalogueKeysAndOkWritesThem) {
  Open();
  ChooseDevice(0);
  Install("My laser", 0);
  EXPECT_EQ((std::vector<std::string>{"First", "Second", "Third", "My laser"}), Rows());
  EXPECT_EQ(0, Selected());
  // Nothing reaches the file before OK.
  EXPECT_EQ(kDevices, ReadBytes(DeviceList()));
  Close(IDOK);
  EXPECT_EQ((std::vector<std::string>{"FIRST", "SECOND", "THIRD", "MY LASER"}), Stored());
  EXPECT_EQ("My laser", Key("MY LASER", "NAME"));
  EXPECT_EQ("laser1", Key("MY LASER", "CLASS"));
  EXPECT_EQ("HV527KZ", Key("MY LASER", "DRIVER"));
  EXPECT_EQ("LPT1", Key("MY LASER", "PORT"));
}

TEST_F(InstallDialog, AnEmptyNameTakesTheClass) {
  Open();
  ChooseDevice(1);
  Install("", 0);
  Close(IDOK);
  EXPECT_EQ("Laser2", Key("LASER2", "NAME"));
  EXPECT_EQ("HV527KZ", Key("LASER2", "DRIVER"));
}

TEST_F(InstallDialog, RefusedNamesChangeNothing) {
  struct Case {
    const char *name;
    int refused;
  } cases[] = {
      {"com1", 1}, {"LPT9", 1}, {"second", 1}, {"_x", 1}, {"a:b", 1}, {"COM10", 0}, {"COM0", 0},
  };
  Open();
  size_t installed = 3;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Install(c.name, c.refused);
    if (!c.refused) ++installed;
    EXPECT_EQ(installed, Rows().size());
  }
  Close(IDOK);
  EXPECT_EQ((std::vector<std::string>{"FIRST", "SECOND", "THIRD", "COM10", "COM0"}), Stored());
}

TEST_F(InstallDialog, TheNameRuleTriesTheSettingsFileBesideTheDeviceList) {
  // A folder in the place of a device's settings file refuses its name
  // there, not in the program folder.
  CreateDirectoryA((folder_ / "Printer\\_Blocked.rgs").c_str(), NULL);
  CreateDirectoryA((folder_ / "_Free.rgs").c_str(), NULL);
  Open();
  Install("Blocked", 1);
  Install("Free", 0);
  Close(IDOK);
  EXPECT_EQ((std::vector<std::string>{"FIRST", "SECOND", "THIRD", "FREE"}), Stored());
}

TEST_F(InstallDialog, OrderButtonsMoveTheSelectedDevice) {
  struct Case {
    int row, command;
    std::vector<std::string> rows;
    int selected;
  } cases[] = {
      {2, IDC_POS_TOP, {"Third", "First", "Second"}, 0},
      {0, IDC_POS_TOP, {"First", "Second", "Third"}, 0},
      {2, IDC_POS_UP, {"First", "Third", "Second"}, 1},
      {0, IDC_POS_UP, {"First", "Second", "Third"}, 0},
      {0, IDC_POS_DOWN, {"Second", "First", "Third"}, 1},
      {2, IDC_POS_DOWN, {"First", "Second", "Third"}, 2},
      {0, IDC_POS_BOTTOM, {"Second", "Third", "First"}, 2},
      {2, IDC_POS_BOTTOM, {"First", "Second", "Third"}, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + " " + std::to_string(c.command));
    Open();
    Select(c.row);
    Command(c.command);
    EXPECT_EQ(c.rows, Rows());
    EXPECT_EQ(c.selected, Selected());
    Close(IDOK);
    std::vector<std::string> upper;
    for (const std::string &row : c.rows) upper.push_back(DeviceDirectoryName(row.c_str()));
    EXPECT_EQ(upper, Stored());
    ASSERT_TRUE(WriteBytes(DeviceList(), kDevices));
  }
}

TEST_F(InstallDialog, DeleteRemovesTheDeviceFilesOnlyOnOk) {
  // The driver keeps a device's settings files beside the device list; a
  // file of that name in the program folder is none of them.
  const std::string printer = folder_ / "Printer";
  for (const char *name : {"_Second.rgs", "_SECOND.bak", "_SecondHand.rgs"})
    ASSERT_TRUE(WriteBytes(printer + "\\" + name, "x"));
  ASSERT_TRUE(WriteBytes(folder_ / "_Second.rgs", "x"));
  // No: nothing happens.
  Open();
  Select(1);
  EXPECT_EQ("出力ﾃﾞﾊﾞｲｽの削除", CommandAnswering(IDC_DELETE, IDNO));
  EXPECT_EQ(3u, Rows().size());
  // Yes, then Cancel: the list and the files stay.
  Select(1);
  EXPECT_EQ("出力ﾃﾞﾊﾞｲｽの削除", CommandAnswering(IDC_DELETE, IDYES));
  EXPECT_EQ((std::vector<std::string>{"First", "Third"}), Rows());
  EXPECT_TRUE(Exists(printer + "\\_Second.rgs"));
  Close(IDCANCEL);
  EXPECT_EQ(kDevices, ReadBytes(DeviceList()));
  EXPECT_TRUE(Exists(printer + "\\_Second.rgs"));
  EXPECT_TRUE(Exists(printer + "\\_SECOND.bak"));
  // Yes, then OK: the device and its files go, a longer base name stays.
  Open();
  Select(1);
  EXPECT_EQ("出力ﾃﾞﾊﾞｲｽの削除", CommandAnswering(IDC_DELETE, IDYES));
  EXPECT_TRUE(Exists(printer + "\\_Second.rgs"));
  Close(IDOK);
  EXPECT_EQ((std::vector<std::string>{"FIRST", "THIRD"}), Stored());
  EXPECT_FALSE(Exists(printer + "\\_Second.rgs"));
  EXPECT_FALSE(Exists(printer + "\\_SECOND.bak"));
  EXPECT_TRUE(Exists(printer + "\\_SecondHand.rgs"));
  EXPECT_TRUE(Exists(folder_ / "_Second.rgs"));
}

TEST_F(InstallDialog, CancelAfterInstallingAndDeletingLeavesTheFileAsItWas) {
  Open();
  Install("New one", 0);
  Select(0);
  CommandAnswering(IDC_DELETE, IDYES);
  Select(0);
  Command(IDC_POS_BOTTOM);
  Close(IDCANCEL);
  EXPECT_EQ(kDevices, ReadBytes(DeviceList()));
}

TEST_F(InstallDialog, AMissingCatalogueIsReportedAndClosesTheDialog) {
  DeleteFileA((folder_ / "ini\\mcn_edition.rgs").c_str());
  std::vector<FleetbookTriple> triples;
  FleetbookSelectionInit(&selection_, folder_.path().c_str(), triples);
  std::string caption, text;
  HWND dialog = dialog_driver::Run(
      [&](HWND box) {
        caption = dialog_driver::Text(box);
        text = dialog_driver::Text(GetDlgItem(box, 0xFFFF));
        dialog_driver::Press(box, IDOK);
      },
      [&] { return InstallDialogCreate(GetModuleHandleA(NULL), frame_, &selection_); });
  EXPECT_EQ((HWND)NULL, dialog);
  EXPECT_EQ(FLEETBOOK_TITLE, caption);
  EXPECT_EQ(std::string("出力ﾃﾞﾊﾞｲｽのｶﾀﾛｸﾞが見つかりません。\n") + selection_.cataloguePath, text);
  EXPECT_EQ(kDevices, ReadBytes(DeviceList()));
}

}  // namespace
