// The editor's status bar on a real screen (Xvfb, Wine's X11 driver), as a
// person sees it without any forced redraw: the job count follows import,
// delete and undo at once, and the paper size is shown whole.
#include <gtest/gtest.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "nest_program.h"
#include "nest_test_images.h"
#include "plasket_rc.h"
#include "screen_pixels.h"
#include "suite_testing.h"

namespace {

using screen_pixels::Picture;

std::string Work() { return ProgramFolder() + "\\Nesting"; }

int AnswerYes(HWND, const char *, const char *, UINT) { return IDYES; }

std::string gChosenFile;
int ChooseFile(HWND, char *path, const char *) {
  if (gChosenFile.empty()) return 0;
  strcpy(path, gChosenFile.c_str());
  return 1;
}

class PlasketScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlasketSetMessageBox(AnswerYes);
    PlasketSetFileChooser(ChooseFile);
    RemoveTree(Work());
    CreateDirectoryA(Work().c_str(), NULL);
    ASSERT_TRUE(WriteBytes(Work() + "\\dummy.bmp", SolidBmp(20, 10, 200, 0, 0)));
    std::string settings = "<ENV>\r\n    INPUTDIR = " + ProgramFolder() + "\r\n    OUTPUTDIR = " + dir.path() +
                           "\r\n    SENDAPPDIR = " + dir.path() + "\r\n</ENV>\r\n";
    ASSERT_TRUE(WriteBytes(ProgramFolder() + "\\Plasket.rgs", settings));
    std::string list = Work() + "\\ImageList.rgs", text = "<IMAGELIST>\r\n";
    for (int i = 0; i < 2; ++i) {
      std::string image = dir / ("job" + std::to_string(i) + ".bmp");
      ASSERT_TRUE(WriteBytes(image, SolidBmp(60, 40, 0, 90, 200)));
      text += "    <IMG" + std::to_string(i) + ">\r\n        FILE = " + image + "\r\n        CS = 0\r\n    </IMG" +
              std::to_string(i) + ">\r\n";
    }
    ASSERT_TRUE(WriteBytes(list, text + "</IMAGELIST>\r\n"));
    main = PlasketCreate(GetModuleHandleA(NULL), ("Plasket.exe \"" + list + "\"").c_str());
    ASSERT_NE(main, nullptr);
    PlasketWindowsGet(&w);
    ASSERT_NE(w.status, nullptr);
    screen_pixels::Settle();
  }
  void TearDown() override {
    if (main && IsWindow(main)) DestroyWindow(main);
    screen_pixels::Settle(60);
    DeleteFileA((ProgramFolder() + "\\Plasket.rgs").c_str());
    RemoveTree(Work());
  }

  RECT PartOnScreen(int part) {
    RECT r = {0, 0, 0, 0};
    SendMessageA(w.status, SB_GETRECT, (WPARAM)part, (LPARAM)&r);
    return screen_pixels::OnScreen(w.status, r);
  }
  std::string PartText(int part) {
    char text[256] = "";
    if (LOWORD(SendMessageA(w.status, SB_GETTEXTLENGTHA, (WPARAM)part, 0)) < sizeof text)
      SendMessageA(w.status, SB_GETTEXTA, (WPARAM)part, (LPARAM)text);
    return text;
  }
  int JobCount() { return PlasketDocument(main)->jobs->count; }

  TempDir dir;
  HWND main = NULL;
  PlasketWindows w = {};
};

// The job count on the screen changes with every change of the count and
// shows the same picture whenever the count is the same again.
TEST_F(PlasketScreenTest, JobCountFollowsImportDeleteAndUndo) {
  ASSERT_EQ(JobCount(), 2);
  EXPECT_EQ(PartText(0), "登録ジョブ数：2 個");
  std::map<int, Picture> shown;
  shown.emplace(2, Picture(PartOnScreen(0)));
  Picture before = shown.at(2);
  const struct {
    UINT command;
    const char *name;
    int count;
  } steps[] = {{IDM_NEST_IMPORT, "import", 3}, {IDM_NEST_IMPORT, "import", 4}, {IDM_NEST_DELETE, "delete", 3},
               {IDM_NEST_UNDO, "undo", 4},     {IDM_NEST_UNDO, "undo", 3},     {IDM_NEST_REDO, "redo", 4}};
  gChosenFile = dir / "job0.bmp";
  for (const auto &step : steps) {
    SCOPED_TRACE(std::string("after ") + step.name + " to " + std::to_string(step.count) + " jobs");
    if (step.command == IDM_NEST_DELETE) PlasketDocument(main)->jobs->items[JobCount() - 1].selected = 1;
    SendMessageA(main, WM_COMMAND, step.command, 0);
    ASSERT_EQ(JobCount(), step.count);
    screen_pixels::Settle();
    screen_pixels::SaveForLooking(main, std::string("plasket_") + step.name + std::to_string(step.count));
    EXPECT_EQ(PartText(0), "登録ジョブ数：" + std::to_string(step.count) + " 個");
    Picture now(PartOnScreen(0));
    EXPECT_NE(now, before) << "the screen still shows the count before";
    if (shown.count(step.count))
      EXPECT_EQ(now, shown.at(step.count)) << "the screen does not show the count";
    else
      shown.emplace(step.count, now);
    before = now;
  }
}

// The job count and the paper size parts show their texts whole: the dark
// pixels on the screen span as much as the text drawn unclipped in the
// status bar's font.
TEST_F(PlasketScreenTest, StatusTextsAreShownWhole) {
  HFONT font = (HFONT)SendMessageA(w.status, WM_GETFONT, 0, 0);
  ASSERT_NE(font, nullptr);
  screen_pixels::SaveForLooking(main, "plasket_main");
  for (int part = 0; part < 2; ++part) {
    SCOPED_TRACE(part);
    std::string text = PartText(part);
    ASSERT_FALSE(text.empty());
    RECT whole = screen_pixels::TextInk(font, text).box;
    RECT seen = screen_pixels::InkOf(Picture(PartOnScreen(part))).box;
    EXPECT_GE(seen.right - seen.left, whole.right - whole.left - 1)
        << text << ": " << (seen.right - seen.left) << " of " << (whole.right - whole.left) << " pixels shown";
  }
  EXPECT_EQ(PartText(1), "用紙サイズ：210.00 x 297.00");
}

// The order buttons show their arrows in the icons' ink (to a bar for the
// front and back, single arrows for forward and backward), not texts; the
// rotate cursor drawn on the canvas shows black edged with white.
TEST_F(PlasketScreenTest, OrderButtonIconsAndTheRotateCursorOnTheScreen) {
  const COLORREF kIconInk = RGB(24, 56, 120);
  const struct {
    int id;
    int inkPixels;  // as drawn in the icon
  } buttons[] = {{IDC_PANEL_FRONT, 86}, {IDC_PANEL_FORWARD, 62}, {IDC_PANEL_BACKWARD, 62}, {IDC_PANEL_BACK, 86}};
  std::vector<Picture> seen;
  for (const auto &b : buttons) {
    SCOPED_TRACE(b.id);
    HWND button = GetDlgItem(w.panel, b.id);
    ASSERT_NE(button, nullptr);
    RECT r;
    GetClientRect(button, &r);
    Picture p(screen_pixels::OnScreen(button, r));
    int ink = 0;
    for (int y = 0; y < p.height(); ++y)
      for (int x = 0; x < p.width(); ++x) ink += p.At(x, y) == kIconInk;
    EXPECT_EQ(ink, b.inkPixels);
    for (const Picture &other : seen) EXPECT_NE(p, other);
    seen.push_back(p);
  }
  screen_pixels::SaveForLooking(GetParent(w.panel), "plasket_order_buttons");

  // The cursor as an icon picture of its own above the canvas.
  HCURSOR rotate = LoadCursorA(GetModuleHandleA(NULL), "IDC_ZQ_ROTATE");
  ASSERT_NE(rotate, nullptr);
  RECT client;
  GetClientRect(w.canvas, &client);
  POINT at = {client.right / 2 - 16, client.bottom / 2 - 16};
  ClientToScreen(w.canvas, &at);
  HWND shown = CreateWindowExA(WS_EX_TOPMOST | WS_EX_NOACTIVATE, "STATIC", "", WS_POPUP | SS_ICON, at.x, at.y, 32, 32,
                               main, NULL, GetModuleHandleA(NULL), NULL);
  ASSERT_NE(shown, nullptr);
  SendMessageA(shown, STM_SETICON, (WPARAM)rotate, 0);
  SetWindowPos(shown, HWND_TOPMOST, at.x, at.y, 32, 32, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  screen_pixels::Settle();
  RECT area = {at.x, at.y, at.x + 32, at.y + 32};
  Picture p(area);
  int black = 0, white = 0;
  for (int j = 0; j < p.height(); ++j)
    for (int i = 0; i < p.width(); ++i) {
      black += p.At(i, j) == RGB(0, 0, 0);
      white += p.At(i, j) == RGB(255, 255, 255);
    }
  EXPECT_EQ(black, 151);
  EXPECT_EQ(white, 154);
  screen_pixels::SaveForLooking(NULL, "plasket_rotate_cursor");
  DestroyWindow(shown);
}

}  // namespace
