/*
 * Stands in for the client window by passing each message that reaches it to a list of handlers.
 * The static window procedure finds the object by handle, then Receive logs the message, calls the
 * hook and either relays it, turns it into a command or defers it. FakeResultsWindow can be one of
 * those handlers and closes the loop by posting its notice back to the client window.
 */
#include "testing/morvane/relay_client.h"

#include <algorithm>
#include <map>

#include "morvane/records/messages.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"

namespace testing_kit {
namespace {

// Windows of this kind, by handle (the test's thread only).
std::map<HWND, RelayClient*>& Clients() {
  static std::map<HWND, RelayClient*> clients;
  return clients;
}

}  // namespace

RelayClient::RelayClient() {
  static const bool registered = [] {
    WNDCLASS window_class{};
    window_class.lpfnWndProc = &RelayClient::Procedure;
    window_class.lpszClassName = "MorvaneRelayClient";
    return RegisterClass(&window_class) != 0;
  }();
  (void)registered;
  hwnd_ = CreateWindow("MorvaneRelayClient", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  // Messages sent during CreateWindow arrive before this entry exists and get default handling,
  // which creation depends on: a zero answer to WM_NCCREATE would abort it.
  Clients()[hwnd_] = this;
}

RelayClient::~RelayClient() {
  handlers_.clear();  // what is still queued goes nowhere
  PumpWaiting();
  // Erased before the window goes, so messages sent during destruction no longer reach this
  // object.
  Clients().erase(hwnd_);
  DestroyWindow(hwnd_);
}

void RelayClient::Remove(TEventHandler* handler) { std::erase(handlers_, handler); }

std::size_t RelayClient::Count(UINT message) const {
  return static_cast<std::size_t>(
      std::count_if(log_.begin(), log_.end(), [&](const Received& r) { return r.message == message; }));
}

std::size_t RelayClient::Count(UINT message, LPARAM lParam) const {
  return static_cast<std::size_t>(std::count_if(
      log_.begin(), log_.end(), [&](const Received& r) { return r.message == message && r.lParam == lParam; }));
}

bool RelayClient::ReleaseBuffer() {
  if (deferred_.empty()) return false;
  const LPARAM buffer = deferred_.front();
  // Taken off the queue before relaying, so a handler that causes another buffer message finds a
  // free place. Relay is called directly because Receive would log the message twice and defer it
  // again.
  deferred_.pop_front();
  Relay(morvane::kBufferFilled, morvane::kBufferFilled, buffer);
  return true;
}

LRESULT RelayClient::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto it = Clients().find(hwnd);
  if (it == Clients().end()) return DefWindowProc(hwnd, message, wParam, lParam);
  it->second->Receive(message, wParam, lParam);
  return 0;
}

void RelayClient::Receive(UINT message, WPARAM wParam, LPARAM lParam) {
  const Received received{message, wParam, lParam};
  log_.push_back(received);
  if (on_message) on_message(received);
  if (message == WM_COMMAND) {
    // Only the low word holds the command id: 0x00010065 is relayed as 0x65.
    RelayCommand(static_cast<UINT>(wParam & 0xFFFF));
    return;
  }
  // Renamed after logging, so the log and the hook see kConsoleFrame, and Count of kBufferFilled
  // leaves these out, yet they are deferred like other buffers.
  if (message == morvane::kConsoleFrame) {
    message = morvane::kBufferFilled;
    wParam = morvane::kBufferFilled;
  }
  if (message == morvane::kBufferFilled && defer_buffers_) {
    // The application's idle handler keeps at most two; the newest replaces
    // the second.
    if (deferred_.size() == 2) deferred_.pop_back();
    deferred_.push_back(lParam);
    return;
  }
  Relay(message, wParam, lParam);
}

void RelayClient::Relay(UINT message, WPARAM wParam, LPARAM lParam) {
  // A handler may remove others (or itself) meanwhile: walk a copy.
  const std::vector<TEventHandler*> handlers = handlers_;
  for (TEventHandler* handler : handlers) {
    // The copy may still hold a handler that was removed and destroyed during this loop, so the
    // live list is checked before the pointer is used. Handlers added meanwhile wait for the next
    // message.
    if (std::find(handlers_.begin(), handlers_.end(), handler) == handlers_.end()) continue;
    TEventHandler::TEventInfo info(message);
    if (handler->Find(info)) handler->Dispatch(info, wParam, lParam);
  }
}

void RelayClient::RelayCommand(UINT id) {
  const std::vector<TEventHandler*> handlers = handlers_;
  for (TEventHandler* handler : handlers) {
    if (std::find(handlers_.begin(), handlers_.end(), handler) == handlers_.end()) continue;
    // Commands are looked up with message 0 and their id, unlike plain messages. Every handler
    // that lists the id gets it, not just the first.
    TEventHandler::TEventInfo info(0, id);
    if (handler->Find(info)) handler->Dispatch(info, id, 0);
  }
}

DEFINE_RESPONSE_TABLE1(FakeResultsWindow, TEventHandler)
EV_MESSAGE(morvane::kResultsReady, CcResults), END_RESPONSE_TABLE;

LRESULT FakeResultsWindow::CcResults(WPARAM, LPARAM stage) {
  // Recorded even while hold is set, so a test can tell a held result from one that never came.
  stages.push_back(stage);
  if (stage == morvane::kStageComplete && !hold) {
    ++shown;
    PostMessage(client_, morvane::kResultsShown, morvane::kResultsShown, 0);
  }
  return 0;
}

}  // namespace testing_kit
