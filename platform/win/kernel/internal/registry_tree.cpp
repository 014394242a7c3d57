/*
 * Keeps registry keys and values as a tree in memory and converts it to and from text, one entry
 * per line. Subkeys are stored under a folded copy of their name but keep the spelling they were
 * created with; values are searched without regard to case. FormatRegistryText writes the root's
 * values, then each key as a bracketed full path followed by its values. ParseRegistryText
 * rebuilds the tree through AddSubkey and SetValue and gives up on the first malformed line.
 * Formatting and destruction work through explicit lists, so depth costs no stack.
 */
#include "platform/win/kernel/internal/registry_tree.h"

#include <cstdio>
#include <cstring>

#include "platform/win/kernel/internal/text_case.h"

namespace winlayer::internal {
namespace {

constexpr DWORD kTypeSz = 1;
constexpr DWORD kTypeDword = 4;

// Printable ASCII only. Other bytes, line breaks among them, get escaped, which keeps every entry
// on one line.
bool IsPlain(unsigned char b) { return b >= 0x20 && b < 0x7F; }

// The parameter is unsigned because a negative char would widen to ffffffe9 instead of e9.
std::string Hex2(unsigned char b) {
  char text[3];
  std::snprintf(text, sizeof text, "%02x", b);
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two hex digits at `text[at]`, or -1.
int HexByte(std::string_view text, std::size_t at) {
  if (at + 1 >= text.size()) return -1;
  const int high = HexDigit(text[at]);
  const int low = HexDigit(text[at + 1]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// Besides unprintable bytes this escapes '%', which starts an escape, '\\', which separates names
// in a path, and ']', which ends the key line. A key named a\b becomes a%5cb.
std::string EscapeKeyName(std::string_view name) {
  std::string out;
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (IsPlain(b) && c != '%' && c != '\\' && c != ']') {
      out += c;
    } else {
      out += '%';
      out += Hex2(b);
    }
  }
  return out;
}

std::optional<std::string> UnescapeKeyName(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    const int b = HexByte(text, i + 1);
    if (b < 0) return std::nullopt;
    out += static_cast<char>(b);
    // Skips the two digits; the loop's own step passes the '%'.
    i += 2;
  }
  return out;
}

std::string Quote(std::string_view bytes) {
  std::string out = "\"";
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (IsPlain(b)) {
      out += c;
    } else {
      out += "\\x";
      out += Hex2(b);
    }
  }
  return out + "\"";
}

// Reads a quoted text at the start of `*text` and moves past it.
std::optional<std::string> Unquote(std::string_view* text) {
  // Works on a copy, so `*text` moves only on success and stays as it was when the quoting is
  // broken.
  std::string_view rest = *text;
  if (rest.empty() || rest.front() != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == '"') {
      *text = rest.substr(i + 1);
      return out;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i + 1 >= rest.size()) return std::nullopt;
    const char next = rest[i + 1];
    if (next == '\\' || next == '"') {
      out += next;
      ++i;
    } else if (next == 'x') {
      const int b = HexByte(rest, i + 2);
      if (b < 0) return std::nullopt;
      out += static_cast<char>(b);
      // `i` is at the backslash, and the x and two digits take the next three places; the loop
      // then steps to the character after them.
      i += 3;
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::string FormatData(const RegistryValue& value) {
  // A dword whose data is not 4 bytes long falls through to the hex form, which keeps it intact:
  // type 4 with bytes 01 02 becomes hex(4):01,02.
  if (value.type == kTypeDword && value.data.size() == 4) {
    std::uint32_t number;
    std::memcpy(&number, value.data.data(), 4);
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x", number);
    return text;
  }
  // The data is written byte for byte, so a terminating NUL shows up as \x00 and survives the
  // round trip.
  if (value.type == kTypeSz) return "sz:" + Quote(value.data);
  std::string out = "hex(" + std::to_string(value.type) + "):";
  // Empty data leaves nothing after the colon, which ParseValueLine reads back as empty.
  for (std::size_t i = 0; i < value.data.size(); ++i) {
    if (i) out += ',';
    out += Hex2(static_cast<unsigned char>(value.data[i]));
  }
  return out;
}

std::optional<RegistryValue> ParseValueLine(std::string_view line) {
  // The name is unquoted before '=' is looked for, so a name may itself contain '='.
  std::optional<std::string> name = Unquote(&line);
  if (!name || line.empty() || line.front() != '=') return std::nullopt;
  line.remove_prefix(1);
  if (line.substr(0, 6) == "dword:") {
    line.remove_prefix(6);
    // Exactly eight digits, as FormatData writes them, so the number cannot overflow 32 bits.
    if (line.size() != 8) return std::nullopt;
    std::uint32_t number = 0;
    for (char c : line) {
      const int digit = HexDigit(c);
      if (digit < 0) return std::nullopt;
      number = number * 16 + static_cast<std::uint32_t>(digit);
    }
    std::string data(4, '\0');
    std::memcpy(data.data(), &number, 4);
    return RegistryValue{*name, kTypeDword, data};
  }
  if (line.substr(0, 3) == "sz:") {
    line.remove_prefix(3);
    std::optional<std::string> data = Unquote(&line);
    if (!data || !line.empty()) return std::nullopt;
    return RegistryValue{*name, kTypeSz, *data};
  }
  if (line.substr(0, 4) != "hex(") return std::nullopt;
  line.remove_prefix(4);
  const std::size_t close = line.find("):");
  if (close == std::string_view::npos || close == 0) return std::nullopt;
  // Any 32-bit type: a value may be set with any type, and must read back.
  std::uint64_t type = 0;
  for (char c : line.substr(0, close)) {
    if (c < '0' || c > '9') return std::nullopt;
    type = type * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit, so the 64-bit sum never gets near wrapping: 4294967295 passes and
    // 4294967296 is refused.
    if (type > 0xFFFFFFFF) return std::nullopt;
  }
  line.remove_prefix(close + 2);
  std::string data;
  // Each byte takes three places, two digits and a comma: in "01,02" they start at 0 and 3. The
  // comma test is skipped when the text ends right after the digits.
  for (std::size_t i = 0; i < line.size(); i += 3) {
    const int b = HexByte(line, i);
    if (b < 0 || (i + 2 < line.size() && line[i + 2] != ',')) return std::nullopt;
    data += static_cast<char>(b);
  }
  return RegistryValue{*name, static_cast<DWORD>(type), data};
}

void FormatValues(const RegistryKey& key, std::string* out) {
  for (const RegistryValue& value : key.values()) {
    out->append(Quote(value.name)).append("=").append(FormatData(value)).append("\n");
  }
}

}  // namespace

RegistryKey::~RegistryKey() {
  // Each key's subkeys are moved onto one list before the key goes, so no
  // destructor below this one has subkeys left to destroy.
  std::vector<std::unique_ptr<RegistryKey>> pending;
  const auto take_subkeys = [&pending](RegistryKey& key) {
    for (auto& [folded, subkey] : key.subkeys_) pending.push_back(std::move(subkey));
    key.subkeys_.clear();
  };
  take_subkeys(*this);
  while (!pending.empty()) {
    // Taken off the list before its own subkeys are pushed, since those go to the same end. The
    // key dies at the end of each turn, by then with no subkeys.
    std::unique_ptr<RegistryKey> key = std::move(pending.back());
    pending.pop_back();
    take_subkeys(*key);
  }
}

RegistryKey* RegistryKey::FindSubkey(std::string_view name) {
  auto it = subkeys_.find(FoldedCopy(name));
  return it == subkeys_.end() ? nullptr : it->second.get();
}

// Returns the existing key if the folded name is already there, with its first spelling: adding
// "Soft" and then "SOFT" gives one key named "Soft".
RegistryKey& RegistryKey::AddSubkey(std::string_view name) {
  std::unique_ptr<RegistryKey>& slot = subkeys_[FoldedCopy(name)];
  if (!slot) slot = std::make_unique<RegistryKey>(std::string(name));
  return *slot;
}

// Destroys the whole subtree, so pointers to the key or to anything below it are invalid
// afterwards.
bool RegistryKey::RemoveSubkey(std::string_view name) { return subkeys_.erase(FoldedCopy(name)) > 0; }

std::vector<const RegistryKey*> RegistryKey::Subkeys() const {
  std::vector<const RegistryKey*> keys;
  for (const auto& [folded, key] : subkeys_) keys.push_back(key.get());
  return keys;
}

// The result points at the element inside values_, so it must not be used once RemoveValue has
// erased that value.
RegistryValue* RegistryKey::FindValue(std::string_view name) {
  for (RegistryValue& value : values_) {
    if (EqualsIgnoreCase(value.name, name)) return &value;
  }
  return nullptr;
}

// Overwriting keeps the value's place and the spelling of its name; a new one goes to the end.
// This also keeps names unique, which is why RemoveValue can stop at the first match.
void RegistryKey::SetValue(std::string_view name, DWORD type, std::string data) {
  if (RegistryValue* value = FindValue(name)) {
    value->type = type;
    value->data = std::move(data);
    return;
  }
  values_.push_back(RegistryValue{std::string(name), type, std::move(data)});
}

bool RegistryKey::RemoveValue(std::string_view name) {
  for (auto it = values_.begin(); it != values_.end(); ++it) {
    if (EqualsIgnoreCase(it->name, name)) {
      values_.erase(it);
      return true;
    }
  }
  return false;
}

// An empty path gives the root itself. A missing name on the way gives null, and nothing is
// created.
RegistryKey* FindKey(RegistryKey& root, const std::vector<std::string>& path) {
  RegistryKey* key = &root;
  for (const std::string& name : path) {
    key = key->FindSubkey(name);
    if (!key) return nullptr;
  }
  return key;
}

std::string FormatRegistryText(const RegistryKey& root, std::string_view root_name) {
  // The root's name appears only in this line, which the parser skips as a comment, so it is not
  // restored on reading.
  std::string text = "; winlayer registry " + std::string(root_name) + "\n";
  FormatValues(root, &text);
  // Depth first with a list of keys still to write (in reverse, so the first
  // subkey comes off next), each with its path: no recursion however deep.
  struct Pending {
    const RegistryKey* key;
    std::string path;
  };
  // With subkeys A and B under the root and C under A, the list starts as B, A; A comes off and C
  // goes on, so the output order is A, A\C, B.
  std::vector<Pending> pending;
  const auto push_subkeys = [&pending](const RegistryKey& key, const std::string& path) {
    const std::vector<const RegistryKey*> subkeys = key.Subkeys();
    for (auto it = subkeys.rbegin(); it != subkeys.rend(); ++it) {
      pending.push_back(
          {*it, path.empty() ? EscapeKeyName((*it)->name()) : path + '\\' + EscapeKeyName((*it)->name())});
    }
  };
  push_subkeys(root, "");
  while (!pending.empty()) {
    Pending next = std::move(pending.back());
    pending.pop_back();
    // Written even for a key without values or subkeys, which would otherwise be lost on reading.
    text.append("[").append(next.path).append("]\n");
    FormatValues(*next.key, &text);
    push_subkeys(*next.key, next.path);
  }
  return text;
}

// Returns null on any malformed line, and the part built so far is freed with `root`. A key line
// that repeats continues the same key, and a repeated value name replaces the earlier value.
std::unique_ptr<RegistryKey> ParseRegistryText(std::string_view text) {
  auto root = std::make_unique<RegistryKey>("");
  RegistryKey* current = root.get();  // values before any key line are the root's
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      // A length under 3 means "[]", which names no key.
      if (line.back() != ']' || line.size() < 3) return nullptr;
      std::string_view path = line.substr(1, line.size() - 2);
      // Every key line holds a full path, so the walk restarts at the root and creates missing
      // parents on the way.
      current = root.get();
      for (std::size_t depth = 1;; ++depth) {
        // `depth` counts the name about to be added, so a path of exactly kMaxKeyDepth names is
        // accepted and one more is refused.
        if (depth > kMaxKeyDepth) return nullptr;
        const std::size_t slash = path.find('\\');
        // Split first and unescape afterwards, so that a%5cb stays one name instead of becoming
        // two. An empty name, from a doubled or trailing backslash, is refused.
        const std::optional<std::string> name = UnescapeKeyName(path.substr(0, slash));
        if (!name || name->empty()) return nullptr;
        current = &current->AddSubkey(*name);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
      }
      continue;
    }
    std::optional<RegistryValue> value = ParseValueLine(line);
    if (!value) return nullptr;
    current->SetValue(value->name, value->type, std::move(value->data));
  }
  return root;
}

}  // namespace winlayer::internal
