/*
 * Turns WM_TIMER messages of a private hidden window into calls of the handler. The setters lead
 * to UpdateTimer, which arms or stops the window's single timer from the current state. Each tick
 * then passes through WndProc and GuardedCall to the virtual Timer.
 */
#include "platform/vcl/timer.h"

#include "platform/vcl/application.h"
#include "platform/win/timer.h"

namespace vcl {

TTimer::TTimer(TComponent* AOwner)
    : TComponent(AOwner), window_([this](UINT m, WPARAM w, LPARAM l) { return WndProc(m, w, l); }) {}

TTimer::~TTimer() { KillTimer(window_.Handle(), 1); }

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned interval) {
  if (interval == interval_) return;
  interval_ = interval;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
  on_timer_ = std::move(handler);
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  // Stopping first means any real change of a setting starts a full new interval.
  KillTimer(window_.Handle(), 1);
  if (interval_ != 0 && enabled_ && on_timer_) SetTimer(window_.Handle(), 1, interval_, nullptr);
}

void TTimer::Timer() {
  if (on_timer_) on_timer_(this);
}

LRESULT TTimer::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    GuardedCall(this, [this] { Timer(); });
    return 0;
  }
  return window_.DefaultProc(message, wParam, lParam);
}

}  // namespace vcl
