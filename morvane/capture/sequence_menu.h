// The main window's menu while the gain generation or the baseline
// calibration runs: every item of the menu bar greyed but Start/Stop, which
// is the user's only way to end the sequence, and its text while the
// calibration runs. Without a main window or a menu nothing happens.
//
//   morvane::capture::LockMenu(config->GetWindow());
//   ... the sequence ...
//   morvane::capture::UnlockMenu(config->GetWindow());
#pragma once

#include "platform/win/kernel/windef.h"

class TConfig;
class TWindow;

namespace morvane::capture {

void LockMenu(TWindow* main);
// Enables every item of the menu bar again and redraws it.
void UnlockMenu(TWindow* main);
// The Start/Stop item takes string resource `text` of the program and the
// menu bar is redrawn; an item whose text cannot be had keeps its own.
void SetRunStopText(TConfig* config, UINT text);

}  // namespace morvane::capture
