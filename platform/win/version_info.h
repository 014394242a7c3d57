// The Windows version a program sees (GetVersionEx). Programs written for
// several Windows families pick their way of reaching drivers by it; here the
// layer reports an NT 5 system (Windows XP), the family whose drivers are
// reached through device interfaces. Tests may pretend another family.
#pragma once

#include "platform/win/kernel/windef.h"

inline constexpr DWORD VER_PLATFORM_WIN32s = 0;
inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;  // Windows 95, 98, ME
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;       // NT 4, 2000, XP and later

struct OSVERSIONINFO {
  DWORD dwOSVersionInfoSize;  // must be sizeof(OSVERSIONINFO) on entry
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;  // VER_PLATFORM_*
  CHAR szCSDVersion[128];
};
using LPOSVERSIONINFO = OSVERSIONINFO*;
static_assert(sizeof(OSVERSIONINFO) == 148);

// FALSE with ERROR_INSUFFICIENT_BUFFER when dwOSVersionInfoSize is not the
// structure's size.
BOOL GetVersionEx(LPOSVERSIONINFO info);

namespace winlayer {

// The version GetVersionEx reports (platform, major, minor), for the whole
// process; returns the one it replaces.
struct WindowsVersion {
  DWORD platform = VER_PLATFORM_WIN32_NT;
  DWORD major = 5;
  DWORD minor = 1;
};
WindowsVersion SetWindowsVersion(WindowsVersion version);

// Pretends a version for its lifetime (tests of the other families' paths).
class ScopedWindowsVersion {
 public:
  explicit ScopedWindowsVersion(WindowsVersion version) : previous_(SetWindowsVersion(version)) {}
  ~ScopedWindowsVersion() { SetWindowsVersion(previous_); }
  ScopedWindowsVersion(const ScopedWindowsVersion&) = delete;
  ScopedWindowsVersion& operator=(const ScopedWindowsVersion&) = delete;

 private:
  WindowsVersion previous_;
};

}  // namespace winlayer
