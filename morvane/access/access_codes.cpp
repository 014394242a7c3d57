/*
 * Checks a typed entry against a salted PBKDF2 hash and makes such hashes for storing. A check
 * fetches the stored text, splits it into scheme, iteration count, salt and key, derives a key
 * from the entry with that count and salt, and compares the two keys. A text that does not parse,
 * or a derivation that fails, matches nothing. The setting is fetched anew for each check, so a
 * changed one counts from the next check on.
 */
#include "morvane/access/access_codes.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/registry.h"

namespace morvane::access {
namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
// Used for new settings only; a check takes the count from the stored text, so changing this
// leaves existing settings valid.
constexpr int kIterations = 100000;
constexpr std::size_t kSaltBytes = 16;
// Parse demands exactly this length, so another value would make it refuse the settings already
// stored and the defaults below.
constexpr std::size_t kKeyBytes = 32;
// Bounds on what a stored setting may ask for, so a damaged one cannot stall
// the password entry.
constexpr unsigned kMaxIterations = 10000000;
constexpr std::size_t kMaxSaltBytes = 64;

// The defaults: lock code and factory password of a fresh installation, as
// their stored forms.
constexpr const char* kDefaultLockCode =
    "pbkdf2-sha256$100000$f4e3bd864b711a57c14ccf2291cb2c2c$"
    "5310c7ea4b545e4fe34e7becdd39a685d7760cca01ee68e0ae72ca9f141be9b5";
constexpr const char* kDefaultFactoryPassword =
    "pbkdf2-sha256$100000$9131f9870ddabbce9d725e6a58290705$"
    "ae6ec82bdeba6d486015277896124ec6709e9c39fe68895356ec07d11aef0277";

// Filled by Parse, which leaves key exactly kKeyBytes long; the comparison in MatchesAccessValue
// relies on that length.
struct Setting {
  unsigned iterations = 0;
  std::vector<unsigned char> salt;
  std::vector<unsigned char> key;
};

// Empty text gives an empty vector, not a failure, so Parse tests for an empty salt itself.
std::optional<std::vector<unsigned char>> FromHex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<unsigned char> bytes(text.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char* first = text.data() + 2 * i;
    const auto [end, error] = std::from_chars(first, first + 2, bytes[i], 16);
    // The end test catches a pair that is only half hex: "4g" reads as 4 without an error but
    // stops one character early.
    if (error != std::errc() || end != first + 2) return std::nullopt;
  }
  return bytes;
}

std::string ToHex(const unsigned char* bytes, std::size_t count) {
  std::string text;
  char pair[3];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
    text += pair;
  }
  return text;
}

// Only the first three '$' split; a further one stays in the key part, where FromHex refuses it.
std::optional<Setting> Parse(std::string_view text) {
  std::string_view parts[4];
  for (int i = 0; i < 3; ++i) {
    const std::size_t at = text.find('$');
    if (at == std::string_view::npos) return std::nullopt;
    parts[i] = text.substr(0, at);
    text.remove_prefix(at + 1);
  }
  parts[3] = text;
  if (parts[0] != kScheme) return std::nullopt;
  Setting setting;
  const auto [end, error] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), setting.iterations);
  if (error != std::errc() || end != parts[1].data() + parts[1].size()) return std::nullopt;
  if (setting.iterations == 0 || setting.iterations > kMaxIterations) return std::nullopt;
  std::optional<std::vector<unsigned char>> salt = FromHex(parts[2]);
  std::optional<std::vector<unsigned char>> key = FromHex(parts[3]);
  if (!salt || salt->empty() || salt->size() > kMaxSaltBytes || !key || key->size() != kKeyBytes) return std::nullopt;
  setting.salt = std::move(*salt);
  setting.key = std::move(*key);
  return setting;
}

bool Derive(std::string_view value, const std::vector<unsigned char>& salt, unsigned iterations, unsigned char* key) {
  return PKCS5_PBKDF2_HMAC(value.data(), static_cast<int>(value.size()), salt.data(), static_cast<int>(salt.size()),
                           static_cast<int>(iterations), EVP_sha256(), static_cast<int>(kKeyBytes), key) == 1;
}

// The stored form: the registry's value, or the default when there is none.
std::string StoredSetting(AccessValue which) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kAccessKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    char text[512] = "";
    // One byte is held back because registry data need not end in a zero; the buffer starts
    // zeroed, so a value stored without one still ends.
    DWORD size = sizeof text - 1, type = 0;
    const LONG read =
        RegQueryValueEx(key, AccessValueName(which), nullptr, &type, reinterpret_cast<LPBYTE>(text), &size);
    RegCloseKey(key);
    if (read == ERROR_SUCCESS) {
      text[sizeof text - 1] = '\0';
      // Any other type counts as a damaged setting, not as a missing one.
      return type == REG_SZ ? std::string(text) : std::string();
    }
  }
  return which == AccessValue::kLockCode ? kDefaultLockCode : kDefaultFactoryPassword;
}

}  // namespace

const char* AccessValueName(AccessValue which) {
  return which == AccessValue::kLockCode ? "LockCode" : "FactoryPassword";
}

bool MatchesAccessValue(AccessValue which, std::string_view entry) {
  const std::optional<Setting> setting = Parse(StoredSetting(which));
  if (!setting) return false;
  unsigned char key[kKeyBytes];
  if (!Derive(entry, setting->salt, setting->iterations, key)) return false;
  // The time taken does not depend on where the keys first differ.
  return CRYPTO_memcmp(key, setting->key.data(), kKeyBytes) == 0;
}

// Also empty when the derivation fails. The caller has to test for that before storing, as an
// empty setting matches no entry.
std::string MakeAccessSetting(std::string_view value) {
  std::vector<unsigned char> salt(kSaltBytes);
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return {};
  unsigned char key[kKeyBytes];
  if (!Derive(value, salt, kIterations, key)) return {};
  return std::string(kScheme) + "$" + std::to_string(kIterations) + "$" + ToHex(salt.data(), salt.size()) + "$" +
         ToHex(key, kKeyBytes);
}

}  // namespace morvane::access
