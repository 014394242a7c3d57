// The "Button" class.
#include "platform/ui/button.h"

#include <algorithm>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/edges.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/text.h"
#include "platform/ui/icon.h"
#include "platform/ui/internal/control.h"
#include "platform/ui/internal/control_paint.h"
#include "platform/ui/internal/registration.h"
#include "platform/win/nonclient.h"
#include "platform/win/paint.h"
#include "platform/win/rect.h"
#include "platform/win/send.h"
#include "platform/win/window_position.h"
#include "platform/win/window_state.h"

namespace ui::internal {
namespace {

constexpr int kBoxSize = 13;  // check box and radio button square
constexpr int kBoxGap = 4;    // between the square and the text

// One object serves every button type; Type() is read from the window style at each use, so
// BM_SETSTYLE can turn one type into another. Mouse and keyboard handlers only move the pressed
// look and remember how a press began. A press that ends properly goes to Click, which changes the
// check state of the automatic types and then notifies BN_CLICKED. Painting reads the state fields
// and never changes them, so whatever alters a field that shows must call Redraw.
class Button final : public ControlBase {
 public:
  Button(HWND hwnd, const CREATESTRUCT& create) : ControlBase(hwnd, create) {
    // A group box paints only its frame and caption: what it encloses shows
    // through it (see WS_EX_TRANSPARENT in platform/gdi/window_dc.h).
    if ((static_cast<DWORD>(create.style) & BS_TYPEMASK) == BS_GROUPBOX) {
      SetWindowLong(hwnd, GWL_EXSTYLE, static_cast<LONG>(create.dwExStyle | WS_EX_TRANSPARENT));
    }
  }

  std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // One member per message that Handle does more for than return a value.
  std::optional<LRESULT> OnNcHitTest();
  std::optional<LRESULT> OnGetDlgCode();
  std::optional<LRESULT> OnLButtonDblClk();
  std::optional<LRESULT> OnLButtonDown();
  std::optional<LRESULT> OnMouseMove(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnLButtonUp(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnCaptureChanged();
  std::optional<LRESULT> OnKeyDown(WPARAM wParam);
  std::optional<LRESULT> OnKeyUp(WPARAM wParam);
  std::optional<LRESULT> OnSetFocus();
  std::optional<LRESULT> OnKillFocus();
  std::optional<LRESULT> OnEnable();
  std::optional<LRESULT> OnSetText(UINT message, WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnSetCheck(WPARAM wParam);
  std::optional<LRESULT> OnSetState(WPARAM wParam);
  std::optional<LRESULT> OnSetStyle(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnClick();
  std::optional<LRESULT> OnSetImage(WPARAM wParam, LPARAM lParam);

  // The type is a number in the low style bits, not a set of flags, so it is masked and compared
  // for equality.
  DWORD Type() const { return Style() & BS_TYPEMASK; }
  bool IsPush() const {
    const DWORD type = Type();
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW || type == BS_USERBUTTON;
  }
  bool IsCheck() const {
    const DWORD type = Type();
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
  }
  bool IsRadio() const { return Type() == BS_RADIOBUTTON || Type() == BS_AUTORADIOBUTTON; }

  void SetPushed(bool pushed);
  void SetCheck(UINT check);
  void Click();
  void UncheckGroupSiblings();
  void Paint(HDC dc) override;
  void PaintPush(HDC dc, const RECT& client);
  void PaintCheck(HDC dc, const RECT& client);
  void PaintGroupBox(HDC dc, const RECT& client);
  void PaintOwnerDrawn(HDC dc, const RECT& client);
  void PaintFace(HDC dc, RECT area, bool enabled);
  // Only marks the client area for painting, without erasing it; several changes before the next
  // WM_PAINT share one paint.
  void Redraw() { InvalidateRect(hwnd(), nullptr, FALSE); }

  // Goes from BST_UNCHECKED (0) to BST_INDETERMINATE (2); SetCheck limits it to what the type
  // allows.
  UINT check_ = BST_UNCHECKED;
  // The look only: true while a press would count if released now, or when BM_SETSTATE asks for
  // it.
  bool pushed_ = false;
  bool focused_ = false;
  bool tracking_ = false;  // the mouse is captured for a press
  // Space went down while this button had the focus; without it a key release does not click.
  bool space_down_ = false;
  UINT image_type_ = IMAGE_BITMAP;
  // Belongs to whoever set it: the button draws it but does not delete it.
  HANDLE image_ = nullptr;
};

std::optional<LRESULT> Button::OnNcHitTest() {
  // A group box lets the controls inside it have the mouse.
  if (Type() == BS_GROUPBOX) return HTTRANSPARENT;
  return std::nullopt;
}

// Tells the dialog's keyboard handling what this is: the default and undefault codes let it move
// the default button as the focus moves, and the radio code lets arrow keys select within a group.
std::optional<LRESULT> Button::OnGetDlgCode() {
  switch (Type()) {
    case BS_DEFPUSHBUTTON:
      return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_GROUPBOX:
      return DLGC_STATIC;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      return DLGC_BUTTON | DLGC_RADIOBUTTON;
    default:
      return IsPush() ? DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON : DLGC_BUTTON;
  }
}

std::optional<LRESULT> Button::OnLButtonDblClk() {
  // The second press of a double click still counts as a press, so its release clicks again: an
  // automatic check box toggles twice and ends as it began.
  if (Type() == BS_OWNERDRAW || IsRadio() || (Style() & BS_NOTIFY)) Notify(BN_DOUBLECLICKED);
  return OnLButtonDown();  // then as a press
}

std::optional<LRESULT> Button::OnLButtonDown() {
  if (Type() == BS_GROUPBOX) return 0;
  // With the capture, moves and the release arrive even when the pointer has left the button.
  SetCapture(hwnd());
  tracking_ = true;
  if (GetFocus() != hwnd()) SetFocus(hwnd());
  SetPushed(true);
  return 0;
}

std::optional<LRESULT> Button::OnMouseMove(WPARAM, LPARAM lParam) {
  if (tracking_) {
    RECT client;
    GetClientRect(hwnd(), &client);
    // Dragging off the button lifts it and dragging back presses it again. Captured positions can
    // be negative, which GET_X_LPARAM and GET_Y_LPARAM keep. The right and bottom edges are
    // outside: in a client 75 wide, x = 74 is in and 75 is not.
    SetPushed(PtInRect(&client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
  }
  return 0;
}

std::optional<LRESULT> Button::OnLButtonUp(WPARAM, LPARAM lParam) {
  if (!tracking_) return 0;
  RECT client;
  GetClientRect(hwnd(), &client);
  const bool inside = PtInRect(&client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  // Cleared before ReleaseCapture, which brings WM_CAPTURECHANGED: OnCaptureChanged would
  // otherwise take this normal release for a lost capture.
  tracking_ = false;
  ReleaseCapture();
  SetPushed(false);
  // Comes last, when the button is already up and free of the capture, since the parent may do
  // anything in answer to the click.
  if (inside) Click();
  return 0;
}

std::optional<LRESULT> Button::OnCaptureChanged() {
  // The capture was taken away in the middle of a press: the button comes up and no click follows.
  if (tracking_) {
    tracking_ = false;
    SetPushed(false);
  }
  return 0;
}

std::optional<LRESULT> Button::OnKeyDown(WPARAM wParam) {
  if (wParam == VK_SPACE && Type() != BS_GROUPBOX) {
    // Key repeat lands here again without harm, as SetPushed ignores a state it already has. The
    // click waits for the release in OnKeyUp.
    space_down_ = true;
    SetPushed(true);
  }
  return 0;
}

std::optional<LRESULT> Button::OnKeyUp(WPARAM wParam) {
  if (wParam == VK_SPACE && space_down_) {
    space_down_ = false;
    SetPushed(false);
    Click();
  }
  return 0;
}

std::optional<LRESULT> Button::OnSetFocus() {
  focused_ = true;
  Redraw();
  if (Style() & BS_NOTIFY) Notify(BN_SETFOCUS);
  return 0;
}

std::optional<LRESULT> Button::OnKillFocus() {
  focused_ = false;
  // Leaving with Space still down abandons the press, so a later key release cannot click.
  if (space_down_) {
    space_down_ = false;
    SetPushed(false);
  }
  Redraw();
  if (Style() & BS_NOTIFY) Notify(BN_KILLFOCUS);
  return 0;
}

std::optional<LRESULT> Button::OnEnable() {
  Redraw();
  return 0;
}

std::optional<LRESULT> Button::OnSetText(UINT message, WPARAM wParam, LPARAM lParam) {
  // DefWindowProc stores the new text first; the paint asked for next then reads it.
  const LRESULT result = DefWindowProc(hwnd(), message, wParam, lParam);
  Redraw();
  return result;
}

std::optional<LRESULT> Button::OnSetCheck(WPARAM wParam) {
  SetCheck(static_cast<UINT>(wParam));
  return 0;
}

std::optional<LRESULT> Button::OnSetState(WPARAM wParam) {
  // Changes the look alone: no capture, no notification and no click.
  SetPushed(wParam != 0);
  return 0;
}

std::optional<LRESULT> Button::OnSetStyle(WPARAM wParam, LPARAM lParam) {
  // Replaces only the type bits; alignment, BS_NOTIFY and the window's other styles stay.
  const DWORD style = (Style() & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
  SetWindowLong(hwnd(), GWL_STYLE, static_cast<LONG>(style));
  if (LOWORD(lParam)) Redraw();
  return 0;
}

std::optional<LRESULT> Button::OnClick() {
  // As Windows does it: a press and a release at the corner.
  if (!IsWindowEnabled(hwnd())) return 0;
  // Position 0 is the client's top left corner, which OnLButtonUp finds inside, so this takes the
  // whole mouse path, the focus included.
  SendMessage(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  SendMessage(hwnd(), WM_LBUTTONUP, 0, 0);
  return 0;
}

std::optional<LRESULT> Button::OnSetImage(WPARAM wParam, LPARAM lParam) {
  // The previous image is handed back only when it is of the same kind as the new one; otherwise
  // the caller gets null.
  const HANDLE old = wParam == image_type_ ? image_ : nullptr;
  image_type_ = static_cast<UINT>(wParam);
  image_ = reinterpret_cast<HANDLE>(lParam);
  Redraw();
  return reinterpret_cast<LRESULT>(old);
}

std::optional<LRESULT> Button::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCHITTEST:
      return OnNcHitTest();
    case WM_GETDLGCODE:
      return OnGetDlgCode();
    case WM_LBUTTONDBLCLK:
      return OnLButtonDblClk();
    case WM_LBUTTONDOWN:
      return OnLButtonDown();
    case WM_MOUSEMOVE:
      return OnMouseMove(wParam, lParam);
    case WM_LBUTTONUP:
      return OnLButtonUp(wParam, lParam);
    case WM_CAPTURECHANGED:
      return OnCaptureChanged();
    case WM_KEYDOWN:
      return OnKeyDown(wParam);
    case WM_KEYUP:
      return OnKeyUp(wParam);
    case WM_SETFOCUS:
      return OnSetFocus();
    case WM_KILLFOCUS:
      return OnKillFocus();
    case WM_ENABLE:
      return OnEnable();
    case WM_SETTEXT:
      return OnSetText(message, wParam, lParam);
    case BM_GETCHECK:
      return check_;
    case BM_SETCHECK:
      return OnSetCheck(wParam);
    case BM_GETSTATE:
      // The check state fills the low bits and the flags lie above it: checked (1) with the focus
      // (8) gives 9.
      return check_ | (pushed_ ? BST_PUSHED : 0) | (focused_ ? BST_FOCUS : 0);
    case BM_SETSTATE:
      return OnSetState(wParam);
    case BM_SETSTYLE:
      return OnSetStyle(wParam, lParam);
    case BM_CLICK:
      return OnClick();
    case BM_GETIMAGE:
      return wParam == image_type_ ? reinterpret_cast<LRESULT>(image_) : 0;
    case BM_SETIMAGE:
      return OnSetImage(wParam, lParam);
    default:
      return std::nullopt;
  }
}

void Button::SetPushed(bool pushed) {
  if (pushed == pushed_) return;
  pushed_ = pushed;
  Redraw();
}

void Button::SetCheck(UINT check) {
  const UINT limit = (Type() == BS_3STATE || Type() == BS_AUTO3STATE) ? BST_INDETERMINATE : BST_CHECKED;
  // BM_SETCHECK with 2 on a two-state box is cut to 1, so only the three-state types can become
  // indeterminate.
  check = std::min(check, limit);
  // A radio button is its group's tab stop while it is checked.
  if (IsRadio()) {
    const DWORD style = check ? (Style() | WS_TABSTOP) : (Style() & ~WS_TABSTOP);
    // Done before the early return below, so that a radio button told to be unchecked when it
    // already is still loses its tab stop.
    SetWindowLong(hwnd(), GWL_STYLE, static_cast<LONG>(style));
  }
  if (check == check_) return;
  check_ = check;
  Redraw();
}

void Button::Click() {
  const HWND self = hwnd();
  switch (Type()) {
    case BS_AUTOCHECKBOX:
      SetCheck(check_ ? BST_UNCHECKED : BST_CHECKED);
      break;
    case BS_AUTO3STATE:
      // Cycles unchecked, checked, indeterminate and back to unchecked.
      SetCheck(check_ == BST_UNCHECKED ? BST_CHECKED : check_ == BST_CHECKED ? BST_INDETERMINATE : BST_UNCHECKED);
      break;
    case BS_AUTORADIOBUTTON:
      // The siblings are cleared first, so the group never shows two checked buttons, and this one
      // then gains the tab stop.
      UncheckGroupSiblings();
      SetCheck(BST_CHECKED);
      break;
    default:
      break;
  }
  // Sent after the state has changed, so a handler that asks BM_GETCHECK gets the new value. The
  // plain types reach this with their check state untouched: their owner sets it.
  if (IsWindow(self)) Notify(BN_CLICKED);
}

// The automatic radio buttons of the same group (from the last WS_GROUP at or
// before this one, up to the next WS_GROUP) are unchecked.
void Button::UncheckGroupSiblings() {
  // Walks back to the start of the group, or to the first sibling if none has WS_GROUP. With
  // Single (WS_GROUP), Continuous, Triggered and then Auto exposure (WS_GROUP), a click on
  // Triggered goes back to Single, clears Single and Continuous, and stops at Auto exposure.
  HWND first = hwnd();
  while (!(GetWindowLong(first, GWL_STYLE) & WS_GROUP)) {
    const HWND previous = GetWindow(first, GW_HWNDPREV);
    if (!previous) break;
    first = previous;
  }
  for (HWND sibling = first; sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    // The first control's own WS_GROUP opens the group and must not end it.
    if (sibling != first && (GetWindowLong(sibling, GWL_STYLE) & WS_GROUP)) break;
    if (sibling == hwnd()) continue;
    // Siblings of other classes or button types may stand in the group and are passed over.
    if (const auto other = StateOf<Button>(sibling); other && other->Type() == BS_AUTORADIOBUTTON) {
      other->SetCheck(BST_UNCHECKED);
    }
  }
}

void Button::Paint(HDC dc) {
  RECT client;
  GetClientRect(hwnd(), &client);
  Selected font(dc, Font());
  switch (Type()) {
    case BS_GROUPBOX:
      PaintGroupBox(dc, client);
      return;
    case BS_OWNERDRAW:
      PaintOwnerDrawn(dc, client);
      return;
    default:
      break;
  }
  // With BS_PUSHLIKE a check box or radio button is drawn as a push button but still clicks by its
  // own type.
  if (IsPush() || (Style() & BS_PUSHLIKE)) {
    PaintPush(dc, client);
  } else {
    PaintCheck(dc, client);
  }
}

// The text, bitmap or icon of a push button in `area`.
void Button::PaintFace(HDC dc, RECT area, bool enabled) {
  const DWORD style = Style();
  // The style decides whether an image is shown at all; image_type_, from BM_SETIMAGE, decides how
  // it is drawn. Without an image the text is used.
  if ((style & (BS_BITMAP | BS_ICON)) && image_) {
    if (image_type_ == IMAGE_ICON) {
      // Centred in the area: from 3 to 72 with an icon 16 wide, the left edge is (3 + 72 - 16) / 2
      // = 29.
      const SIZE size = IconSize(reinterpret_cast<HICON>(image_));
      DrawIcon(dc, (area.left + area.right - size.cx) / 2, (area.top + area.bottom - size.cy) / 2,
               reinterpret_cast<HICON>(image_));
      return;
    }
    BITMAP info{};
    const auto bitmap = reinterpret_cast<HBITMAP>(image_);
    if (GetObject(bitmap, sizeof info, &info)) {
      const HDC memory = CreateCompatibleDC(dc);
      {
        // The inner scope ends the selection before the memory DC is deleted.
        Selected selected(memory, bitmap);
        BitBlt(dc, (area.left + area.right - info.bmWidth) / 2, (area.top + area.bottom - info.bmHeight) / 2,
               info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
      }
      DeleteDC(memory);
    }
    return;
  }
  // BS_CENTER is BS_LEFT and BS_RIGHT together, so both bits or neither give centred text.
  const UINT horizontal = (style & BS_CENTER) == BS_LEFT    ? DT_LEFT
                          : (style & BS_CENTER) == BS_RIGHT ? DT_RIGHT
                                                            : DT_CENTER;
  const UINT format = horizontal | ((style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
  DrawControlText(dc, Text(), area, format, enabled ? Enabled::kYes : Enabled::kNo);
}

void Button::PaintPush(HDC dc, const RECT& client) {
  const bool enabled = IsWindowEnabled(hwnd());
  // A push-like button stays down while it is checked; the indeterminate state does not hold it
  // down.
  const bool pressed = pushed_ || ((Style() & BS_PUSHLIKE) && check_ == BST_CHECKED);
  ColoursFor(dc, WM_CTLCOLORBTN);
  // Set after ColoursFor, so the system's button text colour wins over any it left in the DC.
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  RECT face = client;
  // The default button (or a focused push button) wears a black ring.
  if (Type() == BS_DEFPUSHBUTTON) {
    FrameRect(dc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&face, -1, -1);
  }
  DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
  RECT content = face;
  // A default button of 75 x 23 has its face from (1,1) to (74,22) and its content from (4,4) to
  // (71,19). Pressed, the content moves to (5,5)-(72,20) while the focus ring stays in place.
  InflateRect(&content, -3, -3);
  if (pressed) OffsetRect(&content, 1, 1);
  PaintFace(dc, content, enabled);
  if (focused_) {
    RECT ring = face;
    InflateRect(&ring, -4, -4);
    DrawFocusRect(dc, &ring);
  }
}

void Button::PaintCheck(HDC dc, const RECT& client) {
  const bool enabled = IsWindowEnabled(hwnd());
  const HBRUSH background = ColoursFor(dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &client, background);
  const bool left_text = Style() & BS_LEFTTEXT;
  // Centres the square vertically: a client 20 high puts it from 3 to 16.
  const LONG box_top = client.top + (client.bottom - client.top - kBoxSize) / 2;
  // With BS_LEFTTEXT the square sits at the right edge and the text ends before it. The right side
  // is filled in next, as it depends on the left.
  RECT box{left_text ? client.right - kBoxSize : client.left, box_top, 0, box_top + kBoxSize};
  box.right = box.left + kBoxSize;
  UINT state = IsRadio() ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
  if (check_ != BST_UNCHECKED) state |= DFCS_CHECKED;
  if (pushed_) state |= DFCS_PUSHED;
  if (!enabled) state |= DFCS_INACTIVE;
  DrawFrameControl(dc, &box, DFC_BUTTON, state);
  // An indeterminate box is greyed inside.
  if (check_ == BST_INDETERMINATE) {
    RECT inside = box;
    InflateRect(&inside, -2, -2);
    FillRect(dc, &inside, GetSysColorBrush(COLOR_BTNFACE));
    DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE);
  }
  RECT text = client;
  if (left_text) {
    text.right = box.left - kBoxGap;
  } else {
    text.left = box.right + kBoxGap;
  }
  const std::string caption = Text();
  const UINT format =
      ((Style() & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER) | (left_text ? DT_RIGHT : DT_LEFT);
  DrawControlText(dc, caption, text, format, enabled ? Enabled::kYes : Enabled::kNo);
  if (focused_ && !caption.empty()) {
    // The ring fits the measured caption, not the whole text area, and an empty caption gets none.
    // A caption of 40 x 13 starting at x = 17 in a client 20 high gives (16,3)-(58,16), which is
    // then cut to the client.
    const SIZE size = MeasureControlText(dc, caption, format & ~DT_VCENTER, text.right - text.left);
    const LONG top = (Style() & BS_MULTILINE) ? text.top : text.top + (text.bottom - text.top - size.cy) / 2;
    RECT ring{left_text ? text.right - size.cx - 1 : text.left - 1, top, 0, top + size.cy};
    ring.right = ring.left + size.cx + 2;
    IntersectRect(&ring, &ring, &client);
    DrawFocusRect(dc, &ring);
  }
}

void Button::PaintGroupBox(HDC dc, const RECT& client) {
  const HBRUSH background = ColoursFor(dc, WM_CTLCOLORSTATIC);
  const std::string caption = Text();
  const SIZE text_size = MeasureControlText(dc, caption, DT_SINGLELINE);
  // The frame runs through the middle of the caption's line; the inside is
  // left to the controls the box holds.
  RECT frame = client;
  // A caption 16 high puts the frame's top edge 8 down, level with the middle of the text.
  frame.top += text_size.cy / 2;
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  if (caption.empty()) return;
  RECT text{client.left + 8, client.top, client.left + 8 + text_size.cx + 4, client.top + text_size.cy};
  text.right = std::min(text.right, client.right - 2);
  // Clears the part of the frame behind the caption, which is why the edge is drawn first. The
  // patch is 4 wider than the text, and the inflate below leaves 2 of that on each side.
  FillRect(dc, &text, background);
  InflateRect(&text, -2, 0);
  DrawControlText(dc, caption, text, DT_SINGLELINE | DT_LEFT, IsWindowEnabled(hwnd()) ? Enabled::kYes : Enabled::kNo);
}

void Button::PaintOwnerDrawn(HDC dc, const RECT& client) {
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.CtlID = static_cast<UINT>(Id());
  // Every change repaints the whole button, so the parent is always asked for the entire item and
  // reads from itemState what to show.
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState =
      (pushed_ ? ODS_SELECTED : 0) | (focused_ ? ODS_FOCUS : 0) | (IsWindowEnabled(hwnd()) ? 0 : ODS_DISABLED);
  item.hwndItem = hwnd();
  item.hDC = dc;
  item.rcItem = client;
  // SendMessage returns only once the parent has drawn, so the structure can live on the stack;
  // the parent must not keep the pointer. Without a parent nothing is drawn.
  if (const HWND parent = Parent()) SendMessage(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

}  // namespace

// Has to run before a window of class WC_BUTTON is created, dialog items among them.
void RegisterButtonClass() { RegisterControlClass(WC_BUTTON, &ControlProc<Button>); }

}  // namespace ui::internal
