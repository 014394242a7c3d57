// TManualMode: the manual M2 run, for a set-up without a motorised table.
// The user moves the camera along the beam by hand; at each position the
// position dialog (TManualDialog) shows live video's judgement of the beam
// and the proposed location, the user confirms (or types the real location),
// and the run takes and measures one data frame there, refits the caustic
// and proposes the next position from the fit: positions near the waist lie
// closer together. The whole run happens inside the Start command, pumping
// the thread's messages while it waits.
//
//   TManualMode mode(client, config, config->GetVxD(), frames, computations, true);
//   hub.Add(&mode);
//   mode.CmRunStop(morvane::CM_RUNSTOP);   // the run, to its fit
#pragma once

#include "morvane/m2/runs/run_mode.h"

class TManualDialog;
class TWindow;

class TManualMode : public TMode {
 public:
  TManualMode(morvane::MDIClientServices* client, TConfig* config, morvane::VxDCallServices* vxd,
              TFrameBuffer* frameBuffer, TComputations* computations, bool videoInput);
  ~TManualMode() override;

  // One manual measurement for the Start command; Start again during a run
  // asks it to end (at its next frame wait); other commands do nothing.
  void CmRunStop(UINT wp) override;
  // One result. A triggered capture that times out asks Retry (again) or
  // Cancel (xABORT).
  void CollectFrame() override;

  // The data frame (or the averaged results) at this position, unchecked.
  void GetDataFrame(int zone, ResultsStruct::QuantStruct& QuantResults);
  // The next proposed position after M2.ZLocation, in motor steps; sets
  // the zone of that position and the step it chose.
  int ZoneCheck(int& zone, int& zstep);
  // A frame's results complete: the lamps of the open position dialog.
  LRESULT CcResults(WPARAM, LPARAM lp);

 protected:
  // The instructions of the position dialog for this camera.
  const char* Instructions() const;
  // The position dialog (and other windows) over the MDI client.
  int RunManualDialog(int& zlocation);
  // Greys the Start command of the main window's menu (a run is going on).
  void GreyRunCommand();
  // The control bar's table buttons for the running state.
  void UpdateTableButtons();
  // Acquisition for the position dialog (continuous) and between positions
  // (single shot).
  void SetCaptureMethod(int method);
  // The header of the kept frame: its results, the aperture, the laser and
  // the width settings.
  void FillHeader(ZEVHeader* header) const;

  TManualDialog* ManualDialog = nullptr;

 private:
  // One run from clearing the results to its fit (thrown xRETRY: again).
  void OneRun();
  // The positions of one run.
  void Positions();
  // The steps at one position. The user places the camera over live video
  // and confirms the position dialog (Abort, End and Skip thrown); the frame
  // is measured there and kept if the user says so (else xRETRY), its header
  // filled and logged; the caustic is fitted again with it.
  void PlaceCamera();
  void TakeFrame(int zone, int focal_flag);
  void Refit();

  DECLARE_RESPONSE_TABLE(TManualMode);
};
