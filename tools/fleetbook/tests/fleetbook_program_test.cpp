// Fleetbook.exe itself: one instance, the frame sized to its dialog, the
// command line's first triple selecting the packages, Cancel ending it.
#include <windows.h>

#include <string>

#include "fleetbook_internal.h"
#include "fleetbook_rc.h"
#include "suite_testing.h"
#include "test_process.h"

namespace {

TEST(FleetbookProgram, OneInstanceOfferingTheFirstTriplesPackagesEndsOnCancel) {
  StagedFolder stage({"Fleetbook.exe", "Base.dll"});
  CreateDirectoryA((stage / "ini").c_str(), NULL);
  CreateDirectoryA((stage / "Printer").c_str(), NULL);
  ASSERT_TRUE(stage.Write("ini\\mcn_edition.rgs",
                          "<P1>\r\n    TITLE = One\r\n    VENDOR = 1\r\n    PRODUCT = 2\r\n    EDIT_VER = 3\r\n"
                          "    <L>\r\n        NAME = Laser\r\n        CLASS = l\r\n    </L>\r\n</P1>\r\n"
                          "<P2>\r\n    TITLE = Second\r\n    VENDOR = 4\r\n    PRODUCT = 5\r\n    EDIT_VER = 6\r\n</P2>\r\n"));
  ASSERT_TRUE(stage.Write("Printer\\printers.rgs", ""));
  TestProcess first;
  ASSERT_TRUE(first.Start(stage / "Fleetbook.exe", "2 1:2:3 4:5:6"));
  HWND frame = NULL;
  ASSERT_TRUE(WaitFor([&] { return (frame = FindWindowA(FLEETBOOK_CLASS, NULL)) != NULL; }));
  HWND dialog = NULL;
  ASSERT_TRUE(WaitFor([&] { return (dialog = FindWindowExA(frame, NULL, "#32770", NULL)) != NULL; }));
  // Ready once the frame has been fitted to the started dialog.
  RECT frameBox, dialogBox;
  EXPECT_TRUE(WaitFor([&] {
    GetWindowRect(frame, &frameBox);
    GetWindowRect(dialog, &dialogBox);
    return IsWindowVisible(dialog) && frameBox.right - frameBox.left >= dialogBox.right - dialogBox.left &&
           frameBox.bottom - frameBox.top >= dialogBox.bottom - dialogBox.top;
  }));
  char title[128] = "";
  GetWindowTextA(frame, title, sizeof title);
  EXPECT_STREQ(FLEETBOOK_TITLE, title);
  HWND packages = GetDlgItem(dialog, IDC_PACKAGE);
  EXPECT_EQ(1, (int)SendMessageA(packages, CB_GETCOUNT, 0, 0));
  // "One", not "Second" (texts do not cross processes by pointer).
  EXPECT_EQ(3, (int)SendMessageA(packages, CB_GETLBTEXTLEN, 0, 0));
  // A second start ends at once.
  TestProcess second;
  ASSERT_TRUE(second.Start(stage / "Fleetbook.exe", "0"));
  DWORD code = 1;
  EXPECT_TRUE(second.Ended(20000, &code));
  EXPECT_EQ(0u, code);
  // Cancel ends the tool without writing.
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(first.Ended(20000, &code));
  EXPECT_EQ("", ReadBytes(stage / "Printer\\printers.rgs"));
}

}  // namespace
