// Menu bar: the item table and owner-drawn items, layout and painting,
// popups opened by mnemonic, keys and idle arrows, the Alt key through the
// keyboard hook, and the CWM_* messages.
#include "test_util.h"
#include "menubar_internal.h"
#include <algorithm>
#include <functional>
#include <vector>
#include "window_layer.h"

namespace {

const char kParentClass[] = "VarnicTestMenuParent";
std::vector<UINT> gCommands;  // WM_COMMAND ids the parent received

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A zero lParam marks a command from a menu or an accelerator. Control notifications carry the
  // control's window handle there and are left out.
  if (message == WM_COMMAND && lParam == 0) gCommands.push_back(LOWORD(wParam));
  return DefWindowProcA(window, message, wParam, lParam);
}

// Runs inside the popup's menu loop, once per timer tick, until it returns true.
std::function<bool(void)> gInMenu;
// The timer belongs to no window, so whichever message loop is running on the thread calls this,
// including the modal loop of an open popup. That lets a test act while its own SendMessageA is
// still blocked. An empty gInMenu counts as finished, so a leftover timer stops itself.
void CALLBACK InMenuTick(HWND, UINT, UINT_PTR timer, DWORD) {
  if (!gInMenu || gInMenu()) {
    KillTimer(NULL, timer);
    // Cleared once the callback is done, because the tests' lambdas refer to locals that end with
    // the test body.
    gInMenu = nullptr;
  }
}

// The next popup records the item it belongs to and closes at once.
UINT_PTR CloseNextPopup(const MenubarState *s, int *openSeen) {
  *openSeen = -2;
  // Both pointers are captured by value, so the state and the caller's int must outlive the timer.
  gInMenu = [s, openSeen]() {
    *openSeen = s->open;
    EndMenu();
    return true;
  };
  // The id goes back to the caller so that it can kill the timer when no popup is expected to
  // open.
  return SetTimer(NULL, 0, 20, InMenuTick);
}

// Each test gets a fresh hidden parent and a four-item menu, and makes its own bar. TearDown then
// compares the live block count with the one taken in SetUp, so anything a test allocates must be
// released by the end of TearDown at the latest.
class MenubarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowClassInfo parent;
    parent.name = kParentClass;
    parent.proc = ParentProc;
    parent.style = 0;
    parent.noCursor = true;
    WindowRegisterClass(GetModuleHandleA(NULL), parent);
    // Taken after the class registration and before the first window, so the final comparison
    // covers only what the windows, the bar and the designs allocate.
    live_ = LiveMemBlocks();
    gCommands.clear();
    parent_ = CreateWindowExA(0, kParentClass, "parent", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                              NULL, NULL, GetModuleHandleA(NULL), NULL);
    ASSERT_NE(nullptr, parent_);
    menu_ = CreateMenu();
    HMENU file = CreatePopupMenu();
    // The tab splits the label from the accelerator text, which the drawing test expects at the
    // right end of the item.
    AppendMenuA(file, MF_STRING, 101, "&Open\tCtrl+O");
    AppendMenuA(file, MF_SEPARATOR, 0, NULL);
    AppendMenuA(file, MF_STRING | MF_GRAYED, 102, "E&xit");
    HMENU edit = CreatePopupMenu();
    AppendMenuA(edit, MF_STRING, 201, "&Undo");
    HMENU view = CreatePopupMenu();
    AppendMenuA(view, MF_STRING, 301, "&Zoom");
    // MF_POPUP hands the submenu to menu_, so the single DestroyMenu in TearDown frees all three
    // popups too.
    AppendMenuA(menu_, MF_POPUP, (UINT_PTR)file, "&File");
    AppendMenuA(menu_, MF_POPUP, (UINT_PTR)edit, "&Edit");
    AppendMenuA(menu_, MF_POPUP, (UINT_PTR)view, "&View");
    // The edge case of the table: no popup, no text and so no mnemonic.
    AppendMenuA(menu_, MF_STRING, 400, "");
  }
  void TearDown() override {
    // A test that stopped early may leave a timer running. Without its callback, the next tick
    // only kills the timer and does not touch locals that are gone.
    gInMenu = nullptr;
    DestroyWindow(parent_);  // destroys the bar
    // The menu was never attached with SetMenu, so destroying the parent does not free it.
    DestroyMenu(menu_);
    Pump();
    // Must come before the block count, or an open design would be counted as left behind.
    if (design_) jRegsClose(design_);
    EXPECT_EQ(live_, LiveMemBlocks()) << "blocks left behind";
  }
  HWND CreateBar(HREGS design) {
    HWND bar = jCreateMenubar(0, parent_, 77, GetModuleHandleA(NULL), design);
    if (bar) {
      // Sets the bar's visible style, but nothing reaches the screen until a test shows the
      // parent.
      SetWindowPos(bar, NULL, 0, 0, 400, 24, SWP_NOZORDER | SWP_SHOWWINDOW);
    }
    return bar;
  }
  HWND CreateBarWithMenu() {
    HWND bar = CreateBar(NULL);
    SendMessageA(bar, CWM_SETMENU, (WPARAM)menu_, 0);
    return bar;
  }
  static MenubarState *State(HWND bar) { return (MenubarState *)GetPropA(bar, VRC_MENUBAR_PROP); }
  // An edit field whose focus the bar took, as after Alt: item 0 is hot.
  HWND FocusBarFromEdit(HWND bar) {
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 40, 100, 20, parent_,
                                NULL, NULL, NULL);
    ShowWindow(parent_, SW_SHOW);
    SetFocus(edit);
    SetFocus(bar);
    // Written by hand because the focus was moved directly here, not by the Alt key. Escape or a
    // chosen command later returns the focus to this window.
    State(bar)->focusRestore = edit;
    SendMessageA(bar, WM_SYSKEYUP, VK_MENU, 0);
    return edit;
  }
  static UINT ItemType(HMENU menu, int index) {
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    // TRUE makes index a position. The separator and the top-level popups have no useful command
    // id to look them up by.
    GetMenuItemInfoA(menu, index, TRUE, &info);
    return info.fType;
  }
  HWND parent_ = NULL;
  HMENU menu_ = NULL;
  HREGS design_ = NULL;
  DWORD live_ = 0;
};

TEST_F(MenubarTest, CreatesAHiddenChildWithDefaults) {
  // Calls jCreateMenubar directly because CreateBar also shows the window, and the style check
  // below needs it as it was created.
  HWND bar = jCreateMenubar(0, parent_, 77, GetModuleHandleA(NULL), NULL);
  ASSERT_NE(nullptr, bar);
  char name[64] = "";
  GetClassNameA(bar, name, sizeof name);
  EXPECT_STREQ(VRC_MENUBAR_CLASS, name);
  // Masking with both bits and comparing with WS_CHILD alone proves two things at once: the bar is
  // a child and it is not visible.
  EXPECT_EQ((LONG_PTR)WS_CHILD, GetWindowLongPtrA(bar, GWL_STYLE) & (WS_CHILD | WS_VISIBLE));
  EXPECT_EQ(77, GetDlgCtrlID(bar));
  MenubarState *s = State(bar);
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(RGB(238, 238, 238), s->design.background.color);
  EXPECT_EQ(kNoColor, s->design.topBg[0]);
  EXPECT_EQ(-1, s->hot);
  EXPECT_EQ(-1, s->open);
  RECT r;
  EXPECT_EQ(0, SendMessageA(bar, CWM_GETIDEALSIZE, 0, (LPARAM)&r));  // no menu yet
  EXPECT_EQ(0, SendMessageA(bar, CWM_GETDESIGN, 0, 0));
}

TEST_F(MenubarTest, SettingTheMenuBuildsTheTableAndOwnerDrawsItems) {
  HWND bar = CreateBarWithMenu();
  MenubarState *s = State(bar);
  ASSERT_EQ(4, s->itemCount);
  ASSERT_EQ(9, s->entryCount);  // 4 top-level items, 3 + 1 + 1 popup items
  EXPECT_STREQ("&File", s->items[0].text);
  EXPECT_EQ('F', s->items[0].mnemonic);
  // Entry 1 is the first item of the File popup and entry 8 the last top-level item, so a popup's
  // items come right after the item that opens it, not after the whole top level.
  EXPECT_STREQ("&Open\tCtrl+O", s->items[1].text);
  EXPECT_EQ(-1, s->items[8].mnemonic);  // the empty top-level item
  EXPECT_TRUE(ItemType(menu_, 0) & MFT_OWNERDRAW);
  // The top-level item without a popup keeps its ordinary type, while popup items, separators
  // included, become owner-drawn.
  EXPECT_FALSE(ItemType(menu_, 3) & MFT_OWNERDRAW);
  EXPECT_TRUE(ItemType(GetSubMenu(menu_, 0), 0) & MFT_OWNERDRAW);
  EXPECT_TRUE(ItemType(GetSubMenu(menu_, 0), 1) & MFT_OWNERDRAW);
  // Items touch, padded by 8 across and 3 down.
  EXPECT_EQ(0, s->rects[0].left);
  EXPECT_EQ(s->rects[0].right, s->rects[1].left);
  EXPECT_EQ(s->rects[2].right, s->rects[3].left);
  // The text is empty, so only the padding is left: 8 + 0 + 8 = 16.
  EXPECT_EQ(16, s->rects[3].right - s->rects[3].left);
  RECT ideal;
  ASSERT_EQ(1, SendMessageA(bar, CWM_GETIDEALSIZE, 0, (LPARAM)&ideal));
  EXPECT_EQ(s->rects[3].right, ideal.right);
  EXPECT_EQ(s->rects[0].bottom, ideal.bottom);
  EXPECT_EQ(0, SendMessageA(bar, CWM_GETIDEALSIZE, 0, 0));
}

TEST_F(MenubarTest, MarginsComeFromTheDesign) {
  design_ = OpenSampleDesign();
  SetDesignKey(design_, "\\MENUBAR_DESIGN\\TOPLEVELITEM", "RMARGIN", "5");
  HWND bar = CreateBar(design_);
  SendMessageA(bar, CWM_SETMENU, (WPARAM)menu_, 0);
  MenubarState *s = State(bar);
  EXPECT_EQ(2, s->rects[0].left);
  EXPECT_EQ(1, s->rects[0].top);
  RECT ideal;
  ASSERT_EQ(1, SendMessageA(bar, CWM_GETIDEALSIZE, 0, (LPARAM)&ideal));
  // Subtracting the left offset of 2 leaves the width of the items; the margins 2 and 5 are then
  // added. If the last item ended at 102, the ideal width would be 102 - 2 + 2 + 5 = 107.
  EXPECT_EQ(s->rects[3].right - 2 + 2 + 5, ideal.right);
  EXPECT_EQ(s->rects[0].bottom - 1 + 1 + 1, ideal.bottom);
  // The private copy holds the bar's kind only.
  HREGS out = jRegsOpen("@vtest_menubar_out");
  // The store is opened by name and could hold earlier keys, so it is emptied before the bar
  // writes into it.
  jRegsClear(out);
  ASSERT_EQ(1, SendMessageA(bar, CWM_GETDESIGN, 0, (LPARAM)out));
  char slots[REGS_NAME_SLOT * 4] = "";
  ASSERT_EQ(1, jRegsEnumDirectory(out, slots));
  EXPECT_STREQ("MENUBAR_DESIGN", slots);
  jRegsClose(out);
  // A new design is read and laid out again.
  SetDesignKey(design_, "\\MENUBAR_DESIGN\\TOPLEVELITEM", "LMARGIN", "10");
  ASSERT_EQ(1, SendMessageA(bar, CWM_SETDESIGN, 0, (LPARAM)design_));
  // The left margin went from 2 to 10 and the item followed, read through the same state pointer
  // as before.
  EXPECT_EQ(10, s->rects[0].left);
  EXPECT_EQ(0, SendMessageA(bar, CWM_SETDESIGN, 0, 0));
}

TEST_F(MenubarTest, PaintsBackgroundAndTheHotItem) {
  HWND bar = CreateBarWithMenu();
  MenubarState *s = State(bar);
  Picture picture(400, 24);
  // WM_PRINTCLIENT paints into the picture's own DC, so the result does not depend on the bar
  // being on screen.
  SendMessageA(bar, WM_PRINTCLIENT, (WPARAM)picture.dc(), PRF_CLIENT);
  EXPECT_EQ(RGB(238, 238, 238), picture.At(390, 10));
  // A pixel inside an item that is not hot has the same colour as the bare bar.
  EXPECT_EQ(RGB(238, 238, 238), picture.At(s->rects[0].left + 1, s->rects[0].top + 1));
  // The position travels in the message, so the real cursor plays no part.
  SendMessageA(bar, WM_MOUSEMOVE, 0, MAKELPARAM(s->rects[1].left + 2, 5));
  EXPECT_EQ(1, s->hot);
  SendMessageA(bar, WM_PRINTCLIENT, (WPARAM)picture.dc(), PRF_CLIENT);
  EXPECT_EQ(RGB(102, 153, 204), picture.At(s->rects[1].left, s->rects[1].top));          // edge
  EXPECT_EQ(RGB(153, 204, 255), picture.At(s->rects[1].left + 2, s->rects[1].top + 1));  // face
  SendMessageA(bar, WM_MOUSEMOVE, 0, MAKELPARAM(390, 5));
  EXPECT_EQ(-1, s->hot);  // an unfocused bar drops its hot item off the items
}

TEST_F(MenubarTest, TransparentBackgroundAsksTheParentToPaint) {
  design_ = OpenSampleDesign();
  SetDesignKey(design_, "\\MENUBAR_DESIGN\\BACKGROUND", "COLOR", "TRANSPARENT");
  SetDesignKey(design_, "\\MENUBAR_DESIGN\\BACKGROUND", "IMG_FILE", "");
  HWND frame = jCreateWindowEx(0, "STATIC", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, NULL,
                               NULL, NULL, NULL, design_);
  ASSERT_NE(nullptr, GetPropA(frame, VRC_WINDOW_PROP));
  HWND bar = jCreateMenubar(0, frame, 5, GetModuleHandleA(NULL), design_);
  jSetMenuWindow(frame, bar);
  SetWindowPos(bar, NULL, 0, 0, 300, 20, SWP_NOZORDER | SWP_SHOWWINDOW);
  Picture picture(300, 20);
  SendMessageA(bar, WM_PRINTCLIENT, (WPARAM)picture.dc(), PRF_CLIENT);
  // The frame's fill shows through (sample CM_COLOR 40,60,100 under the
  // edge images, which cover only the outer border).
  RECT bar_in_frame;
  GetWindowRect(bar, &bar_in_frame);
  EXPECT_NE(RGB(1, 2, 3), picture.At(150, 10));
  EXPECT_EQ(RGB(40, 60, 100), picture.At(150, 10));
  // The frame is a separate top-level window that TearDown does not know. Destroying it also
  // destroys the bar, its child, before the blocks are counted.
  DestroyWindow(frame);
}

TEST_F(MenubarTest, PopupItemsMeasureAndDrawInTheirStates) {
  HWND bar = CreateBarWithMenu();
  MEASUREITEMSTRUCT m = {};
  m.CtlType = ODT_MENU;
  // Id 0 is the separator, which SetUp appended with that id.
  m.itemID = 0;
  SendMessageA(bar, WM_MEASUREITEM, 0, (LPARAM)&m);
  EXPECT_EQ(0u, m.itemWidth);
  EXPECT_EQ(5u, m.itemHeight);
  m.itemID = 101;
  SendMessageA(bar, WM_MEASUREITEM, 0, (LPARAM)&m);
  EXPECT_EQ(18u, m.itemHeight);
  // The fixed parts add up to 60. The text width depends on the font, so only a lower bound can be
  // checked.
  EXPECT_GT(m.itemWidth, 1u + 16 + 2 + 5 + 16 + 20);
  m.itemID = 999;
  SendMessageA(bar, WM_MEASUREITEM, 0, (LPARAM)&m);
  // The struct still held the width of item 101, so the zero shows that an unknown id is answered
  // with a width of 0, not left alone.
  EXPECT_EQ(0u, m.itemWidth);

  const int width = 160, height = 18;
  Picture picture(width, height);
  auto draw = [&](UINT id, UINT state) {
    // The odd colour makes any pixel the bar fails to paint stand out from the colours expected
    // below.
    picture.Fill(RGB(1, 2, 3));
    DRAWITEMSTRUCT di = {};
    di.CtlType = ODT_MENU;
    di.itemID = id;
    di.itemState = state;
    di.hDC = picture.dc();
    SetRect(&di.rcItem, 0, 0, width, height);
    return SendMessageA(bar, WM_DRAWITEM, 0, (LPARAM)&di);
  };
  // Returns the lowest sum of the three channels in columns x0 up to but not including x1: 0 is
  // black and 765 is pure white. Searching for the darkest pixel avoids depending on exact glyph
  // shapes.
  auto darkest = [&](int x0, int x1) {
    int best = 255 * 3;
    for (int y = 0; y < height; ++y)
      for (int x = x0; x < x1; ++x) {
        COLORREF c = picture.At(x, y);
        best = std::min(best, GetRValue(c) + GetGValue(c) + GetBValue(c));
      }
    return best;
  };
  EXPECT_EQ(TRUE, draw(101, 0));
  EXPECT_EQ(RGB(204, 204, 204), picture.At(2, 2));      // icon column
  EXPECT_EQ(RGB(255, 255, 255), picture.At(width - 2, 1));
  EXPECT_LT(darkest(23, 60), 128 * 3);                  // the word, underlined, on the left
  EXPECT_LT(darkest(width - 60, width - 16), 255 * 3);  // the accelerator on the right
  EXPECT_EQ(255 * 3, darkest(width - 15, width));       // TEXT_RPAD stays empty
  draw(101, ODS_SELECTED);
  EXPECT_EQ(RGB(153, 153, 204), picture.At(0, 0));      // outline
  EXPECT_EQ(RGB(204, 204, 255), picture.At(2, 2));      // no icon column when selected
  draw(102, ODS_SELECTED | ODS_DISABLED | ODS_GRAYED);
  EXPECT_EQ(RGB(255, 255, 255), picture.At(2, 2));      // BG_COLOR_TXT when disabled
  // No pixel is darker than mid grey (384), and the next check requires at least one that is not
  // white, so the text is there but greyed.
  EXPECT_GE(darkest(23, width - 1), 128 * 3);           // grey text only
  EXPECT_LT(darkest(23, width - 1), 255 * 3);
  draw(0, 0);
  // The line sits at 5 / 2 = 2, taken from the separator's measured height, even though the
  // rectangle passed in is 18 high.
  EXPECT_EQ(RGB(204, 204, 204), picture.At(100, 2));    // separator line at 5 / 2
  EXPECT_EQ(RGB(255, 255, 255), picture.At(100, 3));
  EXPECT_EQ(FALSE, SendMessageA(bar, WM_DRAWITEM, 0, 0));
}

// A colour bitmap of one colour.
HBITMAP MakeTestBitmap(int width, int height, COLORREF color) {
  HDC screen = GetDC(NULL);
  // Made from the screen DC because a new memory DC holds a monochrome bitmap, and a bitmap
  // compatible with that would lose the colour.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all = {0, 0, width, height};
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  // The bitmap has to leave this DC before it is returned, since a bitmap can be selected into
  // only one DC at a time. The caller must delete it.
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(NULL, screen);
  return bitmap;
}

TEST_F(MenubarTest, CheckedItemsShowTheirMarkInTheIconColumn) {
  HWND bar = CreateBarWithMenu();
  HMENU file = GetSubMenu(menu_, 0);
  Picture picture(120, 18);
  auto draw = [&](UINT state) {
    picture.Fill(RGB(1, 2, 3));
    DRAWITEMSTRUCT di = {};
    di.CtlType = ODT_MENU;
    di.itemID = 101;
    di.itemState = state;
    // For a menu item this field holds the menu handle, not a window, hence the cast.
    di.hwndItem = (HWND)file;
    di.hDC = picture.dc();
    SetRect(&di.rcItem, 0, 0, 120, 18);
    SendMessageA(bar, WM_DRAWITEM, 0, (LPARAM)&di);
  };
  // Pixels of colour c in the icon column (ICON_LPAD and ICON_TPAD 1, 16 square).
  auto count = [&](COLORREF c) {
    int n = 0;
    for (int y = 1; y < 17; ++y)
      for (int x = 1; x < 17; ++x) n += picture.At(x, y) == c;
    return n;
  };
  struct Case {
    const char *name;
    UINT state;
    bool radio;
    int lowest, highest;  // black pixels in the column
  } cases[] = {{"unchecked", 0, false, 0, 0},
               {"checked", ODS_CHECKED, false, 12, 60},
               {"radio", ODS_CHECKED, true, 12, 80}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    ASSERT_TRUE(GetMenuItemInfoA(file, 101, FALSE, &info));
    // Only the radio bit changes. The rest of the type was read first and is written back, so the
    // owner-draw flag set by the bar survives.
    info.fType = c.radio ? info.fType | MFT_RADIOCHECK : info.fType & ~MFT_RADIOCHECK;
    ASSERT_TRUE(SetMenuItemInfoA(file, 101, FALSE, &info));
    draw(c.state);
    int black = count(RGB(0, 0, 0));
    EXPECT_GE(black, c.lowest);
    EXPECT_LE(black, c.highest);
    EXPECT_EQ(RGB(204, 204, 204), picture.At(1, 1));  // the column around the mark
    if (c.radio) {
      // Column and row 9 are the middle of the 16-pixel square that starts at 1, where a radio
      // mark is solid.
      EXPECT_EQ(RGB(0, 0, 0), picture.At(1 + 8, 1 + 8));
    }
  }
  // The item's own check bitmap takes the place of the tick.
  HBITMAP mark = MakeTestBitmap(10, 10, RGB(255, 0, 0));
  // The fourth argument is the unchecked bitmap and the fifth the checked one.
  ASSERT_TRUE(SetMenuItemBitmaps(file, 101, MF_BYCOMMAND, NULL, mark));
  draw(ODS_CHECKED);
  // All 10 x 10 pixels appear, so the bitmap is drawn unscaled and fits inside the column.
  EXPECT_EQ(100, count(RGB(255, 0, 0)));
  EXPECT_EQ(0, count(RGB(0, 0, 0)));
  // The menu keeps the handle and not a copy, so it must let go of the bitmap before that is
  // deleted.
  SetMenuItemBitmaps(file, 101, MF_BYCOMMAND, NULL, NULL);
  DeleteObject(mark);
}

// A 16 x 16 icon of one colour.
HICON SolidIcon(COLORREF color) {
  HDC screen = GetDC(NULL);
  HBITMAP image = CreateCompatibleBitmap(screen, 16, 16);
  HBITMAP mask = CreateBitmap(16, 16, 1, 1, NULL);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, image);
  RECT all = {0, 0, 16, 16};
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &all, brush);
  // Selecting the mask releases the colour image, so one DC serves both bitmaps. The DC's first
  // bitmap is still in old.
  SelectObject(dc, mask);
  PatBlt(dc, 0, 0, 16, 16, BLACKNESS);  // opaque everywhere
  SelectObject(dc, old);
  DeleteObject(brush);
  DeleteDC(dc);
  ReleaseDC(NULL, screen);
  ICONINFO info = {TRUE, 0, 0, mask, image};
  HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect makes its own copies, so both source bitmaps can go.
  DeleteObject(image);
  DeleteObject(mask);
  return icon;
}

TEST_F(MenubarTest, ItemIconsAreDrawnAndGreyedWhenDisabled) {
  HWND bar = CreateBarWithMenu();
  HICON icon = SolidIcon(RGB(255, 0, 0));
  SendMessageA(bar, CWM_SETMENUICON, 101, (LPARAM)icon);
  DestroyIcon(icon);  // the bar holds its own copy
  Picture picture(120, 18);
  DRAWITEMSTRUCT di = {};
  di.CtlType = ODT_MENU;
  di.itemID = 101;
  di.hDC = picture.dc();
  SetRect(&di.rcItem, 0, 0, 120, 18);
  SendMessageA(bar, WM_DRAWITEM, 0, (LPARAM)&di);
  EXPECT_EQ(RGB(255, 0, 0), picture.At(1 + 8, 1 + 8));  // ICON_LPAD, ICON_TPAD 1
  EXPECT_EQ(RGB(204, 204, 204), picture.At(0, 8));
  di.itemState = ODS_DISABLED;
  // Drawn over the first result without refilling, so the centre pixel changes only if the
  // disabled item really repaints it.
  SendMessageA(bar, WM_DRAWITEM, 0, (LPARAM)&di);
  EXPECT_NE(RGB(255, 0, 0), picture.At(1 + 8, 1 + 8));
}

TEST_F(MenubarTest, MenuIconsAreCopiedAndRemoved) {
  HWND bar = CreateBarWithMenu();
  MenubarState *s = State(bar);
  HICON icon = LoadIcon(NULL, IDI_APPLICATION);
  SendMessageA(bar, CWM_SETMENUICON, 101, (LPARAM)icon);
  ASSERT_NE(nullptr, s->items[1].icon);
  // A different handle shows that the bar copied the icon, so the caller's one stays the caller's.
  EXPECT_NE(icon, s->items[1].icon);
  SendMessageA(bar, CWM_SETMENUICON, 0, (LPARAM)icon);  // id 0 changes nothing
  SendMessageA(bar, CWM_SETMENUICON, 101, 0);
  EXPECT_EQ(nullptr, s->items[1].icon);
  SendMessageA(bar, CWM_SETMENUICON, 201, (LPARAM)icon);  // freed with the bar
}

TEST_F(MenubarTest, MnemonicOpensThePopupAndTheChosenCommandReachesTheParent) {
  HWND bar = CreateBarWithMenu();
  MenubarState *s = State(bar);
  int openSeen = -2;
  gInMenu = [&]() {
    openSeen = s->open;
    // Posted and not sent, because the popup's loop takes its keys from the message queue. Down
    // selects the first item and Return chooses it.
    PostMessageA(bar, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageA(bar, WM_KEYDOWN, VK_RETURN, 0);
    return true;
  };
  // Has to be set before the mnemonic is sent, since that call returns only when the popup has
  // closed.
  SetTimer(NULL, 0, 20, InMenuTick);
  // The lower-case letter finds Edit, although the table stores mnemonics in upper case.
  SendMessageA(bar, WM_SYSCHAR, 'e', 0);
  EXPECT_EQ(1, openSeen);
  EXPECT_EQ(-1, s->open);
  Pump();
  EXPECT_EQ((std::vector<UINT>{201}), gCommands);
  SendMessageA(bar, WM_SYSCHAR, 'q', 0);  // no such mnemonic: no popup
  EXPECT_EQ(-1, s->open);
}

TEST_F(MenubarTest, ArrowKeyInAnOpenPopupMovesToTheNextOneOnIdle) {
  HWND bar = CreateBarWithMenu();
  MenubarState *s = State(bar);
  std::vector<int> opened;
  gInMenu = [&]() {
    opened.push_back(s->open);
    if (opened.size() == 1) {
      // The call-window hook records the key; the next idle acts on it.
      s->arrowKey = VK_RIGHT;
      SendMessageA(bar, WM_ENTERIDLE, MSGF_MENU, 0);  // first idle only counts
      SendMessageA(bar, WM_ENTERIDLE, MSGF_MENU, 0);
      // Returning false keeps the timer and the callback alive for the popup that opens next.
      return false;
    }
    if (opened.size() == 2) {
      s->arrowKey = VK_LEFT;
      SendMessageA(bar, WM_ENTERIDLE, MSGF_MENU, 0);
      SendMessageA(bar, WM_ENTERIDLE, MSGF_MENU, 0);
      return false;
    }
    EndMenu();
    return true;
  };
  SetTimer(NULL, 0, 20, InMenuTick);
  SendMessageA(bar, WM_SYSCHAR, 'e', 0);
  // Edit, then right to View, then left back to Edit.
  EXPECT_EQ((std::vector<int>{1, 2, 1}), opened);
  EXPECT_EQ(-1, s->open);
  EXPECT_EQ(-1, s->pending);
  Pump();
  // Switching between popups must not choose anything on the way.
  EXPECT_TRUE(gCommands.empty());
}

TEST_F(MenubarTest, MovingTheMouseOntoAnotherItemOpensItsPopup) {
  HWND bar = CreateBarWithMenu();
  ShowWindow(parent_, SW_SHOW);
  MenubarState *s = State(bar);
  std::vector<int> opened;
  gInMenu = [&]() {
    opened.push_back(s->open);
    if (opened.size() == 1) {
      // Puts the last activity a second into the past. The click test shows the opposite case,
      // where a stamp of the current time makes the bar ignore input.
      s->lastActivity = GetTickCount() - 1000;
      RECT r = s->rects[1];
      // A RECT is two points in a row, so a count of 2 converts both corners to screen
      // coordinates.
      MapWindowPoints(bar, NULL, (POINT *)&r, 2);
      INPUT move = {};
      move.type = INPUT_MOUSE;
      // Absolute mouse input runs from 0 to 65535 across the primary screen. On a screen 1920
      // wide, x = 960 becomes 960 * 65535 / 1919 = 32784.
      move.mi.dx = ((r.left + r.right) / 2) * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
      move.mi.dy = ((r.top + r.bottom) / 2) * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
      move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
      SendInput(1, &move, sizeof move);
      return false;
    }
    EndMenu();
    return true;
  };
  SetTimer(NULL, 0, 20, InMenuTick);
  SendMessageA(bar, WM_SYSCHAR, 'f', 0);
  EXPECT_EQ((std::vector<int>{0, 1}), opened);
  EXPECT_EQ(-1, s->open);
}

TEST_F(MenubarTest, KeysMoveTheHotItemWhileTheBarHasTheFocus) {
  HWND bar = CreateBarWithMenu();
  MenubarState *s = State(bar);
  HWND edit = FocusBarFromEdit(bar);
  EXPECT_EQ(1, s->focused);
  EXPECT_EQ(0, s->hot);
  struct Case {
    WPARAM key;
    int hot;
  } cases[] = {{VK_RIGHT, 1}, {VK_TAB, 2}, {VK_RIGHT, 3}, {VK_RIGHT, 0}, {VK_LEFT, 3}, {VK_LEFT, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key);
    SendMessageA(bar, WM_KEYDOWN, c.key, 0);
    EXPECT_EQ(c.hot, s->hot);
  }
  // Return opens the hot item; Escape closes the popup.
  int openSeen;
  CloseNextPopup(s, &openSeen);
  SendMessageA(bar, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(2, openSeen);
  EXPECT_EQ(2, s->hot);  // still focused: the closed item stays hot
  SendMessageA(bar, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(edit, GetFocus());
  EXPECT_EQ(0, s->focused);
  EXPECT_EQ(-1, s->hot);
}

TEST_F(MenubarTest, ChosenCommandGivesTheFocusBack) {
  HWND bar = CreateBarWithMenu();
  MenubarState *s = State(bar);
  HWND edit = FocusBarFromEdit(bar);
  SendMessageA(bar, WM_KEYDOWN, VK_RIGHT, 0);
  SendMessageA(bar, WM_KEYDOWN, VK_RIGHT, 0);
  ASSERT_EQ(2, s->hot);
  gInMenu = [&]() {
    PostMessageA(bar, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageA(bar, WM_KEYDOWN, VK_RETURN, 0);
    return true;
  };
  SetTimer(NULL, 0, 20, InMenuTick);
  // Down opens the hot item just as Return does, and blocks until the callback's posted keys have
  // chosen Zoom.
  SendMessageA(bar, WM_KEYDOWN, VK_DOWN, 0);  // opens View
  Pump();
  EXPECT_EQ((std::vector<UINT>{301}), gCommands);
  EXPECT_EQ(edit, GetFocus());
}

TEST_F(MenubarTest, AltGivesTheBarTheFocusAndTakesItBack) {
  HWND bar = CreateBarWithMenu();
  MenubarState *s = State(bar);
  jSetMenuWindow(parent_, bar);
  // Another bar coming and going leaves this one its keyboard access.
  DestroyWindow(jCreateMenubar(0, parent_, 78, GetModuleHandleA(NULL), NULL));
  HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 40, 100, 20, parent_, NULL,
                              NULL, NULL);
  ShowWindow(parent_, SW_SHOW);
  // SendInput delivers keys to the foreground window, so the parent must be in front and the edit
  // focused before Alt is pressed.
  SetForegroundWindow(parent_);
  SetActiveWindow(parent_);
  SetFocus(edit);
  Pump();
  ASSERT_EQ(parent_, GetActiveWindow());
  // Alt pressed and released, then the focus it moves.
  auto pressAlt = [&](HWND focusAfter) {
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = VK_MENU;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
    // The injected keys arrive through the message queue, so the focus changes some time after
    // SendInput returns.
    WaitFor([&] { return GetFocus() == focusAfter; });
  };
  pressAlt(bar);
  EXPECT_EQ(bar, GetFocus());
  // Here the Alt path itself stored the window to return to, unlike in FocusBarFromEdit.
  EXPECT_EQ(edit, s->focusRestore);
  EXPECT_EQ(0, s->hot);
  pressAlt(edit);
  EXPECT_EQ(edit, GetFocus());
  EXPECT_EQ(-1, s->hot);
}

TEST_F(MenubarTest, ClickOpensThePopupOfTheItem) {
  HWND bar = CreateBarWithMenu();
  MenubarState *s = State(bar);
  int openSeen;
  CloseNextPopup(s, &openSeen);
  EXPECT_EQ(1, SendMessageA(bar, WM_LBUTTONDOWN, 0, MAKELPARAM(s->rects[0].left + 2, 5)));
  EXPECT_EQ(0, openSeen);
  // Right after the popup closed a click does not reopen it.
  UINT_PTR timer = CloseNextPopup(s, &openSeen);  // ends a popup that should not be there
  s->lastActivity = GetTickCount();
  SendMessageA(bar, WM_LBUTTONDOWN, 0, MAKELPARAM(s->rects[0].left + 2, 5));
  // Still the starting value, so no popup ran the callback.
  EXPECT_EQ(-2, openSeen);
  // With no popup the callback never ran, so the timer is still live and must be stopped here.
  KillTimer(NULL, timer);
}

}  // namespace
