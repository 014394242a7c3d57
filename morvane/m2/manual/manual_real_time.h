// TManualRealTime: the manual real-time run. After a complete manual M2
// measurement the user puts the camera at the lens's focal point and watches
// M2 follow, frame after frame, from the divergence measured there
// (TComputations::M2RealTime against the last fit) while adjusting the
// laser. The Start command starts it and, during the run, ends it after the
// frame in work; its end switches real time off in the M2 settings, so the
// MDI client puts the plain manual run back in its place.
//
//   TManualRealTime mode(client, config, config->GetVxD(), frames, computations, true);
//   mode.CmRunStop(morvane::CM_RUNSTOP);   // prompts, a calibration, the loop
#pragma once

#include "morvane/m2/manual/manual_mode.h"

class TManualRealTime : public TManualMode {
 public:
  TManualRealTime(morvane::MDIClientServices* client, TConfig* config, morvane::VxDCallServices* vxd,
                  TFrameBuffer* frameBuffer, TComputations* computations, bool videoInput);
  ~TManualRealTime() override;

  // Start/Stop starts the run, or ends the running one. The start and stop
  // notices that the MDI client routes back are the run's own and change
  // nothing.
  void CmRunStop(UINT id) override;
  // A baseline calibration with logging and aperture drawing off; throws
  // xABORT when it was aborted.
  virtual void DoCalibrate();
  // One data-frame record of the current frame.
  void GetDataFrame(ResultsStruct::QuantStruct& QuantResults);

 private:
  // The set-up prompts and the real-time loop.
  void Run();
};
