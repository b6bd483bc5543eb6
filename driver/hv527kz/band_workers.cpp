// Helper threads of one page drawing: a small fixed set of workers that
// run a task over a range of indexes (the rows of a chunk, coloured ahead
// of their screening), and one thread that draws the next band. Both are
// made by jPrintDrawPage and joined before it returns; the rows are still
// screened and written by the calling thread, in order.
#include <stdlib.h>

#include <algorithm>

#include "hv527kz_internal.h"

int32_t BandThreadCount() {
  char text[16];
  DWORD length = GetEnvironmentVariableA("HV527KZ_BAND_THREADS", text, sizeof text);
  if (length > 0 && length < sizeof text) {
    long n = strtol(text, NULL, 10);
    if (n >= 1) return (int32_t)std::min(n, 16L);
  }
  unsigned cores = std::thread::hardware_concurrency();
  return cores > 1 ? (int32_t)std::min(cores, 6u) : 1;
}

BandWorkers::BandWorkers(int32_t threads) {
  try {
    for (int32_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
  } catch (...) {
    // Fewer threads than asked: the tasks still run on those that started.
  }
}

BandWorkers::~BandWorkers() {
  Wait();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread &t : threads_) t.join();
}

bool BandWorkers::Start(const std::function<void(int32_t)> &task, int32_t count) {
  Wait();
  if (threads_.empty() || count <= 0) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    task_ = task;
    count_ = count;
    next_.store(0);
    busy_ = (int32_t)threads_.size();
    ++generation_;
  }
  wake_.notify_all();
  return true;
}

void BandWorkers::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return busy_ == 0; });
}

void BandWorkers::Run() {
  uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
    if (stop_) return;
    seen = generation_;
    lock.unlock();
    for (int32_t i = next_.fetch_add(1); i < count_; i = next_.fetch_add(1)) task_(i);
    lock.lock();
    if (--busy_ == 0) done_.notify_all();
  }
}

BandAhead::~BandAhead() { Join(); }

bool BandAhead::Start(const std::function<int32_t()> &draw) {
  Join();
  result_ = 0;
  try {
    thread_ = std::thread([this, draw] { result_ = draw(); });
  } catch (...) {
    return false;
  }
  return true;
}

int32_t BandAhead::Join() {
  if (thread_.joinable()) thread_.join();
  return result_;
}
