// The main window's procedure and its command dispatch: one WM_COMMAND
// vocabulary for menus, toolbar, accelerators, views, panels and workers,
// the enable rules of IDM_REFRESH_STATE, and the view, user and help
// commands. Commands whose dialogs this program does not have yet say so.
#include <stdio.h>
#include <string.h>

#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>

#include <initializer_list>

#include "app_helpers.h"
#include "bmp_button.h"
#include "companion_commands.h"
#include "job_import.h"
#include "job_list.h"
#include "job_list_lock.h"
#include "job_commands_ui.h"
#include "job_list_view.h"
#include "job_queue.h"
#include "main_window_internal.h"
#include "no_throw.h"
#include "device_preset_dialog.h"
#include "progress.h"
#include "settings_dialogs.h"
#include "template_dialogs.h"
#include "storage_commands.h"
#include "template_menu.h"
#include "user_dialogs.h"
#include "varnic.h"

namespace {

// A running slot, read under the list lock.
ExtElem *Running(AppContext *c, bool print) {
  // Both slots start as NULL, so a slot that JobRunningSlots leaves alone reads as no job running.
  ExtElem *printJob = NULL, *preRipJob = NULL;
  JobRunningSlots(c, &printJob, &preRipJob);
  return print ? printJob : preRipJob;
}

// Elements are matched by their id text, not by pointer. Two NULLs do not match, so an empty
// running slot is never taken for the selected job.
bool SameElem(ExtElem *a, ExtElem *b) { return a && b && strcmp(a->id, b->id) == 0; }

// Only the text changes, because the mask is MIIM_STRING alone; the item's id and enabled state
// stay. The FALSE makes the lookup go by command id, which also finds items inside submenus.
void SetMenuText(HMENU menu, UINT command, const char *text) {
  if (!menu) return;
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING;
  info.dwTypeData = (char *)text;
  SetMenuItemInfoA(menu, command, FALSE, &info);
}

// GetMenuState answers -1 for a command the menu does not have. MainWindowRefreshState uses this
// to skip relabelling an item that is not in the main menu.
bool MenuHolds(HMENU menu, UINT command) { return menu && GetMenuState(menu, command, MF_BYCOMMAND) != (UINT)-1; }

// The flag travels in the low word of lParam, as TB_ENABLEBUTTON expects.
void EnableToolbar(AppContext *c, UINT command, bool enable) {
  if (c->parts.toolbar) SendMessageA(c->parts.toolbar, TB_ENABLEBUTTON, command, MAKELONG(enable ? TRUE : FALSE, 0));
}

// The extension is given with its dot and compared without regard to case, from the last dot on:
// "a.b.MAF" matches ".maf". A path without a dot matches nothing.
bool HasExtension(const char *path, const char *extension) {
  const char *dot = strrchr(path, '.');
  return dot && lstrcmpiA(dot, extension) == 0;
}

// Returns 0 and changes nothing while thumbnails are hidden or when the step would leave the range
// 20 to 80. From 78, larger would give 83 and is refused, so the size stays 78 and is not clamped
// to 80.
int ThumbnailSize(HWND window, AppContext *c, UINT command) {
  if (!c->env.showThumbnail) return 0;
  int size = c->env.thumbnailSize;
  if (command == IDM_THUMB_STANDARD) {
    if (size == 80) return 0;
    size = 80;
  } else if (command == IDM_THUMB_LARGER) {
    if (size + 5 > 80) return 0;
    size += 5;
  } else {
    if (size - 5 < 20) return 0;
    size -= 5;
  }
  // The focus window is noted before the views are changed and refreshed, then restored, so the
  // keyboard stays where the user had it.
  HWND focus = GetFocus();
  c->env.thumbnailSize = size;
  for (HWND view : c->parts.listViews) JobListViewSetThumbnail(view, 1, size);
  JobListRefreshView(window, -1, 1);
  if (focus) SetFocus(focus);
  return 1;
}

// IDM_TOGGLE_THUMBNAIL flips the thumbnails; any other command that arrives here flips the colour
// space icons. The flag is changed first because the state refresh and the views both read the new
// value.
int ViewSwitch(HWND window, AppContext *c, UINT command) {
  if (command == IDM_TOGGLE_THUMBNAIL) {
    c->env.showThumbnail = c->env.showThumbnail ? 0 : 1;
    // Sent, not posted: the three thumbnail size commands are enabled or disabled by the new flag
    // before the views are rebuilt.
    SendMessageA(window, WM_COMMAND, IDM_REFRESH_STATE, 0);
    for (HWND view : c->parts.listViews) JobListViewSetThumbnail(view, c->env.showThumbnail, c->env.thumbnailSize);
    JobListRefreshView(window, -1, 1);
  } else {
    c->env.colourSpaceIcons = c->env.colourSpaceIcons ? 0 : 1;
    SendMessageA(window, WM_COMMAND, IDM_REFRESH_STATE, 0);
    for (HWND view : c->parts.listViews) JobListViewSetColorSpaceIcon(view, c->env.colourSpaceIcons);
    JobListRefreshView(window, -1, 0);
  }
  return 1;
}

// The setting and the button's latched look change together. CreateStatusBar sets the same look
// from the loaded setting at startup.
int AutoOutput(AppContext *c) {
  c->env.autoOutput = c->env.autoOutput ? 0 : 1;
  BmpButtonSetState(c->parts.autoOutputButton, c->env.autoOutput ? BMPBTN_LATCHED : BMPBTN_NORMAL, 1);
  return 1;
}

// The open action of the shell on a file of the program folder.
int OpenDocument(HWND window, AppContext *c, const char *path, const char *noProgram, const char *noFile) {
  // ShellExecuteA returns a number dressed as a handle: above 32 means success, anything else is
  // an error code. That is why it is cast to INT_PTR and compared instead of being kept as a
  // handle.
  const INT_PTR r = (INT_PTR)ShellExecuteA(window, "open", path, NULL, NULL, SW_SHOWNORMAL);
  if (r > 32) return 1;
  char text[256];
  // The caller supplies the texts for a missing viewer and a missing file. Other codes are shown
  // as a number, so a result of 5 reads "Error : No. 5".
  if (r == SE_ERR_NOASSOC)
    StrCopyN(text, sizeof text, AppLangConv(noProgram));
  else if (r == ERROR_FILE_NOT_FOUND || r == ERROR_PATH_NOT_FOUND)
    StrCopyN(text, sizeof text, AppLangConv(noFile));
  else
    snprintf(text, sizeof text, "Error : No. %d", (int)r);
  MainMessage(window, c, text, c->caption, MB_OK | MB_ICONERROR);
  return 0;
}

// User changes are refused while work is going on. The checks run in the order pre-RIP, print,
// other progress, and the first that holds picks the message; with both slots busy the pre-RIP
// text appears.
int UserCommand(HWND window, AppContext *c, UINT command) {
  const bool manage = command == IDM_USER_MANAGE;
  const char *refusal = NULL;
  if (Running(c, false))
    refusal = manage ? "プレRIP中はユーザー管理画面を開けません。" : "プレRIP中はユーザーを変更できません。";
  else if (Running(c, true))
    refusal = manage ? "印刷中はユーザー管理画面を開けません。" : "印刷中はユーザーを変更できません。";
  else if (jPgs_GetActive())
    refusal = manage ? "処理中はユーザー管理画面を開けません。" : "処理中はユーザーを変更できません。";
  if (refusal) {
    MainMessage(window, c, AppLangConv(refusal), c->caption, MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  return manage ? UserManageCommand(c, window) : UserLoginCommand(c, window);
}

// From the finished or storage list the selected jobs first move to the ready list with a queued
// state, and the queue is then told to start. On the ready list the jobs are already in place, so
// the queue functions take the selection directly.
int PrintOrPreRip(HWND window, AppContext *c, bool print) {
  if (c->currentList != JOB_LIST_READY) {
    JobsMove(window, print ? JOB_STATE_PRINT_QUEUED : JOB_STATE_PRERIP_QUEUED, c->currentList, JOB_LIST_READY, NULL);
    JobQueueStartNext(window, 1);
    return 1;
  }
  ExtElem *first = JobListGetFirstSelected(window, c->currentList);
  // An empty selection counts as handled, so the command does not go on to the default window
  // procedure.
  if (!first) return 1;
  SendMessageA(window, WM_COMMAND, IDM_REFRESH_STATE, 0);
  // Asking again for the job that already occupies the same slot does nothing. Only the first
  // selected job is compared, and only with the slot of the requested kind: a print request is not
  // held back here by a running pre-RIP.
  if (SameElem(first, Running(c, print))) return 1;
  if (print)
    JobQueuePrintSelected(window);
  else
    JobQueuePreRipSelected(window);
  return 1;
}

// Applies the combo box choice to the storage view. The first entry, or no choice at all (CB_ERR,
// -1), leaves the group text as initialised; only an index above 0 names a group.
int GroupFilter(HWND window, AppContext *c) {
  JobsSetProperty(window, JOB_LIST_STORAGE, "wflg", NULL, 0, 0);
  char group[JOBLIST_GROUP_SIZE] = "";
  const int index = (int)SendMessageA(c->parts.groupFilter, CB_GETCURSEL, 0, 0);
  // CB_GETLBTEXT takes no buffer size, so the length is asked for first. It excludes the
  // terminator and must therefore be strictly smaller than the buffer. A longer name is not
  // copied.
  if (index > 0 && SendMessageA(c->parts.groupFilter, CB_GETLBTEXTLEN, index, 0) < (LRESULT)sizeof group)
    SendMessageA(c->parts.groupFilter, CB_GETLBTEXT, index, (LPARAM)group);
  JobListViewSetGroupFilter(c->parts.listViews[JOB_LIST_STORAGE], group);
  JobListRefreshView(window, JOB_LIST_STORAGE, 0);
  return 1;
}

// lParam carries a JobRecord pointer, so the sender must keep the record alive until this handler
// has run. The change is logged under the logged-in user, the job panel is redrawn and the lists
// are saved.
int CopiesChanged(HWND window, AppContext *c, LPARAM lParam) {
  JobRecord *job = (JobRecord *)lParam;
  if (!job) return 0;
  // Room for a full path plus 256 bytes for the wording and the id; snprintf cuts off anything
  // beyond that.
  char text[JOB_PATH_SIZE + 256];
  snprintf(text, sizeof text, "%s <FILE: %s, ID: %s>", AppLangConv("出力部数を変更しました"), job->sourceFile, job->id);
  MainLog(c, c->env.loginUser.name, text);
  if (c->parts.jobPanel) InvalidateRect(c->parts.jobPanel, NULL, TRUE);
  JobListsSave(window);
  return 1;
}

}  // namespace

// Recomputes what is enabled from the selection, the current list, the running slots and the
// user's level. Other code reaches it by sending IDM_REFRESH_STATE after changing one of these.
int MainWindowRefreshState(HWND window, AppContext *c) {
  MainWindowState &s = MainState();
  const bool selected = JobListGetFirstSelected(window, c->currentList) != NULL;
  const int count = c->jobLists[c->currentList] ? jChainelGetNum(c->jobLists[c->currentList]) : 0;
  // Each rule goes to both menus through CommandStateUpdate. The last argument says whether the
  // toolbar button follows too.
  auto rule = [&](UINT command, bool enable, bool toolbar) {
    CommandStateUpdate(window, command, enable);
    if (toolbar) EnableToolbar(c, command, enable);
  };
  for (UINT command : {IDM_PRINT, IDM_SETPRINT, IDM_SETRIP, IDM_SETUP_MCN, IDM_PRERIP, IDM_MALIGN, IDM_COPY_JOBS,
                       IDM_DELETE, IDM_EXPORT})
    rule(command, selected, true);
  char quorvel[MAX_PATH * 2];
  snprintf(quorvel, sizeof quorvel, "%s\\Quorvel.exe", c->programFolder);
  // Without the program file this rule is skipped, so the disabled state CreateMenus gave the menu
  // item is not undone by selecting a job.
  if (GetFileAttributesA(quorvel) != INVALID_FILE_ATTRIBUTES) rule(IDM_START_SEPARATION, selected, true);
  for (UINT command : {IDM_REGISTER_TEMPLATE, IDM_DISCARD_PRERIP, IDM_STORE}) rule(command, selected, false);
  for (UINT command : {IDM_THUMB_STANDARD, IDM_THUMB_LARGER, IDM_THUMB_SMALLER})
    rule(command, c->env.showThumbnail != 0, false);
  rule(IDM_USER_MANAGE, c->env.loginUser.level == USER_LEVEL_GENERAL_ADMIN || c->env.loginUser.level == USER_LEVEL_ADMIN,
       false);
  rule(IDM_ABORT, Running(c, true) || Running(c, false), false);
  // Reordering needs a selection and at least two jobs in the list.
  for (UINT command : {IDM_UP, IDM_DOWN, IDM_TOP, IDM_BOTTOM}) rule(command, selected && count > 1, true);
  // A job cannot be sent to the list it is already in, so each of these two commands is off on its
  // own list.
  rule(IDM_READY, selected && c->currentList != JOB_LIST_READY, true);
  rule(IDM_FINISH, selected && c->currentList != JOB_LIST_FINISH, true);
  rule(IDM_BACKUP_STORAGE, c->currentList == JOB_LIST_STORAGE, false);
  rule(IDM_RESTORE_STORAGE, c->currentList == JOB_LIST_STORAGE, false);

  if (MenuHolds(s.mainMenu, IDM_MALIGN)) {
    HWND view = c->parts.listViews[c->currentList];
    // This comes before the loop, which reads the selected mark in each job record and not the
    // view.
    if (view) JobListViewSyncMarks(view);
    int counted = 0;
    bool layout = false;
    for (ExtElem *e = jChainelGetFirst(c->jobLists[c->currentList]); e; e = jExtElemGetNext(e)) {
      JobRecord *job = JobOfElem(e);
      // Files ending in .shf are left out of the count. One selected .maf together with two .shf
      // jobs still counts as one job and gives the edit wording.
      if (!job || job->selected != 1 || HasExtension(job->sourceFile, ".shf")) continue;
      ++counted;
      // This holds the answer for the last counted job only, which is enough because it is used
      // only when exactly one was counted.
      layout = HasExtension(job->sourceFile, ".maf");
    }
    const bool editLayout = counted == 1 && layout;
    const char *text = AppLangConv(editLayout ? "ネスティング編集" : "ネスティング");
    SetMenuText(s.mainMenu, IDM_MALIGN, text);
    SetMenuText(s.popupMenu, IDM_MALIGN, text);
    // This must come after the general rules above, which enabled the button for the selection.
    // Only the toolbar button is switched off; the menu item stays usable under its edit name.
    if (editLayout) EnableToolbar(c, IDM_MALIGN, false);
  }
  // One command serves two purposes: on the storage list it is labelled as changing the group
  // name, elsewhere as moving jobs to storage.
  if (MenuHolds(s.mainMenu, IDM_STORE)) {
    const char *text = AppLangConv(c->currentList == JOB_LIST_STORAGE ? "グループ名を変更" : "保存ジョブへ移動");
    SetMenuText(s.mainMenu, IDM_STORE, text);
    SetMenuText(s.popupMenu, IDM_STORE, text);
  }
  // The menu bars get their menus again after the texts and states have changed. These messages
  // and the check update are posted, so they run after this function returns, with the marks
  // queued last.
  if (c->parts.menuBar) PostMessageA(c->parts.menuBar, CWM_SETMENU, (WPARAM)s.mainMenu, 0);
  if (s.popupMenuBar) PostMessageA(s.popupMenuBar, CWM_SETMENU, (WPARAM)s.popupMenu, 0);
  PostMessageA(window, WM_COMMAND, IDM_UPDATE_CHECKS, 0);
  return 1;
}

// Returns -1 for a command it does not know, which MainWndProc passes to the default procedure.
// Values 0 and 1 both mean handled. Template ids form a range and are tested before the switch.
LRESULT MainWindowCommand(HWND window, AppContext *c, UINT id, UINT code, LPARAM lParam) {
  MainWindowState &s = MainState();
  if (id >= IDM_TEMPLATE_FIRST && id <= IDM_TEMPLATE_LAST) return TemplateMenuChoose(c, window, id);
  switch (id) {
    case IDM_EXIT:
      SendMessageA(window, WM_CLOSE, 0, 0);
      return 1;
    case IDM_JOBPANEL_HIDE:
    case IDM_JOBPANEL_SHOW:
    case IDM_LOGPANEL_HIDE:
    case IDM_LOGPANEL_SHOW:
      return MainWindowPanel(window, c, id);
    case IDM_TOGGLE_JOBPANEL:
      // A toggle is turned into the explicit show or hide command, so both ways end in
      // MainWindowPanel.
      SendMessageA(window, WM_COMMAND, c->env.showJobPanel ? IDM_JOBPANEL_HIDE : IDM_JOBPANEL_SHOW, 0);
      return 1;
    case IDM_TOGGLE_LOGPANEL:
      SendMessageA(window, WM_COMMAND, c->env.showLogPanel ? IDM_LOGPANEL_HIDE : IDM_LOGPANEL_SHOW, 0);
      return 1;
    case IDC_AUTO_OUTPUT:
      return AutoOutput(c);
    case IDC_GROUP_FILTER:
      // The combo box sends other notifications under the same id; only a changed selection
      // applies the filter.
      return code == CBN_SELCHANGE ? GroupFilter(window, c) : 0;
    case IDM_UPDATE_CHECKS:
      return MainWindowUpdateChecks(window, c);
    case IDM_REBUILD_TEMPLATES:
      return TemplateMenuRebuild(c, s.mainMenu, window);
    case IDM_RELAYOUT:
      return MainWindowRelayoutCaption(window);
    case IDM_COPIES_CHANGED:
      return CopiesChanged(window, c, lParam);
    case IDM_REFRESH_STATE:
      return MainWindowRefreshState(window, c);
    case IDM_PRINT:
      return PrintOrPreRip(window, c, true);
    case IDM_PRERIP:
      return PrintOrPreRip(window, c, false);
    case IDM_ABORT:
      JobQueueAbort(window);
      return 1;
    case IDM_IMPORT:
      return JobCommandRun(window, id, code, lParam);
    case IDM_TOGGLE_THUMBNAIL:
    case IDM_TOGGLE_CLRSP_ICON:
      return ViewSwitch(window, c, id);
    case IDM_THUMB_STANDARD:
    case IDM_THUMB_LARGER:
    case IDM_THUMB_SMALLER:
      return ThumbnailSize(window, c, id);
    case IDM_LIST_READY:
      return MainWindowShowList(window, c, JOB_LIST_READY);
    case IDM_LIST_FINISH:
      return MainWindowShowList(window, c, JOB_LIST_FINISH);
    case IDM_LIST_STORAGE:
      return MainWindowShowList(window, c, JOB_LIST_STORAGE);
    case IDM_USER_MANAGE:
    case IDM_USER_LOGIN:
      return UserCommand(window, c, id);
    case IDM_TEMPLATE_ENV:
      return TemplateMenuChoose(c, window, id);
    case IDM_HELP_MANUAL: {
      char path[MAX_PATH * 2];
      snprintf(path, sizeof path, "%s\\document\\help\\manual_trnw6.pdf", c->programFolder);
      return OpenDocument(window, c, path, "Adobe Readerが見つかりません。", "ヘルプマニュアルファイルが見つかりません。");
    }
    case IDM_OPEN_DETAIL_LOG: {
      char path[MAX_PATH * 2];
      // Gives log\process00.log under the program folder; OpenLogs passes the same folder and the
      // base name "process" to the detail log.
      snprintf(path, sizeof path, "%s\\%s\\%s00.log", c->programFolder, "log", "process");
      return OpenDocument(window, c, path, "テキストエディターが見つかりません。", "詳細ログファイルが見つかりません。");
    }
    case IDM_RESET_LINK:
      // lParam is handed on as an argument; CreateMenus sends 1 after a version update.
      return ResetLinkCommand(window, c, (int)lParam);
    case IDM_LOG_DOWNLOAD:
      return LogDownloadCommand(window, c);
    case IDM_BACKUP_STORAGE:
      return StorageBackupCommand(window, c);
    case IDM_RESTORE_STORAGE:
      return StorageRestoreCommand(window, c);
    case IDM_MALIGN:
      return NestingCommand(window, c);
    case IDM_SUPPORT_PAGE:
      return SupportPageCommand(window, c);
    case IDM_START_SEPARATION:
      return SeparationCommand(window, c);
    case IDM_CALIBRATION:
      return CalibrationCommand(window, c);
    case IDM_DEVICE_MANAGER:
      return DeviceManagerCommand(window, c, (int)lParam);
    case IDM_SETUP_MCN:
    case IDM_SETRIP:
    case IDM_SETPRINT:
    case IDM_EXPORT:
    case IDM_READY:
    case IDM_UP:
    case IDM_DOWN:
    case IDM_TOP:
    case IDM_BOTTOM:
    case IDM_DELETE:
    case IDM_FINISH:
    case IDM_STORE:
    case IDM_COPY_JOBS:
    case IDM_DISCARD_PRERIP:
      return JobCommandRun(window, id, code, lParam);
    case IDM_VERSION:
      return VersionCommand(c, window);
    case IDM_SETUP_ENV:
      return EnvSetupCommand(c, window);
    case IDM_EDIT_TEMPLATES:
      return TemplateEditCommand(c, window);
    case IDM_REGISTER_TEMPLATE:
      return TemplateRegisterCommand(c, window);
    case IDM_EDIT_TOOLBAR:
      return ToolbarEditCommand(window, c);
    case IDM_DEVICE_PRESETS:
      return DevicePresetCommand(c, window);
    case IDM_CHANGE_COPY:
    case IDM_IMPORT_PROFILE:
      return 0;
  }
  return -1;
}

extern "C" LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // No context is attached before WM_CREATE, so this message is taken first and carries the
  // context in its creation parameters. Messages that arrive earlier find no context and go to the
  // default procedure.
  if (message == WM_CREATE) {
    const CREATESTRUCTA *cs = (const CREATESTRUCTA *)lParam;
    return MainWindowCreate(window, cs ? (AppContext *)cs->lpCreateParams : NULL);
  }
  AppContext *c = AppContextGet(window);
  if (!c) return DefWindowProcA(window, message, wParam, lParam);
  LRESULT result = 0;
  // The job code sees each message before the switch. Whatever it claims, commands and timers
  // included, never reaches the cases below.
  if (JobRoadMessage(window, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_SIZE:
      MainWindowLayout(window, c);
      return 0;
    case WM_PAINT:
      MainWindowPaint(window, c);
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased without drawing; MainWindowPaint fills it, which avoids
      // flicker.
      return 1;
    case WM_GETMINMAXINFO: {
      MINMAXINFO *info = (MINMAXINFO *)lParam;
      info->ptMinTrackSize.x = MAIN_WINDOW_WIDTH;
      info->ptMinTrackSize.y = MAIN_WINDOW_HEIGHT;
      return 0;
    }
    case WM_NOTIFY:
      return MainWindowNotify(window, c, (NMHDR *)lParam);
    case WM_RBUTTONDOWN:
      MainWindowPopup(window);
      return 0;
    case WM_COMMAND: {
      // A C++ exception must not travel through the system's callback, so it is stopped here. The
      // fallback is 0, which counts as handled, and not -1.
      const LRESULT r = NoThrowAt(__func__, (LRESULT)0, [&] {
        return MainWindowCommand(window, c, LOWORD(wParam), HIWORD(wParam), lParam);
      });
      return r == -1 ? DefWindowProcA(window, message, wParam, lParam) : r;
    }
    case WM_TIMER:
      return 0;
    case WM_DROPFILES:
      MainWindowDrop(window, c, (HDROP)wParam);
      return 0;
    case WM_CLOSE:
      // The default procedure would destroy the window, so it is not called. Whether the window
      // really closes is left to MainWindowClose.
      MainWindowClose(window, c);
      return 0;
    case WM_DESTROY:
      MainWindowDestroy(window, c);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
