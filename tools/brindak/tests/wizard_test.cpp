// The wizard walked through by messages: machine choice, chart printing,
// measurement files, curve editing and applying, with the message boxes
// answered as a user would.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "brindak_rc.h"
#include "brindak_test_util.h"
#include "dialog_driver.h"
#include "measurement_files.h"

namespace {

using dialog_driver::Text;

struct Box {
  std::string caption, text;
};

class Wizard : public ::testing::Test {
 protected:
  void SetUp() override {
    StagePrinterFolder();
    window = BrindakCreateWindow(GetModuleHandleA(NULL), ProgramFolder().c_str(), false);
    ASSERT_NE(nullptr, window);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    state = WizardState(window);
    ASSERT_NE(nullptr, state);
  }
  void TearDown() override {
    if (IsWindow(window)) DestroyWindow(window);
  }
  HWND Page() const { return state->pages[state->current]; }
  HWND Item(int id) const { return GetDlgItem(Page(), id); }
  // Clicks a button of the current page; a message box it (or the main
  // window on its command) shows is answered with `answer` and described.
  Box Click(int id, int answer = IDOK) {
    Box box;
    HWND page = Page();
    dialog_driver::Run(
        [&](HWND dialog) {
          box.caption = Text(dialog);
          box.text = Text(GetDlgItem(dialog, 0xFFFF));
          dialog_driver::Press(dialog, answer);
        },
        [&] {
          SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(page, id));
          dialog_driver::Pump();  // the main window's question comes with the posted command
          return 0;
        });
    return box;
  }
  // Clicks a button that shows no message box.
  void Press(int id) {
    HWND page = Page();
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(page, id));
    dialog_driver::Pump();
  }
  void ChooseMachine(const char *name) {
    HWND combo = Item(IDC_CALIB_MACHINE);
    LRESULT index = SendMessageA(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)name);
    ASSERT_GE(index, 0) << name;
    SendMessageA(combo, CB_SETCURSEL, (WPARAM)index, 0);
    SendMessageA(Page(), WM_COMMAND, MAKEWPARAM(IDC_CALIB_MACHINE, CBN_SELCHANGE), (LPARAM)combo);
  }
  void SpinLimit(int delta) {
    NMUPDOWN n = {};
    n.hdr.hwndFrom = Item(IDC_CALIB_LIMIT_SPIN);
    n.hdr.idFrom = IDC_CALIB_LIMIT_SPIN;
    n.hdr.code = UDN_DELTAPOS;
    n.iDelta = delta;
    SendMessageA(Page(), WM_NOTIFY, IDC_CALIB_LIMIT_SPIN, (LPARAM)&n);
  }
  // Walks to the curve page with two measurement files.
  void ToCurves() {
    ChooseMachine("prints");
    Press(IDC_CALIB_NEXT);
    Press(IDC_CALIB_NEXT);
    ASSERT_EQ(2, state->current);
    std::string target = dir / "target.txt", current = dir / "current.txt";
    ASSERT_TRUE(WriteBytes(target, ChartMeasurement([](int, int l) { return 0.05 + 0.1 * l; })));
    ASSERT_TRUE(WriteBytes(current, ChartMeasurement([](int, int l) { return 0.05 + 0.15 * l; })));
    SetDlgItemTextA(Page(), IDC_CALIB_TARGET, target.c_str());
    SetDlgItemTextA(Page(), IDC_CALIB_CURRENT, current.c_str());
    Press(IDC_CALIB_NEXT);
    ASSERT_TRUE(WaitFor([&] { return state->current == 3; }));
  }

  HWND window = NULL;
  CalibWizardState *state = nullptr;
  TempDir dir;
};

TEST_F(Wizard, FirstPageListsCalibratableMachines) {
  EXPECT_EQ(0, state->current);
  EXPECT_TRUE(IsWindowVisible(state->pages[0]));
  for (int i = 1; i < BRINDAK_PAGES; ++i) EXPECT_FALSE(IsWindowVisible(state->pages[i])) << i;
  RECT page, client;
  GetClientRect(state->pages[0], &page);
  GetClientRect(window, &client);
  EXPECT_EQ(page.right, client.right);
  EXPECT_EQ(page.bottom, client.bottom);
  // Three laser models and the test plug-in's four.
  EXPECT_EQ(7, SendMessageA(Item(IDC_CALIB_MACHINE), CB_GETCOUNT, 0, 0));
  EXPECT_EQ(4, state->channelCount);
  ChooseMachine("fails at EndDoc");
  EXPECT_STREQ("fails at EndDoc", state->machine.machineName);
  EXPECT_EQ(" -- [--]", Text(Item(IDC_CALIB_PORT)));
}

TEST_F(Wizard, ChartPrintReportsAFailureAtEndDoc) {
  ChooseMachine("prints");
  Press(IDC_CALIB_NEXT);
  ASSERT_EQ(1, state->current);
  EXPECT_TRUE(IsWindowVisible(state->pages[1]));
  EXPECT_FALSE(IsWindowVisible(state->pages[0]));
  Box ok = Click(IDC_CALIB_PRINT);
  EXPECT_EQ("カラーチャート印刷", ok.caption);
  // The page before: the same page again with the failing machine.
  Press(IDC_CALIB_BACK);
  ASSERT_EQ(0, state->current);
  ChooseMachine("fails at EndDoc");
  Press(IDC_CALIB_NEXT);
  Box failed = Click(IDC_CALIB_PRINT);
  EXPECT_EQ("カラーチャート印刷エラー", failed.caption);
  EXPECT_EQ("カラーチャートの印刷に失敗しました。\n印刷処理が正常に行われませんでした。", failed.text);
  EXPECT_EQ(1, state->current);
  // The mirror option is the check box's state.
  SendMessageA(Item(IDC_CALIB_MIRROR), BM_SETCHECK, BST_CHECKED, 0);
  Press(IDC_CALIB_MIRROR);
  EXPECT_EQ(1, state->mirror);
}

TEST_F(Wizard, MeasurementPageChecksFilesAndLimit) {
  ChooseMachine("prints");
  Press(IDC_CALIB_NEXT);
  Press(IDC_CALIB_NEXT);
  ASSERT_EQ(2, state->current);
  EXPECT_EQ("70", Text(Item(IDC_CALIB_LIMIT)));
  for (int i = 0; i < 4; ++i) SpinLimit(1);
  EXPECT_EQ(90, state->densityLimit);
  EXPECT_EQ("90", Text(Item(IDC_CALIB_LIMIT)));
  for (int i = 0; i < 6; ++i) SpinLimit(-1);
  EXPECT_EQ(50, state->densityLimit);
  // A typed number is taken over by the next click.
  SetDlgItemTextA(Page(), IDC_CALIB_LIMIT, "80");
  EXPECT_EQ(50, state->densityLimit);
  SpinLimit(-1);
  EXPECT_EQ(70, state->densityLimit);

  std::string good = dir / "good.txt", small = dir / "small.txt";
  ASSERT_TRUE(WriteBytes(good, ChartMeasurement([](int, int l) { return 0.1 * l; })));
  CgatsOptions few;
  few.declaredSets = few.rows = 20;
  ASSERT_TRUE(WriteBytes(small, ChartMeasurement([](int, int l) { return 0.1 * l; }, few)));
  struct Case {
    std::string target, current, caption, start;
  } cases[] = {
      {small, good, "測定データ読み込みエラー", "目標データファイル"},
      {good, (dir / "missing.txt"), "測定データ読み込みエラー", "現状データファイル"},
      // Nothing entered reads as a file that is not there.
      {"", "", "測定データ読み込みエラー", "目標データファイル"},
      {good, "", "測定データ読み込みエラー", "現状データファイル"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.start);
    SetDlgItemTextA(Page(), IDC_CALIB_TARGET, c.target.c_str());
    SetDlgItemTextA(Page(), IDC_CALIB_CURRENT, c.current.c_str());
    Box box = Click(IDC_CALIB_NEXT);
    EXPECT_EQ(c.caption, box.caption);
    EXPECT_EQ(0u, box.text.find(c.start));
    EXPECT_EQ(2, state->current);
    EXPECT_EQ(nullptr, state->curves);
  }
}

TEST_F(Wizard, CurvePageEditsUndoesAndGoesBack) {
  ASSERT_NO_FATAL_FAILURE(ToCurves());
  ASSERT_NE(nullptr, state->curves);
  EXPECT_EQ(4, SendMessageA(Item(IDC_CALIB_CHANNEL), CB_GETCOUNT, 0, 0));
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_CALIB_UNDO)));
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_CALIB_REDO)));
  int16_t *values = CurveSetChannel(state->curves, 0);
  const int16_t before = values[5];

  // Drag point 5 up to the top of the plot.
  HWND graph = Item(IDC_CALIB_GRAPH);
  RECT r;
  GetClientRect(graph, &r);
  InflateRect(&r, -10, -10);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const int x = r.left + 5 * w / 10, y = r.bottom - values[5] * h / 1000;
  SendMessageA(graph, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageA(graph, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, r.top + 1));  // arms the drag
  EXPECT_EQ(before, values[5]);
  SendMessageA(graph, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, r.top));
  SendMessageA(graph, WM_LBUTTONUP, 0, MAKELPARAM(x, r.top));
  EXPECT_EQ(1000, values[5]);
  EXPECT_TRUE(IsWindowEnabled(Item(IDC_CALIB_UNDO)));
  Press(IDC_CALIB_UNDO);
  EXPECT_EQ(before, values[5]);
  EXPECT_TRUE(IsWindowEnabled(Item(IDC_CALIB_REDO)));
  Press(IDC_CALIB_REDO);
  EXPECT_EQ(1000, values[5]);
  // The right button during a drag puts the point back.
  const int y2 = r.bottom - values[3] * h / 1000, x2 = r.left + 3 * w / 10;
  const int16_t third = values[3];
  SendMessageA(graph, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x2, y2));
  SendMessageA(graph, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x2, r.bottom));
  SendMessageA(graph, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x2, r.bottom));
  EXPECT_EQ(0, values[3]);
  SendMessageA(graph, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x2, r.bottom));
  EXPECT_EQ(third, values[3]);
  // Smoothing mends a dip and is one more undo step.
  values[2] = values[1] - 5;
  Press(IDC_CALIB_SMOOTH);
  EXPECT_GT(values[2], values[1]);
  EXPECT_LT(values[2], values[3]);
  Press(IDC_CALIB_UNDO);
  EXPECT_EQ(1000, values[5]);

  // The title is taken when its edit loses the focus, cut whole.
  std::string title(130, 'T');
  title[126] = '\x82', title[127] = '\xA0';  // a character across byte 127
  SetDlgItemTextA(Page(), IDC_CALIB_TITLE, title.c_str());
  SendMessageA(Page(), WM_COMMAND, MAKEWPARAM(IDC_CALIB_TITLE, EN_KILLFOCUS), (LPARAM)Item(IDC_CALIB_TITLE));
  EXPECT_EQ(title.substr(0, 126), state->curves->title);

  // Going back asks; No keeps the curves, Yes drops them.
  Box keep = Click(IDC_CALIB_BACK, IDNO);
  EXPECT_EQ("キャリブレーションカーブ破棄の確認", keep.caption);
  EXPECT_EQ(3, state->current);
  EXPECT_NE(nullptr, state->curves);
  Click(IDC_CALIB_BACK, IDYES);
  ASSERT_TRUE(WaitFor([&] { return state->current == 2; }));
  EXPECT_EQ(nullptr, state->curves);
}

TEST_F(Wizard, ApplyAndFinish) {
  ASSERT_NO_FATAL_FAILURE(ToCurves());
  SetDlgItemTextA(Page(), IDC_CALIB_TITLE, "Laser curves");
  SendMessageA(Page(), WM_COMMAND, MAKEWPARAM(IDC_CALIB_TITLE, EN_KILLFOCUS), (LPARAM)Item(IDC_CALIB_TITLE));
  Press(IDC_CALIB_NEXT);
  ASSERT_TRUE(WaitFor([&] { return state->current == 4; }));
  EXPECT_EQ("prints", Text(Item(IDC_CALIB_MACHINE)));
  EXPECT_EQ("target.txt", Text(Item(IDC_CALIB_TARGET)));
  EXPECT_EQ("current.txt", Text(Item(IDC_CALIB_CURRENT)));
  EXPECT_EQ("Laser curves", Text(Item(IDC_CALIB_TITLE)));
  // Finishing without applying asks first.
  Box ask = Click(IDC_CALIB_FINISH, IDNO);
  EXPECT_EQ("完了確認", ask.caption);
  EXPECT_TRUE(IsWindow(window));
  const std::string kept = PrinterFolder() + "\\calib\\_prints.clb";
  DeleteFileA(kept.c_str());
  Box applied = Click(IDC_CALIB_APPLY);
  EXPECT_EQ("キャリブレーションデータの適用完了", applied.caption);
  EXPECT_TRUE(Exists(kept));
  EXPECT_NE(std::string::npos, ReadBytes(kept).find("Laser curves"));
  EXPECT_EQ("1", Text(Item(IDC_CALIB_APPLIED)));
  // Back and forth clears the applied flag: finishing asks again.
  Press(IDC_CALIB_BACK);
  ASSERT_TRUE(WaitFor([&] { return state->current == 3; }));
  Press(IDC_CALIB_NEXT);
  ASSERT_TRUE(WaitFor([&] { return state->current == 4; }));
  EXPECT_EQ("0", Text(Item(IDC_CALIB_APPLIED)));
  Click(IDC_CALIB_APPLY);
  // After an apply, finishing closes without a question.
  Press(IDC_CALIB_FINISH);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(window); }));
  DeleteFileA(kept.c_str());
}

TEST_F(Wizard, AbortAsksFirst) {
  Box no = Click(IDC_CALIB_ABORT, IDNO);
  EXPECT_EQ("キャリブレーションの中止", no.caption);
  dialog_driver::Pump();
  EXPECT_TRUE(IsWindow(window));
  Click(IDC_CALIB_ABORT, IDYES);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(window); }));
}

TEST(WizardStart, NoCalibratableMachineMakesNoWindow) {
  TempDir empty;
  CreateDirectoryA((empty / "Printer").c_str(), NULL);
  EXPECT_EQ(nullptr, BrindakCreateWindow(GetModuleHandleA(NULL), empty.path().c_str(), false));
  EXPECT_EQ(nullptr, FindWindowA(BRINDAK_CLASS, NULL));
}

}  // namespace
