// Skinned frames and dialogs: fallback without a design, the skin's state,
// the non-client picture, caption buttons, system menu, shadow and the
// toolkit's modal loop.
#include "test_util.h"
#include "frame_internal.h"
#include "window_layer.h"

namespace {

const char kFrameClass[] = "VarnicTestFrame";

// The class uses DefWindowProcA directly, so a test can tell from the window's procedure whether a
// skin has been put over it.
bool RegisterTestClass() {
  WindowClassInfo frame;
  frame.name = kFrameClass;
  frame.proc = DefWindowProcA;
  frame.style = 0;
  frame.background = (HBRUSH)(COLOR_WINDOW + 1);
  return WindowRegisterClass(GetModuleHandleA(NULL), frame);
}

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestClass();
    // Counted before the sample design is opened, so the design's own blocks must be gone again at
    // the end of TearDown.
    live_ = LiveMemBlocks();
    design_ = OpenSampleDesign();
    ASSERT_NE(nullptr, design_);
  }
  void TearDown() override {
    // Tests may have destroyed a window themselves or stored a NULL from a failed creation;
    // IsWindow skips both.
    for (HWND w : windows_)
      if (IsWindow(w)) DestroyWindow(w);
    // Messages still queued are handled before the design is closed and the blocks are counted.
    Pump();
    jRegsClose(design_);
    EXPECT_EQ(live_, LiveMemBlocks()) << "blocks left behind";
  }
  HWND Create(DWORD style, HREGS design, int width = 300, int height = 200) {
    // The window's text is "Frame" and its position 40, 40; tests work with offsets from the
    // window's corner, or read the position back.
    HWND w = jCreateWindowEx(0, kFrameClass, "Frame", style, 40, 40, width, height, NULL, NULL,
                             GetModuleHandleA(NULL), NULL, design);
    windows_.push_back(w);
    return w;
  }
  // The frame's state hangs on the window as a property. It is NULL for a window without a skin
  // and must not be used once the window is destroyed.
  static FrameState *State(HWND w) { return (FrameState *)GetPropA(w, VRC_WINDOW_PROP); }
  // The non-client picture, as WM_PRINT paints it.
  static void Print(HWND w, Picture *picture) {
    // Painting into a picture instead of reading the screen keeps the result independent of other
    // windows lying on top.
    SendMessageA(w, WM_PRINT, (WPARAM)picture->dc(), PRF_NONCLIENT);
  }
  static RECT WindowSize(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    // Moved to the origin, so right and bottom are width and height, in the same coordinates as
    // the painted picture and the button rectangles.
    OffsetRect(&r, -r.left, -r.top);
    return r;
  }
  HREGS design_ = NULL;
  DWORD live_ = 0;
  std::vector<HWND> windows_;
};

TEST_F(FrameTest, WithoutDesignTheWindowStaysPlain) {
  HWND w = Create(WS_OVERLAPPEDWINDOW, NULL);
  ASSERT_NE(nullptr, w);
  // No state property, an untouched style and the class's own procedure together show that nothing
  // was installed.
  EXPECT_EQ(nullptr, GetPropA(w, VRC_WINDOW_PROP));
  EXPECT_TRUE(GetWindowLongPtrA(w, GWL_STYLE) & WS_SYSMENU);
  EXPECT_FALSE(GetWindowLongPtrA(w, GWL_EXSTYLE) & WS_EX_LAYERED);
  EXPECT_EQ((LONG_PTR)DefWindowProcA, GetWindowLongPtrA(w, GWLP_WNDPROC));
  // Without a skin the message ends in DefWindowProc, which answers 0, the same answer as a
  // refusal.
  EXPECT_EQ(0, SendMessageA(w, CWM_GETDESIGN, 0, (LPARAM)design_));
  EXPECT_EQ(nullptr, jCreateWindowEx(0, "NoSuchClass", "", 0, 0, 0, 1, 1, NULL, NULL, NULL, NULL,
                                     design_));
}

TEST_F(FrameTest, SkinTakesOverAndIsUndoneAtDestruction) {
  HWND w = Create(WS_OVERLAPPEDWINDOW, design_);
  ASSERT_NE(nullptr, w);
  FrameState *s = State(w);
  ASSERT_NE(nullptr, s);
  // The system menu style is taken off the real window, so the system shows no caption buttons of
  // its own. The style the application asked for is kept in the state, where the frame looks up
  // what to offer.
  EXPECT_FALSE(GetWindowLongPtrA(w, GWL_STYLE) & WS_SYSMENU);
  EXPECT_TRUE(GetWindowLongPtrA(w, GWL_EXSTYLE) & WS_EX_LAYERED);
  EXPECT_NE((LONG_PTR)DefWindowProcA, GetWindowLongPtrA(w, GWLP_WNDPROC));
  EXPECT_TRUE(s->style & WS_SYSMENU);
  EXPECT_TRUE(s->caption && s->closeShown && s->minShown && s->maxShown && s->iconShown);
  EXPECT_EQ(RGB(40, 60, 100), s->fillColor);
  EXPECT_EQ(22, s->buttonSize[kClose].cx);
  // Three pictures per button, for normal, hot and pressed; the maximise button has a second set
  // of three for restoring.
  EXPECT_EQ(6, ImageList_GetImageCount(s->lists[kMax]));
  EXPECT_EQ(3, ImageList_GetImageCount(s->lists[kClose]));
  // Copied out now, because the state it is read from goes away with the window.
  HWND shadow = s->shadow;
  if (SystemComposites()) {
    ASSERT_TRUE(IsWindow(shadow));
    EXPECT_EQ((LONG_PTR)(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT),
              GetWindowLongPtrA(shadow, GWL_EXSTYLE) & (WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT));
  } else {
    EXPECT_EQ(nullptr, shadow);  // nothing would blend it: no shadow
  }
  // The link is left in place on purpose: destroying the window has to release it, or the block
  // count in TearDown would differ.
  jSetMenuWindow(w, w);
  DestroyWindow(w);
  EXPECT_FALSE(IsWindow(shadow));
}

// An application's own subclass put over a skinned frame stays in place
// when the frame comes off at WM_DESTROY: it sees the window's last message.
const char kAppSubclass[] = "FrameTestApp";
// A global, since a window procedure gets no pointer to the test that is running.
std::vector<UINT> gAppSeen;

LRESULT CALLBACK AppSubclassProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  // Recorded before the message is passed on, so the entry does not depend on what the procedures
  // below do with it.
  if (m == WM_DESTROY || m == WM_NCDESTROY) gAppSeen.push_back(m);
  // Passes the message to the next procedure under this subclass; the name tells which layer is
  // calling.
  return WindowSubclassNext(w, kAppSubclass, m, wp, lp);
}

TEST_F(FrameTest, ApplicationSubclassOverTheFrameSeesTheEnd) {
  HWND w = Create(WS_OVERLAPPEDWINDOW, design_);
  ASSERT_NE(nullptr, State(w));
  ASSERT_TRUE(WindowSubclass(w, AppSubclassProc, kAppSubclass));
  // Emptied just before the destruction, so the list holds the messages of this window's end.
  gAppSeen.clear();
  DestroyWindow(w);
  // WM_NCDESTROY in the list is the point: had the frame put the old procedure back over this one
  // at WM_DESTROY, the second message would not arrive here.
  EXPECT_EQ(gAppSeen, (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(FrameTest, ButtonsAreLaidOutFromTheRightEdge) {
  HWND w = Create(WS_OVERLAPPEDWINDOW, design_);
  Pump();
  FrameState *s = State(w);
  RECT size = WindowSize(w);
  // The rectangles count from the window's corner, not from the client area. Close sits at the
  // right, with maximise and minimise joined on to its left without a gap.
  EXPECT_EQ(size.right - 8, s->buttons[kClose].right);  // CLOSE_XSEP 8
  EXPECT_EQ(5, s->buttons[kClose].top);                 // CLOSE_YSEP 5
  EXPECT_EQ(s->buttons[kClose].left, s->buttons[kMax].right);
  EXPECT_EQ(s->buttons[kMax].left, s->buttons[kMin].right);
  EXPECT_EQ(22, s->buttons[kMin].right - s->buttons[kMin].left);
  // Hit testing reports the own buttons above the system's codes.
  RECT r;
  GetWindowRect(w, &r);
  // WM_NCHITTEST takes screen coordinates, so the window's position is added to the centre of the
  // button.
  POINT centre = {r.left + (s->buttons[kClose].left + s->buttons[kClose].right) / 2,
                  r.top + (s->buttons[kClose].top + s->buttons[kClose].bottom) / 2};
  // The own codes are 0x7000 plus the system's: HTCLOSE is 20, giving 0x7014, and HTMINBUTTON is
  // 8, giving 0x7008. DefWindowProc does not know them and so cannot start its own button
  // handling.
  EXPECT_EQ(0x7014, SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(centre.x, centre.y)));
  centre.x = r.left + (s->buttons[kMin].left + s->buttons[kMin].right) / 2;
  EXPECT_EQ(0x7008, SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(centre.x, centre.y)));
}

TEST_F(FrameTest, PictureShowsBordersCaptionAndButtonStates) {
  HWND w = Create(WS_OVERLAPPEDWINDOW, design_);
  Pump();
  FrameState *s = State(w);
  RECT size = WindowSize(w);
  // The picture starts out filled with RGB(1, 2, 3), which is how the client area below is
  // recognised as not painted.
  Picture picture(size.right, size.bottom);
  Print(w, &picture);
  EXPECT_EQ(RGB(20, 30, 60), picture.At(0, 0));                                // corner edge
  EXPECT_EQ(RGB(20, 30, 60), picture.At(size.right - 1, size.bottom - 1));     // RB corner
  EXPECT_EQ(RGB(40, 60, 100), picture.At(3, size.bottom / 2));                 // left edge
  EXPECT_EQ(RGB(68, 103, 157), picture.At(size.right / 2, 1));                 // caption row 1
  // The client area is not painted by the frame.
  EXPECT_EQ(RGB(1, 2, 3), picture.At(size.right / 2, size.bottom / 2));
  // Close button face: normal, hot, pressed.
  POINT face = {s->buttons[kClose].left + 2, s->buttons[kClose].top + 2};
  EXPECT_EQ(RGB(180, 60, 50), picture.At(face.x, face.y));
  // For non-client mouse messages wParam is the hit code, so no real pointer position is needed.
  // The state stores the system's code without the 0x7000.
  SendMessageA(w, WM_NCMOUSEMOVE, 0x7014, 0);
  EXPECT_EQ(HTCLOSE, s->hot);
  Print(w, &picture);
  EXPECT_EQ(RGB(230, 90, 70), picture.At(face.x, face.y));
  SendMessageA(w, WM_NCLBUTTONDOWN, 0x7014, 0);
  EXPECT_EQ(HTCLOSE, s->pressed);
  Print(w, &picture);
  EXPECT_EQ(RGB(120, 30, 25), picture.At(face.x, face.y));
  // Moving into the client area clears both.
  SendMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(0, s->hot);
  EXPECT_EQ(0, s->pressed);
  // Logo at the bottom right, 12 from the right and 1 from the bottom, when
  // the bottom border holds its 1 + 6 rows; else none of it (no sliver).
  RECT client;
  GetClientRect(w, &client);
  // Turned into screen coordinates, so the client's bottom can be compared with the window's
  // bottom from GetWindowRect.
  MapWindowPoints(w, NULL, (POINT *)&client, 2);
  RECT outer;
  GetWindowRect(w, &outer);
  // The height of the bottom border depends on the system's metrics, so the test works out which
  // of the two results applies.
  bool logoFits = outer.bottom - client.bottom >= 7;
  // The logo is 24 wide and ends 12 from the right, so this is its left column; the row is the
  // lowest one the logo can cover.
  EXPECT_EQ(logoFits ? RGB(230, 160, 40) : RGB(40, 60, 100),
            picture.At(size.right - 12 - 24, size.bottom - 2));
}

TEST_F(FrameTest, LogoIsPlacedInsideTheBorderItsOriginNames) {
  // Top right, in the caption: 12 from the right and 1 from the top.
  SetDesignKey(design_, "\\WINDOW_DESIGN\\BACKGROUND", "LOGO_ORIGIN", "1");
  // Created after the key was changed, because the frame reads the design when it is made.
  HWND w = Create(WS_OVERLAPPEDWINDOW, design_);
  Pump();
  RECT size = WindowSize(w);
  Picture picture(size.right, size.bottom);
  Print(w, &picture);
  // The logo starts at row 1, so row 2 is inside it; the next check, two columns further in, meets
  // its second colour.
  EXPECT_EQ(RGB(230, 160, 40), picture.At(size.right - 12 - 24, 2));
  EXPECT_EQ(RGB(200, 120, 20), picture.At(size.right - 12 - 24 + 2, 2));
}

TEST_F(FrameTest, CloseButtonPostsCloseOnlyWhenReleasedOnIt) {
  HWND w = Create(WS_OVERLAPPEDWINDOW, design_);
  Pump();
  MSG msg;
  // Pressed on the close button and let go over the caption: the action must be dropped, as with
  // the system's buttons.
  SendMessageA(w, WM_NCLBUTTONDOWN, 0x7014, 0);
  SendMessageA(w, WM_NCLBUTTONUP, HTCAPTION, 0);
  EXPECT_FALSE(PeekMessageA(&msg, w, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE));
  struct Case {
    WPARAM hit;
    WPARAM command;
  } cases[] = {{0x7014, SC_CLOSE}, {0x7009, SC_MAXIMIZE}, {0x7008, SC_MINIMIZE}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.hit);
    SendMessageA(w, WM_NCLBUTTONDOWN, c.hit, 0);
    SendMessageA(w, WM_NCLBUTTONUP, c.hit, 0);
    // Taking the message out of the queue proves that it was posted and also keeps it from being
    // carried out, so the window is still there, and not minimised, for the next case.
    ASSERT_TRUE(PeekMessageA(&msg, w, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE));
    EXPECT_EQ(c.command, msg.wParam);
  }
}

TEST_F(FrameTest, PopupWithoutCaptionHasNoButtons) {
  HWND w = Create(WS_POPUP | WS_SYSMENU | WS_THICKFRAME, design_);
  Pump();
  FrameState *s = State(w);
  ASSERT_NE(nullptr, s);
  EXPECT_FALSE(s->caption);
  // Empty rectangles contain no point, so hit testing cannot find a button here.
  for (const RECT &r : s->buttons) EXPECT_TRUE(IsRectEmpty(&r));
  RECT size = WindowSize(w);
  Picture picture(size.right, size.bottom);
  Print(w, &picture);
  EXPECT_EQ(RGB(20, 30, 60), picture.At(0, 0));  // border images are still drawn
}

TEST_F(FrameTest, SystemMenuDisablesWhatTheWindowLacks) {
  // A window with neither a sizing border nor a maximise box, so that Size and Maximize have to be
  // grey while Minimize stays usable.
  HWND w = Create(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, design_);
  FrameState *s = State(w);
  ASSERT_NE(nullptr, s->sysMenu);
  char text[64] = "";
  GetMenuStringA(s->sysMenu, SC_CLOSE, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ("閉じる", text);
  EXPECT_EQ(SC_CLOSE, GetMenuDefaultItem(s->sysMenu, FALSE, 0));
  EXPECT_TRUE(GetMenuState(s->sysMenu, SC_SIZE, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(s->sysMenu, SC_MAXIMIZE, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(s->sysMenu, SC_MINIMIZE, MF_BYCOMMAND) & MF_GRAYED);
  // The English texts travel in the library for an English Base.oem.
  HMODULE varnic = GetModuleHandleA("Varnic.dll");
  EXPECT_NE(nullptr, FindResourceA(varnic, "TEXT_ENGLISH", MAKEINTRESOURCEA(23)));
  EXPECT_NE(nullptr, FindResourceA(varnic, "TEXT_JAPANESE", MAKEINTRESOURCEA(23)));
  // Without WS_SYSMENU there is no menu to open and no close button either, although the window
  // has a caption.
  HWND plain = Create(WS_OVERLAPPED | WS_CAPTION, design_);
  EXPECT_EQ(nullptr, State(plain)->sysMenu);
  EXPECT_FALSE(State(plain)->closeShown);
}

// Menu states seen while the system menu is open.
struct SysMenuSeen {
  // Set by the test before the menu opens; the timer callback reads the item states from this
  // menu.
  HMENU menu = NULL;
  UINT maximize = 0, restore = 0, move = 0, close = 0;
} gSysMenuSeen;

void CALLBACK SeeSysMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  // A timer without a window is known by the id the system gave it, which arrives here as an
  // argument; it must be stopped, as it would fire again.
  KillTimer(NULL, timer);
  HMENU m = gSysMenuSeen.menu;
  gSysMenuSeen.maximize = GetMenuState(m, SC_MAXIMIZE, MF_BYCOMMAND);
  gSysMenuSeen.restore = GetMenuState(m, SC_RESTORE, MF_BYCOMMAND);
  gSysMenuSeen.move = GetMenuState(m, SC_MOVE, MF_BYCOMMAND);
  gSysMenuSeen.close = GetMenuState(m, SC_CLOSE, MF_BYCOMMAND);
  // Ends the menu's own message loop, which lets the test's SendMessage return.
  EndMenu();
}

TEST_F(FrameTest, SystemMenuFollowsTheWindowState) {
  // The whole sequence relies on the state being refreshed when the menu opens, as one menu handle
  // serves both passes.
  HWND w = Create(WS_OVERLAPPEDWINDOW, design_);
  ShowWindow(w, SW_MAXIMIZE);
  Pump();
  gSysMenuSeen = SysMenuSeen();
  gSysMenuSeen.menu = State(w)->sysMenu;
  // Started before the menu is opened: the SendMessage below does not return until the menu is
  // closed, and this timer is what closes it.
  SetTimer(NULL, 0, 20, SeeSysMenu);
  EXPECT_EQ(0, SendMessageA(w, 0x0313, 0, 0));  // the taskbar's request
  EXPECT_TRUE(gSysMenuSeen.maximize & MF_GRAYED);
  EXPECT_FALSE(gSysMenuSeen.restore & MF_GRAYED);
  EXPECT_TRUE(gSysMenuSeen.move & MF_GRAYED);
  EXPECT_FALSE(gSysMenuSeen.close & MF_GRAYED);
  ShowWindow(w, SW_RESTORE);
  Pump();
  SetTimer(NULL, 0, 20, SeeSysMenu);
  SendMessageA(w, 0x0313, 0, 0);
  // The three checks are the opposite of the first pass, so values left over from it would fail.
  EXPECT_FALSE(gSysMenuSeen.maximize & MF_GRAYED);
  EXPECT_TRUE(gSysMenuSeen.restore & MF_GRAYED);
  EXPECT_FALSE(gSysMenuSeen.move & MF_GRAYED);
}

TEST_F(FrameTest, ExpandedBorderShrinksTheClientArea) {
  // A plain window of the same style and size gives the client area to measure against, whatever
  // the system's border widths are.
  HWND plain = Create(WS_OVERLAPPEDWINDOW, NULL);
  SetDesignKey(design_, "\\WINDOW_DESIGN\\CAPTION", "EXP_BORDER", "3");
  HWND w = Create(WS_OVERLAPPEDWINDOW, design_);
  RECT a, b;
  GetClientRect(plain, &a);
  GetClientRect(w, &b);
  // 3 pixels on the left and 3 on the right make 6; the height loses the same 6 and the extra
  // caption height.
  EXPECT_EQ(a.right - 6, b.right);
  EXPECT_EQ(a.bottom - 6 - 4, b.bottom);  // EXP_HEIGHT 4 of the sample
}

TEST_F(FrameTest, ColorKeyMakesTheFrameSeeThrough) {
  // Created before the key is set, and must stay opaque afterwards: a frame keeps the design it
  // was given and does not follow later changes in the caller's store.
  HWND opaque = Create(WS_OVERLAPPEDWINDOW, design_);
  SetDesignKey(design_, "\\WINDOW_DESIGN\\BACKGROUND", "TP_COLOR", "20,30,60");
  HWND keyed = Create(WS_OVERLAPPEDWINDOW, design_);
  COLORREF key = 0;
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(keyed, &key, &alpha, &flags));
  // The flags must be the colour key alone in one case and alpha alone in the other, so the two
  // ways of layering do not mix.
  EXPECT_EQ((DWORD)LWA_COLORKEY, flags);
  EXPECT_EQ(RGB(20, 30, 60), key);
  ASSERT_TRUE(GetLayeredWindowAttributes(opaque, &key, &alpha, &flags));
  EXPECT_EQ((DWORD)LWA_ALPHA, flags);
  EXPECT_EQ(255, alpha);
}

// Where layered windows are composited; elsewhere a frame has no shadow
// and the rest holds the same.
TEST_F(FrameTest, ShadowFollowsVisibilityLengthAndMaximising) {
  HWND w = Create(WS_OVERLAPPEDWINDOW, design_);
  ShowWindow(w, SW_SHOW);
  Pump();
  FrameState *s = State(w);
  const bool composited = SystemComposites();
  // This branch repeats the parts that do not need a shadow and returns, so the checks after it
  // may use s->shadow as a window.
  if (!composited) {
    EXPECT_EQ(nullptr, s->shadow);
    ShowWindow(w, SW_MAXIMIZE);
    Pump();
    EXPECT_TRUE(IsZoomed(w));
    // A maximised window reaches past the screen edge by its border, so the border width is added
    // to the distance of 2 to keep the button in view.
    EXPECT_EQ(2 + s->borderWidth, s->buttons[kClose].top);
    ShowWindow(w, SW_RESTORE);
    Pump();
    EXPECT_EQ(nullptr, s->shadow);
    return;
  }
  EXPECT_TRUE(IsWindowVisible(s->shadow));
  EXPECT_EQ(s->shadow, GetWindow(w, GW_HWNDNEXT));  // right behind the frame
  RECT frame, shadow;
  GetWindowRect(w, &frame);
  GetWindowRect(s->shadow, &shadow);
  // The shadow window is the frame grown by the shadow length of 8 on each side: a 300 x 200 frame
  // has a 316 x 216 shadow.
  InflateRect(&frame, 8, 8);
  EXPECT_TRUE(EqualRect(&frame, &shadow));
  ShowWindow(w, SW_MAXIMIZE);
  Pump();
  EXPECT_TRUE(IsZoomed(w));
  EXPECT_FALSE(IsWindowVisible(s->shadow));
  // A wParam of 1 asks for the whole frame to be painted.
  SendMessageA(w, WM_NCPAINT, 1, 0);  // repainting the frame does not bring it back
  EXPECT_FALSE(IsWindowVisible(s->shadow));
  // Maximised: restore images, _ZOOMED distances.
  EXPECT_EQ(2 + s->borderWidth, s->buttons[kClose].top);
  RECT size = WindowSize(w);
  // A new picture is needed, as the maximised window is larger than the one created.
  Picture picture(size.right, size.bottom);
  Print(w, &picture);
  const RECT &max = s->buttons[kMax];
  EXPECT_EQ(RGB(255, 255, 255), picture.At(max.left + 16, max.top + 4));  // restore glyph
  ShowWindow(w, SW_RESTORE);
  Pump();
  EXPECT_TRUE(IsWindowVisible(s->shadow));

  SetDesignKey(design_, "\\WINDOW_DESIGN\\BACKGROUND", "SH_LENGTH", "0");
  HWND flat = Create(WS_OVERLAPPEDWINDOW, design_);
  ShowWindow(flat, SW_SHOW);
  Pump();
  // With length 0 there is nothing to show; the check holds whether the shadow window is hidden or
  // was not made.
  EXPECT_FALSE(IsWindowVisible(State(flat)->shadow));
}

TEST_F(FrameTest, DesignMessagesCopyOutAndReplaceTheDesign) {
  HWND w = Create(WS_OVERLAPPEDWINDOW, design_);
  HREGS out = jRegsOpen("@vtest_frame_out");
  jRegsClear(out);
  // The target store comes in lParam and is filled by the window; the answer 1 says that a design
  // was copied.
  ASSERT_EQ(1, SendMessageA(w, CWM_GETDESIGN, 0, (LPARAM)out));
  char value[REGS_VALUE_BUFFER] = "";
  jRegsOpenDirectory(out, "\\WINDOW_DESIGN\\BACKGROUND");
  EXPECT_EQ(1, jRegsGetKey(out, "CM_COLOR", value));
  EXPECT_STREQ("40,60,100", value);
  EXPECT_EQ(1, jRegsEnumDirectory(out, NULL) >= 0);
  // Back to the root for the count: the sample's other design kinds must not have come along.
  jRegsOpenDirectory(out, "\\");
  EXPECT_EQ(1, jRegsEnumDirectory(out, NULL));  // only the frame's kind
  // A NULL store is refused, here and for CWM_SETDESIGN below.
  EXPECT_EQ(0, SendMessageA(w, CWM_GETDESIGN, 0, 0));
  jRegsClose(out);

  // Changes the test's store but not yet the window, which takes the new colour with
  // CWM_SETDESIGN.
  SetDesignKey(design_, "\\WINDOW_DESIGN\\BACKGROUND", "CM_COLOR", "9,8,7");
  EXPECT_EQ(0, SendMessageA(w, CWM_SETDESIGN, 0, 0));
  EXPECT_EQ(1, SendMessageA(w, CWM_SETDESIGN, 0, (LPARAM)design_));
  EXPECT_EQ(RGB(9, 8, 7), State(w)->fillColor);
}

TEST_F(FrameTest, SetTextRepaintsAndKeepsTheText) {
  HWND w = Create(WS_OVERLAPPEDWINDOW, design_);
  // The skin has to pass the text on to the window and return its success, not just repaint the
  // caption.
  EXPECT_EQ(1, SendMessageA(w, WM_SETTEXT, 0, (LPARAM) "新しい題名"));
  char text[64] = "";
  GetWindowTextA(w, text, sizeof text);
  EXPECT_STREQ("新しい題名", text);
}

TEST_F(FrameTest, MenuWindowLinkIsSetReadAndRemoved) {
  HWND w = Create(WS_OVERLAPPEDWINDOW, NULL);
  HWND other = Create(WS_OVERLAPPEDWINDOW, NULL);
  // Setting returns the previous link: NULL at first, then the other window when the link is
  // replaced. Removing returns the link taken away.
  EXPECT_EQ(nullptr, jSetMenuWindow(w, other));
  EXPECT_EQ(other, jGetMenuWindow(w));
  EXPECT_EQ(other, jSetMenuWindow(w, w));
  EXPECT_EQ(w, jRemoveMenuWindow(w));
  EXPECT_EQ(nullptr, jGetMenuWindow(w));
  // A NULL window is answered with NULL by all three functions and needs no check by the caller.
  EXPECT_EQ(nullptr, jSetMenuWindow(NULL, w));
  EXPECT_EQ(nullptr, jGetMenuWindow(NULL));
  EXPECT_EQ(nullptr, jRemoveMenuWindow(NULL));
}

TEST(FrameLanguage, EnglishOemTextTranslatesTheSystemMenu) {
  // Needs a separate process: this one has loaded the library already, while the probe starts in a
  // folder of its own with an English Base.oem beside the library.
  TempDir dir;
  for (const char *name : {"Base.dll", "Varnic.dll", "varnic_lang_probe.exe"})
    ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\" + name).c_str(), (dir / name).c_str(), FALSE)) << name;
  HANDLE oem = CreateFileA((dir / "Base.oem").c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  ASSERT_NE(INVALID_HANDLE_VALUE, oem);
  DWORD written = 0;
  // 16 is the exact length of the text, two lines of 5 and 7 characters with their line ends,
  // without the terminator.
  WriteFile(oem, "SUITE\r\nenglish\r\n", 16, &written, NULL);
  // The file was opened without sharing, so it must be closed before the probe starts and wants to
  // read it.
  CloseHandle(oem);
  // Both paths are quoted, as a temporary folder may have spaces in its name.
  std::string command = "\"" + (dir / "varnic_lang_probe.exe") + "\" \"" + (dir / "menu.txt") + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // CreateProcessA takes the command line as a writable buffer, hence the address of the first
  // character and not c_str().
  ASSERT_TRUE(CreateProcessA(NULL, &command[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process));
  WaitForSingleObject(process.hProcess, 30000);
  // If the wait runs out, the exit code is that of a process still active and not 0, so a probe
  // that hangs fails the check below.
  DWORD code = 99;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  EXPECT_EQ(0u, code);
  char text[256] = "";
  HANDLE in = CreateFileA((dir / "menu.txt").c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
  ASSERT_NE(INVALID_HANDLE_VALUE, in);
  DWORD read = 0;
  // One byte less than the buffer, which is zeroed, so the text stays terminated.
  ReadFile(in, text, sizeof text - 1, &read, NULL);
  CloseHandle(in);
  EXPECT_STREQ("Restore\nMove\nSize\nMinimize\nMaximize\nClose\n", text);
}

// ---------------------------------------------------------------------
// Dialogs
// ---------------------------------------------------------------------

struct DialogProbe {
  // The probe is handed to the dialog as its init parameter: parent and result go in, the three
  // flags come back out.
  bool skinned = false;
  bool parentDisabled = false;
  HWND parent = NULL;
  INT_PTR result = 0x123456789LL;  // pointer-sized through the toolkit's loop
  bool userDataKept = false;
};

INT_PTR CALLBACK EndingDialogProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // The dialog's own slot carries the probe to the later messages, while GWLP_USERDATA is filled
    // just to see whether the skin leaves it alone.
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    SetWindowLongPtrA(dialog, GWLP_USERDATA, lParam);  // the application's own use
    // The dialog is ended from a timer and not from here, so that its message loop is really
    // running when the states are read.
    SetTimer(dialog, 1, 10, NULL);
    return TRUE;
  }
  if (message == WM_DESTROY) {
    DialogProbe *probe = (DialogProbe *)GetWindowLongPtrA(dialog, DWLP_USER);
    // Read at the very end of the dialog's life. The probe is still valid, as the test that holds
    // it is waiting inside the modal call. It is NULL in the modeless test, hence the check.
    if (probe) probe->userDataKept = GetWindowLongPtrA(dialog, GWLP_USERDATA) == (LONG_PTR)probe;
    return FALSE;
  }
  if (message == WM_TIMER) {
    KillTimer(dialog, 1);
    DialogProbe *probe = (DialogProbe *)GetWindowLongPtrA(dialog, DWLP_USER);
    probe->skinned = GetPropA(dialog, VRC_WINDOW_PROP) != NULL;
    // Stays false when there is no parent; with one, a modal dialog must have disabled it by now.
    probe->parentDisabled = probe->parent && !IsWindowEnabled(probe->parent);
    jEndDialog(dialog, probe->result);
    return TRUE;
  }
  return FALSE;
}

TEST_F(FrameTest, ModalDialogRunsInTheToolkitLoopAndReturnsItsResult) {
  HWND parent = Create(WS_OVERLAPPEDWINDOW, NULL);
  DialogProbe probe;
  probe.parent = parent;
  INT_PTR result = jDialogBoxParam(GetModuleHandleA(NULL), MAKEINTRESOURCEA(100), parent,
                                   EndingDialogProc, (LPARAM)&probe, design_);
  // Needs more than 32 bits, so a result cut to an int on its way through the loop would be
  // noticed.
  EXPECT_EQ((INT_PTR)0x123456789LL, result);
  EXPECT_TRUE(probe.skinned);
  EXPECT_TRUE(probe.parentDisabled);
  EXPECT_TRUE(probe.userDataKept);
  // The parent must be enabled again after the call, or the application would stay locked.
  EXPECT_TRUE(IsWindowEnabled(parent));
}

INT_PTR CALLBACK QuittingDialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    SetTimer(dialog, 1, 10, NULL);
    return TRUE;
  }
  if (message == WM_TIMER) {
    KillTimer(dialog, 1);
    // Asks the thread to quit while the dialog is open and does not end the dialog; closing it is
    // left to the loop.
    PostQuitMessage(7);
    return TRUE;
  }
  return FALSE;
}

TEST_F(FrameTest, ApplicationQuitClosesTheModalDialogAndIsPassedOn) {
  HWND parent = Create(WS_OVERLAPPEDWINDOW, NULL);
  // The call returns the exit code from WM_QUIT, as the dialog has set no result of its own.
  EXPECT_EQ(7, jDialogBoxParam(GetModuleHandleA(NULL), MAKEINTRESOURCEA(100), parent,
                               QuittingDialogProc, 0, design_));
  EXPECT_TRUE(IsWindowEnabled(parent));
  MSG msg;
  // The modal loop has taken WM_QUIT out of the queue and must post it again, or the application's
  // outer loop would go on running. The second look makes sure it was posted once.
  ASSERT_TRUE(PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(7u, msg.wParam);
  EXPECT_FALSE(PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
  BOOL anyDialog = FALSE;
  EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM found) -> BOOL {
    char name[16] = "";
    GetClassNameA(w, name, sizeof name);
    // "#32770" is the system's window class for dialogs, so any dialog of this thread still
    // standing is found.
    if (strcmp(name, "#32770") == 0) *(BOOL *)found = TRUE;
    return TRUE;
  }, (LPARAM)&anyDialog);
  EXPECT_FALSE(anyDialog);
}

TEST_F(FrameTest, DialogWithoutDesignIsTheSystemDialog) {
  HWND parent = Create(WS_OVERLAPPEDWINDOW, NULL);
  DialogProbe probe;
  probe.parent = parent;
  // A value that fits 32 bits, in place of the wide default.
  probe.result = 0x1234567;
  INT_PTR result = jDialogBoxParam(GetModuleHandleA(NULL), MAKEINTRESOURCEA(100), parent,
                                   EndingDialogProc, (LPARAM)&probe, NULL);
  EXPECT_EQ(0x1234567, result);
  EXPECT_FALSE(probe.skinned);
  EXPECT_TRUE(IsWindowEnabled(parent));
  // A template that cannot be found gives 0 and creates no dialog, also when a design is passed.
  EXPECT_EQ(0, jDialogBoxParam(GetModuleHandleA(NULL), MAKEINTRESOURCEA(999), parent,
                               EndingDialogProc, 0, design_));
  EXPECT_FALSE(jEndDialog(NULL, 1));
}

TEST_F(FrameTest, ModelessDialogIsSkinned) {
  HWND dialog = jCreateDialogParam(GetModuleHandleA(NULL), MAKEINTRESOURCEA(100), NULL,
                                   EndingDialogProc, 0, design_);
  // Stored before the check, so TearDown destroys the dialog even when an assertion ends the test
  // early.
  windows_.push_back(dialog);
  ASSERT_NE(nullptr, dialog);
  // The init parameter was 0, so there is no probe, and the timer branch of EndingDialogProc would
  // write through NULL. The timer has to go before any messages are pumped.
  KillTimer(dialog, 1);
  ASSERT_NE(nullptr, State(dialog));
  EXPECT_TRUE(State(dialog)->closeShown);
  // The two flags follow the template's style: this dialog has a close button and no minimise box.
  EXPECT_FALSE(State(dialog)->minShown);
}

}  // namespace
