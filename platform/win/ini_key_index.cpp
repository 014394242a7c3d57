#include "platform/win/ini_key_index.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/win/internal/ini_blanks.h"
#include "platform/win/internal/text_case.h"

namespace winlayer {
namespace {

using internal::TrimBlanks;

constexpr std::size_t npos = std::string_view::npos;

bool Blank(char c) { return c == ' ' || c == '\t'; }

// The text without a last line of nothing but blanks (such a line is neither
// a section nor a key): the padding of a header block, skipped a block at a
// time by the library's vector compare, then whole words.
std::string_view WithoutBlankTail(std::string_view text) {
  static constexpr std::size_t kBlock = 256;
  static const std::array<char, kBlock> kSpaceBlock = [] {
    std::array<char, kBlock> spaces;
    spaces.fill(' ');
    return spaces;
  }();
  std::size_t end = text.size();
  while (end >= kBlock && std::memcmp(text.data() + end - kBlock, kSpaceBlock.data(), kBlock) == 0) end -= kBlock;
  std::uint64_t word;
  constexpr std::uint64_t kSpaces = 0x2020202020202020u;
  while (end >= 8 && (std::memcpy(&word, text.data() + end - 8, 8), word == kSpaces)) end -= 8;
  while (end > 0 && Blank(text[end - 1])) --end;
  return end == 0 || text[end - 1] == '\n' ? text.substr(0, end) : text;
}

// Every byte's fold, looked up rather than worked out: a header block's
// restore folds every name it asks for.
constexpr auto kFolded = [] {
  std::array<unsigned char, 256> folded{};
  for (int b = 0; b < 256; ++b) folded[b] = static_cast<unsigned char>(internal::FoldCase(static_cast<char>(b)));
  return folded;
}();

unsigned char Folded(char c) { return kFolded[static_cast<unsigned char>(c)]; }

// A hash of the folded names from their lengths and up to eight bytes at
// each end: a few independent steps rather than a chain through every byte.
// Names it cannot tell apart are told apart by the comparison after it.
std::uint64_t HashOfName(std::string_view name) {
  std::uint64_t front = 0, back = 0;
  const std::size_t ends = std::min<std::size_t>(name.size(), 8);
  for (std::size_t i = 0; i < ends; ++i) {
    front |= std::uint64_t{Folded(name[i])} << (8 * i);
    back |= std::uint64_t{Folded(name[name.size() - 1 - i])} << (8 * i);
  }
  return (front * 0x9E3779B97F4A7C15u) ^ (back * 0xC2B2AE3D27D4EB4Fu) ^ (name.size() * 0x165667B19E3779F9u);
}

std::uint64_t Combined(std::uint64_t section_hash, std::uint64_t name_hash) {
  const std::uint64_t h = section_hash * 0xFF51AFD7ED558CCDu + name_hash;
  return h ^ (h >> 29);
}

}  // namespace

IniKeyIndex::IniKeyIndex(std::string_view text) {
  const std::size_t nul = text.find('\0');
  if (nul != npos) text = text.substr(0, nul);
  text = WithoutBlankTail(text);
  std::optional<std::string_view> section;  // none before the first section line
  std::uint64_t section_hash = 0;
  keys_.reserve(160);  // a header block's keys
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view content = TrimBlanks(line);
    if (content.empty()) continue;
    if (content.front() == '[') {
      std::string_view name = content.substr(1);
      name = name.substr(0, name.find(']'));
      section = TrimBlanks(name);
      section_hash = HashOfName(*section);
      continue;
    }
    const std::size_t equals = content.find('=');
    if (equals == npos || !section) continue;
    const std::string_view name = TrimBlanks(content.substr(0, equals));
    if (name.empty()) continue;
    keys_.push_back(
        Key{*section, name, TrimBlanks(content.substr(equals + 1)), Combined(section_hash, HashOfName(name)), true});
  }
  // At most two thirds full: probe runs stay short.
  std::size_t size = 16;
  while (2 * size < 3 * keys_.size()) size *= 2;
  slots_.assign(size, Slot{0, kNoKey});
  const std::size_t mask = size - 1;
  for (std::uint32_t k = 0; k < keys_.size(); ++k) {
    Key& key = keys_[k];
    for (std::size_t at = key.hash & mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.key == kNoKey) {
        slot = Slot{key.hash, k};
        break;
      }
      if (slot.hash == key.hash && Matches(keys_[slot.key], key.section, key.name)) {
        key.first = false;  // a key before it has these names
        break;
      }
    }
  }
}

bool IniKeyIndex::Matches(const Key& key, std::string_view section, std::string_view name) const {
  return internal::EqualsIgnoreCase(key.name, name) && internal::EqualsIgnoreCase(key.section, section);
}

std::optional<std::string_view> IniKeyIndex::Find(std::string_view section, std::string_view key) {
  section = TrimBlanks(section);
  key = TrimBlanks(key);
  // A restore asks for the keys in the order they were written, now and then
  // skipping one.
  for (std::size_t at = next_; at < std::min(next_ + 2, keys_.size()); ++at) {
    if (keys_[at].first && Matches(keys_[at], section, key)) {
      next_ = at + 1;
      return keys_[at].value;
    }
  }
  const std::uint64_t hash = Combined(HashOfName(section), HashOfName(key));
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask; slots_[at].key != kNoKey; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.hash == hash && Matches(keys_[slot.key], section, key)) {
      next_ = slot.key + 1;
      return keys_[slot.key].value;
    }
  }
  return std::nullopt;
}

}  // namespace winlayer
