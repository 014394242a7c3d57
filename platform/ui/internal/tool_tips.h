// The tool tips of the calling thread, put away together when something else
// takes the pointer (a menu opens).
#pragma once

namespace ui::internal {

// Hides every tool tip of the calling thread that is shown.
void PopToolTips();

}  // namespace ui::internal
