/*
 * Changes the main window's menu bar in place and redraws it, keeping no state of its own between
 * calls.
 */
#include "morvane/capture/sequence_menu.h"

#include "morvane/config/config.h"
#include "morvane/records/messages.h"
#include "platform/owl/window.h"
#include "platform/ui/menu.h"

namespace morvane::capture {
namespace {

HMENU MenuOf(TWindow* main) { return main && main->GetHandle() ? main->GetMenu() : nullptr; }

// Goes by position because popups on the bar have no command id; a failed count of -1 skips the
// loop.
void EnableBar(HMENU menu, UINT enable) {
  const int items = GetMenuItemCount(menu);
  for (int i = 0; i < items; ++i) EnableMenuItem(menu, static_cast<UINT>(i), MF_BYPOSITION | enable);
}

}  // namespace

void LockMenu(TWindow* main) {
  const HMENU menu = MenuOf(main);
  if (!menu) return;
  EnableBar(menu, MF_DISABLED | MF_GRAYED);
  // Must follow the sweep, which greys Start/Stop too.
  EnableMenuItem(menu, morvane::CM_RUNSTOP, MF_BYCOMMAND | MF_ENABLED);
  main->DrawMenuBar();
}

void UnlockMenu(TWindow* main) {
  const HMENU menu = MenuOf(main);
  if (!menu) return;
  EnableBar(menu, MF_ENABLED);
  main->DrawMenuBar();
}

void SetRunStopText(TConfig* config, UINT text) {
  TWindow* main = config->GetWindow();
  const HMENU menu = MenuOf(main);
  if (!menu) return;
  char buffer[64] = {};
  if (config->LoadStringA(text, buffer, sizeof buffer)[0] != '\0') {
    // The first id finds the item, the second becomes its new id, so later lookups by command
    // still work.
    ModifyMenu(menu, morvane::CM_RUNSTOP, MF_BYCOMMAND | MF_STRING, morvane::CM_RUNSTOP, buffer);
  }
  main->DrawMenuBar();
}

}  // namespace morvane::capture
