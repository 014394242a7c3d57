/*
 * Handles keys, focus and the right button for an edit field, and tells the parent by posted
 * messages when its text is entered. A number field plugs in through the virtual ShowTypedValue
 * and OfferTypedValue, which LeaveNumberField calls, and by filling RangeText before it calls
 * EvRButtonDown here. RButton marks the time the range window is open, from the press to the
 * release, and CloseRange ends it from either the release or the destructor.
 */
#include "morvane/controls/tedit.h"

#include <algorithm>
#include <cstring>

#include "morvane/records/messages.h"
#include "platform/owl/dc.h"
#include "platform/owl/dialog.h"
#include "platform/owl/static.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"

namespace {

constexpr char kRangeCaption[] = "Input Range";

}  // namespace

// clang-format off
DEFINE_RESPONSE_TABLE1(TTEdit, TEdit)
  EV_WM_CHAR,
  EV_WM_KILLFOCUS,
  EV_WM_MOUSEMOVE,
  EV_WM_RBUTTONDOWN,
  EV_WM_RBUTTONUP,
  EV_WM_SETFOCUS,
END_RESPONSE_TABLE;
// clang-format on

TTEdit::TTEdit(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TEdit(parent, resourceId, textLimit, module) {}

TTEdit::TTEdit(TWindow* parent, int id, const char* text, int x, int y, int w, int h, UINT textLimit, bool multiline,
               TModule* module)
    : TEdit(parent, id, text, x, y, w, h, textLimit, multiline, module) {}

TTEdit::TTEdit(TWindow* parent, int resourceId, UINT textLimit, const NumberField& field, TModule* module)
    : TEdit(parent, resourceId, textLimit, module),
      Focus(field.focus),
      SpinID(field.spinId),
      SmallFont(field.smallFont) {}

TTEdit::TTEdit(TWindow* parent, int id, const char* text, int x, int y, int w, int h, UINT textLimit, bool multiline,
               const NumberField& field, TModule* module)
    : TEdit(parent, id, text, x, y, w, h, textLimit, multiline, module),
      Focus(field.focus),
      SpinID(field.spinId),
      SmallFont(field.smallFont) {}

// Font is a member, freed after this body but before the base destructor runs, so the window can't
// be left for TEdit to destroy.
TTEdit::~TTEdit() {
  CloseRange();
  // The window goes before the font it was drawn with.
  if (GetHandle() != nullptr) Destroy();
}

// The font needs an existing window, so it is set after the base call.
void TTEdit::SetupWindow() {
  TEdit::SetupWindow();
  RangeText[0] = '\0';
  Font = std::make_unique<TFont>("MS Sans Serif", -10, 0, 0, 0, FW_BOLD, 0, false, false, false, 1, 0, 0, 0);
  SetWindowFont(*Font, false);
}

// Posted, so the parent reacts only after the current key or focus message is done; a field
// without a parent says nothing.
void TTEdit::Announce(UINT message) const {
  const HWND parent = GetParentH();
  if (parent != nullptr) ::PostMessage(parent, message, static_cast<WPARAM>(GetId()), 0);
}

// Return and Tab end here and do not reach TEdit as characters. A text the validator refuses posts
// nothing.
void TTEdit::EvChar(UINT key, UINT repeatCount, UINT flags) {
  if (key == VK_RETURN) {
    if (Validator == nullptr) {
      Announce(morvane::kFieldEnter);
      return;
    }
    // A dialog checks its fields on OK: here only a control bar reports.
    const bool report = dynamic_cast<TDialog*>(Parent) == nullptr;
    if (IsValid(report)) Announce(morvane::kFieldEnter);
    return;
  }
  if (key == VK_TAB) {
    if (Validator == nullptr)
      Announce(morvane::kFieldEnter);
    else if (IsValid(false))
      Announce(morvane::kFieldTab);
    return;
  }
  TEdit::EvChar(key, repeatCount, flags);
}

void TTEdit::EvKillFocus(HWND hWndGetFocus) {
  // The focus handed back by a display-only field was never taken.
  if (refusing_focus_) {
    TWindow::EvKillFocus(hWndGetFocus);
    return;
  }
  Announce(morvane::kFieldEnter);
  TEdit::EvKillFocus(hWndGetFocus);
}

// The rewriting comes before the base call, so TEdit works on the text in its final form. A
// display-only field or one without a validator keeps its text as typed.
void TTEdit::LeaveNumberField(HWND hWndGetFocus) {
  if (refusing_focus_) {
    TWindow::EvKillFocus(hWndGetFocus);
    return;
  }
  if (Focus && Validator != nullptr) {
    if (Validator->IsValid(GetWindowText().c_str()))
      ShowTypedValue();
    else
      OfferTypedValue();
  }
  TEdit::EvKillFocus(hWndGetFocus);
}

void TTEdit::EvSetFocus(HWND hWndLostFocus) {
  if (Focus) {
    TEdit::EvSetFocus(hWndLostFocus);
    return;
  }
  // SetFocus sends this window its WM_KILLFOCUS before it returns, so the flag must be up during
  // the call; otherwise the field would announce or rewrite a text nobody entered. If the former
  // window is gone, no window gets the focus.
  refusing_focus_ = true;
  ::SetFocus(hWndLostFocus != nullptr && ::IsWindow(hWndLostFocus) ? hWndLostFocus : nullptr);
  refusing_focus_ = false;
}

void TTEdit::EvMouseMove(UINT modKeys, TPoint& point) {
  // The parent follows the mouse over its fields too (the bars' hints).
  if (const HWND parent = GetParentH()) {
    // Mapped in a copy, because the base call below still needs the point in the field's own
    // coordinates.
    TPoint at = point;
    MapWindowPoints(parent, &at, 1);
    ::SendMessage(parent, WM_MOUSEMOVE, modKeys, MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
  }
  TEdit::EvMouseMove(modKeys, point);
}

void TTEdit::EvRButtonDown(UINT, TPoint& point) {
  if (!Focus || RangeText[0] == '\0' || RButton) return;
  RButton = true;
  TSize range, caption;
  {
    // Measured in the font the text will be drawn with; the block gives the device context back
    // before the windows are made.
    TClientDC dc(*this);
    if (Font) dc.SelectObject(*Font);
    range = dc.GetTextExtent(RangeText);
    caption = dc.GetTextExtent(kRangeCaption);
  }
  // The caption also holds the small close box.
  constexpr int kCloseBoxRoom = 24;
  // A range 90 wide under a caption 80 wide gives max(90, 80 + 24) = 104.
  const int w = std::max<int>(range.cx, caption.cx + kCloseBoxRoom);
  auto* text = new TStatic(nullptr, 0, RangeText, 0, 0, w, range.cy);
  text->Attr.Style = (text->Attr.Style & ~SS_RIGHT) | SS_CENTER;
  // Client only points at the text; the frame owns it, so it must not be deleted separately.
  Client = text;
  Frame = new TFloatingFrame(nullptr, kRangeCaption, text, true, 58, false);
  Frame->Attr.Style &= ~(WS_MAXIMIZEBOX | WS_MINIMIZEBOX | WS_THICKFRAME);
  TPoint screen = point;
  ClientToScreen(screen);
  Frame->Attr.X = screen.x + 8;
  Frame->Attr.Y = screen.y - 48;
  // The font and the fit to the client area need real windows, so they follow Create.
  Frame->Create();
  if (Font) text->SetWindowFont(*Font, false);
  text->MoveWindow(Frame->GetClientRect(), true);
  // Shown without activation: the field keeps the focus and its text.
  Frame->ShowWindow(SW_SHOWNA);
  // With the mouse captured, the release reaches this field even when the pointer has left it;
  // otherwise the range window would stay open.
  SetCapture();
}

void TTEdit::EvRButtonUp(UINT modKeys, TPoint& point) {
  TEdit::EvRButtonUp(modKeys, point);
  if (!RButton) return;
  RButton = false;
  // Emptied so that the next press shows a range only if the derived field writes it again with
  // the bounds of that moment.
  RangeText[0] = '\0';
  ReleaseCapture();
  CloseRange();
}

void TTEdit::CloseRange() {
  if (Frame == nullptr) return;
  delete Frame;  // with its client, the text
  Frame = nullptr;
  Client = nullptr;
  RButton = false;
}
