// INI text read once for many look-ups, as a frame header block is read for
// every key of a header: the keys of the text in one table, sorted by a hash
// of their case-folded section and key names. A look-up finds exactly what
// IniDocument::Find finds in the same text (the same lines, blanks, case
// rules, first match in file order, text up to the first NUL), without a copy
// of the lines; the text must outlive the index.
//
//   winlayer::IniKeyIndex keys(block);
//   std::optional<std::string_view> bits = keys.Find("Camera", "PixelBits");
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winlayer {

class IniKeyIndex {
 public:
  explicit IniKeyIndex(std::string_view text);

  // Look-ups in the text's own order cost least: each first tries the keys
  // just after the one found last, before the table.
  std::optional<std::string_view> Find(std::string_view section, std::string_view key);

 private:
  struct Key {
    std::string_view section, name, value;
    std::uint64_t hash;  // of the folded section and key names
    bool first;          // no key before it has the same names
  };
  struct Slot {
    std::uint64_t hash;
    std::uint32_t key;  // kNoKey in an empty slot
  };
  static constexpr std::uint32_t kNoKey = 0xFFFFFFFFu;
  bool Matches(const Key& key, std::string_view section, std::string_view name) const;

  std::vector<Key> keys_;  // in the text's order
  // Open addressing by hash: the first key of each pair of names, so that a
  // look-up's first match is the first in the text's order.
  std::vector<Slot> slots_;
  std::size_t next_ = 0;  // the key after the one found last
  // The section asked for last, as given, and what is known of it: a restore
  // asks for every key of a section in a row.
  std::string asked_section_;
  std::size_t section_at_ = 0, section_size_ = 0;  // its name without blanks, in asked_section_
  std::uint64_t section_hash_ = 0;
  bool section_hashed_ = false;
  std::string_view matched_;  // the text's section name of the last key found in it
};

}  // namespace winlayer
