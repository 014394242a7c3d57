// TWindow: the layer's window calls on the object's own window.
#include "platform/gdi/window_dc.h"
#include "platform/ui/menu.h"
#include "platform/win/activation.h"
#include "platform/owl/window.h"
#include "platform/ui/message_box.h"
#include "platform/ui/scroll_bar.h"
#include "platform/win/paint.h"
#include "platform/win/post.h"
#include "platform/win/send.h"
#include "platform/win/timer.h"
#include "platform/win/user_defaults.h"
#include "platform/win/window_position.h"
#include "platform/win/window_state.h"

// Wraps the Win32 calls that act on the object's own window, held in HWindow. Some methods also
// work before the window exists: the caption goes to Title, and the position and styles go to
// Attr. Of the others, those that test HWindow answer false or do nothing without a window, while
// the rest pass the handle on as it stands and so need a created window. The TRect overloads only
// unpack the rectangle and call the overload that takes numbers.
void TWindow::SetCaption(const char* title) {
  Title = title ? title : "";
  if (HWindow) ::SetWindowText(HWindow, Title.c_str());
}

// Reads the caption from the window, not from Title. The buffer holds 1023 characters and the
// terminator, so a longer caption comes back cut; a failed call gives length 0 and so an empty
// string.
std::string TWindow::GetWindowText() const {
  char text[1024] = "";
  const int length = ::GetWindowText(HWindow, text, sizeof text);
  return std::string(text, static_cast<std::size_t>(length > 0 ? length : 0));
}

// The result tells whether the window was visible before the call, not whether the call worked.
bool TWindow::ShowWindow(int cmdShow) { return HWindow && ::ShowWindow(HWindow, cmdShow) != FALSE; }
bool TWindow::IsWindowVisible() const { return HWindow && ::IsWindowVisible(HWindow); }
bool TWindow::IsIconic() const { return HWindow && ::IsIconic(HWindow); }
bool TWindow::IsZoomed() const { return HWindow && ::IsZoomed(HWindow); }
// True means the window was disabled before the call, so enabling a window that is already enabled
// answers false.
bool TWindow::EnableWindow(bool enable) { return HWindow && ::EnableWindow(HWindow, enable) != FALSE; }
bool TWindow::IsWindowEnabled() const { return HWindow && ::IsWindowEnabled(HWindow); }
HWND TWindow::SetFocus() { return ::SetFocus(HWindow); }

// Without a window the placement is stored in Attr and counts as success; with one, only the real
// window moves and Attr keeps its old numbers.
bool TWindow::MoveWindow(int x, int y, int w, int h, bool repaint) {
  if (!HWindow) {
    Attr.X = x;
    Attr.Y = y;
    Attr.W = w;
    Attr.H = h;
    return true;
  }
  return ::MoveWindow(HWindow, x, y, w, h, repaint) != FALSE;
}

bool TWindow::MoveWindow(const TRect& rect, bool repaint) {
  return MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), repaint);
}

// Unlike MoveWindow, this stores nothing when there is no window; the request is dropped and the
// answer is false.
bool TWindow::SetWindowPos(HWND hWndInsertAfter, int x, int y, int w, int h, UINT flags) {
  return HWindow && ::SetWindowPos(HWindow, hWndInsertAfter, x, y, w, h, flags) != FALSE;
}

bool TWindow::SetWindowPos(HWND hWndInsertAfter, const TRect& rect, UINT flags) {
  return SetWindowPos(hWndInsertAfter, rect.left, rect.top, rect.Width(), rect.Height(), flags);
}

bool TWindow::BringWindowToTop() { return HWindow && ::BringWindowToTop(HWindow) != FALSE; }

TRect TWindow::GetClientRect() const {
  // Zeroed first, so a failed call yields an empty rectangle rather than stray values.
  RECT r{};
  ::GetClientRect(HWindow, &r);
  return TRect(r);
}

// The result is in screen coordinates, while GetClientRect's starts at 0,0.
TRect TWindow::GetWindowRect() const {
  RECT r{};
  ::GetWindowRect(HWindow, &r);
  return TRect(r);
}

void TWindow::ClientToScreen(TPoint& point) const { ::ClientToScreen(HWindow, &point); }
void TWindow::ScreenToClient(TPoint& point) const { ::ScreenToClient(HWindow, &point); }

// Converts the points in place by way of the screen; a null target leaves them in screen
// coordinates. With this client area at screen 100,50 and the target's at 30,20, point 5,5 becomes
// 105,55 and then 75,35.
void TWindow::MapWindowPoints(HWND to, TPoint* points, int count) const {
  for (int i = 0; i < count; ++i) {
    ::ClientToScreen(HWindow, &points[i]);
    if (to) ::ScreenToClient(to, &points[i]);
  }
}

// The null rectangle stands for the whole client area.
void TWindow::Invalidate(bool erase) { ::InvalidateRect(HWindow, nullptr, erase); }
void TWindow::InvalidateRect(const TRect& rect, bool erase) { ::InvalidateRect(HWindow, &rect, erase); }
void TWindow::Validate() { ::ValidateRect(HWindow, nullptr); }
void TWindow::ValidateRect(const TRect& rect) { ::ValidateRect(HWindow, &rect); }
void TWindow::UpdateWindow() { ::UpdateWindow(HWindow); }

DWORD TWindow::GetStyle() const {
  return HWindow ? static_cast<DWORD>(::GetWindowLong(HWindow, GWL_STYLE)) : Attr.Style;
}

DWORD TWindow::SetStyle(DWORD style) {
  // Read before Attr.Style is overwritten: without a window GetStyle answers from Attr, and would
  // otherwise return the new style as the old one.
  const DWORD old = GetStyle();
  Attr.Style = style;
  if (HWindow) ::SetWindowLong(HWindow, GWL_STYLE, static_cast<LONG>(style));
  return old;
}

DWORD TWindow::GetExStyle() const {
  return HWindow ? static_cast<DWORD>(::GetWindowLong(HWindow, GWL_EXSTYLE)) : Attr.ExStyle;
}

DWORD TWindow::SetExStyle(DWORD style) {
  const DWORD old = GetExStyle();
  Attr.ExStyle = style;
  if (HWindow) ::SetWindowLong(HWindow, GWL_EXSTYLE, static_cast<LONG>(style));
  return old;
}

bool TWindow::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
  const DWORD old = GetStyle();
  // Bits are removed before others are added, so a bit named in both ends up set. Old 0x5 with
  // remove 0x4 and add 0x2 gives 0x3.
  const DWORD style = (old & ~remove) | add;
  if (style == old) return false;
  SetStyle(style);
  // The caller's flags, such as SWP_FRAMECHANGED, make the window take up the new style; the flags
  // added here keep its size, place, order and activation, which is why the zeros are ignored.
  if (swpFlags && HWindow) {
    ::SetWindowPos(HWindow, nullptr, 0, 0, 0, 0, swpFlags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return true;
}

LRESULT TWindow::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessage(HWindow, msg, wParam, lParam);
}

bool TWindow::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessage(HWindow, msg, wParam, lParam) != FALSE;
}

// A missing child answers 0, which the caller can't tell from a control that answered 0 itself.
LRESULT TWindow::SendDlgItemMessage(int childId, UINT msg, WPARAM wParam, LPARAM lParam) const {
  const HWND child = GetDlgItem(childId);
  return child ? ::SendMessage(child, msg, wParam, lParam) : 0;
}

HWND TWindow::GetDlgItem(int childId) const {
  // Walks the direct children only, from the top of the z-order; with duplicate ids the first one
  // met wins.
  for (HWND child = GetWindow(HWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (static_cast<int>(::GetWindowLongPtr(child, GWLP_ID)) == childId) return child;
  }
  return nullptr;
}

UINT_PTR TWindow::SetTimer(UINT_PTR timerId, UINT timeout) { return ::SetTimer(HWindow, timerId, timeout, nullptr); }
bool TWindow::KillTimer(UINT_PTR timerId) { return ::KillTimer(HWindow, timerId) != FALSE; }
HMENU TWindow::GetMenu() const { return ::GetMenu(HWindow); }
// Windows does not destroy the menu being replaced, so its handle stays the caller's to free.
bool TWindow::SetMenu(HMENU menu) { return ::SetMenu(HWindow, menu) != FALSE; }
void TWindow::DrawMenuBar() { ::DrawMenuBar(HWindow); }
HWND TWindow::SetCapture() { return ::SetCapture(HWindow); }
// Takes no handle: it ends the thread's mouse capture even if another of its windows holds it.
void TWindow::ReleaseCapture() { ::ReleaseCapture(); }
HWND TWindow::SetActiveWindow() { return ::SetActiveWindow(HWindow); }

int TWindow::MessageBox(const char* text, const char* caption, UINT type) const {
  // Only a null caption falls back to the module's name; an empty one is used as given.
  const char* title = caption ? caption : (Module ? Module->GetName() : "");
  return ::MessageBox(HWindow, text, title, type);
}

HFONT TWindow::GetWindowFont() const { return reinterpret_cast<HFONT>(::SendMessage(HWindow, WM_GETFONT, 0, 0)); }

// The window does not take ownership of the font, so the caller must keep it alive while the
// window uses it.
void TWindow::SetWindowFont(HFONT font, bool redraw) {
  ::SendMessage(HWindow, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
}

void TWindow::SetScrollRange(int bar, int minPos, int maxPos, bool redraw) {
  ::SetScrollRange(HWindow, bar, minPos, maxPos, redraw);
}

void TWindow::GetScrollRange(int bar, int& minPos, int& maxPos) const {
  ::GetScrollRange(HWindow, bar, &minPos, &maxPos);
}

// Returns the previous position, not the one just set.
int TWindow::SetScrollPos(int bar, int pos, bool redraw) { return ::SetScrollPos(HWindow, bar, pos, redraw); }
int TWindow::GetScrollPos(int bar) const { return ::GetScrollPos(HWindow, bar); }
bool TWindow::EnableScrollBar(UINT bar, UINT arrows) { return ::EnableScrollBar(HWindow, bar, arrows) != FALSE; }
void TWindow::ShowScrollBar(int bar, bool show) { ::ShowScrollBar(HWindow, bar, show); }
