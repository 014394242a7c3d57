/*
 * Turns the raw inputs of a start (arguments, the windows and mutex of other copies, the saved
 * placement text) into plain results, and composes the caption. The functions share no state and
 * do not call one another. Only ClaimSingleInstance acts on the system: it may bring another
 * copy's window forward, and it opens or creates the named mutex.
 */
#include "morvane/shell/start_rules.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "morvane/driver/board_names.h"
#include "morvane/shell/main_frame.h"
#include "platform/win/activation.h"
#include "platform/win/mutex.h"
#include "platform/win/string_compare.h"
#include "platform/win/string_resource.h"
#include "platform/win/window.h"
#include "platform/win/window_position.h"
#include "platform/win/window_state.h"

namespace morvane::shell {

CompanionChoice ParseCompanion(int argc, char* argv[]) {
  CompanionChoice choice;
  if (argc < 2 || !argv[1] || lstrcmpi(argv[1], "/HeliVex") != 0) return choice;
  choice.companion = true;
  if (argc >= 3 && argv[2] && argv[2][0] != '\0') {
    const long value = std::strtol(argv[2] + 1, nullptr, 10);
    // Where long is wider than 32 bits the cast alone could wrap; clamped, "#3000000000" gives
    // 2147483647.
    choice.serial = static_cast<std::int32_t>(
        std::clamp<long>(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  }
  return choice;
}

bool ClaimSingleInstance(HANDLE& mutex) {
  mutex = nullptr;
  if (FindWindow(kStartupClassName, nullptr)) return false;
  if (HWND frame = FindWindow(kFrameClassName, nullptr)) {
    HWND popup = GetLastActivePopup(frame);
    if (!popup) popup = frame;
    BringWindowToTop(popup);
    if (IsIconic(popup)) ShowWindow(popup, SW_RESTORE);
    ShowWindow(popup, SW_SHOWNORMAL);
    return false;
  }
  if (HANDLE running = OpenMutex(MUTEX_ALL_ACCESS, FALSE, kInstanceMutexName)) {
    CloseHandle(running);
    return false;
  }
  // Nothing here waits on the mutex: its existence is the mark, and it lasts only while a handle
  // to it stays open.
  mutex = CreateMutex(nullptr, FALSE, kInstanceMutexName);
  return true;
}

Placement ParsePlacement(const char* text, Placement defaults) {
  Placement placement = defaults;
  int values[5] = {defaults.state, defaults.x, defaults.y, defaults.width, defaults.height};
  // sscanf stops at the first item that does not match, so "2,10" sets state and x and leaves the
  // defaults in the other three.
  std::sscanf(text ? text : "", "%d,%d,%d,%d,%d", &values[0], &values[1], &values[2], &values[3], &values[4]);
  placement.state = values[0];
  placement.x = values[1];
  placement.y = values[2];
  placement.width = values[3];
  placement.height = values[4];
  // One bad size replaces both: 800 x 0 also becomes 600 x 400.
  if (placement.width <= 0 || placement.height <= 0) {
    placement.width = 600;
    placement.height = 400;
  }
  return placement;
}

std::string ComposeCaption(const CaptionParts& parts) {
  char name[16] = "";
  LoadString(nullptr, morvane::driver::BoardNameId(parts.board_model), name, sizeof name);
  std::string model = name;
  if (parts.digital_camera || parts.four_camera) {
    model += "-";
    if (parts.digital_camera) model += "D";
    if (parts.four_camera) model += "4";
  }
  char head[96];
  // The demo setting wins over companion mode, so a demo caption shows no serial number.
  if (parts.demo != 0) {
    std::snprintf(head, sizeof head, "%s Demo", model.c_str());
  } else if (parts.companion) {
    std::snprintf(head, sizeof head, "%s Camera serial # %i", model.c_str(), static_cast<int>(parts.serial));
  } else {
    std::snprintf(head, sizeof head, "%s", model.c_str());
  }
  std::string caption = head;
  caption += "    ";
  caption += parts.version;
  caption += "    ";
  caption += parts.copyright;
  caption += " - ";
  caption += parts.config_file.substr(0, 63);
  return caption;
}

}  // namespace morvane::shell
