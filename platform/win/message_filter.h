// The thread's message filter: what a modal loop of the layer (a menu's) hands
// to the program before it acts on a message itself, as the system's loops
// call the message-filter hooks. A class library installs one to see those
// messages in its application's own message processing.
//
//   winlayer::SetMessageFilter([&app](MSG& msg, int) { return app.ProcessAppMsg(msg); });
//   if (!CallMsgFilter(&msg, MSGF_MENU)) DispatchMessage(&msg);
#pragma once

#include <functional>

#include "platform/win/message.h"

// The loop that hands the message over (CallMsgFilter's code).
inline constexpr int MSGF_DIALOGBOX = 0;
inline constexpr int MSGF_MENU = 2;

// TRUE when the thread's filter dealt with the message: the loop then does
// not go on with it. FALSE without a filter.
BOOL CallMsgFilter(LPMSG msg, int code);

namespace winlayer {

// True when it dealt with the message.
using MessageFilterProc = std::function<bool(MSG& msg, int code)>;

// Installs the calling thread's filter (an empty one removes it) and returns
// the one it replaces.
MessageFilterProc SetMessageFilter(MessageFilterProc filter);

}  // namespace winlayer
