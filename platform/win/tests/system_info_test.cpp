/*
 * Checks that the memory figures agree with one another across the new and old calls, and that the
 * screen metrics follow the size last set. A screen size outlasts the call that sets it, so the
 * second test puts the headless default back.
 */
#include <gtest/gtest.h>

#include "platform/win/kernel/last_error.h"
#include "platform/win/memory.h"
#include "platform/win/system_info.h"

namespace {

TEST(SystemInfo, MemoryFiguresAreConsistent) {
  MEMORYSTATUSEX status{};
  EXPECT_FALSE(GlobalMemoryStatusEx(&status));  // dwLength not set
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  status.dwLength = sizeof status;
  ASSERT_TRUE(GlobalMemoryStatusEx(&status));
  // 16u << 20 is 16,777,216 bytes, so the total must exceed 16 MiB.
  EXPECT_GT(status.ullTotalPhys, 16u << 20);
  EXPECT_GT(status.ullAvailPhys, 0u);
  EXPECT_LE(status.ullAvailPhys, status.ullTotalPhys);
  EXPECT_LE(status.dwMemoryLoad, 100u);
  EXPECT_GE(status.ullTotalPageFile, status.ullTotalPhys);
  EXPECT_LT(status.ullAvailVirtual, status.ullTotalVirtual);

  MEMORYSTATUS old_form{};
  GlobalMemoryStatus(&old_form);
  EXPECT_EQ(old_form.dwLength, sizeof old_form);
  EXPECT_EQ(old_form.dwTotalPhys, status.ullTotalPhys);  // 64-bit: no wrap above 4 GiB
}

TEST(SystemInfo, ScreenIsTheHeadlessDefaultUntilAPresenterSetsIt) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
  winlayer::SetScreenSize(1920, 1080);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
  // Without this, a later test in the same process would still see 1920 by 1080.
  winlayer::SetScreenSize(winlayer::kHeadlessScreenWidth, winlayer::kHeadlessScreenHeight);
  EXPECT_EQ(GetSystemMetrics(99), 0);
}

}  // namespace
