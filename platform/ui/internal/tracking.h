// The loop that follows a mouse press on a control (scroll bars, track bars,
// up-down arrows): the mouse is captured, pointer moves and a repeat timer
// are handed to the control, everything else is dispatched as usual, until
// the left button goes up.
#pragma once

#include <functional>

#include "platform/win/message.h"

namespace ui::internal {

// The left button is no longer down and nothing of the pointer is left in the
// queue: a press that came without its release (sent by a program) has no
// drag to follow.
bool ButtonReleasedAlready();

bool IsPointerMove(UINT message);
bool IsButtonUp(UINT message);  // the left button, client or non-client

// Follows the press: `move` gets each pointer position (screen coordinates),
// `repeat` (when given) runs after kFirstRepeatMs and then every `repeat_ms`
// while the button is held. Returns false when `capture` was destroyed
// meanwhile.
inline constexpr unsigned kFirstRepeatMs = 400;
bool FollowPress(HWND capture, const std::function<void(POINT screen)>& move, const std::function<void()>& repeat,
                 unsigned repeat_ms);

}  // namespace ui::internal
