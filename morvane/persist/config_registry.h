// Configuration values in the registry of the current user, under the
// program's key "SOFTWARE\Quorveld\ZevM2": a section's value in the subkey
// named after the section, a root value (no section) in the program key
// itself or, for a console camera, in its own subkey named by its serial
// number ("0042" for 42), so that each such camera keeps its own. Values are
// strings holding the same text a configuration file would.
//
// A read is found when the value exists; `remove` deletes it afterwards, so a
// record read from the registry consumes it. Failures are silent: a key that
// cannot be opened reads as missing, a value that cannot be set is not written.
#pragma once

#include <optional>
#include <string>

#include "morvane/persist/config_store.h"

namespace morvane {

inline constexpr char kProgramKey[] = "SOFTWARE\\Quorveld\\ZevM2";

class RegistryStore : public ConfigStore {
 public:
  // With `camera_serial` set, root values live in that camera's subkey.
  explicit RegistryStore(std::optional<int> camera_serial = std::nullopt);

  const char* FileName() const override { return nullptr; }
  bool Read(const char* section, const char* key, char* buffer, std::size_t size, bool remove) override;
  bool Write(const char* section, const char* key, const char* value) override;

  // The key path (below HKEY_CURRENT_USER) that holds `section`'s values.
  std::string KeyPath(const char* section) const;

 private:
  std::string root_path_;
};

}  // namespace morvane
