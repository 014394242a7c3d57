// The transfer records of the list controls: TComboBoxData (the list's texts,
// the chosen index and the field's text) and TListBoxData (the texts and the
// chosen indices), and TScrollBarData (range and position).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/kernel/windef.h"

// Holds the contents of list controls as plain values, apart from any window. Texts go in through
// the Add calls and choices through Select or SelectString; the control class is a friend and can
// reach the fields directly. The getters that return references give views of the record's own
// storage, so later changes show through them.
class TComboBoxData {
 public:
  void AddString(const char* str, bool isSelected = false);
  void AddStringItem(const char* str, std::uint32_t itemData, bool isSelected = false);
  void Clear();
  const std::vector<std::string>& GetStrings() const { return Strings; }
  const std::vector<std::uint32_t>& GetItemDatas() const { return ItemDatas; }
  int GetSelIndex() const { return SelIndex; }
  const std::string& GetSelection() const { return Selection; }
  int GetSelStringLength() const { return static_cast<int>(Selection.size()); }
  void GetSelString(char* buffer, int maxChars) const;
  void Select(int index);
  void SelectString(const char* str);
  void ResetSelections() {
    SelIndex = -1;
    Selection.clear();
  }

 private:
  friend class TComboBox;
  std::vector<std::string> Strings;
  // Runs parallel to Strings: AddStringItem appends to both, so one index serves for both.
  std::vector<std::uint32_t> ItemDatas;
  int SelIndex = -1;
  // Can hold a text that Strings lacks, in which case SelIndex is -1.
  std::string Selection;
};

class TListBoxData {
 public:
  void AddString(const char* str, bool isSelected = false);
  void Clear();
  const std::vector<std::string>& GetStrings() const { return Strings; }
  const std::vector<int>& GetSelIndices() const { return SelIndices; }
  int GetSelCount() const { return static_cast<int>(SelIndices.size()); }
  void Select(int index);
  void SelectString(const char* str);
  void ResetSelections() { SelIndices.clear(); }

 private:
  friend class TListBox;
  std::vector<std::string> Strings;
  // Kept in the order of selection, not sorted.
  std::vector<int> SelIndices;
};

struct TScrollBarData {
  int LowValue;
  int HighValue;
  int Position;
};
