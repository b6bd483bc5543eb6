#include <gtest/gtest.h>
#include <shlobj.h>
#include <commctrl.h>

#include <string.h>

#include <atomic>
#include <string>
#include <thread>

#include "folder_browse.h"
#include "suite_testing.h"

namespace {

const char kCaption[] = "フォルダの参照";

// Selects the folder and waits until the chooser's tree shows it selected
// (the tree fills slowly on a loaded machine, and may select its own start
// item meanwhile).
void Select(HWND dialog, const std::string &folder) {
  const std::string leaf = folder.substr(folder.find_last_of('\\') + 1);
  HWND tree = FindWindowExA(dialog, NULL, "SysTreeView32", NULL);
  for (DWORD start = GetTickCount(); GetTickCount() - start < 20000; Sleep(50)) {
    SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, (LPARAM)folder.c_str());
    char text[MAX_PATH] = "";
    TVITEMA item = {};
    item.mask = TVIF_TEXT;
    item.hItem = tree ? (HTREEITEM)SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0) : NULL;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    if (item.hItem && SendMessageA(tree, TVM_GETITEMA, 0, (LPARAM)&item) && lstrcmpiA(text, leaf.c_str()) == 0) return;
  }
}

// Waits on its own thread for the chooser, selects a folder and presses a
// button, then reports what the caption of the chooser was.
class ChooserDriver {
 public:
  ChooserDriver(const std::string &select, int button) {
    worker_ = std::thread([this, select, button] {
      HWND dialog = NULL;
      WaitFor([&] { return (dialog = FindOwnDialog(kCaption)) != NULL; }, 30000);
      if (!dialog) return;
      found_ = true;
      if (!select.empty()) Select(dialog, select);
      PostMessageA(dialog, WM_COMMAND, button, 0);
    });
  }
  ~ChooserDriver() { Join(); }
  bool Found() {
    Join();
    return found_;
  }
  void Join() {
    if (worker_.joinable()) worker_.join();
  }

 private:
  std::thread worker_;
  std::atomic<bool> found_{false};
};

TEST(FolderBrowseDialog, ChoosesTheSelectedFolder) {
  TempDir dir;
  char path[MAX_PATH] = "unchanged";
  ChooserDriver driver(dir.path(), IDOK);
  EXPECT_EQ(1, FolderBrowseDialog(NULL, NULL, path, sizeof path, BIF_RETURNONLYFSDIRS, "title"));
  EXPECT_TRUE(driver.Found());
  EXPECT_EQ(0, lstrcmpiA(dir.path().c_str(), path)) << path;
}

TEST(FolderBrowseDialog, InitialFolderAndShortBuffer) {
  TempDir dir;
  char path[4] = "abc";
  ChooserDriver driver("", IDOK);  // confirms the initial selection
  EXPECT_EQ(1, FolderBrowseDialog(NULL, dir.path().c_str(), path, sizeof path, 0, "title"));
  EXPECT_TRUE(driver.Found());
  EXPECT_STREQ("abc", path);  // the path does not fit: left as it was
}

TEST(FolderBrowseDialog, CancelGivesZero) {
  char path[MAX_PATH] = "unchanged";
  ChooserDriver driver("", IDCANCEL);
  EXPECT_EQ(0, FolderBrowseDialog(NULL, NULL, path, sizeof path, 0, "title"));
  EXPECT_TRUE(driver.Found());
  EXPECT_STREQ("unchanged", path);
  EXPECT_EQ(0, FolderBrowseDialog(NULL, NULL, nullptr, 10, 0, "title"));
}

TEST(FolderBrowseDialog, NetworkLocations) {
  EXPECT_EQ(1, IsNetworkLocation("\\\\server\\share"));
  EXPECT_EQ(0, IsNetworkLocation("C:\\\\x"));
  EXPECT_EQ(0, IsNetworkLocation("\\x"));
  EXPECT_EQ(0, IsNetworkLocation(nullptr));
}

}  // namespace
