// TGadgetWindow: layout, painting, the mouse, hints and tool tips of a row
// of gadgets.
#include "platform/owl/gadget_window.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/owl/control_gadget.h"
#include "platform/owl/dc.h"
#include "platform/owl/frame_window.h"
#include "platform/owl/status_bar.h"
#include "platform/ui/tool_tip.h"
#include "platform/win/send.h"
#include "platform/win/window_state.h"

// The buffer is emptied first, so a missing string leaves a valid empty text and returns 0. "Saves
// the file\nSave" gives "Saves the file" for htStatus and "Save" for htTooltip; a string without a
// newline serves whole for both. Text longer than size - 1 is cut to leave room for the
// terminator.
int GetHintText(TModule* module, UINT id, char* buffer, int size, THintText hintType) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  const std::string text = (module ? module : &GetGlobalModule())->LoadString(id);
  if (text.empty()) return 0;
  const std::size_t newline = text.find('\n');
  std::string part = text;
  if (newline != std::string::npos) {
    part = hintType == htStatus ? text.substr(0, newline) : text.substr(newline + 1);
  }
  const std::size_t length = std::min<std::size_t>(part.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, part.data(), length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

TGadgetWindow::TGadgetWindow(TWindow* parent, TTileDirection direction, TFont* font, TModule* module) {
  TWindow::Init(parent, nullptr, module);
  Init(direction, font);
}

void TGadgetWindow::Init(TTileDirection direction, TFont* font) {
  // Only the first call sets style, direction and margins; a later one can still replace the font.
  // The window owns the font it is handed.
  if (gadget_initialised_) {
    if (font) Font.reset(font);
    return;
  }
  gadget_initialised_ = true;
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
  Direction = direction;
  Font.reset(font ? font : new TGadgetWindowFont());
  Margins = TGadget::TMargins{2, 2, 2, 2};
}

// Each gadget's Window is cleared before the gadgets are deleted, so none can call back into a
// window that is already being destroyed. The Removed hook does not run on this path.
TGadgetWindow::~TGadgetWindow() {
  // The control gadgets' windows are children: they go with the window list.
  for (auto& gadget : gadgets_) gadget->Window = nullptr;
  gadgets_.clear();
  if (tooltip_ && ::IsWindow(tooltip_)) DestroyWindow(tooltip_);
}

// clang-format off
DEFINE_RESPONSE_TABLE1(TGadgetWindow, TWindow)
  EV_WM_MOUSEMOVE,
  EV_WM_LBUTTONDOWN,
  EV_WM_LBUTTONUP,
  EV_WM_LBUTTONDBLCLK,
  EV_WM_SIZE,
  EV_WM_SYSCOLORCHANGE,
END_RESPONSE_TABLE;
// clang-format on

void TGadgetWindow::SetupWindow() {
  TWindow::SetupWindow();
  // Gadgets inserted before the window had a handle get their Inserted hook here; Insert calls it
  // itself for later ones.
  for (auto& gadget : gadgets_) gadget->Inserted();
  if (tooltips_on_) EnableTooltip(true);
  LayoutSession();
}

// Takes ownership, so the gadget must come from new and not be in a window already. With A, B, C,
// inserting After B lands between B and C. Without a sibling, Before means the front and After the
// back; a sibling that is not found also means the back.
void TGadgetWindow::Insert(TGadget& gadget, TPlacement placement, TGadget* sibling) {
  auto at = gadgets_.end();
  if (sibling) {
    at = std::find_if(gadgets_.begin(), gadgets_.end(), [&](const auto& g) { return g.get() == sibling; });
    if (at != gadgets_.end() && placement == After) ++at;
  } else if (placement == Before) {
    at = gadgets_.begin();
  }
  gadget.Window = this;
  gadgets_.insert(at, std::unique_ptr<TGadget>(&gadget));
  if (HWindow) {
    gadget.Inserted();
    LayoutSession();
  }
}

TGadget* TGadgetWindow::Remove(TGadget& gadget) {
  auto at = std::find_if(gadgets_.begin(), gadgets_.end(), [&](const auto& g) { return g.get() == &gadget; });
  if (at == gadgets_.end()) return nullptr;
  // Released from its unique_ptr before the erase, which would otherwise delete it. The caller
  // owns the gadget from here on.
  TGadget* removed = at->release();
  gadgets_.erase(at);
  if (at_mouse_ == removed) at_mouse_ = nullptr;
  // The hover and capture pointers must not outlive the gadget's stay. Capture, repaint and the
  // Removed hook all come before Window is cleared, because they still need the window.
  if (capture_ == removed) GadgetReleaseCapture(*removed);
  if (HWindow) removed->Invalidate();
  removed->Removed();
  removed->Window = nullptr;
  if (HWindow) LayoutSession();
  return removed;
}

// Going through Remove gives each gadget its hook and drops any capture or hover pointer to it
// before the delete.
void TGadgetWindow::DeleteAll() {
  while (!gadgets_.empty()) delete Remove(*gadgets_.back());
}

TGadget* TGadgetWindow::NextGadget(const TGadget& gadget) const {
  for (std::size_t i = 0; i + 1 < gadgets_.size(); ++i) {
    if (gadgets_[i].get() == &gadget) return gadgets_[i + 1].get();
  }
  return nullptr;
}

TGadget* TGadgetWindow::GadgetWithId(int id) const {
  for (const auto& gadget : gadgets_) {
    if (gadget->GetId() == id) return gadget.get();
  }
  return nullptr;
}

// Disabled gadgets are found too, so callers check GetEnabled themselves. Where bounds overlap,
// the first in order wins.
TGadget* TGadgetWindow::GadgetFromPoint(const TPoint& point) const {
  for (const auto& gadget : gadgets_) {
    if (gadget->IsVisible() && gadget->PtIn(point)) return gadget.get();
  }
  return nullptr;
}

int TGadgetWindow::GetFontHeight() const { return Font ? Font->GetHeight() : 13; }

void TGadgetWindow::SetDirection(TTileDirection direction) {
  Direction = direction;
  LayoutSession();
}

void TGadgetWindow::GetDesiredSize(TSize& size) {
  size = TSize(Margins.Left + Margins.Right, Margins.Top + Margins.Bottom);
  int across = 0;
  for (auto& gadget : gadgets_) {
    if (!gadget->IsVisible()) continue;
    TSize want;
    gadget->GetDesiredSize(want);
    if (Direction == Horizontal) {
      size.cx += want.cx;
      across = std::max<int>(across, want.cy);
    } else {
      size.cy += want.cy;
      across = std::max<int>(across, want.cx);
    }
  }
  if (Direction == Horizontal) {
    // A horizontal bar keeps room for a line of text even when empty: a font height of 13 with
    // margins of 2 gives 13 + 4 + 4 = 21.
    size.cy += std::max(across, GetFontHeight() + 4);
  } else {
    size.cx += across;
  }
}

// Works in two passes: the first adds up the fixed gadgets and counts the wide ones, the second
// places them in order. The layout must have one entry for each gadget, hidden ones included,
// since both lists share the index.
void TGadgetWindow::LayoutGadgets(TTileDirection direction, TLayoutInfo& layout) {
  // Before the window exists, the size it was created with stands in for the client area.
  const TRect client = HWindow ? GetClientRect() : TRect(0, 0, Attr.W, Attr.H);
  const bool horizontal = direction == Horizontal;
  const int length =
      horizontal ? client.Width() - Margins.Left - Margins.Right : client.Height() - Margins.Top - Margins.Bottom;
  std::vector<TSize> wants(gadgets_.size());
  int fixed = 0, wide = 0;
  for (std::size_t i = 0; i < gadgets_.size(); ++i) {
    TGadget& gadget = *gadgets_[i];
    if (!gadget.IsVisible()) continue;
    gadget.GetDesiredSize(wants[i]);
    if (gadget.WideAsPossible) {
      ++wide;
    } else {
      fixed += horizontal ? wants[i].cx : wants[i].cy;
    }
  }
  // With a length of 196, fixed gadgets taking 96 and two wide ones, each share is 50. The
  // division rounds down, so a few pixels can stay free at the end; when the fixed ones already
  // overfill the row the share is 0.
  const int share = wide ? std::max(0, (length - fixed) / wide) : 0;
  int at = horizontal ? Margins.Left : Margins.Top;
  for (std::size_t i = 0; i < gadgets_.size(); ++i) {
    TGadget& gadget = *gadgets_[i];
    if (!gadget.IsVisible()) {
      // An empty rectangle keeps a hidden gadget out of painting, invalidation and the tool tips,
      // and it takes no space in the row.
      layout.GadgetBounds[i] = TRect();
      continue;
    }
    if (horizontal) {
      // A wide gadget never gets less than it asked for, so a crowded row can run past the right
      // margin.
      const int w = gadget.WideAsPossible ? std::max<int>(share, wants[i].cx) : wants[i].cx;
      const int top = Margins.Top;
      // A shrink-wrapped gadget stops at its own height: with top 2, a wanted height of 17 and a
      // client bottom of 25, it ends at 19 and not at 23. The max below keeps the height from
      // going negative in a very low window.
      const int bottom = gadget.ShrinkWrapHeight ? std::min<int>(client.bottom - Margins.Bottom, top + wants[i].cy)
                                                 : client.bottom - Margins.Bottom;
      layout.GadgetBounds[i] = TRect(at, top, at + w, std::max(top, bottom));
      at += w;
    } else {
      const int h = gadget.WideAsPossible ? std::max<int>(share, wants[i].cy) : wants[i].cy;
      layout.GadgetBounds[i] = TRect(Margins.Left, at, client.right - Margins.Right, at + h);
      at += h;
    }
  }
  GetDesiredSize(layout.DesiredSize);
}

void TGadgetWindow::LayoutSession() {
  if (!HWindow) return;
  TLayoutInfo layout(static_cast<int>(gadgets_.size()));
  LayoutGadgets(Direction, layout);
  // Bounds are set before UpdateTools, which copies them into the tool tip's rectangles.
  for (std::size_t i = 0; i < gadgets_.size(); ++i) gadgets_[i]->SetBounds(layout.GadgetBounds[i]);
  UpdateTools();
  Invalidate();
}

// The frame's layout need not change this window's size, so the gadgets are laid out here as well.
void TGadgetWindow::GadgetChangedSize(TGadget&) {
  // The frame lays its bars out again when a bar's height changes.
  if (auto* frame = dynamic_cast<TFrameWindow*>(GetParent()); frame && frame->GetHandle()) frame->LayoutClient();
  LayoutSession();
}

void TGadgetWindow::Paint(TDC& dc, bool, TRect&) {
  TBrush face(BkgndFace);
  dc.FillRect(GetClientRect(), face);
  dc.SelectObject(*Font);
  for (auto& gadget : gadgets_) {
    if (gadget->IsVisible() && !gadget->GetBounds().IsEmpty()) gadget->Paint(dc);
  }
  dc.RestoreFont();
}

void TGadgetWindow::EvSize(UINT sizeType, TSize& size) {
  TWindow::EvSize(sizeType, size);
  LayoutSession();
}

void TGadgetWindow::EvSysColorChange() {
  for (auto& gadget : gadgets_) gadget->SysColorChange();
  Invalidate();
}

namespace {

// Tools registered by gadget id are plain rectangles without TTF_SUBCLASS, so the tip control
// learns of the mouse over them only from these relayed messages.
void Relay(HWND tooltip, HWND hwnd, UINT msg, UINT keys, const TPoint& point) {
  if (!tooltip) return;
  MSG relay{hwnd, msg, keys, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)), 0, {0, 0}};
  ::SendMessage(tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relay));
}

}  // namespace

void TGadgetWindow::EvMouseMove(UINT modKeys, TPoint& point) {
  if (tooltips_on_) Relay(tooltip_, HWindow, WM_MOUSEMOVE, modKeys, point);
  // While a gadget holds the mouse it hears every move, even outside its bounds, and hover
  // tracking stands still until the first move after the release.
  if (capture_) {
    capture_->MouseMove(modKeys, point);
    return;
  }
  TGadget* under = (point.x < 0 && point.y < 0) ? nullptr : GadgetFromPoint(point);
  // A disabled gadget counts as empty space, except with EnterHints, where its hint should still
  // show.
  if (under && !under->GetEnabled() && HintMode != EnterHints) under = nullptr;
  if (under != at_mouse_) {
    // Leave comes before enter: the default MouseLeave clears the hint, and in the other order it
    // would wipe out the new gadget's.
    if (at_mouse_) at_mouse_->MouseLeave(modKeys, point);
    at_mouse_ = under;
    if (under) under->MouseEnter(modKeys, point);
  } else if (under) {
    under->MouseMove(modKeys, point);
  }
}

void TGadgetWindow::EvLButtonDown(UINT modKeys, TPoint& point) {
  if (tooltips_on_) Relay(tooltip_, HWindow, WM_LBUTTONDOWN, modKeys, point);
  // A gadget still holding the mouse never heard its release: its press
  // ends unclicked, and this one counts.
  CancelGadgetCapture();
  TGadget* under = GadgetFromPoint(point);
  if (under && under->GetEnabled()) {
    if (HintMode == PressHints) SetHintCommand(under->GetId());
    under->LButtonDown(modKeys, point);
  } else {
    TWindow::EvLButtonDown(modKeys, point);
  }
}

void TGadgetWindow::EvLButtonUp(UINT modKeys, TPoint& point) {
  if (tooltips_on_) Relay(tooltip_, HWindow, WM_LBUTTONUP, modKeys, point);
  // The holder gets the release wherever the pointer is, so it can tell from the point whether the
  // press ended inside it.
  TGadget* target = capture_ ? capture_ : GadgetFromPoint(point);
  if (target && target->GetEnabled()) target->LButtonUp(modKeys, point);
  if (HintMode == PressHints) SetHintCommand(-1);
}

// Windows sends the second press of a quick pair as a double click; treating it as a press makes
// fast clicking count each time.
void TGadgetWindow::EvLButtonDblClk(UINT modKeys, TPoint& point) { EvLButtonDown(modKeys, point); }

bool TGadgetWindow::GadgetSetCapture(TGadget& gadget) {
  if (capture_) return false;
  capture_ = &gadget;
  SetCapture();
  return true;
}

void TGadgetWindow::GadgetReleaseCapture(TGadget& gadget) {
  if (capture_ != &gadget) return;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; WindowProc would
  // otherwise take this ordinary release for a cancelled press.
  capture_ = nullptr;
  if (::GetCapture() == HWindow) ReleaseCapture();
}

void TGadgetWindow::CancelGadgetCapture() {
  // Emptied before the call below, so the gadget's own GadgetReleaseCapture finds no holder and
  // returns, and a nested cancel does nothing.
  TGadget* held = std::exchange(capture_, nullptr);
  if (!held) return;
  // Released away from it: a button pops up without its command.
  held->LButtonUp(0, TPoint(-1, -1));
  if (::GetCapture() == HWindow) ReleaseCapture();
}

bool TGadgetWindow::IdleAction(long idleCount) {
  // Runs once per idle round, not on each further idle call, which keeps the enabling queries
  // cheap.
  if (idleCount == 0) {
    for (auto& gadget : gadgets_) gadget->CommandEnable();
  }
  return TWindow::IdleAction(idleCount);
}

void TGadgetWindow::SetHintCommand(int id) {
  if (HintMode == NoHints) return;
  TWindow* frame = GetParent();
  if (!frame) return;
  TStatusBar* status = nullptr;
  // The status bar is looked for among the frame's children; the test against the last child ends
  // the walk there, whatever Next would give after it.
  for (TWindow* child = frame->GetFirstChild(); child && !status; child = child->Next()) {
    status = dynamic_cast<TStatusBar*>(child);
    if (child == frame->GetLastChild()) break;
  }
  if (!status || !status->GetHandle()) return;
  // Id 0, as separators have, clears the hint just as -1 does.
  if (id == -1 || id == 0) {
    status->SetHintText(nullptr);
    return;
  }
  char hint[256];
  GetHintText(Module, static_cast<UINT>(id), hint, sizeof hint, htStatus);
  status->SetHintText(hint);
}

void TGadgetWindow::EnableTooltip(bool enable) {
  tooltips_on_ = enable;
  // Without a handle only the wish is recorded; SetupWindow calls again once the window exists.
  if (!HWindow) return;
  if (enable && !tooltip_) {
    tooltip_ = CreateWindowEx(0, TOOLTIPS_CLASS, "", TTS_ALWAYSTIP, 0, 0, 0, 0, HWindow, nullptr, nullptr, nullptr);
    UpdateTools();
  }
  if (tooltip_) ::SendMessage(tooltip_, TTM_ACTIVATE, enable, 0);
}

void TGadgetWindow::UpdateTools() {
  // Old tools are deleted through the copies kept in tools_, as the tip control finds a tool by
  // its hwnd and uId, and the gadgets they came from may be gone.
  if (!tooltip_) return;
  // Every tool anew: gadgets come, go and move.
  for (TOOLINFO& tool : tools_) ::SendMessage(tooltip_, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&tool));
  tools_.clear();
  for (auto& gadget : gadgets_) {
    if (!gadget->IsVisible() || gadget->GetBounds().IsEmpty()) continue;
    TOOLINFO tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = HWindow;
    // The text is not stored but asked for with TTN_NEEDTEXT when a tip is about to show, which
    // WindowProc answers.
    tool.lpszText = LPSTR_TEXTCALLBACK;
    // A control's child window receives the mouse itself, so its handle is the tool and the tip
    // control subclasses it to see the moves.
    if (auto* control = dynamic_cast<TControlGadget*>(gadget.get()); control && control->GetControl()->GetHandle()) {
      tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
      tool.uId = reinterpret_cast<UINT_PTR>(control->GetControl()->GetHandle());
    } else if (gadget->GetId() != 0) {
      tool.uId = static_cast<UINT_PTR>(gadget->GetId());
      tool.rect = gadget->GetBounds();
    } else {
      continue;
    }
    ::SendMessage(tooltip_, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tool));
    tools_.push_back(tool);
  }
}

std::string TGadgetWindow::TooltipText(UINT_PTR id, bool isWindow) {
  // The frame may answer first (its enabler sets the text).
  TTooltipEnabler ask(static_cast<UINT>(id), HWindow);
  if (TWindow* frame = GetParent(); frame && frame->GetHandle()) {
    ::SendMessage(frame->GetHandle(), WM_COMMAND_ENABLE, 0, reinterpret_cast<LPARAM>(&ask));
  }
  // SendMessage returns after the frame has handled the question, so any answer is already in
  // `ask`; without one the string resource is used.
  if (ask.GetText()) return *ask.GetText();
  UINT hint_id = static_cast<UINT>(id);
  // For a window tool the id is a handle, so the control's own id is read from it to find the
  // string.
  if (isWindow) hint_id = static_cast<UINT>(::GetWindowLongPtr(reinterpret_cast<HWND>(id), GWLP_ID));
  char text[256];
  GetHintText(Module, hint_id, text, sizeof text, htTooltip);
  return text;
}

// A capture change that GadgetReleaseCapture caused finds capture_ already null, so the cancel
// here affects only a press cut short.
LRESULT TGadgetWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Another window took the mouse (a menu, a dialog): the pressed gadget
  // will hear no release.
  if (msg == WM_CAPTURECHANGED && reinterpret_cast<HWND>(lParam) != HWindow) CancelGadgetCapture();
  if (msg == WM_NOTIFY && tooltip_) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header && header->hwndFrom == tooltip_ && header->code == TTN_NEEDTEXT) {
      auto* info = reinterpret_cast<NMTTDISPINFO*>(lParam);
      const std::string text = TooltipText(header->idFrom, (info->uFlags & TTF_IDISHWND) != 0);
      // Text beyond the fixed buffer is cut, and strncpy writes no terminator when it fills the
      // space, hence the explicit zero. The copy is needed because `text` is gone once this
      // returns.
      std::strncpy(info->szText, text.c_str(), sizeof info->szText - 1);
      info->szText[sizeof info->szText - 1] = '\0';
      info->lpszText = info->szText;
      return 0;
    }
  }
  return TWindow::WindowProc(msg, wParam, lParam);
}
