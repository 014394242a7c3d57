/*
 * Shows a help text in a pop-up window, at most one per thread, or a notice in a message box.
 * ShowHelpPopup measures the text on a memory DC, sizes and places a window around it, then makes
 * it topmost and active. From there the HelpPopup control paints its own window text and closes
 * itself on input or on losing activation. Both sides share the thread-local current_popup, which
 * ShowHelpPopup sets and WM_DESTROY clears.
 */
#include "platform/ui/help_popup.h"

#include <algorithm>
#include <mutex>

#include "platform/gdi/colour.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/text.h"
#include "platform/ui/internal/control.h"
#include "platform/ui/internal/control_paint.h"
#include "platform/ui/message_box.h"
#include "platform/win/activation.h"
#include "platform/win/post.h"
#include "platform/win/rect.h"
#include "platform/win/system_info.h"
#include "platform/win/window.h"
#include "platform/win/window_class.h"
#include "platform/win/window_position.h"

namespace ui {
namespace {

constexpr int kPadding = 6;       // between the border and the text
constexpr LONG kWrapWidth = 320;  // the text's widest line

// The pop-up shown last on this thread (windows are their thread's).
thread_local HWND current_popup = nullptr;

class HelpPopup final : public internal::ControlBase {
 public:
  using ControlBase::ControlBase;

  std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM) override {
    switch (message) {
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        Close();
        return 0;
      case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) Close();
        return std::nullopt;
      case WM_DESTROY:
        // Compared first, so that the end of an older pop-up cannot clear the handle of a newer
        // one.
        if (current_popup == hwnd()) current_popup = nullptr;
        return 0;
      default:
        return std::nullopt;
    }
  }

  void Paint(HDC dc) override {
    RECT client;
    GetClientRect(hwnd(), &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_INFOBK));
    internal::Selected font(dc, Font());
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    // The client area already excludes the border, so taking off the padding leaves the rectangle
    // that ShowHelpPopup measured for the text.
    InflateRect(&client, -kPadding, -kPadding);
    internal::DrawControlText(dc, Text(), client, kFormat, internal::Enabled::kYes);
  }

  static constexpr UINT kFormat = DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS;

 private:
  // Closed once the message that asked for it is done with.
  void Close() { PostMessage(hwnd(), WM_CLOSE, 0, 0); }
};

// Pop-ups may be shown from several threads, hence the once_flag.
void RegisterHelpPopupClass() {
  static std::once_flag once;
  std::call_once(
      once, [] { internal::RegisterControlClass(kHelpPopupClass, &internal::ControlProc<HelpPopup>, CS_SAVEBITS); });
}

}  // namespace

bool ShowHelpPopup(HWND owner, const std::string& text, POINT at) {
  RegisterHelpPopupClass();
  // Destroyed directly, not through Close, whose posted WM_CLOSE would be handled only after the
  // new pop-up is made.
  if (current_popup && IsWindow(current_popup)) DestroyWindow(current_popup);
  current_popup = nullptr;
  const HDC dc = CreateCompatibleDC(nullptr);
  SIZE size{};
  {
    internal::Selected font(dc, GetStockObject(DEFAULT_GUI_FONT));
    // Font and format must match those Paint uses, or the lines would wrap differently from the
    // measured box.
    size = internal::MeasureControlText(dc, text, HelpPopup::kFormat, kWrapWidth);
  }
  DeleteDC(dc);
  // Padding on both sides and one pixel of border on each: a text of 100 x 26 gives a window of
  // 114 x 40.
  const int width = static_cast<int>(size.cx) + 2 * kPadding + 2;
  const int height = static_cast<int>(size.cy) + 2 * kPadding + 2;
  // Its top centre at the point, all of it on the screen.
  const int x = std::clamp(static_cast<int>(at.x) - width / 2, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - width));
  // The inner std::max keeps the upper bound from falling below 0, which std::clamp requires; a
  // pop-up taller than the screen starts at 0. On a screen 768 high, a height of 40 turns at.y =
  // 750 into 728.
  const int y = std::clamp(static_cast<int>(at.y), 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - height));
  // Made without WS_VISIBLE; the SetWindowPos below shows it.
  const HWND popup = CreateWindowEx(0, kHelpPopupClass, text.c_str(), WS_POPUP | WS_BORDER, x, y, width, height, owner,
                                    nullptr, nullptr, nullptr);
  if (!popup) return false;
  current_popup = popup;
  SetWindowPos(popup, HWND_TOPMOST, x, y, width, height, SWP_SHOWWINDOW);
  // Active, so that a key closes it and so does a click on another window.
  SetActiveWindow(popup);
  return true;
}

void ShowHelpNotice(HWND owner, const std::string& text) {
  ::MessageBox(owner, text.c_str(), "Help", MB_OK | MB_ICONINFORMATION);
}

}  // namespace ui
