/*
 * Turns list calls into CB_ messages for the combo box's window and hands back the message results
 * as ints, so a failure reaches the caller as CB_ERR, a negative number. Transfer builds on those
 * calls to copy the texts, the choice and the field's text to or from a TComboBoxData. A call has
 * nothing to act on until the control has its window.
 */
#include "platform/owl/combo_box.h"

#include <vector>

#include "platform/ui/combo_box.h"

TComboBox::TComboBox(TWindow* parent, int id, int x, int y, int w, int h, DWORD style, UINT textLimit, TModule* module)
    : TStatic(parent, id, nullptr, x, y, w, h, textLimit, module) {
  // Assigned, not or-ed in, so any style the base constructor left is dropped. The caller's style
  // must bring the CBS_ kind.
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | WS_VSCROLL | style;
  EnableTransfer();
}

TComboBox::TComboBox(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TStatic(parent, resourceId, textLimit, module) {
  EnableTransfer();
}

LPCSTR TComboBox::GetClassName() { return WC_COMBOBOX; }

int TComboBox::AddString(const char* str) {
  return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(str)));
}

int TComboBox::InsertString(const char* str, int index) {
  // Index -1 appends. Unlike CB_ADDSTRING, this message does not sort, even in a CBS_SORT list.
  return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(str)));
}

int TComboBox::DeleteString(int index) {
  return static_cast<int>(SendMessage(CB_DELETESTRING, static_cast<WPARAM>(index)));
}
void TComboBox::ClearList() { SendMessage(CB_RESETCONTENT); }
int TComboBox::GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
int TComboBox::GetSelIndex() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
int TComboBox::SetSelIndex(int index) {
  // Index -1 clears the choice, and CB_SETCURSEL then returns CB_ERR although nothing went wrong.
  return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index)));
}

int TComboBox::SetSelString(const char* str, int searchIndex) {
  // Matches the start of an item's text, looking first after searchIndex and then wrapping round;
  // -1 begins at the top.
  return static_cast<int>(
      SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(searchIndex), reinterpret_cast<LPARAM>(str)));
}

int TComboBox::GetStringLen(int index) const {
  return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index)));
}

// The caller's buffer must hold GetStringLen(index) + 1 characters, as no size is passed.
int TComboBox::GetString(char* str, int index) const {
  return static_cast<int>(SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(str)));
}

std::string TComboBox::GetString(int index) const {
  const int length = GetStringLen(index);
  if (length < 0) return std::string();
  // The length leaves out the terminator: a text of 5 characters needs 6 bytes.
  std::vector<char> text(static_cast<std::size_t>(length) + 1, '\0');
  GetString(text.data(), index);
  return text.data();
}

void TComboBox::ShowList(bool show) { SendMessage(CB_SHOWDROPDOWN, show); }

UINT TComboBox::Transfer(void* buffer, TTransferDirection direction) {
  // A null buffer asks for the size alone; nothing is copied.
  if (!buffer) return sizeof(TComboBoxData);
  auto& data = *static_cast<TComboBoxData*>(buffer);
  if (direction == tdGetData) {
    data.Clear();
    for (int i = 0; i < GetCount(); ++i) data.AddString(GetString(i).c_str());
    data.SelIndex = GetSelIndex();
    data.Selection = data.SelIndex >= 0 ? GetString(data.SelIndex) : GetWindowText();
  } else if (direction == tdSetData) {
    ClearList();
    for (const std::string& s : data.GetStrings()) AddString(s.c_str());
    if (data.GetSelIndex() >= 0) {
      SetSelIndex(data.GetSelIndex());
    } else {
      // Clearing the choice also empties the edit field, so the text must be set afterwards. The
      // low two style bits hold the kind, and a CBS_DROPDOWNLIST has no field to type in.
      SetSelIndex(-1);
      if ((GetStyle() & 0x3) != CBS_DROPDOWNLIST) SetText(data.GetSelection().c_str());
    }
  }
  return sizeof(TComboBoxData);
}
