#include "morvane/lib/row_workers.h"

#include <algorithm>

namespace morvane {

RowWorkers::RowWorkers(int threads) : threads_(std::clamp(threads, 1, kMaxThreads)) {}

RowWorkers::~RowWorkers() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  start_.notify_all();
  for (std::thread& thread : pool_) thread.join();
}

int RowWorkers::Parts(int rows, int min_rows) const {
  if (rows <= 0) return 1;
  return std::clamp(rows / std::max(min_rows, 1), 1, threads_);
}

void RowWorkers::StartThreads() {
  for (int i = static_cast<int>(pool_.size()); i < threads_ - 1; ++i) pool_.emplace_back([this] { Work(); });
}

void RowWorkers::Run(int rows, const std::function<void(int, int, int)>& part, int min_rows) {
  const int parts = Parts(rows, min_rows);
  if (parts == 1) {
    part(0, 0, std::max(rows, 0));
    return;
  }
  StartThreads();
  std::unique_lock<std::mutex> lock(mutex_);
  job_ = &part;
  parts_ = parts;
  rows_ = rows;
  next_ = 1;  // the caller's
  finished_ = 0;
  lock.unlock();
  start_.notify_all();
  int begin = 0, end = 0;
  PartRows(rows, parts, 0, begin, end);
  part(0, begin, end);
  lock.lock();
  ++finished_;
  TakeParts(lock);
  done_.wait(lock, [&] { return finished_ == parts; });
  job_ = nullptr;
}

void RowWorkers::TakeParts(std::unique_lock<std::mutex>& lock) {
  while (job_ != nullptr && next_ < parts_) {
    const int index = next_++;
    const std::function<void(int, int, int)>* job = job_;
    const int parts = parts_, rows = rows_;
    lock.unlock();
    int begin = 0, end = 0;
    PartRows(rows, parts, index, begin, end);
    (*job)(index, begin, end);
    lock.lock();
    if (++finished_ == parts) done_.notify_one();
  }
}

void RowWorkers::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    start_.wait(lock, [&] { return stopping_ || (job_ != nullptr && next_ < parts_); });
    if (stopping_) return;
    TakeParts(lock);
  }
}

}  // namespace morvane
