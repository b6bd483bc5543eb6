// Status bar: the system control without a design, parts and their layout,
// texts and types, simple mode, icons, the size grip and owner draw.
#include "control_util.h"

namespace {

// Drives the status bar by sending messages straight to its window and checks the replies, the
// part rectangles and what reaches the parent. A test puts its keys into design_ before it calls
// Create, because the bar takes its design when it is made; a later change needs CWM_SETDESIGN.
// Create gives the bar a known size, 600 by 30 unless a width is passed, and the expected edges
// and grip positions are worked out from that.
class StatusTest : public ControlTest {
 protected:
  HWND Create(DWORD style, int width = 600) {
    HWND bar = jCreateStatusWindowEx(0, WS_CHILD | WS_VISIBLE | style, parent_, 5,
                                     GetModuleHandleA(NULL), design_);
    if (bar) MoveWindow(bar, 0, 0, width, 30, FALSE);
    return bar;
  }
  static RECT PartRect(HWND bar, int part) {
    // The odd start values show when SB_GETRECT leaves the rectangle untouched, which zeros would
    // hide because empty parts are expected to be all zero.
    RECT r = {-9, -9, -9, -9};
    SendMessageA(bar, SB_GETRECT, part, (LPARAM)&r);
    return r;
  }
};

TEST_F(StatusTest, WithoutDesignTheSystemBarIsMade) {
  HWND bar = jCreateStatusWindowEx(0, WS_CHILD, parent_, 5, GetModuleHandleA(NULL), NULL);
  ASSERT_NE(nullptr, bar);
  EXPECT_EQ("msctls_statusbar32", ClassOf(bar));
  EXPECT_EQ(5, GetDlgCtrlID(bar));
  EXPECT_EQ(nullptr, GetPropA(bar, VRC_STATUS_PROP));
}

TEST_F(StatusTest, PartsAreLaidOutFromTheirRightEdges) {
  // Without this style the divider would push the parts down by 2 pixels and the top of 0 expected
  // below would not hold.
  HWND bar = Create(CCS_NODIVIDER);
  ASSERT_NE(nullptr, bar);
  EXPECT_EQ(VRC_STATUS_CLASS, ClassOf(bar));
  // Each part starts where the one before it ends, and -1 stands for the bar's right end, here
  // 600.
  int edges[] = {115, 315, -1};
  EXPECT_EQ(1, SendMessageA(bar, SB_SETPARTS, 3, (LPARAM)edges));
  struct Case {
    int part;
    int left, right;
  } cases[] = {{0, 0, 115}, {1, 115, 315}, {2, 315, 600}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.part);
    RECT r = PartRect(bar, c.part);
    EXPECT_EQ(c.left, r.left);
    EXPECT_EQ(c.right, r.right);
    EXPECT_EQ(0, r.top);
  }
  RECT r;
  EXPECT_EQ(0, SendMessageA(bar, SB_GETRECT, 3, (LPARAM)&r));
  int got[4] = {};
  // The reply is the full number of parts, 3, although only two edges were asked for and written.
  EXPECT_EQ(3, SendMessageA(bar, SB_GETPARTS, 2, (LPARAM)got));
  EXPECT_EQ(115, got[0]);
  EXPECT_EQ(315, got[1]);
  EXPECT_EQ(0, got[2]);  // only as many as asked for
  // These calls lack a count, an array or both, and each returns 0.
  EXPECT_EQ(0, SendMessageA(bar, SB_SETPARTS, 0, (LPARAM)edges));
  EXPECT_EQ(0, SendMessageA(bar, SB_GETPARTS, 0, 0));
  EXPECT_EQ(0, SendMessageA(bar, SB_SETPARTS, 2, 0));
}

TEST_F(StatusTest, MarginsSeparatorsAndPartsPastTheLimit) {
  SetDesignKey(design_, "\\STATUS_DESIGN\\PARTS", "LMARGIN", "10");
  SetDesignKey(design_, "\\STATUS_DESIGN\\PARTS", "RMARGIN", "20");
  SetDesignKey(design_, "\\STATUS_DESIGN\\PARTS", "TMARGIN", "3");
  SetDesignKey(design_, "\\STATUS_DESIGN\\PARTS", "PARTS_SEP", "4");
  HWND bar = Create(0, 300);
  // The right limit is 300 - 20 = 280. Part 0 runs from the left margin 10 to 100, and the next
  // start is 100 + 4 = 104. Part 1 would end at 90, so it is empty and does not move the start
  // back: part 2 begins at 104, not 94. Part 3 would begin at 290 + 4 = 294, past the limit, so it
  // and everything after it is empty.
  int edges[] = {100, 90, 290, 400, -1};
  SendMessageA(bar, SB_SETPARTS, 5, (LPARAM)edges);
  struct Case {
    int part;
    RECT expected;
  } cases[] = {
      {0, {10, 5, 100, 0}},   // top: TMARGIN + divider
      {1, {0, 0, 0, 0}},      // ends before it starts
      {2, {104, 5, 290, 0}},  // an edge is not clipped to the right limit 280
      {3, {0, 0, 0, 0}},      // starts past it
      {4, {0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.part);
    RECT r = PartRect(bar, c.part);
    EXPECT_EQ(c.expected.left, r.left);
    EXPECT_EQ(c.expected.right, r.right);
    // An empty part has no top worth checking. The bottom values in the table are fillers and are
    // not compared.
    if (c.expected.right) {
      EXPECT_EQ(c.expected.top, r.top);
    }
  }
}

TEST_F(StatusTest, IdealHeightFollowsMinHeightAndDivider) {
  SetDesignKey(design_, "\\STATUS_DESIGN\\PARTS", "MIN_HEIGHT", "40");
  // The divider adds 2 to the minimum height: 40 + 2 = 42 with it, 40 without.
  struct Case {
    DWORD style;
    int height;
  } cases[] = {{0, 42}, {CCS_NODIVIDER, 40}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.style);
    HWND bar = Create(c.style);
    RECT ideal = {};
    EXPECT_EQ(1, SendMessageA(bar, CWM_GETIDEALSIZE, 0, (LPARAM)&ideal));
    EXPECT_EQ(c.height, ideal.bottom);
    EXPECT_EQ(0, ideal.right);
    EXPECT_EQ(0, SendMessageA(bar, CWM_GETIDEALSIZE, 0, 0));
    SendMessageA(bar, SB_SETMINHEIGHT, 60, 0);
    SendMessageA(bar, CWM_GETIDEALSIZE, 0, (LPARAM)&ideal);
    // The minimum of 60 replaces the design's 40 and the divider still comes on top, giving 62 and
    // 60.
    EXPECT_EQ(c.height + 20, ideal.bottom);
    DestroyWindow(bar);
  }
}

TEST_F(StatusTest, TextsTypesAndSimpleMode) {
  HWND bar = Create(0);
  int edges[] = {100, 200, -1};
  SendMessageA(bar, SB_SETPARTS, 3, (LPARAM)edges);
  // The low byte of wParam is the part and the high byte the drawing type, so 0x0101 is part 1
  // with type 0x100. Part 255 is the text of simple mode. Part 3 does not exist yet, so the call
  // returns 0, but its text is kept for the check further down.
  struct Case {
    WPARAM wParam;
    const char *text;
    LRESULT result;
  } sets[] = {
      {0x0000, "ready", 1},   {0x0101, "page 3", 1}, {0x0202, "100%", 1},
      {0x0003, "no part", 0}, {0x00FF, "simple", 1},
  };
  for (const Case &c : sets) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.result, SendMessageA(bar, SB_SETTEXTA, c.wParam, (LPARAM)c.text));
  }
  struct Get {
    int part;
    const char *text;
    WORD type;
  } gets[] = {{0, "ready", 0}, {1, "page 3", 0x100}, {2, "100%", 0x200}};
  for (const Get &g : gets) {
    SCOPED_TRACE(g.part);
    char buffer[64] = "";
    LRESULT r = SendMessageA(bar, SB_GETTEXTA, g.part, (LPARAM)buffer);
    EXPECT_STREQ(g.text, buffer);
    // The low word holds the length and the high word the type: "page 3" gives 6 and 0x100,
    // together 0x01000006.
    EXPECT_EQ(MAKELONG(strlen(g.text), g.type), r);
    EXPECT_EQ(r, SendMessageA(bar, SB_GETTEXTLENGTHA, g.part, 0));
  }
  EXPECT_EQ(0, SendMessageA(bar, SB_GETTEXTLENGTHA, 3, 0));
  EXPECT_EQ(0, SendMessageA(bar, SB_GETTEXTLENGTHA, (WPARAM)-1, 0));
  // A part added later shows what its slot already holds.
  int more[] = {100, 200, 300, -1};
  SendMessageA(bar, SB_SETPARTS, 4, (LPARAM)more);
  // 7 is the length of "no part", the text whose setting was answered with 0 while the bar had
  // three parts.
  EXPECT_EQ(7, LOWORD(SendMessageA(bar, SB_GETTEXTLENGTHA, 3, 0)));
  EXPECT_EQ(0, SendMessageA(bar, SB_ISSIMPLE, 0, 0));
  SendMessageA(bar, SB_SIMPLE, 1, 0);
  EXPECT_EQ(1, SendMessageA(bar, SB_ISSIMPLE, 0, 0));
  // In simple mode each existing part number answers with the simple text instead of its own.
  for (int part = 0; part < 4; ++part) {
    SCOPED_TRACE(part);
    char buffer[64] = "";
    SendMessageA(bar, SB_GETTEXTA, part, (LPARAM)buffer);
    EXPECT_STREQ("simple", buffer);
  }
  EXPECT_EQ(0, SendMessageA(bar, SB_GETTEXTLENGTHA, 4, 0));  // no such part
  RECT r;
  EXPECT_EQ(0, SendMessageA(bar, SB_GETRECT, 0, (LPARAM)&r));
  SendMessageA(bar, SB_SIMPLE, 2, 0);  // only 1 means simple
  EXPECT_EQ(0, SendMessageA(bar, SB_ISSIMPLE, 0, 0));
}

TEST_F(StatusTest, IconsAreCopiesOwnedByTheBar) {
  HWND bar = Create(0);
  int edges[] = {100, -1};
  SendMessageA(bar, SB_SETPARTS, 2, (LPARAM)edges);
  HICON icon = LoadIcon(NULL, IDI_APPLICATION);
  EXPECT_EQ(1, SendMessageA(bar, SB_SETICON, 1, (LPARAM)icon));
  EXPECT_EQ(1, SendMessageA(bar, SB_SETICON, (WPARAM)-1, (LPARAM)icon));
  EXPECT_EQ(0, SendMessageA(bar, SB_SETICON, 2, (LPARAM)icon));
  HICON copy = (HICON)SendMessageA(bar, SB_GETICON, 1, 0);
  ASSERT_NE(nullptr, copy);
  // The bar hands back a different handle from the one it was given, so it does not just store the
  // caller's.
  EXPECT_NE(icon, copy);
  DestroyIcon(copy);
  EXPECT_EQ(0, SendMessageA(bar, SB_GETICON, 0, 0));
  EXPECT_EQ(1, SendMessageA(bar, SB_SETICON, 1, 0));  // removes it
  EXPECT_EQ(0, SendMessageA(bar, SB_GETICON, 1, 0));
}

TEST_F(StatusTest, GripIsReservedUnlessTheParentIsMaximised) {
  TempDir dir;
  // The image is 14 wide and 12 high. In a bar of 600 by 30 the grip therefore leaves 600 - 14 =
  // 586 for the parts and covers the corner from (586, 18).
  WriteBmp(dir / "grip.bmp", 14, 12, RGB(0, 0, 255));
  SetDesignKey(design_, "\\STATUS_DESIGN", "REF_DIR", (dir / "").c_str());
  SetDesignKey(design_, "\\STATUS_DESIGN\\PARTS", "GRIP_IMG", "@grip.bmp");
  struct Case {
    DWORD style;
    bool maximised;
    int right;
  } cases[] = {{SBARS_SIZEGRIP, false, 586}, {0, false, 600}, {SBARS_SIZEGRIP, true, 600}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.right);
    // The parent's state decides whether room is kept for the grip, so it is set before the bar is
    // made and measured.
    ShowWindow(parent_, c.maximised ? SW_MAXIMIZE : SW_RESTORE);
    HWND bar = Create(c.style);
    int edges[] = {-1};
    SendMessageA(bar, SB_SETPARTS, 1, (LPARAM)edges);
    EXPECT_EQ(c.right, PartRect(bar, 0).right);
    DestroyWindow(bar);
  }
  ShowWindow(parent_, SW_RESTORE);
  // A click on the grip starts the sizing of the parent; elsewhere nothing.
  HWND bar = Create(SBARS_SIZEGRIP);
  MSG msg;
  // Older button messages are drained first, so that a message found later can only come from the
  // clicks below.
  while (PeekMessageA(&msg, parent_, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE)) {
  }
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  EXPECT_FALSE(PeekMessageA(&msg, parent_, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE));
  // Over the grip the sizing cursor shows; leaving it brings the old one back.
  HCURSOR arrow = LoadCursor(NULL, IDC_ARROW);
  SetCursor(arrow);
  SendMessageA(bar, WM_MOUSEMOVE, 0, MAKELPARAM(595, 25));
  EXPECT_EQ(LoadCursor(NULL, IDC_SIZENWSE), GetCursor());
  // A second move inside the grip must not save the sizing cursor as the old one, or leaving the
  // grip would restore the wrong cursor.
  SendMessageA(bar, WM_MOUSEMOVE, 0, MAKELPARAM(596, 26));
  SendMessageA(bar, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(arrow, GetCursor());
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(595, 25));
  // The bar posts this message, so it waits in the parent's queue and can be inspected without
  // starting a real sizing loop.
  ASSERT_TRUE(PeekMessageA(&msg, parent_, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE));
  EXPECT_EQ((WPARAM)HTBOTTOMRIGHT, msg.wParam);
  EXPECT_EQ(MAKELPARAM(595, 25), msg.lParam);
}

TEST_F(StatusTest, WithoutGripImageTheGripNeverReacts) {
  HWND bar = Create(SBARS_SIZEGRIP);
  // This is the last pixel of the bottom right corner, which a grip of any size would cover.
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(599, 29));
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, parent_, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE));
}

TEST_F(StatusTest, OwnerDrawnPartsAreDrawnByTheParent) {
  HWND bar = Create(0);
  int edges[] = {100, 200, -1};
  SendMessageA(bar, SB_SETPARTS, 3, (LPARAM)edges);
  // 0x1001 is part 1 with the owner draw type 0x1000.
  SendMessageA(bar, SB_SETTEXTA, 0x1001, (LPARAM) "drawn");
  // A child of a hidden window is not painted, so the parent has to be visible. UpdateWindow then
  // paints at once, and the parent's log is filled before it is read.
  ShowWindow(parent_, SW_SHOW);
  InvalidateRect(bar, NULL, TRUE);
  UpdateWindow(bar);
  ASSERT_EQ(1u, Log().drawItems.size());
  const DRAWITEMSTRUCT &d = Log().drawItems[0];
  EXPECT_EQ(5u, d.CtlID);
  EXPECT_EQ(1u, d.itemID);
  EXPECT_EQ(100, d.rcItem.left);
  EXPECT_EQ(200, d.rcItem.right);
  EXPECT_NE(nullptr, d.hDC);
}

TEST_F(StatusTest, DesignCopyAndBackgroundColour) {
  SetDesignKey(design_, "\\STATUS_DESIGN\\BACKGROUND", "COLOR", "10,20,30");
  HWND bar = Create(0);
  // The reply is the colour in use before the call: first the one from the design, then the one
  // set by the previous message.
  EXPECT_EQ(RGB(10, 20, 30), (COLORREF)SendMessageA(bar, CCM_SETBKCOLOR, 0, RGB(1, 1, 1)));
  EXPECT_EQ(RGB(1, 1, 1), (COLORREF)SendMessageA(bar, CCM_SETBKCOLOR, 0, RGB(2, 2, 2)));
  HREGS out = jRegsOpen("@vtest_controls_out");
  jRegsClear(out);
  EXPECT_EQ(1, SendMessageA(bar, CWM_GETDESIGN, 0, (LPARAM)out));
  char value[REGS_VALUE_BUFFER] = "";
  jRegsOpenDirectory(out, "\\STATUS_DESIGN\\BACKGROUND");
  EXPECT_EQ(1, jRegsGetKey(out, "COLOR", value));
  // The exported design still holds the colour it was loaded with, not the one set by
  // CCM_SETBKCOLOR.
  EXPECT_STREQ("10,20,30", value);
  jRegsClear(out);
  jRegsClose(out);
  SetDesignKey(design_, "\\STATUS_DESIGN\\PARTS", "MIN_HEIGHT", "50");
  // Changing design_ alone does not reach the bar. A null design is refused with 0; the real one
  // brings the new height, 50 plus 2 for the divider.
  EXPECT_EQ(0, SendMessageA(bar, CWM_SETDESIGN, 0, 0));
  EXPECT_EQ(1, SendMessageA(bar, CWM_SETDESIGN, 0, (LPARAM)design_));
  RECT ideal;
  SendMessageA(bar, CWM_GETIDEALSIZE, 0, (LPARAM)&ideal);
  EXPECT_EQ(52, ideal.bottom);
  // The font handed over becomes the bar's.
  HFONT font = CreateFontA(12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  EXPECT_EQ(1, SendMessageA(bar, WM_SETFONT, (WPARAM)font, 0));
  EXPECT_EQ((LRESULT)font, SendMessageA(bar, WM_GETFONT, 0, 0));
}

}  // namespace
