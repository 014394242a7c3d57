/*
 * Wraps two native controls: an up-down arrow pair and a frame holding one radio button per item.
 * Both keep their state in fields, so it can be set before a window exists, and HandleCreated then
 * passes it on. Afterwards the up-down's own position is the one that counts, and position_ holds
 * the last value known here, which is how a user's step is noticed. The radio group rebuilds its
 * buttons whenever its item list changes, and clicks come back through Dispatch to SetItemIndex.
 */
#include "platform/vcl/spin_group.h"

#include <algorithm>

#include "platform/gdi/wingdi.h"
#include "platform/ui/button.h"
#include "platform/ui/controls.h"
#include "platform/ui/up_down.h"
#include "platform/win/windows.h"

namespace vcl {

// TUpDown

TUpDown::TUpDown(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 16, 24); }

void TUpDown::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.WinClassName = UPDOWN_CLASS;
  Params.Style |= UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_NOTHOUSANDS;
  // Wrap is turned into a creation style, so it must be set before the window is created.
  if (Wrap) Params.Style |= UDS_WRAP;
}

void TUpDown::HandleCreated() {
  // The range goes first, because the control limits a new position to the range it has at that
  // moment.
  SendMessage(Handle(), UDM_SETRANGE32, static_cast<WPARAM>(min_), max_);
  SendMessage(Handle(), UDM_SETPOS32, 0, position_);
  // An associate set before the window existed was only stored and placed; this second call joins
  // it to the control.
  if (associate_) SetAssociate(associate_);
}

void TUpDown::SetMin(int v) {
  min_ = v;
  if (HandleAllocated()) SendMessage(Handle(), UDM_SETRANGE32, static_cast<WPARAM>(min_), max_);
}

void TUpDown::SetMax(int v) {
  max_ = v;
  if (HandleAllocated()) SendMessage(Handle(), UDM_SETRANGE32, static_cast<WPARAM>(min_), max_);
}

int TUpDown::Position() const {
  if (!HandleAllocated()) return position_;
  return static_cast<int>(SendMessage(const_cast<TUpDown*>(this)->Handle(), UDM_GETPOS32, 0, 0));
}

void TUpDown::SetPosition(int v) {
  // The bounds are sorted because a range may run backwards and std::clamp needs low before high:
  // with Min 10 and Max 0, 15 becomes 10.
  position_ = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
  if (HandleAllocated()) SendMessage(Handle(), UDM_SETPOS32, 0, position_);
}

void TUpDown::SetAssociate(TWinControl* buddy) {
  associate_ = buddy;
  if (!buddy) return;
  SetBounds(buddy->Left() + buddy->Width(), buddy->Top(), Width(), buddy->Height());
  // A buddy with another parent is only used for placing the arrows and is not joined to them.
  if (HandleAllocated() && buddy->Parent() == Parent()) {
    SendMessage(Handle(), UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy->Handle()), 0);
    // Sending the position again makes the new buddy show the number at once.
    SendMessage(Handle(), UDM_SETPOS32, 0, Position());
  }
}

void TUpDown::Notify(TMessage& Message) {
  if (Message.Msg == WM_NOTIFY && Message.LParam) {
    const auto* change = reinterpret_cast<const NMUPDOWN*>(Message.LParam);
    // This notice comes before the position changes. Only the sign of the proposed step is kept:
    // with Increment 5, a step of 1 or 3 becomes 5 and -1 becomes -5. The zero result lets the
    // change go ahead.
    if (change->hdr.code == UDN_DELTAPOS) {
      const int step = change->iDelta > 0 ? Increment : -Increment;
      const_cast<NMUPDOWN*>(change)->iDelta = step;
    }
    Message.Result = 0;
    return;
  }
  if (Message.Msg == WM_VSCROLL || Message.Msg == WM_HSCROLL) {
    // The scroll message comes after the change, so the control's position is compared with the
    // last known one: 10 to 15 reports btNext. position_ is updated before OnClick fires, so the
    // handler may call SetPosition without its value being overwritten.
    const int now = Position();
    if (now != position_) {
      const TUDBtnType button = now > position_ ? btNext : btPrev;
      position_ = now;
      Fire(OnClick, this, button);
    }
  }
  Message.Result = 0;
}

// TRadioGroup

TRadioGroup::TRadioGroup(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 185, 105);
  items_.OnChange = [this](TObject*) { Rebuild(); };
}

void TRadioGroup::HandleCreated() { Rebuild(); }

void TRadioGroup::Rebuild() {
  if (!HandleAllocated()) return;
  for (HWND button : buttons_) DestroyWindow(button);
  buttons_.clear();
  for (int i = 0; i < items_.Count(); ++i) {
    // Control ids start at 1, so item 0 has id 1, and Dispatch subtracts the 1 again. The buttons
    // are created with no size; Arrange gives them one.
    buttons_.push_back(CreateWindowEx(0, WC_BUTTON, items_[i].c_str(),
                                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 0, 0, 0, Handle(),
                                      reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(i + 1)), nullptr, nullptr));
  }
  Arrange();
  // The choice is kept by number, not by text. With three items and the last chosen (2), deleting
  // one leaves a count of 2, so the choice becomes -1, without OnChange.
  if (item_index_ >= items_.Count()) item_index_ = -1;
  for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
    SendMessage(buttons_[static_cast<std::size_t>(i)], BM_SETCHECK, i == item_index_ ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

void TRadioGroup::Arrange() {
  if (buttons_.empty()) return;
  const int top = 16, bottom = 6;
  // With a client height of 105 and three buttons, a row is (105 - 16 - 6) / 3 = 27, giving tops
  // of 16, 43 and 70 and buttons 20 high. The lower limit of 1 keeps rows positive in a very small
  // group.
  const int row = std::max((ClientHeight() - top - bottom) / static_cast<int>(buttons_.size()), 1);
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    MoveWindow(buttons_[i], 8, top + static_cast<int>(i) * row, std::max(ClientWidth() - 16, 0), std::min(row, 20),
               TRUE);
  }
}

void TRadioGroup::Resize() {
  Arrange();
  TCustomControl::Resize();
}

void TRadioGroup::SetItemIndex(int index) {
  if (index < -1 || index >= items_.Count()) index = -1;
  // Choosing the current item again raises no events, which also ends the recursion if a handler
  // sets the same index.
  if (index == item_index_) return;
  item_index_ = index;
  // Before the window exists there are no buttons and only the number is kept, for Rebuild to
  // show. Items must be added first, though, since the index is checked against their count.
  for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
    SendMessage(buttons_[static_cast<std::size_t>(i)], BM_SETCHECK, i == index ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  Fire(OnChange, this);
  Click();
}

void TRadioGroup::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_COMMAND && HIWORD(Message.WParam) == BN_CLICKED) {
    const int index = LOWORD(Message.WParam) - 1;
    if (index >= 0 && index < items_.Count()) SetItemIndex(index);
    Message.Result = 0;
    return;
  }
  TCustomControl::Dispatch(Message);
}

void TRadioGroup::Paint() {
  const TSize text = Canvas.TextExtent(Caption().empty() ? " " : Caption());
  // The frame starts at half the text height, so its top line is level with the middle of the
  // caption. An empty caption is measured as a space, to keep that height.
  RECT frame{0, text.cy / 2, Width(), Height()};
  DrawEdge(Canvas.Handle(), &frame, EDGE_ETCHED, BF_RECT);
  // Drawn after the frame; the other way round, the line would run across the letters.
  if (!Caption().empty()) {
    Canvas.Brush.Color = Color;
    Canvas.TextOut(8, 0, Caption());
  }
}

}  // namespace vcl
