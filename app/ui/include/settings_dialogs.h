/*
 * The print server's settings dialogs: the environment setup with its six
 * pages, the RIP settings of a job and of the environment with their
 * limits, the sheet size, the start-up prompts, the storage group and
 * version dialogs, and the main window's commands that run them.
 *
 * Every dialog edits a copy of the record it is given and gives it back
 * only on OK: 1 for OK, 0 for Cancel or a missing argument (-1 for the
 * group dialog). Callers bracket them with the design (the commands here
 * do it themselves). User-interface thread only; one instance of each.
 */
#ifndef SETTINGS_DIALOGS_H
#define SETTINGS_DIALOGS_H

#include <windows.h>

#include "app_context.h"
#include "trnw6_commands.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Control ids of the RIP dialogs. */
#define IDC_RIP_QUALITY 120
#define IDC_RIP_LIMIT_AUTO 121
#define IDC_RIP_LIMITS 122
#define IDC_RIP_RGB 123
#define IDC_RIP_CMYK 124
#define IDC_RIP_COLORMODE 125   /* job dialog (hidden) */
#define IDC_RIP_GUESS 125       /* environment dialog */
#define IDC_RIP_ANTIALIAS 126
#define IDC_RIP_CIECOLOR 127
#define IDC_LIMIT_PX 128
#define IDC_LIMIT_PY 129
#define IDC_LIMIT_PFLG 130
#define IDC_LIMIT_FSIZE 131
#define IDC_LIMIT_FSFLG 132

/* Control ids of the sheet size dialog and the prompts. */
#define IDC_SHEET_USE_WIDTH 173
#define IDC_SHEET_WIDTH 174
#define IDC_SHEET_JOB_WIDTH 175
#define IDC_SHEET_USE_HEIGHT 176
#define IDC_SHEET_HEIGHT 177
#define IDC_SHEET_JOB_HEIGHT 178
#define IDC_PROMPT_TEXT 1000
#define IDC_PROMPT_NOMORE 187
#define IDC_GROUP_NAME 117
#define IDC_VERSION_CAPTION 142
#define IDC_VERSION_TEXT 143
#define IDC_VERSION_ABOUT 144
#define IDC_VERSION_ICON 145

/* Control ids of the environment setup dialog and its pages. */
#define IDC_ENV_TABS 146
#define IDC_ENV_VALIDATE 167
#define IDC_ENV_MACHINE 150
#define IDC_ENV_MACHINE_SETUP 151
#define IDC_ENV_HOTDIR 152
#define IDC_ENV_HOTDIR_BROWSE 153
#define IDC_ENV_AUTO_OUTPUT 154
#define IDC_ENV_MIRROR 157
#define IDC_ENV_AUTO_CENTRE 158
#define IDC_ENV_SHEET_SIZE 159
#define IDC_ENV_SETTINGS_LOCK 160
#define IDC_ENV_REGISTER 161
#define IDC_ENV_AUTO_ROTATE 162
#define IDC_ENV_PROFILE_SET 160
#define IDC_ENV_PROFILE_INTENT 161
#define IDC_ENV_PROFILE_RGB 162
#define IDC_ENV_PROFILE_CMYK 163
#define IDC_ENV_RESOLUTION_X 164
#define IDC_ENV_RESOLUTION_Y 165
#define IDC_ENV_RIP_SET 166
#define IDC_ENV_RIP_QUALITY 168
#define IDC_ENV_RIP_GUESS 125
#define IDC_ENV_RIP_SPACE 169
#define IDC_ENV_RIP_ANTIALIAS 171
#define IDC_ENV_PRERIP_DISCARD 1012
#define IDC_ENV_PRERIP_COPY 1013
#define IDC_ENV_PRERIP_BACKUP 1014
#define IDC_ENV_DOCNAME_TITLE 1022
#define IDC_ENV_DOCNAME_FILE 1023
#define IDC_ENV_FTP_HOST 1001
#define IDC_ENV_FTP_ACCOUNT 1002
#define IDC_ENV_FTP_PHRASE 1003
#define IDC_ENV_FTP_IMPORT 2

/* ---------------------------------------------------------------------
 * Dialogs
 * ------------------------------------------------------------------- */

int EnvSetupDialog(HWND owner, AppContext *context, EnvSettings *settings);
int RipSetupDialog(HWND owner, RipParam *rip);
int EnvRipParamDialog(HWND owner, RipParam *rip);
/* The five limits of rip; 1 on OK. */
int RipLimitDialog(HWND owner, RipParam *rip);
int SheetSizeDialog(HWND owner, AppContext *context, PaperSize *paper);
/* The start-up prompt (URGE_NEWSET) and the hot-folder warning (ALERT_HOT)
 * on the context's EnvSettings: 1 on "確認", 0 when closed. */
int NewSetDialog(HWND owner, AppContext *context);
int AlertDialog(HWND owner, AppContext *context);
/* 1 with the name (at most 99 bytes, room for 100); -1 when cancelled. */
int GroupSelectDialog(HWND owner, AppContext *context, char *group);
int VersionDialog(AppContext *context, HWND owner);

/* "%.1f" (decimals 1) or "%.2f" (2) into the control; 1 when written. */
int DlgItemSetFloat(HWND dialog, int id, float value, int decimals);
/* The control's text as a number; 0 for text that is not one. */
float DlgItemGetFloat(HWND dialog, int id);

/* ---------------------------------------------------------------------
 * The main window's commands (each in the design bracket)
 * ------------------------------------------------------------------- */

/* IDM_SETUP_ENV: the dialog; on OK the profiles are handed to the colour
 * library, the settings saved and logged. 1 (the caller refreshes the
 * auto-output button, the hot-folder watch and the templates). */
int EnvSetupCommand(AppContext *context, HWND mainWindow);
/* The start-up prompts: the prompt with the environment setup after it
 * (sent as IDM_SETUP_ENV), then the hot-folder warning. */
int StartupPrompts(AppContext *context, HWND mainWindow);
int VersionCommand(AppContext *context, HWND mainWindow);

#ifdef __cplusplus
}
#endif

#endif /* SETTINGS_DIALOGS_H */
