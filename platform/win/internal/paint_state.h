// The update-region bookkeeping shared by the queue, showing and sizing.
#pragma once

#include "platform/win/internal/thread_queue.h"
#include "platform/win/internal/window_table.h"
#include "platform/win/message_hook.h"

namespace winlayer::internal {

// WM_PAINT for the first visible window of the thread with an update region
// that matches the filter. The region stays until the window validates it.
bool TakePaintMessage(ThreadQueue& queue, MSG& msg, const MessageFilter& filter);
bool HasPaintMessage(ThreadQueue& queue);

// Calls the procedure with WM_PAINT; when it returns without touching the
// update region, validates it, so an idle procedure is not asked again and
// again.
LRESULT DeliverPaint(HWND hwnd, MessageEvent event);

enum class Erase { kNo, kYes };

// With the user lock held: adds `area` (client coordinates, clipped to the
// client area) or the whole client area to the update region of a visible
// window.
void AddUpdateLocked(WindowObject& window, const RECT& area, Erase erase);
void InvalidateClientLocked(WindowObject& window, Erase erase);
// With the user lock held: drops the update region of the window and all its
// descendants (they are being hidden).
void ValidateTreeLocked(WindowObject& window);
// With the user lock held: invalidates the window and its visible descendants
// (they are being shown).
void InvalidateTreeLocked(WindowObject& window);

// With the user lock held: a child window about to leave `area` (its old
// rectangle, in its parent's client coordinates) uncovers it: the parent and
// the parent's other visible descendants there repaint it, erased first.
void InvalidateUncoveredLocked(const WindowObject& window, const RECT& area);

// With the user lock held: the client rectangle (0, 0, width, height).
RECT ClientRectLocked(const WindowObject& window);

}  // namespace winlayer::internal
