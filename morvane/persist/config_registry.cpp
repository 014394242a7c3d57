/*
 * Keeps configuration text in the registry below HKEY_CURRENT_USER. The constructor fixes the path
 * for root values once, while KeyPath builds a section's path without the camera serial, so
 * cameras share the sections but not the root values. Read and Write open the key afresh on each
 * call through the scope-bound OpenKey, so no handle outlives a call.
 */
#include "morvane/persist/config_registry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/registry.h"

namespace morvane {
namespace {

// Closes a registry key when it goes out of scope.
class OpenKey {
 public:
  OpenKey() = default;
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  ~OpenKey() {
    if (key_) RegCloseKey(key_);
  }
  PHKEY out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

RegistryStore::RegistryStore(std::optional<int> camera_serial) : root_path_(kProgramKey) {
  if (camera_serial) {
    char serial[16];
    // The precision pads to at least four digits and never cuts: 7 gives "0007", 12345 stays
    // "12345".
    std::snprintf(serial, sizeof serial, "%.4d", *camera_serial);
    root_path_ = root_path_ + "\\" + serial;
  }
}

std::string RegistryStore::KeyPath(const char* section) const {
  if (!section) return root_path_;
  return std::string(kProgramKey) + "\\" + section;
}

bool RegistryStore::Read(const char* section, const char* key, char* buffer, std::size_t size, bool remove) {
  if (!buffer || size == 0) return false;
  // Set before the first exit below, so the caller's default text is terminated even when the key
  // cannot be opened.
  buffer[size - 1] = '\0';
  OpenKey open;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, KeyPath(section).c_str(), 0, KEY_ALL_ACCESS, open.out()) != ERROR_SUCCESS) {
    return false;
  }
  DWORD type = REG_NONE;
  DWORD length = 0;
  const bool found = RegQueryValueEx(open.get(), key, nullptr, &type, nullptr, &length) == ERROR_SUCCESS;
  if (found) {
    // One zero byte more than the value, so text stored without its NUL still ends inside the
    // vector.
    std::vector<BYTE> data(length + 1, 0);
    if (RegQueryValueEx(open.get(), key, nullptr, &type, data.data(), &length) == ERROR_SUCCESS) {
      // A string that is empty leaves the caller's text as it is, like a missing one.
      const char* text = reinterpret_cast<const char*>(data.data());
      // Leaves room for the NUL: with size 4, a stored "abcdef" puts "abc" into the buffer.
      const std::size_t text_length = std::min(strnlen(text, length), size - 1);
      if (text_length > 0) {
        std::memcpy(buffer, text, text_length);
        buffer[text_length] = '\0';
      }
    }
  }
  // Comes last because both queries need the value; its result does not change what is returned.
  if (remove) RegDeleteValue(open.get(), key);
  return found;
}

bool RegistryStore::Write(const char* section, const char* key, const char* value) {
  if (!key || !StorableValue(value)) return false;
  {
    OpenKey program;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kProgramKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                       program.out(), nullptr) != ERROR_SUCCESS) {
      return false;
    }
  }
  OpenKey target;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, KeyPath(section).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                     nullptr, target.out(), nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // Stored with the terminating NUL.
  const DWORD length = static_cast<DWORD>(std::strlen(value) + 1);
  return RegSetValueEx(target.get(), key, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), length) == ERROR_SUCCESS;
}

}  // namespace morvane
