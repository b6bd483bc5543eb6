// The context's list lock for a scope: every job-list operation and every
// worker's end-of-run update holds it.
#ifndef JOB_LIST_LOCK_H
#define JOB_LIST_LOCK_H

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

#endif
