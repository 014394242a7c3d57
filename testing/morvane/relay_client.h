// The MDI client and the results window as a test of the road of one frame
// needs them.
//
// RelayClient is a window that stands for the MDI client's: everything that
// reaches it is recorded, then offered in order to the handler objects it was
// given, each answering what its response table lists, as the client's
// notification hub does. WM_COMMAND goes out as the command of its id (the run
// notices reach the capture object that way), WM_TIMER with its timer id, and
// kConsoleFrame as kBufferFilled. With `defer_buffers` the buffer-filled
// messages wait as the application object keeps them until the queue is
// idle (at most two: a third replaces the second) and go on one at a time by
// ReleaseBuffer.
//
//   testing_kit::RelayClient client;
//   TCapture capture(&client, config, ...);
//   client.Add(&store); client.Add(&capture); client.Add(&computations); client.Add(&results);
//   capture.CmRunStop(morvane::CM_RUNSTOP);
//   testing_kit::PumpWaiting();
//   EXPECT_EQ(client.Count(morvane::kNewFrame), 1u);
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

#include "morvane/config/config_services.h"
#include "platform/owl/event_handler.h"
#include "platform/win/kernel/windef.h"

namespace testing_kit {

class RelayClient : public morvane::MDIClientServices {
 public:
  struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Received&) const = default;
  };

  RelayClient();
  ~RelayClient() override;
  RelayClient(const RelayClient&) = delete;
  RelayClient& operator=(const RelayClient&) = delete;

  HWND ClientHandle() const override { return hwnd_; }
  HWND hwnd() const { return hwnd_; }

  // Handlers in relay order; Remove before a handler goes.
  void Add(TEventHandler* handler) { handlers_.push_back(handler); }
  void Remove(TEventHandler* handler);

  // What reached the window, in order.
  const std::vector<Received>& log() const { return log_; }
  void ClearLog() { log_.clear(); }
  std::size_t Count(UINT message) const;
  std::size_t Count(UINT message, LPARAM lParam) const;

  void set_defer_buffers(bool on) { defer_buffers_ = on; }
  bool HasDeferred() const { return !deferred_.empty(); }
  // Relays the oldest deferred buffer-filled message; false when none waits.
  bool ReleaseBuffer();

  // Called with each message before it is relayed.
  std::function<void(const Received&)> on_message;

 private:
  static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void Receive(UINT message, WPARAM wParam, LPARAM lParam);
  void Relay(UINT message, WPARAM wParam, LPARAM lParam);
  void RelayCommand(UINT id);

  HWND hwnd_ = nullptr;
  std::vector<TEventHandler*> handlers_;
  std::vector<Received> log_;
  bool defer_buffers_ = false;
  std::deque<LPARAM> deferred_;
};

// The results window: on the last stage of a frame (kStageComplete) it shows
// the results and posts kResultsShown with the frame to the client, unless
// `hold` keeps them unshown.
class FakeResultsWindow : public TEventHandler, public morvane::ResultsServices {
 public:
  explicit FakeResultsWindow(HWND client) : client_(client) {}
  LRESULT CcResults(WPARAM, LPARAM stage);
  HWND GetHandle() const override { return window; }
  HWND window = nullptr;       // the window it stands for, when a test gives one
  std::vector<LPARAM> stages;  // every stage that came
  int shown = 0;
  bool hold = false;

 private:
  HWND client_;

  DECLARE_RESPONSE_TABLE(FakeResultsWindow);
};

}  // namespace testing_kit
