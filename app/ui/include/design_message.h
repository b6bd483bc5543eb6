/*
 * Message boxes of the print server's windows inside the design bracket
 * (jSysDialogBeginDesign / jSysDialogEndDesign of the context's design),
 * the focus given back afterwards, and log lines of the operator's
 * commands.
 */
#ifndef DESIGN_MESSAGE_H
#define DESIGN_MESSAGE_H

#include <windows.h>

#include "app_context.h"

#ifdef __cplusplus
extern "C" {
#endif

/* MessageBoxA over window in the bracket; its answer. */
int DesignMessageBox(HWND window, AppContext *context, const char *text, const char *title, UINT type);
/* A line of the message log (tagged with the logged-in user's name) and
 * of the universal log at the level (LOG_INFO, LOG_WARN, ...). */
int UserLogLine(AppContext *context, int level, const char *text);

#ifdef __cplusplus
}
#endif

#endif /* DESIGN_MESSAGE_H */
