// The pieces the job import, the hot folder, the queue and the workers
// share: job event lines, the conversion mutex, the views' requests and
// moves under a free name.
#include <stdio.h>
#include <string.h>

#include "app_helpers.h"
#include "job_list.h"
#include "job_queue.h"
#include "job_road_internal.h"
#include "no_throw.h"

// Job messages are formatted here and sent on to the message log, the general log or both. The
// conversion mutex is used in pairs: what the take function returns goes to the release function.
// View updates are gathered as bits in viewsPending; a request posts one message, and JobViewsRun
// later collects the bits and calls the view hooks. The path helpers build names within MAX_PATH
// and report failure when a name does not fit.
AppContext *RoadContext(HWND mainWindow) {
  AppContext *c = AppContextGet(mainWindow);
  if (c && !c->mainWindow) c->mainWindow = mainWindow;
  return c;
}

// The line is cut to MESSAGE_LOG_LINE_MAX characters. The message log is optional, while the
// general log gets the line in either case.
void RoadLog(AppContext *c, int level, const char *tag, const std::string &text) {
  if (!c) return;
  NoThrowVoidAt(__func__, [&] {
    char line[MESSAGE_LOG_LINE_MAX + 1];
    StrCopyN(line, (int)sizeof line, text.c_str());
    if (c->messageLog) MessageLogAdd(c->messageLog, tag, line);
    UnivLogAdd(&c->univLog, level, tag, line);
  });
}

// The text is passed through AppLangConv before the file and ID are added. Without a user the line
// is tagged with the login user's name.
void JobEventLog(AppContext *c, int level, const char *text, const JobRecord *job, const char *user) {
  if (!c || !text || !job) return;
  char line[1024];
  snprintf(line, sizeof line, "%s <FILE: %s, ID: %s>", AppLangConv(text), job->sourceFile, job->id);
  RoadLog(c, level, user ? user : c->env.loginUser.name, line);
}

// Goes to the general log only, so the message log does not show these details.
void JobFailureDetail(AppContext *c, const JobRecord *job, const char *site, const char *step) {
  if (!c || !job || !site || !step) return;
  NoThrowVoidAt(__func__, [&] {
    char line[1024];
    snprintf(line, sizeof line, "%s: %s <FILE: %s, ID: %s>", site, step, job->sourceFile, job->id);
    UnivLogAdd(&c->univLog, LOG_WARN, "JOB", line);
  });
}

void JobLogContextFill(AppContext *c, const JobRecord *job, LogHandlerContext *log, const char *user) {
  // Cleared before the context is checked, so the caller gets a zeroed structure even when there
  // is no context.
  memset(log, 0, sizeof *log);
  if (!c) return;
  log->messageLog = c->messageLog;
  log->code = c->univLog;
  StrCopyN(log->tag, (int)sizeof log->tag, user ? user : c->env.loginUser.name);
  if (job) {
    StrCopyN(log->file, (int)sizeof log->file, job->sourceFile);
    StrCopyN(log->id, (int)sizeof log->id, job->id);
  }
}

void JobStepLog(LogHandlerContext *log, int level, const char *text) {
  LogHandlerWithFile((intptr_t)log, level, AppLangConv(text));
}

// Not the same set as in JobNeedsInterpreter: .shf and .maf are added, .doc and .xls are missing.
// A null extension gives false.
bool IsParkedKind(const char *extension) {
  static const char *const kKinds[] = {".eps", ".ps", ".ai", ".pdf", ".shf", ".maf"};
  if (!extension) return false;
  for (const char *kind : kKinds)
    if (lstrcmpiA(extension, kind) == 0) return true;
  return false;
}

bool JobNeedsConversionMutex(const JobRecord *job) {
  return job && (JobNeedsInterpreter(job) || lstrcmpiA(job->extension, ".shf") == 0 ||
                 lstrcmpiA(job->extension, ".maf") == 0);
}

HANDLE ConversionMutexTake() {
  // Opens an existing mutex and does not create one. NULL means the caller does not hold it.
  HANDLE mutex = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, APP_CONVERSION_MUTEX);
  if (!mutex) return NULL;
  const DWORD waited = WaitForSingleObject(mutex, INFINITE);
  // WAIT_ABANDONED also grants ownership: the previous owner's thread ended without releasing the
  // mutex.
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return NULL;
  }
  return mutex;
}

// Must run on the thread that took the mutex, as Windows ties ownership to the thread. NULL is
// accepted, so a failed take needs no separate check.
void ConversionMutexRelease(HANDLE mutex) {
  if (!mutex) return;
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

void JobViewsRun(AppContext *c, int flags) {
  if (!c) return;
  // Reads and clears the pending bits in one step. A request made while the hooks below run
  // therefore finds zero and posts a new message.
  flags |= (int)InterlockedExchange(&c->viewsPending, 0);
  if ((flags & JOB_VIEW_REFRESH_READY) || (flags & JOB_VIEW_REDRAW_READY)) {
    if (c->views.refreshList) c->views.refreshList(c->mainWindow, JOB_LIST_READY);
  }
  if ((flags & JOB_VIEW_REFRESH_FINISH) && c->views.refreshList) c->views.refreshList(c->mainWindow, JOB_LIST_FINISH);
  if ((flags & JOB_VIEW_REFRESH_STORAGE) && c->views.refreshList)
    c->views.refreshList(c->mainWindow, JOB_LIST_STORAGE);
  if ((flags & JOB_VIEW_PANEL) && c->views.repaintPanel) c->views.repaintPanel(c->mainWindow);
  if ((flags & JOB_VIEW_COMMANDS) && c->mainWindow && IsWindow(c->mainWindow))
    SendMessageA(c->mainWindow, WM_COMMAND, IDM_REFRESH_STATE, 0);
}

void JobViewsRequest(AppContext *c, int flags) {
  if (!c || !flags) return;
  // The first request since the last run posts; later ones ride on it.
  if (InterlockedOr(&c->viewsPending, flags) != 0) return;
  // If nothing could be posted, the bits are cleared below; left set, they would make each later
  // request return early without posting.
  if (c->mainWindow && IsWindow(c->mainWindow) && PostMessageA(c->mainWindow, WM_JOB_VIEWS, 0, 0)) return;
  InterlockedExchange(&c->viewsPending, 0);  // no window to show them
}

bool HotFolderSub(const AppContext *c, const char *name, char *path) {
  return c && HotFolderSubOf(c->env.hotFolder, name, path);
}

bool HotFolderSubOf(const char *hot, const char *name, char *path) {
  if (!hot || !hot[0]) return false;
  const char *end = hot + strlen(hot);
  // CharPrevA finds the start of the last character. If that is a double-byte character, last + 1
  // is not the end, so its second byte is not mistaken for a backslash.
  const char *last = CharPrevA(hot, end);
  const char *separator = last + 1 == end && *last == '\\' ? "" : "\\";
  const int written = snprintf(path, MAX_PATH, "%s%s%s", hot, separator, name);
  // A result that was cut short gives false, and the path must then not be used.
  return written > 0 && written < MAX_PATH;
}

bool MoveToFreeName(const char *source, const char *folder, const char *name, std::string *used) {
  std::string base = name, extension;
  const char *dot = strrchr(name, '.');
  // A dot in first place does not start an extension: ".cfg" becomes ".cfg_1", while "a.pdf"
  // becomes "a_1.pdf".
  if (dot && dot != name) {
    base.assign(name, (size_t)(dot - name));
    extension = dot;
  }
  for (int n = 0; n < 1000; ++n) {
    std::string candidate = n == 0 ? std::string(name) : base + "_" + std::to_string(n) + extension;
    std::string target = std::string(folder) + "\\" + candidate;
    if (target.size() >= MAX_PATH) return false;
    if (GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
    // Without the replace flag an existing target makes the move fail. A file that appeared since
    // the check above thus leads to the next number, while a failure with no file there ends the
    // search.
    if (MoveFileExA(source, target.c_str(), MOVEFILE_WRITE_THROUGH)) {
      if (used) *used = candidate;
      return true;
    }
    if (GetFileAttributesA(target.c_str()) == INVALID_FILE_ATTRIBUTES) return false;  // not a name clash
  }
  return false;
}
