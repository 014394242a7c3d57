/*
 * Checks the reported Windows version, 5.1 build 2600 by default, and that an override holds only
 * within its scope.
 */
#include "platform/win/version_info.h"

#include <gtest/gtest.h>

#include "platform/win/kernel/last_error.h"

namespace {

TEST(VersionInfo, ReportsAnNt5SystemUnlessATestPretendsAnother) {
  OSVERSIONINFO info{};
  EXPECT_FALSE(GetVersionEx(&info));  // the size must be set
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionEx(&info));
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_EQ(info.dwMajorVersion, 5u);
  EXPECT_EQ(info.dwMinorVersion, 1u);
  EXPECT_EQ(info.dwBuildNumber, 2600u);
  {
    // Ends at the closing brace, after which the same structure, its size still set, must read 5
    // again.
    winlayer::ScopedWindowsVersion nt4({VER_PLATFORM_WIN32_NT, 4, 0});
    ASSERT_TRUE(GetVersionEx(&info));
    EXPECT_EQ(info.dwMajorVersion, 4u);
  }
  ASSERT_TRUE(GetVersionEx(&info));
  EXPECT_EQ(info.dwMajorVersion, 5u);
}

}  // namespace
