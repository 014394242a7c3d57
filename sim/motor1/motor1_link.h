// The Motor1 library's one connection to the motor controller, behind its
// exported functions (motor1.h). Every call may come on any thread (the
// program's move-waiting thread asks whether X moves while its GUI thread
// sends commands); one lock guards the state. The replies are fetched from
// the device whenever a call needs them, so a caller always sees what the
// controller has said by then.
//
// When the controller is lost (it lost power, or the bench went away) the
// library posts 0x404 to the window given to Open and clears the moving
// flags; when it can open it again (by its path, or found anew as Open finds
// it: a bench started again has a new path) it posts 0x405. Every call looks, and so
// does a watcher thread every kWatchEveryMs of the program's clock, so that a
// loss is told even while the program calls nothing; the watcher runs from a
// successful Open until Close (or the library's unloading).
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/win/layer_exports.h"
#include "sim/motor1/reply_lines.h"

namespace motor1 {

inline constexpr DWORD kWatchEveryMs = 250;
inline constexpr UINT kSearching = 0x401;  // lParam: the device being searched
inline constexpr UINT kControllerLost = 0x404;
inline constexpr UINT kControllerBack = 0x405;
inline constexpr std::size_t kLinesKept = 256;  // per queue; older lines are dropped

class Link {
 public:
  ~Link();  // Close

  void Attach(const WinLayerExports* layer);
  // Searches the controllers of the bench; true when one opened.
  bool Open(HWND window);
  void Close();

  void Write(const char* command);
  // The oldest unread line of `group` (kNoGroup: of any) into `buffer`
  // (kLongestLine + 1 bytes); false at once when none waits.
  bool Read(char* buffer, unsigned group);
  void Flush(unsigned group);
  ControllerState State();

 private:
  bool Attached() const;
  // Opens the controller again after it was lost (posting 0x405); false
  // while it stays away. Under mutex_.
  bool ReopenLocked();
  // Fetches what the controller said; false when it is lost. Under mutex_.
  bool FetchLocked();
  void LoseLocked();
  void Watch();

  const WinLayerExports* layer_ = nullptr;
  std::mutex mutex_;
  HWND window_ = nullptr;
  HANDLE device_ = INVALID_HANDLE_VALUE;  // INVALID while lost or closed
  std::string path_;                      // the device that Open found
  bool lost_ = false;                     // reported lost, not yet back
  LineCutter cutter_;
  ControllerState state_;
  std::deque<std::string> all_;
  std::deque<std::string> x_;
  std::deque<std::string> y_;
  HANDLE stop_ = nullptr;  // ends the watcher
  std::thread watcher_;
};

// The library's one link.
Link& TheLink();

}  // namespace motor1
