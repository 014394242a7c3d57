/*
 * Fills and searches the two list records without touching any window. Adding a text can select it
 * at once, and both ways of selecting end in Select, which checks the index. The combo record
 * holds one choice plus a copy of its text, while the list box record gathers several indices.
 */
#include "platform/owl/list_data.h"

#include <algorithm>
#include <cstring>

void TComboBoxData::AddString(const char* str, bool isSelected) { AddStringItem(str, 0, isSelected); }

void TComboBoxData::AddStringItem(const char* str, std::uint32_t itemData, bool isSelected) {
  Strings.emplace_back(str ? str : "");
  ItemDatas.push_back(itemData);
  if (isSelected) Select(static_cast<int>(Strings.size()) - 1);
}

void TComboBoxData::Clear() {
  Strings.clear();
  ItemDatas.clear();
  ResetSelections();
}

void TComboBoxData::GetSelString(char* buffer, int maxChars) const {
  if (!buffer || maxChars <= 0) return;
  // One place is kept for the terminator: with maxChars 4, "Notes" is copied as "Not".
  const std::size_t length = std::min<std::size_t>(Selection.size(), static_cast<std::size_t>(maxChars - 1));
  std::memcpy(buffer, Selection.data(), length);
  buffer[length] = '\0';
}

void TComboBoxData::Select(int index) {
  if (index < 0 || index >= static_cast<int>(Strings.size())) return;
  SelIndex = index;
  Selection = Strings[static_cast<std::size_t>(index)];
}

void TComboBoxData::SelectString(const char* str) {
  const std::string wanted = str ? str : "";
  for (std::size_t i = 0; i < Strings.size(); ++i) {
    if (Strings[i] == wanted) {
      Select(static_cast<int>(i));
      return;
    }
  }
  // A text that is not in the list is still kept as the selection, with index -1.
  SelIndex = -1;
  Selection = wanted;
}

void TListBoxData::AddString(const char* str, bool isSelected) {
  Strings.emplace_back(str ? str : "");
  if (isSelected) Select(static_cast<int>(Strings.size()) - 1);
}

void TListBoxData::Clear() {
  Strings.clear();
  SelIndices.clear();
}

void TListBoxData::Select(int index) {
  if (index < 0 || index >= static_cast<int>(Strings.size())) return;
  // An index already chosen is not added again, so GetSelCount counts distinct items.
  if (std::find(SelIndices.begin(), SelIndices.end(), index) == SelIndices.end()) SelIndices.push_back(index);
}

void TListBoxData::SelectString(const char* str) {
  const std::string wanted = str ? str : "";
  for (std::size_t i = 0; i < Strings.size(); ++i) {
    // There is no early return, so duplicate texts are all selected.
    if (Strings[i] == wanted) Select(static_cast<int>(i));
  }
}
