// What the job command files share: the design bracket around a dialog,
// the not-available notice, the dialogs of other parts and the settings
// commands.
#ifndef JOB_COMMANDS_INTERNAL_H
#define JOB_COMMANDS_INTERNAL_H

#include <windows.h>

#include "app_context.h"
#include "dialog_common.h"
#include "job_commands_ui.h"

// "この機能はこのバージョンでは使用できません。"; 0.
int CommandNotAvailable(HWND window, AppContext *c);
const JobCommandDialogs &CommandDialogs();

// The settings commands of the first selected job.
int JobSetPrintCommand(HWND window, AppContext *c);
int JobSetupMachineCommand(HWND window, AppContext *c);
int JobSetRipCommand(HWND window, AppContext *c);
// One file imported as a job, chosen in the open dialog with thumbnails.
int JobImportCommand(HWND window, AppContext *c);

#endif
