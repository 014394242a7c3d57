// A window for tests whose procedure is a lambda. The lambda answers what it
// handles and returns std::nullopt for the rest, which then goes to
// DefWindowProc. The window is destroyed with the object (on its thread).
#pragma once

#include <functional>
#include <optional>
#include <ostream>

#include "platform/win/windows.h"

// Rectangles in expectations (global, where lookup finds them for RECT).
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const RECT& r, std::ostream* out) {
  *out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace win_test {

using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

struct WindowOptions {
  DWORD style = WS_OVERLAPPEDWINDOW;
  DWORD ex_style = 0;
  HWND parent = nullptr;
  RECT rect{0, 0, 300, 200};  // x, y, x + width, y + height
  LPCSTR title = "";
  HMENU menu = nullptr;
};

// The class every TestWindow uses, registered once per process.
LPCSTR TestWindowClass();

class TestWindow {
 public:
  explicit TestWindow(Handler handler = {}, const WindowOptions& options = {});
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  operator HWND() const { return hwnd_; }

 private:
  static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  Handler handler_;
  HWND hwnd_ = nullptr;
};

}  // namespace win_test
