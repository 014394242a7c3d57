// Which Windows family the program runs on, as the driver access chooses its
// way to the driver by it. The layer's GetVersionEx reports the configured
// version (winlayer::SetWindowsVersion; tests pretend each family).
#pragma once

namespace components::capture {

struct OsFamily {
  bool bWin95 = false;
  bool bWin98 = false;
  bool bWinME = false;
  bool bWinNT = false;
  bool bWin2000 = false;
  // The WDM driver family: 98, ME, 2000 and later.
  bool WDM() const { return bWin98 || bWinME || bWin2000; }
};

// No flag set when the version is of no listed family.
OsFamily DetectOsFamily();

}  // namespace components::capture
