/*
 * Keeps a combo box and a list box in step with their string lists. The list is the master copy: a
 * change to it runs Fill, which rebuilds the window's content, and HandleCreated does the same for
 * a new window. item_index_ holds the selection until there is a window; from then on ItemIndex
 * asks the window, and Notify copies the user's choice back before telling the program.
 */
#include "platform/vcl/lists.h"

#include "platform/ui/combo_box.h"
#include "platform/ui/controls.h"
#include "platform/ui/list_box.h"
#include "platform/win/windows.h"

namespace vcl {

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner) {
  TabStop = true;
  Color = clWindow;
  SetBounds(0, 0, 145, 21);
  // This hook is what keeps the window current; assigning another OnChange to Items() would cut
  // the link.
  items_.OnChange = [this](TObject*) { Fill(); };
}

void TComboBox::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.WinClassName = WC_COMBOBOX;
  Params.Style |= WS_VSCROLL | (Style == csDropDownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN | CBS_AUTOHSCROLL);
  // A combo box takes its creation height as edit plus dropped list, so the 21 from the bounds
  // would leave the list no room.
  Params.Height = 200;  // with the dropped list
}

void TComboBox::HandleCreated() {
  Fill();
  // Fill finds no selection in a new window, so the stored index is applied here, after the items
  // exist.
  if (item_index_ >= 0) SendMessage(Handle(), CB_SETCURSEL, static_cast<WPARAM>(item_index_), 0);
}

void TComboBox::Fill() {
  if (!HandleAllocated()) return;
  // Read before the reset clears it. The position is kept, not the text: with 2 selected,
  // inserting at the front leaves 2 selected, now a different item.
  const int keep = ItemIndex();
  SendMessage(Handle(), CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < items_.Count(); ++i) {
    SendMessage(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items_[i].c_str()));
  }
  if (keep >= 0 && keep < items_.Count()) SendMessage(Handle(), CB_SETCURSEL, static_cast<WPARAM>(keep), 0);
}

int TComboBox::ItemIndex() const {
  if (!HandleAllocated()) return item_index_;
  // With nothing selected the control answers CB_ERR, which is -1 and so already means none.
  return static_cast<int>(SendMessage(const_cast<TComboBox*>(this)->Handle(), CB_GETCURSEL, 0, 0));
}

void TComboBox::SetItemIndex(int index) {
  item_index_ = index;
  if (HandleAllocated()) SendMessage(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void TComboBox::Notify(TMessage& Message) {
  const WORD code = HIWORD(Message.WParam);
  if (Message.Msg == WM_COMMAND && (code == CBN_SELCHANGE || code == CBN_EDITCHANGE)) {
    item_index_ = ItemIndex();
    Fire(OnChange, this);
  }
  Message.Result = 0;
}

TListBox::TListBox(TComponent* AOwner) : TWinControl(AOwner) {
  TabStop = true;
  Color = clWindow;
  SetBounds(0, 0, 121, 97);
  items_.OnChange = [this](TObject*) { Fill(); };
}

void TListBox::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.WinClassName = WC_LISTBOX;
  // Without LBS_NOTIFY the LBN_SELCHANGE that Notify waits for is not sent; LBS_NOINTEGRALHEIGHT
  // keeps the height from being rounded to whole rows.
  Params.Style |= LBS_NOTIFY | WS_VSCROLL | LBS_NOINTEGRALHEIGHT;
  Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TListBox::HandleCreated() {
  Fill();
  if (item_index_ >= 0) SendMessage(Handle(), LB_SETCURSEL, static_cast<WPARAM>(item_index_), 0);
}

void TListBox::Fill() {
  if (!HandleAllocated()) return;
  const int keep = ItemIndex();
  SendMessage(Handle(), LB_RESETCONTENT, 0, 0);
  for (int i = 0; i < items_.Count(); ++i) {
    SendMessage(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items_[i].c_str()));
  }
  // If the list shrank to keep items or fewer, nothing is selected again.
  if (keep >= 0 && keep < items_.Count()) SendMessage(Handle(), LB_SETCURSEL, static_cast<WPARAM>(keep), 0);
}

int TListBox::ItemIndex() const {
  if (!HandleAllocated()) return item_index_;
  return static_cast<int>(SendMessage(const_cast<TListBox*>(this)->Handle(), LB_GETCURSEL, 0, 0));
}

void TListBox::SetItemIndex(int index) {
  item_index_ = index;
  if (HandleAllocated()) SendMessage(Handle(), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void TListBox::Notify(TMessage& Message) {
  if (Message.Msg == WM_COMMAND && HIWORD(Message.WParam) == LBN_SELCHANGE) {
    // Stored first, so that item_index_ is current when the click handler runs.
    item_index_ = ItemIndex();
    Click();
  }
  Message.Result = 0;
}

}  // namespace vcl
