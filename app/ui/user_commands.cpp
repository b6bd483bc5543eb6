// The print server's steps around its users: the start-up login, the first
// general administrator, changing the user and user management, each run
// inside the design bracket, with the user list saved where it changed.
#include <stdio.h>
#include <string.h>

#include "app_helpers.h"
#include "dialog_common.h"
#include "job_list.h"
#include "no_throw.h"
#include "user_dialogs.h"
#include "varnic.h"

namespace {

bool Save(const AppContext *c) {
  char path[MAX_PATH];
  return UserListPath(c, path) && UserTableSave(path, c->users);
}

int StartupLogin(AppContext *c, HWND main) {
  char path[MAX_PATH];
  if (!UserListPath(c, path)) return USER_START_REFUSED;
  UserLoadReport report;
  UserTableLoadEx(path, c->users, &report);
  if (report.fileState == SETTINGS_FILE_DAMAGED || report.fileState == SETTINGS_FILE_UNREADABLE) {
    // Taken as no users, it would let whoever is at the screen register
    // as general administrator: the start stops and the file stays.
    char text[MAX_PATH + 512];
    snprintf(text, sizeof text,
             AppLangConv(report.fileState == SETTINGS_FILE_DAMAGED
                             ? "ユーザー情報ファイル %s は壊れています。\nファイルはそのまま残してあります。\nTarnwickの起動を中止します。"
                             : "ユーザー情報ファイル %s を読み込めません。\nファイルはそのまま残してあります。\nTarnwickの起動を中止します。"),
             path);
    DesignBracket bracket(main, c->design);
    MessageBoxA(main, text, c->caption, MB_OK | MB_ICONSTOP);
    return USER_START_REFUSED;
  }
  if (report.converted) Save(c);  // the passwords of an earlier file leave it at once

  UserRecord *remembered = c->env.loginUser.id[0]
                               ? UserTableGet(c->users, UserTableFind(c->users, c->env.loginUser.id, NULL), NULL)
                               : NULL;
  if (remembered) c->env.loginUser = *remembered;
  if (c->users->count == 0) return USER_START_REGISTER;

  DesignBracket bracket(main, c->design);
  int replaced = 0;
  if (!UserLoginDialogEx(main, c->users, &c->env.loginUser, &replaced)) {
    MessageBoxA(main, AppLangConv("ログインに失敗しました。\nTarnwickの起動を中止します。"), c->caption,
                MB_OK | MB_ICONEXCLAMATION);
    return USER_START_REFUSED;
  }
  if (replaced) Save(c);
  return USER_START_LOGGED_IN;
}

bool HasGeneralAdmin(const UserTable *table) {
  for (int32_t i = 0; i < table->count; ++i)
    if (table->records[i].level == USER_LEVEL_GENERAL_ADMIN) return true;
  return false;
}

int RegisterFirstAdmin(AppContext *c, HWND main) {
  // Also a table whose users (logged in already) hold no general
  // administrator: management cannot make one, so the start does.
  if (HasGeneralAdmin(c->users)) return 1;
  UserRecord r = {};
  strcpy(r.id, "admin");
  StrCopyN(r.name, sizeof r.name, AppLangConv("総合管理者"));
  {
    DesignBracket bracket(main, c->design);
    if (!SuperUserRegistDialog(main, c->users, &r)) return 0;
  }
  r.level = USER_LEVEL_GENERAL_ADMIN;
  StrCopyN(r.option, sizeof r.option, TEMPLATE_ENV_ID);
  if (!UserTableInsert(c->users, 0, &r)) return 0;
  c->env.loginUser = r;
  SecureZeroMemory(&r, sizeof r);
  // Saved now: a run that ended before the exit's save would offer the
  // registration again at the next start.
  Save(c);
  return 1;
}

int LoginCommand(AppContext *c, HWND main) {
  UserRecord copy = c->env.loginUser;
  int replaced = 0, ok;
  {
    DesignBracket bracket(main, c->design);
    ok = UserLoginDialogEx(main, c->users, &copy, &replaced);
    if (!ok) MessageBoxA(main, AppLangConv("ログインを中止しました。"), c->caption, MB_OK | MB_ICONEXCLAMATION);
  }
  if (!ok) return 0;
  c->env.loginUser = copy;
  SecureZeroMemory(&copy, sizeof copy);
  if (replaced) Save(c);
  LogHandlerContext log = UserLogContext(c);
  LogHandler((intptr_t)&log, LOG_INFO, AppLangConv("ログインしました"));
  SendMessageA(main, WM_COMMAND, IDM_REBUILD_TEMPLATES, 0);
  SendMessageA(main, WM_COMMAND, IDM_REFRESH_STATE, 0);
  return 1;
}

int ManageCommand(AppContext *c, HWND main) {
  DesignBracket bracket(main, c->design);
  // The menu item is greyed for users; the command is refused here too, by
  // the table's level of the logged-in user.
  UserRecord stored;
  bool administrator = UserTableGet(c->users, UserTableFind(c->users, c->env.loginUser.id, NULL), &stored) &&
                       (stored.level == USER_LEVEL_GENERAL_ADMIN || stored.level == USER_LEVEL_ADMIN);
  SecureZeroMemory(&stored, sizeof stored);
  if (!administrator) {
    MessageBoxA(main, AppLangConv("ユーザー管理の権限がありません。"), c->caption, MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  LogHandlerContext log = UserLogContext(c);
  if (!UserManageDialog(main, c->users, &c->env.loginUser, c->templates, LogHandler, (intptr_t)&log)) return 0;
  Save(c);
  char table[MAX_PATH];
  snprintf(table, sizeof table, "%s\\%s", c->templateFolder, TEMPLATE_TABLE_FILE);
  TemplateListSave(c->templates, table);
  SendMessageA(main, WM_COMMAND, IDM_REBUILD_TEMPLATES, 0);
  SendMessageA(main, WM_COMMAND, IDM_REFRESH_STATE, 0);
  return 1;
}

}  // namespace

extern "C" int UserListPath(const AppContext *context, char *path) {
  if (!context || !path) return 0;
  char joined[MAX_PATH * 2];
  snprintf(joined, sizeof joined, "%s\\%s", context->programFolder, USER_LIST_FILE);
  if (strlen(joined) >= MAX_PATH) return 0;
  strcpy(path, joined);
  return 1;
}

extern "C" int UserStartupLogin(AppContext *context, HWND mainWindow) {
  if (!context || !context->users) return USER_START_REFUSED;
  return NoThrowAt(__func__, (int)USER_START_REFUSED, [&] { return StartupLogin(context, mainWindow); });
}

extern "C" int UserRegisterFirstAdmin(AppContext *context, HWND mainWindow) {
  if (!context || !context->users) return 0;
  return NoThrowAt(__func__, 0, [&] { return RegisterFirstAdmin(context, mainWindow); });
}

extern "C" int UserLoginCommand(AppContext *context, HWND mainWindow) {
  if (!context || !context->users) return 0;
  return NoThrowAt(__func__, 0, [&] { return LoginCommand(context, mainWindow); });
}

extern "C" int UserManageCommand(AppContext *context, HWND mainWindow) {
  if (!context || !context->users || !context->templates) return 0;
  return NoThrowAt(__func__, 0, [&] { return ManageCommand(context, mainWindow); });
}
