// The parameter panel: its list, its commands and the paper presets kept in
// the settings file of the (staged) program folder.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "dialog_driver.h"
#include "host_window.h"
#include "nest_panel.h"
#include "suite_testing.h"

namespace {

// Drives a real panel in a host window with the messages its controls would send, then checks the
// rows, the controls, the notices to the host and the settings file. HostProc stores each
// NWM_APPLY_PANEL notice in one static list, which the tests read afterwards. SetUp empties that
// list and deletes the settings file, so a test starts without presets or old notices. A test that
// needs presets writes the file before Open, and calls Close before reading the file back.
struct Applied {
  LPARAM row;
  int record;
};

std::vector<Applied> &AppliedList() {
  static std::vector<Applied> list;
  return list;
}

LRESULT CALLBACK HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == NWM_APPLY_PANEL) {
    // The undo flag is read while the notice is being handled; once the command has returned it
    // can be 0 again, as the automatic layout test shows.
    AppliedList().push_back({lp, PanelUndoFlagGet()});
    return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

std::string SettingsPath() { return ProgramFolder() + "\\Plasket.rgs"; }

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppliedList().clear();
    DeleteFileA(SettingsPath().c_str());
    host_ = CreateHostWindow("NestPanelHost", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 700, HostProc, "host");
    ASSERT_NE(host_, nullptr);
  }
  void TearDown() override {
    if (panel_) DestroyWindow(panel_);
    DestroyWindow(host_);
    // Destroying the panel writes the settings file, so the file is deleted last.
    DeleteFileA(SettingsPath().c_str());
  }
  void Open() {
    panel_ = PanelCreate(GetModuleHandleA(NULL), host_, NULL);
    ASSERT_NE(panel_, nullptr);
  }
  void Close() {
    DestroyWindow(panel_);
    // Cleared so that TearDown does not destroy the panel a second time and a test can call Open
    // again.
    panel_ = NULL;
  }
  void AddRow(const char *name, float w, float h, int z, int found = 1) {
    NestJobParam p = {};
    strcpy(p.name, name);
    snprintf(p.path, sizeof p.path, "C:\\jobs\\%s", name);
    p.width = w;
    p.height = h;
    p.zOrder = z;
    p.page = 1;
    p.found = found;
    ASSERT_EQ(JobRowAppend(panel_, &p), 1);
  }
  void Command(int id, int code = BN_CLICKED) {
    // Sent rather than posted: the panel has handled the command when this returns, so checks can
    // follow at once.
    SendMessageA(panel_, WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)GetDlgItem(panel_, id));
  }
  // Types a field's text and leaves it.
  void Type(int id, const char *text) {
    SetDlgItemTextA(panel_, id, text);
    // Setting the text moves no focus, so the notice of leaving the field is sent by hand.
    Command(id, EN_KILLFOCUS);
  }
  std::string Text(int id) { return dialog_driver::Text(GetDlgItem(panel_, id)); }
  std::string ListText(int item, int column) {
    char text[300] = "";
    LVITEMA it = {};
    it.iSubItem = column;
    it.pszText = text;
    it.cchTextMax = sizeof text;
    SendDlgItemMessageA(panel_, IDC_PANEL_LIST, LVM_GETITEMTEXTA, (WPARAM)item, (LPARAM)&it);
    return text;
  }
  void Answer(int id, int button) {
    // The command opens a message box and does not return until it is answered. The first function
    // presses the button in that box while the second is still inside the command.
    dialog_driver::Run([button](HWND box) { dialog_driver::Press(box, button); },
                       [&] {
                         Command(id);
                         return 0;
                       });
  }
  HWND Item(int id) { return GetDlgItem(panel_, id); }

  HWND host_ = NULL, panel_ = NULL;
};

// SELECT counts presets from 0, while the combo has the user-defined size as item 0. Preset n is
// therefore item n + 1: SELECT = 2 means A3, shown as item 3 of four.
const char kThreePresets[] =
    "<PAPERPRESET>\r\n"
    "    SELECT = 2\r\n"
    "    <REGIST_000>\r\n        NAME = A4\r\n        WIDTH = 210.00\r\n        HEIGHT = 297.00\r\n    </REGIST_000>\r\n"
    "    <REGIST_001>\r\n        NAME = B5\r\n        WIDTH = 182.00\r\n        HEIGHT = 257.00\r\n    </REGIST_001>\r\n"
    "    <REGIST_002>\r\n        NAME = A3\r\n        WIDTH = 297.00\r\n        HEIGHT = 420.00\r\n    </REGIST_002>\r\n"
    "</PAPERPRESET>\r\n";

// Deleting a preset leaves the combo on the user-defined size; SELECT keeps
// its number until 用紙変更 is pressed, which then takes the combo's item.
TEST_F(PanelTest, DeletingAPresetKeepsSelectUntilThePaperIsApplied) {
  struct Case {
    const char *what;
    int comboItem;  // the preset shown when - is pressed
    int answer;
    bool apply;
    int presetsLeft;
    // What Close must leave in the file. Deleting alone keeps 2; applying afterwards stores the
    // combo's item 0 less one, which is -1.
    const char *select;
  } cases[] = {
      {"the selected preset", 3, IDYES, false, 2, "SELECT = 2"},
      {"a preset before it", 1, IDYES, false, 2, "SELECT = 2"},
      {"the selected preset, then applied", 3, IDYES, true, 2, "SELECT = -1"},
      {"answered no", 1, IDNO, false, 3, "SELECT = 2"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Written anew for each case, because closing the panel in the case before has changed the
    // file.
    ASSERT_TRUE(WriteBytes(SettingsPath(), kThreePresets));
    Open();
    HWND combo = Item(IDC_PANEL_PRESET);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 3);
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_PANEL_PAPER_WIDTH)));
    SendMessageA(combo, CB_SETCURSEL, (WPARAM)c.comboItem, 0);
    // CB_SETCURSEL does not notify the parent, so the panel learns of the choice through this
    // command.
    Command(IDC_PANEL_PRESET, CBN_SELCHANGE);
    Answer(IDC_PANEL_PRESET_DELETE, c.answer);
    if (c.answer == IDYES) {
      EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
      EXPECT_TRUE(IsWindowEnabled(Item(IDC_PANEL_PAPER_WIDTH)));
      EXPECT_FALSE(IsWindowEnabled(Item(IDC_PANEL_PRESET_DELETE)));
    }
    if (c.apply) Command(IDC_PANEL_PAPER_APPLY);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), c.presetsLeft + 1);
    Close();  // writes the presets back
    std::string text = ReadBytes(SettingsPath());
    EXPECT_NE(text.find(c.select), std::string::npos) << text;
    // Entries are numbered without gaps from 000, also when the first preset was deleted. With two
    // left 002 must be absent, with three left 003.
    EXPECT_EQ(text.find("REGIST_" + std::string(c.presetsLeft == 2 ? "002" : "003")), std::string::npos);
  }
  // A SELECT past the list names no preset when the panel is made again.
  ASSERT_TRUE(WriteBytes(SettingsPath(), kThreePresets));
  Open();
  SendDlgItemMessageA(panel_, IDC_PANEL_PRESET, CB_SETCURSEL, 3, 0);
  Command(IDC_PANEL_PRESET, CBN_SELCHANGE);
  Answer(IDC_PANEL_PRESET_DELETE, IDYES);
  Close();
  // The file now holds presets 0 and 1 while SELECT is still 2, so the new panel falls back to the
  // user-defined size.
  Open();
  EXPECT_EQ(SendDlgItemMessageA(panel_, IDC_PANEL_PRESET, CB_GETCURSEL, 0, 0), 0);
  EXPECT_TRUE(IsWindowEnabled(Item(IDC_PANEL_PAPER_WIDTH)));
}

TEST_F(PanelTest, PresetChoiceShowsItsSizeAndApplyTakesIt) {
  ASSERT_TRUE(WriteBytes(SettingsPath(), kThreePresets));
  Open();
  SendDlgItemMessageA(panel_, IDC_PANEL_PRESET, CB_SETCURSEL, 2, 0);
  Command(IDC_PANEL_PRESET, CBN_SELCHANGE);
  EXPECT_EQ(Text(IDC_PANEL_PAPER_WIDTH), "182.00");
  float paper[4];
  PanelPaperGet(panel_, paper);
  // The width is 210 although SELECT named A3 with 297: neither opening the panel nor choosing a
  // preset changes the paper.
  EXPECT_EQ(paper[2], 210.0f);  // not applied yet
  Command(IDC_PANEL_PAPER_APPLY);
  PanelPaperGet(panel_, paper);
  EXPECT_EQ(paper[2], 182.0f);
  EXPECT_EQ(paper[3], 257.0f);
  Close();
  EXPECT_NE(ReadBytes(SettingsPath()).find("SELECT = 1"), std::string::npos);
}

TEST_F(PanelTest, ListShowsTheFrontMostFirst) {
  Open();
  AddRow("back.png", 10, 20, 0);
  AddRow("front.png", 30.5f, 40, 2);
  AddRow("middle.png", 1, 2, 1, 0);
  EXPECT_EQ(JobRowCount(panel_), 3);
  SendMessageA(panel_, NWM_SYNC_PANEL, 0, 0);
  EXPECT_EQ(ListText(0, 0), "front.png");
  EXPECT_EQ(ListText(0, 1), "30.50 x 40.00");
  EXPECT_EQ(ListText(2, 0), "back.png");
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_PANEL_DELETE)));
  JobRowSelectSet(panel_, 1, 1);
  JobRowListFill(panel_);
  // Rows keep the order they were added in, while list items run from the highest z-order down.
  // Row 1, front.png with z-order 2, is therefore list item 0.
  EXPECT_EQ(SendDlgItemMessageA(panel_, IDC_PANEL_LIST, LVM_GETITEMSTATE, 0, LVIS_SELECTED), LVIS_SELECTED);
  EXPECT_TRUE(IsWindowEnabled(Item(IDC_PANEL_DELETE)));
  EXPECT_TRUE(IsWindowEnabled(Item(IDC_PANEL_DUPLICATE)));
}

TEST_F(PanelTest, FieldsAreCheckedWhenLeft) {
  Open();
  // The cases run in this order on one panel and build on each other: a bottom margin of 120
  // leaves 297 - 120 = 177 for the top, so 200 is cut to 177. Text that is no number counts as 0.
  struct Case {
    int id;
    const char *typed, *shown;
  } cases[] = {
      {IDC_PANEL_MARGIN_BOTTOM, "120", "120.00"}, {IDC_PANEL_MARGIN_TOP, " 200 ", "177.00"},
      {IDC_PANEL_MARGIN_LEFT, "-4", "0.00"},      {IDC_PANEL_MARGIN_RIGHT, "abc", "0.00"},
      {IDC_PANEL_INTERVAL_V, "2.5", "2.50"},     {IDC_PANEL_INTERVAL_H, "-1", "0.00"},
      {IDC_PANEL_PAPER_WIDTH, "0", "0.01"},      {IDC_PANEL_COPY_COUNT, "25", "10"},
      {IDC_PANEL_COPY_COUNT, "0", "1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    Type(c.id, c.typed);
    EXPECT_EQ(Text(c.id), c.shown);
  }
  float m[4], iv[2];
  int outside = -1, snap = -1;
  ASSERT_EQ(PanelLayoutGet(panel_, m, iv, &outside, &snap), 1);
  EXPECT_EQ(m[0], 177.0f);
  EXPECT_EQ(m[1], 120.0f);
  EXPECT_EQ(iv[0], 2.5f);
  EXPECT_EQ(outside, 0);
  // CheckDlgButton changes the mark without notifying the panel, so the click is sent separately.
  CheckDlgButton(panel_, IDC_PANEL_OUTSIDE, BST_CHECKED);
  Command(IDC_PANEL_OUTSIDE);
  PanelLayoutGet(panel_, m, iv, &outside, &snap);
  EXPECT_EQ(outside, 1);
  for (const Applied &a : AppliedList()) EXPECT_EQ(a.record, 0);
}

TEST_F(PanelTest, AutoLayoutPlacesTheRowsAndAsksForARecord) {
  Open();
  AddRow("a.png", 100, 50, 0);
  AddRow("b.png", 60, 40, 1);
  AddRow("c.png", 60, 10, 2);
  JobRowSelectSet(panel_, 0, 1);
  Command(IDC_PANEL_AUTOLAYOUT);
  NestJobParam p = {};
  // On paper 210 wide, b starts where a ends, at 100, and reaches 160. Beside it c would reach
  // 220, so it goes under b at y = 40, still next to a.
  float want[3][2] = {{0, 0}, {100, 0}, {100, 40}};
  for (int i = 0; i < 3; ++i) {
    JobRowGet(panel_, &p, i);
    EXPECT_EQ(p.x, want[i][0]) << i;
    EXPECT_EQ(p.y, want[i][1]) << i;
  }
  EXPECT_EQ(JobRowSelectGet(panel_, 0), 0);
  ASSERT_FALSE(AppliedList().empty());
  EXPECT_EQ(AppliedList().back().record, 1);
  EXPECT_EQ(PanelUndoFlagGet(), 0);
}

TEST_F(PanelTest, DuplicateDeleteAndRestack) {
  Open();
  AddRow("a.png", 100, 50, 0);
  JobRowSelectSet(panel_, 0, 1);
  JobRowListFill(panel_);
  SetDlgItemTextA(panel_, IDC_PANEL_COPY_COUNT, "3");
  Command(IDC_PANEL_DUPLICATE);
  ASSERT_EQ(JobRowCount(panel_), 4);
  NestJobParam p = {};
  float want[3][2] = {{0, 50}, {100, 50}, {0, 100}};
  for (int k = 0; k < 3; ++k) {
    JobRowGet(panel_, &p, 1 + k);
    EXPECT_EQ(p.x, want[k][0]) << k;
    EXPECT_EQ(p.y, want[k][1]) << k;
    EXPECT_EQ(p.zOrder, 1 + k);
  }
  // One notice arrives per copy, and the last finds the undo flag set, so a single record can
  // cover the whole command.
  ASSERT_EQ(AppliedList().size(), 3u);
  EXPECT_EQ(AppliedList()[1].record, 0);
  EXPECT_EQ(AppliedList()[2].record, 1);
  // To the back, then delete two rows (answered yes).
  JobRowSelectSet(panel_, 0, 0);
  JobRowSelectSet(panel_, 2, 1);
  Command(IDC_PANEL_BACK);
  JobRowGet(panel_, &p, 2);
  EXPECT_EQ(p.zOrder, 0);
  JobRowSelectSet(panel_, 3, 1);
  AppliedList().clear();
  Answer(IDC_PANEL_DELETE, IDYES);
  EXPECT_EQ(JobRowCount(panel_), 2);
  ASSERT_EQ(AppliedList().size(), 2u);
  // Rows are removed from the highest index down, so the index in the second notice is still right
  // after the first removal.
  EXPECT_EQ(AppliedList()[0].row, 3);
  EXPECT_EQ(AppliedList()[1].row, 2);
  // Row 2 held z-order 0 and is gone, so the rows left must have been renumbered for 0 to be
  // found. Each look-up returns 1 on success.
  int z0 = JobRowGetByZOrder(panel_, &p, 0), z1 = JobRowGetByZOrder(panel_, &p, 1);
  EXPECT_EQ(z0 + z1, 2);  // z-orders 0 and 1 remain
}

TEST_F(PanelTest, WithoutStateEveryOperationRefuses) {
  NestJobParam p = {};
  float r[4];
  EXPECT_EQ(JobRowCount(NULL), 0);
  EXPECT_EQ(JobRowAppend(NULL, &p), 0);
  // The host is a real window but not a panel; it must be refused with 0 just as NULL is.
  EXPECT_EQ(PanelPaperGet(host_, r), 0);
  EXPECT_EQ(NestAutoLayout(host_), 0);
  EXPECT_EQ(ZOrderMoveSelected(NULL, 0), 0);
  EXPECT_EQ(CopyCountGet(host_), 0);
  Open();
  EXPECT_EQ(JobRowAppend(panel_, nullptr), 0);
  // With the panel open and empty, row 0 does not exist, which also shows that the refused append
  // added nothing.
  EXPECT_EQ(JobRowGet(panel_, &p, 0), 0);
}

}  // namespace
