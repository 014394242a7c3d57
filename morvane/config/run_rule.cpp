/*
 * Answers whether a run may start or stop from the configuration's current state and the outside
 * client's StartPromised flag. StartAllowed and StopAllowed both build on RunCommandReady, which
 * needs MotorsBusy to be false.
 */
#include "morvane/config/run_rule.h"

#include "morvane/config/config.h"
#include "morvane/records/outside_client.h"

namespace morvane {

bool MotorsBusy(const TConfig& config) { return config.GetWaitMove() || config.GetInitMotor(); }

bool RunCommandReady(const TConfig& config, bool videoInput) {
  const M2Struct m2 = config.GetM2();
  M2ToolbarServices* bar = config.GetM2Toolbar();
  // Without a toolbar there is no device error to hold the command back.
  return !MotorsBusy(config) && config.GetFrameGrabberModel() != 0 && !m2.LiveVideo && !m2.RealTime && videoInput &&
         !(bar && bar->GetDeviceError());
}

bool StartAllowed(const TConfig& config, bool videoInput, bool promised) {
  // StartPromised would otherwise block the very start that was promised.
  return RunCommandReady(config, videoInput) && !config.GetRunning() && (promised || !OutsideClient().StartPromised);
}

bool StopAllowed(const TConfig& config, bool videoInput) {
  return RunCommandReady(config, videoInput) && config.GetRunning() && config.GetM2().M2Mode != m2_mode::kManual;
}

bool RunGoing(const TConfig& config) { return config.GetRunning() || OutsideClient().StartPromised; }

}  // namespace morvane
