#include "platform/win/ini_key_index.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/win/internal/ini_blanks.h"
#include "platform/win/kernel/internal/text_case.h"

namespace winlayer {
namespace {

using internal::TrimBlanks;

constexpr std::size_t kNoPosition = std::string_view::npos;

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

// Up to eight bytes folded, byte i in bits 8i..8i+7. Eight plain ASCII bytes
// fold side by side in one word.
std::uint64_t FoldedWord(const char* bytes, std::size_t count) {
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  std::uint64_t word = 0;
  if (count == 8) {
    std::memcpy(&word, bytes, 8);
    if ((word & kHigh) == 0) {
      const std::uint64_t from_a = word + 0x3F3F3F3F3F3F3F3Fu;  // high bit: 'A' or above
      const std::uint64_t past_z = word + 0x2525252525252525u;  // high bit: above 'Z'
      return word | ((from_a & ~past_z & kHigh) >> 2);
    }
    word = 0;
  }
  for (std::size_t i = 0; i < count; ++i) word |= std::uint64_t{Folded(bytes[i])} << (8 * i);
  return word;
}

// A hash of the folded names from their lengths and up to eight bytes at
// each end: a few independent steps rather than a chain through every byte.
// Names it cannot tell apart are told apart by the comparison after it.
std::uint64_t HashOfName(std::string_view name) {
  const std::size_t size = name.size();
  const std::uint64_t front = FoldedWord(name.data(), std::min<std::size_t>(size, 8));
  const std::uint64_t back = size > 8 ? FoldedWord(name.data() + size - 8, 8) : front;
  return (front * 0x9E3779B97F4A7C15u) ^ (back * 0xC2B2AE3D27D4EB4Fu) ^ (size * 0x165667B19E3779F9u);
}

std::uint64_t Combined(std::uint64_t section_hash, std::uint64_t name_hash) {
  const std::uint64_t h = section_hash * 0xFF51AFD7ED558CCDu + name_hash;
  return h ^ (h >> 29);
}

}  // namespace

IniKeyIndex::IniKeyIndex(std::string_view text) {
  const std::size_t nul = text.find('\0');
  if (nul != kNoPosition) text = text.substr(0, nul);
  text = WithoutBlankTail(text);
  // One pass over each line's bytes, as IniDocument reads it: a CR before
  // the line end dropped, then blanks around the content.
  const char* p = text.data();
  const char* const end = p + text.size();
  const char* section = nullptr;  // none before the first section line
  std::size_t section_size = 0;
  std::uint64_t section_hash = 0;
  keys_.reserve(160);  // a header block's keys
  while (p < end) {
    while (p < end && Blank(*p)) ++p;
    const char* const first = p;
    const char* equals = nullptr;
    for (; p < end && *p != '\n'; ++p) {
      if (*p == '=') {
        equals = p;
        break;
      }
    }
    while (p < end && *p != '\n') ++p;
    const char* last = p;  // past the content
    if (p < end) ++p;
    if (last > first && last[-1] == '\r') --last;
    while (last > first && Blank(last[-1])) --last;
    if (last == first) continue;
    if (*first == '[') {
      const char* close =
          static_cast<const char*>(std::memchr(first + 1, ']', static_cast<std::size_t>(last - first - 1)));
      const std::string_view name =
          TrimBlanks(std::string_view(first + 1, static_cast<std::size_t>((close ? close : last) - first - 1)));
      section = name.data();
      section_size = name.size();
      section_hash = HashOfName(name);
      continue;
    }
    if (!equals || !section) continue;
    const char* name_end = equals;
    while (name_end > first && Blank(name_end[-1])) --name_end;
    if (name_end == first) continue;
    const std::string_view name(first, static_cast<std::size_t>(name_end - first));
    const std::string_view value =
        TrimBlanks(std::string_view(equals + 1, static_cast<std::size_t>(last - equals - 1)));
    // Filled in place: a key built aside and copied in stalls on the copy.
    Key& key = keys_.emplace_back();
    key.section = std::string_view(section, section_size);
    key.name = name;
    key.value = value;
    key.hash = Combined(section_hash, HashOfName(name));
    key.first = true;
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
  if (section != asked_section_) {
    asked_section_.assign(section);
    const std::string_view trimmed = TrimBlanks(asked_section_);
    section_at_ = static_cast<std::size_t>(trimmed.data() - asked_section_.data());
    section_size_ = trimmed.size();
    section_hashed_ = false;
    matched_ = {};
  }
  const std::string_view section_name = std::string_view(asked_section_).substr(section_at_, section_size_);
  key = TrimBlanks(key);
  // A key under the same section line as the last one found in this section
  // needs no second comparison of the section's name.
  const auto in_section = [&](const Key& k) {
    return (k.section.data() == matched_.data() && k.section.size() == matched_.size()) ||
           internal::EqualsIgnoreCase(k.section, section_name);
  };
  // A restore asks for the keys in the order they were written, now and then
  // skipping one.
  for (std::size_t at = next_; at < std::min(next_ + 2, keys_.size()); ++at) {
    const Key& k = keys_[at];
    if (k.first && internal::EqualsIgnoreCase(k.name, key) && in_section(k)) {
      matched_ = k.section;
      next_ = at + 1;
      return k.value;
    }
  }
  if (!section_hashed_) {
    section_hash_ = HashOfName(section_name);
    section_hashed_ = true;
  }
  const std::uint64_t hash = Combined(section_hash_, HashOfName(key));
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask; slots_[at].key != kNoKey; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    const Key& k = keys_[slot.key];
    if (slot.hash == hash && internal::EqualsIgnoreCase(k.name, key) && in_section(k)) {
      matched_ = k.section;
      next_ = slot.key + 1;
      return k.value;
    }
  }
  return std::nullopt;
}

}  // namespace winlayer
