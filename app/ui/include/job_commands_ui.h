/*
 * The main window's commands on jobs: the settings of the first selected
 * job (print layout, printer setup, RIP settings) and the list commands on
 * the marked jobs (delete, reorder, move, store, export, copy, discard
 * pre-RIP data); the preview dialog of a job; the message and log lines
 * the commands share.
 *
 * Every command runs on the user-interface thread of the main window,
 * brackets its dialogs and message boxes with the design and gives the
 * focus back afterwards. A command on several marked jobs that could not
 * do some of them says which, and never reports a partial result as a
 * whole one.
 */
#ifndef JOB_COMMANDS_UI_H
#define JOB_COMMANDS_UI_H

#include <windows.h>

#include "app_context.h"
#include "rip_param.h"
#include "trnw6_commands.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The dialogs of other parts of the program that the commands run: a
 * job's RIP settings (1 on OK, the record changed) and the group of the
 * stored jobs (1 on OK with the name, at most 99 characters, in group).
 * A command whose dialog is not given says it is not available. */
typedef int (*RipSetupDialogFunc)(HWND owner, RipParam *rip);
typedef int (*GroupSelectDialogFunc)(HWND owner, AppContext *context, char *group);

typedef struct JobCommandDialogs {
  RipSetupDialogFunc ripSetup;
  GroupSelectDialogFunc groupSelect;
} JobCommandDialogs;

/* Process-wide; the settings dialogs by default, NULL brings them back. */
int JobCommandSetDialogs(const JobCommandDialogs *dialogs);

/* Runs the command when it is one of the job commands: its result (1 when
 * it did its work, 0 when ignored or refused), or -1 for another id. */
LRESULT JobCommandRun(HWND mainWindow, UINT id, UINT code, LPARAM lParam);

/* ---------------------------------------------------------------------
 * Preview dialog
 * ------------------------------------------------------------------- */

/* Commands of the preview's pane (WM_COMMAND). */
#define PREVIEW_CMD_ZOOM_IN 103
#define PREVIEW_CMD_ZOOM_OUT 104
#define DESIGN_IMAGE_PATH_SIZE 520

/* The preview of the first selected job of the list shown, owned by the
 * main window: PreviewDialog brackets PreviewDialogRun with the design.
 * Without a selected job or a readable thumbnail it ends at once. */
int PreviewDialog(HWND owner);
int PreviewDialogRun(HWND owner);
/* Whether the menu file marks the item as deleted; the preview hides its
 * separation button then. Process-wide; NULL: nothing is deleted. */
typedef int (*PreviewMenuCheckFunc)(const char *menuIniPath, const char *text);
int PreviewDialogSetMenuCheck(PreviewMenuCheckFunc check);
/* A design image reference as a path (DESIGN_IMAGE_PATH_SIZE bytes): "@x"
 * becomes "<folder>\x" (x alone without folder), any other text stays. */
int DesignImagePath(const char *reference, char *path, const char *folder);

/* ---------------------------------------------------------------------
 * Messages and log lines of the commands
 * ------------------------------------------------------------------- */

/* A message box in the design bracket, the focus given back afterwards;
 * the texts are shown as given. */
int CommandMessage(HWND window, AppContext *context, const char *text, const char *title, UINT type);
/* A line to the message log (the tag, or the logged-in user's name when
 * NULL) and the universal log at the level. */
void CommandLog(AppContext *context, const char *tag, int32_t level, const char *text);
/* A job's line "%s <FILE: %s, ID: %s>" with the logged-in user's name. */
void CommandLogJob(AppContext *context, ExtElem *job, int32_t level, const char *text);

#ifdef __cplusplus
}
#endif

#endif /* JOB_COMMANDS_UI_H */
