/*
 * Connects control windows to their C++ state objects. RunControl makes the state on WM_NCCREATE,
 * finds it in a mutex-guarded table for later messages and drops it on WM_NCDESTROY. Messages in
 * between go through HandleControlMessage, which deals with font and painting, then asks the
 * class's Handle, and leaves what that declines to DefWindowProc. The ControlBase helpers read
 * style, id, parent and text from the window on each call and reach the parent through sent
 * messages.
 */
#include "platform/ui/internal/control.h"

#include <mutex>
#include <unordered_map>

#include "platform/gdi/colour.h"
#include "platform/gdi/device_context.h"
#include "platform/ui/controls.h"
#include "platform/ui/internal/dialog_focus.h"
#include "platform/win/paint.h"
#include "platform/win/send.h"
#include "platform/win/window_class.h"

namespace ui::internal {
namespace {

// The state of every control window of this layer, by window. Only the
// window's own thread reaches its state, but windows of several threads share
// the table.
struct States {
  std::mutex mutex;
  std::unordered_map<HWND, std::shared_ptr<ControlBase>> by_window;
};

States& AllStates() {
  static auto* states = new States;  // lives until exit: windows of other threads may still go
  return *states;
}

}  // namespace

ControlBase::ControlBase(HWND hwnd, const CREATESTRUCT&) : hwnd_(hwnd) {}

DWORD ControlBase::Style() const { return static_cast<DWORD>(GetWindowLong(hwnd_, GWL_STYLE)); }

int ControlBase::Id() const { return static_cast<int>(GetWindowLongPtr(hwnd_, GWLP_ID)); }

HWND ControlBase::Parent() const { return GetParent(hwnd_); }

HFONT ControlBase::Font() const { return font_ ? font_ : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

std::string ControlBase::Text() const {
  // One byte more than the length, for the terminating null; the second resize cuts the string to
  // what was really copied.
  const int length = GetWindowTextLength(hwnd_);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowText(hwnd_, text.data(), length + 1)));
  return text;
}

// The id goes in the low word and the code in the high one: id 5 with code 1 is sent as
// 0x00010005. The parent runs before this returns and may have destroyed the control by then.
void ControlBase::Notify(UINT code) {
  const HWND parent = Parent();
  if (!parent) return;
  SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(Id()), static_cast<WORD>(code)),
              reinterpret_cast<LPARAM>(hwnd_));
}

// `header` is often the first member of a larger structure, which the parent reaches through the
// same pointer. Returns the parent's answer, or 0 without a parent.
LRESULT ControlBase::NotifyWith(NMHDR& header, UINT code) {
  header.hwndFrom = hwnd_;
  header.idFrom = static_cast<UINT_PTR>(Id());
  header.code = code;
  const HWND parent = Parent();
  return parent ? SendMessage(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) : 0;
}

HBRUSH ControlBase::ColoursFor(HDC dc, UINT ctlcolor_message) {
  const bool window_like = ctlcolor_message == WM_CTLCOLOREDIT || ctlcolor_message == WM_CTLCOLORLISTBOX;
  const int background = window_like                                ? COLOR_WINDOW
                         : ctlcolor_message == WM_CTLCOLORSCROLLBAR ? COLOR_SCROLLBAR
                                                                    : COLOR_BTNFACE;
  // Set before the parent is asked, so that colours the parent sets on the DC win.
  SetTextColor(dc, GetSysColor(window_like ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
  SetBkColor(dc, GetSysColor(background));
  const HWND parent = Parent();
  LRESULT brush = 0;
  if (parent) {
    brush = SendMessage(parent, ctlcolor_message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd_));
  }
  return brush ? reinterpret_cast<HBRUSH>(brush) : GetSysColorBrush(background);
}

LRESULT HandleControlMessage(ControlBase& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFONT:
      // The font stays the caller's: it is stored here but not deleted.
      state.font_ = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(state.hwnd(), nullptr, TRUE);
      break;  // the class may want to re-measure
    case WM_GETFONT:
      // Null while no font has been set, unlike Font(), which then gives the stock font.
      return reinterpret_cast<LRESULT>(state.font_);
    case WM_PAINT:
      PaintWith(state.hwnd(), wParam, [&state](HDC dc) { state.Paint(dc); });
      return 0;
    case WM_ERASEBKGND:
      return 1;
    default:
      break;
  }
  // The result is held back so that the focus step runs after the class's handler, which may have
  // destroyed the window.
  const std::optional<LRESULT> result = state.Handle(message, wParam, lParam);
  // A focus change inside a dialog moves the default-button look.
  if (message == WM_SETFOCUS && IsWindow(state.hwnd())) NoteDialogFocus(state.hwnd());
  if (result) return *result;
  return DefWindowProc(state.hwnd(), message, wParam, lParam);
}

// The caller gets its own reference, taken under the lock, so the state outlives a removal from
// the table.
std::shared_ptr<ControlBase> ControlState(HWND hwnd) {
  States& states = AllStates();
  std::lock_guard lock(states.mutex);
  auto it = states.by_window.find(hwnd);
  return it == states.by_window.end() ? nullptr : it->second;
}

LRESULT RunControl(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                   std::shared_ptr<ControlBase> (*make)(HWND, const CREATESTRUCT&)) {
  States& states = AllStates();
  if (message == WM_NCCREATE) {
    std::shared_ptr<ControlBase> state = make(hwnd, *reinterpret_cast<const CREATESTRUCT*>(lParam));
    std::lock_guard lock(states.mutex);
    states.by_window[hwnd] = std::move(state);
    return DefWindowProc(hwnd, message, wParam, lParam);
  }
  std::shared_ptr<ControlBase> state = ControlState(hwnd);  // kept alive while handled
  // Messages sent before WM_NCCREATE, such as WM_GETMINMAXINFO, find no state yet.
  if (!state) return DefWindowProc(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    {
      // Removed first, so that ControlState no longer finds the control during its last message;
      // the local pointer keeps the object alive until this returns.
      std::lock_guard lock(states.mutex);
      states.by_window.erase(hwnd);
    }
    state->Handle(message, wParam, lParam);
    return DefWindowProc(hwnd, message, wParam, lParam);
  }
  return HandleControlMessage(*state, message, wParam, lParam);
}

void RegisterControlClass(LPCSTR name, WNDPROC procedure, UINT extra_style, LPCSTR cursor) {
  WNDCLASS window_class{};
  // CS_GLOBALCLASS lets every module of the process create the control, and without CS_DBLCLKS no
  // double-click messages would arrive.
  window_class.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS | extra_style;
  window_class.lpfnWndProc = procedure;
  window_class.hCursor = LoadCursor(nullptr, cursor ? cursor : IDC_ARROW);
  window_class.lpszClassName = name;
  RegisterClass(&window_class);
}

}  // namespace ui::internal
