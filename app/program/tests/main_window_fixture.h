// The main window in this process on a prepared program folder (the laser
// printer's machine with a file port), for the tests that drive its
// commands.
#ifndef MAIN_WINDOW_FIXTURE_H
#define MAIN_WINDOW_FIXTURE_H

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "app_helpers.h"
#include "job_list.h"
#include "program_folder.h"
#include "suite_testing.h"
#include "trnw6.h"
#include "user_table.h"
#include "varnic.h"

// Builds a temporary program folder, an application context on it and a visible main window before
// each test, and takes them down afterwards. The folder must be complete before the context is
// made, and the context must exist before the window, which gets it as its creation parameter;
// teardown goes the other way. Nobody is logged in at the start.
class MainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    PreparedFolder p;
    p.folder = dir.path();
    p.driverDll = ProgramFolder() + "\\HV527KZ.dll";
    p.outputFile = dir / "out.prn";
    p.resolution = 72;
    std::string error;
    ASSERT_EQ(1, PrepareProgramFolder(p, &error)) << error;
    CopyFileA((ProgramFolder() + "\\CwTrnw6.rgs").c_str(), (dir / "CwTrnw6.rgs").c_str(), FALSE);
    for (const char *folder : {"design", "varnic_design"}) {
      CreateDirectoryA((dir / folder).c_str(), NULL);
      FolderCopy((dir / folder).c_str(), (ProgramFolder() + "\\" + folder).c_str(), NULL);
    }
    // An earlier test in this process may have left the class registered. On the first run this
    // fails, which doesn't matter.
    UnregisterClassA(MAIN_WINDOW_CLASS, GetModuleHandleA(NULL));
    MainWindowRegisterClass(GetModuleHandleA(NULL));
    context = AppContextCreateFor(GetModuleHandleA(NULL), "Tarnwick 6", (dir / "Trnw6.exe").c_str());
    ASSERT_TRUE(context);
    main = jCreateWindowEx(0, MAIN_WINDOW_CLASS, MAIN_WINDOW_TITLE, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                           MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT, NULL, NULL, GetModuleHandleA(NULL), context,
                           context->design);
    ASSERT_TRUE(main);
    ShowWindow(main, SW_SHOW);
    Pump();
  }

  void TearDown() override {
    if (main && IsWindow(main)) {
      SendMessageA(main, WM_CLOSE, 0, 0);
      // Covers a window that refused or put off the close.
      if (IsWindow(main)) DestroyWindow(main);
    }
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      // Taken out of the queue and dropped, so a quit posted by the closing window can't end a
      // message loop of the next test.
      if (msg.message == WM_QUIT) continue;
      DispatchMessageA(&msg);
    }
    AppContextDestroy(context);
  }

  static void Pump() {
    // The condition is never true, so the full time passes.
    WaitFor([] { return false; }, 100);
  }

  TempDir dir;
  AppContext *context = nullptr;
  HWND main = NULL;
};

#endif
