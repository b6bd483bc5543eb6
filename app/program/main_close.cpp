// Files dropped on the main window, closing (refused while work runs; a
// running import is cancelled first) and the window's destruction
// (settings, templates and users saved, logs closed), and the log and
// message helpers the main window's files share.
#include <stdio.h>
#include <string.h>

#include <windows.h>
#include <shellapi.h>

#include <initializer_list>

#include "app_helpers.h"
#include "bmp_button.h"
#include "job_import.h"
#include "job_commands_ui.h"
#include "job_list.h"
#include "job_list_lock.h"
#include "job_list_view.h"
#include "job_queue.h"
#include "log_panel.h"
#include "main_window_internal.h"
#include "progress.h"
#include "user_dialogs.h"
#include "varnic.h"

// Carries the main window from dropped files to its end, with the AppContext as the shared state.
// Closing first looks for running work, then records the window's placement in c->env and writes
// the last log line while the logs are still open. Destruction later saves that same c->env, so
// the placement reaches the settings file only through both steps.
void MainLog(AppContext *c, const char *tag, const char *text) {
  CommandLog(c, tag ? tag : "", LOG_INFO, text);
}

void MainLogJob(AppContext *c, ExtElem *e, const char *text) { CommandLogJob(c, e, LOG_INFO, text); }

int MainMessage(HWND window, AppContext *c, const char *text, const char *title, UINT type) {
  return CommandMessage(window, c, text, title, type);
}

void MainWindowDrop(HWND window, AppContext *c, HDROP drop) {
  if (!drop) return;
  // Index 0xFFFFFFFF asks for the number of files instead of a name.
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, NULL, 0);
  for (UINT i = 0; i < count; ++i) {
    char path[MAX_PATH];
    const UINT n = DragQueryFileA(drop, i, path, sizeof path);
    if (n == 0 || n >= sizeof path) continue;
    ExtElem *job = JobImportFile(window, path, 1);
    if (job) MainLogJob(c, job, AppLangConv("画像・図面の取り込みが完了しました"));
  }
  // Frees the drop's memory, so it comes after the last name is read; the view and lists are then
  // brought up to date once for the whole drop.
  DragFinish(drop);
  JobListRefreshView(window, JOB_LIST_READY, 0);
  JobListsSave(window);
}

void MainWindowClose(HWND window, AppContext *c) {
  ExtElem *print = NULL, *preRip = NULL;
  JobRunningSlots(c, &print, &preRip);
  // The first match wins: with a print and a pre-RIP both running, only the print message is
  // shown.
  const char *refusal = print    ? "印刷中は終了できません。"
                        : preRip ? "プレRIP中は終了できません。"
                        : jPgs_GetActive()    ? "処理中は終了できません。"
                                              : NULL;
  if (refusal) {
    MainMessage(window, c, AppLangConv(refusal), AppLangConv("警告"), MB_OK | MB_ICONINFORMATION);
    return;
  }
  // An import running on this thread (the close came through its wait) is
  // cancelled; its end posts WM_CLOSE again, and the close goes on then.
  if (JobImportCloseRequest()) return;
  if (IsZoomed(window)) {
    c->env.maximized = 1;
  } else {
    c->env.maximized = 0;
    // A maximized or minimized window leaves the stored rectangle as it was, since its present one
    // is not the normal size and place.
    if (!IsIconic(window)) GetWindowRect(window, &c->env.mainWindow);
  }
  LogHandlerContext log = {};
  log.messageLog = c->messageLog;
  log.code = c->univLog;
  // Must come before DestroyWindow, because the destruction closes the message log and releases
  // univLog.
  LogHandler((intptr_t)&log, LOG_INFO, AppLangConv("終了しました"));
  if (c->messageLog) MessageLogRewrite(c->messageLog);
  DestroyWindow(window);
}

// Handles and pointers are set to NULL once released, so a later test finds nothing left to use or
// free twice.
void MainWindowDestroy(HWND window, AppContext *c) {
  MainWindowState &s = MainState();
  KillTimer(window, TIMER_AUTORUN);
  uint32_t watch = HotFolderWatchId();
  if (watch) ShellNotifySet(window, 0, &watch, NULL);
  char path[MAX_PATH * 2];
  snprintf(path, sizeof path, "%s\\%s", c->templateFolder, TEMPLATE_TABLE_FILE);
  TemplateListSave(c->templates, path);
  if (c->messageLog) {
    LogPanelCloseLog(c->parts.logPanel, c->messageLog);
    c->messageLog = NULL;
  }
  jUnivLogReleaseCode(&c->univLog);
  if (c->parts.autoOutputButton) BmpButtonDestroy(c->parts.autoOutputButton);
  c->parts.autoOutputButton = NULL;
  for (HBITMAP &image : s.autoOutputImages) {
    if (image) DeleteObject(image);
    image = NULL;
  }
  for (HICON &icon : s.menuIcons) {
    if (icon) DestroyIcon(icon);
    icon = NULL;
  }
  for (HBITMAP *strip : {&s.menuIconStrip, &s.toolbarStrip, &s.toolbarHotStrip, &s.tabNormal, &s.tabPush}) {
    if (*strip) DeleteObject(*strip);
    *strip = NULL;
  }
  EnvSettingsSave(c->settingsPath, &c->env);
  // The path buffer, done with for the templates, is filled anew here; without a user table or a
  // path nothing is written.
  if (c->users && UserListPath(c, path)) UserTableSave(path, c->users);
  s.roadStarted = false;
  // Ends the message loop with quit code 0.
  PostQuitMessage(0);
}
