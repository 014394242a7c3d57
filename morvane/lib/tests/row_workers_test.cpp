// The row workers: every row handed out once, in contiguous bands in part
// order, on more than one thread, and the call returns only when all is done.
#include "morvane/lib/row_workers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

TEST(RowWorkers, BandsCoverEveryRowOnceInPartOrder) {
  const struct {
    int threads, rows, min_rows, parts;
  } kCases[] = {
      {4, 2048, 16, 4},  // one part per thread
      {4, 1027, 16, 4},  // rows that do not divide
      {4, 40, 16, 2},    // no part below the minimum
      {4, 15, 16, 1},    // too few rows to share: the caller alone
      {3, 0, 16, 1},    {1, 500, 16, 1}, {20, 4096, 16, morvane::RowWorkers::kMaxThreads},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.rows << " rows");
    morvane::RowWorkers workers(c.threads);
    ASSERT_EQ(workers.Parts(c.rows, c.min_rows), c.parts);
    // Twice: the threads wait between calls and take the next job.
    for (int round = 0; round < 2; ++round) {
      std::vector<int> begins(c.parts, -1), ends(c.parts, -1);
      std::vector<std::atomic<int>> seen(c.rows);
      std::atomic<int> calls{0};
      workers.Run(
          c.rows,
          [&](int part, int begin, int end) {
            begins[part] = begin;
            ends[part] = end;
            for (int y = begin; y < end; ++y) seen[y].fetch_add(1);
            calls.fetch_add(1);
          },
          c.min_rows);
      EXPECT_EQ(calls.load(), c.parts);
      EXPECT_EQ(begins.front(), 0);
      EXPECT_EQ(ends.back(), c.rows);
      for (int p = 1; p < c.parts; ++p) EXPECT_EQ(begins[p], ends[p - 1]) << "part " << p;
      for (int y = 0; y < c.rows; ++y) ASSERT_EQ(seen[y].load(), 1) << "row " << y;
    }
  }
}

// Runs a job of three parts on three threads: the caller holds the first
// part until the workers have started the others (it waits for ever when
// they never take them). The threads that ran each part.
std::vector<std::thread::id> RunOnThreeThreads(morvane::RowWorkers& workers) {
  std::vector<std::thread::id> ids(3);
  std::mutex mutex;
  std::condition_variable changed;
  int others_started = 0;
  bool release = false;
  workers.Run(300, [&](int part, int, int) {
    std::unique_lock<std::mutex> lock(mutex);
    ids[part] = std::this_thread::get_id();
    if (part == 0) {
      changed.wait(lock, [&] { return others_started == 2; });
      release = true;
      changed.notify_all();
    } else {
      ++others_started;
      changed.notify_all();
      changed.wait(lock, [&] { return release; });
    }
  });
  return ids;
}

// The caller takes the first part; while it is held there, the workers take
// the others, each on its own thread.
TEST(RowWorkers, PartsRunOnOtherThreadsAndTheCallerTakesTheFirst) {
  morvane::RowWorkers workers(3);
  const std::vector<std::thread::id> ids = RunOnThreeThreads(workers);
  EXPECT_EQ(ids[0], std::this_thread::get_id());
  EXPECT_EQ(std::set<std::thread::id>(ids.begin(), ids.end()).size(), 3u);
}

// A wake before the first job, several in a row, or one while the threads are
// still awake from the last job: the next job still reaches the workers.
TEST(RowWorkers, WokenThreadsTakeTheNextJob) {
  morvane::RowWorkers workers(3);
  for (const int wakes : {1, 3, 1, 0, 1, 2, 1}) {
    SCOPED_TRACE(testing::Message() << wakes << " wakes");
    for (int i = 0; i < wakes; ++i) workers.Wake();
    // Time for the threads to see the wake before the job comes, as the
    // set-up before a frame's first pass gives them.
    for (int i = 0; i < 2000; ++i) std::this_thread::yield();
    const std::vector<std::thread::id> ids = RunOnThreeThreads(workers);
    EXPECT_EQ(std::set<std::thread::id>(ids.begin(), ids.end()).size(), 3u);
  }
  // Nothing to wake: the caller runs every part.
  morvane::RowWorkers alone(1);
  alone.Wake();
  int parts = 0;
  alone.Run(300, [&](int, int, int) { ++parts; });
  EXPECT_EQ(parts, 1);
}

// Jobs posted back to back, of differing numbers of parts: no part of one job
// runs as part of another, and each call returns with its job whole.
TEST(RowWorkers, BackToBackJobsKeepTheirOwnParts) {
  morvane::RowWorkers workers(4);
  for (int job = 0; job < 2000; ++job) {
    const int rows = 16 * (1 + job % 5);  // 1 to 4 parts
    std::vector<std::atomic<int>> seen(rows);
    std::atomic<int> foreign{0};
    const int mine = job;
    workers.Run(rows, [&, mine](int, int begin, int end) {
      if (mine != job) foreign.fetch_add(1);
      for (int y = begin; y < end; ++y) seen[y].fetch_add(1);
    });
    ASSERT_EQ(foreign.load(), 0) << "job " << job;
    for (int y = 0; y < rows; ++y) ASSERT_EQ(seen[y].load(), 1) << "job " << job << " row " << y;
  }
}

// Chunks: every row once, in chunks of the size asked (the last shorter;
// larger when there would be too many); each slot is one thread, slot 0 the
// caller's.
TEST(RowWorkers, ChunksCoverEveryRowOnceAndSlotsNameTheirThreads) {
  const struct {
    int threads, rows, chunk;
  } kCases[] = {{4, 2048, 32}, {4, 1000, 32}, {3, 33, 32}, {4, 32, 32}, {1, 500, 32}, {4, 0, 32}, {8, 70000, 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.rows << " rows");
    morvane::RowWorkers workers(c.threads);
    std::vector<std::atomic<int>> seen(c.rows);
    std::mutex mutex;
    std::vector<std::set<std::thread::id>> slot_threads(morvane::RowWorkers::kMaxThreads);
    std::atomic<int> short_chunks{0};
    workers.RunChunks(c.rows, c.chunk, [&](int slot, int begin, int end) {
      {
        const std::lock_guard<std::mutex> lock(mutex);
        ASSERT_TRUE(slot >= 0 && slot < workers.threads()) << slot;
        slot_threads[slot].insert(std::this_thread::get_id());
      }
      if (end - begin != c.chunk) short_chunks.fetch_add(1);
      for (int y = begin; y < end; ++y) seen[y].fetch_add(1);
    });
    for (int y = 0; y < c.rows; ++y) ASSERT_EQ(seen[y].load(), 1) << "row " << y;
    if (c.rows <= 65535 * c.chunk) {
      EXPECT_LE(short_chunks.load(), 1);
    }
    std::set<std::thread::id> all;
    for (int slot = 0; slot < workers.threads(); ++slot) {
      EXPECT_LE(slot_threads[slot].size(), 1u) << "slot " << slot;
      all.insert(slot_threads[slot].begin(), slot_threads[slot].end());
    }
    // The workers may have taken every chunk before the caller came to one.
    EXPECT_TRUE(slot_threads[0].empty() || *slot_threads[0].begin() == std::this_thread::get_id());
    size_t used = 0;
    for (const auto& threads : slot_threads) used += threads.size();
    EXPECT_EQ(all.size(), used) << "a thread in two slots";
  }
}

// Chunks from the end: the chunks counted back from the last row (the short
// one, if any, holds the first rows), on one thread taken from the last to
// the first.
TEST(RowWorkers, ChunksFromTheEndStartAtTheLastRow) {
  using Chunk = std::pair<int, int>;
  const struct {
    int threads, rows, chunk;
    std::vector<Chunk> chunks;  // in the order one thread takes them
  } kCases[] = {
      {1, 100, 32, {{68, 100}, {36, 68}, {4, 36}, {0, 4}}},
      {4, 100, 32, {{68, 100}, {36, 68}, {4, 36}, {0, 4}}},
      {1, 64, 32, {{32, 64}, {0, 32}}},
      {4, 64, 32, {{32, 64}, {0, 32}}},
      {4, 20, 32, {{0, 20}}},
      {4, 0, 32, {{0, 0}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.rows << " rows");
    morvane::RowWorkers workers(c.threads);
    std::mutex mutex;
    std::vector<Chunk> taken;
    workers.RunChunks(
        c.rows, c.chunk,
        [&](int, int begin, int end) {
          const std::lock_guard<std::mutex> lock(mutex);
          taken.emplace_back(begin, end);
        },
        /*from_end=*/true);
    if (c.threads > 1) std::sort(taken.begin(), taken.end(), std::greater<>());
    EXPECT_EQ(taken, c.chunks);
  }
}

}  // namespace
