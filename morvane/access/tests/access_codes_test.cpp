// The installation's lock code and factory password: defaults, the
// installation's own values, and damaged settings.
#include "morvane/access/access_codes.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/registry.h"

namespace {

using morvane::access::AccessValue;
using morvane::access::MatchesAccessValue;

// The size includes the closing zero, as REG_SZ data does. A failed ASSERT leaves only this
// helper, so the calling test runs on.
void Store(AccessValue which, DWORD type, const std::string& text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, morvane::access::kAccessKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                           &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(key, morvane::access::AccessValueName(which), 0, type,
                          reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>(text.size() + 1)),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// Needs a store where neither value is set yet, and leaves its own lock code behind, since nothing
// here deletes it.
TEST(AccessCodes, TheDefaultsHoldUntilTheInstallationSetsItsOwn) {
  EXPECT_TRUE(MatchesAccessValue(AccessValue::kLockCode, "4826150379"));
  EXPECT_TRUE(MatchesAccessValue(AccessValue::kFactoryPassword, "qz7m2k9w4t"));
  // Near misses: empty, last digit changed, a digit too many, other case, a trailing newline. An
  // entry must match exactly, with nothing trimmed or folded.
  for (const char* wrong : {"", "4826150378", "48261503790", "QZ7M2K9W4T", "qz7m2k9w4t\n"}) {
    EXPECT_FALSE(MatchesAccessValue(AccessValue::kLockCode, wrong)) << wrong;
    EXPECT_FALSE(MatchesAccessValue(AccessValue::kFactoryPassword, wrong)) << wrong;
  }
  // The values do not cross over.
  EXPECT_FALSE(MatchesAccessValue(AccessValue::kLockCode, "qz7m2k9w4t"));

  const std::string stored = morvane::access::MakeAccessSetting("0000012345");
  EXPECT_EQ(stored.find("0000012345"), std::string::npos);
  EXPECT_NE(stored, morvane::access::MakeAccessSetting("0000012345"));  // salted
  Store(AccessValue::kLockCode, REG_SZ, stored);
  EXPECT_TRUE(MatchesAccessValue(AccessValue::kLockCode, "0000012345"));
  // The installation's value replaces the default instead of standing beside it, while the other
  // value keeps its own default.
  EXPECT_FALSE(MatchesAccessValue(AccessValue::kLockCode, "4826150379"));
  EXPECT_TRUE(MatchesAccessValue(AccessValue::kFactoryPassword, "qz7m2k9w4t"));
}

TEST(AccessCodes, ADamagedSettingMatchesNothing) {
  const std::string good = morvane::access::MakeAccessSetting("abc");
  const std::string head = good.substr(0, good.rfind('$'));
  const std::string key = good.substr(good.rfind('$') + 1);
  // In order: no text, no separators, another scheme, a key one byte short, one byte long, not
  // hex, a count of 0 and one too big for 32 bits. The scheme has 13 characters, so searching from
  // 14 finds the second '$' and only the count is replaced.
  for (const std::string& damaged :
       {std::string(""), std::string("abc"), "sha1" + good.substr(good.find('$')), head + "$" + key.substr(2),
        head + "$" + key + "00", head + "$zz" + key.substr(2), "pbkdf2-sha256$0" + good.substr(good.find('$', 14)),
        "pbkdf2-sha256$99999999999" + good.substr(good.find('$', 14))}) {
    SCOPED_TRACE(damaged);
    Store(AccessValue::kFactoryPassword, REG_SZ, damaged);
    EXPECT_FALSE(MatchesAccessValue(AccessValue::kFactoryPassword, "abc"));
    EXPECT_FALSE(MatchesAccessValue(AccessValue::kFactoryPassword, "qz7m2k9w4t"));
  }
  // The same text is refused as REG_BINARY and accepted as REG_SZ below, so the type alone
  // decides.
  Store(AccessValue::kFactoryPassword, REG_BINARY, good);
  EXPECT_FALSE(MatchesAccessValue(AccessValue::kFactoryPassword, "abc"));
  Store(AccessValue::kFactoryPassword, REG_SZ, good);
  EXPECT_TRUE(MatchesAccessValue(AccessValue::kFactoryPassword, "abc"));
}

}  // namespace
