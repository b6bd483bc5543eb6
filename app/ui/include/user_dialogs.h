/*
 * Users at the print server's screen: the login, the registration of the
 * first general administrator, user management, and the main window's
 * commands and start-up steps that run them.
 *
 * The dialogs are modal and work on the records they are given; their
 * callers bracket them with the design (jSysDialogBeginDesign). Passwords
 * leave a dialog only in their stored form; the clear text is wiped.
 * User-interface thread only.
 */
#ifndef USER_DIALOGS_H
#define USER_DIALOGS_H

#include <windows.h>

#include "app_context.h"
#include "trnw6_commands.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Control ids of the user dialogs. */
#define IDC_USER_LIST 1000
#define IDC_USER_ID 1001
#define IDC_USER_PASSWORD 1002
#define IDC_USER_NAME 1003
#define IDC_USER_LEVEL 1004
#define IDC_USER_ADD 188
#define IDC_USER_CHANGE 191
#define IDC_USER_DELETE 193

/* ---------------------------------------------------------------------
 * Dialogs
 * ------------------------------------------------------------------- */

/* The record's ID and NAME prefill it; 1 when a user logged in: the record
 * is then that user's. A PWD still in the plain form of an earlier file is
 * replaced by the stored form in the table and the record; the Ex form
 * tells it (*replaced = 1), and the caller saves the user list. */
int UserLoginDialog(HWND owner, UserTable *table, UserRecord *record);
int UserLoginDialogEx(HWND owner, UserTable *table, UserRecord *record, int *replaced);
/* 1 with ID, NAME and the stored form of the entered password in the
 * record; 0 when cancelled. */
int SuperUserRegistDialog(HWND owner, UserTable *table, UserRecord *record);
/* Adds, changes and deletes the users the logged-in user may manage;
 * deleting a user deletes its private templates with their folders. Each
 * change is logged through log (may be NULL). 1 when closed; 0 without
 * showing itself for a missing argument or a logged-in user who is no
 * administrator of the table. */
int UserManageDialog(HWND owner, UserTable *table, const UserRecord *loginUser, TemplateList *templates,
                     LogHandlerFunc log, intptr_t logContext);
/* A user's ID, name, password and level; editorLevel -1 changes an
 * existing user (name and password only), else the levels above the
 * editor's are offered. 1 on "登録", 0 on Cancel. */
int UserSetupDialog(HWND owner, UserRecord *record, UserTable *table, int32_t editorLevel);

/* ---------------------------------------------------------------------
 * The main window's steps
 * ------------------------------------------------------------------- */

#define USER_START_REFUSED 0   /* the program ends (the operator was told) */
#define USER_START_LOGGED_IN 1
#define USER_START_REGISTER 2  /* no users yet: no login, UserRegisterFirstAdmin once shown */

/* Loads the user list and runs the login. A user list that exists but
 * cannot be read, or is damaged, refuses the start and is left as it is. */
int UserStartupLogin(AppContext *context, HWND mainWindow);
/* With no user of level 0: registers the first general administrator, who
 * is logged in and saved at once. 1 (also when there is one), 0 when
 * cancelled: the program ends. */
int UserRegisterFirstAdmin(AppContext *context, HWND mainWindow);
/* IDM_USER_LOGIN: another user logs in. 1 when one did. */
int UserLoginCommand(AppContext *context, HWND mainWindow);
/* IDM_USER_MANAGE: refused (with a message) unless the logged-in user is
 * an administrator; then the dialog, and the user list and template table
 * are saved. 1 when the dialog ran. */
int UserManageCommand(AppContext *context, HWND mainWindow);

/* <program folder>\user_list.rgs (260 bytes). */
int UserListPath(const AppContext *context, char *path);

#ifdef __cplusplus
}
#endif

#endif /* USER_DIALOGS_H */
