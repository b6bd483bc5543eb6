// Device's own dialogs driven by messages: the colour-attribute dialogs
// hand their values back on OK only (clamped to their ranges), and the
// list-management dialog renames, moves, deletes and edits entries of a
// copy that replaces the list on OK only.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "device_testing.h"
#include "dialog_driver.h"
#include "suite_testing.h"

namespace {

using dialog_driver::Press;

// Setting the text sends no EN_KILLFOCUS, so it is sent by hand. The dialogs clamp a number when
// its field loses the focus: 150 typed into control 104 reads back as 100 before any button is
// pressed.
void Type(HWND d, int id, const char *text) {
  SetDlgItemTextA(d, id, text);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), (LPARAM)GetDlgItem(d, id));
}

TEST(DeviceDialogs, ColourBalanceIsTakenOnOkOnly) {
  ColourAttributes a;
  jColAttrInit(&a);
  strcpy(a.printerProfile, "old.icc");
  HPFLIST printers = jPFListOpen(10);
  // Cancel comes first so that its checks meet the values set above; the OK pass then starts from
  // the same untouched struct.
  for (int button : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(button);
    int result = dialog_driver::Run(
        [&](HWND d) {
          EXPECT_EQ("old.icc", dialog_driver::Text(GetDlgItem(d, 100)));
          SetDlgItemTextA(d, 100, "*");
          SendDlgItemMessageA(d, 103, CB_SETCURSEL, 2, 0);
          Type(d, 104, "150");
          EXPECT_EQ("100", dialog_driver::Text(GetDlgItem(d, 104)));
          Type(d, 105, "-30");
          Type(d, 106, "-300");
          Press(d, button);
        },
        [&] { return jColAttrUserDlg(NULL, &a, NULL, printers); });
    if (button == IDCANCEL) {
      EXPECT_EQ(0, result);
      EXPECT_STREQ("old.icc", a.printerProfile);
      EXPECT_EQ(0, a.balance[0]);
    } else {
      EXPECT_EQ(1, result);
      EXPECT_STREQ("*", a.printerProfile);
      EXPECT_EQ(2, a.intent);
      EXPECT_EQ(100, a.balance[0]);
      EXPECT_EQ(-30, a.balance[1]);
      EXPECT_EQ(-100, a.balance[2]);
    }
  }
  jPFListClose(printers);
  // No driver runs here to press a button, so both calls have to return without waiting for one: a
  // wrong size and a null struct give 0, like Cancel.
  ColourAttributes bad = a;
  bad.size = 4;
  EXPECT_EQ(0, jColAttrUserDlg(NULL, &bad, NULL, NULL));
  EXPECT_EQ(0, jColAttrUserDlg(NULL, NULL, NULL, NULL));
}

TEST(DeviceDialogs, DensityEmphasisIsTakenOnOkOnly) {
  ColourAttributes a;
  jColAttrInit(&a);
  // Kept to show that density[1], which the script never types into, comes through OK unchanged
  // whatever its initial value is.
  const ColourAttributes before = a;
  for (int button : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(button);
    int result = dialog_driver::Run(
        [&](HWND d) {
          // Control 200 fills density[0] and 203 fills density[3]. 250 is cut to 200, 80 is within
          // range, and 999 in control 204 becomes a totalInkLimit of 400.
          Type(d, 200, "250");
          Type(d, 203, "80");
          Type(d, 204, "999");
          SendDlgItemMessageA(d, 205, BM_SETCHECK, BST_CHECKED, 0);
          Press(d, button);
        },
        [&] { return jColAttrEmphasisDlg(NULL, &a); });
    EXPECT_EQ(button == IDOK ? 1 : 0, result);
  }
  EXPECT_EQ(200, a.density[0]);
  EXPECT_EQ(before.density[1], a.density[1]);
  EXPECT_EQ(80, a.density[3]);
  EXPECT_EQ(400, a.totalInkLimit);
  EXPECT_EQ(1, a.keepPureBlack);
  EXPECT_EQ(0, jColAttrEmphasisDlg(NULL, NULL));
}

// The entries' data is one int32 here.
void *InitData(void *data) {
  *(int32_t *)data = 5;
  return data;
}
int32_t ReadData(HREGS, void *) { return 1; }
int32_t WriteData(HREGS, void *) { return 1; }
int32_t DataText(const void *data, char *out) {
  snprintf(out, 256, "value %d", (int)*(const int32_t *)data);
  return 1;
}
// The entry argument is the pointer handed to jPresetListManageDlg, here &added, so editing an
// entry once turns 5 into 5 + 10 = 15.
int32_t Detail(HWND, void *data, void *entry) {
  *(int32_t *)data += *(int32_t *)entry;
  return 1;
}
int32_t Folders(char *first, char *second, int32_t flag) {
  if (!flag) return 0;
  strcpy(first, "C:\\first");
  strcpy(second, "C:\\second");
  return 1;
}
std::string gLogged;
int32_t Log(intptr_t, int32_t, const char *text) {
  gLogged += std::string(text) + "|";
  return 1;
}

// Joins names and data in index order, so one string comparison catches a wrong name, value, order
// or count.
std::string Names(HPRESETLIST list) {
  std::string names;
  for (int32_t i = 0; i < jPresetListGetNum(list); ++i) {
    char name[DEVICE_NAME_SIZE] = "";
    int32_t data = 0;
    jPresetListGetItem(list, i, NULL, &data, name);
    names += std::string(name) + "=" + std::to_string(data) + ";";
  }
  return names;
}

TEST(DeviceDialogs, ListManagementChangesTheListOnOkOnly) {
  HPRESETLIST list = jPresetListOpen(nullptr, 20, 0, 4, InitData, nullptr, ReadData, WriteData);
  ASSERT_NE(nullptr, list);
  ColourAttributes a;
  jColAttrInit(&a);
  for (const char *name : {"A", "B", "C"}) {
    int32_t data = 5;
    ASSERT_GE(jPresetListAddItem(list, name, &a, &data), 0);
  }
  int32_t added = 10;
  std::string rows, folders;
  // Both runs play the same script and differ only in the last button, so any difference in the
  // list comes from it.
  auto manage = [&](int button) {
    return dialog_driver::Run(
        [&](HWND d) {
          char row[300];
          SendDlgItemMessageA(d, 300, LB_GETTEXT, 0, (LPARAM)row);
          rows = row;
          folders = dialog_driver::Text(GetDlgItem(d, 307));
          SendDlgItemMessageA(d, 300, LB_SETCURSEL, 1, 0);  // B: renamed, edited, moved up
          SetDlgItemTextA(d, 301, "Beta");
          // The commands act on the selected row, which is not selected again in between: 302
          // takes the name from control 301, 306 calls Detail and 304 moves the row up, giving
          // Beta, A, C.
          SendMessageA(d, WM_COMMAND, 302, 0);
          SendMessageA(d, WM_COMMAND, 306, 0);
          SendMessageA(d, WM_COMMAND, 304, 0);
          // The move swapped only the first two rows, so C is still at index 2.
          SendDlgItemMessageA(d, 300, LB_SETCURSEL, 2, 0);  // C deleted
          // Deleting asks in a box of its own, and SendMessageA does not return until that is
          // answered, so a nested Run presses Yes meanwhile.
          dialog_driver::Run([](HWND box) { Press(box, IDYES); },
                             [&] { return SendMessageA(d, WM_COMMAND, 303, 0); });
          Press(d, button);
        },
        [&] {
          return jPresetListManageDlg(NULL, list, 0, NULL, NULL, 4, &added, Folders, NULL, DataText, Detail, Log, 0);
        });
  };
  EXPECT_EQ(0, manage(IDCANCEL));
  EXPECT_EQ("A=5;B=5;C=5;", Names(list));
  EXPECT_EQ("A  -  value 5", rows);
  EXPECT_NE(std::string::npos, folders.find("C:\\first"));
  // Text logged during the Cancel run could otherwise satisfy the search for Beta.
  gLogged.clear();
  EXPECT_EQ(1, manage(IDOK));
  EXPECT_EQ("Beta=15;A=5;", Names(list));
  EXPECT_NE(std::string::npos, gLogged.find("Beta"));
  EXPECT_EQ(0, jPresetListManageDlg(NULL, NULL, 0, NULL, NULL, 4, NULL, NULL, NULL, NULL, NULL, NULL, 0));
  EXPECT_EQ(0, jPresetListSetName(list, 5, "x"));
  EXPECT_EQ(0, jPresetListDelete(list, -1));
  jPresetListClose(list);
}

}  // namespace
