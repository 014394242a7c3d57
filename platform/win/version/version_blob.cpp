/*
 * Turns a version blob into bytes and back, and answers path queries directly in the bytes.
 * Writing appends the fields in layout order and fills in the total size last. Reading and
 * querying share one parser, which checks the whole blob and yields pointers and views into the
 * caller's bytes; reading then copies them into owned strings, while a query hands one of them
 * out. What a query returns is therefore valid only as long as those bytes stay in place.
 */
#include "platform/win/version/version_blob.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace winlayer {

namespace {

constexpr char kMagic[4] = {'B', 'V', 'I', 'B'};
// Four hexadecimal digits of language and four of code page, stored without a length or
// terminator.
constexpr std::size_t kKeyLength = 8;

// Appends fields to a growing buffer, low byte first whatever the byte order of the machine.
class Writer {
 public:
  void Bytes(const void* data, std::size_t size) {
    // Grown, then copied: GCC's -O1 flow check misreads a range insert at
    // the end of a fresh vector as an overflow.
    if (size == 0) return;
    const std::size_t at = out_.size();
    out_.resize(at + size);
    std::memcpy(out_.data() + at, data, size);
  }
  void U16(std::size_t value) {
    // The parameter is wider than the field so that this check sees the full count; narrowed
    // first, 65536 would be written as 0.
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
  // With its terminator, which the length counts.
  void Value(const std::string& text) {
    // The terminator takes one of the 65535 the length can express, so a value may have at most
    // 65534 characters where a name may have 65535.
    U16(text.size() + 1);
    Bytes(text.c_str(), text.size() + 1);
  }
  // Handed out changeable so that the size can be filled in and the buffer moved away at the end.
  std::vector<std::uint8_t>& out() { return out_; }

 private:
  std::vector<std::uint8_t> out_;
};

// Reads in place: texts are views into the bytes.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  // Every read goes through here. The position never passes the end, so the subtraction cannot
  // wrap. A failed take returns null and does not advance; taking zero bytes after earlier fields
  // gives a valid pointer, which is how an empty translation list passes the null checks.
  const std::uint8_t* Take(std::size_t size) {
    if (bytes_.size() - pos_ < size) return nullptr;
    const std::uint8_t* at = bytes_.data() + pos_;
    pos_ += size;
    return at;
  }
  bool U16(std::uint16_t& value) {
    const std::uint8_t* b = Take(2);
    if (!b) return false;
    value = static_cast<std::uint16_t>(b[0] | b[1] << 8);
    return true;
  }
  bool U32(std::uint32_t& value) {
    const std::uint8_t* b = Take(4);
    if (!b) return false;
    // Widened before shifting: a byte promotes to int, and shifting 0x80 or more by 24 would reach
    // the sign bit.
    value = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
            static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    return true;
  }
  bool Text(std::string_view& text, std::size_t length) {
    const std::uint8_t* at = Take(length);
    if (!at) return false;
    text = std::string_view(reinterpret_cast<const char*>(at), length);
    return true;
  }
  bool Text(std::string_view& text) {
    std::uint16_t length = 0;
    return U16(length) && Text(text, length);
  }
  bool AtEnd() const { return pos_ == bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  // Bytes consumed so far, at most the size of the span.
  std::size_t pos_ = 0;
};

// Accepts digits of either case, matching the case-blind lookup. The cast is needed because
// isxdigit is undefined for negative char values.
bool IsKey(std::string_view key) {
  if (key.size() != kKeyLength) return false;
  for (char c : key) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// A whole blob taken apart where it lies.
struct BlobView {
  struct Entry {
    std::string_view name;
    std::string_view value;  // with its terminator
  };
  struct Table {
    std::string_view key;
    std::vector<Entry> strings;
  };
  // Neither pointer is null in a view that was returned, even when there are no translations. They
  // point at raw little-endian bytes with no promise of alignment.
  const std::uint8_t* fixed = nullptr;
  const std::uint8_t* translations = nullptr;
  std::uint16_t translation_count = 0;
  std::vector<Table> tables;
};

// Walks the layout once from front to back and gives up at the first field that does not fit, so
// callers see either a fully checked blob or nothing.
std::optional<BlobView> View(std::span<const std::uint8_t> bytes) {
  Reader r(bytes);
  const std::uint8_t* magic = r.Take(sizeof kMagic);
  std::uint32_t size = 0;
  // The stated size must equal the span exactly; this refuses both cut and extended input before
  // any count is used.
  if (!magic || std::memcmp(magic, kMagic, sizeof kMagic) != 0 || !r.U32(size) || size != bytes.size()) {
    return std::nullopt;
  }
  BlobView view;
  view.fixed = r.Take(sizeof(VS_FIXEDFILEINFO));
  if (!view.fixed || !r.U16(view.translation_count)) return std::nullopt;
  view.translations = r.Take(std::size_t{view.translation_count} * sizeof(VersionTranslation));
  std::uint16_t count = 0;
  if (!view.translations || !r.U16(count)) return std::nullopt;
  // A large count cannot run on over short input: each table needs at least ten bytes, eight of
  // key and two of count, and the first missing one ends the walk.
  for (unsigned i = 0; i < count; ++i) {
    BlobView::Table table;
    std::uint16_t strings = 0;
    if (!r.Text(table.key, kKeyLength) || !IsKey(table.key) || !r.U16(strings)) return std::nullopt;
    for (unsigned j = 0; j < strings; ++j) {
      BlobView::Entry s;
      if (!r.Text(s.name) || !r.Text(s.value)) return std::nullopt;
      // Handed out zero-terminated: a missing or inner zero would misstate it.
      if (s.value.empty() || s.value.find('\0') != s.value.size() - 1) return std::nullopt;
      table.strings.push_back(s);
    }
    view.tables.push_back(std::move(table));
  }
  // Bytes left over inside the stated size are refused as well.
  if (!r.AtEnd()) return std::nullopt;
  return view;
}

std::uint32_t Le32(const std::uint8_t* b) {
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// Sizes are compared first, so neither a mere prefix matches nor is a view read past its end; the
// views carry no terminator of their own.
bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Cuts the next backslash-separated part off `path`.
std::string_view NextPart(std::string_view& path) {
  // "VarFileInfo\Translation" gives "VarFileInfo" and leaves "Translation". Without a backslash
  // the part is all that is left and the path becomes empty.
  const std::size_t end = path.find('\\');
  const std::string_view part = path.substr(0, end);
  path = end == std::string_view::npos ? std::string_view() : path.substr(end + 1);
  return part;
}

}  // namespace

std::string TranslationKey(VersionTranslation translation) {
  // For language 0x0409 and code page 0x04E4 this holds "040904E4" and the terminator snprintf
  // adds.
  char key[kKeyLength + 1];
  std::snprintf(key, sizeof key, "%.4X%.4X", translation.language, translation.code_page);
  return key;
}

std::vector<std::uint8_t> WriteVersionBlob(const VersionBlob& blob) {
  Writer w;
  w.Bytes(kMagic, sizeof kMagic);
  w.U32(0);  // the size, filled in at the end
  std::uint32_t fixed[sizeof(VS_FIXEDFILEINFO) / 4];
  // Goes through 32-bit words so that each is written low byte first; copying the structure
  // straight out would give the machine's own byte order.
  std::memcpy(fixed, &blob.fixed, sizeof fixed);
  for (std::uint32_t word : fixed) w.U32(word);
  w.U16(blob.translations.size());
  for (const VersionTranslation& t : blob.translations) {
    w.U16(t.language);
    w.U16(t.code_page);
  }
  w.U16(blob.tables.size());
  for (const VersionStringTable& table : blob.tables) {
    // The key is written without a length, so one of another size would shift everything after it.
    if (!IsKey(table.key)) throw std::length_error("version blob: a table key is not 8 hexadecimal digits");
    w.Bytes(table.key.data(), kKeyLength);
    w.U16(table.strings.size());
    for (const VersionString& s : table.strings) {
      w.Text(s.name);
      w.Value(s.value);
    }
  }
  std::vector<std::uint8_t>& out = w.out();
  const auto size = static_cast<std::uint32_t>(out.size());
  // Overwrites the four placeholder bytes after the magic; a blob of 154 bytes gets 0x9A, 0, 0, 0.
  for (int i = 0; i < 4; ++i) out[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
  // The name is a reference to the writer's member, so without the move the return would copy the
  // buffer.
  return std::move(out);
}

std::optional<VersionBlob> ReadVersionBlob(std::span<const std::uint8_t> bytes) {
  const std::optional<BlobView> view = View(bytes);
  if (!view) return std::nullopt;
  VersionBlob blob;
  std::uint32_t fixed[sizeof(VS_FIXEDFILEINFO) / 4];
  // The reverse of the writer: words are assembled from little-endian bytes, then copied over the
  // structure.
  for (std::size_t i = 0; i < std::size(fixed); ++i) fixed[i] = Le32(view->fixed + 4 * i);
  std::memcpy(&blob.fixed, fixed, sizeof fixed);
  for (unsigned i = 0; i < view->translation_count; ++i) {
    const std::uint8_t* t = view->translations + 4 * i;
    blob.translations.push_back(
        {static_cast<std::uint16_t>(t[0] | t[1] << 8), static_cast<std::uint16_t>(t[2] | t[3] << 8)});
  }
  for (const BlobView::Table& table : view->tables) {
    VersionStringTable& out = blob.tables.emplace_back();
    out.key = table.key;
    for (const BlobView::Entry& s : table.strings) {
      // Drops the stored terminator: a value of length 7 becomes the six characters of "Tablix".
      // The parser has already ensured that the value is not empty.
      out.strings.push_back({std::string(s.name), std::string(s.value.substr(0, s.value.size() - 1))});
    }
  }
  return blob;
}

// The blob is checked anew on each query. The outputs are written only on success.
bool QueryVersionValue(std::span<const std::uint8_t> bytes, std::string_view path, const void** value,
                       unsigned* length) {
  if (path.empty() || path[0] != '\\') return false;
  const std::optional<BlobView> view = View(bytes);
  if (!view) return false;
  path.remove_prefix(1);
  if (path.empty()) {
    *value = view->fixed;
    *length = sizeof(VS_FIXEDFILEINFO);
    return true;
  }
  const std::string_view block = NextPart(path);
  if (SameText(block, "VarFileInfo")) {
    // After the block name the rest must be exactly this one word, so further parts after it find
    // nothing.
    if (!SameText(path, "Translation") || view->translation_count == 0) return false;
    *value = view->translations;
    *length = static_cast<unsigned>(view->translation_count * sizeof(VersionTranslation));
    return true;
  }
  if (!SameText(block, "StringFileInfo")) return false;
  // What remains after the key is the entry name as a whole, even if it contains backslashes.
  const std::string_view key = NextPart(path);
  // The search does not stop at the first table with the key: when the name is not in it, a later
  // table with the same key is tried. The first match in blob order wins.
  for (const BlobView::Table& table : view->tables) {
    if (!SameText(table.key, key)) continue;
    for (const BlobView::Entry& s : table.strings) {
      if (!SameText(s.name, path)) continue;
      *value = s.value.data();
      *length = static_cast<unsigned>(s.value.size());
      return true;
    }
  }
  return false;
}

}  // namespace winlayer
