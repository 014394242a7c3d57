// What the run modes share at a run's start and end: whose Start/Stop it is,
// the settings a run measures with, the menu's run items, and the real-time
// runs' start and end, the statistics of a series.
#include "morvane/compute/compute.h"
#include "morvane/config/config.h"
#include "morvane/config/run_rule.h"
#include "morvane/m2/runs/run_mode.h"
#include "morvane/records/messages.h"
#include "morvane/records/outside_client.h"
#include "platform/owl/window.h"
#include "platform/ui/menu.h"

// The call names TMode::CmRunStop outright because a virtual call would go back into the run
// mode's override, and an override that asks this first would then call itself without end.
bool TMode::OwnRunCommand(UINT id) {
  if (inSequence) {
    TMode::CmRunStop(id);
    return false;
  }
  return id == morvane::CM_RUNSTOP;
}

bool TMode::MayBeginRun() {
  morvane::OutsideClientState& client = morvane::OutsideClient();
  const bool promised = client.StartPromised;
  // Cleared before the rule is asked, so a refused start cannot leave the promise standing for a
  // later one; the rule gets the copy.
  client.StartPromised = false;
  return morvane::StartAllowed(*Config, VideoInput, promised);
}

void TMode::StoreRunSettings() {
  ApertureStruct aperture = Config->GetAperture();
  aperture.AutoAperture = true;
  Config->SetAperture(aperture);
  CaptureStruct capture = Capture;
  capture.CaptureMethod = morvane::capture_method::kSingleShot;
  capture.VideoTriggerLevel[0] = 0;
  StoreCapture(capture);
}

void TMode::EnableMenuCommands(std::initializer_list<UINT> ids, bool enable) {
  TWindow* main = Config->GetWindow();
  if (main == nullptr || main->GetHandle() == nullptr) return;
  const HMENU menu = main->GetMenu();
  if (!menu) return;
  // MF_BYCOMMAND finds an id in the submenus too. The call changes only the item's state, hence
  // the redraw after the loop.
  for (const UINT id : ids) EnableMenuItem(menu, id, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
  main->DrawMenuBar();
}

void TMode::BeginRealTime() {
  isRunning = true;
  Config->SetRunning(true);
  M2Toolbar = Config->GetM2Toolbar();
  EnableMenuCommands({morvane::CM_RUNSTOP, morvane::m2::kInitMotorsCommand}, false);
  StoreRunSettings();
  AnnounceRun(true);
}

void TMode::EndRealTime() {
  RunStop(morvane::CM_RUNSTOPPED);
  AnnounceRun(false);
  isRunning = false;
  // TakeResult throws a pending request before it starts a capture, so one left over here would
  // end the next run at its first frame.
  doException = 0;
  Config->SetRunning(false);
  M2.RealTime = false;
  // This writes back the whole member M2, not just the flag.
  Config->SetM2(M2);
}

void TMode::BeginSeries() {
  StoreRunSettings();
  // Messages already queued are handled before the reset, so their effects do not fall into the
  // new series' statistics.
  PumpWaitingMessages();
  Computations->ResetStatistics();
  if (morvane::LoggingServices* logging = Config->GetLoggingObj()) {
    logging->SetDataLogAppend(false);
    logging->SetResultsLogAppend(false);
  }
}

void TMode::LogSeriesStatistics() {
  if (!M2.Statistics || Config->GetLogging().ResultsLogging == morvane::logging_mode::kOff || Comp.Statistics) return;
  if (morvane::LoggingServices* logging = Config->GetLoggingObj()) logging->LogStatisticsResults();
}

void TMode::AnnounceCurrentFrame() {
  // The frame number stays the same; setting it again is what sends the notice. Call this only
  // after the configuration's running flag is cleared, otherwise it does nothing.
  if (!Config->GetRunning()) Config->SetCurrentFrame(Config->GetCurrentFrame());
}
