// A print server's program folder, context, hidden main window and logs
// for the tests of the user dialogs; the main window records the commands
// it is sent. Restart() is a new run in the same folder.
#ifndef USER_FIXTURE_H
#define USER_FIXTURE_H

#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_context.h"
#include "dialog_steps.h"
#include "suite_testing.h"
#include "job_list.h"
#include "user_dialogs.h"

class UserFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to exist before Start, which opens its logs inside it.
    CreateDirectoryA((dir / "log").c_str(), NULL);
    Start();
  }
  void TearDown() override { Stop(); }

  void Start() {
    context = AppContextCreateFor(GetModuleHandleA(NULL), "Tarnwick 6", (dir / "Trnw6.exe").c_str());
    ASSERT_TRUE(context);
    AppContextSetupLanguage(context);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = MainProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "UserFixtureMain";
    // Fails on a second Start in the same process because the class exists already. The result is
    // ignored, as the first registration still serves.
    RegisterClassA(&wc);
    main = CreateWindowExA(0, wc.lpszClassName, "main", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, NULL, NULL,
                           wc.hInstance, NULL);
    ASSERT_TRUE(main);
    context->mainWindow = main;
    // The log gets addresses inside this fixture and the context, so both must outlive it; Stop
    // therefore frees it before the context.
    context->messageLog = MessageLogCreate((dir / "log\\message.log").c_str(), &panel, PanelAdd, PanelText,
                                           &context->logLock);
    jUnivLogGenerateCode((dir / "log").c_str(), "Trnw6", &context->univLog);
    // The list is static and would otherwise carry commands over from an earlier test or run.
    Commands().clear();
  }

  // Clearing context makes a second call harmless, for instance TearDown after a test that has
  // stopped by itself.
  void Stop() {
    if (!context) return;
    MessageLogFree(context->messageLog);
    jUnivLogReleaseCode(&context->univLog);
    DestroyWindow(main);
    AppContextDestroy(context);
    context = NULL;
  }

  // The folder and the panel lines belong to the fixture and survive; everything held in the
  // context is lost unless it was saved.
  void Restart() {
    Stop();
    Start();
  }

  std::string UserFile() { return ReadBytes(dir / USER_LIST_FILE); }

  // Every byte of every file in the program folder.
  std::string AllFiles() { return FilesUnder(dir.path()); }

  // Static because the window procedure has no fixture object to reach.
  static std::vector<UINT> &Commands() {
    static std::vector<UINT> commands;
    return commands;
  }

  // The record starts zeroed, so the user has no option set. The password goes through
  // UserPasswordSet to be held in the form the program verifies.
  void AddUser(const char *id, int32_t level, const char *name, const char *password) {
    UserRecord r = {};
    strcpy(r.id, id);
    strcpy(r.name, name);
    r.level = level;
    UserPasswordSet(&r, password);
    UserTableAppend(context->users, &r);
  }

  TempDir dir;
  AppContext *context = NULL;
  HWND main = NULL;
  std::vector<std::string> panel;

 private:
  static LRESULT CALLBACK MainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // The low word is the command id; the high word, a notification code, is dropped.
    if (m == WM_COMMAND) Commands().push_back(LOWORD(wp));
    return DefWindowProcA(w, m, wp, lp);
  }
  static int PanelAdd(void *panel, const char *text) {
    ((std::vector<std::string> *)panel)->push_back(text);
    return 1;
  }
  // Returns the length without the terminator, and a null buffer just asks for it. One line "ab"
  // gives 4, for which the buffer needs 5 bytes.
  static int PanelText(void *panel, char *buffer) {
    std::string t;
    for (const std::string &l : *(std::vector<std::string> *)panel) t += l + "\r\n";
    if (buffer) memcpy(buffer, t.c_str(), t.size() + 1);
    return (int)t.size();
  }
  // Goes down into subfolders and joins all contents into one string to search.
  static std::string FilesUnder(const std::string &folder) {
    std::string all;
    for (const std::string &name : FolderNames(folder)) {
      std::string path = folder + "\\" + name;
      DWORD a = GetFileAttributesA(path.c_str());
      all += (a & FILE_ATTRIBUTE_DIRECTORY) ? FilesUnder(path) : ReadBytes(path);
    }
    return all;
  }
};

#endif
