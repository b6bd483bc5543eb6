// System-dialog skinning: message boxes and dialogs between the begin and
// end calls take the skinned frame; outside the bracket they do not.
#include "test_util.h"
#include "frame_internal.h"

namespace {

// What the timer saw of the dialog shown at the time.
struct Seen {
  // The defaults are the opposite of what a skinned dialog must show, so a field that was not
  // filled in cannot pass for a skinned result.
  bool found = false;
  bool skinned = false;
  bool sysMenuStyle = true;
  bool layered = false;
  bool closeShown = false;
  bool shadow = false;
};
// Global because a timer callback gets no pointer from its caller. ShowMessageBox and ShowDialog
// reset it before each dialog.
Seen gSeen;

// Message boxes and template dialogs share the window class #32770, so one search serves both.
// Returning FALSE stops the enumeration at the first visible match.
BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
  char name[16] = "";
  GetClassNameA(window, name, sizeof name);
  if (strcmp(name, "#32770") == 0 && IsWindowVisible(window)) {
    *(HWND *)found = window;
    return FALSE;
  }
  return TRUE;
}

// Inspects the thread's visible dialog and closes it.
void CALLBACK InspectAndClose(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = NULL;
  EnumThreadWindows(GetCurrentThreadId(), FindDialog, (LPARAM)&dialog);
  // The timer can fire before the dialog is visible. It is left running then, and the next tick
  // tries again.
  if (!dialog) return;
  KillTimer(NULL, timer);
  // The property is null on an unskinned dialog, hence the test of s before each use below.
  FrameState *s = (FrameState *)GetPropA(dialog, VRC_WINDOW_PROP);
  gSeen.found = true;
  gSeen.skinned = s != NULL;
  gSeen.sysMenuStyle = (GetWindowLongPtrA(dialog, GWL_STYLE) & WS_SYSMENU) != 0;
  gSeen.layered = (GetWindowLongPtrA(dialog, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
  gSeen.closeShown = s && s->closeShown && !IsRectEmpty(&s->buttons[kClose]);
  gSeen.shadow = s && IsWindow(s->shadow);
  // Posted, not sent, so this callback returns before the dialog's modal loop handles the command
  // and ends.
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

Seen ShowMessageBox(HWND owner) {
  gSeen = Seen();
  // A timer without a window is served by the thread's message loop, here the one inside
  // MessageBoxA. That call blocks until the callback has filled gSeen and closed the box.
  SetTimer(NULL, 0, 20, InspectAndClose);
  MessageBoxA(owner, "本文", "題名", MB_OK);
  return gSeen;
}

// Ends on IDOK, the command InspectAndClose posts; without that the modal call in ShowDialog would
// not return.
INT_PTR CALLBACK PlainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) EndDialog(dialog, IDOK);
  return message == WM_INITDIALOG || message == WM_COMMAND;
}

Seen ShowDialog(HWND owner, int id) {
  gSeen = Seen();
  SetTimer(NULL, 0, 20, InspectAndClose);
  DialogBoxParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(id), owner, PlainDialogProc, 0);
  return gSeen;
}

class SysDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    live_ = LiveMemBlocks();
    design_ = OpenSampleDesign();
    main_ = CreateWindowExA(0, "STATIC", "main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, NULL, NULL,
                            NULL, NULL);
    ASSERT_NE(nullptr, main_);
  }
  void TearDown() override {
    // Closes a bracket that a failed assertion left open, before the design it was given is
    // closed. Where the test has already ended it the call just returns 0, which is ignored.
    jSysDialogEndDesign();
    DestroyWindow(main_);
    Pump();
    jRegsClose(design_);
    EXPECT_EQ(live_, LiveMemBlocks()) << "blocks left behind";
  }
  HREGS design_ = NULL;
  HWND main_ = NULL;
  DWORD live_ = 0;
};

TEST_F(SysDialogTest, MessageBoxInsideTheBracketIsSkinned) {
  ASSERT_EQ(1, jSysDialogBeginDesign(main_, design_));
  Seen inside = ShowMessageBox(main_);
  ASSERT_TRUE(inside.found);
  EXPECT_TRUE(inside.skinned);
  // The skinned window loses WS_SYSMENU although its close button is shown: the button comes from
  // the frame state, not from the window style.
  EXPECT_FALSE(inside.sysMenuStyle);
  EXPECT_TRUE(inside.layered);
  EXPECT_TRUE(inside.closeShown);
  EXPECT_EQ(SystemComposites(), inside.shadow);  // a shadow only where it is composited
  EXPECT_EQ(1, jSysDialogEndDesign());
  Seen after = ShowMessageBox(main_);
  ASSERT_TRUE(after.found);
  EXPECT_FALSE(after.skinned);
  EXPECT_TRUE(after.sysMenuStyle);
}

TEST_F(SysDialogTest, DialogWithoutSystemMenuKeepsTheSystemFrame) {
  ASSERT_EQ(1, jSysDialogBeginDesign(main_, design_));
  // Both dialogs are shown in the same bracket with the same owner, so only their templates, 101
  // and 100, can account for the different results.
  Seen plain = ShowDialog(main_, 101);
  ASSERT_TRUE(plain.found);
  EXPECT_FALSE(plain.skinned);
  Seen skinned = ShowDialog(main_, 100);
  ASSERT_TRUE(skinned.found);
  EXPECT_TRUE(skinned.skinned);
}

BOOL CALLBACK CountShadow(HWND window, LPARAM count) {
  char name[32] = "";
  GetClassNameA(window, name, sizeof name);
  if (strcmp(name, VRC_SHADOW_CLASS) == 0) ++*(int *)count;
  return TRUE;
}

// Counts top-level windows of this thread only, so shadows of other threads or programs do not
// disturb the number.
int Shadows() {
  int count = 0;
  EnumThreadWindows(GetCurrentThreadId(), CountShadow, (LPARAM)&count);
  return count;
}

INT_PTR CALLBACK IdleDialogProc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG;
}

TEST_F(SysDialogTest, ToolkitDialogInsideTheBracketIsSkinnedOnce) {
  ASSERT_EQ(1, jSysDialogBeginDesign(main_, design_));
  // Taken after the begin call, so blocks held by the open bracket are in both counts and only
  // those of the dialog are compared.
  DWORD before = LiveMemBlocks();
  // The dialog is given the design directly while the bracket is open as well, so two routes could
  // skin it. A second skin would show as a second shadow.
  HWND dialog = jCreateDialogParam(GetModuleHandleA(NULL), MAKEINTRESOURCEA(100), main_,
                                   IdleDialogProc, 0, design_);
  ASSERT_NE(nullptr, dialog);
  FrameState *s = (FrameState *)GetPropA(dialog, VRC_WINDOW_PROP);
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(SystemComposites() ? 1 : 0, Shadows());  // one skin, one shadow where composited
  SendMessageA(dialog, WM_NCMOUSEMOVE, 0x7014, 0);  // reaches the dialog's own procedure
  EXPECT_EQ(HTCLOSE, s->hot);
  DestroyWindow(dialog);
  EXPECT_EQ(before, LiveMemBlocks());
}

TEST_F(SysDialogTest, BracketsDoNotNest) {
  EXPECT_EQ(0, jSysDialogEndDesign());
  EXPECT_EQ(0, jSysDialogBeginDesign(NULL, design_));
  EXPECT_EQ(0, jSysDialogBeginDesign(main_, NULL));
  ASSERT_EQ(1, jSysDialogBeginDesign(main_, design_));
  // A refused begin leaves the first bracket open, so the next end still returns 1 and the one
  // after it finds nothing to end.
  EXPECT_EQ(0, jSysDialogBeginDesign(main_, design_));
  EXPECT_EQ(1, jSysDialogEndDesign());
  EXPECT_EQ(0, jSysDialogEndDesign());
  // The inner end closed the bracket for the outer dialog too.
  Seen after = ShowMessageBox(main_);
  ASSERT_TRUE(after.found);
  EXPECT_FALSE(after.skinned);
}

}  // namespace
