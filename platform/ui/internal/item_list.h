// The items of a list box (and so of a combo box's list): text, a value each
// and a selection mark, with the insertion and search rules both classes
// share (case-insensitive order and prefix search, as Windows compares).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win/kernel/windef.h"

namespace ui::internal {

struct ListItem {
  std::string text;
  ULONG_PTR data = 0;
  bool selected = false;
};

// Case-insensitive order of code page 1252 texts.
int CompareNoCase(std::string_view a, std::string_view b);

class ItemList {
 public:
  int count() const { return static_cast<int>(items_.size()); }
  bool Valid(int index) const { return index >= 0 && index < count(); }
  ListItem& at(int index) { return items_[static_cast<std::size_t>(index)]; }
  const ListItem& at(int index) const { return items_[static_cast<std::size_t>(index)]; }

  // Adds in sorted place (`sorted`) or at the end; returns the index.
  int Add(std::string text, bool sorted);
  // Inserts before `index` (-1: at the end); -1 when out of range.
  int Insert(int index, std::string text);
  // Removes; returns the count left, or -1 when out of range.
  int Remove(int index);
  void Clear() { items_.clear(); }

  // The first item after `start` (-1: from the top), wrapping round, whose
  // text begins with `prefix` (or equals `text` when `exact`), ignoring case;
  // -1 when none.
  int Find(int start, std::string_view text, bool exact) const;

 private:
  std::vector<ListItem> items_;
};

}  // namespace ui::internal
