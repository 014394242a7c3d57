// TAutoRealTime: the automatic real-time M2 run. Start/Stop (command CM_RUNSTOP,
// from the menu or the control bar's real-time button) moves the table to
// the lens's focal length, chooses the filter that brings the peak into
// band, checks the baseline, and then measures frames until it is stopped:
// each frame gives a real-time divergence and M2 against the last complete
// caustic fit (TComputations::M2RealTime). A second CM_RUNSTOP ends the loop
// after the measurement in progress; a controller error or a lost video
// sync aborts it.
#pragma once

#include "morvane/m2/auto/auto_mode.h"

class TAutoRealTime : public TAutoMode {
 public:
  TAutoRealTime(morvane::MDIClientServices* client, TConfig* config, morvane::VxDCallServices* vxd,
                TFrameBuffer* framebuffer, TComputations* computations, bool videoinput);
  ~TAutoRealTime() override;

  void CmRunStop(UINT id) override;
  // kMotorControllerError: an abort is asked for, run or not, and the user is told.
  LRESULT CcMotor(WPARAM wp, LPARAM lp) override;

  // One real-time measurement: the frame (or the average of the results
  // averaging's frames) at the focal plane.
  void GetDataFrame(ResultsStruct::QuantStruct& QuantResults);
  // The filter search from entry `index`; returns the entry chosen. Throws
  // xABORT when the user aborts.
  int SetRealTimeNDFilter(int index);

 private:
  void Start();
  void End();
};
