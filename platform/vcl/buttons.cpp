/*
 * Wraps the system's button window for push buttons, glyph buttons and check boxes, and draws
 * speed buttons itself on the parent's surface. For the windowed ones, CreateParams picks the
 * button style and Notify turns the window's messages into the virtual Click, so clicks by the
 * user and by code take one path. A speed button has no window: its mouse methods change pressed_
 * and down_, and Paint draws from those. Speed buttons with the same parent and GroupIndex keep
 * each other's down state in step.
 */
#include "platform/vcl/buttons.h"

#include "platform/gdi/wingdi.h"
#include "platform/ui/button.h"
#include "platform/ui/controls.h"
#include "platform/vcl/forms.h"
#include "platform/win/windows.h"

namespace vcl {

namespace {

// Starts at the parent, so a control never finds itself, and gives the nearest enclosing form, or
// null if there is none.
TForm* ParentForm(TControl* control) {
  for (TControl* c = control->Parent(); c; c = c->Parent()) {
    if (auto* form = dynamic_cast<TForm*>(c)) return form;
  }
  return nullptr;
}

}  // namespace

void DrawGlyph(HDC dc, TBitmap& glyph, int x, int y, bool enabled) {
  if (glyph.Empty()) return;
  // The background colour is read from the glyph itself, so pixels of that colour are skipped
  // wherever they occur, not just around the edge.
  const COLORREF transparent = glyph.Canvas().Pixels(0, glyph.Height() - 1);
  for (int gy = 0; gy < glyph.Height(); ++gy) {
    for (int gx = 0; gx < glyph.Width(); ++gx) {
      const COLORREF c = glyph.Canvas().Pixels(gx, gy);
      if (c == transparent) continue;
      if (!enabled) {
        // Halves the brightness and lifts it, which squeezes disabled glyphs into the greys 96 to
        // 223: black gives 96, and white gives 255 / 2 + 96 = 223.
        const int grey = (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3 / 2 + 96;
        SetPixel(dc, x + gx, y + gy, RGB(grey, grey, grey));
      } else {
        SetPixel(dc, x + gx, y + gy, c);
      }
    }
  }
}

// TButton

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
  TabStop = true;
  SetBounds(0, 0, 75, 25);
}

void TButton::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.WinClassName = WC_BUTTON;
  // Default is read only here, while the window's parameters are being built.
  Params.Style |= Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::Click() {
  // The form gets its result before the inherited click runs, so code run by that click can still
  // read or replace it.
  if (ModalResult != mrNone) {
    if (TForm* form = ParentForm(this)) form->ModalResult = ModalResult;
  }
  TControl::Click();
}

void TButton::Notify(TMessage& Message) {
  if (Message.Msg == WM_COMMAND && HIWORD(Message.WParam) == BN_CLICKED) Click();
  Message.Result = 0;
}

// TBitBtn

void TBitBtn::CreateParams(TCreateParams& Params) {
  TButton::CreateParams(Params);
  // The type bits hold one number, not separate flags, so the push-button type set by TButton is
  // cleared before owner-draw goes in.
  Params.Style = (Params.Style & ~BS_TYPEMASK) | BS_OWNERDRAW;
}

void TBitBtn::Notify(TMessage& Message) {
  if (Message.Msg != WM_DRAWITEM) {
    TButton::Notify(Message);
    return;
  }
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(Message.LParam);
  RECT r = item->rcItem;
  const bool pressed = (item->itemState & ODS_SELECTED) != 0;
  HDC dc = item->hDC;
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  // The edge is drawn sunken while pressed, and shift moves the contents one pixel right and down
  // to match.
  DrawEdge(dc, &r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  const int shift = pressed ? 1 : 0;
  const std::string caption = Text();
  // "&x" marks the accelerator: drawn underlined, as a button's caption is.
  RECT text{0, 0, 0, 0};
  // DT_CALCRECT only measures. With no caption the rectangle stays zero, and glyph and text are
  // centred as one block of the glyph's width.
  if (!caption.empty())
    DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &text, DT_SINGLELINE | DT_CALCRECT);
  const int text_w = text.right - text.left, text_h = text.bottom - text.top;
  const int gap = Glyph.Empty() || caption.empty() ? 0 : 4;
  const int total = Glyph.Width() + gap + text_w;
  // With a 16-pixel glyph, a gap of 4 and 40 pixels of text in a button 75 wide, x is (75 - 60) /
  // 2 = 7 and the text starts at 27; pressed, both move right by one.
  int x = (r.right - r.left - total) / 2 + shift;
  DrawGlyph(dc, Glyph, x, (r.bottom - r.top - Glyph.Height()) / 2 + shift, Enabled());
  x += Glyph.Width() + gap;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(Enabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  const int y = (r.bottom - r.top - text_h) / 2 + shift;
  RECT place{x, y, x + text_w, y + text_h};
  DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &place, DT_SINGLELINE | DT_NOCLIP);
  if (item->itemState & ODS_FOCUS) {
    RECT focus{r.left + 4, r.top + 4, r.right - 4, r.bottom - 4};
    DrawFocusRect(dc, &focus);
  }
  Message.Result = TRUE;
}

// TCheckBox

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner) {
  TabStop = true;
  SetBounds(0, 0, 97, 17);
}

void TCheckBox::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.WinClassName = WC_BUTTON;
  Params.Style |= BS_AUTOCHECKBOX;
}

// Hands a state set before the window existed over to the new window.
void TCheckBox::HandleCreated() { SendMessage(Handle(), BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0); }

// An auto check box toggles itself, so once there is a window its answer counts and checked_ is
// just a copy.
bool TCheckBox::Checked() const {
  if (HandleAllocated()) return SendMessage(const_cast<TCheckBox*>(this)->Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
  return checked_;
}

void TCheckBox::SetChecked(bool checked) {
  if (checked == Checked()) return;
  checked_ = checked;
  if (HandleAllocated()) SendMessage(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  // BM_SETCHECK sends no BN_CLICKED, so the click is raised by hand. Since equal states return
  // early, a handler that sets the same value again does not loop.
  Click();
}

void TCheckBox::Notify(TMessage& Message) {
  if (Message.Msg == WM_COMMAND && HIWORD(Message.WParam) == BN_CLICKED) {
    // The box has already toggled when BN_CLICKED arrives, so the copy is refreshed before
    // handlers run.
    checked_ = Checked();
    Click();
  }
  Message.Result = 0;
}

// TSpeedButton

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 23, 22); }

void TSpeedButton::SetDown(bool down) {
  // A button outside a group cannot stay down.
  if (GroupIndex == 0) down = false;
  if (down == down_) return;
  if (!down && !AllowAllUp) {
    // One of a group stays down.
    bool other_down = false;
    if (Parent()) {
      for (int i = 0; i < Parent()->ControlCount(); ++i) {
        auto* b = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
        if (b && b != this && b->GroupIndex == GroupIndex && b->down_) other_down = true;
      }
    }
    // Releasing the last button that is down in a group is refused unless AllowAllUp is set.
    if (!other_down) return;
  }
  down_ = down;
  if (down && Parent()) {
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
      auto* b = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
      if (b && b != this && b->GroupIndex == GroupIndex && b->down_) {
        // Written directly, so the sibling skips SetDown's group checks; this button is already
        // marked down, so the group is not left empty.
        b->down_ = false;
        b->Invalidate();
      }
    }
  }
  Invalidate();
}

void TSpeedButton::Click() { TControl::Click(); }

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    pressed_ = true;
    Invalidate();
  }
  TGraphicControl::MouseDown(Button, Shift, X, Y);
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && pressed_) {
    pressed_ = false;
    // Letting go outside the button cancels the change. Inside, a button that is up goes down, and
    // one that is down comes up only with AllowAllUp.
    if (GroupIndex != 0 && X >= 0 && Y >= 0 && X < Width() && Y < Height())
      SetDown(!down_ || !AllowAllUp ? true : false);
    Invalidate();
  }
  // The inherited call comes last, so what it runs sees the new down state.
  TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TSpeedButton::Paint() {
  HDC dc = Canvas.Handle();
  RECT r{0, 0, Width(), Height()};
  const bool sunken = pressed_ || down_;
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  // A flat button has an edge only while pressed or down.
  if (!Flat || sunken) DrawEdge(dc, &r, sunken ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  const int shift = sunken ? 1 : 0;
  const std::string caption = Caption();
  const TSize text = caption.empty() ? TSize{0, 0} : Canvas.TextExtent(caption);
  const int gap = Glyph.Empty() || caption.empty() ? 0 : 4;
  int x = (Width() - Glyph.Width() - gap - text.cx) / 2 + shift;
  DrawGlyph(dc, Glyph, x, (Height() - Glyph.Height()) / 2 + shift, Enabled());
  if (!caption.empty()) {
    // A clear brush makes TextOut leave the background alone, so the caption gets no filled box
    // behind it.
    Canvas.Brush.Style = bsClear;
    Canvas.Font.Color = Enabled() ? clBtnText : clGray;
    Canvas.TextOut(x + Glyph.Width() + gap, (Height() - text.cy) / 2 + shift, caption);
  }
}

}  // namespace vcl
