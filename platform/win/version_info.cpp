/*
 * Answers GetVersionEx from one process-wide version behind a mutex, which SetWindowsVersion can
 * swap for another.
 */
#include "platform/win/version_info.h"

#include <cstdio>
#include <mutex>

#include "platform/win/kernel/last_error.h"

namespace {

std::mutex version_mutex;
winlayer::WindowsVersion reported;  // under version_mutex

}  // namespace

namespace winlayer {

// The swap happens under a single lock, so the value returned is exactly the one replaced and can
// be passed back to restore it.
WindowsVersion SetWindowsVersion(WindowsVersion version) {
  std::lock_guard lock(version_mutex);
  const WindowsVersion previous = reported;
  reported = version;
  return previous;
}

}  // namespace winlayer

BOOL GetVersionEx(LPOSVERSIONINFO info) {
  // The caller fills in the size before the call; on a mismatch nothing in the structure is
  // written.
  if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFO)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  winlayer::WindowsVersion version;
  {
    // Copied whole under the lock, so platform, major and minor come from the same setting.
    std::lock_guard lock(version_mutex);
    version = reported;
  }
  info->dwMajorVersion = version.major;
  info->dwMinorVersion = version.minor;
  // The build number of the release the version names, as that system reports it.
  info->dwBuildNumber =
      version.platform == VER_PLATFORM_WIN32_NT && version.major == 5 && version.minor == 1 ? 2600 : 0;
  info->dwPlatformId = version.platform;
  std::snprintf(info->szCSDVersion, sizeof info->szCSDVersion, "%s", "");
  return TRUE;
}
