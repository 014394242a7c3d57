// The two access values of the installation: the lock code (10 decimal
// digits), which switches the configuration lock, and the factory password
// (10 lower-case letters and digits), which adds or removes the factory menu.
//
// Each is a REG_SZ value under HKEY_LOCAL_MACHINE\SOFTWARE\Quorveld\ZevM2
// ("LockCode", "FactoryPassword") that holds the value's salted hash, never
// the value itself:
//
//   pbkdf2-sha256$<iterations>$<salt, hex>$<derived key, 32 bytes, hex>
//
// A missing value falls back to the program's default (kept here as such a
// hash too); a value that is not in that form matches no entry, so a damaged
// setting locks the feature out instead of reopening the default.
//
//   if (morvane::access::MatchesAccessValue(morvane::access::AccessValue::kLockCode, entry)) ...
//   std::string stored = morvane::access::MakeAccessSetting("0123456789");   // for an installer
#pragma once

#include <string>
#include <string_view>

namespace morvane::access {

enum class AccessValue { kLockCode, kFactoryPassword };

// The registry key and value names.
inline constexpr const char* kAccessKey = "SOFTWARE\\Quorveld\\ZevM2";
const char* AccessValueName(AccessValue which);

// Whether `entry` is the installation's value.
bool MatchesAccessValue(AccessValue which, std::string_view entry);

// The stored form of `value` with a fresh random salt; empty when no random
// salt could be had.
std::string MakeAccessSetting(std::string_view value);

}  // namespace morvane::access
