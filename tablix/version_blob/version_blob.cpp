/*
 * Turns a VersionBlob into little-endian bytes and back, and looks up single values in it by a
 * backslash path. Writer appends fields to a growing vector; Reader walks a span with bounds
 * checks, and its first failed read makes ReadVersionBlob return nothing. Both sides must keep the
 * same field order, since the bytes carry no field tags. Lookups work on the parsed blob and hand
 * out pointers into it.
 */
#include "tablix/version_blob/version_blob.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <strings.h>

namespace tablix {

namespace {

constexpr char kMagic[4] = {'B', 'V', 'I', 'B'};
constexpr std::size_t kKeyLength = 8;

class Writer {
 public:
  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    out_.insert(out_.end(), p, p + size);
  }
  // Takes a size_t so that the range is checked before narrowing: 65535 passes, 65536 throws. The
  // low byte goes first, 0x0409 as 09 04.
  void U16(std::size_t value) {
    if (value > 0xFFFF) throw std::length_error("version blob: a count or text is too long");
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    Bytes(b, 2);
  }
  void U32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  void Text(const std::string& text) {
    U16(text.size());
    Bytes(text.data(), text.size());
  }
  std::vector<std::uint8_t>& out() { return out_; }

 private:
  std::vector<std::uint8_t> out_;
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool Bytes(void* out, std::size_t size) {
    // pos_ never exceeds the size, so the subtraction cannot wrap, whereas pos_ + size could
    // overflow for a huge size.
    if (bytes_.size() - pos_ < size) return false;
    // An empty span may have a null data pointer, which memcpy must not get even for zero bytes.
    if (size > 0) std::memcpy(out, bytes_.data() + pos_, size);
    pos_ += size;
    return true;
  }
  bool U16(std::uint16_t& value) {
    std::uint8_t b[2];
    if (!Bytes(b, 2)) return false;
    value = static_cast<std::uint16_t>(b[0] | b[1] << 8);
    return true;
  }
  bool U32(std::uint32_t& value) {
    std::uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    value = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
            static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    return true;
  }
  bool Text(std::string& text, std::size_t length) {
    if (bytes_.size() - pos_ < length) return false;
    text.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
    pos_ += length;
    return true;
  }
  bool Text(std::string& text) {
    std::uint16_t length = 0;
    return U16(length) && Text(text, length);
  }
  bool AtEnd() const { return pos_ == bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

bool IsKey(const std::string& key) {
  if (key.size() != kKeyLength) return false;
  for (char c : key) {
    // isxdigit is undefined for most negative values, hence the cast.
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Cuts the next backslash-separated part off `path`.
std::string_view NextPart(std::string_view& path) {
  // "040904E4\ProductName" gives 040904E4 and leaves ProductName; without a backslash the whole
  // text is the part and path becomes empty.
  const std::size_t end = path.find('\\');
  const std::string_view part = path.substr(0, end);
  path = end == std::string_view::npos ? std::string_view() : path.substr(end + 1);
  return part;
}

}  // namespace

std::string TranslationKey(VersionTranslation translation) {
  // Two 16-bit values at four digits each fill the 8 places before the terminator: 0x0409 and 1252
  // (0x04E4) give 040904E4.
  char key[kKeyLength + 1];
  std::snprintf(key, sizeof key, "%.4X%.4X", translation.language, translation.code_page);
  return key;
}

std::vector<std::uint8_t> WriteVersionBlob(const VersionBlob& blob) {
  Writer w;
  w.Bytes(kMagic, sizeof kMagic);
  w.U32(0);  // the size, filled in at the end
  // The 13 words are copied out with memcpy and written singly, so their byte order in the blob
  // does not depend on the machine.
  std::uint32_t fixed[sizeof(FixedFileInfo) / 4];
  std::memcpy(fixed, &blob.fixed, sizeof fixed);
  for (std::uint32_t word : fixed) w.U32(word);
  w.U16(blob.translations.size());
  for (const VersionTranslation& t : blob.translations) {
    w.U16(t.language);
    w.U16(t.code_page);
  }
  w.U16(blob.tables.size());
  for (const VersionStringTable& table : blob.tables) {
    // Keys are stored without a length, so one of another size would shift everything after it.
    if (!IsKey(table.key)) throw std::length_error("version blob: a table key is not 8 hexadecimal digits");
    w.Bytes(table.key.data(), kKeyLength);
    w.U16(table.strings.size());
    for (const VersionString& s : table.strings) {
      w.Text(s.name);
      w.Text(s.value);
    }
  }
  std::vector<std::uint8_t>& out = w.out();
  const auto size = static_cast<std::uint32_t>(out.size());
  for (int i = 0; i < 4; ++i) out[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
  return std::move(out);
}

std::optional<VersionBlob> ReadVersionBlob(std::span<const std::uint8_t> bytes) {
  Reader r(bytes);
  char magic[4];
  std::uint32_t size = 0;
  // The stored size must equal the span's length, so trailing padding is refused as well as a cut
  // blob.
  if (!r.Bytes(magic, 4) || std::memcmp(magic, kMagic, 4) != 0 || !r.U32(size) || size != bytes.size()) {
    return std::nullopt;
  }
  VersionBlob blob;
  std::uint32_t fixed[sizeof(FixedFileInfo) / 4];
  for (std::uint32_t& word : fixed) {
    if (!r.U32(word)) return std::nullopt;
  }
  std::memcpy(&blob.fixed, fixed, sizeof fixed);
  std::uint16_t count = 0;
  if (!r.U16(count)) return std::nullopt;
  // Entries are added one by one with no reserve from the count, so a count beyond the data ends
  // at the first failed read.
  for (unsigned i = 0; i < count; ++i) {
    VersionTranslation t{};
    if (!r.U16(t.language) || !r.U16(t.code_page)) return std::nullopt;
    blob.translations.push_back(t);
  }
  if (!r.U16(count)) return std::nullopt;
  for (unsigned i = 0; i < count; ++i) {
    VersionStringTable table;
    std::uint16_t strings = 0;
    if (!r.Text(table.key, kKeyLength) || !IsKey(table.key) || !r.U16(strings)) return std::nullopt;
    for (unsigned j = 0; j < strings; ++j) {
      VersionString s;
      if (!r.Text(s.name) || !r.Text(s.value)) return std::nullopt;
      // A value is handed out zero-terminated: an inner zero would cut it.
      if (s.value.find('\0') != std::string::npos) return std::nullopt;
      table.strings.push_back(std::move(s));
    }
    blob.tables.push_back(std::move(table));
  }
  // The size field may match while the counts describe fewer bytes; leftovers are refused here.
  if (!r.AtEnd()) return std::nullopt;
  return blob;
}

bool QueryVersionValue(const VersionBlob& blob, std::string_view path, const void** value, unsigned* length) {
  if (path.empty() || path[0] != '\\') return false;
  path.remove_prefix(1);
  if (path.empty()) {
    *value = &blob.fixed;
    *length = sizeof(FixedFileInfo);
    return true;
  }
  const std::string_view block = NextPart(path);
  if (SameText(block, "VarFileInfo")) {
    // The length is in bytes: two pairs give 8.
    if (!SameText(path, "Translation") || blob.translations.empty()) return false;
    *value = blob.translations.data();
    *length = static_cast<unsigned>(blob.translations.size() * sizeof(VersionTranslation));
    return true;
  }
  if (!SameText(block, "StringFileInfo")) return false;
  const std::string_view key = NextPart(path);
  // A missing name does not end the search, so a later table with the same key is tried too. path
  // is whatever follows the key, backslashes included.
  for (const VersionStringTable& table : blob.tables) {
    if (!SameText(table.key, key)) continue;
    for (const VersionString& s : table.strings) {
      if (!SameText(s.name, path)) continue;
      *value = s.value.c_str();
      *length = static_cast<unsigned>(s.value.size() + 1);
      return true;
    }
  }
  return false;
}

}  // namespace tablix
