// The pictures of the beam views' four cursors, "ZCURSOR_PAN",
// "ZCURSOR_ROTATE", "ZCURSOR_TILT" and "ZCURSOR_ROTATETILT", which a Windows
// program carries as its resources: registered as the program's own cursors
// unless the program has registered pictures of these names itself.
#pragma once

namespace components::display {

void RegisterBeamCursors();

}  // namespace components::display
