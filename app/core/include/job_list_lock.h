// The context's list lock for a scope: every job-list operation, every
// worker's end-of-run update, every read of the running slots off the
// workers' threads and every write of the environment settings a worker
// reads hold it.
#ifndef JOB_LIST_LOCK_H
#define JOB_LIST_LOCK_H

#include <stdint.h>

#include "app_context.h"

// The context's list lock for a scope (re-entrant: the operations save the
// lists while they hold it).
class JobListLock {
 public:
  explicit JobListLock(AppContext *c) : lock_(&c->listLock) { EnterCriticalSection(lock_); }
  ~JobListLock() { LeaveCriticalSection(lock_); }
  JobListLock(const JobListLock &) = delete;
  JobListLock &operator=(const JobListLock &) = delete;

 private:
  CRITICAL_SECTION *lock_;
};

// The running print and pre-RIP elements, read under the lock (either
// pointer may be NULL). Only the window's thread deletes elements, so
// there they stay valid to compare after the lock is left.
void JobRunningSlots(AppContext *c, ExtElem **print, ExtElem **preRip);
// 1 when the element is the running print or pre-RIP element.
int JobIsRunningElem(AppContext *c, const ExtElem *e);

// The environment settings a worker uses, taken together under the lock
// as the worker starts: the environment dialog may change them meanwhile.
struct JobWorkerEnv {
  int32_t spoolerDocNameType;
  int32_t preRipDiscard;
  char hotFolder[260];
  char user[USER_NAME_SIZE];   // the logged-in user's name: the log tag
};
void JobWorkerEnvTake(AppContext *c, JobWorkerEnv *env);
// The whole environment settings into the context under the lock.
void AppEnvStore(AppContext *c, const EnvSettings *settings);

#endif
