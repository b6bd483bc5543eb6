/*
 * The main window's commands that start companion programs (nesting
 * editor, calibration wizard, device manager, separation tool, support
 * tool) and the reset of the separation tool's link to the hot folder.
 * Each returns 1 when it did its work, 0 when it was refused or stopped.
 */
#ifndef COMPANION_COMMANDS_H
#define COMPANION_COMMANDS_H

#include <windows.h>

#include "app_context.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The first top-level window of the process, or NULL. */
HWND ProcessTopWindowFind(DWORD processId);
/* Starts the program with the main window disabled, raises its first
 * window, serves this thread's messages until it ends, then enables and
 * activates the main window again. 1 when the program was started. */
int CompanionRunAndWait(HWND mainWindow, const char *application, const char *commandLine);

int NestingCommand(HWND mainWindow, AppContext *context);
int CalibrationCommand(HWND mainWindow, AppContext *context);
/* fromStart 1: sent by the start-up, which warns about machines itself. */
int DeviceManagerCommand(HWND mainWindow, AppContext *context, int fromStart);
int SeparationCommand(HWND mainWindow, AppContext *context);
int SupportPageCommand(HWND mainWindow, AppContext *context);
/* afterUpdate 1: asked after the program was updated. */
int ResetLinkCommand(HWND mainWindow, AppContext *context, int afterUpdate);

#ifdef __cplusplus
}
#endif

#endif /* COMPANION_COMMANDS_H */
