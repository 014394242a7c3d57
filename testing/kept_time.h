// A virtual clock that keeps going by itself: a keeper thread owns it and,
// whenever every other thread of the process is blocked, moves it to the
// earliest deadline one of them waits for. For tests whose own thread plays
// the GUI thread and blocks inside the code under test (a motor move waited
// for while messages are pumped, a mouse press followed in a loop of its
// own), so that it cannot move time itself: a wait of seconds takes no real
// time, and time moves only where nothing can happen before it.
//
//   testing_kit::KeptTime time(1000);
//   bar->SetPosition(5);               // waits for the wheels on the clock
//   EXPECT_GT(time.Now(), 1000u);
//
// The test's thread must leave the clock alone (no PumpUntil or PumpFor,
// which move it): PumpWaiting and the code's own waits are what it pumps by.
// The clock goes when the keeper ends: every thread that waits on it must
// have ended first.
#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <thread>

#include "platform/win/kernel/virtual_clock.h"

namespace testing_kit {

class KeptTime {
 public:
  explicit KeptTime(std::uint64_t start_ms = 0);
  ~KeptTime();
  KeptTime(const KeptTime&) = delete;
  KeptTime& operator=(const KeptTime&) = delete;

  winlayer::VirtualClock& clock() { return *clock_; }
  std::uint64_t Now() { return clock_->NowMs(); }

 private:
  void Keep(std::uint64_t start_ms, std::promise<winlayer::VirtualClock*> made);

  std::atomic<bool> stopping_{false};
  winlayer::VirtualClock* clock_ = nullptr;  // the keeper's
  std::thread keeper_;
};

}  // namespace testing_kit
