// The message boxes and log lines of the main window's commands: a box in
// the design bracket with the focus given back, and the job log line.
#include <stdio.h>

#include "app_helpers.h"
#include "dialog_common.h"
#include "job_commands_ui.h"
#include "job_list.h"
#include "message_log.h"
#include "varnic.h"

extern "C" int CommandMessage(HWND window, AppContext *c, const char *text, const char *title, UINT type) {
  if (!c || !text) return 0;
  DesignBracket bracket(window, c);
  return MessageBoxA(window, text, title ? title : c->caption, type);
}

extern "C" void CommandLog(AppContext *c, const char *tag, int32_t level, const char *text) {
  if (!c || !text) return;
  LogHandlerContext log = UserLogContext(c);
  if (tag) StrCopyN(log.tag, sizeof log.tag, tag);
  LogHandler((intptr_t)&log, level, text);
}

extern "C" void CommandLogJob(AppContext *c, ExtElem *e, int32_t level, const char *text) {
  JobRecord *job = JobOfElem(e);
  if (!c || !job || !text) return;
  char line[JOB_PATH_SIZE + 512];
  snprintf(line, sizeof line, "%s <FILE: %s, ID: %s>", text, job->sourceFile, job->id);
  CommandLog(c, NULL, level, line);
}
