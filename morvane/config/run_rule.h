// Start/Stop: the one rule of whether a run may start or be stopped now. The
// main menu's "S&tart!" item, the outside M2 client's commands and the run's
// own start all read it, so that what the menu offers, what the client is
// answered and what the run does cannot disagree.
#pragma once

class TConfig;

namespace morvane {

// Start/Stop may act: the table does not move, the motors are not starting,
// the frame grabber is known, neither live video nor real time is on, the
// capture has a video input and the motor controller reports no error.
bool RunCommandReady(const TConfig& config, bool videoInput);
// A run may start: ready, no run goes, and no start promised to an outside
// client waits to begin (`promised`: the start asked is that one).
bool StartAllowed(const TConfig& config, bool videoInput, bool promised = false);
// A run may be stopped: ready and an automatic run goes (a manual run stops
// itself).
bool StopAllowed(const TConfig& config, bool videoInput);
// A run goes, or a start promised to an outside client waits to begin: what
// the client reads as running.
bool RunGoing(const TConfig& config);
// The motors start or the table moves: a promised start waits for them.
bool MotorsBusy(const TConfig& config);

}  // namespace morvane
