/*
 * Sorts the version GetVersionEx reports into at most one family flag; a failed call or another
 * platform leaves them all false.
 */
#include "components/capture/driver/os_family.h"

#include "platform/win/version_info.h"

namespace components::capture {

OsFamily DetectOsFamily() {
  OsFamily family;
  OSVERSIONINFO version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionEx(&version)) return family;
  if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
    // Minor version 90 gives ME, 10 gives 98 and 0 gives 95; the major version is not consulted.
    if (version.dwMinorVersion > 10) {
      family.bWinME = true;
    } else if (version.dwMinorVersion >= 1) {
      family.bWin98 = true;
    } else {
      family.bWin95 = true;
    }
  } else if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
    if (version.dwMajorVersion >= 5) {
      family.bWin2000 = true;
    } else {
      family.bWinNT = true;
    }
  }
  return family;
}

}  // namespace components::capture
