// The main window in this process, on a prepared program folder: what its
// creation builds, where the road waits for a login, dropped files, the
// thumbnail-size commands and the enable rules.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>
#include <thread>
#include <vector>

#include "app_helpers.h"
#include "job_import.h"
#include "job_list.h"
#include "main_window_fixture.h"
#include "net_link_bar.h"
#include "program_folder.h"
#include "suite_testing.h"
#include "test_images.h"
#include "trnw6.h"
#include "user_table.h"
#include "varnic.h"

namespace {


// A drop of the files, as the shell hands it to a window.
HDROP Drop(const std::vector<std::string> &paths) {
  // The extra byte is the empty name that ends the list; each path adds its length and its own
  // terminator.
  size_t size = sizeof(DROPFILES) + 1;
  for (const std::string &p : paths) size += p.size() + 1;
  // GHND zeroes the block, which supplies that final terminator and the header fields not set
  // below.
  HGLOBAL h = GlobalAlloc(GHND, size);
  DROPFILES *d = (DROPFILES *)GlobalLock(h);
  // An offset from the start of the block, not a pointer: the names follow directly after the
  // header.
  d->pFiles = sizeof(DROPFILES);
  d->fWide = FALSE;
  char *at = (char *)(d + 1);
  for (const std::string &p : paths) {
    memcpy(at, p.c_str(), p.size() + 1);
    at += p.size() + 1;
  }
  GlobalUnlock(h);
  // The handle goes to the window with WM_DROPFILES; the tests don't free it.
  return (HDROP)h;
}

// Adds a login to the fixture, for the tests that need a user before they start the road or drop
// files.
class MainWindowTest : public MainWindowFixture {
 protected:
  // A logged-in general administrator, as the registration leaves it.
  void LogIn() {
    UserRecord r = {};
    strcpy(r.id, "admin");
    strcpy(r.name, "admin");
    r.level = USER_LEVEL_GENERAL_ADMIN;
    strcpy(r.option, "TMPL_ENVMCN");
    UserTableInsert(context->users, 0, &r);
    // The table row alone makes the user known; this copy makes it the current one.
    context->env.loginUser = r;
  }

  int Count(int list) { return jChainelGetNum(context->jobLists[list]); }
};

TEST_F(MainWindowTest, CreationBuildsTheWindowAndWaitsForALoginBeforeTheRoad) {
  const MainWindowParts &p = context->parts;
  EXPECT_TRUE(p.menuBar);
  EXPECT_TRUE(p.tabs);
  EXPECT_TRUE(p.toolbar);
  EXPECT_TRUE(p.statusBar);
  EXPECT_TRUE(p.autoOutputButton);
  EXPECT_TRUE(p.jobPanel);
  EXPECT_TRUE(p.logPanel);
  for (HWND view : p.listViews) EXPECT_TRUE(view);
  // The ready list is the one shown at the start, and the group filter stays hidden with it.
  EXPECT_TRUE(IsWindowVisible(p.listViews[JOB_LIST_READY]));
  EXPECT_FALSE(IsWindowVisible(p.listViews[JOB_LIST_FINISH]));
  EXPECT_FALSE(IsWindowVisible(p.groupFilter));
  // Separators count as buttons: 14 commands and 4 separators.
  EXPECT_EQ(18, SendMessageA(p.toolbar, TB_BUTTONCOUNT, 0, 0));
  EXPECT_EQ(3, SendMessageA(p.tabs, TCM_GETITEMCOUNT, 0, 0));

  // Nobody is logged in: no timer, no watch, the hot folder left alone.
  ASSERT_TRUE(WriteBytes(context->env.hotFolder + std::string("\\early.bmp"), Bmp(20, 10)));
  EXPECT_EQ(0, MainWindowRoadStarted(main));
  // KillTimer serves as a probe here: it fails when the window has no timer with that id.
  EXPECT_FALSE(KillTimer(main, 2));
  // Gives a watch that was wrongly running time to take the file before the next check.
  Pump();
  EXPECT_TRUE(Exists(context->env.hotFolder + std::string("\\early.bmp")));
  LogIn();
  // The login is set directly in the context, so the road has to be started by hand. The waiting
  // file must then be picked up, although it was there before the start.
  EXPECT_EQ(1, MainWindowStartRoad(main));
  EXPECT_EQ(1, MainWindowRoadStarted(main));
  EXPECT_TRUE(WaitFor([&] { return !Exists(context->env.hotFolder + std::string("\\early.bmp")); }, 60000));
  EXPECT_EQ(1, Count(JOB_LIST_READY));
}

// The layout moves the web-link bar to the right end of the menu bar and
// keeps its size; it repaints it while it is shown.
TEST_F(MainWindowTest, LayoutMovesTheLinkBarKeepingItsSizeAndRepaintsIt) {
  HWND menuBar = context->parts.menuBar;
  ASSERT_TRUE(menuBar);
  ASSERT_TRUE(WriteBytes(dir / "Net.add", ""));  // no links: the bar reports no width
  HWND bar = NetLinkBarCreate(menuBar, (dir / "Net.add").c_str());
  ASSERT_TRUE(bar);
  // The layout finds the bar through the context, so the new window has to be entered here.
  context->parts.linkBar = bar;
  Pump();
  const struct {
    const char *name;
    int width, height;
  } sizes[] = {{"wider than it reserves", 340, 9}, {"narrower, taller than the menu bar", 120, 40}};
  for (const auto &c : sizes) {
    SCOPED_TRACE(c.name);
    // Starts at 5,5, away from the expected place, so that a layout that moves nothing fails.
    SetWindowPos(bar, NULL, 5, 5, c.width, c.height, SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateWindow(main);
    // Empties the bar's update region; what is found in it after WM_SIZE can then come just from
    // the layout.
    ValidateRect(bar, NULL);
    SendMessageA(main, WM_SIZE, 0, 0);
    RECT menu, r;
    GetClientRect(menuBar, &menu);
    GetWindowRect(bar, &r);
    MapWindowPoints(NULL, menuBar, (POINT *)&r, 2);
    // The position depends on the reserved 300 pixels, not on the real width of 340 or 120.
    EXPECT_EQ(menu.right - 300, r.left);  // 300 pixels reserved without a width
    EXPECT_EQ(0, r.top);
    EXPECT_EQ(c.width, r.right - r.left);
    EXPECT_EQ(c.height, r.bottom - r.top);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(bar, &update, FALSE)) << "not repainted";
  }
  // Hidden, it is left alone.
  ShowWindow(bar, SW_HIDE);
  UpdateWindow(main);
  ValidateRect(bar, NULL);
  SendMessageA(main, WM_SIZE, 0, 0);
  RECT update;
  EXPECT_FALSE(GetUpdateRect(bar, &update, FALSE));
  DestroyWindow(bar);
  // The window is gone, so the handle must not stay in the context for the layout or the teardown
  // to use.
  context->parts.linkBar = NULL;
}

// The menu bar, shown by the first check-mark update after creation,
// has its room: the tabs stand right below it.
TEST_F(MainWindowTest, MenuBarShownAfterCreationIsLaidOut) {
  HWND menuBar = context->parts.menuBar, tabs = context->parts.tabs;
  ASSERT_TRUE(menuBar && tabs);
  EXPECT_TRUE(IsWindowVisible(menuBar));
  RECT menu, tab;
  GetWindowRect(menuBar, &menu);
  GetWindowRect(tabs, &tab);
  EXPECT_GT(menu.bottom - menu.top, 0);
  // Equal edges mean that the layout ran again after the bar was shown; otherwise the tabs would
  // still stand where no bar took room.
  EXPECT_EQ(menu.bottom, tab.top);
}

TEST_F(MainWindowTest, DroppedFilesBecomeJobsInDropOrder) {
  LogIn();
  const std::vector<std::string> files = {dir / "first.bmp", dir / "broken.bmp", dir / "second.bmp"};
  ASSERT_TRUE(WriteBytes(files[0], Bmp(30, 20)));
  // Starts with the bitmap signature but has no valid header. It stands between two good files to
  // show that a failed import doesn't stop the ones after it.
  ASSERT_TRUE(WriteBytes(files[1], "BM not an image"));
  ASSERT_TRUE(WriteBytes(files[2], Bmp(20, 30)));
  EXPECT_EQ(0, SendMessageA(main, WM_DROPFILES, (WPARAM)Drop(files), 0));
  // Can be checked at once, since the imports are finished when the message returns.
  ASSERT_EQ(2, Count(JOB_LIST_READY));
  EXPECT_STREQ("first.bmp", JobOfElem(jChainelGetElem(context->jobLists[0], 0))->sourceFile);
  EXPECT_STREQ("second.bmp", JobOfElem(jChainelGetElem(context->jobLists[0], 1))->sourceFile);
  for (const std::string &f : files) EXPECT_TRUE(Exists(f));  // copies
  const std::string log = ReadBytes(dir / "log\\message.log");
  EXPECT_NE(std::string::npos, log.find("画像・図面の取り込みが完了しました <FILE: first.bmp"));
  EXPECT_NE(std::string::npos, log.find("画像・図面の取り込みが完了しました <FILE: second.bmp"));
  EXPECT_EQ(std::string::npos, log.find("取り込みが完了しました <FILE: broken.bmp"));
  const std::string lists = ReadBytes(dir / "Job\\list.rgs");
  EXPECT_LT(lists.find("first.bmp"), lists.find("second.bmp"));
}

// Closing while a dropped endless PostScript file is imported: the close
// cancels the import within seconds, and the window closes once the
// import has ended; the dropped file stays as it was.
TEST_F(MainWindowTest, CloseDuringAnEndlessImportCancelsItAndCloses) {
  LogIn();
  // The loop has no exit, so the import can't end by itself.
  const std::string endless = "%!PS\n{ 1 pop } loop\n", ps = dir / "endless.ps";
  ASSERT_TRUE(WriteBytes(ps, endless));
  DWORD closedAt = 0;
  bool shown = false;
  // A second thread is needed because the import keeps this one inside SendMessageA. It waits up
  // to 600 x 50 ms for the wait window, so that the close arrives during the import.
  std::thread closer([&] {
    for (int i = 0; i < 600 && !(shown = JobImportWaitWindow() != NULL); ++i) Sleep(50);
    closedAt = GetTickCount();
    // Posted, not sent: the helper doesn't wait for the answer, and the message is handled by the
    // loop that runs during the import.
    PostMessageA(main, WM_CLOSE, 0, 0);
  });
  SendMessageA(main, WM_DROPFILES, (WPARAM)Drop({ps}), 0);
  const DWORD returnedAt = GetTickCount();
  // Joined before shown and closedAt are read, as the helper writes them.
  closer.join();
  EXPECT_TRUE(shown);
  // The difference is unsigned: an import that ended before the close was asked for would give a
  // huge number and fail too.
  EXPECT_LT(returnedAt - closedAt, 5000u);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(main); }, 5000));
  EXPECT_EQ(0, Count(JOB_LIST_READY));
  EXPECT_EQ(endless, ReadBytes(ps));
}

// Steps are 5 within 20 to 80, and a step that would leave the range is dropped, not cut short: 78
// + 5 = 83 leaves 78, and 24 - 5 = 19 leaves 24. With thumbnails off the size stays.
TEST_F(MainWindowTest, ThumbnailSizeStaysWithinItsBounds) {
  struct Case {
    const char *name;
    int shown, size;
    UINT command;
    int expected;
  } cases[] = {
      {"larger", 1, 60, IDM_THUMB_LARGER, 65},     {"larger stops at 80", 1, 80, IDM_THUMB_LARGER, 80},
      {"larger up to 80", 1, 78, IDM_THUMB_LARGER, 78}, {"smaller", 1, 60, IDM_THUMB_SMALLER, 55},
      {"smaller stops at 20", 1, 24, IDM_THUMB_SMALLER, 24}, {"standard", 1, 35, IDM_THUMB_STANDARD, 80},
      {"thumbnails off", 0, 60, IDM_THUMB_LARGER, 60},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    context->env.showThumbnail = c.shown;
    context->env.thumbnailSize = c.size;
    SendMessageA(main, WM_COMMAND, c.command, 0);
    EXPECT_EQ(c.expected, context->env.thumbnailSize);
  }
}

TEST_F(MainWindowTest, ListCommandsShowOneViewAndTheGroupFilterWithStoredJobs) {
  struct Case {
    UINT command;
    int list;
    bool filter;
  } cases[] = {{IDM_LIST_STORAGE, 2, true}, {IDM_LIST_FINISH, 1, false}, {IDM_LIST_READY, 0, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(1, SendMessageA(main, WM_COMMAND, c.command, 0));
    EXPECT_EQ(c.list, context->currentList);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(i == c.list, IsWindowVisible(context->parts.listViews[i]) != 0);
    EXPECT_EQ(c.filter, IsWindowVisible(context->parts.groupFilter) != 0);
    EXPECT_EQ(c.list, SendMessageA(context->parts.tabs, TCM_GETCURSEL, 0, 0));
  }
  RECT filter;
  GetWindowRect(context->parts.groupFilter, &filter);
  MapWindowPoints(NULL, main, (POINT *)&filter, 2);
  // The filter stands right after the tabs, which are 474 wide.
  EXPECT_EQ(474, filter.left);
}

TEST_F(MainWindowTest, PanelCommandsLayTheWindowOutAgain) {
  // Set before the show command, whose layout uses it.
  context->env.jobPanelWidth = 210;
  SendMessageA(main, WM_COMMAND, IDM_JOBPANEL_SHOW, 0);
  SendMessageA(main, WM_COMMAND, IDM_LOGPANEL_HIDE, 0);
  RECT client, panel, view;
  GetClientRect(main, &client);
  GetWindowRect(context->parts.jobPanel, &panel);
  MapWindowPoints(NULL, main, (POINT *)&panel, 2);
  GetWindowRect(context->parts.listViews[0], &view);
  MapWindowPoints(NULL, main, (POINT *)&view, 2);
  EXPECT_EQ(client.right - 210, panel.left);
  // The view ends 8 pixels before the panel, which is the width of the toggle strip: 210 + 8 =
  // 218.
  EXPECT_EQ(client.right - 218, view.right);
  EXPECT_FALSE(IsWindowVisible(context->parts.logPanel));
  EXPECT_EQ(0, context->env.showLogPanel);
  SendMessageA(main, WM_COMMAND, IDM_TOGGLE_JOBPANEL, 0);
  EXPECT_EQ(0, context->env.showJobPanel);
  EXPECT_FALSE(IsWindowVisible(context->parts.jobPanel));
}

}  // namespace
