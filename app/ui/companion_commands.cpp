// The commands that start the companion programs: the nesting editor with
// its image list, the calibration wizard and the device manager waited for
// with the main window disabled, the separation tool and the support tool
// left to run on their own; and the separation tool's link reset.
#include "companion_commands.h"

#include <string.h>

#include <string>
#include <vector>

#include "app_helpers.h"
#include "companion.h"
#include "job_commands_ui.h"
#include "job_list.h"
#include "job_list_lock.h"
#include "job_list_view.h"
#include "no_throw.h"
#include "output_machines.h"
#include "varnic.h"

namespace {

// Checks whether a companion program may run, builds its command line and then either waits for it
// or lets it run alone. The nesting, calibration and device manager commands go through RunAndWait
// to CompanionRunAndWait, which keeps the main window disabled but painted until the process ends.
// Separation and SupportPage call CompanionStart themselves and only close the handles they get.
// The search record here carries a process id into the window enumeration and the window found
// back out.
struct TopWindowSearch {
  DWORD processId;
  HWND found;
};

// TRUE goes on to the next window and FALSE ends the enumeration, so the first window of the
// process is kept; found stays NULL when there is none.
BOOL CALLBACK TopWindowVisit(HWND window, LPARAM lParam) {
  TopWindowSearch *s = (TopWindowSearch *)lParam;
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  if (id != s->processId) return TRUE;
  s->found = window;
  return FALSE;
}

// The command line of a program, sized from its parts; empty on failure.
std::string CommandLine(int program, const char *folder, const char *argument) {
  // The first call has no buffer and yields only the size; the second fills a buffer of that size.
  // The returned string is a copy, so the vector may go.
  int size = CompanionCommandLine(program, folder, argument, NULL, 0);
  if (size <= 0) return "";
  std::vector<char> line((size_t)size);
  CompanionCommandLine(program, folder, argument, line.data(), size);
  return line.data();
}

// The program's own path, got by the same two calls as in CommandLine and empty on failure.
// CompanionStart takes it apart from the command line.
std::string Application(int program, const char *folder) {
  int size = CompanionProgramPath(program, folder, NULL, 0);
  if (size <= 0) return "";
  std::vector<char> path((size_t)size);
  CompanionProgramPath(program, folder, path.data(), size);
  return path.data();
}

// Without a command line it returns 0 before the main window is disabled.
int RunAndWait(HWND mainWindow, int program, AppContext *c, const char *argument) {
  std::string line = CommandLine(program, c->programFolder, argument);
  if (line.empty()) return 0;
  return CompanionRunAndWait(mainWindow, Application(program, c->programFolder).c_str(), line.c_str());
}

// The result is always 0, so a command can show the message and fail in one return statement.
int Error(HWND window, AppContext *c, const char *text) {
  CommandMessage(window, c, AppLangConv(text), AppLangConv("エラー"), MB_OK | MB_ICONERROR);
  return 0;
}

// Compares from the last dot on, ignoring case: "sheet.v2.MAF" gives ".MAF" and matches ".maf". A
// name without a dot matches nothing.
bool HasExtension(const char *name, const char *extension) {
  const char *dot = strrchr(name, '.');
  return dot && lstrcmpiA(dot, extension) == 0;
}

// Returns 0 when nothing is selected or the nesting is refused. 1 means that the command got as
// far as the launch, not that the program started.
int Nesting(HWND window, AppContext *c) {
  ExtElem *first = JobListGetFirstSelected(window, c->currentList);
  if (!first) return 0;
  ExtElem *print = NULL, *preRip = NULL;
  JobRunningSlots(c, &print, &preRip);
  if (first == print) return Error(window, c, "印刷中のジョブはネスティングの対象にできません。");
  if (first == preRip) return Error(window, c, "プレRIP中のジョブはネスティングの対象にできません。");
  // The marks are brought over from the view before NestingPrepare reads the job list, so the plan
  // follows the selection on the screen. The list may have no view.
  if (c->parts.listViews[c->currentList]) JobListViewSyncMarks(c->parts.listViews[c->currentList]);
  NestingPlan plan;
  if (!NestingPrepare(c, c->jobLists[c->currentList], &plan)) return 0;
  // Layout files among the jobs are left out with a warning if images remain, and the nesting goes
  // on; with no images there is nothing to nest and the command fails.
  if (plan.mode != -1 && plan.layoutsMet) {
    if (plan.images > 0) {
      CommandMessage(window, c,
                       AppLangConv("特殊ファイル(*.maf, *.shf)はネスティングの対象にできません。\n"
                                   "それ以外のファイルを対象にPlasketを起動します。"),
                       AppLangConv("警告"), MB_OK | MB_ICONEXCLAMATION);
    } else {
      return Error(window, c, "特殊ファイル(*.maf, *.shf)はネスティングの対象にできません。");
    }
  }
  RunAndWait(window, COMPANION_PLASKET, c, plan.argument);
  return 1;
}

int DeviceManager(HWND window, AppContext *c, int fromStart) {
  // Every package of the catalogue: the user is entitled to all of them.
  const int count = CompanionCataloguePackages(c->programFolder, NULL, 0);
  // Three numbers per package and one spare triple, so the buffer is not empty even with no
  // packages: 2 packages give 9 numbers.
  std::vector<int32_t> packages((size_t)count * 3 + 3);
  const int read = CompanionCataloguePackages(c->programFolder, packages.data(), count);
  // The catalogue is read twice and may answer with more packages the second time, but the buffer
  // was sized by the first count: with count 4 and read 6, 4 are offered.
  const int offered = read < count ? read : count;
  int size = CompanionCatalogueFilter(packages.data(), offered, NULL, 0);
  // At least one zero byte, so the argument is a valid empty string when no filter is returned.
  std::vector<char> filter((size_t)(size > 0 ? size : 1), '\0');
  CompanionCatalogueFilter(packages.data(), offered, filter.data(), size);
  RunAndWait(window, COMPANION_FLEETBOOK, c, filter.data());
  if (fromStart == 1) return 1;
  // Loaded only after the device manager has ended, so that machines added or removed there are
  // counted.
  MachineList *machines = MachineListLoad(c->printerFolder);
  if (machines) MachineListFilter(machines, MACHINE_KIND_MASK);
  const bool none = !machines || machines->count <= 0;
  MachineListFree(machines);
  // Shown without the design bracket.
  if (none)
    MessageBoxA(window,
                AppLangConv("出力機器の登録がされておりません。\nこのままでは印刷等が出来ませんのでご注意下さい。"),
                c->caption, MB_OK | MB_ICONEXCLAMATION);
  return 1;
}

int Separation(HWND window, AppContext *c) {
  ExtElem *first = JobListGetFirstSelected(window, c->currentList);
  JobRecord *job = JobOfElem(first);
  if (!job) return 0;
  if (HasExtension(job->sourceFile, ".zmr") || HasExtension(job->sourceFile, ".maf") ||
      HasExtension(job->sourceFile, ".shf"))
    return Error(window, c, "指定されたファイルは分版の対象にできません。");
  const std::string source = std::string(job->folder) + "\\" + job->sourceFile;
  std::string line = CommandLine(COMPANION_QUORVEL, c->programFolder, source.c_str());
  if (line.empty()) return 0;
  // The design is held only until the program is started and ready for input, and is ended only if
  // it was begun.
  const bool open = c->design && jSysDialogBeginDesign(window, c->design);
  PROCESS_INFORMATION process;
  const int started = CompanionStart(Application(COMPANION_QUORVEL, c->programFolder).c_str(), line.c_str(), &process);
  if (started) {
    // Waits until the program has started up, not until it ends. Closing the handles afterwards
    // leaves it running.
    WaitForInputIdle(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  if (open) jSysDialogEndDesign();
  return started;
}

int SupportPage(HWND window, AppContext *c) {
  std::string line = CommandLine(COMPANION_AIDWELL, c->programFolder, NULL);
  PROCESS_INFORMATION process;
  // An empty command line skips the start and ends in the same message as a failed start. The
  // process record is filled only on success, so the handles are closed only below.
  if (line.empty() || !CompanionStart(Application(COMPANION_AIDWELL, c->programFolder).c_str(), line.c_str(), &process)) {
    CommandMessage(window, c, AppLangConv("サポートページの表示に失敗しました。"), c->caption, MB_OK | MB_ICONERROR);
    return 0;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 1;
}

}  // namespace

extern "C" HWND ProcessTopWindowFind(DWORD processId) {
  TopWindowSearch s = {processId, NULL};
  EnumWindows(TopWindowVisit, (LPARAM)&s);
  return s.found;
}

// Works like a modal dialog: input to the main window is blocked while its messages are still
// handled. The result tells whether the program started, not how it ended.
extern "C" int CompanionRunAndWait(HWND mainWindow, const char *application, const char *commandLine) {
  if (!application || !commandLine) return 0;
  if (mainWindow) EnableWindow(mainWindow, FALSE);
  PROCESS_INFORMATION process;
  const int started = CompanionStart(application, commandLine, &process);
  if (started) {
    if (HWND top = ProcessTopWindowFind(process.dwProcessId))
      SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    bool quit = false;
    WPARAM quitCode = 0;
    for (;;) {
      // The process handle has index 0, so WAIT_OBJECT_0 + 1 means that messages have arrived.
      DWORD r = MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, INFINITE, QS_ALLINPUT);
      if (r != WAIT_OBJECT_0 + 1) break;  // the process ended (or the wait failed)
      MSG m;
      // The queue is emptied each time, because the wait reports only new input and would sleep
      // over messages left behind.
      while (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE)) {
        // A quit request does not end the wait. It is remembered and posted again after the
        // process has ended, so that the caller's message loop still receives it.
        if (m.message == WM_QUIT) {
          quit = true;
          quitCode = m.wParam;
          continue;
        }
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (quit) PostQuitMessage((int)quitCode);
  }
  if (mainWindow) {
    // Enabled before it is activated, as a disabled window takes no input. This also runs when the
    // start failed; otherwise the window would stay locked.
    EnableWindow(mainWindow, TRUE);
    SetActiveWindow(mainWindow);
  }
  return started;
}

extern "C" int NestingCommand(HWND mainWindow, AppContext *c) {
  if (!mainWindow || !c) return 0;
  return NoThrowAt(__func__, 0, [&] { return Nesting(mainWindow, c); });
}

// Only a running print blocks the calibration; the pre-RIP slot is not asked for.
extern "C" int CalibrationCommand(HWND mainWindow, AppContext *c) {
  if (!mainWindow || !c) return 0;
  ExtElem *print = NULL;
  JobRunningSlots(c, &print, NULL);
  if (print) {
    CommandMessage(mainWindow, c, AppLangConv("印刷中はプリンタキャリブレーションを起動できません。"),
                     AppLangConv("警告"), MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  return NoThrowAt(__func__, 0, [&] { return RunAndWait(mainWindow, COMPANION_BRINDAK, c, NULL); });
}

extern "C" int DeviceManagerCommand(HWND mainWindow, AppContext *c, int fromStart) {
  if (!mainWindow || !c) return 0;
  return NoThrowAt(__func__, 0, [&] { return DeviceManager(mainWindow, c, fromStart); });
}

extern "C" int SeparationCommand(HWND mainWindow, AppContext *c) {
  if (!mainWindow || !c) return 0;
  return NoThrowAt(__func__, 0, [&] { return Separation(mainWindow, c); });
}

extern "C" int SupportPageCommand(HWND mainWindow, AppContext *c) {
  if (!mainWindow || !c) return 0;
  return NoThrowAt(__func__, 0, [&] { return SupportPage(mainWindow, c); });
}

// Returns 1 whether the answer was yes or no; the link is written only on yes.
extern "C" int ResetLinkCommand(HWND mainWindow, AppContext *c, int afterUpdate) {
  if (!c) return 0;
  const char *question = afterUpdate == 1
                             ? "ソフトがバージョンアップされました。\n関連アプリケーションとの連携をリセットしますか？"
                             : "関連アプリケーションとの連携をリセットしますか？";
  if (CommandMessage(mainWindow, c, AppLangConv(question), AppLangConv("連携のリセット"),
                       MB_YESNO | MB_ICONQUESTION) == IDYES)
    CompanionWriteQuorvelLink(c->programFolder, c->env.hotFolder);
  return 1;
}
