// A job's state changes here only: the change is checked against who
// makes it, shown by one request to the views, and logged with its reason
// when it is refused or tells of a failure.
#include <stdio.h>

#include "app_helpers.h"
#include "job_queue.h"
#include "job_road_internal.h"
#include "job_state.h"
#include "message_log.h"
#include "no_throw.h"

namespace {

struct Change {
  JobStateBy by;
  int32_t from;
  int32_t to;
};

// Every change each actor may make, and no other. A running job belongs
// to its worker: only the queue's start makes a job running, and only
// that start taken back, the worker's end of run or a record's reset
// makes it leave.
static const Change kChanges[] = {
    // A new record's defaults, whatever the record held.
    {JOB_STATE_BY_RESET, JOB_STATE_IDLE, JOB_STATE_IDLE},
    {JOB_STATE_BY_RESET, JOB_STATE_PRINT_QUEUED, JOB_STATE_IDLE},
    {JOB_STATE_BY_RESET, JOB_STATE_PRINTING, JOB_STATE_IDLE},
    {JOB_STATE_BY_RESET, JOB_STATE_PRINTED, JOB_STATE_IDLE},
    {JOB_STATE_BY_RESET, JOB_STATE_ERROR, JOB_STATE_IDLE},
    {JOB_STATE_BY_RESET, JOB_STATE_PRERIP_QUEUED, JOB_STATE_IDLE},
    {JOB_STATE_BY_RESET, JOB_STATE_PRERIP_RUNNING, JOB_STATE_IDLE},
    {JOB_STATE_BY_RESET, JOB_STATE_PRERIP_DONE, JOB_STATE_IDLE},
    {JOB_STATE_BY_RESET, JOB_STATE_STORED, JOB_STATE_IDLE},
    // The list load: idle, or pre-RIPped when the data is there.
    {JOB_STATE_BY_LOAD, JOB_STATE_IDLE, JOB_STATE_PRERIP_DONE},
    {JOB_STATE_BY_LOAD, JOB_STATE_PRERIP_DONE, JOB_STATE_IDLE},
    // The print command queues any job that is not running.
    {JOB_STATE_BY_PRINT_CMD, JOB_STATE_IDLE, JOB_STATE_PRINT_QUEUED},
    {JOB_STATE_BY_PRINT_CMD, JOB_STATE_PRINTED, JOB_STATE_PRINT_QUEUED},
    {JOB_STATE_BY_PRINT_CMD, JOB_STATE_ERROR, JOB_STATE_PRINT_QUEUED},
    {JOB_STATE_BY_PRINT_CMD, JOB_STATE_PRERIP_QUEUED, JOB_STATE_PRINT_QUEUED},
    {JOB_STATE_BY_PRINT_CMD, JOB_STATE_PRERIP_DONE, JOB_STATE_PRINT_QUEUED},
    // The pre-RIP command likewise.
    {JOB_STATE_BY_PRERIP_CMD, JOB_STATE_IDLE, JOB_STATE_PRERIP_QUEUED},
    {JOB_STATE_BY_PRERIP_CMD, JOB_STATE_PRINT_QUEUED, JOB_STATE_PRERIP_QUEUED},
    {JOB_STATE_BY_PRERIP_CMD, JOB_STATE_PRINTED, JOB_STATE_PRERIP_QUEUED},
    {JOB_STATE_BY_PRERIP_CMD, JOB_STATE_ERROR, JOB_STATE_PRERIP_QUEUED},
    {JOB_STATE_BY_PRERIP_CMD, JOB_STATE_PRERIP_DONE, JOB_STATE_PRERIP_QUEUED},
    // Auto output queues idle jobs only.
    {JOB_STATE_BY_AUTO_OUTPUT, JOB_STATE_IDLE, JOB_STATE_PRINT_QUEUED},
    // The start, and the start taken back when no worker thread was made.
    {JOB_STATE_BY_QUEUE_START, JOB_STATE_PRINT_QUEUED, JOB_STATE_PRINTING},
    {JOB_STATE_BY_QUEUE_START, JOB_STATE_PRERIP_QUEUED, JOB_STATE_PRERIP_RUNNING},
    {JOB_STATE_BY_QUEUE_START, JOB_STATE_PRINTING, JOB_STATE_PRINT_QUEUED},
    {JOB_STATE_BY_QUEUE_START, JOB_STATE_PRERIP_RUNNING, JOB_STATE_PRERIP_QUEUED},
    // The abort empties both queues.
    {JOB_STATE_BY_QUEUE_ABORT, JOB_STATE_PRINT_QUEUED, JOB_STATE_IDLE},
    {JOB_STATE_BY_QUEUE_ABORT, JOB_STATE_PRERIP_QUEUED, JOB_STATE_IDLE},
    // The workers' end of run: done, failed or cancelled.
    {JOB_STATE_BY_PRINT_WORKER, JOB_STATE_PRINTING, JOB_STATE_PRINTED},
    {JOB_STATE_BY_PRINT_WORKER, JOB_STATE_PRINTING, JOB_STATE_ERROR},
    {JOB_STATE_BY_PRINT_WORKER, JOB_STATE_PRINTING, JOB_STATE_IDLE},
    {JOB_STATE_BY_PRERIP_WORKER, JOB_STATE_PRERIP_RUNNING, JOB_STATE_PRERIP_DONE},
    {JOB_STATE_BY_PRERIP_WORKER, JOB_STATE_PRERIP_RUNNING, JOB_STATE_ERROR},
    {JOB_STATE_BY_PRERIP_WORKER, JOB_STATE_PRERIP_RUNNING, JOB_STATE_IDLE},
    // A move between the lists: idle (the move commands), a queue (the
    // print and pre-RIP commands on another list), pre-RIPped when the
    // job comes to the waiting list with its data and not for print.
    {JOB_STATE_BY_MOVE, JOB_STATE_IDLE, JOB_STATE_PRINT_QUEUED},
    {JOB_STATE_BY_MOVE, JOB_STATE_IDLE, JOB_STATE_PRERIP_QUEUED},
    {JOB_STATE_BY_MOVE, JOB_STATE_IDLE, JOB_STATE_PRERIP_DONE},
    {JOB_STATE_BY_MOVE, JOB_STATE_PRINT_QUEUED, JOB_STATE_IDLE},
    {JOB_STATE_BY_MOVE, JOB_STATE_PRINT_QUEUED, JOB_STATE_PRERIP_QUEUED},
    {JOB_STATE_BY_MOVE, JOB_STATE_PRINT_QUEUED, JOB_STATE_PRERIP_DONE},
    {JOB_STATE_BY_MOVE, JOB_STATE_PRINTED, JOB_STATE_IDLE},
    {JOB_STATE_BY_MOVE, JOB_STATE_PRINTED, JOB_STATE_PRINT_QUEUED},
    {JOB_STATE_BY_MOVE, JOB_STATE_PRINTED, JOB_STATE_PRERIP_QUEUED},
    {JOB_STATE_BY_MOVE, JOB_STATE_PRINTED, JOB_STATE_PRERIP_DONE},
    {JOB_STATE_BY_MOVE, JOB_STATE_ERROR, JOB_STATE_IDLE},
    {JOB_STATE_BY_MOVE, JOB_STATE_ERROR, JOB_STATE_PRINT_QUEUED},
    {JOB_STATE_BY_MOVE, JOB_STATE_ERROR, JOB_STATE_PRERIP_QUEUED},
    {JOB_STATE_BY_MOVE, JOB_STATE_ERROR, JOB_STATE_PRERIP_DONE},
    {JOB_STATE_BY_MOVE, JOB_STATE_PRERIP_QUEUED, JOB_STATE_IDLE},
    {JOB_STATE_BY_MOVE, JOB_STATE_PRERIP_QUEUED, JOB_STATE_PRINT_QUEUED},
    {JOB_STATE_BY_MOVE, JOB_STATE_PRERIP_QUEUED, JOB_STATE_PRERIP_DONE},
    {JOB_STATE_BY_MOVE, JOB_STATE_PRERIP_DONE, JOB_STATE_IDLE},
    {JOB_STATE_BY_MOVE, JOB_STATE_PRERIP_DONE, JOB_STATE_PRINT_QUEUED},
    {JOB_STATE_BY_MOVE, JOB_STATE_PRERIP_DONE, JOB_STATE_PRERIP_QUEUED},
    // To the stored list: no state at all; back from it, as above.
    {JOB_STATE_BY_MOVE, JOB_STATE_IDLE, JOB_STATE_STORED},
    {JOB_STATE_BY_MOVE, JOB_STATE_PRINT_QUEUED, JOB_STATE_STORED},
    {JOB_STATE_BY_MOVE, JOB_STATE_PRINTED, JOB_STATE_STORED},
    {JOB_STATE_BY_MOVE, JOB_STATE_ERROR, JOB_STATE_STORED},
    {JOB_STATE_BY_MOVE, JOB_STATE_PRERIP_QUEUED, JOB_STATE_STORED},
    {JOB_STATE_BY_MOVE, JOB_STATE_PRERIP_DONE, JOB_STATE_STORED},
    {JOB_STATE_BY_MOVE, JOB_STATE_STORED, JOB_STATE_IDLE},
    {JOB_STATE_BY_MOVE, JOB_STATE_STORED, JOB_STATE_PRINT_QUEUED},
    {JOB_STATE_BY_MOVE, JOB_STATE_STORED, JOB_STATE_PRERIP_QUEUED},
    {JOB_STATE_BY_MOVE, JOB_STATE_STORED, JOB_STATE_PRERIP_DONE},
    // Deleting the pre-RIP data.
    {JOB_STATE_BY_PRERIP_DROP, JOB_STATE_PRERIP_DONE, JOB_STATE_IDLE},
    // Settings that made the pre-RIP data stale, on a job not running.
    {JOB_STATE_BY_SETTINGS, JOB_STATE_PRINT_QUEUED, JOB_STATE_IDLE},
    {JOB_STATE_BY_SETTINGS, JOB_STATE_PRINTED, JOB_STATE_IDLE},
    {JOB_STATE_BY_SETTINGS, JOB_STATE_ERROR, JOB_STATE_IDLE},
    {JOB_STATE_BY_SETTINGS, JOB_STATE_PRERIP_QUEUED, JOB_STATE_IDLE},
    {JOB_STATE_BY_SETTINGS, JOB_STATE_PRERIP_DONE, JOB_STATE_IDLE},
    {JOB_STATE_BY_SETTINGS, JOB_STATE_STORED, JOB_STATE_IDLE},
};

const char *StateName(int32_t state) {
  switch (state) {
    case JOB_STATE_IDLE: return "IDLE";
    case JOB_STATE_PRINT_QUEUED: return "PRINT_QUEUED";
    case JOB_STATE_PRINTING: return "PRINTING";
    case JOB_STATE_PRINTED: return "PRINTED";
    case JOB_STATE_ERROR: return "ERROR";
    case JOB_STATE_PRERIP_QUEUED: return "PRERIP_QUEUED";
    case JOB_STATE_PRERIP_RUNNING: return "PRERIP_RUNNING";
    case JOB_STATE_PRERIP_DONE: return "PRERIP_DONE";
    case JOB_STATE_STORED: return "STORED";
    default: return "?";
  }
}

const char *ActorName(JobStateBy by) {
  static const char *const kNames[JOB_STATE_BY_COUNT] = {
      "record reset", "list load",   "print command", "pre-RIP command", "auto output",  "queue start",
      "queue abort",  "print worker", "pre-RIP worker", "move",         "pre-RIP discard", "print settings"};
  return by >= 0 && by < JOB_STATE_BY_COUNT ? kNames[by] : "?";
}

// A change that tells of a failure: a run that ended in error, or a
// start whose worker thread could not be made. Only these and refusals
// are logged; the workers log their runs themselves.
bool IsFailure(int32_t to, JobStateBy by) {
  return to == JOB_STATE_ERROR ||
         (by == JOB_STATE_BY_QUEUE_START && (to == JOB_STATE_PRINT_QUEUED || to == JOB_STATE_PRERIP_QUEUED));
}

// The views that show the change: the waiting list's rows always; the
// printed list when a job enters or leaves it or a worker starts; the
// job panel after a run.
int ViewsOf(int32_t to, JobStateBy by) {
  int flags = JOB_VIEW_REDRAW_READY;
  if (to == JOB_STATE_PRINTED) flags |= JOB_VIEW_REFRESH_READY | JOB_VIEW_REFRESH_FINISH;
  if (by == JOB_STATE_BY_QUEUE_START || by == JOB_STATE_BY_MOVE) flags |= JOB_VIEW_REFRESH_FINISH;
  if (by == JOB_STATE_BY_MOVE) flags |= JOB_VIEW_REFRESH_STORAGE;
  if (by == JOB_STATE_BY_PRINT_WORKER || by == JOB_STATE_BY_PRERIP_WORKER || by == JOB_STATE_BY_MOVE)
    flags |= JOB_VIEW_PANEL;
  return flags;
}

}  // namespace

extern "C" int JobStateAllowed(int32_t from, int32_t to, JobStateBy by) {
  // The state a job holds already may be set again by whoever may set it
  // at all.
  for (const Change &c : kChanges)
    if (c.by == by && c.to == to && (c.from == from || from == to)) return 1;
  return 0;
}

extern "C" int JobSetState(AppContext *c, JobRecord *job, int32_t to, JobStateBy by, const char *reason) {
  if (!job) return 0;
  const int32_t from = job->state;
  const bool allowed = JobStateAllowed(from, to, by) != 0;
  if (allowed) job->state = to;
  if (allowed && from == to) return 1;
  if (!allowed || IsFailure(to, by)) {
    NoThrowVoidAt(__func__, [&] {
      char line[512];
      snprintf(line, sizeof line, "%s %s -> %s by %s%s%s <ID: %s>", allowed ? "state" : "state change refused",
               StateName(from), StateName(to), ActorName(by), reason && reason[0] ? ": " : "", reason ? reason : "",
               job->id);
      // A record changed without a context reports to the process's one.
      AppContext *log = c ? c : AppContextReporting();
      if (log)
        UnivLogAdd(&log->univLog, LOG_WARN, "JOB", line);
      else if (!allowed)
        OutputDebugStringA(line);
    });
  }
  if (allowed) JobViewsRequest(c, ViewsOf(to, by));
  return allowed ? 1 : 0;
}
