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
// A key line names the key's full path; bytes below 0x20, from 0x7F up, '%'
// and ']' are written %HH. A value line has the quoted name ("" is the default
// value), then the type and the data: dword (type 4, four bytes, as hex), sz
// (type 1, the bytes as stored, NUL included, quoted with \\, \" and \xHH) or
// hex(type) for anything else. Keys are written depth first with their
// subkeys sorted, values in the order they were made.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/windef.h"

namespace winlayer::internal {

struct RegistryValue {
  std::string name;
  DWORD type;
  std::string data;  // the bytes as set
};

class RegistryKey {
 public:
  explicit RegistryKey(std::string name) : name_(std::move(name)) {}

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
