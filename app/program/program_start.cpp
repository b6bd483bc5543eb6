// The start of the print server: the program folder, one running print
// server at a time, the start-up list's programs, and the order of WinMain
// from the main window's creation to the message loop.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include <windows.h>
#include <shellapi.h>

#include "app_helpers.h"
#include "no_throw.h"
#include "output_machines.h"
#include "settings_dialogs.h"
#include "trnw6.h"
#include "ui_helpers.h"
#include "user_dialogs.h"
#include "varnic.h"
#include "window_layer.h"

namespace {

// Brings the print server up and runs its message loop. Trnw6Run wraps Run, which first yields to
// a main window that already exists, then creates the AppContext, runs the start-up list to its
// end and creates the window with that context. A general administrator must exist before the
// background work begins, and the machine check and prompts follow. Once created, the context is
// destroyed on each of Run's return paths, after the window's messages have been handled.
const char kAutoExecDir[] = "\\AUTOEXEC_LIST";

// Dispatches this thread's messages until the process ends.
void WaitPumping(HANDLE process) {
  for (;;) {
    DWORD r = MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_ALLINPUT);
    // WAIT_OBJECT_0 + 1 means input has arrived; the process's end and a failed wait both leave
    // the loop.
    if (r != WAIT_OBJECT_0 + 1) return;
    MSG msg;
    // The queue is emptied before waiting again, because the wait wakes only for new input, not
    // for messages it has already reported.
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
}

bool EndsWithBat(const char *path) {
  const size_t n = strlen(path);
  // The length test keeps the pointer inside the string, and the comparison ignores case, so
  // RUN.BAT matches too.
  return n >= 4 && lstrcmpiA(path + n - 4, ".bat") == 0;
}

int MachineCount(const AppContext *c) {
  // Loaded anew at each call, so a machine registered since the last count is seen. A list that
  // cannot be loaded counts as no machines.
  MachineList *list = MachineListLoad(c->printerFolder);
  if (!list) return 0;
  MachineListFilter(list, 0x11);
  const int count = list->count;
  MachineListFree(list);
  return count;
}

}  // namespace

extern "C" int ProgramFolderGet(HINSTANCE instance, char *path) {
  if (!path) return 0;
  char module[MAX_PATH];
  DWORD n = GetModuleFileNameA(instance, module, sizeof module);
  // A result as long as the buffer means the path was cut off, so it is refused and the caller's
  // buffer stays as it was.
  if (n == 0 || n >= sizeof module) return 0;
  char *cut = NULL;
  // CharNextA steps over whole double-byte characters, whose second byte can equal a backslash in
  // Japanese code pages. C:\Print\app.exe becomes C:\Print and 8 is returned. The caller's buffer
  // must hold MAX_PATH characters.
  for (char *p = module; *p; p = CharNextA(p))
    if (*p == '\\') cut = p;
  if (cut) *cut = '\0';
  strcpy(path, module);
  return (int)strlen(path);
}

extern "C" int MainWindowActivateExisting(void) {
  HWND window = FindWindowA(MAIN_WINDOW_CLASS, NULL);
  if (!window) return 0;
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  // If the running program has a dialog open, that dialog comes to the front instead of its
  // disabled owner; without one the window itself is returned.
  HWND popup = GetLastActivePopup(window);
  SetForegroundWindow(popup ? popup : window);
  return 1;
}

extern "C" int AutoExecCommand(const char *fullPath, char *application, int applicationSize, char *commandLine,
                               int commandLineSize) {
  if (!fullPath || !*fullPath || !application || !commandLine || applicationSize <= 0 || commandLineSize <= 0)
    return 0;
  char app[MAX_PATH * 2], line[MAX_PATH * 3];
  if (EndsWithBat(fullPath)) {
    // The command interpreter by its full path, the batch file quoted.
    char system[MAX_PATH];
    UINT n = GetSystemDirectoryA(system, sizeof system);
    if (n == 0 || n >= sizeof system) return 0;
    snprintf(app, sizeof app, "%s\\cmd.exe", system);
    snprintf(line, sizeof line, "\"%s\" /C \"%s\"", app, fullPath);
  } else {
    snprintf(app, sizeof app, "%s", fullPath);
    snprintf(line, sizeof line, "\"%s\"", fullPath);
  }
  // Both results must fit with their terminator before either is copied, so a refusal leaves both
  // output buffers unchanged.
  if ((int)strlen(app) >= applicationSize || (int)strlen(line) >= commandLineSize) return 0;
  strcpy(application, app);
  strcpy(commandLine, line);
  return 1;
}

extern "C" int AutoExecListRun(const char *listPath, const char *folder) {
  if (!listPath || !folder || GetFileAttributesA(listPath) == INVALID_FILE_ATTRIBUTES) return 0;
  return NoThrowAt(__func__, 0, [&] {
    HREGS store = jRegsOpen(listPath);
    if (!store) return 0;
    // The values are copied out and the store closed before the first program starts, so it is not
    // held open while programs run.
    std::vector<std::string> values;
    if (jRegsOpenDirectory(store, kAutoExecDir)) {
      const int keys = jRegsEnumKey(store, NULL);
      if (keys > 0) {
        std::vector<char> names((size_t)keys * REGS_NAME_SLOT + 1, '\0');
        jRegsEnumKey(store, names.data());
        for (int i = 0; i < keys; ++i) {
          char value[REGS_VALUE_BUFFER];
          if (jRegsGetKey(store, &names[(size_t)i * REGS_NAME_SLOT], value) && value[0]) values.push_back(value);
        }
      }
    }
    jRegsClose(store);  // read only
    int result = 0;
    for (const std::string &value : values) {
      char full[MAX_PATH * 2];
      snprintf(full, sizeof full, "%s\\%s", folder, value.c_str());
      // The joined text must name an existing file, so an entry cannot carry arguments: folder
      // C:\Print and value tools\a.bat give C:\Print\tools\a.bat. Entries that fail are skipped
      // and the rest still run.
      if (strlen(full) >= MAX_PATH || GetFileAttributesA(full) == INVALID_FILE_ATTRIBUTES) continue;
      char application[MAX_PATH], commandLine[MAX_PATH * 2];
      if (!AutoExecCommand(full, application, sizeof application, commandLine, sizeof commandLine)) continue;
      STARTUPINFOA si = {};
      si.cb = sizeof si;
      // Without this flag wShowWindow would be ignored and the program's window shown.
      si.dwFlags = STARTF_USESHOWWINDOW;
      si.wShowWindow = SW_HIDE;
      PROCESS_INFORMATION pi = {};
      if (!CreateProcessA(application, commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) continue;
      // Reports that at least one program was started; exit codes are not looked at.
      result = 1;
      if (pi.hProcess) {
        // Programs run one after another, each ending before the next starts, while this thread's
        // messages are still served.
        WaitPumping(pi.hProcess);
        CloseHandle(pi.hProcess);
      }
      if (pi.hThread) CloseHandle(pi.hThread);
    }
    return result;
  });
}

extern "C" ATOM MainWindowRegisterClass(HINSTANCE instance) {
  WindowClassInfo wc;
  wc.name = MAIN_WINDOW_CLASS;
  wc.proc = MainWndProc;
  wc.style = 0;
  wc.icon = (HICON)LoadImageA(instance, "IDI_APP", IMAGE_ICON, 32, 32, 0);
  wc.smallIcon = (HICON)LoadImageA(instance, "IDI_APP", IMAGE_ICON, 16, 16, 0);
  if (!WindowRegisterClass(instance, wc)) return 0;
  WNDCLASSEXA known = {};
  known.cbSize = sizeof known;
  // Run tests this value only for zero; the structure filled in is not used.
  return (ATOM)GetClassInfoExA(instance, MAIN_WINDOW_CLASS, &known);
}

namespace {

// The design bracket of the start-up's own boxes and dialogs.
struct Bracket {
  // Remembers whether the design was really begun, so the destructor ends only what this object
  // started.
  bool open;
  Bracket(HWND window, HREGS design) : open(window && design && jSysDialogBeginDesign(window, design)) {}
  ~Bracket() {
    if (open) jSysDialogEndDesign();
  }
};

void Place(HWND window, const AppContext *c, int showCommand) {
  const RECT &r = c->env.mainWindow;
  // A stored rectangle without width means no saved place, and the window is centred. Left 100,
  // right 1100, top 50, bottom 750 gives 1000 by 700 at 100, 50.
  if (r.right - r.left > 0)
    SetWindowPos(window, NULL, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  else
    WindowCenterOnDesktop(window, NULL);
  // Maximized after the placing, so restoring it later returns to the stored rectangle.
  if (c->env.maximized == 1) SendMessageA(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  ShowWindow(window, showCommand);
  UpdateWindow(window);
}

void CheckMachines(HWND window, AppContext *c) {
  // The first pass opens the device manager when no machine is found; the second counts again and
  // warns only if there is still none.
  for (int pass = 0; pass < 2; ++pass) {
    if (MachineCount(c) > 0) return;
    if (pass == 0) SendMessageA(window, WM_COMMAND, IDM_DEVICE_MANAGER, 1);
  }
  Bracket bracket(window, c->design);
  MessageBoxA(window,
              AppLangConv("出力機器の登録がされておりません。\nこの状態では印刷等が出来ませんのでご注意下さい。"),
              c->caption, MB_OK | MB_ICONEXCLAMATION);
}

int Run(HINSTANCE instance, int showCommand) {
  InitCommonControls();
  INITCOMMONCONTROLSEX icc = {sizeof icc, 0x1FFF};
  InitCommonControlsEx(&icc);
  char folder[MAX_PATH] = "";
  ProgramFolderGet(instance, folder);
  // Comes before the class and the context are made, so a second start leaves nothing to release.
  if (MainWindowActivateExisting()) return 0;
  if (!MainWindowRegisterClass(instance)) return 0;
  AppContext *c = AppContextCreate(instance, MAIN_WINDOW_TITLE);
  if (!c) return 0;
  AppContextReportFailures(c);
  char list[MAX_PATH * 2];
  snprintf(list, sizeof list, "%s\\ini\\autoexec.rgs", c->programFolder);
  // Returns only after the listed programs have ended, so the main window does not exist while
  // they run.
  AutoExecListRun(list, c->programFolder);

  HWND window = jCreateWindowEx(0, MAIN_WINDOW_CLASS, MAIN_WINDOW_TITLE, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                CW_USEDEFAULT, CW_USEDEFAULT, MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT, NULL, NULL,
                                instance, c, c->design);
  if (!window) {
    AppContextDestroy(c);
    return 0;
  }
  Place(window, c, showCommand);

  // No general administrator (a new installation, or a user list without
  // one): the first one logs in by registering; only then do the timer and
  // the hot folder start (a cancel ends the program with no worker ever
  // started).
  if (!UserRegisterFirstAdmin(c, window)) {
    DestroyWindow(window);
    // Serves the remaining messages until WM_QUIT or an error, and only then is the context
    // released.
    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0) DispatchMessageA(&msg);
    AppContextDestroy(c);
    return 0;
  }
  MainWindowStartRoad(window);
  // Sent, not posted: both commands are handled before the machines are checked.
  SendMessageA(window, WM_COMMAND, IDM_REBUILD_TEMPLATES, 0);
  SendMessageA(window, WM_COMMAND, IDM_REFRESH_STATE, 0);
  CheckMachines(window, c);
  StartupPrompts(c, window);
  DragAcceptFiles(window, TRUE);
  HACCEL accelerators = LoadAcceleratorsA(instance, AppLangConv("IDR_ACCELERATOR"));

  MSG msg = {};
  int quit = 0;
  for (;;) {
    BOOL got = GetMessageA(&msg, NULL, 0, 0);
    if (got == 0) {
      quit = (int)msg.wParam;
      break;
    }
    // An error returns -1, which a plain truth test would take for a message; the exit code then
    // stays 0.
    if (got == -1) break;
    // A keystroke turned into a command is finished here and must not be dispatched as a key as
    // well.
    if (accelerators && TranslateAcceleratorA(window, accelerators, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  AppContextDestroy(c);
  return quit;
}

}  // namespace

extern "C" int Trnw6Run(HINSTANCE instance, int showCommand) {
  return NoThrowAt(__func__, 0, [&] { return Run(instance, showCommand); });
}
