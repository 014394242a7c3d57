// The waits of the motor code, bounded and safe to end.
//
// On the GUI thread a motor operation waits while it lets the thread's
// waiting messages be handled (timers, the control bar's commands), and
// every such wait has a limit on the platform clock and may honour a cancel
// flag:
//
//   if (morvane::m2::PumpWhile([&] { return controller->isMovingX(); }, 180000, &param.CancelFlag) ==
//       morvane::m2::WaitEnd::kTimedOut) { ... "Not Responding" ... }
//
// A move is watched by a thread that posts kReturnMessage (first parameter
// kMoveEnded, second 0) to a window when the move has ended (MoveWatcher). The
// controller owns its watcher: a new watch, an abort, or the controller's
// end stops the running one (it then posts nothing) and joins it, so no
// watcher outlives the controller it asks or reaches a window it was not
// given.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "morvane/records/commands.h"
#include "morvane/records/messages.h"
#include "platform/win/cursor.h"
#include "platform/win/kernel/windef.h"

class TMotorController;
class TWindow;

namespace morvane::m2 {

// The control bar's Enter with the id of one of its buttons: kMoveEnded, a
// motor move has ended; kStopMove, an initialisation found the table standing.
inline constexpr UINT kReturnMessage = morvane::kFieldEnter;
inline constexpr WPARAM kStopMove = m2_toolbar::kStopMove;
inline constexpr WPARAM kMoveEnded = m2_toolbar::kMoveEnded;

// How often a GUI-thread wait looks again; it sleeps between looks.
inline constexpr DWORD kLookEveryMs = 10;

// The longest the motors wait for an axis to stand: after a table move (to a
// limit switch or a position), after a turn of the wheels, after a stop.
inline constexpr DWORD kTableMoveLimitMs = 180000;
inline constexpr DWORD kWheelMoveLimitMs = 60000;
inline constexpr DWORD kStopLimitMs = 10000;

enum class WaitEnd { kDone, kTimedOut, kCancelled };

// Waits while `busy()` holds, pumping, for at most `limit_ms` of the platform
// clock; ends early once `*cancel` is true. With `cursor` (a standard one,
// IDC_WAIT) that cursor is set again on every pass, as a handler may have
// changed it.
WaitEnd PumpWhile(const std::function<bool()>& busy, DWORD limit_ms, const std::atomic<bool>* cancel = nullptr,
                  LPCSTR cursor = nullptr);

// Shows a standard cursor (the wait or the application-starting one) while
// it lives, then the cursor shown before.
class CursorShown {
 public:
  explicit CursorShown(LPCSTR standard);
  ~CursorShown();
  CursorShown(const CursorShown&) = delete;
  CursorShown& operator=(const CursorShown&) = delete;

 private:
  HCURSOR before_;
};

// What the waiting code shares with a move watcher.
struct WaitMoveThreadParamStruct {
  std::int32_t who = 0;                         // the axis; unused by the watchers
  HANDLE hComm = INVALID_HANDLE_VALUE;          // the serial watcher's port
  TWindow* PostTo = nullptr;                    // where the end goes (may be null)
  std::atomic<bool> Done{true};                 // set to say nothing more (abort), and by the watcher at its end
  TMotorController* MotorController = nullptr;  // the USB watcher's controller
};

class MoveWatcher {
 public:
  // What a watcher waits with: true when the move ended, false when `stop`
  // (an event of the platform) was set first.
  using Watch = std::function<bool(HANDLE stop)>;

  MoveWatcher() = default;
  ~MoveWatcher();  // Stop
  MoveWatcher(const MoveWatcher&) = delete;
  MoveWatcher& operator=(const MoveWatcher&) = delete;

  // Stops a running watcher, then starts `watch` on a new thread; when it
  // reports the end of the move and param.Done is still false, it posts the
  // end to `post_to`, then sets param.Done. False when no thread can be had
  // (param.Done then stays true).
  bool Start(WaitMoveThreadParamStruct& param, HWND post_to, Watch watch);
  // Sets param.Done, wakes the watcher and waits for it to end.
  void Stop();
  bool running() const { return thread_.joinable(); }
  // The watcher's thread has done all it will (it may not be joined yet).
  bool finished() const { return finished_.load(std::memory_order_acquire); }

 private:
  void RunWatch(WaitMoveThreadParamStruct& param, HWND post_to, const Watch& watch, HANDLE stop);

  WaitMoveThreadParamStruct* param_ = nullptr;
  HANDLE stop_ = nullptr;
  std::atomic<bool> finished_{true};
  std::thread thread_;
};

}  // namespace morvane::m2
