// Toolbar: the system control without a design, design values, layout of
// buttons, separators, drop-downs and mixed buttons, the mouse (check
// groups, drop-downs, presses), messages by command, texts, faces and the
// gripper, custom-draw notices and auto-sizing.
#include "control_util.h"
#include "toolbar_internal.h"

namespace {

// The defaults describe an enabled button without text, because the bar finds no string for a
// negative iString. An image of -1 likewise leaves the button without a picture, so a test can
// look at sizes and faces alone.
TBBUTTON MakeButton(int image, int command, BYTE style, BYTE state = TBSTATE_ENABLED,
                    INT_PTR text = -1) {
  TBBUTTON b = {};
  b.iBitmap = image;
  b.idCommand = command;
  b.fsState = state;
  b.fsStyle = style;
  b.iString = text;
  return b;
}

// Fixture whose bars are children of parent_ and take their look from design_, so a test changes
// design_ before it calls Create. What the parent receives is read back through Log().
class ToolbarTest : public ControlTest {
 protected:
  // The 600 x 40 window does not influence the layout, which follows from the buttons alone. Tests
  // pass CCS_NODIVIDER to have the buttons start at row 0 instead of row 2. The id 9 returns as
  // idFrom in notices.
  HWND Create(DWORD style) {
    return jCreateToolbarWindowEx(0, WS_CHILD | WS_VISIBLE | style, 0, 0, 600, 40, parent_, 9,
                                  GetModuleHandleA(NULL), design_);
  }
  // The state hangs on the window as a property, so tests can look at the stored design and at the
  // rendered face images directly. It is null for a bar made without a design.
  static ToolbarState *State(HWND bar) { return (ToolbarState *)GetPropA(bar, VRC_TOOLBAR_PROP); }
  // A request that fails leaves the rectangle untouched, so the -9 in each side shows up as a
  // mismatch instead of passing for an empty rectangle at the origin.
  static RECT ItemRect(HWND bar, int index) {
    RECT r = {-9, -9, -9, -9};
    SendMessageA(bar, TB_GETITEMRECT, index, (LPARAM)&r);
    return r;
  }
  // The release posts WM_COMMAND to the parent instead of sending it, so the queue has to be
  // pumped before the log can hold the command.
  static void Click(HWND bar, int x, int y) {
    SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    Pump();
  }
  // Compares side by side, so a failure names the side that is off.
  static void ExpectRect(const RECT &expected, const RECT &actual) {
    EXPECT_EQ(expected.left, actual.left);
    EXPECT_EQ(expected.top, actual.top);
    EXPECT_EQ(expected.right, actual.right);
    EXPECT_EQ(expected.bottom, actual.bottom);
  }
};

// With a null design the entry point falls back to the class of the common controls, and no
// toolkit state is attached to the window.
TEST_F(ToolbarTest, WithoutDesignTheSystemToolbarIsMade) {
  HWND bar =
      jCreateToolbarWindowEx(0, WS_CHILD, 3, 4, 200, 30, parent_, 9, GetModuleHandleA(NULL), NULL);
  ASSERT_NE(nullptr, bar);
  EXPECT_EQ("ToolbarWindow32", ClassOf(bar));
  EXPECT_EQ(nullptr, GetPropA(bar, VRC_TOOLBAR_PROP));
}

// Covers the three ways a value is corrected. MARK_WIDTH is made odd and then held within 5 to 11,
// so 6 gives 7 and 12 goes over 13 to 11. OPACITY is a percentage scaled to 255, so 50 gives 50 *
// 255 / 100 = 127. A BTN_TYPE outside its set keeps the default 0, while a negative SEP_WIDTH
// becomes 0 and not the default 2.
TEST_F(ToolbarTest, DesignValuesAreClampedAndStored) {
  struct Case {
    const char *key, *value;
    // A pointer to member lets one loop check different fields of the design.
    int ToolbarDesign::*field;
    int expected;
  } cases[] = {
      {"MARK_WIDTH", "6", &ToolbarDesign::markWidth, 7},
      {"MARK_WIDTH", "12", &ToolbarDesign::markWidth, 11},
      {"MARK_WIDTH", "3", &ToolbarDesign::markWidth, 5},
      {"MARK_WIDTH", "9", &ToolbarDesign::markWidth, 9},
      {"OPACITY", "50", &ToolbarDesign::opacity, 127},
      {"OPACITY", "150", &ToolbarDesign::opacity, 255},
      {"OPACITY", "-5", &ToolbarDesign::opacity, 0},
      {"BTN_TYPE", "3", &ToolbarDesign::buttonType, 0},
      {"BTN_TYPE", "2", &ToolbarDesign::buttonType, 2},
      {"SEP_WIDTH", "-4", &ToolbarDesign::sepWidth, 0},
      {"CORNER_RADIUS", "6", &ToolbarDesign::cornerRadius, 6},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    // Without the clearing, a key set by an earlier case would still be in the store and hide what
    // the current one does.
    jRegsClear(design_);
    SetDesignKey(design_, "\\TOOLBAR_DESIGN\\BUTTON", c.key, c.value);
    HWND bar = Create(0);
    // The next line dereferences the state, so a missing one has to end the test here.
    ASSERT_NE(nullptr, State(bar));
    EXPECT_EQ(c.expected, State(bar)->design.*c.field);
    DestroyWindow(bar);
  }
}

// Follows one row through the layout messages. The separator starts 2 after the second button, at
// 70, is 2 wide and leaves 2 behind it, so the drop-down starts at 74. That one is 32 + 5 + 7 wide
// plus the 2 of the border, which ends it at 120.
TEST_F(ToolbarTest, ButtonsSeparatorsAndDropDownsAreLaidOutInARow) {
  HWND bar = Create(CCS_NODIVIDER);
  TBBUTTON buttons[] = {MakeButton(-1, 10, BTNS_BUTTON), MakeButton(-1, 11, BTNS_BUTTON),
                        MakeButton(0, 0, BTNS_SEP), MakeButton(-1, 12, BTNS_DROPDOWN),
                        MakeButton(-1, 13, BTNS_BUTTON, TBSTATE_ENABLED | TBSTATE_HIDDEN)};
  // The hidden fifth button is part of the count but gets an empty rectangle, which is why the
  // loop below stops after four.
  EXPECT_EQ(1, SendMessageA(bar, TB_ADDBUTTONSA, 5, (LPARAM)buttons));
  EXPECT_EQ(5, SendMessageA(bar, TB_BUTTONCOUNT, 0, 0));
  // 32 x 32 buttons are 34 x 34; the separator has SEP_OFFSET on both sides;
  // the drop-down adds MARK_OFFSET + MARK_WIDTH.
  RECT expected[] = {{0, 0, 34, 34}, {34, 0, 68, 34}, {70, 0, 72, 34}, {74, 0, 120, 34}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ExpectRect(expected[i], ItemRect(bar, i));
  }
  RECT r;
  EXPECT_EQ(0, SendMessageA(bar, TB_GETITEMRECT, 4, (LPARAM)&r));  // hidden
  EXPECT_EQ(0, SendMessageA(bar, TB_GETITEMRECT, 5, (LPARAM)&r));
  // TB_GETRECT takes a command id where TB_GETITEMRECT takes an index; 12 is the drop-down at
  // index 3.
  EXPECT_EQ(1, SendMessageA(bar, TB_GETRECT, 12, (LPARAM)&r));
  ExpectRect(expected[3], r);
  RECT ideal;
  EXPECT_EQ(1, SendMessageA(bar, CWM_GETIDEALSIZE, 0, (LPARAM)&ideal));
  EXPECT_EQ(120, ideal.right);
  EXPECT_EQ(34, ideal.bottom);
  // TB_GETMAXSIZE joins the button rectangles without the margins. It agrees with the ideal size
  // here because the margins are 0 and the first button starts at the origin.
  SIZE max = {};
  EXPECT_EQ(1, SendMessageA(bar, TB_GETMAXSIZE, 0, (LPARAM)&max));
  EXPECT_EQ(120, max.cx);
  EXPECT_EQ(34, max.cy);
  // A divider on a child bar moves the buttons 2 rows down; a vertical bar
  // stacks them.
  SendMessageA(bar, TB_SETSTYLE, 0, WS_CHILD | WS_VISIBLE | CCS_VERT);
  // The new style replaces the old one whole, so CCS_NODIVIDER is gone and the column starts at 2.
  // Two buttons of 34 end at 70, the separator takes 72 to 74 with its offsets, and the drop-down
  // follows at 76. Buttons keep their own width in a column, hence 34 beside 46.
  ExpectRect({0, 2, 34, 36}, ItemRect(bar, 0));
  ExpectRect({0, 36, 34, 70}, ItemRect(bar, 1));
  ExpectRect({0, 72, 46, 74}, ItemRect(bar, 2));  // as wide as the widest button + 2
  ExpectRect({0, 76, 46, 110}, ItemRect(bar, 3));
}

// In a list-style bar with mixed buttons, text is drawn just for BTNS_SHOWTEXT. The string of a
// button that does not show its text still counts towards the widest text, and with it towards the
// width of the buttons that do.
TEST_F(ToolbarTest, MixedButtonsShowTextOnlyWhereAsked) {
  HWND bar = Create(CCS_NODIVIDER | TBSTYLE_LIST);
  // Setting the extended style does not lay the bar out, so it comes before the buttons, whose
  // arrival does.
  SendMessageA(bar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
  // The list holds no pictures; the layout needs just its 16 x 16 icon size.
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24, 2, 0);
  EXPECT_EQ(0, SendMessageA(bar, TB_SETIMAGELIST, 0, (LPARAM)list));
  // The answer is the index of the first string added. The zero the compiler appends to the
  // literal follows the one written at its end and closes the list.
  EXPECT_EQ(0, SendMessageA(bar, TB_ADDSTRINGA, 0, (LPARAM) "Open\0Save the file\0"));
  TBBUTTON buttons[] = {MakeButton(0, 1, BTNS_BUTTON, TBSTATE_ENABLED, 0),
                        MakeButton(0, 2, BTNS_SHOWTEXT, TBSTATE_ENABLED, 0),
                        MakeButton(0, 3, BTNS_SHOWTEXT | BTNS_AUTOSIZE, TBSTATE_ENABLED, 0)};
  SendMessageA(bar, TB_ADDBUTTONSA, 3, (LPARAM)buttons);
  SendMessageA(bar, TB_ADDBUTTONSA, 1, (LPARAM)&buttons[0]);  // a fourth, for the widest text
  TBBUTTON wide = MakeButton(0, 4, BTNS_BUTTON, TBSTATE_ENABLED, 1);
  // TB_INSERTBUTTON puts a button before an existing one, so index 3 has to be occupied already;
  // that is what the fourth button was added for. It moves on to index 4.
  SendMessageA(bar, TB_INSERTBUTTONA, 3, (LPARAM)&wide);
  ASSERT_NE(0, SendMessageA(bar, WM_GETFONT, 0, 0));
  auto width = [&](const char *text) { return (int)TextBox(bar, text).right; };
  int widest = width("Save the file");
  // The widths add up from the 16 of the image, 3 between image and text, 4 of padding on each
  // side and 2 for the border, so a button with its image alone is 26 wide.
  struct Case {
    int index, width;
  } cases[] = {
      {0, 16 + 8 + 2},                      // image only
      {1, 16 + 3 + widest + 8 + 2},         // the widest text
      {2, 16 + 3 + width("Open") + 8 + 2},  // its own text
      {3, 16 + 8 + 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.index);
    RECT r = ItemRect(bar, c.index);
    EXPECT_EQ(c.width, r.right - r.left);
  }
}

// A run is a stretch of neighbouring check or group buttons. The plain button 23 ends it, so check
// button 24 keeps its own state whatever happens to 20, 21 and 22.
TEST_F(ToolbarTest, CheckGroupClicksCheckOneButtonOfTheRun) {
  HWND bar = Create(CCS_NODIVIDER);
  TBBUTTON buttons[] = {MakeButton(-1, 20, BTNS_CHECKGROUP, TBSTATE_ENABLED | TBSTATE_CHECKED),
                        MakeButton(-1, 21, BTNS_CHECKGROUP), MakeButton(-1, 22, BTNS_CHECKGROUP),
                        MakeButton(-1, 23, BTNS_BUTTON), MakeButton(-1, 24, BTNS_CHECK)};
  SendMessageA(bar, TB_ADDBUTTONSA, 5, (LPARAM)buttons);
  // A checked group button is not taken as pressed when the mouse goes down on it, so the release
  // finds nothing to complete and no command goes out.
  Click(bar, 5, 5);  // the checked one: nothing
  EXPECT_TRUE(Log().commands.empty());
  EXPECT_EQ(1, SendMessageA(bar, TB_ISBUTTONCHECKED, 20, 0));
  // Each button is 34 wide, so the one at index i starts at 34 * i; this hits command 22.
  Click(bar, 34 * 2 + 5, 5);
  ASSERT_EQ(1u, Log().commands.size());
  EXPECT_EQ(22u, Log().commands[0]);
  EXPECT_EQ((LPARAM)bar, Log().commandSenders[0]);
  struct Case {
    int command, checked;
  } cases[] = {{20, 0}, {21, 0}, {22, 1}, {23, 0}, {24, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(c.checked, SendMessageA(bar, TB_ISBUTTONCHECKED, c.command, 0));
    // The pressed bit set by the mouse going down must be gone again after the click, also on the
    // button that is now checked.
    EXPECT_EQ(0, SendMessageA(bar, TB_ISBUTTONPRESSED, c.command, 0));
  }
  // A lone check button toggles.
  Click(bar, 34 * 4 + 5, 5);
  EXPECT_EQ(1, SendMessageA(bar, TB_ISBUTTONCHECKED, 24, 0));
  Click(bar, 34 * 4 + 5, 5);
  EXPECT_EQ(0, SendMessageA(bar, TB_ISBUTTONCHECKED, 24, 0));
  // TB_CHECKBUTTON in a group unchecks the rest; on a plain button it fails.
  EXPECT_EQ(1, SendMessageA(bar, TB_CHECKBUTTON, 20, 1));
  // The run is found around button 20 and reaches up to 22, whose check is taken away.
  EXPECT_EQ(0, SendMessageA(bar, TB_ISBUTTONCHECKED, 22, 0));
  EXPECT_EQ(0, SendMessageA(bar, TB_CHECKBUTTON, 23, 1));
}

// A press counts only when it ends on the button where it began. Moving from button 0 to x = 40,
// which is button 1, and letting go there must clear the pressed bit, give the mouse back and post
// no command.
TEST_F(ToolbarTest, PressMoveOffAndReleaseSendsNothing) {
  HWND bar = Create(CCS_NODIVIDER);
  TBBUTTON buttons[] = {MakeButton(-1, 0x12345, BTNS_BUTTON), MakeButton(-1, 31, BTNS_BUTTON)};
  SendMessageA(bar, TB_ADDBUTTONSA, 2, (LPARAM)buttons);
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  // Looking a button up compares the full id; just the command sent to the parent is cut to 16
  // bits.
  EXPECT_EQ(1, SendMessageA(bar, TB_ISBUTTONPRESSED, 0x12345, 0));
  SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 5));
  EXPECT_EQ(-1, SendMessageA(bar, TB_GETHOTITEM, 0, 0));  // no hot button while pressing
  SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(40, 5));
  Pump();
  EXPECT_TRUE(Log().commands.empty());
  EXPECT_EQ(0, SendMessageA(bar, TB_ISBUTTONPRESSED, 0x12345, 0));
  EXPECT_NE(bar, GetCapture());
  // A full click sends the low 16 bits of the command id.
  Click(bar, 5, 5);
  ASSERT_EQ(1u, Log().commands.size());
  EXPECT_EQ(0x2345u, Log().commands[0]);
}

// The notice is sent while the mouse goes down, so it is in the log before anything is pumped. The
// button does not become the pressed one, and so the release has nothing to report.
TEST_F(ToolbarTest, DropDownSendsItsNoticeAndNoCommand) {
  HWND bar = Create(CCS_NODIVIDER);
  TBBUTTON b = MakeButton(-1, 40, BTNS_DROPDOWN);
  SendMessageA(bar, TB_ADDBUTTONSA, 1, (LPARAM)&b);
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ASSERT_EQ(1u, Log().dropDowns.size());
  EXPECT_EQ(40, Log().dropDowns[0].iItem);
  EXPECT_EQ(bar, Log().dropDowns[0].hdr.hwndFrom);
  // The id is that of the bar's window, as given in Create, and not that of the button.
  EXPECT_EQ(9u, Log().dropDowns[0].hdr.idFrom);
  SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  Pump();
  EXPECT_TRUE(Log().commands.empty());
}

// Steps over the three buttons of 34 pixels: x = 5 is enabled, 40 disabled and 75 checked, while
// 300 lies past the last one at 102. Going back to 5 shows that the hot state returns after it was
// lost.
TEST_F(ToolbarTest, MouseMakesEnabledUncheckedButtonsHot) {
  HWND bar = Create(CCS_NODIVIDER);
  TBBUTTON buttons[] = {MakeButton(-1, 1, BTNS_BUTTON), MakeButton(-1, 2, BTNS_BUTTON, 0),
                        MakeButton(-1, 3, BTNS_CHECK, TBSTATE_ENABLED | TBSTATE_CHECKED)};
  SendMessageA(bar, TB_ADDBUTTONSA, 3, (LPARAM)buttons);
  struct Case {
    int x, hot;
  } cases[] = {{5, 0}, {40, -1}, {75, -1}, {5, 0}, {300, -1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.x);
    SendMessageA(bar, WM_MOUSEMOVE, 0, MAKELPARAM(c.x, 5));
    EXPECT_EQ(c.hot, SendMessageA(bar, TB_GETHOTITEM, 0, 0));
    // The bar holds the mouse exactly while a button is hot, so that it also hears of the mouse
    // leaving its window.
    EXPECT_EQ(c.hot != -1, GetCapture() == bar);
  }
  // A disabled button does nothing on a click.
  Click(bar, 40, 5);
  EXPECT_TRUE(Log().commands.empty());
}

// Runs through the messages that name a button by its command id or index, first with matches and
// then without. The steps build on each other, as button 52 becomes 60 halfway through.
TEST_F(ToolbarTest, MessagesByCommandAndTheirFailures) {
  HWND bar = Create(CCS_NODIVIDER);
  TBBUTTON buttons[] = {MakeButton(0, 50, BTNS_BUTTON), MakeButton(1, 51, BTNS_BUTTON),
                        MakeButton(2, 52, BTNS_BUTTON)};
  SendMessageA(bar, TB_ADDBUTTONSA, 3, (LPARAM)buttons);
  EXPECT_EQ(1, SendMessageA(bar, TB_ENABLEBUTTON, 51, 2));  // any value but 1 disables
  EXPECT_EQ(0, SendMessageA(bar, TB_ISBUTTONENABLED, 51, 0));
  EXPECT_EQ(1, SendMessageA(bar, TB_ENABLEBUTTON, 51, 1));
  EXPECT_EQ(1, SendMessageA(bar, TB_ISBUTTONENABLED, 51, 0));
  EXPECT_EQ(1, SendMessageA(bar, TB_HIDEBUTTON, 50, 1));
  EXPECT_EQ(1, SendMessageA(bar, TB_ISBUTTONHIDDEN, 50, 0));
  // With button 50 hidden the layout runs again and button 51 moves from 34 to 0.
  EXPECT_EQ(0, ItemRect(bar, 1).left);  // the hidden one takes no room
  EXPECT_EQ(TBSTATE_ENABLED | TBSTATE_HIDDEN, SendMessageA(bar, TB_GETSTATE, 50, 0));
  // TB_SETSTATE replaces the whole state byte, so leaving TBSTATE_HIDDEN out shows the button
  // again.
  EXPECT_EQ(1, SendMessageA(bar, TB_SETSTATE, 50, TBSTATE_ENABLED));
  EXPECT_EQ(34, ItemRect(bar, 1).left);
  EXPECT_EQ(2, SendMessageA(bar, TB_COMMANDTOINDEX, 52, 0));
  // The image number is stored as given, even though this bar has no images at all.
  EXPECT_EQ(1, SendMessageA(bar, TB_CHANGEBITMAP, 52, 7));
  EXPECT_EQ(7, SendMessageA(bar, TB_GETBITMAP, 52, 0));
  TBBUTTONINFOA info = {};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_COMMAND | TBIF_IMAGE;
  info.idCommand = 60;
  info.iImage = 3;
  // The button found as 52 becomes 60 with this call, so the lookups that follow have to use 60.
  EXPECT_EQ(1, SendMessageA(bar, TB_SETBUTTONINFOA, 52, (LPARAM)&info));
  TBBUTTONINFOA got = {};
  got.cbSize = sizeof got;
  got.dwMask = TBIF_IMAGE | TBIF_STATE;
  // Reading answers with the button's index, which makes -1 and not 0 the sign of failure.
  EXPECT_EQ(2, SendMessageA(bar, TB_GETBUTTONINFOA, 60, (LPARAM)&got));
  EXPECT_EQ(3, got.iImage);
  EXPECT_EQ(TBSTATE_ENABLED, got.fsState);
  // The size must match the structure exactly, or the request is refused before a field is looked
  // at.
  got.cbSize = 20;
  EXPECT_EQ(-1, SendMessageA(bar, TB_GETBUTTONINFOA, 60, (LPARAM)&got));
  // Commands and indexes that match no button.
  struct Failure {
    UINT message;
    WPARAM wParam;
    LRESULT result;
  } failures[] = {
      {TB_ENABLEBUTTON, 99, 0},
      {TB_CHECKBUTTON, 99, 0},
      {TB_PRESSBUTTON, 99, 0},
      {TB_HIDEBUTTON, 99, 0},
      {TB_ISBUTTONENABLED, 99, 0},
      {TB_SETSTATE, 99, 0},
      {TB_GETSTATE, 99, 0},
      {TB_COMMANDTOINDEX, 99, -1},
      {TB_CHANGEBITMAP, 99, 0},
      {TB_GETBITMAP, 99, 0},
      {TB_GETBUTTONTEXTA, 99, -1},
      {TB_DELETEBUTTON, 3, 0},
      {TB_DELETEBUTTON, (WPARAM)-1, 0},
      {TB_SETCMDID, 3, 0},
      {TB_MOVEBUTTON, 3, 0},
  };
  for (const Failure &f : failures) {
    SCOPED_TRACE(f.message);
    EXPECT_EQ(f.result, SendMessageA(bar, f.message, f.wParam, 1));
  }
  // The failed deletions and the failed move must have left the list as it was.
  EXPECT_EQ(3, SendMessageA(bar, TB_BUTTONCOUNT, 0, 0));
  EXPECT_EQ(1, SendMessageA(bar, TB_DELETEBUTTON, 0, 0));
  EXPECT_EQ(2, SendMessageA(bar, TB_BUTTONCOUNT, 0, 0));
  EXPECT_EQ(0, SendMessageA(bar, TB_ADDBUTTONSA, 0, (LPARAM)buttons));
  // A count whose array would pass 2 GB is refused, not cut short.
  HWND fresh = Create(CCS_NODIVIDER);
  // The first addition sizes the array by the count it is given, so this needs a bar that has no
  // buttons yet. The refusal must leave it empty.
  EXPECT_EQ(0, SendMessageA(fresh, TB_ADDBUTTONSA, 0x6000000, (LPARAM)buttons));
  EXPECT_EQ(0, SendMessageA(fresh, TB_BUTTONCOUNT, 0, 0));
  EXPECT_EQ(0, SendMessageA(bar, TB_ADDBUTTONSA, 2, 0));
}

// Moving takes the button out and puts it back at the target index, so 1, 2, 3 becomes 2, 3, 1. A
// move onto itself fails.
TEST_F(ToolbarTest, MovingTheFirstButtonLastAndPadding) {
  HWND bar = Create(CCS_NODIVIDER);
  TBBUTTON buttons[] = {MakeButton(-1, 1, BTNS_BUTTON), MakeButton(-1, 2, BTNS_BUTTON),
                        MakeButton(-1, 3, BTNS_BUTTON)};
  SendMessageA(bar, TB_ADDBUTTONSA, 3, (LPARAM)buttons);
  EXPECT_EQ(0, SendMessageA(bar, TB_MOVEBUTTON, 1, 1));
  EXPECT_EQ(1, SendMessageA(bar, TB_MOVEBUTTON, 0, 2));
  int order[3];
  for (int i = 0; i < 3; ++i) {
    TBBUTTON b = {};
    EXPECT_EQ(1, SendMessageA(bar, TB_GETBUTTON, i, (LPARAM)&b));
    order[i] = b.idCommand;
  }
  EXPECT_EQ(2, order[0]);
  EXPECT_EQ(3, order[1]);
  EXPECT_EQ(1, order[2]);
  // The answer is the previous padding of 4 and 4. The new total is split over two sides and
  // rounded up, so 9 gives 5 on the left and right and 4 gives 2 at the top and bottom.
  EXPECT_EQ(MAKELONG(4, 4), SendMessageA(bar, TB_SETPADDING, 0, MAKELPARAM(9, 4)));
  EXPECT_EQ(MAKELONG(5, 2), SendMessageA(bar, TB_GETPADDING, 0, 0));
  EXPECT_EQ(5, State(bar)->design.pad[2]);
  EXPECT_EQ(2, State(bar)->design.pad[3]);
  // The indent becomes the left margin; without a gripper the first button starts right there.
  EXPECT_EQ(1, SendMessageA(bar, TB_SETINDENT, 12, 0));
  EXPECT_EQ(12, ItemRect(bar, 0).left);
}

// Strings are numbered in the order they arrive, and an addition answers with the number of its
// first one. Two strings make 0 and 1, so the next call answers 2.
TEST_F(ToolbarTest, TextsAreAddedAndCopiedWithinTheBuffer) {
  HWND bar = Create(CCS_NODIVIDER);
  // Without a module and without a text there is nothing to add.
  EXPECT_EQ(-1, SendMessageA(bar, TB_ADDSTRINGA, 0, 0));
  EXPECT_EQ(0, SendMessageA(bar, TB_ADDSTRINGA, 0, (LPARAM) "Open\0Save\0"));
  EXPECT_EQ(2,
            SendMessageA(bar, TB_ADDSTRINGA, 0, (LPARAM) "\x83\x65\x83\x58\x83\x67\0"));  // テスト
  TBBUTTON b = MakeButton(-1, 70, BTNS_BUTTON, TBSTATE_ENABLED, 1);
  SendMessageA(bar, TB_ADDBUTTONSA, 1, (LPARAM)&b);
  char text[32] = "";
  EXPECT_EQ(4, SendMessageA(bar, TB_GETBUTTONTEXTA, 70, (LPARAM)text));
  EXPECT_STREQ("Save", text);
  // Without a buffer the message just tells the length.
  EXPECT_EQ(4, SendMessageA(bar, TB_GETBUTTONTEXTA, 70, 0));
  // The size counts the closing zero, so 3 leaves room for "Op". Size 4 leaves 3 bytes for text
  // made of double-byte characters, where one fits and half of the next does not. An unknown
  // string and a size of 0 answer -1 and leave the buffer as it was.
  struct Case {
    int index, size;
    const char *text;
    LRESULT result;
  } cases[] = {
      {0, 32, "Open", 4}, {0, 3, "Op", 2},
      {1, 5, "Save", 4},  {2, 4, "\x83\x65", 2},  // a double-byte character is not split
      {3, 32, "", -1},    {0, 0, "", -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.index * 100 + c.size);
    char buffer[32] = "";
    EXPECT_EQ(c.result,
              SendMessageA(bar, TB_GETSTRINGA, MAKEWPARAM(c.size, c.index), (LPARAM)buffer));
    EXPECT_STREQ(c.text, buffer);
  }
}

// Type 1 faces are a plain fill with a frame. A transparent normal face lets the background of 100
// through, and a disabled button has no face at all. The button covers 0 to 33, so both corner
// pixels lie on the frame.
TEST_F(ToolbarTest, FacesFollowTheButtonTypeAndOpacity) {
  SetDesignKey(design_, "\\TOOLBAR_DESIGN\\BACKGROUND", "COLOR", "100,100,100");
  SetDesignKey(design_, "\\TOOLBAR_DESIGN\\BUTTON", "BTN_TYPE", "1");
  SetDesignKey(design_, "\\TOOLBAR_DESIGN\\BUTTON", "FACE_COLOR_NOR", "TRANSPARENT");
  SetDesignKey(design_, "\\TOOLBAR_DESIGN\\BUTTON", "FACE_COLOR_HOV", "255,0,0");
  SetDesignKey(design_, "\\TOOLBAR_DESIGN\\BUTTON", "EDGE_COLOR_HOV", "0,0,255");
  SetDesignKey(design_, "\\TOOLBAR_DESIGN\\BUTTON", "FACE_COLOR_ACT", "0,200,0");
  HWND bar = Create(CCS_NODIVIDER);
  TBBUTTON b = MakeButton(-1, 1, BTNS_BUTTON);
  SendMessageA(bar, TB_ADDBUTTONSA, 1, (LPARAM)&b);
  ToolbarState *s = State(bar);
  struct Case {
    int face, x, y;
    COLORREF color;
  } cases[] = {
      {kFaceNormal, 10, 10, RGB(100, 100, 100)}, {kFaceHot, 10, 10, RGB(255, 0, 0)},
      {kFaceHot, 0, 0, RGB(0, 0, 255)},          {kFaceHot, 33, 33, RGB(0, 0, 255)},
      {kFacePressed, 10, 10, RGB(0, 200, 0)},    {kFaceDisabled, 10, 10, RGB(100, 100, 100)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.face * 1000 + c.x);
    ASSERT_NE(nullptr, s->faceDc[c.face]);
    EXPECT_EQ(c.color, GetPixel(s->faceDc[c.face], c.x, c.y));
  }
  // Half opacity blends the face into the background.
  SetDesignKey(design_, "\\TOOLBAR_DESIGN\\BUTTON", "OPACITY", "50");
  // Setting the design again reads it and renders the faces anew. The state itself stays where it
  // is, so the pointer taken above still leads to the current images.
  SendMessageA(bar, CWM_SETDESIGN, 0, (LPARAM)design_);
  COLORREF blended = GetPixel(s->faceDc[kFaceHot], 10, 10);
  // At opacity 127 the red is about 255 * 127 / 255 + 100 * 128 / 255 = 177 and the green 100 *
  // 128 / 255 = 50. The tolerance of 2 covers rounding in the blend.
  EXPECT_NEAR(177, GetRValue(blended), 2);
  EXPECT_NEAR(50, GetGValue(blended), 2);
}

// Type 2 leaves the normal state without a face, so the black FACE_COLOR_NOR must not appear and
// the middle stays white.
TEST_F(ToolbarTest, RoundedFacesAreSmoothAndOnlyForHotAndPressed) {
  SetDesignKey(design_, "\\TOOLBAR_DESIGN\\BACKGROUND", "COLOR", "255,255,255");
  SetDesignKey(design_, "\\TOOLBAR_DESIGN\\BUTTON", "BTN_TYPE", "2");
  SetDesignKey(design_, "\\TOOLBAR_DESIGN\\BUTTON", "CORNER_RADIUS", "8");
  SetDesignKey(design_, "\\TOOLBAR_DESIGN\\BUTTON", "FACE_COLOR_NOR", "0,0,0");
  SetDesignKey(design_, "\\TOOLBAR_DESIGN\\BUTTON", "FACE_COLOR_HOV", "0,0,0");
  HWND bar = Create(CCS_NODIVIDER);
  TBBUTTON b = MakeButton(-1, 1, BTNS_BUTTON);
  SendMessageA(bar, TB_ADDBUTTONSA, 1, (LPARAM)&b);
  ToolbarState *s = State(bar);
  EXPECT_EQ(RGB(255, 255, 255), GetPixel(s->faceDc[kFaceNormal], 17, 17));
  EXPECT_EQ(RGB(0, 0, 0), GetPixel(s->faceDc[kFaceHot], 17, 17));
  EXPECT_EQ(RGB(255, 255, 255), GetPixel(s->faceDc[kFaceHot], 0, 0));  // outside the corner
  // Along the rounded corner some pixel is neither black nor white.
  bool grey = false;
  // Row 3 crosses the curve near the left edge. Each pixel there is the average of four from an
  // enlarged drawing, so one that the curve cuts comes out between black and white.
  for (int i = 0; i < 8 && !grey; ++i) {
    int v = GetRValue(GetPixel(s->faceDc[kFaceHot], i, 3));
    grey = v > 0 && v < 255;
  }
  EXPECT_TRUE(grey);
}

// The gripper area is 26 high after an inset of 2 on both sides. That gives (1 + 20) / 4 = 5 dots,
// the first one (26 - 20 + 1) / 2 = 3 further down. The dots therefore start at rows 5, 9, 13, 17
// and 21.
TEST_F(ToolbarTest, GripperDotsAreCentredAlongTheBar) {
  SetDesignKey(design_, "\\TOOLBAR_DESIGN\\BACKGROUND", "COLOR", "100,100,100");
  SetDesignKey(design_, "\\TOOLBAR_DESIGN\\BACKGROUND", "HEADER_TYPE", "1");
  HWND bar = Create(CCS_NODIVIDER);
  // Setting the button size does not lay the bar out, so it has to come before the button is
  // added.
  SendMessageA(bar, TB_SETBUTTONSIZE, 0, MAKELPARAM(32, 28));  // 30 high
  TBBUTTON b = MakeButton(-1, 1, BTNS_BUTTON);
  SendMessageA(bar, TB_ADDBUTTONSA, 1, (LPARAM)&b);
  EXPECT_EQ(7, ItemRect(bar, 0).left);  // 3 x 1 + 4 for the gripper
  RECT ideal;
  SendMessageA(bar, CWM_GETIDEALSIZE, 0, (LPARAM)&ideal);
  ASSERT_EQ(30, ideal.bottom);
  HDC face = State(bar)->faceDc[kFaceNormal];
  const COLORREF dark = RGB(70, 70, 70), light = RGB(177, 177, 177), bg = RGB(100, 100, 100);
  // A dot is a dark 2 x 2 square over a light one that lies one pixel further right and down. At
  // the first dot 3,6 belongs to both and is dark, while 4,7 is light. Rows 4 and 25 lie just
  // outside the dots and column 5 beside them.
  struct Case {
    int x, y;
    COLORREF color;
  } cases[] = {
      {2, 4, bg},    {2, 5, dark},   {3, 6, dark}, {4, 7, light}, {2, 9, dark},
      {2, 21, dark}, {4, 23, light}, {2, 25, bg},  {5, 5, bg},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.y * 100 + c.x);
    EXPECT_EQ(c.color, GetPixel(face, c.x, c.y));
  }
}

// One notice follows the background and one each button, in their order. The separator sends none,
// which makes four notices for four entries.
TEST_F(ToolbarTest, PaintingSendsCustomDrawNoticesWithItemStates) {
  HWND bar = Create(CCS_NODIVIDER);
  TBBUTTON buttons[] = {MakeButton(-1, 1, BTNS_BUTTON), MakeButton(0, 0, BTNS_SEP),
                        MakeButton(-1, 2, BTNS_BUTTON, 0),
                        MakeButton(-1, 3, BTNS_CHECK, TBSTATE_ENABLED | TBSTATE_CHECKED)};
  SendMessageA(bar, TB_ADDBUTTONSA, 4, (LPARAM)buttons);
  ShowWindow(parent_, SW_SHOW);
  // Showing the parent may already paint the bar, so the log is emptied before the one paint that
  // is examined.
  Log().Clear();
  InvalidateRect(bar, NULL, TRUE);
  UpdateWindow(bar);
  std::vector<NMCUSTOMDRAW> &draws = Log().draws;
  ASSERT_EQ(4u, draws.size());
  EXPECT_EQ((DWORD)CDDS_POSTPAINT, draws[0].dwDrawStage);
  // A checked button that is not held down reports CDIS_CHECKED without CDIS_SELECTED.
  struct Case {
    DWORD_PTR command;
    UINT state;
  } cases[] = {{1, CDIS_DEFAULT}, {2, CDIS_DISABLED | CDIS_GRAYED}, {3, CDIS_CHECKED}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((DWORD)CDDS_ITEMPOSTPAINT, draws[i + 1].dwDrawStage);
    EXPECT_EQ(cases[i].command, draws[i + 1].dwItemSpec);
    EXPECT_EQ(cases[i].state, draws[i + 1].uItemState);
  }
}

// The bar is 34 thick, the height or width of its one button, and as long as the parent's client
// area. CCS_BOTTOM moves a row to the lower edge and a column to the right one.
TEST_F(ToolbarTest, AutoSizeFillsTheParentsTopOrSide) {
  RECT parentClient;
  GetClientRect(parent_, &parentClient);
  struct Case {
    DWORD style;
    bool vertical, bottom;
  } cases[] = {{0, false, false},
               {CCS_BOTTOM, false, true},
               {CCS_VERT, true, false},
               {CCS_VERT | CCS_BOTTOM, true, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.style);
    HWND bar = Create(CCS_NODIVIDER | c.style);
    TBBUTTON b = MakeButton(-1, 1, BTNS_BUTTON);
    SendMessageA(bar, TB_ADDBUTTONSA, 1, (LPARAM)&b);
    SendMessageA(bar, TB_AUTOSIZE, 0, 0);
    RECT r;
    GetWindowRect(bar, &r);
    // The bar is placed in the parent's client coordinates, so its screen rectangle is converted
    // before it is compared.
    MapWindowPoints(NULL, parent_, (POINT *)&r, 2);
    if (c.vertical) {
      EXPECT_EQ(34, r.right - r.left);
      EXPECT_EQ(parentClient.bottom, r.bottom - r.top);
      EXPECT_EQ(c.bottom ? parentClient.right - 34 : 0, r.left);
    } else {
      EXPECT_EQ(34, r.bottom - r.top);
      EXPECT_EQ(parentClient.right, r.right - r.left);
      EXPECT_EQ(c.bottom ? parentClient.bottom - 34 : 0, r.top);
    }
    DestroyWindow(bar);
  }
}

// Reads pixels of the normal face to see which cell of the strip each button shows and where the
// drop-down triangle lies.
TEST_F(ToolbarTest, StripCellsAndDropMarksAreDrawnInTheFaces) {
  SetDesignKey(design_, "\\TOOLBAR_DESIGN\\BACKGROUND", "COLOR", "100,100,100");
  SetDesignKey(design_, "\\TOOLBAR_DESIGN\\BUTTON", "TEXT_COLOR_NOR", "0,0,255");
  SetDesignKey(design_, "\\TOOLBAR_DESIGN\\BUTTON", "FACE_COLOR_NOR", "TRANSPARENT");
  HWND bar = Create(CCS_NODIVIDER);
  // A strip of two 24 x 24 cells: red, then green.
  HBITMAP bitmap = MakeBitmap(48, 24, [](HDC dc) {
    RECT red = {0, 0, 24, 24}, green = {24, 0, 48, 24};
    FillColor(dc, &red, RGB(255, 0, 0));
    FillColor(dc, &green, RGB(0, 255, 0));
  });
  // Without a module the id field carries the bitmap handle itself.
  TBADDBITMAP add = {NULL, (UINT_PTR)bitmap};  // the bar takes the handle over
  // The strip is set before the buttons because adding a bitmap does not render the faces; adding
  // buttons does.
  EXPECT_EQ(0, SendMessageA(bar, TB_ADDBITMAP, 1, (LPARAM)&add));
  EXPECT_EQ(-1, SendMessageA(bar, TB_ADDBITMAP, 1, 0));
  TBBUTTON buttons[] = {MakeButton(1, 1, BTNS_BUTTON), MakeButton(0, 2, BTNS_DROPDOWN)};
  SendMessageA(bar, TB_ADDBUTTONSA, 2, (LPARAM)buttons);
  HDC face = State(bar)->faceDc[kFaceNormal];
  EXPECT_EQ(RGB(0, 255, 0), GetPixel(face, 17, 17));  // cell 1, centred
  // The drop-down button: 32 + 5 + 7 wide; its image centred left of the
  // mark, a 7-wide triangle against the right padding.
  RECT r = ItemRect(bar, 1);
  EXPECT_EQ(46, r.right - r.left);
  // The second button spans 34 to 80, so the right padding starts at 76, and the top row of the
  // triangle is (4 + 30 - 4) / 2 = 15.
  int right = r.right - 4, y0 = (r.top + 4 + r.bottom - 4 - 4) / 2;
  // The triangle runs from 69 to 75 in row 15 and narrows to its tip at 72 in row 18. The left end
  // of row 18 and the row above the triangle must still show the background.
  struct Case {
    int x, y;
    COLORREF color;
  } cases[] = {
      {right - 7, y0, RGB(0, 0, 255)},         {right - 1, y0, RGB(0, 0, 255)},
      {right - 4, y0 + 3, RGB(0, 0, 255)},     {right - 7, y0 + 3, RGB(100, 100, 100)},
      {right - 4, y0 - 1, RGB(100, 100, 100)}, {r.left + 17, 17, RGB(255, 0, 0)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.x * 100 + c.y);
    EXPECT_EQ(c.color, GetPixel(face, c.x, c.y));
  }
}

// A button is rendered into each of the face images whatever its own state is, so the disabled
// button appears in colour in the normal face and grey in the disabled one.
TEST_F(ToolbarTest, DisabledButtonsWithoutTheirOwnImagesShowGreyImages) {
  SetDesignKey(design_, "\\TOOLBAR_DESIGN\\BUTTON", "FACE_COLOR_NOR", "TRANSPARENT");
  HWND bar = Create(CCS_NODIVIDER);
  HBITMAP bitmap = MakeBitmap(48, 24, [](HDC dc) {
    RECT red = {0, 0, 24, 24}, green = {24, 0, 48, 24};
    FillColor(dc, &red, RGB(255, 0, 0));
    FillColor(dc, &green, RGB(0, 255, 0));
  });
  TBADDBITMAP add = {NULL, (UINT_PTR)bitmap};
  SendMessageA(bar, TB_ADDBITMAP, 1, (LPARAM)&add);
  TBBUTTON buttons[] = {MakeButton(1, 1, BTNS_BUTTON, 0)};  // disabled
  SendMessageA(bar, TB_ADDBUTTONSA, 1, (LPARAM)buttons);
  HDC normal = State(bar)->faceDc[kFaceNormal], disabled = State(bar)->faceDc[kFaceDisabled];
  EXPECT_EQ(RGB(0, 255, 0), GetPixel(normal, 17, 17));
  COLORREF grey = GetPixel(disabled, 17, 17);
  // Equal channels are what makes the pixel grey, whatever its exact brightness.
  EXPECT_EQ(GetRValue(grey), GetGValue(grey));
  EXPECT_EQ(GetGValue(grey), GetBValue(grey));
  EXPECT_GE(GetRValue(grey), 128);  // a light grey of the green's brightness
  EXPECT_LT(GetRValue(grey), 255);
}

// Requests for tooltip text come from the tooltip to the bar, and just the parent knows the texts.
// The click notice sent alongside must not show up at the parent.
TEST_F(ToolbarTest, TooltipTextRequestsAndCommandsGoToTheParent) {
  HWND bar = Create(CCS_NODIVIDER);
  NMTTDISPINFOA request = {};
  request.hdr.code = TTN_GETDISPINFOA;
  EXPECT_EQ(0, SendMessageA(bar, WM_NOTIFY, 0, (LPARAM)&request));
  NMHDR other = {};
  other.code = NM_CLICK;
  SendMessageA(bar, WM_NOTIFY, 0, (LPARAM)&other);
  ASSERT_EQ(1u, Log().notices.size());
  EXPECT_EQ((UINT)TTN_GETDISPINFOA, Log().notices[0]);
  // The command is sent on and not posted, so it is in the log without pumping.
  EXPECT_EQ(0, SendMessageA(bar, WM_COMMAND, 77, 5));
  ASSERT_EQ(1u, Log().commands.size());
  EXPECT_EQ(77u, Log().commands[0]);
}

// Buttons become tools of the tooltip under their command ids, and the separator becomes none,
// hence two tools for three entries.
TEST_F(ToolbarTest, ImageListsAndTooltipsBelongToTheBar) {
  HWND bar = Create(CCS_NODIVIDER | TBSTYLE_TOOLTIPS);
  HWND tooltip = (HWND)SendMessageA(bar, TB_GETTOOLTIPS, 0, 0);
  ASSERT_NE(nullptr, tooltip);
  TBBUTTON buttons[] = {MakeButton(-1, 1, BTNS_BUTTON), MakeButton(0, 0, BTNS_SEP),
                        MakeButton(-1, 2, BTNS_BUTTON)};
  SendMessageA(bar, TB_ADDBUTTONSA, 3, (LPARAM)buttons);
  EXPECT_EQ(2, SendMessageA(tooltip, TTM_GETTOOLCOUNT, 0, 0));
  TOOLINFOA info = {};
  info.cbSize = sizeof info;
  info.hwnd = bar;
  info.uId = 2;
  ASSERT_TRUE(SendMessageA(tooltip, TTM_GETTOOLINFOA, 0, (LPARAM)&info));
  // The tool's rectangle follows the layout, so it starts where the button does, behind the
  // separator.
  EXPECT_EQ(ItemRect(bar, 2).left, info.rect.left);
  HIMAGELIST first = ImageList_Create(16, 16, ILC_COLOR24, 1, 0);
  HIMAGELIST second = ImageList_Create(20, 20, ILC_COLOR24, 1, 0);
  EXPECT_EQ(0, SendMessageA(bar, TB_SETHOTIMAGELIST, 0, (LPARAM)first));
  // Replacing a list returns the earlier one to the caller, while the list that is set at the end
  // stays with the bar.
  EXPECT_EQ((LRESULT)first, SendMessageA(bar, TB_SETHOTIMAGELIST, 0, (LPARAM)second));
  EXPECT_EQ((LRESULT)second, SendMessageA(bar, TB_GETHOTIMAGELIST, 0, 0));
  ImageList_Destroy(first);  // handed back: the caller's again
  // Slots other than 0 and 1 store nothing and answer 0.
  EXPECT_EQ(0, SendMessageA(bar, TB_SETIMAGELIST, 5, 0));
  EXPECT_EQ(1, SendMessageA(bar, TB_SETTOOLTIPS, 0, 0));
  // Taking the tooltip away also destroys the window the bar had made for itself.
  EXPECT_FALSE(IsWindow(tooltip));
}

}  // namespace
