// What the import, the hot folder, the queue and the two workers share:
// the job event lines, the conversion mutex, the views' requests and the
// hot folder's side folders.
#ifndef JOB_ROAD_INTERNAL_H
#define JOB_ROAD_INTERNAL_H

#include <windows.h>

#include <memory>
#include <string>

#include "app_context.h"
#include "job_record.h"
#include "message_log.h"

class DialogBase;

// The context of the main window, with the window remembered.
AppContext *RoadContext(HWND mainWindow);

// "%s <FILE: %s, ID: %s>" of the language-converted text, to the message
// log and the universal log, tagged with the logged-in user's name (user;
// NULL: the context's, read on the window's thread).
void JobEventLog(AppContext *c, int level, const char *text, const JobRecord *job, const char *user = NULL);
// "<site>: <step> <FILE: %s, ID: %s>" to the universal log at LOG_WARN:
// which step of a run failed, beside the message log's failure line.
void JobFailureDetail(AppContext *c, const JobRecord *job, const char *site, const char *step);
// A line of the context's logs with a tag of its own (no job).
void RoadLog(AppContext *c, int level, const char *tag, const std::string &text);
// The job-bound context of LogHandlerWithFile; step lines go through it.
void JobLogContextFill(AppContext *c, const JobRecord *job, LogHandlerContext *log, const char *user = NULL);
void JobStepLog(LogHandlerContext *log, int level, const char *text);

// ".eps", ".ps", ".ai", ".pdf", ".shf", ".maf", any case: parked while the
// interpreter is busy.
bool IsParkedKind(const char *extension);
// The workers hold the mutex for these jobs: the interpreter's kinds and
// the layouts.
bool JobNeedsConversionMutex(const JobRecord *job);
// Opened and waited for without time-out; NULL when it cannot be opened.
HANDLE ConversionMutexTake();
void ConversionMutexRelease(HANDLE mutex);   // NULL allowed

// The conversion mutex held for a worker's whole pass when the job needs
// it: taken at construction, released and closed when the pass's scope
// ends, on every path.
class ConversionMutexHold {
 public:
  explicit ConversionMutexHold(const JobRecord *job)
      : mutex_(JobNeedsConversionMutex(job) ? ConversionMutexTake() : NULL) {}
  ~ConversionMutexHold() { ConversionMutexRelease(mutex_); }
  ConversionMutexHold(const ConversionMutexHold &) = delete;
  ConversionMutexHold &operator=(const ConversionMutexHold &) = delete;

 private:
  HANDLE mutex_;
};

// The import's wait for a slow loader, for the scope of a load on the
// window's thread: the loads' cancel poll keeps the thread painting and
// answering sent messages, shows the progress window after
// IMPORT_WAIT_SHOW_MS and answers 0 once the import is cancelled.
class ImportWait {
 public:
  ImportWait(HWND mainWindow, const char *fileName);
  ~ImportWait();
  ImportWait(const ImportWait &) = delete;
  ImportWait &operator=(const ImportWait &) = delete;
  bool Cancelled() const;
  // Cancelled by a close of the main window (JobImportCloseRequest).
  bool Closing() const;

 private:
  static int32_t Poll(intptr_t self);
  void Pump();
  void Show();

  HWND mainWindow_;
  DWORD start_;
  char fileName_[MAX_PATH];
  std::unique_ptr<DialogBase> dialog_;  // outlives window_
  HWND window_ = NULL;
  bool shown_ = false;
  bool disabledOwner_ = false;
  bool outer_ = false;   // another import's wait runs further out
};

// The views' work (JOB_VIEW_* flags), the one way the road tells the
// views: a request from any thread posts one WM_JOB_VIEWS to the main
// window (none while one is on its way: the flags gather), and the
// window's thread runs them all. Nothing without a main window.
void JobViewsRequest(AppContext *c, int flags);
// On the window's thread: the given flags and every gathered one.
void JobViewsRun(AppContext *c, int flags);

// Has the hot-folder watch post a notice after its relook interval, even
// when the folder does not change meanwhile (a scan left files for a later
// look). Nothing without a watch.
void HotFolderRelookLater();

// <hot folder>\<name>; false when it would not fit.
bool HotFolderSub(const AppContext *c, const char *name, char *path);
// The same of a hot folder given (a worker's settings snapshot).
bool HotFolderSubOf(const char *hotFolder, const char *name, char *path);
// Moves source to folder\<name>, or to the first free "<base>_<n><ext>"
// when the name is taken; the name used into used. false when no move
// succeeded.
bool MoveToFreeName(const char *source, const char *folder, const char *name, std::string *used);


// The workers' progress window over the status bar's fifth part, with the
// language-converted text; peek lets pending messages through once.
void WorkerProgressStart(HWND mainWindow, const char *text, bool peek);
// JobRasterize with the status bar as owner and the progress callbacks.
int JobRasterizeWithProgress(HWND mainWindow, JobRecord *job);

#endif
