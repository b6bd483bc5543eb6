// Message boxes in the design bracket and the log lines of commands.
#include "design_message.h"

#include "app_helpers.h"
#include "message_log.h"
#include "varnic.h"

// Shows a message box inside the main window's design, ending the design only if it was begun and
// returning the focus only to a window that still exists. UserLogLine tags its line with the
// logged-in user's name, cut to fit.
extern "C" int DesignMessageBox(HWND window, AppContext *c, const char *text, const char *title, UINT type) {
  if (!c || !text || !title) return 0;
  HWND focus = GetFocus();
  const bool open = c->design && jSysDialogBeginDesign(window, c->design);
  const int r = MessageBoxA(window, text, title, type);
  if (open) jSysDialogEndDesign();
  if (focus && IsWindow(focus)) SetFocus(focus);
  return r;
}

extern "C" int UserLogLine(AppContext *c, int level, const char *text) {
  if (!c || !text) return 0;
  LogHandlerContext log = {};
  log.messageLog = c->messageLog;
  log.code = c->univLog;
  StrCopyN(log.tag, sizeof log.tag, c->env.loginUser.name);
  return LogHandler((intptr_t)&log, level, text);
}
