// Tool tips.
#include "platform/ui/tool_tip.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/colour.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/text.h"
#include "platform/ui/internal/control.h"
#include "platform/win/window_class.h"
#include "platform/ui/internal/control_paint.h"
#include "platform/ui/internal/registration.h"
#include "platform/ui/internal/tool_tips.h"
#include "platform/ui/resources.h"
#include "platform/ui/subclass.h"
#include "platform/win/activation.h"
#include "platform/win/cursor_position.h"
#include "platform/win/input.h"
#include "platform/win/kernel/thread.h"
#include "platform/win/nonclient.h"
#include "platform/win/paint.h"
#include "platform/win/rect.h"
#include "platform/win/send.h"
#include "platform/win/string_resource.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "platform/win/window_position.h"
#include "platform/win/window_state.h"

namespace ui::internal {
namespace {

constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kHideTimer = 2;
// The pointer can leave for a window that relays nothing: a shown tip looks for it.
constexpr UINT_PTR kLeaveTimer = 3;
// Bounds how long a tip outstays a pointer that left unseen, to about a tenth of a second.
constexpr UINT kLeaveCheckMs = 100;
constexpr int kPadding = 3;

// Declared ahead because the class passes the address of this procedure, while its body needs the
// complete class.
LRESULT WatchTool(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR reference);

// A registered tool. TextOf uses info.lpszText only to tell a callback or a resource id from plain
// text; plain text is read from the copy in `text`, so the caller's buffer need not outlive the
// call that passed it.
struct Tool {
  TOOLINFO info;
  std::string text;  // the tool's own text, when it has one
};

LRESULT WatchOwner(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR reference);

// Mouse messages reach Relay from WatchTool or TTM_RELAYEVENT. Relay notes the tool under the
// pointer in pending_ and starts kShowTimer; when that fires, Show puts up the tip and starts
// kHideTimer and kLeaveTimer. Hide stops all three. pending_ points into tools_, so code that adds
// or removes tools must clear it. It also stays set after the tip times out, which keeps the tip
// from returning while the pointer is still on the same tool.
class ToolTip final : public ControlBase {
 public:
  // The owner is asked of the window and not taken from the creation parameters, because a child
  // window given as the parent is replaced by its top-level window.
  ToolTip(HWND hwnd, const CREATESTRUCT& create) : ControlBase(hwnd, create), owner_(GetWindow(hwnd, GW_OWNER)) {
    // A pop-up over everything that is never active: showing it leaves the
    // activation, and the display's keyboard and pointer, where they are.
    if (!(create.style & WS_CHILD)) SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(create.style | WS_POPUP));
    SetWindowLong(hwnd, GWL_EXSTYLE,
                  static_cast<LONG>(create.dwExStyle | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE));
    // The tip goes when the window it serves loses the activation.
    if (owner_) {
      // The tip's handle serves as the subclass id, so several tips can watch one owner and each
      // removes only its own entry.
      SetWindowSubclass(owner_, &WatchOwner, reinterpret_cast<UINT_PTR>(hwnd), reinterpret_cast<DWORD_PTR>(hwnd));
    }
  }

  std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Draws the text that Show saved in shown_, so a repaint does not ask the tool's window again.
  // The flags must match those Show measures with, or the text may not fit the window.
  void Paint(HDC dc) override {
    RECT client;
    GetClientRect(hwnd(), &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_INFOBK));
    Selected font(dc, Font());
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    InflateRect(&client, -kPadding, -kPadding);
    DrawControlText(dc, shown_, client, DT_NOPREFIX | DT_EXPANDTABS, Enabled::kYes);
  }
  void Relay(const MSG& msg);

 private:
  // One member per message that Handle does more for than return a value.
  std::optional<LRESULT> OnTimer(WPARAM wParam);
  std::optional<LRESULT> OnDestroy();
  std::optional<LRESULT> OnActivate(WPARAM wParam);
  std::optional<LRESULT> OnSetDelayTime(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnAddTool(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnDelTool(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnNewToolRect(UINT message, WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnGetToolInfo(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnGetText(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnHitTest(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnRelayEvent(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnPop();

  // A tool is identified by its window and id together; the rectangle, flags and text play no
  // part.
  static bool Same(const TOOLINFO& a, const TOOLINFO& b) { return a.hwnd == b.hwnd && a.uId == b.uId; }
  Tool* Find(const TOOLINFO& key);
  // The window whose mouse is watched. Notifications go to info.hwnd instead, which is a different
  // window when the id is itself a window handle.
  HWND ToolWindow(const TOOLINFO& info) const {
    return (info.uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(info.uId) : info.hwnd;
  }
  // The tool under a point of `hwnd`'s client area.
  Tool* ToolAt(HWND hwnd, POINT client);
  std::string TextOf(const Tool& tool);
  void Show();
  void Hide();
  bool PointerLeft();

  const HWND owner_;  // the top-level window the tip serves
  std::vector<Tool> tools_;
  bool active_ = true;
  UINT initial_ms_ = 500;
  UINT autopop_ms_ = 5000;
  const Tool* pending_ = nullptr;  // the tool the pointer rests on
  // A copy, not a pointer, so that Hide can still name the tool in TTN_POP whatever has happened
  // to the list since.
  TOOLINFO current_{};
  bool has_current_ = false;
  std::string shown_;
};

Tool* ToolTip::Find(const TOOLINFO& key) {
  for (Tool& tool : tools_) {
    if (Same(tool.info, key)) return &tool;
  }
  return nullptr;
}

// The first match in the order of adding wins. A tool that is a whole window matches at any point
// of it, with its rectangle ignored; others need the point inside theirs, where right and bottom
// are exclusive: a rectangle from 0 to 10 does not hold x = 10.
Tool* ToolTip::ToolAt(HWND hwnd, POINT client) {
  for (Tool& tool : tools_) {
    if (tool.info.uFlags & TTF_IDISHWND) {
      if (reinterpret_cast<HWND>(tool.info.uId) == hwnd) return &tool;
    } else if (tool.info.hwnd == hwnd && PtInRect(&tool.info.rect, client)) {
      return &tool;
    }
  }
  return nullptr;
}

std::string ToolTip::TextOf(const Tool& tool) {
  const LPSTR text = tool.info.lpszText;
  // Tested before the resource check and before any read through the pointer, because this value
  // is a marker and not an address.
  if (text == LPSTR_TEXTCALLBACK) {
    NMTTDISPINFO ask{};
    ask.hdr.hwndFrom = hwnd();
    ask.hdr.idFrom = tool.info.uId;
    ask.hdr.code = TTN_GETDISPINFO;
    ask.uFlags = tool.info.uFlags;
    ask.lParam = tool.info.lParam;
    SendMessage(tool.info.hwnd, WM_NOTIFY, tool.info.uId, reinterpret_cast<LPARAM>(&ask));
    // The window may answer with a pointer, with a resource id and its instance, or by filling
    // szText. If it does nothing, the zeroed szText yields an empty string, and Show then leaves
    // the tip hidden.
    if (ask.lpszText && ask.lpszText != LPSTR_TEXTCALLBACK) {
      if (IS_INTRESOURCE(ask.lpszText)) {
        char loaded[256];
        return LoadString(ask.hinst, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(ask.lpszText)), loaded,
                          sizeof loaded) > 0
                   ? loaded
                   : "";
      }
      return ask.lpszText;
    }
    // The window fills this buffer itself, so the last byte is forced to end the string.
    ask.szText[sizeof ask.szText - 1] = '\0';
    return ask.szText;
  }
  // A null pointer also counts as an integer resource, so it is excluded first and falls through
  // to the stored text, which is empty for it.
  if (text && IS_INTRESOURCE(text)) {
    char loaded[256];
    return LoadString(tool.info.hinst, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(text)), loaded,
                      sizeof loaded) > 0
               ? loaded
               : "";
  }
  return tool.text;
}

void ToolTip::Show() {
  // Windows timers repeat until killed, and the delay must run only once for each arrival on a
  // tool.
  KillTimer(hwnd(), kShowTimer);
  if (!pending_ || !active_) return;
  // Copied because TextOf may send a message to the tool's window, whose handler can add or delete
  // tools and so invalidate pending_.
  const Tool tool = *pending_;
  shown_ = TextOf(tool);
  // The same handler may have destroyed the tip. An empty text shows nothing and starts no timers.
  if (!IsWindow(hwnd()) || shown_.empty()) return;
  // The size is needed before the window is shown, so the text is measured on a memory DC. The
  // inner block ends the font's selection before that DC is deleted.
  const HDC dc = CreateCompatibleDC(nullptr);
  SIZE size{};
  {
    Selected font(dc, Font());
    size = MeasureControlText(dc, shown_, DT_NOPREFIX | DT_EXPANDTABS);
  }
  DeleteDC(dc);
  POINT pointer{};
  GetCursorPos(&pointer);
  // With a padding of 3, a text of 80 by 13 gives a window of 88 by 21.
  const int width = size.cx + 2 * kPadding + 2, height = size.cy + 2 * kPadding + 2;
  // Below the pointer's arrow, as Windows puts it.
  SetWindowPos(hwnd(), HWND_TOPMOST, pointer.x, pointer.y + 20, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  InvalidateRect(hwnd(), nullptr, TRUE);
  current_ = tool.info;
  has_current_ = true;
  NMHDR shown{};
  shown.hwndFrom = hwnd();
  shown.idFrom = tool.info.uId;
  shown.code = TTN_SHOW;
  SendMessage(tool.info.hwnd, WM_NOTIFY, tool.info.uId, reinterpret_cast<LPARAM>(&shown));
  // Handling TTN_SHOW may have destroyed the tip, so the timers are set only if it still exists.
  if (IsWindow(hwnd())) {
    SetTimer(hwnd(), kHideTimer, autopop_ms_, nullptr);
    SetTimer(hwnd(), kLeaveTimer, kLeaveCheckMs, nullptr);
  }
}

// True when no tool of this tip lies under the pointer, wherever it went. Over another of its
// tools this is false, and the change is left to that tool's mouse moves in Relay.
bool ToolTip::PointerLeft() {
  if (!has_current_) return true;
  POINT pointer{};
  GetCursorPos(&pointer);
  const HWND under = WindowFromPoint(pointer);
  if (!under) return true;
  ScreenToClient(under, &pointer);
  return ToolAt(under, pointer) == nullptr;
}

void ToolTip::Hide() {
  // The timers go before the visibility test, so hiding a tip that is not up yet still cancels its
  // pending show.
  KillTimer(hwnd(), kShowTimer);
  KillTimer(hwnd(), kHideTimer);
  KillTimer(hwnd(), kLeaveTimer);
  if (!IsWindowVisible(hwnd())) return;
  ShowWindow(hwnd(), SW_HIDE);
  if (has_current_) {
    NMHDR popped{};
    popped.hwndFrom = hwnd();
    popped.idFrom = current_.uId;
    popped.code = TTN_POP;
    // Cleared before the message is sent, so that a handler which hides the tip again does not
    // cause a second TTN_POP.
    has_current_ = false;
    SendMessage(current_.hwnd, WM_NOTIFY, current_.uId, reinterpret_cast<LPARAM>(&popped));
  }
}

// Turns the mouse messages of a tool's window into showing and hiding. A move starts the delay
// only when the tool changes; a button takes the tip away.
void ToolTip::Relay(const MSG& msg) {
  if (!active_) return;
  switch (msg.message) {
    case WM_MOUSEMOVE: {
      const POINT client{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
      const Tool* tool = ToolAt(msg.hwnd, client);
      // Moves within one tool neither restart the delay nor disturb a shown tip, so the delay
      // counts from the arrival on the tool and not from the last move.
      if (tool == pending_) return;
      Hide();
      pending_ = tool;
      if (tool) SetTimer(hwnd(), kShowTimer, initial_ms_, nullptr);
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      Hide();
      // Forgetting the tool lets the next move over it start a new delay; otherwise that move
      // would count as staying on the same tool.
      pending_ = nullptr;
      return;
    default:
      return;
  }
}

std::optional<LRESULT> ToolTip::OnTimer(WPARAM wParam) {
  if (wParam == kShowTimer) Show();
  if (wParam == kHideTimer) Hide();
  if (wParam == kLeaveTimer && PointerLeft()) {
    Hide();
    pending_ = nullptr;
  }
  return 0;
}

std::optional<LRESULT> ToolTip::OnDestroy() {
  if (owner_ && IsWindow(owner_)) RemoveWindowSubclass(owner_, &WatchOwner, reinterpret_cast<UINT_PTR>(hwnd()));
  // Only tools added with TTF_SUBCLASS were hooked, and their windows may be gone before the tip,
  // hence both tests.
  for (const Tool& tool : tools_) {
    if ((tool.info.uFlags & TTF_SUBCLASS) && IsWindow(ToolWindow(tool.info)))
      RemoveWindowSubclass(ToolWindow(tool.info), &WatchTool, reinterpret_cast<UINT_PTR>(hwnd()));
  }
  return 0;
}

std::optional<LRESULT> ToolTip::OnActivate(WPARAM wParam) {
  active_ = wParam != 0;
  if (!active_) Hide();
  return 0;
}

// A negative time restores the defaults, 500 and 5000 ms. TTDT_AUTOMATIC sets both from one value:
// 300 gives a delay of 300 ms and a showing time of 3000. A running timer keeps its old interval,
// as the new values are read when one is next set.
std::optional<LRESULT> ToolTip::OnSetDelayTime(WPARAM wParam, LPARAM lParam) {
  const auto ms = static_cast<int>(lParam) < 0 ? 0u : static_cast<UINT>(lParam);
  if (wParam == TTDT_INITIAL || wParam == TTDT_AUTOMATIC) initial_ms_ = static_cast<int>(lParam) < 0 ? 500 : ms;
  if (wParam == TTDT_AUTOPOP || wParam == TTDT_AUTOMATIC)
    autopop_ms_ = static_cast<int>(lParam) < 0 ? 5000 : ms * (wParam == TTDT_AUTOMATIC ? 10 : 1);
  return 0;
}

std::optional<LRESULT> ToolTip::OnAddTool(WPARAM, LPARAM lParam) {
  const auto* info = reinterpret_cast<const TOOLINFO*>(lParam);
  if (!info) return FALSE;
  Tool tool{*info, {}};
  if (info->lpszText && info->lpszText != LPSTR_TEXTCALLBACK && !IS_INTRESOURCE(info->lpszText))
    tool.text = info->lpszText;
  // A second tool with the same window and id is refused and the first one stays as it was.
  if (Find(tool.info)) return FALSE;
  tools_.push_back(tool);
  // push_back may move the tools in memory, which would leave pending_ pointing at freed storage.
  pending_ = nullptr;
  if (info->uFlags & TTF_SUBCLASS) {
    SetWindowSubclass(ToolWindow(*info), &WatchTool, reinterpret_cast<UINT_PTR>(hwnd()),
                      reinterpret_cast<DWORD_PTR>(hwnd()));
  }
  return TRUE;
}

std::optional<LRESULT> ToolTip::OnDelTool(WPARAM, LPARAM lParam) {
  const auto* info = reinterpret_cast<const TOOLINFO*>(lParam);
  if (!info) return 0;
  // Hidden while the tool is still listed, and pending_ cleared before the erase, which shifts or
  // destroys the elements it could point at.
  Hide();
  pending_ = nullptr;
  std::erase_if(tools_, [&](const Tool& tool) { return Same(tool.info, *info); });
  return 0;
}

// Serves three messages: TTM_NEWTOOLRECT changes only the rectangle, TTM_UPDATETIPTEXT only the
// text, and TTM_SETTOOLINFO both and the flags. The tool is changed in place, so pending_ stays
// valid. A tip already up keeps its old text until it is shown again, since shown_ is not touched.
std::optional<LRESULT> ToolTip::OnNewToolRect(UINT message, WPARAM, LPARAM lParam) {
  const auto* info = reinterpret_cast<const TOOLINFO*>(lParam);
  Tool* tool = info ? Find(*info) : nullptr;
  if (!tool) return 0;
  if (message != TTM_UPDATETIPTEXT) tool->info.rect = info->rect;
  if (message != TTM_NEWTOOLRECT) {
    tool->info.lpszText = info->lpszText;
    tool->info.hinst = info->hinst;
    tool->text =
        info->lpszText && info->lpszText != LPSTR_TEXTCALLBACK && !IS_INTRESOURCE(info->lpszText) ? info->lpszText : "";
  }
  if (message == TTM_SETTOOLINFO) tool->info.uFlags = info->uFlags;
  return 0;
}

std::optional<LRESULT> ToolTip::OnGetToolInfo(WPARAM, LPARAM lParam) {
  auto* info = reinterpret_cast<TOOLINFO*>(lParam);
  const Tool* tool = info ? Find(*info) : nullptr;
  if (!tool) return FALSE;
  *info = tool->info;
  return TRUE;
}

std::optional<LRESULT> ToolTip::OnGetText(WPARAM wParam, LPARAM lParam) {
  auto* info = reinterpret_cast<TOOLINFO*>(lParam);
  const Tool* tool = info ? Find(*info) : nullptr;
  if (!tool || !info->lpszText) return 0;
  const std::string text = TextOf(*tool);
  // wParam is the buffer's size with the terminator: 6 copies "Start" out of "Start the run" and
  // returns 5. With 0 the caller is taken to have room for 80 characters.
  const std::size_t count = std::min<std::size_t>(text.size(), wParam ? wParam - 1 : 79);
  std::copy_n(text.data(), count, info->lpszText);
  info->lpszText[count] = '\0';
  return static_cast<LRESULT>(count);
}

std::optional<LRESULT> ToolTip::OnHitTest(WPARAM, LPARAM lParam) {
  auto* hit = reinterpret_cast<TTHITTESTINFO*>(lParam);
  if (!hit) return FALSE;
  // The point is expected in client coordinates of hit->hwnd, as ToolAt compares it with the
  // tools' rectangles unchanged.
  const Tool* tool = ToolAt(hit->hwnd, hit->pt);
  if (!tool) return FALSE;
  hit->ti = tool->info;
  return TRUE;
}

std::optional<LRESULT> ToolTip::OnRelayEvent(WPARAM, LPARAM lParam) {
  if (lParam) Relay(*reinterpret_cast<const MSG*>(lParam));
  return 0;
}

std::optional<LRESULT> ToolTip::OnPop() {
  Hide();
  // The pointer's next move over a tool starts afresh, the same tool's too.
  pending_ = nullptr;
  return 0;
}

std::optional<LRESULT> ToolTip::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCHITTEST:
      // Lets the mouse through to the window below, so a tip lying over its tool does not cut off
      // the moves that keep it alive.
      return HTTRANSPARENT;
    case WM_TIMER:
      return OnTimer(wParam);
    case WM_DESTROY:
      return OnDestroy();
    case TTM_ACTIVATE:
      return OnActivate(wParam);
    case TTM_SETDELAYTIME:
      return OnSetDelayTime(wParam, lParam);
    case TTM_ADDTOOL:
      return OnAddTool(wParam, lParam);
    case TTM_DELTOOL:
      return OnDelTool(wParam, lParam);
    case TTM_NEWTOOLRECT:
    case TTM_SETTOOLINFO:
    case TTM_UPDATETIPTEXT:
      return OnNewToolRect(message, wParam, lParam);
    case TTM_GETTOOLINFO:
      return OnGetToolInfo(wParam, lParam);
    case TTM_GETTEXT:
      return OnGetText(wParam, lParam);
    case TTM_GETTOOLCOUNT:
      return static_cast<LRESULT>(tools_.size());
    case TTM_HITTEST:
      return OnHitTest(wParam, lParam);
    case TTM_RELAYEVENT:
      return OnRelayEvent(wParam, lParam);
    case TTM_POP:
      return OnPop();
    default:
      // No value means that the tip does not answer the message itself.
      return std::nullopt;
  }
}

// TTF_SUBCLASS: the tool's window shows the tip its mouse.
LRESULT WatchTool(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR reference) {
  // The range covers moves and the left, right and middle buttons; Relay picks out those it acts
  // on. The message is passed on below in every case, so the tool still works as usual.
  if ((message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK)) {
    if (auto tip = StateOf<ToolTip>(reinterpret_cast<HWND>(reference))) {
      // Time and screen position are left zero, since Relay reads only the window, the message and
      // lParam.
      MSG msg{hwnd, message, wParam, lParam, 0, {}};
      tip->Relay(msg);
    }
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

// The tip's owner: losing the activation takes its tip away.
LRESULT WatchOwner(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR reference) {
  if (message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE) {
    // Sent as TTM_POP so that pending_ is cleared too, and the tool shows its tip afresh once the
    // pointer moves over it again.
    SendMessage(reinterpret_cast<HWND>(reference), TTM_POP, 0, 0);
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

// Called for each window of the enumeration; StateOf picks out the tips. Returning TRUE keeps the
// enumeration going, so one tip does not end the search for others.
BOOL PopIfToolTip(HWND hwnd, LPARAM) {
  if (StateOf<ToolTip>(hwnd)) SendMessage(hwnd, TTM_POP, 0, 0);
  return TRUE;
}

}  // namespace

// Reaches the tips of the calling thread only, whichever window owns them.
void PopToolTips() { EnumThreadWindows(GetCurrentThreadId(), &PopIfToolTip, 0); }

// CS_SAVEBITS asks the window system to keep what the tip covers, so that hiding it need not make
// the windows below repaint.
void RegisterToolTipClass() { RegisterControlClass(TOOLTIPS_CLASS, &ControlProc<ToolTip>, CS_SAVEBITS); }

}  // namespace ui::internal
