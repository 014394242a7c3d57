// TTimer: OnTimer every Interval milliseconds of the layer's clock, on the
// thread that made the timer, while Enabled and OnTimer is assigned. The
// period is held to the layer's shortest (10 ms), so a 1 ms timer fires on
// the first pump after 10 ms. A handler may disable its own timer (a
// one-shot). Tests drive it with the virtual clock.
#pragma once

#include "platform/vcl/component.h"
#include "platform/vcl/utility_window.h"

namespace vcl {

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;

  std::string ClassName() const override { return "TTimer"; }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned interval);
  const TNotifyEvent& OnTimer() const { return on_timer_; }
  void SetOnTimer(TNotifyEvent handler);

 protected:
  virtual void Timer();

 private:
  void UpdateTimer();
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);

  bool enabled_ = true;
  unsigned interval_ = 1000;
  TNotifyEvent on_timer_;
  TUtilityWindow window_;
};

}  // namespace vcl
