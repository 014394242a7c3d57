// The entry routine of Morvane: the registered message, the camera-companion
// arguments, the single-instance rule, then the application object's run.
// Returns the exit code: the application's, 0 when another copy runs (or is
// starting), -1 when an exception escaped (shown in a box "Exception").
#pragma once

int OwlMain(int argc, char* argv[]);
