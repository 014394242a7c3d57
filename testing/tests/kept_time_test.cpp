// The clock that keeps going by itself: waits on it take its time and no
// real time, and it moves only while every other thread waits, so that the
// thread playing the GUI thread sees every deadline in order.
#include "testing/kept_time.h"

#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/kernel/clock.h"
#include "platform/win/kernel/event.h"
#include "platform/win/kernel/handle_table.h"
#include "platform/win/kernel/wait.h"

namespace {

TEST(KeptTime, WaitsTakeTheClocksTimeInOrderAndNoRealTime) {
  testing_kit::KeptTime time(1000);
  const auto real_start = std::chrono::steady_clock::now();
  // Two threads each sleep a minute in steps; this thread waits an hour for
  // an event nobody sets.
  std::vector<std::uint64_t> woke[2];
  std::thread sleepers[2];
  for (int i = 0; i < 2; ++i) {
    sleepers[i] = std::thread([&, i] {
      for (int k = 0; k < 6; ++k) {
        Sleep(i == 0 ? 10000 : 15000);
        woke[i].push_back(time.Now());
      }
    });
  }
  HANDLE never = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(WaitForSingleObject(never, 3600000), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(never);
  EXPECT_EQ(time.Now(), 1000u + 3600000u);
  for (std::thread& sleeper : sleepers) sleeper.join();
  EXPECT_EQ(woke[0], (std::vector<std::uint64_t>{11000, 21000, 31000, 41000, 51000, 61000}));
  EXPECT_EQ(woke[1], (std::vector<std::uint64_t>{16000, 31000, 46000, 61000, 76000, 91000}));
  EXPECT_LT(std::chrono::steady_clock::now() - real_start, std::chrono::seconds(20));
}

// While this thread runs, time stands, however long it takes.
TEST(KeptTime, TimeStandsWhileAThreadRuns) {
  testing_kit::KeptTime time(0);
  std::thread sleeper([] { Sleep(50); });
  const std::uint64_t before = time.Now();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
  while (std::chrono::steady_clock::now() < until) {
  }
  EXPECT_EQ(time.Now(), before);
  sleeper.join();
  EXPECT_EQ(time.Now(), 50u);
}

}  // namespace
