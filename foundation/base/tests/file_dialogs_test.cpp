// The open/save dialog and the folder-browse dialog, driven through their
// controls: the chosen filter index, the path, the kept filter, cancel, and
// a chosen folder that does not fit the caller's buffer.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <string>
#include "base.h"
#include "dialog_driver.h"
#include "test_util.h"

namespace {

using dialog_driver::Press;

const int kFilterCombo = 0x470, kNameCombo = 0x47c, kNameEdit = 0x480;

HWND NameBox(HWND d) {
  HWND box = GetDlgItem(d, kNameCombo);
  return box ? box : GetDlgItem(d, kNameEdit);
}

void ChooseFilter(HWND d, int index) {
  HWND combo = GetDlgItem(d, kFilterCombo);
  SendMessageA(combo, CB_SETCURSEL, (WPARAM)index, 0);
  // A choice made by the user ends with both notices.
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(kFilterCombo, CBN_SELCHANGE), (LPARAM)combo);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(kFilterCombo, CBN_SELENDOK), (LPARAM)combo);
}

// The text of the tree's selected item, once the dialog has selected one
// named `name` (it selects the start folder as it fills its tree, slowly on
// a loaded machine).
std::string AwaitSelection(HWND d, const std::string &name) {
  HWND tree = NULL;
  char text[MAX_PATH] = "";
  WaitFor([&] {
    if (!tree) tree = FindWindowExA(d, NULL, "SysTreeView32", NULL);
    if (!tree) return false;
    TVITEMA item = {};
    item.mask = TVIF_TEXT;
    item.hItem = (HTREEITEM)SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
    item.pszText = text;
    item.cchTextMax = sizeof text;
    return item.hItem && SendMessageA(tree, TVM_GETITEMA, 0, (LPARAM)&item) && lstrcmpiA(text, name.c_str()) == 0;
  }, 60000);
  return text;
}

// The dialog's title text (the static holding "ﾌｫﾙﾀﾞ"), once it shows.
std::string AwaitTitle(HWND d) {
  char text[256] = "";
  WaitFor([&] {
    EnumChildWindows(
        d,
        [](HWND w, LPARAM out) -> BOOL {
          char t[256] = "";
          GetWindowTextA(w, t, sizeof t);
          if (strstr(t, "ﾌｫﾙﾀﾞ")) strcpy((char *)out, t);
          return TRUE;
        },
        (LPARAM)text);
    return text[0] != 0;
  }, 60000);
  return text;
}

int FilterShown(HWND d) { return (int)SendDlgItemMessageA(d, kFilterCombo, CB_GETCURSEL, 0, 0); }

std::string Upper(std::string s) {
  CharUpperA(&s[0]);
  return s;
}

TEST(FileDialogs, OpenReturnsTheChosenFilterAndKeepsIt) {
  TempDir dir;
  WriteBytes(dir / "a.shf", "x");
  WriteBytes(dir / "b.pdf", "x");
  char filter[] = "SHF (*.shf)|*.shf|PDF (*.pdf)|*.pdf|";
  char path[MAX_PATH];
  snprintf(path, sizeof path, "%s\\", dir.path().c_str());
  int result = dialog_driver::Run(
      [](HWND d) {
        ChooseFilter(d, 1);
        SetWindowTextA(NameBox(d), "b.pdf");
        Press(d, IDOK);
      },
      [&] { return jFilesOpen(NULL, 0, path, filter); });
  EXPECT_EQ(result, 2);
  EXPECT_EQ(Upper(path), Upper(dir / "b.pdf"));
  EXPECT_EQ(std::string(filter, sizeof filter - 1),
            std::string("SHF (*.shf)\0*.shf\0PDF (*.pdf)\0*.pdf\0", sizeof filter - 1))
      << "bars become NULs in place";

  // The next dialog opens with that filter; cancel leaves the path.
  char again[] = "SHF (*.shf)|*.shf|PDF (*.pdf)|*.pdf|";
  std::string before = path;
  int shown = -1;
  result = dialog_driver::Run(
      [&](HWND d) {
        shown = FilterShown(d);
        Press(d, IDCANCEL);
      },
      [&] { return jFilesOpen(NULL, 0, path, again); });
  EXPECT_EQ(result, -1);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(path, before);
}

TEST(FileDialogs, SaveAcceptsANewNameAndOddFilters) {
  TempDir dir;
  // A filter without its closing bar, and a double-byte description whose
  // trail byte is a bar (0x7C): neither may be misread.
  char filter[] = "\x83\x7C (*.txt)|*.txt";
  char path[MAX_PATH];
  snprintf(path, sizeof path, "%s\\new.txt", dir.path().c_str());
  int result = dialog_driver::Run([](HWND d) { Press(d, IDOK); },
                                  [&] { return jFilesOpen(NULL, 1, path, filter); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Upper(path), Upper(dir / "new.txt"));
  EXPECT_EQ(filter[1], '\x7C') << "a trail byte is not a separator";
  EXPECT_EQ(filter[10], '\0');
  EXPECT_EQ(jFilesOpen(NULL, 0, nullptr, filter), -1);
}

TEST(FileDialogs, FolderChosenFitsOrIsRefused) {
  TempDir dir;
  std::string start = dir.path(), leaf = start.substr(start.rfind('\\') + 1);
  struct Case {
    const char *name;
    int size, button, result;
    bool filled;
  } cases[] = {
      {"chosen", MAX_PATH, IDOK, 1, true},
      {"buffer one byte short", (int)start.size(), IDOK, 0, false},
      {"cancelled", MAX_PATH, IDCANCEL, 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    char buffer[MAX_PATH] = "unchanged";
    std::string title, selected;
    int result = dialog_driver::Run(
        [&](HWND d) {
          title = AwaitTitle(d);
          selected = AwaitSelection(d, leaf);
          Press(d, c.button);
        },
        [&] { return jFilesGetFolderName(NULL, start.c_str(), buffer, c.size); });
    EXPECT_EQ(result, c.result);
    if (c.filled)
      EXPECT_EQ(Upper(buffer), Upper(start));
    else
      EXPECT_STREQ(buffer, "unchanged");
    EXPECT_EQ(Upper(selected), Upper(leaf)) << "the start folder is selected";
    EXPECT_NE(title.find("必要なﾌｫﾙﾀﾞを選択してください"), std::string::npos);
  }
  EXPECT_EQ(jFilesGetFolderName(NULL, start.c_str(), nullptr, MAX_PATH), 0);
  char buffer[8] = "x";
  EXPECT_EQ(jFilesGetFolderName(NULL, start.c_str(), buffer, 0), 0);
}

}  // namespace
