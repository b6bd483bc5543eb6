// The installation's menu file and toolbar list: which items a listed text
// removes, the exact-match question, and the toolbar list's file order,
// capacity and unknown entries.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "suite_testing.h"
#include "trnw6.h"

namespace {

// The texts of a menu, depth first: "a,[b,c],d" ("-" for a separator).
std::string MenuText(HMENU menu) {
  std::string s;
  const int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    char text[128] = "";
    // Filled anew for each item, because the call writes the text length back into cch; a reused
    // value would shorten the next text.
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING | MIIM_FTYPE | MIIM_SUBMENU;
    info.dwTypeData = text;
    info.cch = sizeof text;
    GetMenuItemInfoA(menu, i, TRUE, &info);
    if (i) s += ",";
    // A separator has no text of its own, so its type decides.
    s += (info.fType & MFT_SEPARATOR) ? "-" : text;
    if (info.hSubMenu) s += "[" + MenuText(info.hSubMenu) + "]";
  }
  return s;
}

// The bar owns both popups once they are appended, so the caller destroys just the bar. Separators
// stand between the items so that the tests can see which of them goes with a removed item.
HMENU JobMenu() {
  HMENU bar = CreateMenu();
  HMENU job = CreatePopupMenu();
  AppendMenuA(job, MF_STRING, IDM_PRINT, "印刷");
  AppendMenuA(job, MF_SEPARATOR, 0, NULL);
  AppendMenuA(job, MF_STRING, IDM_MALIGN, "ネスティング");
  AppendMenuA(job, MF_SEPARATOR, 0, NULL);
  AppendMenuA(job, MF_STRING, IDM_UP, "上に移動");
  AppendMenuA(job, MF_SEPARATOR, 0, NULL);
  AppendMenuA(job, MF_STRING, IDM_EXPORT, "エクスポート");
  AppendMenuA(bar, MF_POPUP, (UINT_PTR)job, "ジョブ(&J)");
  HMENU options = CreatePopupMenu();
  AppendMenuA(options, MF_STRING, IDM_USER_LOGIN, "ユーザーログイン...");
  AppendMenuA(bar, MF_POPUP, (UINT_PTR)options, "オプション(&O)");
  return bar;
}

// The numbers come from the caller and needn't be consecutive: {0, ...} and {2, ...} write
// MENU_000 and MENU_002, which leaves a gap to test.
std::string MenuIni(const std::vector<std::pair<int, std::string>> &keys) {
  std::string s = "<MENU_EDIT>\r\n    <DELETE>\r\n";
  for (auto &k : keys) {
    char key[16];
    snprintf(key, sizeof key, "MENU_%03d", k.first);
    s += "        " + std::string(key) + " = " + k.second + "\r\n";
  }
  return s + "    </DELETE>\r\n</MENU_EDIT>\r\n";
}

// Attaches a context to a plain window, which is enough for the menu functions; no main window is
// built. The executable path given to the context needn't exist, its folder is what leads to
// ini\Menu.ini.
class MenuIniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA((dir / "ini").c_str(), NULL);
    context = AppContextCreateFor(GetModuleHandleA(NULL), "Tarnwick 6", (dir / "Trnw6.exe").c_str());
    ASSERT_TRUE(context);
    window = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    AppContextAttach(window, context);
  }
  void TearDown() override {
    // Detached first, while the window still exists; the context is destroyed after both.
    AppContextDetach(window);
    DestroyWindow(window);
    AppContextDestroy(context);
  }
  TempDir dir;
  AppContext *context = nullptr;
  HWND window = NULL;
};

// One separator goes along with a removed item that has one after it: without the second item,
// "印刷,-,ネスティング,-,上に移動" becomes "印刷,-,上に移動". The last item has none after it, so the one before it
// stays at the end. Reading stops at the first missing or empty key, and keys after that have no
// effect.
TEST_F(MenuIniTest, ListedTextsRemoveTheirItems) {
  struct Case {
    const char *name;
    std::vector<std::pair<int, std::string>> keys;
    const char *expected;
  } cases[] = {
      {"an item; the toolbar keeps its button", {{0, "ネスティング"}},
       "ジョブ(&J)[印刷,-,上に移動,-,エクスポート],オプション(&O)[ユーザーログイン...]"},
      {"a whole popup", {{0, "オプション(&O)"}}, "ジョブ(&J)[印刷,-,ネスティング,-,上に移動,-,エクスポート]"},
      {"the list ends at the first gap", {{0, "上に移動"}, {2, "印刷"}},
       "ジョブ(&J)[印刷,-,ネスティング,-,エクスポート],オプション(&O)[ユーザーログイン...]"},
      {"the last item goes; the separator before it was passed already", {{0, "エクスポート"}},
       "ジョブ(&J)[印刷,-,ネスティング,-,上に移動,-],オプション(&O)[ユーザーログイン...]"},
      {"an empty first key lists nothing", {{0, ""}, {1, "印刷"}},
       "ジョブ(&J)[印刷,-,ネスティング,-,上に移動,-,エクスポート],オプション(&O)[ユーザーログイン...]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteBytes(dir / "ini\\Menu.ini", MenuIni(c.keys)));
    // A fresh menu for each case, since the call changes it in place.
    HMENU menu = JobMenu();
    EXPECT_EQ(1, MenuIniApply(window, menu));
    EXPECT_EQ(c.expected, MenuText(menu));
    DestroyMenu(menu);
  }
}

// A missing file counts as success with nothing to remove and gives 1. No window, or a window
// without a context, gives 0. The menu stays the same in all three cases.
TEST_F(MenuIniTest, WithoutFileOrContextNothingIsRemoved) {
  HMENU menu = JobMenu();
  const std::string before = MenuText(menu);
  EXPECT_EQ(1, MenuIniApply(window, menu));  // no ini\Menu.ini
  EXPECT_EQ(0, MenuIniApply(NULL, menu));
  HWND plain = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
  EXPECT_EQ(0, MenuIniApply(plain, menu));
  DestroyWindow(plain);
  EXPECT_EQ(before, MenuText(menu));
  DestroyMenu(menu);
}

TEST_F(MenuIniTest, IsDeletedMatchesWholeTextsOnly) {
  const std::string path = dir / "ini\\Menu.ini";
  ASSERT_TRUE(WriteBytes(path, MenuIni({{0, "連携のリセット..."}, {1, "印刷"}})));
  struct Case {
    const char *text;
    int expected;
  } cases[] = {{"連携のリセット...", 1}, {"印刷", 1}, {"連携のリセット", 0}, {"印刷\tCtrl+P", 0}, {"", 0}};
  // A shorter text or one with a shortcut after a tab doesn't match, so an item that shows a
  // shortcut must be listed with it.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.expected, MenuItemIsDeleted(path.c_str(), c.text));
  }
  EXPECT_EQ(0, MenuItemIsDeleted(path.c_str(), NULL));
  EXPECT_EQ(0, MenuItemIsDeleted(NULL, "印刷"));
  EXPECT_EQ(0, MenuItemIsDeleted((dir / "none.ini").c_str(), "印刷"));
}

// ---------------------------------------------------------------------
// Toolbar list

std::string ButtonList(const std::vector<std::pair<std::string, std::string>> &dirs) {
  // An empty second value writes the entry without an ID line, which is how the tests get an entry
  // that names no button.
  std::string s = "<TOOLBAR_BTN_LIST>\r\n";
  for (auto &d : dirs) {
    s += "    <" + d.first + ">\r\n";
    if (!d.second.empty()) s += "        ID = " + d.second + "\r\n";
    s += "    </" + d.first + ">\r\n";
  }
  return s + "</TOOLBAR_BTN_LIST>\r\n";
}

std::vector<int> Commands(const TBBUTTON *buttons, int count) {
  std::vector<int> ids;
  for (int i = 0; i < count; ++i) ids.push_back(buttons[i].idCommand);
  return ids;
}

TEST(ToolbarList, LoadsInFileOrderUpToTheCapacity) {
  TempDir dir;
  const std::string path = dir / "tb_list.rgs";
  std::vector<std::pair<std::string, std::string>> forty;
  // More entries than the table of buttons may take, alternating between separators and a command.
  for (int i = 0; i < 40; ++i) {
    char name[16];
    snprintf(name, sizeof name, "BTN_%03d", i);
    forty.push_back({name, i % 2 ? "IDM_PRINT" : "BTNS_SEP"});
  }
  // Entries come in the order of the file, so BTN_002 written first loads first. Names are matched
  // with case, so "idm_print" is unknown. Skipped entries leave no hole in the array. An empty
  // command list means that just the count is compared.
  struct Case {
    const char *name;
    std::string file;
    int result, count;
    std::vector<int> commands;
  } cases[] = {
      {"file order, not numbers", ButtonList({{"BTN_002", "IDM_DELETE"}, {"BTN_000", "IDM_IMPORT"}, {"BTN_001", "BTNS_SEP"}}),
       1, 3, {IDM_DELETE, IDM_IMPORT, 0}},
      {"unknown names and missing IDs add nothing",
       ButtonList({{"BTN_000", "IDM_NOTHING"}, {"BTN_001", ""}, {"BTN_002", "IDM_PRERIP"}, {"BTN_003", "idm_print"}}), 1, 1,
       {IDM_PRERIP}},
      {"at most the capacity", ButtonList(forty), 1, TOOLBAR_CAPACITY, {}},
      {"no known button", ButtonList({{"BTN_000", "IDM_NOTHING"}}), 0, 0, {}},
      {"no list at all", "<OTHER>\r\n    KEY = 1\r\n</OTHER>\r\n", 0, 0, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteBytes(path, c.file));
    // The extra slot past the capacity holds a marker that shows a write beyond the limit.
    TBBUTTON buttons[TOOLBAR_CAPACITY + 1] = {};
    buttons[TOOLBAR_CAPACITY].idCommand = 12345;  // past the capacity: untouched
    // Starts at -1 so that an expected 0 proves the call stored the count, also when it returns 0.
    int count = -1;
    EXPECT_EQ(c.result, ToolbarListLoad(path.c_str(), ToolbarButtonTable, TOOLBAR_TABLE_COUNT, buttons,
                                        TOOLBAR_CAPACITY, &count));
    EXPECT_EQ(c.count, count);
    if (!c.commands.empty()) {
      EXPECT_EQ(c.commands, Commands(buttons, count));
    }
    EXPECT_EQ(12345, buttons[TOOLBAR_CAPACITY].idCommand);
  }
}

TEST(ToolbarList, RefusesMissingArguments) {
  TempDir dir;
  const std::string path = dir / "tb_list.rgs";
  ASSERT_TRUE(WriteBytes(path, ButtonList({{"BTN_000", "IDM_IMPORT"}})));
  TBBUTTON buttons[4];
  int count = -1;
  EXPECT_EQ(0, ToolbarListLoad((dir / "none.rgs").c_str(), ToolbarButtonTable, TOOLBAR_TABLE_COUNT, buttons, 4, &count));
  // A file that can't be read leaves the count as it was, unlike a readable file without known
  // buttons, which sets it to 0.
  EXPECT_EQ(-1, count);
  EXPECT_EQ(0, ToolbarListLoad(NULL, ToolbarButtonTable, TOOLBAR_TABLE_COUNT, buttons, 4, &count));
  EXPECT_EQ(0, ToolbarListLoad(path.c_str(), NULL, TOOLBAR_TABLE_COUNT, buttons, 4, &count));
  EXPECT_EQ(0, ToolbarListLoad(path.c_str(), ToolbarButtonTable, 0, buttons, 4, &count));
  EXPECT_EQ(0, ToolbarListLoad(path.c_str(), ToolbarButtonTable, TOOLBAR_TABLE_COUNT, NULL, 4, &count));
  EXPECT_EQ(0, ToolbarListLoad(path.c_str(), ToolbarButtonTable, TOOLBAR_TABLE_COUNT, buttons, 0, &count));
  EXPECT_EQ(-1, count);
  // Saving needs a path, a button array and at least one button; otherwise it returns 0.
  EXPECT_EQ(0, ToolbarListSave(NULL, ToolbarButtonTable, TOOLBAR_TABLE_COUNT, buttons, 1));
  EXPECT_EQ(0, ToolbarListSave("", ToolbarButtonTable, TOOLBAR_TABLE_COUNT, buttons, 1));
  EXPECT_EQ(0, ToolbarListSave(path.c_str(), ToolbarButtonTable, TOOLBAR_TABLE_COUNT, buttons, 0));
  EXPECT_EQ(0, ToolbarListSave(path.c_str(), ToolbarButtonTable, TOOLBAR_TABLE_COUNT, NULL, 1));
}

TEST(ToolbarList, SaveSkipsUnknownCommandsAndLeavesTheirNumbersUnused) {
  TempDir dir;
  const std::string path = dir / "tb_list.rgs";
  TBBUTTON buttons[4] = {ToolbarButtonTable[1].button, ToolbarButtonTable[0].button, ToolbarButtonTable[3].button,
                         ToolbarButtonTable[14].button};
  // Makes the third button unknown while its neighbours stay valid.
  buttons[2].idCommand = 39999;  // no entry of the table
  ASSERT_EQ(1, ToolbarListSave(path.c_str(), ToolbarButtonTable, TOOLBAR_TABLE_COUNT, buttons, 4));
  const std::string text = ReadBytes(path);
  EXPECT_NE(std::string::npos, text.find("BTN_000"));
  EXPECT_NE(std::string::npos, text.find("BTN_001"));
  // The number follows the position in the array, not the count of written entries, so the skipped
  // third button leaves BTN_002 unused and the fourth is still BTN_003.
  EXPECT_EQ(std::string::npos, text.find("BTN_002"));
  EXPECT_NE(std::string::npos, text.find("BTN_003"));
  TBBUTTON back[8];
  int count = 0;
  ASSERT_EQ(1, ToolbarListLoad(path.c_str(), ToolbarButtonTable, TOOLBAR_TABLE_COUNT, back, 8, &count));
  // Loading closes the gap: three buttons come back for the four that were passed to the save. The
  // 0 is the separator.
  EXPECT_EQ((std::vector<int>{IDM_IMPORT, 0, IDM_BOTTOM}), Commands(back, count));
}

TEST(ToolbarList, DefaultOrderNamesTheTable) {
  std::vector<int> commands;
  // The order holds indices into the button table, not command ids. Entry 0, the separator, is
  // used several times.
  for (int entry : ToolbarDefaultOrder) commands.push_back(ToolbarButtonTable[entry].button.idCommand);
  EXPECT_EQ((std::vector<int>{IDM_IMPORT, IDM_DELETE, 0, IDM_PRINT, IDM_PRERIP, IDM_SETRIP, IDM_SETPRINT,
                              IDM_SETUP_MCN, 0, IDM_READY, IDM_FINISH, 0, IDM_MALIGN, 0, IDM_UP, IDM_DOWN, IDM_TOP,
                              IDM_BOTTOM}),
            commands);
  EXPECT_EQ(BTNS_SEP, ToolbarButtonTable[0].button.fsStyle);
  // The separator in entry 0 has no picture, so entry i uses image i - 1 of the strip. A button
  // inserted in the middle of the table needs its picture at the same place in the strip.
  for (int i = 1; i < TOOLBAR_TABLE_COUNT; ++i) EXPECT_EQ(i - 1, ToolbarButtonTable[i].button.iBitmap);
}

}  // namespace
