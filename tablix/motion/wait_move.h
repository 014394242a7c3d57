// TWaitMove: waits for a move of an older serial controller to end and then
// tells its creator. While the controller moves it holds the ring-indicator
// line on and ends the move with a change of CTS; the thread waits for that
// change (looking every 100 ms whether it was told to stop) and then posts
// 0x2C01 to a window, after a pause, or sets a done flag. A failed wait
// shows its system error text on the GUI thread and tells nothing, so the
// creator's own time limit applies.
//
//   std::atomic<bool> done{false};
//   auto* wait = new TWaitMove(port, false, &done, nullptr);
//   wait->FreeOnTerminate = true;
//   wait->Resume();
#pragma once

#include <atomic>

#include "platform/vcl/thread.h"
#include "platform/win/kernel/windef.h"

namespace tablix {

inline constexpr UINT kMoveFinished = 0x2C01;

class TWaitMove : public vcl::TThread {
 public:
  static constexpr DWORD kDefaultPauseMs = 1000;
  static constexpr DWORD kLookEveryMs = 100;

  TWaitMove(HANDLE port, bool run_at_once, std::atomic<bool>* done, HWND window);

  // Ends the watch before the members it reads go.
  ~TWaitMove() override;
  std::string ClassName() const override { return "TWaitMove"; }
  DWORD Pause() const { return pause_; }

 protected:
  void Execute() override;

 private:
  // Waits for the end of the move; false when it gave up.
  bool AwaitMoveEnd();

  const HANDLE port_;
  std::atomic<bool>* const done_;
  const HWND window_;
  DWORD pause_ = kDefaultPauseMs;
};

}  // namespace tablix
