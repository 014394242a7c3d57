#include "morvane/persist/config_ini_store.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/win/ini_profile.h"
#include "platform/win/kernel/last_error.h"

namespace morvane {
namespace {

// Puts `value` into the buffer when it is not empty; the buffer keeps its own
// text otherwise. Returns whether the buffer holds a text.
bool Overlay(std::string_view value, char* buffer, std::size_t size) {
  buffer[size - 1] = '\0';
  if (!value.empty()) {
    const std::size_t length = std::min(value.size(), size - 1);
    std::memcpy(buffer, value.data(), length);
    buffer[length] = '\0';
  }
  return buffer[0] != '\0';
}

}  // namespace

bool IniTextStore::Read(const char* section, const char* key, char* buffer, std::size_t size, bool) {
  if (!buffer || size == 0) return false;
  if (!section || !key) {
    buffer[size - 1] = '\0';
    return false;
  }
  const std::optional<std::string_view> value = document_.Find(section, key);
  return Overlay(value.value_or(std::string_view()), buffer, size);
}

bool IniTextStore::Write(const char* section, const char* key, const char* value) {
  if (!section || !key || !StorableValue(value)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  document_.Set(section, key, value);
  return true;
}

bool ProfileFileStore::Read(const char* section, const char* key, char* buffer, std::size_t size, bool) {
  if (!buffer || size == 0) return false;
  if (!section || !key) {
    buffer[size - 1] = '\0';
    return false;
  }
  // Read with an empty default, so that a value present but empty, like a
  // missing one, leaves the caller's text alone.
  std::vector<char> value(size);
  GetPrivateProfileString(section, key, "", value.data(), static_cast<DWORD>(size), file_name_.c_str());
  return Overlay(value.data(), buffer, size);
}

bool ProfileFileStore::Write(const char* section, const char* key, const char* value) {
  if (!section || !key || !StorableValue(value)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return WritePrivateProfileString(section, key, value, file_name_.c_str()) != FALSE;
}

}  // namespace morvane
