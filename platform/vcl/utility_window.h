// A hidden window whose messages go to a closure: what the application, the
// timers and the thread hand-over receive their messages with.
#pragma once

#include <functional>

#include "platform/win/message.h"

namespace vcl {

class TUtilityWindow {
 public:
  // Answers every message; DefaultProc gives the default answer.
  using Handler = std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)>;

  explicit TUtilityWindow(Handler handler);
  ~TUtilityWindow();
  TUtilityWindow(const TUtilityWindow&) = delete;
  TUtilityWindow& operator=(const TUtilityWindow&) = delete;

  HWND Handle() const { return handle_; }
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  Handler handler_;
  HWND handle_ = nullptr;
};

}  // namespace vcl
