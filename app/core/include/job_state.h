/*
 * A job's state changes in one place: JobSetState checks the change
 * against who makes it and asks the views once to show it (a posted
 * WM_JOB_VIEWS, safe from the workers' threads). A change the table does
 * not allow is refused: the state stays and the refusal is logged. Routine
 * changes are not logged; a change to the error state, and a start taken
 * back for want of a worker thread, are logged with their reason.
 *
 * Who may set which state from which:
 *
 *   by                        from                          to
 *   JOB_STATE_BY_RESET        any                           0
 *   JOB_STATE_BY_LOAD         0, 64                         0, 64
 *   JOB_STATE_BY_PRINT_CMD    any but 1, 2, 32              1
 *   JOB_STATE_BY_PRERIP_CMD   any but 16, 2, 32             16
 *   JOB_STATE_BY_AUTO_OUTPUT  0                             1
 *   JOB_STATE_BY_QUEUE_START  1 / 16                        2 / 32
 *                             2 / 32 (no worker thread)     1 / 16
 *   JOB_STATE_BY_QUEUE_ABORT  1, 16                         0
 *   JOB_STATE_BY_PRINT_WORKER 2                             4, 8, 0
 *   JOB_STATE_BY_PRERIP_WORKER 32                           64, 8, 0
 *   JOB_STATE_BY_MOVE         any but 2, 32                 any but 2, 32
 *   JOB_STATE_BY_PRERIP_DROP  64                            0
 *   JOB_STATE_BY_SETTINGS     any but 2, 32                 0
 *
 * Setting the state a job already holds is allowed to whoever may set
 * that state at all; it logs nothing and asks no view.
 */
#ifndef JOB_STATE_H
#define JOB_STATE_H

#include <stdint.h>

#include "app_context.h"
#include "job_record.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum JobStateBy {
  JOB_STATE_BY_RESET = 0,        /* a new record's defaults, the import's record */
  JOB_STATE_BY_LOAD,             /* list load: idle, or pre-RIPped with its data */
  JOB_STATE_BY_PRINT_CMD,        /* JobQueuePrintSelected */
  JOB_STATE_BY_PRERIP_CMD,       /* JobQueuePreRipSelected */
  JOB_STATE_BY_AUTO_OUTPUT,      /* JobQueueAutoRun */
  JOB_STATE_BY_QUEUE_START,      /* JobQueueStartNext */
  JOB_STATE_BY_QUEUE_ABORT,      /* JobQueueAbort */
  JOB_STATE_BY_PRINT_WORKER,     /* the print worker's end of run */
  JOB_STATE_BY_PRERIP_WORKER,    /* the pre-RIP worker's end of run */
  JOB_STATE_BY_MOVE,             /* JobsMove */
  JOB_STATE_BY_PRERIP_DROP,      /* JobPreRipDiscard: the pre-RIP data deleted */
  JOB_STATE_BY_SETTINGS,         /* JobPreRipDrop: settings made the pre-RIP data stale */
  JOB_STATE_BY_COUNT
} JobStateBy;

/* 1 when by may change a job from state from to state to. */
int JobStateAllowed(int32_t from, int32_t to, JobStateBy by);

/* Sets the job's state when the table allows it; 1 when set (or already
 * held), 0 when refused (the state stays) or job is NULL. A refusal or a
 * failure change goes with reason (may be NULL) to the context's universal
 * log at LOG_WARN; asks the views of the context's main window once. c may
 * be NULL (a record without a context yet): then only the check and the
 * change, and a refusal goes to the debugger's output. */
int JobSetState(AppContext *c, JobRecord *job, int32_t to, JobStateBy by, const char *reason);

#ifdef __cplusplus
}
#endif

#endif /* JOB_STATE_H */
