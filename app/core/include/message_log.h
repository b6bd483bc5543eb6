/*
 * The message log of the print server: every event the operator should
 * see afterwards becomes a line of the log panel and of the file
 * log\message.log, and an entry of the universal log of Base.
 *
 * Line: "%02d:%02d   %-14s  %s" (hour, minute, tag, text), at most 4095
 * bytes; the file stores each line followed by CR LF and falls back to the
 * panel's lines once it passes 20480 bytes.
 *
 * Threads: MessageLogAdd, MessageLogRewrite and MessageLogLoad run under
 * the log lock (the context's critical section), and the panel callbacks
 * run inside it on the logging thread. A panel callback must therefore
 * never wait for the user-interface thread: the LogPanelFeed below is the
 * panel side that keeps that rule. It copies each line into its own copy of
 * the panel's text and a queue, and posts the panel window one message;
 * the user-interface thread takes the queued lines when it handles it.
 */
#ifndef MESSAGE_LOG_H
#define MESSAGE_LOG_H

#include <windows.h>
#include <stdint.h>

#include "base.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LOG_FATAL 0
#define LOG_ERROR 1
#define LOG_WARN 2
#define LOG_INFO 3
#define LOG_RAW 4      /* universal log only, without level name */

#define MESSAGE_LOG_LINE_MAX 4095
#define MESSAGE_LOG_REWRITE_SIZE 20480

/* The panel's callbacks: add-line returns non-zero when the panel took the
 * line; get-text returns the length of the panel's whole text and, with a
 * buffer (length + 1 bytes), copies it with its terminator. */
typedef int (*LogPanelAddLineFunc)(void *panel, const char *text);
typedef int (*LogPanelGetTextFunc)(void *panel, char *buffer);

typedef struct MessageLog {
  char path[260];
  void *panel;
  LogPanelAddLineFunc addLine;
  LogPanelGetTextFunc getText;
  CRITICAL_SECTION *lock;
} MessageLog;

MessageLog *MessageLogCreate(const char *path, void *panel, LogPanelAddLineFunc addLine,
                             LogPanelGetTextFunc getText, CRITICAL_SECTION *lock);
void MessageLogFree(MessageLog *log);
int MessageLogAdd(MessageLog *log, const char *tag, const char *text);
int MessageLogRewrite(MessageLog *log);
int MessageLogLoad(MessageLog *log);

/* ---------------------------------------------------------------------
 * Universal log and the log handlers
 * ------------------------------------------------------------------- */

typedef struct LogHandlerContext {
  MessageLog *messageLog;   /* may be NULL */
  UnivLogCode code;
  char tag[64];
  char file[260];           /* LogHandlerWithFile only */
  char id[64];              /* LogHandlerWithFile only */
} LogHandlerContext;

int UnivLogAdd(const UnivLogCode *code, int level, const char *tag, const char *text);
/* What takes log lines where a caller chooses the log: LogHandler with a
 * LogHandlerContext pointer, or a test's own. */
typedef int (*LogHandlerFunc)(intptr_t context, int32_t level, const char *text);
/* context is a LogHandlerContext pointer; 1 when every log written succeeded. */
int LogHandler(intptr_t context, int32_t level, const char *text);
int LogHandlerWithFile(intptr_t context, int32_t level, const char *text);

/* ---------------------------------------------------------------------
 * The panel's feed
 *
 * The feed keeps the last maxLines + 1 lines (one line is dropped for each
 * line added once it holds more than maxLines, as the panel does), and the
 * lines not yet taken by the panel. It posts `message` (wParam 0, lParam
 * the feed) to the panel window when lines are waiting and no message is
 * outstanding; the window then calls LogPanelFeedDrain.
 * ------------------------------------------------------------------- */

typedef struct LogPanelFeed LogPanelFeed;

LogPanelFeed *LogPanelFeedCreate(HWND panel, UINT message, int maxLines);
void LogPanelFeedFree(LogPanelFeed *feed);
/* The message log's callbacks (panel = the feed). Get-text with a buffer
 * copies at most the length its last call without a buffer returned (and
 * returns what it copied), so a buffer sized by that call is never overrun;
 * make both calls under the log lock to get the whole text. */
int LogPanelFeedAddLine(void *feed, const char *text);
int LogPanelFeedGetText(void *feed, char *buffer);
/* On the panel's thread: hands the waiting lines to append, in order; when
 * more lines arrived than the panel keeps, replace gets the whole text
 * instead. Neither is called with the feed's lock held. Returns the number
 * of lines handed over. */
int LogPanelFeedDrain(LogPanelFeed *feed, void *panel, int (*append)(void *panel, const char *line),
                      int (*replace)(void *panel, const char *text));

#ifdef __cplusplus
}
#endif

#endif /* MESSAGE_LOG_H */
