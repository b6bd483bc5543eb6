// Quorvel.exe itself: the command line's image, one instance, the settings
// written at exit beside the program.
#include <windows.h>

#include <string>

#include "quorvel_internal.h"
#include "suite_testing.h"
#include "test_process.h"

namespace {

// A dialog of another process with the caption.
HWND OtherDialog(const char *caption) {
  HWND w = NULL;
  // Passing the last hit back in resumes the search behind it; starting from NULL each time would
  // return the same rejected dialog for ever.
  while ((w = FindWindowExA(NULL, w, "#32770", caption)) != NULL) {
    DWORD process = 0;
    GetWindowThreadProcessId(w, &process);
    if (process != GetCurrentProcessId() && IsWindowVisible(w)) return w;
  }
  return NULL;
}

TEST(QuorvelProgram, ReportsAnUnreadableArgumentAndSavesItsSettingsAtExit) {
  StagedFolder stage({"Quorvel.exe", "Base.dll", "Tintra.dll", "Pixorb.dll", "Halvern.dll"});
  // The folder is given relative to the program with @, and the saved file is later expected to
  // hold the full path.
  ASSERT_TRUE(stage.Write("Quorvel.rgs", "<QUORVEL>\r\n    SEND_FOLDER = @Hot\r\n    SCRNDPI = 720\r\n</QUORVEL>\r\n"));
  const std::string missing = stage / "no such.tif";
  TestProcess tool;
  ASSERT_TRUE(tool.Start(stage / "Quorvel.exe", "\"" + missing + "\""));
  HWND box = NULL;
  ASSERT_TRUE(WaitFor([&] { return (box = OtherDialog(QUORVEL_NAME)) != NULL; }));
  // Posting returns at once, so the next wait must also see the box gone before the main window is
  // examined.
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  HWND window = NULL;
  ASSERT_TRUE(WaitFor([&] { return (window = FindWindowA(QUORVEL_CLASS, NULL)) != NULL && !OtherDialog(QUORVEL_NAME); }));
  char caption[256] = "";
  GetWindowTextA(window, caption, sizeof caption);
  EXPECT_STREQ(QUORVEL_NAME, caption);
  // A second start ends at once.
  TestProcess second;
  ASSERT_TRUE(second.Start(stage / "Quorvel.exe", ""));
  // Starting at 1 makes sure that the 0 checked below was really delivered by the ended process.
  DWORD code = 1;
  EXPECT_TRUE(second.Ended(20000, &code));
  EXPECT_EQ(0u, code);
  PostMessageA(window, WM_CLOSE, 0, 0);
  // The settings are written on the way out, so the file may be read only after the process has
  // ended.
  EXPECT_TRUE(tool.Ended(20000, &code));
  const std::string saved = ReadBytes(stage / "Quorvel.rgs");
  EXPECT_NE(std::string::npos, saved.find("    IMAGE_PATH = " + missing + "\r\n")) << saved;
  EXPECT_NE(std::string::npos, saved.find("    SEND_FOLDER = " + (stage / "Hot") + "\r\n")) << saved;  // expanded
  EXPECT_NE(std::string::npos, saved.find("    SCRNDPI = 720\r\n")) << saved;
  EXPECT_NE(std::string::npos, saved.find("    WIN_RIGHT = ")) << saved;
}

}  // namespace
