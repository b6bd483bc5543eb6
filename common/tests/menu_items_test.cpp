/*
 * Checks removal of menu items by text on real menus. MakeMenu builds a menu from short texts and
 * Items turns the result back into one string, so a single comparison covers order, separators and
 * nesting. Submenus are built first and handed to their parent, which then owns them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_items.h"

namespace {

// Items given as texts: "-" a separator, ">name" opens the next popup given.
HMENU MakeMenu(const std::vector<const char *> &items, bool bar, std::vector<HMENU> popups = {}) {
  // Popups are used up in the order given, one per ">" item, so there must be at least as many as
  // such items. Once attached, a popup is destroyed along with its parent.
  HMENU menu = bar ? CreateMenu() : CreatePopupMenu();
  UINT id = 100;
  size_t next = 0;
  for (const char *item : items) {
    if (strcmp(item, "-") == 0)
      AppendMenuA(menu, MF_SEPARATOR, 0, NULL);
    else if (item[0] == '>')
      AppendMenuA(menu, MF_POPUP, (UINT_PTR)popups[next++], item + 1);
    else
      AppendMenuA(menu, MF_STRING, id++, item);
  }
  return menu;
}

// The items of a menu as texts, "-" for a separator, "[...]" around a popup's items.
std::string Items(HMENU menu) {
  std::string out;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    if (!out.empty()) out += ",";
    char text[128] = "";
    GetMenuStringA(menu, (UINT)i, text, sizeof text, MF_BYPOSITION);
    // A separator is recognised by its type flag, since its text comes back empty.
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    GetMenuItemInfoA(menu, (UINT)i, TRUE, &info);
    out += (info.fType & MFT_SEPARATOR) ? "-" : text;
    // Recursion nests the brackets: a popup "P" holding "A" and "B" becomes "P[A,B]".
    if (HMENU sub = GetSubMenu(menu, i)) out += "[" + Items(sub) + "]";
  }
  return out;
}

// The removed count covers the matching item alone: taking "B" out of "A,-,B,-" also drops a
// separator, yet counts 1.
struct Case {
  std::vector<const char *> items;
  const char *text;
  int removed;
  const char *after;
};

TEST(MenuRemoveItemsByText, CommandItemsAndSeparators) {
  const Case cases[] = {
      {{"印刷", "ネスティング", "終了"}, "ネスティング", 1, "印刷,終了"},
      {{"A", "-", "B", "-", "C"}, "B", 1, "A,-,C"},          // one separator stays between
      {{"A", "-", "B", "-"}, "B", 1, "A,-"},                 // the trailing one goes too
      {{"Open", "Open all"}, "Open", 1, "Open all"},         // only the first match
      {{"ソフト", "B"}, "\\", 0, "ソフト,B"},                   // a trail byte 0x5C is no match
      {{"A", "B"}, "Z", 0, "A,B"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    HMENU menu = MakeMenu(c.items, false);
    EXPECT_EQ(c.removed, MenuRemoveItemsByText(menu, c.text));
    EXPECT_EQ(c.after, Items(menu));
    DestroyMenu(menu);
  }
}

TEST(MenuRemoveItemsByText, PopupsAreWalkedDepthFirstAndRemovedWhole) {
  HWND frame = CreateWindowA("STATIC", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, NULL, NULL, NULL, NULL);
  ASSERT_NE(nullptr, frame);
  HMENU file = MakeMenu({"開く", "ネスティング"}, false);
  HMENU sub = MakeMenu({"詳細", "ネスティング設定"}, false);
  HMENU options = MakeMenu({"設定", ">その他"}, false, {sub});
  HMENU bar = MakeMenu({">ファイル(&F)", ">オプション(&O)"}, true, {file, options});
  // From here the frame owns the bar, so DestroyWindow releases the menus still attached.
  SetMenu(frame, bar);
  EXPECT_EQ(1, MenuRemoveItemsByText(bar, "ネスティング"));
  EXPECT_EQ("ファイル(&F)[開く],オプション(&O)[設定,その他[詳細,ネスティング設定]]", Items(bar));
  // The first call stopped at the match in the file popup. This one goes two levels down and
  // matches part of a longer text.
  EXPECT_EQ(1, MenuRemoveItemsByText(bar, "ネスティング"));
  EXPECT_EQ("ファイル(&F)[開く],オプション(&O)[設定,その他[詳細]]", Items(bar));
  EXPECT_EQ(1, MenuRemoveItemsByText(bar, "オプション(&O)"));
  EXPECT_EQ("ファイル(&F)[開く]", Items(bar));
  // Removing the popup item destroyed its menu too, so the old handle is no longer valid.
  EXPECT_FALSE(IsMenu(options));
  EXPECT_EQ(0, MenuRemoveItemsByText(bar, ""));
  EXPECT_EQ(0, MenuRemoveItemsByText(NULL, "A"));
  DestroyWindow(frame);
}

TEST(TextContainsWhole, KeepsDoubleByteCharactersWhole) {
  EXPECT_EQ(1, TextContainsWhole("ネスティング", "ティ"));
  EXPECT_EQ(0, TextContainsWhole("ソ", "\\"));
  EXPECT_EQ(1, TextContainsWhole("a\\b", "\\"));
  // An empty text counts as contained, so MenuRemoveItemsByText needs its own refusal of "", or it
  // would match the first item.
  EXPECT_EQ(1, TextContainsWhole("abc", ""));
  EXPECT_EQ(0, TextContainsWhole(nullptr, "a"));
}

}  // namespace
