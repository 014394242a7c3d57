// DefWindowProc's handling of hit testing, non-client clicks and system
// commands (see nonclient.h).
#pragma once

#include "platform/win/message.h"

namespace winlayer::internal {

LRESULT DefaultNonClient(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace winlayer::internal
