// Owner-drawn menus with icons: which items are taken over, icons cut from
// a strip with a transparent key colour, measuring and drawing.
#include <gtest/gtest.h>
#include <algorithm>
#include "base.h"
#include "test_util.h"

namespace {

// kMagenta fills the strip's background and has to vanish when an icon is drawn. kBlue is the part
// that stays, and the tests recognise an icon by exact matches of this colour.
const COLORREF kMagenta = RGB(255, 0, 255), kBlue = RGB(0, 0, 255);

// A window whose menu bar has two pop-ups of three commands and a
// separator each; the second pop-up's last command is checked.
class MenuWindow {
 public:
  // The ids are 100 * (p + 1) + n, so the first pop-up holds 101 to 103 and the second 201 to 203.
  // The separators have id 0, and the tests address items by these numbers.
  MenuWindow() {
    HMENU bar = CreateMenu();
    for (int p = 0; p < 2; ++p) {
      HMENU popup = CreatePopupMenu();
      AppendMenuA(popup, MF_STRING, 100 * (p + 1) + 1, p == 0 ? "Open\tCtrl+O" : "Cut");
      AppendMenuA(popup, MF_STRING, 100 * (p + 1) + 2, "Two");
      AppendMenuA(popup, MF_SEPARATOR, 0, NULL);
      AppendMenuA(popup, MF_STRING | (p == 1 ? MF_CHECKED : 0), 100 * (p + 1) + 3, "Three");
      AppendMenuA(bar, MF_POPUP, (UINT_PTR)popup, p == 0 ? "File" : "Edit");
    }
    // The bar becomes the window's own menu, so DestroyWindow also destroys it together with its
    // pop-ups. A test that wants to keep the menu has to detach it first.
    hwnd_ = CreateWindowExA(0, "STATIC", "menu", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, NULL, bar, NULL, NULL);
  }
  ~MenuWindow() { DestroyWindow(hwnd_); }
  HWND hwnd() const { return hwnd_; }

 private:
  HWND hwnd_;
};

// A strip of two 16 x 16 cells: a blue square on magenta in each, the
// second cell's square smaller.
HBITMAP Strip() {
  // The corners given to jRectangle are inclusive: 4 to 11 makes a square of 8 x 8 pixels, and 6
  // to 9 one of 4 x 4, the 16 blue pixels that the icon test counts.
  Canvas c(32, 16);
  jRectangle(c.dc(), 0, 0, 31, 15, kMagenta, kMagenta, BS_SOLID);
  jRectangle(c.dc(), 4, 4, 11, 11, kBlue, kBlue, BS_SOLID);
  jRectangle(c.dc(), 16 + 6, 6, 16 + 9, 9, kBlue, kBlue, BS_SOLID);
  HDC screen = GetDC(NULL);
  // The copy is made compatible with the screen because a new memory DC holds a monochrome bitmap,
  // and a bitmap compatible with that would lose the colours.
  HBITMAP copy = CreateCompatibleBitmap(screen, 32, 16);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, copy);
  BitBlt(dc, 0, 0, 32, 16, c.dc(), 0, 0, SRCCOPY);
  // The bitmap has to leave the DC before it is returned, since a bitmap can be selected into only
  // one DC at a time. The caller owns it and deletes it with DeleteObject.
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(NULL, screen);
  return copy;
}

// Looks the item up by position (the TRUE argument), as both separators share id 0. If the call
// fails, the zeroed fType is returned, which reads as not owner-drawn.
UINT TypeOf(HMENU menu, int position) {
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE;
  GetMenuItemInfoA(menu, (UINT)position, TRUE, &info);
  return info.fType;
}

TEST(MenuIcons, CommandItemsBecomeOwnerDrawn) {
  MenuWindow w;
  MenuIconContext *ctx = jMenuInit(w.hwnd());
  ASSERT_NE(ctx, nullptr);
  // Two bar entries plus two pop-ups of four positions each: 2 + 2 * 4 = 10. Separators and bar
  // entries get records too.
  EXPECT_EQ(ctx->itemCount, 10);
  EXPECT_EQ(ctx->iconWidth, 16);
  EXPECT_EQ(ctx->iconHeight, 15);
  EXPECT_EQ(ctx->itemHeight, 18);
  HMENU bar = GetMenu(w.hwnd());
  for (int p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    EXPECT_FALSE(TypeOf(bar, p) & MFT_OWNERDRAW) << "bar entries stay system-drawn";
    HMENU popup = GetSubMenu(bar, p);
    // Position 2 is the separator, which stays system-drawn.
    const bool expected[] = {true, true, false, true};
    for (int i = 0; i < 4; ++i) EXPECT_EQ((TypeOf(popup, i) & MFT_OWNERDRAW) != 0, expected[i]) << i;
  }
  // Records in scan order: bar entry, then its pop-up's positions.
  EXPECT_STREQ(ctx->items[0].text, "File");
  // File is record 0 and its four positions are 1 to 4. Edit is 5 and its positions are 6 to 9,
  // which is why id 203 is found at items[9] below.
  EXPECT_STREQ(ctx->items[1].text, "Open\tCtrl+O");
  EXPECT_EQ(ctx->items[1].info.wID, 101u);
  EXPECT_TRUE(ctx->items[1].info.fType & MFT_OWNERDRAW);
  EXPECT_EQ(ctx->items[3].info.wID, 0u);
  EXPECT_EQ(jMenuFindInfo(ctx, 203), &ctx->items[9]);
  EXPECT_EQ(jMenuFindInfo(ctx, 999), nullptr);
  EXPECT_EQ(jMenuFindInfo(nullptr, 203), nullptr);
  // Everything read through ctx has to come before this call, which ends the context.
  EXPECT_EQ(jMenuEnd(ctx), 1);
  EXPECT_EQ(jMenuEnd(nullptr), 0);
  EXPECT_EQ(jMenuInit(NULL), nullptr);
}

TEST(MenuIcons, NestedPopupBelowTheBarIsOwnerDrawn) {
  MenuWindow w;
  // The nested pop-up is attached before jMenuInit so that its scan meets it.
  HMENU popup = GetSubMenu(GetMenu(w.hwnd()), 0), nested = CreatePopupMenu();
  AppendMenuA(nested, MF_STRING, 150, "Inner");
  AppendMenuA(popup, MF_POPUP, (UINT_PTR)nested, "More");
  MenuIconContext *ctx = jMenuInit(w.hwnd());
  ASSERT_NE(ctx, nullptr);
  // The 10 records of the plain menu, plus "More" and "Inner".
  EXPECT_EQ(ctx->itemCount, 12);
  // "More" follows the four original entries, so it is at position 4. It opens a pop-up just as
  // File does, but below the bar such an entry is taken over.
  EXPECT_TRUE(TypeOf(popup, 4) & MFT_OWNERDRAW);
  EXPECT_TRUE(TypeOf(nested, 0) & MFT_OWNERDRAW);
  jMenuEnd(ctx);
}

TEST(MenuIcons, IconKeyColourIsTransparent) {
  HBITMAP strip = Strip();
  // The 16 is the x offset in the strip, so this cuts the second cell. The count of 16 blue pixels
  // below confirms it, as the first cell would give 64.
  HICON icon = jMenuBmptoIcon(NULL, strip, 16, 0);
  ASSERT_NE(icon, nullptr);
  ICONINFO info;
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP bm;
  GetObject(info.hbmMask, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 16);
  // Draw the icon over red: magenta shows red, the square stays blue.
  Canvas c(16, 16);
  // Red occurs nowhere in the strip, so a red pixel after drawing means that the icon let the
  // background through.
  jRectangle(c.dc(), 0, 0, 15, 15, RGB(255, 0, 0), RGB(255, 0, 0), BS_SOLID);
  DrawIconEx(c.dc(), 0, 0, icon, 16, 16, 0, NULL, DI_NORMAL);
  EXPECT_EQ(c.at(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(c.at(15, 15), RGB(255, 0, 0));
  EXPECT_EQ(c.at(7, 7), kBlue);
  EXPECT_EQ(c.Count(kBlue), 16);
  EXPECT_EQ(c.Count(kMagenta), 0);
  // GetIconInfo creates both bitmaps for the caller, so they are deleted here apart from the icon.
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);
  DestroyIcon(icon);
  DeleteObject(strip);
}

// Gives each test a new window and context with icons set on 101, unchecked at init, and 203,
// checked at init. The context is ended in TearDown, before the member w_ destroys its window.
class MenuDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx_ = jMenuInit(w_.hwnd());
    ASSERT_NE(ctx_, nullptr);
    strip_ = Strip();
    ASSERT_EQ(jMenuSetIcon(ctx_, 101, strip_, 0), 1);
    ASSERT_EQ(jMenuSetIcon(ctx_, 203, strip_, 0), 1);
  }
  // Also runs when an assertion in SetUp has failed. The members start as null for that case, and
  // jMenuEnd accepts a null context.
  void TearDown() override {
    jMenuEnd(ctx_);
    DeleteObject(strip_);
  }
  // Draws item `id` into a fresh 200 x 18 canvas.
  int Draw(UINT id, UINT state, Canvas *c) {
    DRAWITEMSTRUCT d = {};
    d.CtlType = ODT_MENU;
    d.itemID = id;
    d.itemState = state;
    d.hDC = c->dc();
    d.rcItem = {0, 0, 200, 18};
    // White is what Ink counts as empty, so the text background must not differ from it.
    SetBkColor(c->dc(), RGB(255, 255, 255));
    return jMenuDrawItem(ctx_, &d);
  }
  // Counts the pixels in columns x0 up to but not including x1 that are neither white nor icon
  // blue, which leaves the text.
  static int Ink(const Canvas &c, int x0, int x1) {
    int n = 0;
    for (int y = 0; y < 18; ++y)
      for (int x = x0; x < x1; ++x) n += c.at(x, y) != RGB(255, 255, 255) && c.at(x, y) != kBlue;
    return n;
  }
  MenuWindow w_;
  MenuIconContext *ctx_ = nullptr;
  HBITMAP strip_ = NULL;
};

TEST_F(MenuDrawing, IconTextAndShortcut) {
  Canvas c(200, 18);
  EXPECT_EQ(Draw(101, 0, &c), 1);
  // The icon starts at (3, 1), so its pixel (7, 7), blue in both cells, lands on (10, 8).
  EXPECT_EQ(c.at(3 + 7, 1 + 7), kBlue) << "icon at (left + 3, top + 1)";
  EXPECT_EQ(c.at(3, 1), RGB(255, 255, 255)) << "its key colour is transparent";
  EXPECT_GT(Ink(c, 25, 100), 0) << "Open after the icon";
  EXPECT_GT(Ink(c, 170, 185), 0) << "Ctrl+O at the right edge";
  EXPECT_EQ(Ink(c, 185, 200), 0) << "the text ends an icon width before the right";
  int gap = 0, widest = 0;
  // Finds the widest run of columns without ink. An inked column resets gap to 0 and an empty one
  // adds 1, so ink, empty, empty, ink gives 0, 1, 2, 0 and a widest of 2. Stopping at 185 keeps
  // the empty right margin out of the result.
  for (int x = 25; x < 185; ++x) widest = std::max(widest, gap = Ink(c, x, x + 1) ? 0 : gap + 1);
  EXPECT_GT(widest, 30) << "the two parts stand apart";

  Canvas s(200, 18);
  Draw(101, ODS_SELECTED, &s);
  // With left at 0 this is 16 + 5 = 21, the first highlighted column; column 20 is still outside.
  EXPECT_EQ(s.at(21, 9), GetSysColor(COLOR_HIGHLIGHT)) << "highlight from left + icon width + 5";
  EXPECT_NE(s.at(20, 9), GetSysColor(COLOR_HIGHLIGHT));
}

TEST_F(MenuDrawing, CheckedAtInitShowsItsIconOnlyWhileChecked) {
  Canvas checked(200, 18), unchecked(200, 18);
  // For an item checked at init the icon stands in for the check mark, whereas 101 above shows its
  // icon with state 0.
  Draw(203, ODS_CHECKED, &checked);
  Draw(203, 0, &unchecked);
  EXPECT_EQ(checked.at(10, 8), kBlue);
  EXPECT_EQ(unchecked.Count(kBlue), 0);
}

TEST_F(MenuDrawing, MeasureAndRefusals) {
  MEASUREITEMSTRUCT m = {};
  m.CtlType = ODT_MENU;
  m.itemID = 101;
  EXPECT_EQ(jMenuMeasureItem(ctx_, w_.hwnd(), &m), 1);
  EXPECT_EQ(m.itemHeight, 18u);
  // More than two icon widths plus 20 pixels, so the text has to be part of the width.
  EXPECT_GT(m.itemWidth, 32u + 20);
  m.itemID = 0;
  EXPECT_EQ(jMenuMeasureItem(ctx_, w_.hwnd(), &m), 1);
  // A separator gets half the normal height of 18.
  EXPECT_EQ(m.itemHeight, 9u);
  EXPECT_EQ(m.itemWidth, 0u);
  m.itemID = 999;
  EXPECT_EQ(jMenuMeasureItem(ctx_, w_.hwnd(), &m), 1);
  // The struct is reused, so the 18 must have been written anew over the separator's 9. An unknown
  // id is still answered, but with no width.
  EXPECT_EQ(m.itemHeight, 18u);
  EXPECT_EQ(m.itemWidth, 0u);
  m.CtlType = ODT_BUTTON;
  EXPECT_EQ(jMenuMeasureItem(ctx_, w_.hwnd(), &m), 0);
  EXPECT_EQ(jMenuMeasureItem(nullptr, w_.hwnd(), &m), 0);

  Canvas c(200, 18);
  // Id 0 counts as a separator and is accepted, while the unknown id 999 is refused.
  EXPECT_EQ(Draw(0, 0, &c), 1);
  EXPECT_EQ(Draw(999, 0, &c), 0);
  EXPECT_EQ(jMenuDrawItem(nullptr, nullptr), 0);
  EXPECT_EQ(jMenuSetIcon(ctx_, 999, strip_, 1), 0);
  EXPECT_EQ(jMenuFindInfo(ctx_, 999), nullptr);
  EXPECT_EQ(jMenuSetIcon(nullptr, 101, strip_, 1), 0);
  EXPECT_EQ(jMenuSetIcon(ctx_, 101, strip_, 1), 1) << "a second icon replaces the first";
}

}  // namespace

namespace {

// A window that hands its menu's measure and draw messages to the context,
// as the suite's programs do, and notes the ids it was asked about.
struct Forwarding {
  // Null until jMenuInit has returned. Messages that arrive earlier are refused with 0 and go on
  // to DefWindowProcA.
  MenuIconContext *ctx = nullptr;
  std::vector<UINT> measured, drawn;
};
Forwarding gForwarding;

LRESULT CALLBACK ForwardingProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MEASUREITEM) {
    // The id is noted before the context is asked, so refused items are recorded as well.
    gForwarding.measured.push_back(((MEASUREITEMSTRUCT *)lParam)->itemID);
    if (jMenuMeasureItem(gForwarding.ctx, w, (MEASUREITEMSTRUCT *)lParam)) return TRUE;
  }
  if (message == WM_DRAWITEM) {
    gForwarding.drawn.push_back(((DRAWITEMSTRUCT *)lParam)->itemID);
    if (jMenuDrawItem(gForwarding.ctx, (DRAWITEMSTRUCT *)lParam)) return TRUE;
  }
  return DefWindowProcA(w, message, wParam, lParam);
}

TEST(MenuIcons, OpenPopupIsMeasuredAndDrawnThroughTheContext) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = ForwardingProc;
  wc.lpszClassName = "BaseMenuForwarding";
  RegisterClassA(&wc);
  MenuWindow source;  // lends its menu
  HMENU bar = GetMenu(source.hwnd());
  // Detaches the bar, so that the destructor of source does not destroy a menu that now belongs to
  // w.
  SetMenu(source.hwnd(), NULL);
  HWND w = CreateWindowExA(0, "BaseMenuForwarding", "m", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, NULL, bar,
                           NULL, NULL);
  ASSERT_NE(w, nullptr);
  gForwarding = Forwarding();
  gForwarding.ctx = jMenuInit(w);
  ASSERT_NE(gForwarding.ctx, nullptr);
  HBITMAP strip = Strip();
  jMenuSetIcon(gForwarding.ctx, 101, strip, 0);
  // The popup closes itself from a timer once it has been shown.
  UINT_PTR timer = SetTimer(NULL, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
    // The timer has no window; the menu's own message loop dispatches it, so this runs inside
    // TrackPopupMenu. Killing it first makes it fire once.
    KillTimer(NULL, id);
    EndMenu();
  });
  TrackPopupMenu(GetSubMenu(bar, 0), TPM_RETURNCMD, 10, 10, 0, w, NULL);
  // Covers the case that the menu returned before the timer fired.
  KillTimer(NULL, timer);
  for (UINT id : {101u, 102u, 103u})
    EXPECT_NE(std::find(gForwarding.measured.begin(), gForwarding.measured.end(), id), gForwarding.measured.end())
        << id;
  EXPECT_EQ(std::find(gForwarding.measured.begin(), gForwarding.measured.end(), 0u), gForwarding.measured.end())
      << "the separator stays system-drawn";
  EXPECT_NE(std::find(gForwarding.drawn.begin(), gForwarding.drawn.end(), 101u), gForwarding.drawn.end());
  jMenuEnd(gForwarding.ctx);
  // Drops the ended context before DestroyWindow, which still sends messages to ForwardingProc.
  gForwarding = Forwarding();
  DestroyWindow(w);
  DeleteObject(strip);
}

}  // namespace
