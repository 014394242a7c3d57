/*
 * Keeps a handler's answers; a null text is stored as an empty answer.
 */
#include "platform/owl/command_enabler.h"

void TCommandEnabler::Enable(bool enable) {
  Enabled = enable;
  SetHandled();
}

void TCommandEnabler::SetText(LPCSTR text) {
  Text = text ? text : "";
  SetHandled();
}

void TCommandEnabler::SetCheck(int check) {
  Check = check;
  SetHandled();
}
