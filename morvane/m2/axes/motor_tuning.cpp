/*
 * Replaces tuning members with numbers from the registry. A member keeps its value when the key
 * cannot be opened or its name yields no number.
 */
#include "morvane/m2/axes/motor_tuning.h"

#include "morvane/m2/motor/controller_choice.h"
#include "morvane/persist/config_registry.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/registry.h"

namespace morvane::m2 {

void ReadTuning(std::initializer_list<TuningInt> ints, std::initializer_list<TuningDouble> doubles) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kProgramKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  for (const TuningInt& value : ints) {
    if (const std::optional<std::uint32_t> number = ReadNumber(key, value.name)) {
      *value.member = static_cast<std::int32_t>(*number);
    }
  }
  for (const TuningDouble& value : doubles) {
    // The stored 32 bits are read as signed before they become a double: 0xFFFFFFFF gives -1.0,
    // not 4294967295.0.
    if (const std::optional<std::uint32_t> number = ReadNumber(key, value.name)) {
      *value.member = static_cast<std::int32_t>(*number);
    }
  }
  RegCloseKey(key);
}

}  // namespace morvane::m2
