/*
 * Holds an ordered list of strings and converts it to and from line text and comma text. Methods
 * that take an index check it before touching the items, and changes end in Changed, so an
 * OnChange handler sees the finished list. Bulk changes report once, not per item.
 */
#include "platform/vcl/string_list.h"

#include "platform/vcl/exceptions.h"
#include "platform/win/string_compare.h"

namespace vcl {

void TStringList::Check(int index) const {
  if (index < 0 || index >= Count()) {
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
  }
}

void TStringList::Changed() { Fire(OnChange, this); }

// The result refers to the stored string, so it must not be kept across a change to the list.
const std::string& TStringList::Strings(int index) const {
  Check(index);
  return items_[static_cast<std::size_t>(index)];
}

void TStringList::Put(int index, const std::string& s) {
  Check(index);
  items_[static_cast<std::size_t>(index)] = s;
  Changed();
}

int TStringList::Add(const std::string& s) {
  items_.push_back(s);
  Changed();
  return Count() - 1;
}

void TStringList::Insert(int index, const std::string& s) {
  // An index equal to Count is allowed and appends.
  if (index != Count()) Check(index);
  items_.insert(items_.begin() + index, s);
  Changed();
}

void TStringList::Delete(int index) {
  Check(index);
  items_.erase(items_.begin() + index);
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list raises no OnChange.
  if (items_.empty()) return;
  items_.clear();
  Changed();
}

int TStringList::IndexOf(const std::string& s) const {
  for (int i = 0; i < Count(); ++i) {
    // The comparison ignores case, so "abc" finds "ABC"; among equals the first index wins.
    if (lstrcmpi(items_[static_cast<std::size_t>(i)].c_str(), s.c_str()) == 0) return i;
  }
  return -1;
}

void TStringList::AddStrings(const TStringList& other) {
  for (const std::string& s : other.items_) items_.push_back(s);
  Changed();
}

std::string TStringList::Text() const {
  std::string out;
  // The last line is ended too: "a" and "b" give "a\r\nb\r\n". SetText adds no empty item for a
  // final line end, so the list reads back the same.
  for (const std::string& s : items_) out += s + "\r\n";
  return out;
}

void TStringList::SetText(const std::string& text) {
  items_.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", i);
    if (end == std::string::npos) {
      items_.push_back(text.substr(i));
      break;
    }
    items_.push_back(text.substr(i, end - i));
    i = end + 1;
    // A "\r\n" pair counts as one line end, while a lone '\r' or '\n' also ends a line.
    // "a\r\n\r\nb" therefore gives "a", "" and "b".
    if (text[end] == '\r' && i < text.size() && text[i] == '\n') ++i;
  }
  Changed();
}

std::string TStringList::CommaText() const {
  std::string out;
  for (std::size_t k = 0; k < items_.size(); ++k) {
    const std::string& s = items_[k];
    // A last empty item would be lost on reading back: quoted, it stays.
    bool quote = s.empty() && k + 1 == items_.size();
    for (char c : s) {
      // These characters would split or end an item when read back. The cast keeps bytes above 127
      // from being negative, and so below a space, where char is signed.
      if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == ',') quote = true;
    }
    if (k > 0) out += ',';
    if (!quote) {
      out += s;
      continue;
    }
    out += '"';
    for (char c : s) {
      // A quote inside a quoted item is doubled, which SetCommaText undoes: a"b is written as
      // "a""b".
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out;
}

void TStringList::SetCommaText(const std::string& text) {
  items_.clear();
  const auto blank = [&](std::size_t at) {
    return at < text.size() && text[at] != '\0' && static_cast<unsigned char>(text[at]) <= ' ';
  };
  std::size_t p = 0;
  while (blank(p)) ++p;
  // A zero character ends the parse, even inside a longer string.
  while (p < text.size() && text[p] != '\0') {
    std::string item;
    if (text[p] == '"') {
      ++p;
      while (p < text.size()) {
        if (text[p] == '"') {
          // Two quotes in a row stand for one quote in the item; a single one closes it.
          if (p + 1 < text.size() && text[p + 1] == '"') {
            item += '"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        item += text[p++];
      }
    } else {
      while (p < text.size() && static_cast<unsigned char>(text[p]) > ' ' && text[p] != ',') item += text[p++];
    }
    items_.push_back(item);
    while (blank(p)) ++p;
    // One comma at most is passed per item, so "a,,b" gives "a", "" and "b", while "a," gives just
    // "a". Blanks alone also separate items: "a b" gives two.
    if (p < text.size() && text[p] == ',') {
      do {
        ++p;
      } while (blank(p));
    }
  }
  Changed();
}

}  // namespace vcl
