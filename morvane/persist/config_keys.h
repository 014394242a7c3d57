// Typed reads and writes of single configuration values on a store, in the
// text forms of config_text.h. The configuration object's GetKey and WriteKey
// members are these on the file (or registry) they name.
//
// Every typed read starts from an empty text and removes what it read from
// the registry (a registry read consumes the value); a missing or empty value
// leaves the caller's variable unchanged and returns false. Text reads
// (`GetKey` with a buffer) take the buffer's current text as the default.
//
//   morvane::GetKey(store, "Camera", "Resolution", camera.Resolution);
//   morvane::WriteKey(store, "Camera", "Resolution", camera.Resolution);
#pragma once

#include <cstddef>
#include <cstdint>

#include "morvane/persist/config_store.h"
#include "morvane/lib/dblgeom.h"
#include "platform/win/kernel/windef.h"

namespace morvane {

// Core read: the store's own rules (config_store.h).
bool GetKey(ConfigStore& store, const char* section, const char* key, char* buffer, std::size_t size, bool remove);
bool GetKey(ConfigStore& store, const char* section, const char* key, double& value);         // 31 characters
bool GetKey(ConfigStore& store, const char* section, const char* key, std::int32_t& value);   // via double
bool GetKey(ConfigStore& store, const char* section, const char* key, std::uint16_t& value);  // via int
bool GetKey(ConfigStore& store, const char* section, const char* key, bool& value);           // non-zero int
bool GetKey(ConfigStore& store, const char* section, const char* key, std::int32_t& first, std::int32_t& second);
bool GetKey(ConfigStore& store, const char* section, const char* key, bool& first, bool& second);
bool GetKey(ConfigStore& store, const char* section, const char* key, POINT& value);
bool GetKey(ConfigStore& store, const char* section, const char* key, tagDBLPOINT& value);             // 31 characters
bool GetKey(ConfigStore& store, const char* section, const char* key, std::int32_t* list, int count);  // 63

bool WriteKey(ConfigStore& store, const char* section, const char* key, const char* value);
bool WriteKey(ConfigStore& store, const char* section, const char* key, std::int32_t value);
bool WriteKey(ConfigStore& store, const char* section, const char* key, bool value);
bool WriteKey(ConfigStore& store, const char* section, const char* key, double value);
bool WriteKey(ConfigStore& store, const char* section, const char* key, std::int32_t first, std::int32_t second);
bool WriteKey(ConfigStore& store, const char* section, const char* key, bool first, bool second);
bool WriteKey(ConfigStore& store, const char* section, const char* key, POINT value);
bool WriteKey(ConfigStore& store, const char* section, const char* key, const tagDBLPOINT& value);
bool WriteKey(ConfigStore& store, const char* section, const char* key, const std::int32_t* list, int count);

}  // namespace morvane
