/*
 * Holds list items by position, with -1 as the answer for a bad index or a failed search. Sorted
 * adding and searching both go through CompareNoCase, so they agree on which texts are equal.
 */
#include "platform/ui/internal/item_list.h"

#include <algorithm>

#include "platform/win/string_compare.h"

namespace ui::internal {

int CompareNoCase(std::string_view a, std::string_view b) {
  // The copies supply the terminating null that lstrcmpi needs and a string_view may lack.
  return lstrcmpi(std::string(a).c_str(), std::string(b).c_str());
}

int ItemList::Add(std::string text, bool sorted) {
  auto at_end = items_.end();
  if (sorted) {
    // The binary search needs items already in this order; a text equal to existing ones goes
    // after them.
    at_end = std::upper_bound(items_.begin(), items_.end(), text, [](const std::string& t, const ListItem& item) {
      return CompareNoCase(t, item.text) < 0;
    });
  }
  const auto index = static_cast<int>(at_end - items_.begin());
  items_.insert(at_end, ListItem{std::move(text)});
  return index;
}

int ItemList::Insert(int index, std::string text) {
  if (index == -1) index = count();
  if (index < 0 || index > count()) return -1;
  items_.insert(items_.begin() + index, ListItem{std::move(text)});
  return index;
}

int ItemList::Remove(int index) {
  if (!Valid(index)) return -1;
  items_.erase(items_.begin() + index);
  return count();
}

int ItemList::Find(int start, std::string_view text, bool exact) const {
  const int n = count();
  if (n == 0) return -1;
  // With 5 items and start 3 the order is 4, 0, 1, 2, 3: the starting item is tried last, so it is
  // found again if it alone matches.
  const int first = Valid(start) ? start + 1 : 0;
  for (int k = 0; k < n; ++k) {
    const int i = (first + k) % n;
    const std::string& item = at(i).text;
    const bool match =
        exact ? CompareNoCase(item, text) == 0
              : item.size() >= text.size() && CompareNoCase(std::string_view(item).substr(0, text.size()), text) == 0;
    if (match) return i;
  }
  return -1;
}

}  // namespace ui::internal
