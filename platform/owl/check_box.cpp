/*
 * Keeps a check state that can be used with or without a window. SetCheck records it in State and
 * passes it to the control if there is one, and Toggle and Transfer go through GetCheck and
 * SetCheck. Radio buttons differ only in their style.
 */
#include "platform/owl/check_box.h"

#include <cstring>

#include "platform/ui/button.h"
#include "platform/win/send.h"

TCheckBox::TCheckBox(TWindow* parent, int id, const char* title, int x, int y, int w, int h, TGroupBox* group,
                     TModule* module)
    : TControl(parent, id, title, x, y, w, h, module), Group(group) {
  Attr.Style |= BS_AUTOCHECKBOX;
  EnableTransfer();
}

TCheckBox::TCheckBox(TWindow* parent, int resourceId, TGroupBox* group, TModule* module)
    : TControl(parent, resourceId, module), Group(group) {
  EnableTransfer();
}

LPCSTR TCheckBox::GetClassName() { return WC_BUTTON; }

UINT TCheckBox::GetCheck() const {
  // The control is asked while it exists, because a user's click changes its check without passing
  // through SetCheck.
  return HWindow ? static_cast<UINT>(::SendMessage(HWindow, BM_GETCHECK, 0, 0)) : State;
}

void TCheckBox::SetCheck(UINT check) {
  State = check;
  if (HWindow) SendMessage(BM_SETCHECK, check);
}

void TCheckBox::Toggle() {
  const bool three_state = (GetStyle() & BS_TYPEMASK) == BS_AUTO3STATE || (GetStyle() & BS_TYPEMASK) == BS_3STATE;
  const UINT now = GetCheck();
  // Three-state boxes cycle 0, 1, 2, 0; for the others, whatever is not checked becomes checked.
  SetCheck(three_state ? (now + 1) % 3 : (now == BF_CHECKED ? BF_UNCHECKED : BF_CHECKED));
}

UINT TCheckBox::Transfer(void* buffer, TTransferDirection direction) {
  // With a null buffer, or a direction that is neither get nor set, nothing is copied and only the
  // size of 2 bytes is reported.
  if (buffer) {
    std::uint16_t state = 0;
    if (direction == tdGetData) {
      state = static_cast<std::uint16_t>(GetCheck());
      std::memcpy(buffer, &state, sizeof state);
    } else if (direction == tdSetData) {
      std::memcpy(&state, buffer, sizeof state);
      SetCheck(state);
    }
  }
  return sizeof(std::uint16_t);
}

TRadioButton::TRadioButton(TWindow* parent, int id, const char* title, int x, int y, int w, int h, TGroupBox* group,
                           TModule* module)
    : TCheckBox(parent, id, title, x, y, w, h, group, module) {
  // The button type is a number within the mask, not a set of flags, so the check box type must be
  // cleared first: 3 | 9 would give 11, another type.
  Attr.Style = (Attr.Style & ~BS_TYPEMASK) | BS_AUTORADIOBUTTON;
}

TRadioButton::TRadioButton(TWindow* parent, int resourceId, TGroupBox* group, TModule* module)
    : TCheckBox(parent, resourceId, group, module) {}
