// Worker threads that share the rows of one pass over a frame, for the length
// of one call: Run hands the parts of the rows out to the threads (the calling
// thread takes the first part, then any part no worker has taken yet) and
// returns when every part is done, so to everything outside the call the work
// ran on the caller's thread. A worker that the system does not schedule in
// time leaves its part to the others: the call is never much slower than on
// the caller alone. The threads are made on first use. Between calls they
// wait awake a moment, yielding the processor to any thread that wants it
// (the passes over one frame follow one another closely), then sleep on the
// job number, woken by the next job: a thread that spun on would take the
// processor from the caller on a busy machine. The caller waits for the
// last parts the same way.
//
// The parts are contiguous bands of rows in row order, and each knows its
// index, so a caller keeps one partial result per part and combines them in
// part order: the combined result never depends on the number of threads or
// on which finished first.
//
//   RowWorkers workers(4);
//   workers.Run(rows, [&](int part, int begin, int end) { ... rows begin..end-1 ... });
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace morvane {

class RowWorkers {
 public:
  // At most this many parts.
  static constexpr int kMaxThreads = 8;

  // `threads` is limited to 1..kMaxThreads; 1 runs every part on the caller.
  explicit RowWorkers(int threads);
  ~RowWorkers();
  RowWorkers(const RowWorkers&) = delete;
  RowWorkers& operator=(const RowWorkers&) = delete;

  int threads() const { return threads_; }

  // The number of parts Run makes of `rows` rows: one per thread, but none
  // smaller than `min_rows`.
  int Parts(int rows, int min_rows = 16) const;

  // Calls part(index, begin, end) for Parts(rows, min_rows) bands of rows
  // covering 0..rows-1 in order, concurrently; returns when all are done.
  void Run(int rows, const std::function<void(int part, int begin, int end)>& part, int min_rows = 16);

  // Wakes the threads (making them on first use) to wait awake for the next
  // Run or RunChunks, which then starts on them at once. Called a little
  // ahead of the first pass over a frame, so that their wake-up overlaps
  // the work before it; the caller pays one system call when they slept
  // (the first thread up wakes the others).
  void Wake();

  // Calls part(slot, begin, end) for rows 0..rows-1 in chunks of `chunk`
  // rows, each taken by whichever thread is free; returns when all are done.
  // `slot` names the thread (0 the caller, 1..threads()-1 the workers), so a
  // caller can add each chunk into one partial result per slot without a
  // lock. Only for results that do not depend on which thread took which
  // chunk (integer sums): threads that start late or are held up take fewer.
  // With `from_end` the chunks are taken from the last row's up, on one
  // thread too (ChunksFromEnd).
  void RunChunks(int rows, int chunk, const std::function<void(int slot, int begin, int end)>& part,
                 bool from_end = false);

 private:
  void Work(int slot);
  void StartThreads();
  // Posts a job of `parts` parts, the first `taken` of them the caller's.
  std::uint32_t Post(const std::function<void(int, int, int)>& part, int rows, int parts, int chunk, int taken,
                     bool from_end = false);
  // Runs parts of job `job` until none is left to take; `slot` is the
  // thread's.
  void TakeParts(std::uint32_t job, int slot);
  // Returns when every part of the job is done.
  void WaitDone(int parts);

  const int threads_;
  std::vector<std::thread> pool_;
  // The current job: its number, its number of parts and the next part to
  // take, in one word, so that a part is taken with one exchange and never
  // from a job that has ended.
  std::atomic<std::uint64_t> state_{0};
  const std::function<void(int, int, int)>* job_ = nullptr;  // fixed while a part of the job is out
  int rows_ = 0;
  int chunk_ = 0;                 // rows per part of RunChunks; 0 for Run's bands
  bool from_end_ = false;         // RunChunks' chunks taken from the last
  std::atomic<int> finished_{0};  // parts of the current job done, waited on by the caller
  // Moves on with every job posted, every Wake and once more when the
  // workers are to stop; waited on by the workers.
  std::atomic<std::uint32_t> posted_{0};
  std::atomic<bool> stopping_{false};
};

// Frames of at least this many pixels share their passes among the workers:
// a pass over fewer is too short to repay handing out its parts.
inline constexpr long kSharedFramePixels = 1'000'000;

// `workers` when the passes over a frame of rows x cols pixels share them;
// null when there are none, or one thread, or the frame is smaller.
inline RowWorkers* SharedWorkers(RowWorkers* workers, int rows, int cols) {
  const bool shared =
      workers != nullptr && workers->threads() > 1 && static_cast<long>(rows) * cols >= kSharedFramePixels;
  return shared ? workers : nullptr;
}

// Calls part(begin, end) on the caller for rows 0..rows-1 in chunks of
// `chunk` rows, from the last chunk to the first. A pass over a frame larger
// than the caches that starts where the last pass (or the frame's writer)
// ended meets those rows still in the caches; one in the same direction
// finds them pushed out by the rest of the frame.
template <class Part>
void ChunksFromEnd(int rows, int chunk, Part&& part) {
  for (int end = rows; end > 0; end -= chunk) part(end > chunk ? end - chunk : 0, end);
}

// The rows of part `index` of `parts` over `rows` rows: [begin, end).
inline void PartRows(int rows, int parts, int index, int& begin, int& end) {
  begin = static_cast<int>(static_cast<long>(rows) * index / parts);
  end = static_cast<int>(static_cast<long>(rows) * (index + 1) / parts);
}

}  // namespace morvane
