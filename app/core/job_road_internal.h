// What the import, the hot folder, the queue and the two workers share:
// the job event lines, the conversion mutex, the views' requests and the
// hot folder's side folders.
#ifndef JOB_ROAD_INTERNAL_H
#define JOB_ROAD_INTERNAL_H

#include <windows.h>

#include <string>

#include "app_context.h"
#include "job_record.h"
#include "message_log.h"

// The context of the main window, with the window remembered.
AppContext *RoadContext(HWND mainWindow);

// "%s <FILE: %s, ID: %s>" of the language-converted text, to the message
// log and the universal log, tagged with the logged-in user's name.
void JobEventLog(AppContext *c, int level, const char *text, const JobRecord *job);
// A line of the context's logs with a tag of its own (no job).
void RoadLog(AppContext *c, int level, const char *tag, const std::string &text);
// The job-bound context of LogHandlerWithFile; step lines go through it.
void JobLogContextFill(AppContext *c, const JobRecord *job, LogHandlerContext *log);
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

// The views' work handed to the user-interface thread (JOB_VIEW_* flags).
void JobViewsPost(AppContext *c, int flags);
void JobViewsRun(AppContext *c, int flags);

// Has the hot-folder watch post a notice after its relook interval, even
// when the folder does not change meanwhile (a scan left files for a later
// look). Nothing without a watch.
void HotFolderRelookLater();

// <hot folder>\<name>; false when it would not fit.
bool HotFolderSub(const AppContext *c, const char *name, char *path);
// Moves source to folder\<name>, or to the first free "<base>_<n><ext>"
// when the name is taken; the name used into used. false when no move
// succeeded.
bool MoveToFreeName(const char *source, const char *folder, const char *name, std::string *used);

#endif

// The workers' progress window over the status bar's fifth part, with the
// language-converted text; peek lets pending messages through once.
void WorkerProgressStart(HWND mainWindow, const char *text, bool peek);
// JobRasterize with the status bar as owner and the progress callbacks.
int JobRasterizeWithProgress(HWND mainWindow, JobRecord *job);
// The pre-RIP pass; *heldMutex tells whether it held the conversion mutex.
int JobPreRipPass(HWND mainWindow, bool *heldMutex);
