/*
 * The log panel: a child dialog at the bottom of the main window showing
 * the last lines of the message log in a read-only edit under a title
 * strip; a right click offers the log download and the detailed log.
 *
 * Threads. The edit is touched only on the user-interface thread. The
 * message log writes lines on any thread while it holds the log lock, so
 * it is bound to the panel through a LogPanelFeed (LogPanelOpenLog): the
 * feed copies each line and posts the panel one message, and the panel
 * appends the waiting lines when it takes that message. No logging thread
 * ever waits for the user-interface thread.
 */
#ifndef LOG_PANEL_H
#define LOG_PANEL_H

#include <windows.h>

#include "message_log.h"
#include "trnw6_commands.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LOGPANEL_PROP "LOGPANEL_CTRL"
#define IDC_LOGPANEL_EDIT 1062
#define LOGPANEL_MAX_LINES 100

typedef struct LogPanelParam {
  char titleImage[260];   /* bitmap file tiled in the title strip */
  HFONT editFont;
  HFONT titleFont;
  COLORREF background;
  COLORREF titleText;
  COLORREF frame;
} LogPanelParam;

/* A hidden child dialog of the parent with the child id; NULL without
 * parent. param may be NULL (no image, fonts or colours). */
HWND LogPanelCreate(HWND parent, int id, const LogPanelParam *param);
/* User-interface thread: appends the text and CR LF (the first line goes
 * once the edit holds more than 100) and shows the end. 1; 0 without
 * text. */
int LogPanelAppendLine(HWND panel, const char *text);
/* Without buffer: the length of the edit's text; with one (length + 1
 * bytes): the text. -1 without panel. */
int LogPanelGetText(HWND panel, char *buffer);

/* The message log of the file path bound to the panel through a feed
 * (lock: the log lock). Close it with LogPanelCloseLog. */
MessageLog *LogPanelOpenLog(HWND panel, const char *path, CRITICAL_SECTION *lock);
/* Frees the log and its feed; the panel (if still there) stops taking
 * lines from it. */
void LogPanelCloseLog(HWND panel, MessageLog *log);

#ifdef __cplusplus
}
#endif

#endif /* LOG_PANEL_H */
