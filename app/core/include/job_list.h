/*
 * The three job lists on disk and the operations on their selected jobs.
 *
 * <Job>\list.rgs holds \READY and \FINISH, <Storage>\list.rgs holds
 * \STORAGE: one directory per job in list order, named by its ID, with
 * the job keys and the directories PRERIP and RIP. A job whose folder,
 * settings or source is missing is left out at load (and out of the next
 * save); a job whose thumbnail alone is missing stays, with a blank one.
 *
 * Every list operation and every save takes the context's list lock, so a
 * worker's end-of-run update never overlaps one.
 */
#ifndef JOB_LIST_H
#define JOB_LIST_H

#include <windows.h>

#include "app_context.h"
#include "job_record.h"
#include "trnw6_commands.h"

#ifdef __cplusplus
extern "C" {
#endif

#define JOB_LIST_FILE "list.rgs"

/* The job of a list element, or NULL. */
JobRecord *JobOfElem(ExtElem *elem);
/* A new element for the job appended to the list; 0 (nothing changed) on
 * failure. */
int JobListAppend(JobList *list, JobRecord *job);

int JobKeysWrite(HREGS store, const JobRecord *job);
int JobKeysRead(HREGS store, JobRecord *job);
int JobListLoadSection(const char *section, const char *parent, HREGS store, JobList *list);
int JobListSaveSection(JobList *list, const char *section, HREGS store);

int JobListsLoad(HWND mainWindow);
int JobListsSave(HWND mainWindow);
/* The same for a context without a window (tests, tools). */
int JobListsLoadContext(AppContext *context);
int JobListsSaveContext(AppContext *context);

int JobsMove(HWND mainWindow, int32_t newState, int from, int to, const char *group);
int JobsReorder(HWND mainWindow, int step, ExtElem *drop, int after);
int JobsDuplicate(HWND mainWindow, int list, int *count);
int JobsSetProperty(HWND mainWindow, int list, const char *property, const char *text, int32_t value, int save);
int JobsExportFiles(HWND mainWindow, const char *folder);

#ifdef __cplusplus
}
#endif

#endif /* JOB_LIST_H */
