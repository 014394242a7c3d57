// A visible frame to hold controls in tests: it records what its controls
// tell it (WM_COMMAND, WM_NOTIFY, WM_HSCROLL, WM_VSCROLL) in order, answers
// WM_NOTIFY and WM_CTLCOLOR* as a test asks, and reads back the pixels the
// controls painted.
#pragma once

#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include "platform/gdi/wingdi.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"
#include "testing/test_window.h"

namespace ui_test {

struct Notification {
  UINT message;  // WM_COMMAND, WM_NOTIFY, WM_HSCROLL or WM_VSCROLL
  int id;        // the control's id
  UINT code;     // the notification, or the scroll code
  int value;     // the scroll position; UDN_DELTAPOS's step
  bool operator==(const Notification&) const = default;
};

inline void PrintTo(const Notification& n, std::ostream* out) {
  *out << "{" << n.message << ", " << n.id << ", " << static_cast<int>(n.code) << ", " << n.value << "}";
}

inline Notification Command(int id, UINT code) { return Notification{WM_COMMAND, id, code, 0}; }

class ControlHost {
 public:
  using Answer = std::function<std::optional<LRESULT>(UINT message, WPARAM wParam, LPARAM lParam)>;

  ControlHost()
      : frame_([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) { return Record(message, wParam, lParam); },
               win_test::WindowOptions{WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr, {50, 40, 550, 440}, "Host"}) {}

  HWND hwnd() const { return frame_; }

  HWND Make(LPCSTR class_name, LPCSTR text, DWORD style, RECT r, int id, DWORD ex_style = 0) {
    const HWND control = CreateWindowEx(ex_style, class_name, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                                        r.right - r.left, r.bottom - r.top, frame_,
                                        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
    testing_kit::PumpWaiting();
    return control;
  }

  // What the controls told the frame since the last call.
  std::vector<Notification> Take() { return std::exchange(seen_, {}); }

  // Answers the frame gives (WM_CTLCOLORSTATIC, WM_NOTIFY, ...) before it records.
  void SetAnswer(Answer answer) { answer_ = std::move(answer); }

  // The colour of a client pixel of `hwnd` as painted now.
  static COLORREF Pixel(HWND hwnd, POINT client) {
    UpdateWindow(hwnd);
    HDC dc = GetDC(hwnd);
    const COLORREF colour = GetPixel(dc, client.x, client.y);
    ReleaseDC(hwnd, dc);
    return colour;
  }

  // The first and last columns (client coordinates) in `area` holding a pixel
  // other than `background`; {-1, -1} when none.
  static std::pair<int, int> InkColumns(HWND hwnd, RECT area, COLORREF background) {
    UpdateWindow(hwnd);
    HDC dc = GetDC(hwnd);
    std::pair<int, int> ink{-1, -1};
    for (int x = area.left; x < area.right; ++x) {
      for (int y = area.top; y < area.bottom; ++y) {
        if (GetPixel(dc, x, y) != background) {
          if (ink.first < 0) ink.first = x;
          ink.second = x;
          break;
        }
      }
    }
    ReleaseDC(hwnd, dc);
    return ink;
  }

  // The width of a text in a control's font, by the layer's own metrics.
  static int TextWidth(HWND control, const char* text) {
    HDC dc = CreateCompatibleDC(nullptr);
    auto font = reinterpret_cast<HFONT>(SendMessage(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size);
    SelectObject(dc, old);
    DeleteDC(dc);
    return size.cx;
  }

 private:
  std::optional<LRESULT> Record(UINT message, WPARAM wParam, LPARAM lParam) {
    std::optional<LRESULT> answer = answer_ ? answer_(message, wParam, lParam) : std::nullopt;
    switch (message) {
      case WM_COMMAND:
        seen_.push_back(Notification{message, LOWORD(wParam), HIWORD(wParam), 0});
        break;
      case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        const int value = header->code == UDN_DELTAPOS ? reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta : 0;
        seen_.push_back(Notification{message, static_cast<int>(header->idFrom), header->code, value});
        break;
      }
      case WM_HSCROLL:
      case WM_VSCROLL:
        seen_.push_back(Notification{message, lParam ? GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) : 0, LOWORD(wParam),
                                     static_cast<SHORT>(HIWORD(wParam))});
        break;
      default:
        break;
    }
    return answer;
  }

  std::vector<Notification> seen_;
  Answer answer_;
  win_test::TestWindow frame_;
};

}  // namespace ui_test
