// The row workers: every row handed out once, in contiguous bands in part
// order, on more than one thread, and the call returns only when all is done.
#include "morvane/lib/row_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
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

// The caller takes the first part; while it is held there, the workers take
// the others, each on its own thread.
TEST(RowWorkers, PartsRunOnOtherThreadsAndTheCallerTakesTheFirst) {
  morvane::RowWorkers workers(3);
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
  EXPECT_EQ(ids[0], std::this_thread::get_id());
  EXPECT_EQ(std::set<std::thread::id>(ids.begin(), ids.end()).size(), 3u);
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

}  // namespace
