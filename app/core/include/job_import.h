/*
 * Job import and the hot folder: a file becomes an idle job of the waiting
 * list, with its folder, thumbnail, print layout and output machine; the
 * hot folder is watched and imported as files arrive.
 *
 * While a worker holds the conversion mutex, a file that needs the
 * interpreter is not imported but parked in <hot folder>\WAIT; parked files
 * go back into the hot folder after every print pass (never after a pre-RIP
 * pass), each unless the hot folder already holds a file of its name.
 *
 * A hot-folder file is imported only once it has kept its size and time
 * between two looks and opens for exclusive reading, so a file still being
 * copied or uploaded is never imported half. A hot-folder file that cannot
 * be imported is kept in <hot folder>\ERROR (under a free name) and logged:
 * it is never lost and never tried again on every notice.
 *
 * Every operation here runs on the user-interface thread. Results: 1 (or
 * an element) on success, 0 (or NULL) on failure; pointer arguments are
 * tested first; nothing throws.
 */
#ifndef JOB_IMPORT_H
#define JOB_IMPORT_H

#include <windows.h>
#include <stdint.h>

#include "app_context.h"
#include "device.h"
#include "job_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The notice of a change in the hot folder, posted to the main window:
 * wParam the watch id, lParam the event (HOTFOLDER_EVENT_*). */
#define WM_HOTFOLDER_NOTIFY (WM_APP + 1)
#define HOTFOLDER_EVENT_CREATE 0x2
#define HOTFOLDER_EVENT_UPDATEDIR 0x1000
#define HOTFOLDER_EVENT_UPDATEITEM 0x2000

#define HOTFOLDER_WAIT "WAIT"     /* parked files */
#define HOTFOLDER_KEPT "ERROR"    /* hot-folder files that could not be imported */

/* ---------------------------------------------------------------------
 * Import
 * ------------------------------------------------------------------- */

/* What JobImportFileEx did with the file. */
#define JOB_IMPORT_DONE 1         /* a new job */
#define JOB_IMPORT_PARKED 2       /* parked in WAIT */
#define JOB_IMPORT_NOT_PARKED 3   /* the interpreter is busy and WAIT has the name: left where it is */
#define JOB_IMPORT_FAILED 4       /* no job; nothing was made, the source is where it was */
#define JOB_IMPORT_CANCELLED 5    /* cancelled while loading: as JOB_IMPORT_FAILED */
#define JOB_IMPORT_CLOSING 6      /* cancelled by the main window's close: as JOB_IMPORT_FAILED */

/* keepSource 0 moves the file (into the job folder or WAIT), else copies
 * it. The new element of JOB_LIST_READY, or NULL. */
ExtElem *JobImportFile(HWND mainWindow, const char *path, int keepSource);
ExtElem *JobImportFileEx(HWND mainWindow, const char *path, int keepSource, int32_t *outcome);
/* A load that takes long (an interpreter rendering the source) keeps the
 * window's thread painting and answering sent messages, and after
 * IMPORT_WAIT_SHOW_MS shows a progress window (owned by the main window,
 * which is disabled meanwhile) naming the file, with a cancel button.
 * JobImportWaitWindow: that window, NULL while none is shown.
 * JobImportCancel: the cancel of the running import, as the button does;
 * 1 when an import runs. Safe from any thread. */
#define IMPORT_WAIT_SHOW_MS 500
HWND JobImportWaitWindow(void);
int JobImportCancel(void);
/* The main window's close while an import runs: cancels the import as
 * JobImportCancel does and, once it has ended, posts WM_CLOSE to the main
 * window again; a hot-folder scan stops there and leaves the file in the
 * hot folder. 1 when an import runs (the close waits for that WM_CLOSE),
 * 0 when none runs (the close goes on now). A WM_CLOSE posted to the main
 * window during an import is dispatched at once. Safe from any thread. */
int JobImportCloseRequest(void);
/* Imports every file of the folder (move mode) that is ready; 1 when the
 * folder was scanned, 0 for an empty text, a missing folder, a window
 * without context and while another scan runs. */
int JobImportFolder(HWND mainWindow, const char *folder);
/* Files the last scans saw but left for a later look (still changing or
 * open elsewhere); the watch looks again while there are some. */
int JobImportFolderPending(void);

/* The print layout of a new job of the source's real size (set before). */
int JobImportLayoutInit(JobRecord *job, const EnvSettings *env);
/* The job's output machine: the current template's machine (or MCNNAME)
 * opened, given the template, read back into the job; the machine's
 * resolution in dpi. */
int JobImportMachine(AppContext *context, JobRecord *job, float *dpiX, float *dpiY);

/* ---------------------------------------------------------------------
 * Hot folder watch (a folder-change notification watched on a thread of
 * its own, which posts WM_HOTFOLDER_NOTIFY)
 * ------------------------------------------------------------------- */

/* After a notice the watch posts no other for HOTFOLDER_SETTLE_MS; a
 * change made meanwhile brings the next notice when the pause ends. A scan
 * that leaves files for a later look has a notice posted after
 * HOTFOLDER_RELOOK_MS even when the folder does not change again. */
#define HOTFOLDER_SETTLE_MS 250
#define HOTFOLDER_RELOOK_MS 1000

/* Replaces the registration by one for path; 1 when the folder is watched.
 * A refused registration gives 0 and a log line. */
int HotFolderWatch(const char *path, HWND mainWindow);
/* flag 1: registers path and stores the watch id in *id (0 when refused);
 * flag 0: ends the watch *id and clears it. 1 / 0. */
int ShellNotifySet(HWND mainWindow, int flag, uint32_t *id, const char *path);
/* The current watch id, 0 while none. */
uint32_t HotFolderWatchId(void);
/* The handler of WM_HOTFOLDER_NOTIFY: imports the hot folder when the
 * notice is about it. 0. */
LRESULT HotFolderNotice(HWND mainWindow, WPARAM wParam, LPARAM lParam);
/* At start: the watch registered and the hot folder imported. 1 when the
 * watch runs. */
int HotFolderStart(HWND mainWindow);

/* Moves <hot folder>\WAIT\* back into the hot folder; a file whose name
 * the hot folder already holds stays in WAIT. 1 (0 without context). */
int WaitFolderReturn(HWND mainWindow);

#ifdef __cplusplus
}
#endif

#endif /* JOB_IMPORT_H */
