/*
 * Drives a list box by sending it LB_ messages, so the strings and the selection live in the
 * control and not in this object. Most methods return the control's answer as it is, including
 * negative error codes. Transfer builds on them to copy the whole contents to or from a
 * TListBoxData.
 */
#include "platform/owl/list_box.h"

#include "platform/ui/list_box.h"

TListBox::TListBox(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module) {
  Attr.Style |= LBS_STANDARD;
  EnableTransfer();
}

// The style comes from the dialog resource, so LBS_STANDARD is not added here.
TListBox::TListBox(TWindow* parent, int resourceId, TModule* module) : TControl(parent, resourceId, module) {
  EnableTransfer();
}

LPCSTR TListBox::GetClassName() { return WC_LISTBOX; }

// Returns the index where the string landed, which in a sorted box need not be the end.
int TListBox::AddString(const char* str) {
  return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(str)));
}

int TListBox::InsertString(const char* str, int index) {
  return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(str)));
}

int TListBox::DeleteString(int index) {
  return static_cast<int>(SendMessage(LB_DELETESTRING, static_cast<WPARAM>(index)));
}
void TListBox::ClearList() { SendMessage(LB_RESETCONTENT); }
int TListBox::GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
bool TListBox::IsMultipleSel() const { return (GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

int TListBox::GetSelIndex() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
int TListBox::SetSelIndex(int index) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index))); }

int TListBox::GetSelCount() const {
  // LB_GETSELCOUNT is an error for a single-selection box, so the count comes from the current
  // index: -1 gives 0.
  if (!IsMultipleSel()) return GetSelIndex() >= 0 ? 1 : 0;
  return static_cast<int>(SendMessage(LB_GETSELCOUNT));
}

std::vector<int> TListBox::GetSelIndexes() const {
  std::vector<int> indexes;
  if (!IsMultipleSel()) {
    if (GetSelIndex() >= 0) indexes.push_back(GetSelIndex());
    return indexes;
  }
  for (int i = 0; i < GetCount(); ++i) {
    // LB_GETSEL answers above zero for a selected item, zero for an unselected one and negative on
    // error.
    if (SendMessage(LB_GETSEL, static_cast<WPARAM>(i)) > 0) indexes.push_back(i);
  }
  return indexes;
}

// LB_SETSEL takes the flag in wParam and the index in lParam, and works for multiple-selection
// boxes alone.
int TListBox::SetSel(int index, bool select) { return static_cast<int>(SendMessage(LB_SETSEL, select, index)); }

int TListBox::GetStringLen(int index) const {
  return static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(index)));
}

std::string TListBox::GetString(int index) const {
  const int length = GetStringLen(index);
  if (length < 0) return std::string();
  // LB_GETTEXT also writes a terminator: "abc" has length 3, needs 4 bytes, and is cut back to 3
  // below.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  SendMessage(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

UINT TListBox::Transfer(void* buffer, TTransferDirection direction) {
  // A null buffer asks just for the size of the record.
  if (!buffer) return sizeof(TListBoxData);
  auto& data = *static_cast<TListBoxData*>(buffer);
  if (direction == tdGetData) {
    data.Clear();
    for (int i = 0; i < GetCount(); ++i) data.AddString(GetString(i).c_str());
    for (int index : GetSelIndexes()) data.Select(index);
  } else if (direction == tdSetData) {
    ClearList();
    // Strings go in before the selection, since an index can select only an item that exists.
    for (const std::string& s : data.GetStrings()) AddString(s.c_str());
    for (int index : data.GetSelIndices()) {
      if (IsMultipleSel()) {
        SetSel(index, true);
      } else {
        SetSelIndex(index);
      }
    }
  }
  return sizeof(TListBoxData);
}
