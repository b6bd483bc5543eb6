/*
 * The marked jobs of the list shown, worked on as a whole by the job
 * commands: deleted, their pre-RIP data discarded, moved, exported or
 * duplicated, each with an account of the jobs it could not do.
 *
 * The marks are taken from the view first (the context's view hooks);
 * the jobs the workers hold are skipped and are not failures. A failure
 * of one job never stops the others unless the operation says so, and
 * the JobFailureList names every job left undone, so that a caller never
 * reports a partial result as a whole one.
 *
 * User-interface thread. Each returns 0 for a missing context or a list
 * out of range.
 */
#ifndef JOB_COMMANDS_H
#define JOB_COMMANDS_H

#include <windows.h>
#include <stdint.h>

#include "app_context.h"
#include "job_record.h"

#ifdef __cplusplus
extern "C" {
#endif

#define JOB_FAILURE_TEXT_SIZE 1024

/* The jobs an operation left undone: their count, and their source file
 * names one a line (cut at the size with a last line "..."). */
typedef struct JobFailureList {
  int32_t count;
  char names[JOB_FAILURE_TEXT_SIZE];
} JobFailureList;

int JobFailureListClear(JobFailureList *failed);
int JobFailureListAdd(JobFailureList *failed, const JobRecord *job);

/* Called for each job taken out of its list by JobsDeleteMarked, before
 * the lists are saved. */
typedef void (*JobDeletedFunc)(ExtElem *job, intptr_t user);

/* Takes the marked jobs that no worker holds out of the list (calling
 * deleted for each), refreshes its view and saves the lists, and only then
 * deletes each job's folder and record. A folder that cannot be deleted
 * whole is a failure (its job is out of the lists all the same). The
 * number of jobs taken out. */
int JobsDeleteMarked(HWND mainWindow, int list, JobDeletedFunc deleted, intptr_t user, JobFailureList *failed);
/* Discards the pre-RIP data of the marked jobs that no worker holds; a
 * prerip folder that cannot be emptied is a failure. Refreshes the view
 * and saves the lists. The number of jobs done. */
int JobsDiscardPreRipMarked(HWND mainWindow, int list, JobFailureList *failed);
/* JobsMove, with the marked jobs whose folder could not be moved (they
 * stay where they were) as failures. */
int JobsMoveMarked(HWND mainWindow, int32_t newState, int from, int to, const char *group, JobFailureList *failed);
/* JobsExportFiles into the folder: the copies made, and every marked job
 * with a source of its own (not a layout) that was not copied, also onto
 * a file that was there before, as a failure. */
int JobsExportMarked(HWND mainWindow, const char *folder, JobFailureList *failed);
/* JobsDuplicate of the list: 1 when at least one was made, the count in
 * count; the marked jobs that were not duplicated (a failure stops the
 * run, as does the operator's cancel) as failures. */
int JobsDuplicateMarked(HWND mainWindow, int list, int *count, JobFailureList *failed);

#ifdef __cplusplus
}
#endif

#endif /* JOB_COMMANDS_H */
