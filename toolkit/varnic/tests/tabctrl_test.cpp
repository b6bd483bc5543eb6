// Tab control: the system control without a design, shape codes, the tab
// array and its messages, layout on every side with images turned for it,
// selection by mouse with its notifications, hot tabs and painting.
#include "control_util.h"
#include "tabctrl_internal.h"
#include <algorithm>
#include <climits>

namespace {

// Plain, distinct colours let a single pixel tell which cell was drawn. kBack equals the
// background colour that BodyDesign sets.
const COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kYellow = RGB(255, 255, 0),
               kBlue = RGB(0, 0, 255), kBack = RGB(1, 2, 3);

class TabTest : public ControlTest {
 protected:
  // Tests write their design keys before calling this. Later changes are handed over with
  // CWM_SETDESIGN. The id 7 comes back in the notices.
  HWND Create(DWORD style) {
    return jCreateTabCtrlWindowEx(0, WS_CHILD | WS_VISIBLE | style, 0, 0, 300, 200, parent_, 7,
                                  GetModuleHandleA(NULL), design_);
  }
  static TabCtrlState *State(HWND tab) { return (TabCtrlState *)GetPropA(tab, VRC_TABCTRL_PROP); }
  // Gives the control's answer: the index of the new tab, or -1 when the index is refused. An
  // image of -1 means no image.
  static LRESULT Insert(HWND tab, int index, const char *text, int image = -1) {
    TCITEMA item = {};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = (LPSTR)text;
    item.iImage = image;
    return SendMessageA(tab, TCM_INSERTITEMA, index, (LPARAM)&item);
  }
  // The rectangle starts at -9, so a message that copies nothing cannot be mistaken for a tab at
  // the origin.
  static RECT TabRect(HWND tab, int index) {
    RECT r = {-9, -9, -9, -9};
    SendMessageA(tab, TCM_GETITEMRECT, index, (LPARAM)&r);
    return r;
  }
  // Each shape code has its own picture of the tabs, addressed in the control's coordinates.
  // Reading it checks the drawing without a paint message.
  static COLORREF PicturePixel(HWND tab, int code, int x, int y) {
    return GetPixel(State(tab)->pictureDc[code], x, y);
  }
  // Tabs 40 long and 20 thick with body cells 10 x 20: the outer half of
  // each cell red (normal), green (selected) or yellow (hot), the inner blue.
  void BodyDesign(const TempDir &dir) {
    // The three cells lie side by side, 10 wide, so x / 10 gives the state: x = 25 falls in cell
    // 2, the hot one. The rows above 10 are the outer half.
    WriteBmpPixels(dir / "body.bmp", 30, 20, [](int x, int y) {
      const COLORREF outer[3] = {kRed, kGreen, kYellow};
      return y < 10 ? outer[x / 10] : kBlue;
    });
    // Joining an empty name leaves a separator at the end of the path, and @body.bmp is looked up
    // from there.
    SetDesignKey(design_, "\\TABCTRL_DESIGN", "REF_DIR", (dir / "").c_str());
    SetDesignKey(design_, "\\TABCTRL_DESIGN\\BACKGROUND", "COLOR", "1,2,3");
    const char *keys[][2] = {{"MIN_WIDTH", "40"},
                             {"MIN_HEIGHT", "20"},
                             {"BG_XSIZE", "10"},
                             {"BG_YSIZE", "20"},
                             {"BG_IMG", "@body.bmp"}};
    for (auto &k : keys) SetDesignKey(design_, "\\TABCTRL_DESIGN\\TAB", k[0], k[1]);
  }
  // The notices other than custom draw.
  static std::vector<UINT> Notices() {
    std::vector<UINT> codes;
    for (UINT code : Log().notices)
      if (code != (UINT)NM_CUSTOMDRAW) codes.push_back(code);
    return codes;
  }
  static void Click(HWND tab, int x, int y) {
    SendMessageA(tab, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageA(tab, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
};

TEST_F(TabTest, WithoutDesignTheSystemTabControlIsMade) {
  HWND tab =
      jCreateTabCtrlWindowEx(0, WS_CHILD, 0, 0, 100, 50, parent_, 7, GetModuleHandleA(NULL), NULL);
  ASSERT_NE(nullptr, tab);
  EXPECT_EQ("SysTabControl32", ClassOf(tab));
  EXPECT_EQ(nullptr, GetPropA(tab, VRC_TABCTRL_PROP));
}

TEST(TabShapeCode, NeighboursChooseThePicture) {
  // X stands for a missing neighbour at either end of the row and counts as a normal tab: X, S, H
  // gives 6 just as N, S, H does. The first thirteen cases reach each code from 0 to 12 once, the
  // other five repeat some of them with X.
  const int N = kTabNormal, S = kTabSelected, H = kTabHot, X = -1;
  struct Case {
    int prev, self, next, code;
  } cases[] = {
      {N, N, N, 0},  {S, N, N, 1}, {S, H, N, 2}, {S, N, H, 3}, {N, S, N, 4},  {H, S, N, 5},
      {N, S, H, 6},  {N, N, S, 7}, {H, N, S, 8}, {N, H, S, 9}, {H, N, N, 10}, {N, H, N, 11},
      {N, N, H, 12}, {X, N, X, 0}, {X, S, H, 6}, {H, S, X, 5}, {X, H, S, 9},  {S, N, X, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.prev * 100 + c.self * 10 + c.next);
    EXPECT_EQ(c.code, TabShapeCode(c.prev, c.self, c.next));
  }
}

TEST_F(TabTest, InsertingLaysOutAndSelectsNothing) {
  HWND tab = Create(0);
  ASSERT_NE(nullptr, State(tab));
  RECT r;
  // With no layout yet the result is 0, whereas a bad index after a layout gives 1 further down.
  // Deleting all tabs brings back the 0.
  EXPECT_EQ(0, SendMessageA(tab, TCM_GETITEMRECT, 0, (LPARAM)&r));  // before the first layout
  TCHITTESTINFO hit = {{5, 5}, 0};
  EXPECT_EQ(-1, SendMessageA(tab, TCM_HITTEST, 0, (LPARAM)&hit));
  EXPECT_EQ(0, Insert(tab, 0, "Jobs"));
  EXPECT_EQ(-1, SendMessageA(tab, TCM_GETCURSEL, 0, 0));
  // The result is -1 although the selection succeeds, because nothing was selected before. Success
  // shows only in the next TCM_GETCURSEL.
  EXPECT_EQ(-1, SendMessageA(tab, TCM_SETCURSEL, 0, 0));  // the previous selection
  EXPECT_EQ(0, SendMessageA(tab, TCM_GETCURSEL, 0, 0));
  struct Case {
    int index;
    // One tab exists at the start, so 5 and -1 are refused. Index 1 equals the count and appends,
    // 0 goes in front, and 3 appends again, which makes four tabs.
    LRESULT result;
  } inserts[] = {{5, -1}, {-1, -1}, {1, 1}, {0, 0}, {3, 3}};
  for (const Case &c : inserts) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(c.result, Insert(tab, c.index, "t"));
  }
  EXPECT_EQ(4, SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0));
  EXPECT_EQ(-1, SendMessageA(tab, TCM_GETCURSEL, 0, 0));  // an insertion forgets the selection
  // Index 4 is past the last tab and changes nothing, so selecting 3 next still reports -1 as the
  // previous selection. Selecting -1 clears it and reports 3.
  EXPECT_EQ(-1, SendMessageA(tab, TCM_SETCURSEL, 4, 0));
  EXPECT_EQ(-1, SendMessageA(tab, TCM_SETCURSEL, 3, 0));
  EXPECT_EQ(3, SendMessageA(tab, TCM_SETCURSEL, (WPARAM)-1, 0));
  EXPECT_EQ(1, SendMessageA(tab, TCM_GETITEMRECT, 9, (LPARAM)&r));  // bad index: 1, nothing copied
  EXPECT_EQ(1, SendMessageA(tab, TCM_DELETEITEM, 0, 0));
  // Three tabs are left after the first deletion, so 3 is now out of range.
  EXPECT_EQ(0, SendMessageA(tab, TCM_DELETEITEM, 3, 0));
  EXPECT_EQ(3, SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0));
  EXPECT_EQ(1, SendMessageA(tab, TCM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(0, SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0));
  EXPECT_EQ(0, SendMessageA(tab, TCM_GETITEMRECT, 0, (LPARAM)&r));
}

TEST_F(TabTest, ItemsAreCopiedInAndOutWithinTheBuffer) {
  HWND tab = Create(0);
  Insert(tab, 0, "First tab", 2);
  Insert(tab, 1, "\x83\x65\x83\x58\x83\x67");  // テスト
  TCITEMA set = {};
  // The image is not in the mask, so the 2 given at insertion has to survive this change. The loop
  // below checks that.
  set.mask = TCIF_TEXT | TCIF_PARAM;
  set.pszText = (LPSTR) "A much longer text";
  set.lParam = 42;
  EXPECT_EQ(1, SendMessageA(tab, TCM_SETITEMA, 0, (LPARAM)&set));
  // Index 2 equals the count. Setting an item does not append, and the count stays 2.
  EXPECT_EQ(0, SendMessageA(tab, TCM_SETITEMA, 2, (LPARAM)&set));
  EXPECT_EQ(2, SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0));
  struct Case {
    int index, size;
    // A size of 4 leaves three bytes for text. That is "A m" for tab 0, but only one whole
    // double-byte character for tab 1, as the third byte would be half of the next.
    const char *text;
  } cases[] = {{0, 64, "A much longer text"},
               {0, 4, "A m"},
               {1, 64, "\x83\x65\x83\x58\x83\x67"},
               {1, 4, "\x83\x65"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.index * 100 + c.size);
    char buffer[64];
    // The filler makes a missing terminator show up in the string comparison.
    memset(buffer, 'x', sizeof buffer);
    TCITEMA get = {};
    get.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
    get.pszText = buffer;
    get.cchTextMax = c.size;
    EXPECT_EQ(1, SendMessageA(tab, TCM_GETITEMA, c.index, (LPARAM)&get));
    EXPECT_STREQ(c.text, buffer);
    // Tab 1 was inserted without an image or a parameter, so it reports the defaults -1 and 0.
    EXPECT_EQ(c.index == 0 ? 2 : -1, get.iImage);
    EXPECT_EQ(c.index == 0 ? 42 : 0, get.lParam);
  }
  TCITEMA get = {};
  EXPECT_EQ(0, SendMessageA(tab, TCM_GETITEMA, 5, (LPARAM)&get));
  EXPECT_EQ(0, SendMessageA(tab, TCM_GETITEMA, 0, 0));
}

TEST_F(TabTest, TabsAreMeasuredPaddedAndPlacedSideBySide) {
  SetDesignKey(design_, "\\TABCTRL_DESIGN\\TAB", "LMARGIN", "5");
  SetDesignKey(design_, "\\TABCTRL_DESIGN\\TAB", "TMARGIN", "3");
  SetDesignKey(design_, "\\TABCTRL_DESIGN\\TAB", "TAB_LPAD", "6");
  SetDesignKey(design_, "\\TABCTRL_DESIGN\\TAB", "TAB_RPAD", "4");
  SetDesignKey(design_, "\\TABCTRL_DESIGN\\TAB", "TAB_TPAD", "2");
  HWND tab = Create(0);
  Insert(tab, 0, "Jobs");
  Insert(tab, 1, "Queue list");
  ASSERT_NE(0, SendMessageA(tab, WM_GETFONT, 0, 0));
  RECT jobs = TextBox(tab, "Jobs"), queue = TextBox(tab, "Queue list");
  // The tabs share one height: the top padding of 2 and the taller of the two text boxes.
  int height = 2 + (jobs.bottom > queue.bottom ? jobs.bottom : queue.bottom);
  RECT first = TabRect(tab, 0), second = TabRect(tab, 1);
  EXPECT_EQ(5, first.left);
  EXPECT_EQ(3, first.top);
  // The 10 is the left padding of 6 and the right padding of 4. The left margin of 5 comes once,
  // before the first tab; the second starts where the first ends.
  EXPECT_EQ(5 + jobs.right + 10, first.right);
  EXPECT_EQ(3 + height, first.bottom);
  EXPECT_EQ(first.right, second.left);
  EXPECT_EQ(first.right + queue.right + 10, second.right);
  RECT ideal;
  EXPECT_EQ(1, SendMessageA(tab, CWM_GETIDEALSIZE, 0, (LPARAM)&ideal));
  // second.right - 5 is the length of the tabs alone and the other 5 is the left margin. The
  // height likewise adds the top margin of 3.
  EXPECT_EQ(second.right - 5 + 5, ideal.right);
  EXPECT_EQ(height + 3, ideal.bottom);
  // A least length; setting one returns the previous.
  EXPECT_EQ(-1, SendMessageA(tab, TCM_SETMINTABWIDTH, 0, 200));
  EXPECT_EQ(200, TabRect(tab, 0).right - TabRect(tab, 0).left);
  EXPECT_EQ(200, SendMessageA(tab, TCM_SETMINTABWIDTH, 0, 0));
  // Padding: the horizontal value is also the icon-to-text gap.
  EXPECT_EQ(0, SendMessageA(tab, TCM_SETPADDING, 0, MAKELPARAM(7, 1)));
  // The 7 applies to both ends, 14 in all, and replaces the 6 and 4 from the design.
  EXPECT_EQ(jobs.right + 14, TabRect(tab, 0).right - TabRect(tab, 0).left);
  EXPECT_EQ(7, State(tab)->design.textOffset);
  // The position is read again because the new padding has moved the second tab.
  TCHITTESTINFO hit = {{TabRect(tab, 1).left + 1, TabRect(tab, 1).top + 1}, 0};
  EXPECT_EQ(1, SendMessageA(tab, TCM_HITTEST, 0, (LPARAM)&hit));
  EXPECT_EQ((UINT)TCHT_ONITEM, hit.flags);
  // Below the row of tabs but still inside the control, which is 200 high.
  hit.pt.y = 150;
  EXPECT_EQ(-1, SendMessageA(tab, TCM_HITTEST, 0, (LPARAM)&hit));
  EXPECT_EQ((UINT)TCHT_NOWHERE, hit.flags);
}

TEST_F(TabTest, MinWidthMakesShortTabsLonger) {
  SetDesignKey(design_, "\\TABCTRL_DESIGN\\TAB", "MIN_WIDTH", "80");
  HWND tab = Create(0);
  Insert(tab, 0, "a");
  EXPECT_EQ(80, TabRect(tab, 0).right - TabRect(tab, 0).left);
}

TEST_F(TabTest, TabImagesAreTurnedForEverySide) {
  TempDir dir;
  BodyDesign(dir);
  struct Case {
    DWORD style;
    RECT first;
    // The control is 300 x 200 and a tab 40 long and 20 thick, so a bottom tab starts at 200 - 20
    // = 180 and a right one at 300 - 20 = 280. Side tabs swap length and thickness. The outer half
    // is the one at the control's edge, so at the bottom y = 199 must be red and y = 180 blue.
    POINT outer, inner;  // a pixel of the tab's outer and inner half
  } cases[] = {
      {0, {0, 0, 40, 20}, {5, 0}, {5, 19}},
      {TCS_BOTTOM, {0, 180, 40, 200}, {5, 199}, {5, 180}},
      {TCS_VERTICAL | TCS_RIGHT, {280, 0, 300, 40}, {299, 5}, {280, 5}},
      {TCS_VERTICAL, {0, 0, 20, 40}, {0, 5}, {19, 5}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.style);
    HWND tab = Create(c.style);
    Insert(tab, 0, "");
    Insert(tab, 1, "");
    RECT r = TabRect(tab, 0);
    EXPECT_EQ(c.first.left, r.left);
    EXPECT_EQ(c.first.top, r.top);
    EXPECT_EQ(c.first.right, r.right);
    EXPECT_EQ(c.first.bottom, r.bottom);
    // Picture 0 is the one in which a tab and its neighbours are all normal.
    EXPECT_EQ(kRed, PicturePixel(tab, 0, c.outer.x, c.outer.y));
    EXPECT_EQ(kBlue, PicturePixel(tab, 0, c.inner.x, c.inner.y));
    // The selected tab's picture shows its selected cell.
    SendMessageA(tab, TCM_SETCURSEL, 0, 0);
    // The first tab has no neighbour before it and a normal one after it, which gives shape code
    // 4.
    EXPECT_EQ(kGreen,
              PicturePixel(tab, TabShapeCode(-1, kTabSelected, kTabNormal), c.outer.x, c.outer.y));
    DestroyWindow(tab);
  }
}

// The box of the pixels of a tab in picture 0 that differ from `back`, and
// the centre of those equal to `mark`.
struct Ink {
  // The right and bottom edges are exclusive, as in any RECT, so their differences are the size in
  // pixels.
  RECT box;
  double markX, markY;
};

Ink InkOf(HDC picture, const RECT &tab, COLORREF back, COLORREF mark) {
  // The box starts inside out, so the first differing pixel sets all four edges. If none differs,
  // left stays greater than right, which callers can test for.
  Ink ink = {{INT_MAX, INT_MAX, INT_MIN, INT_MIN}, 0, 0};
  int marks = 0;
  for (int y = tab.top; y < tab.bottom; ++y)
    for (int x = tab.left; x < tab.right; ++x) {
      COLORREF pixel = GetPixel(picture, x, y);
      if (pixel == back) continue;
      ink.box.left = std::min<LONG>(ink.box.left, x);
      ink.box.top = std::min<LONG>(ink.box.top, y);
      ink.box.right = std::max<LONG>(ink.box.right, x + 1);
      ink.box.bottom = std::max<LONG>(ink.box.bottom, y + 1);
      if (pixel == mark) {
        ink.markX += x;
        ink.markY += y;
        ++marks;
      }
    }
  // Without a marked pixel the centre stays at 0, 0 and no division by zero takes place.
  if (marks) {
    ink.markX /= marks;
    ink.markY /= marks;
  }
  return ink;
}

TEST_F(TabTest, SideTextsAreTurnedAndBottomTextsStayUpright) {
  // Black ground and white text keep the letters apart from both the background and the red icon
  // that InkOf looks for.
  SetDesignKey(design_, "\\TABCTRL_DESIGN\\BACKGROUND", "COLOR", "0,0,0");
  SetDesignKey(design_, "\\TABCTRL_DESIGN\\TAB", "TEXT_COLOR_NOR", "255,255,255");
  // The icon leads the text: where it lies shows the reading direction.
  struct Case {
    DWORD style;
    bool upright;
    int start;  // where the icon lies: 0 left, 1 top, 2 bottom
  } cases[] = {{0, true, 0},
               {TCS_BOTTOM, true, 0},
               {TCS_VERTICAL | TCS_RIGHT, false, 1},
               {TCS_VERTICAL, false, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.style);
    HWND tab = Create(c.style);
    HIMAGELIST icons = ImageList_Create(8, 8, ILC_COLOR24, 1, 0);
    HBITMAP bitmap = MakeBitmap(8, 8, [](HDC dc) {
      RECT all = {0, 0, 8, 8};
      FillColor(dc, &all, kRed);
    });
    // ImageList_Add copies the pixels, so the bitmap can be deleted at once.
    ImageList_Add(icons, bitmap, NULL);
    DeleteObject(bitmap);
    SendMessageA(tab, TCM_SETIMAGELIST, 0, (LPARAM)icons);
    // Eight wide letters make the text clearly longer than it is high, so the shape of the ink box
    // tells whether it was turned.
    Insert(tab, 0, "MMMMMMMM", 0);
    RECT r = TabRect(tab, 0);
    Ink ink = InkOf(State(tab)->pictureDc[0], r, RGB(0, 0, 0), kRed);
    // Fails when nothing was drawn, before the inverted box could give meaningless sizes.
    ASSERT_LT(ink.box.left, ink.box.right);
    int wide = ink.box.right - ink.box.left, tall = ink.box.bottom - ink.box.top;
    EXPECT_EQ(c.upright, wide > tall);
    double midX = (r.left + r.right) / 2.0, midY = (r.top + r.bottom) / 2.0;
    if (c.start == 0) {
      EXPECT_LT(ink.markX, midX);
    } else {
      // One comparison serves both sides: start 1 requires the icon in the upper half, start 2 in
      // the lower. Right-hand tabs therefore read downwards and left-hand tabs upwards.
      EXPECT_EQ(c.start == 1, ink.markY < midY);
    }
    DestroyWindow(tab);
  }
}

TEST_F(TabTest, WithoutBodyCellsOnlyTheCapsShow) {
  TempDir dir;
  BodyDesign(dir);
  // Overrides the 10 from BodyDesign, so no body cell is drawn while the tab sizes stay 40 x 20.
  SetDesignKey(design_, "\\TABCTRL_DESIGN\\TAB", "BG_XSIZE", "0");
  // With cells 5 wide the picture holds six caps: the first three are yellow and the last three
  // green.
  WriteBmpPixels(dir / "caps.bmp", 30, 20, [](int x, int) { return x < 15 ? kYellow : kGreen; });
  SetDesignKey(design_, "\\TABCTRL_DESIGN\\TAB", "TERM_XSIZE", "5");
  SetDesignKey(design_, "\\TABCTRL_DESIGN\\TAB", "TERM_YSIZE", "20");
  SetDesignKey(design_, "\\TABCTRL_DESIGN\\TAB", "TERM_IMG", "@caps.bmp");
  HWND tab = Create(0);
  Insert(tab, 0, "");
  Insert(tab, 1, "");
  struct Case {
    int x;
    // The two tabs span 0 to 79. The left cap fills 0 to 4 and the right cap 75 to 79. At 40,
    // where the tabs meet, only background shows, so normal neighbours have no cap between them.
    COLORREF color;
  } cases[] = {{0, kYellow}, {4, kYellow}, {5, kBack},  {40, kBack},
               {74, kBack},  {75, kGreen}, {79, kGreen}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(c.color, PicturePixel(tab, 0, c.x, 10));
  }
}

TEST_F(TabTest, ClicksSelectAndAskTheParent) {
  HWND tab = Create(0);
  Insert(tab, 0, "one");
  Insert(tab, 1, "two");
  Insert(tab, 2, "three");
  // Measured at each call, so the clicks do not depend on how wide the font makes the tabs.
  auto at = [&](int index) { return TabRect(tab, index).left + 2; };
  // With no selection to leave, the parent is not asked first, and TCN_SELCHANGE is the only
  // notice.
  Click(tab, at(1), 5);  // nothing selected: only the change
  ASSERT_EQ(1u, Notices().size());
  EXPECT_EQ((UINT)TCN_SELCHANGE, Notices()[0]);
  EXPECT_EQ(1, SendMessageA(tab, TCM_GETCURSEL, 0, 0));
  Log().notices.clear();
  Click(tab, at(1), 5);  // the selected tab: nothing
  EXPECT_TRUE(Notices().empty());
  struct Case {
    LRESULT answer;
    // The cases build on each other, starting from tab 1. Answer 1 refuses the move to tab 2.
    // Answer 2 does not refuse, so only the exact value 1 does, and tab 2 is selected. Answer 0
    // then lets tab 0 take over.
    int target, selected;
  } cases[] = {{1, 2, 1}, {2, 2, 2}, {0, 0, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answer);
    Log().notices.clear();
    Log().answer = [&](NMHDR *h) -> LRESULT {
      return h->code == (UINT)TCN_SELCHANGING ? c.answer : 0;
    };
    Click(tab, at(c.target), 5);
    EXPECT_EQ(c.selected, SendMessageA(tab, TCM_GETCURSEL, 0, 0));
    std::vector<UINT> codes = Notices();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ((UINT)TCN_SELCHANGING, codes[0]);
    // A refused change ends after the question; an accepted one is followed by a second notice.
    EXPECT_EQ(c.answer == 1 ? 1u : 2u, codes.size());
  }
}

TEST_F(TabTest, OnlyTabsOtherThanTheSelectedOneTurnHot) {
  HWND tab = Create(0);
  Insert(tab, 0, "one");
  Insert(tab, 1, "two");
  SendMessageA(tab, TCM_SETCURSEL, 0, 0);
  struct Case {
    // Tab 0 is selected and does not turn hot. Tab 1 does, and the last point lies below the tabs,
    // so the hot tab is given up again.
    int x, y, hot;
  } cases[] = {{TabRect(tab, 0).left + 2, 5, -1}, {TabRect(tab, 1).left + 2, 5, 1}, {5, 150, -1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.x * 1000 + c.y);
    Log().draws.clear();
    SendMessageA(tab, WM_MOUSEMOVE, 0, MAKELPARAM(c.x, c.y));
    EXPECT_EQ(c.hot, State(tab)->hot);
    // The mouse is captured just while a tab is hot, so the control still gets the move that
    // leaves it and can clear the state.
    EXPECT_EQ(c.hot != -1, GetCapture() == tab);
    // A new hot tab is redrawn at once from its hot picture.
    bool hotDrawn = false;
    // Other tabs may be redrawn by the same move, so the hot one is searched for in the whole log.
    for (const NMCUSTOMDRAW &d : Log().draws)
      hotDrawn |= (int)d.dwItemSpec == c.hot && d.uItemState == CDIS_HOT;
    EXPECT_EQ(c.hot != -1, hotDrawn);
  }
}

TEST_F(TabTest, PaintingCopiesPicturesAndSendsNotices) {
  HWND tab = Create(TCS_TOOLTIPS);
  Insert(tab, 0, "one");
  Insert(tab, 1, "two");
  SendMessageA(tab, TCM_SETCURSEL, 1, 0);
  HWND tooltip = (HWND)SendMessageA(tab, TCM_GETTOOLTIPS, 0, 0);
  ASSERT_NE(nullptr, tooltip);
  // The tooltip holds one tool for each tab.
  EXPECT_EQ(2, SendMessageA(tooltip, TTM_GETTOOLCOUNT, 0, 0));
  // A child of a hidden window gets no paint message. The log is cleared after showing, so only
  // the painting forced below is counted.
  ShowWindow(parent_, SW_SHOW);
  Log().Clear();
  InvalidateRect(tab, NULL, TRUE);
  // Paints before it returns, so the log is complete on the next line.
  UpdateWindow(tab);
  std::vector<NMCUSTOMDRAW> &draws = Log().draws;
  // One notice for the control comes first, then one for each tab in index order. Both kinds are
  // post-paint stages, and the item state tells the selected tab from the normal one.
  ASSERT_EQ(3u, draws.size());
  EXPECT_EQ((DWORD)CDDS_POSTPAINT, draws[0].dwDrawStage);
  EXPECT_EQ((DWORD)CDDS_ITEMPOSTPAINT, draws[1].dwDrawStage);
  EXPECT_EQ(0u, draws[1].dwItemSpec);
  EXPECT_EQ((UINT)CDIS_DEFAULT, draws[1].uItemState);
  EXPECT_EQ(1u, draws[2].dwItemSpec);
  EXPECT_EQ((UINT)CDIS_SELECTED, draws[2].uItemState);
  EXPECT_EQ(7u, draws[2].hdr.idFrom);
}

TEST_F(TabTest, ImageListsAndDesignBelongToTheControl) {
  HWND tab = Create(0);
  HIMAGELIST icons = ImageList_Create(16, 16, ILC_COLOR24, 1, 0);
  HIMAGELIST other = ImageList_Create(16, 16, ILC_COLOR24, 1, 0);
  EXPECT_EQ(0, SendMessageA(tab, TCM_SETIMAGELIST, 0, (LPARAM)icons));
  EXPECT_EQ((LRESULT)icons, SendMessageA(tab, TCM_GETIMAGELIST, 0, 0));
  // The result is 0 although list 0 is already set: each index has its own list, and what comes
  // back is the earlier list of that index.
  EXPECT_EQ(0, SendMessageA(tab, TCM_SETIMAGELIST, 1, (LPARAM)other));
  EXPECT_EQ(0, SendMessageA(tab, TCM_SETIMAGELIST, 2, 0));
  EXPECT_EQ(0, SendMessageA(tab, TCM_SETEXTENDEDSTYLE, 0, WS_EX_TOOLWINDOW));
  EXPECT_EQ(WS_EX_TOOLWINDOW, SendMessageA(tab, TCM_GETEXTENDEDSTYLE, 0, 0));
  // Written while the control already exists, so the new colour can reach its state only through
  // the message that follows.
  SetDesignKey(design_, "\\TABCTRL_DESIGN\\TAB", "TEXT_COLOR_SEL", "9,8,7");
  EXPECT_EQ(1, SendMessageA(tab, CWM_SETDESIGN, 0, (LPARAM)design_));
  EXPECT_EQ(RGB(9, 8, 7), State(tab)->design.textColor[kTabSelected]);
  // A second store receives the control's design. It is cleared first, so the key found below can
  // only come from CWM_GETDESIGN, and cleared again afterwards to leave nothing for later tests.
  HREGS out = jRegsOpen("@vtest_controls_out");
  jRegsClear(out);
  EXPECT_EQ(1, SendMessageA(tab, CWM_GETDESIGN, 0, (LPARAM)out));
  char value[REGS_VALUE_BUFFER] = "";
  jRegsOpenDirectory(out, "\\TABCTRL_DESIGN\\TAB");
  EXPECT_EQ(1, jRegsGetKey(out, "TEXT_COLOR_SEL", value));
  jRegsClear(out);
  jRegsClose(out);
}

}  // namespace
