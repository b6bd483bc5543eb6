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

const int32_t kAnyState = JOB_STATE_IDLE | JOB_STATE_PRINT_QUEUED | JOB_STATE_PRINTING | JOB_STATE_PRINTED |
                          JOB_STATE_ERROR | JOB_STATE_PRERIP_QUEUED | JOB_STATE_PRERIP_RUNNING |
                          JOB_STATE_PRERIP_DONE;
const int32_t kRunning = JOB_STATE_PRINTING | JOB_STATE_PRERIP_RUNNING;

// The states a job may leave and enter by one actor. The idle state is
// code 0, so it has a bit of its own here.
const int32_t kIdleBit = 0x100;

int32_t Bit(int32_t state) { return state == JOB_STATE_IDLE ? kIdleBit : state; }
int32_t Bits(int32_t states) { return (states & ~JOB_STATE_IDLE) | kIdleBit; }

struct Rule {
  int32_t from;   // bits of Bit()
  int32_t to;
};

// A rule with the idle state written as kIdleBit.
Rule R(int32_t from, int32_t to) { return {from, to}; }

bool Known(int32_t state) {
  switch (state) {
    case JOB_STATE_IDLE: case JOB_STATE_PRINT_QUEUED: case JOB_STATE_PRINTING: case JOB_STATE_PRINTED:
    case JOB_STATE_ERROR: case JOB_STATE_PRERIP_QUEUED: case JOB_STATE_PRERIP_RUNNING: case JOB_STATE_PRERIP_DONE:
      return true;
    default:
      return false;
  }
}

// Every rule of the actor; a change is allowed when one rule holds both
// ends.
int Rules(JobStateBy by, Rule *rules) {
  const int32_t any = Bits(kAnyState);
  switch (by) {
    case JOB_STATE_BY_RESET:
      rules[0] = R(any, kIdleBit);
      return 1;
    case JOB_STATE_BY_LOAD:
      rules[0] = R(kIdleBit | JOB_STATE_PRERIP_DONE, kIdleBit | JOB_STATE_PRERIP_DONE);
      return 1;
    case JOB_STATE_BY_PRINT_CMD:
      rules[0] = R(any & ~(JOB_STATE_PRINT_QUEUED | kRunning), JOB_STATE_PRINT_QUEUED);
      return 1;
    case JOB_STATE_BY_PRERIP_CMD:
      rules[0] = R(any & ~(JOB_STATE_PRERIP_QUEUED | kRunning), JOB_STATE_PRERIP_QUEUED);
      return 1;
    case JOB_STATE_BY_AUTO_OUTPUT:
      rules[0] = R(kIdleBit, JOB_STATE_PRINT_QUEUED);
      return 1;
    case JOB_STATE_BY_QUEUE_START:
      // Started, or back in its queue when no worker thread could be made.
      rules[0] = R(JOB_STATE_PRINT_QUEUED, JOB_STATE_PRINTING);
      rules[1] = R(JOB_STATE_PRERIP_QUEUED, JOB_STATE_PRERIP_RUNNING);
      rules[2] = R(JOB_STATE_PRINTING, JOB_STATE_PRINT_QUEUED);
      rules[3] = R(JOB_STATE_PRERIP_RUNNING, JOB_STATE_PRERIP_QUEUED);
      return 4;
    case JOB_STATE_BY_QUEUE_ABORT:
      rules[0] = R(JOB_STATE_PRINT_QUEUED | JOB_STATE_PRERIP_QUEUED, kIdleBit);
      return 1;
    case JOB_STATE_BY_PRINT_WORKER:
      rules[0] = R(JOB_STATE_PRINTING, JOB_STATE_PRINTED | JOB_STATE_ERROR | kIdleBit);
      return 1;
    case JOB_STATE_BY_PRERIP_WORKER:
      rules[0] = R(JOB_STATE_PRERIP_RUNNING, JOB_STATE_PRERIP_DONE | JOB_STATE_ERROR | kIdleBit);
      return 1;
    case JOB_STATE_BY_MOVE:
      // The caller names the new state (idle and the queues from the
      // commands, printed from the export's callers); only a worker makes
      // a job running.
      rules[0] = R(any & ~kRunning, any & ~kRunning);
      return 1;
    case JOB_STATE_BY_PRERIP_DROP:
      rules[0] = R(JOB_STATE_PRERIP_DONE, kIdleBit);
      return 1;
    case JOB_STATE_BY_SETTINGS:
      rules[0] = R(any & ~kRunning, kIdleBit);
      return 1;
    default:
      return 0;
  }
}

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
  if (!Known(from) || !Known(to)) return 0;
  Rule rules[4];
  const int n = Rules(by, rules);
  for (int i = 0; i < n; ++i) {
    if (from == to ? (rules[i].to & Bit(to)) != 0 : (rules[i].from & Bit(from)) && (rules[i].to & Bit(to)))
      return 1;
  }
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
      if (c)
        UnivLogAdd(&c->univLog, LOG_WARN, "JOB", line);
      else if (!allowed)
        OutputDebugStringA(line);
    });
  }
  if (allowed) JobViewsRequest(c, ViewsOf(to, by));
  return allowed ? 1 : 0;
}
