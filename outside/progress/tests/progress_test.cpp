// The progress window: started from a worker thread over a status bar of
// the user-interface thread, cancelled from its own button; the device
// callbacks and the refusals.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "progress.h"
#include "suite_testing.h"

namespace {

// Drives the progress exports against a real status bar that the fixture creates on the test's
// thread. The progress window runs on another thread and takes its text and position from posted
// messages, so the tests poll for what it shows with WaitFor, while return values and the status
// can be checked at once. The session and status are process-wide, so each test has to leave no
// session open for the next.
class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCommonControls();
    frame = CreateWindowA("STATIC", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 200, NULL, NULL,
                          GetModuleHandleA(NULL), NULL);
    ASSERT_TRUE(frame);
    statusBar = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, frame, NULL,
                                GetModuleHandleA(NULL), NULL);
    ASSERT_TRUE(statusBar);
  }
  void TearDown() override {
    // Ends a session that a failed assertion may have left open, which would make the next
    // jPgs_Start return 0. With nothing open it just returns 0.
    jPgs_End();
    DestroyWindow(frame);
  }
  HWND ProgressWindow() { return FindWindowExA(statusBar, NULL, PGS_WINDOW_CLASS, NULL); }
  std::string Text() {
    char text[256] = "";
    GetDlgItemTextA(ProgressWindow(), PGS_ID_TEXT, text, sizeof text);
    return text;
  }

  HWND frame = NULL, statusBar = NULL;
};

TEST_F(ProgressTest, WorkerStartsAndTheWindowCancels) {
  // Shared by both threads. phase is 0 while starting, 1 once the window is open, -1 if the start
  // was refused and 2 after the end; the -1 results mean not yet written.
  std::atomic<int> phase{0}, statusSeen{-1}, endResult{-1};
  std::thread worker([&] {
    RECT bar = {10, 2, 130, 19};
    if (!jPgs_Start(statusBar, &bar)) {
      phase = -1;
      return;
    }
    jPgs_Set(0, "プレRIP開始", PGS_SET_TEXT);
    jPgs_Peek();
    phase = 1;
    // Works until the operator cancels, reporting as it goes.
    for (int step = 0; jPgs_GetStatus() && step < 200000; ++step) {
      // Every 50 steps the position moves on by one and wraps after 100: step 5000 gives 100, step
      // 5050 gives 0. Step 0 also gives 0, so the test has to wait for a position above 0.
      if (step % 50 == 0) jPgs_Set(step / 50 % 101, "working", PGS_SET_POSITION | PGS_SET_TEXT);
      jPgs_Peek();
      Sleep(1);
    }
    statusSeen = jPgs_GetStatus();
    endResult = jPgs_End();
    phase = 2;
  });
  // The user-interface thread keeps pumping meanwhile (WaitFor).
  ASSERT_TRUE(WaitFor([&] { return phase != 0; }));
  ASSERT_EQ(1, phase.load());
  EXPECT_EQ(1, jPgs_GetActive());
  HWND progress = ProgressWindow();
  ASSERT_TRUE(progress);
  EXPECT_TRUE(IsWindowVisible(progress));
  EXPECT_TRUE(WaitFor([&] { return Text() == "working"; }));
  EXPECT_TRUE(WaitFor([&] { return SendDlgItemMessageA(progress, PGS_ID_BAR, PBM_GETPOS, 0, 0) > 0; }));

  // The operator presses the window's cancel button.
  HWND cancel = GetDlgItem(progress, PGS_ID_CANCEL);
  ASSERT_TRUE(cancel);
  // The click is handled on the progress window's thread, where WindowProc sets the status to 0;
  // the worker leaves its loop when it next tests the status.
  SendMessageA(cancel, BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return phase == 2; }));
  worker.join();
  EXPECT_EQ(0, statusSeen.load());
  EXPECT_EQ(1, endResult.load());
  EXPECT_EQ(0, jPgs_GetActive());
  // Closing does not reset the status, and the device query disregards its handle, so even 0
  // reports the cancel.
  EXPECT_EQ(0, jPgs_DevGetStatus(0));
  EXPECT_TRUE(WaitFor([&] { return ProgressWindow() == NULL; }));
}

TEST_F(ProgressTest, AbortStopsTheDeviceAndANewStartResets) {
  RECT bar = {10, 2, 130, 19};
  ASSERT_EQ(1, jPgs_Start(statusBar, &bar));
  EXPECT_EQ(0, jPgs_Start(statusBar, &bar));  // one window at a time
  // Joins the window that jPgs_Start opened, so the session is not marked as the device's own and
  // jPgs_DevEnd below will not close it.
  intptr_t h = jPgs_DevStart(statusBar);
  ASSERT_NE(0, h);
  jPgs_DevSet(h, 42, "rendering");
  EXPECT_TRUE(WaitFor([&] { return Text() == "rendering"; }));
  // No wait is needed: the window sets the bar before the text, so once the text is seen the
  // position is in place.
  EXPECT_EQ(42, SendDlgItemMessageA(ProgressWindow(), PGS_ID_BAR, PBM_GETPOS, 0, 0));
  jPgs_DevSet(h, -1, "text only");
  EXPECT_TRUE(WaitFor([&] { return Text() == "text only"; }));
  EXPECT_EQ(42, SendDlgItemMessageA(ProgressWindow(), PGS_ID_BAR, PBM_GETPOS, 0, 0));
  EXPECT_EQ(1, jPgs_DevGetStatus(h));
  EXPECT_EQ(1, jPgs_DevPeek(h));

  EXPECT_EQ(1, jPgs_Abort());
  EXPECT_EQ(0, jPgs_DevGetStatus(h));
  EXPECT_EQ(0, jPgs_DevPeek(h));
  EXPECT_EQ(0, jPgs_GetStatus());
  jPgs_DevEnd(h);
  EXPECT_EQ(1, jPgs_GetActive());  // the device's end leaves the job's window
  EXPECT_EQ(1, jPgs_End());
  EXPECT_EQ(0, jPgs_End());
  jPgs_DevSet(h, 5, "stale");      // a spent handle is ignored

  // Abort left the status at 0; opening a new session sets it back to 1.
  ASSERT_EQ(1, jPgs_Start(statusBar, &bar));
  EXPECT_EQ(1, jPgs_GetStatus());
  EXPECT_EQ(1, jPgs_End());
}

TEST_F(ProgressTest, DeviceOpensAndClosesItsOwnWindow) {
  intptr_t h = jPgs_DevStart(statusBar);
  ASSERT_NE(0, h);
  EXPECT_EQ(1, jPgs_GetActive());
  EXPECT_TRUE(ProgressWindow());
  // The last device user of a window that the device opened closes it. The call waits for the
  // window's thread to end, so the checks below need no polling.
  jPgs_DevEnd(h);
  EXPECT_EQ(0, jPgs_GetActive());
  EXPECT_EQ(NULL, ProgressWindow());
}

// A button the owner put on the status bar stays uncovered: the window
// stands right of it, whether a worker or the device opens it.
TEST_F(ProgressTest, WindowStandsBesideTheOwnersButtonOnTheStatusBar) {
  HWND button = CreateWindowA("BUTTON", "ON", WS_CHILD | WS_VISIBLE, 60, 2, 44, 21, statusBar, NULL,
                              GetModuleHandleA(NULL), NULL);
  ASSERT_TRUE(button);
  auto inStatusBar = [&](HWND w) {
    RECT r = {};
    GetWindowRect(w, &r);
    MapWindowPoints(NULL, statusBar, (POINT *)&r, 2);
    return r;
  };
  const RECT buttonArea = inStatusBar(button);
  for (int byDevice = 0; byDevice < 2; ++byDevice) {
    SCOPED_TRACE(byDevice ? "device" : "worker");
    intptr_t h = 0;
    RECT bar = {10, 2, 130, 19};
    if (byDevice)
      ASSERT_NE(0, h = jPgs_DevStart(statusBar));
    else
      ASSERT_EQ(1, jPgs_Start(statusBar, &bar));
    HWND w = ProgressWindow();
    ASSERT_TRUE(w);
    const RECT r = inStatusBar(w);
    RECT both;
    EXPECT_FALSE(IntersectRect(&both, &r, &buttonArea));
    // The button spans 60 to 104. Bar, gap and cancel button need 120 + 4 + 60 = 184 pixels, so
    // from 10 they would reach 194 and cover it; the window moves to 104 + 10 = 114.
    EXPECT_EQ(buttonArea.right + 10, r.left);
    RECT area = {0, 0, 600, 23};
    // The window is at most 428 wide and so ends by 542, inside the area's right edge of 600: the
    // call succeeds without cutting it.
    EXPECT_EQ(1, jPgs_SetRect(&area, 0));
    if (byDevice)
      jPgs_DevEnd(h);
    else
      jPgs_End();
  }
  // Nothing in the way: the bar stands where it is asked.
  DestroyWindow(button);
  RECT bar = {10, 2, 130, 19};
  ASSERT_EQ(1, jPgs_Start(statusBar, &bar));
  EXPECT_EQ(10, inStatusBar(ProgressWindow()).left);
  jPgs_End();
}

TEST_F(ProgressTest, RefusedArguments) {
  RECT bar = {10, 2, 130, 19}, empty = {10, 2, 10, 19};
  EXPECT_EQ(0, jPgs_Start(NULL, &bar));
  EXPECT_EQ(0, jPgs_Start(statusBar, NULL));
  EXPECT_EQ(0, jPgs_Start(statusBar, &empty));
  EXPECT_EQ(0, jPgs_Start((HWND)(intptr_t)0x12345, &bar));
  EXPECT_EQ(0, jPgs_SetRect(NULL, 0));
  EXPECT_EQ(0, jPgs_SetRect(&bar, 2));
  EXPECT_EQ(0, jPgs_Set(0, NULL, PGS_SET_TEXT));
  EXPECT_EQ(0, jPgs_Set(0, "x", PGS_SET_TEXT));  // nothing open
  EXPECT_EQ(0, jPgs_DevStart(NULL));
  jPgs_DevEnd(0);
  // These two return nothing, so the check that follows shows only that handle 0 opened no
  // session.
  jPgs_DevSet(0, 1, NULL);
  EXPECT_EQ(0, jPgs_GetActive());
}

TEST_F(ProgressTest, StatusBarDestroyedUnderTheWindow) {
  RECT bar = {10, 2, 130, 19};
  ASSERT_EQ(1, jPgs_Start(statusBar, &bar));
  // The progress window goes with its parent and its thread leaves the message loop, but the
  // session stays open. That is why jPgs_Set still returns 1 with no window to update, and why
  // jPgs_End is still needed to wait for the thread and close its handle.
  DestroyWindow(statusBar);
  EXPECT_EQ(1, jPgs_Set(10, "after", PGS_SET_TEXT | PGS_SET_POSITION));
  EXPECT_EQ(1, jPgs_End());
  EXPECT_EQ(0, jPgs_GetActive());
}

}  // namespace
