// A named mutex held for a scope: the turn of one thread among every thread
// of every process that asks for the same name.
#ifndef NAMED_MUTEX_H
#define NAMED_MUTEX_H

#include <windows.h>

class NamedMutexHold {
 public:
  // Waits at most waitMs for the turn; a mutex left by a thread that ended
  // without releasing it counts as taken.
  NamedMutexHold(const char *name, DWORD waitMs) : mutex_(CreateMutexA(NULL, FALSE, name)) {
    DWORD wait = mutex_ ? WaitForSingleObject(mutex_, waitMs) : WAIT_FAILED;
    held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
  }
  ~NamedMutexHold() {
    if (held_) ReleaseMutex(mutex_);
    if (mutex_) CloseHandle(mutex_);
  }
  NamedMutexHold(const NamedMutexHold &) = delete;
  NamedMutexHold &operator=(const NamedMutexHold &) = delete;

  bool held() const { return held_; }

 private:
  HANDLE mutex_;
  bool held_ = false;
};

#endif  // NAMED_MUTEX_H
