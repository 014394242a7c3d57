// One root key of the registry in memory, and its text file form.
//
// The file is line-based text, readable and diffable:
//
//   ; winlayer registry HKEY_CURRENT_USER
//   [SOFTWARE\Quorveld\ZevM2]
//   "Demo"=dword:00000001
//   "Config"=sz:"/home/me/zevm2.cfg\x00"
//   "Blob"=hex(3):01,ff
//
// A key line names the key's full path; in a name, bytes below 0x20, from 0x7F
// up, '%', '\\' and ']' are written %HH. A value line has the quoted name (""
// is the default value), then the type and the data: dword (type 4, four
// bytes, as hex), sz (type 1, the bytes as stored, NUL included, quoted with
// \\, \" and \xHH) or hex(type) for anything else, the type in decimal. Value
// lines before the first key line belong to the root itself. Keys are written
// depth first with their subkeys sorted, values in the order they were made.
// Keys nest at most kMaxKeyDepth deep (as on Windows): every line of the file
// repeats its key's whole path, so a deeper tree would make a file that grows
// with the square of the depth.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/kernel/windef.h"

namespace winlayer::internal {

struct RegistryValue {
  std::string name;
  DWORD type;
  std::string data;  // the bytes as set
};

inline constexpr std::size_t kMaxKeyDepth = 512;

class RegistryKey {
 public:
  explicit RegistryKey(std::string name) : name_(std::move(name)) {}
  // Takes the tree down without recursing, however deep it is.
  ~RegistryKey();
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  const std::string& name() const { return name_; }

  // Subkeys match without regard to case.
  RegistryKey* FindSubkey(std::string_view name);
  RegistryKey& AddSubkey(std::string_view name);  // the existing one when present
  bool RemoveSubkey(std::string_view name);
  // Subkeys sorted without regard to case, as enumeration lists them.
  std::vector<const RegistryKey*> Subkeys() const;
  bool HasSubkeys() const { return !subkeys_.empty(); }

  RegistryValue* FindValue(std::string_view name);
  void SetValue(std::string_view name, DWORD type, std::string data);
  bool RemoveValue(std::string_view name);
  const std::vector<RegistryValue>& values() const { return values_; }

 private:
  std::string name_;
  std::vector<RegistryValue> values_;
  std::map<std::string, std::unique_ptr<RegistryKey>> subkeys_;  // by folded name
};

// The key at `path` below `root` (components matched without regard to case),
// or null.
RegistryKey* FindKey(RegistryKey& root, const std::vector<std::string>& path);

std::string FormatRegistryText(const RegistryKey& root, std::string_view root_name);
// Null for text that is not a registry file of this form.
std::unique_ptr<RegistryKey> ParseRegistryText(std::string_view text);

}  // namespace winlayer::internal
