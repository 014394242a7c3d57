// TAutoMode: the automatic M2 run. Start/Stop (command CM_RUNSTOP) starts a run,
// and the whole run happens inside that command: the table steps through
// the beam from ZStart to ZStop of the M2 settings; at every position the
// wheels bring the peak into band, the baseline is checked, one data frame
// is taken and kept in the frame store, and the caustic is refitted, whose
// zones choose the next step (finer near the waist). An extra position is
// measured exactly at the lens's focal length (frame flag 8). At the end the
// M2 results are computed (the run-choice dialog asks when they cannot be),
// the series of runs is repeated for statistics when asked, and the table
// and wheels go back.
//
// While it runs it pumps the thread's messages: a second Start/Stop opens
// the stop question, a motor controller error asks for an abort, and both
// reach the run only through the pending request doException, which the
// run reads at the top of every position, in the waits of the run base and
// while an outside M2 client is offered a frame.
//
//   auto mode = std::make_unique<TAutoMode>(client, config, vxd, frames, computations, true);
//   ... the MDI client routes command CM_RUNSTOP to it ...
//
// The automatic real-time run (auto_real_time.h) derives from it.
#pragma once

#include "morvane/m2/runs/run_mode.h"
#include "morvane/records/messages.h"

namespace morvane::m2 {

// The messages to the main window for an outside M2 client: a frame was
// kept (second parameter the frame), a run ended.
inline constexpr UINT kOfferFrame = morvane::kOfferFrame;
inline constexpr UINT kOfferRun = morvane::kOfferRun;
// The motor controller library's error and return, passed on by the main
// frame with the message number as the first parameter.
inline constexpr UINT kMotorControllerError = morvane::kMotorControllerError;
inline constexpr UINT kMotorControllerBack = morvane::kMotorControllerBack;
// A frame of an M2 run, in the header's flags.
inline constexpr int kM2RunFrameFlag = 0x10000;
// The frames one run may take.
inline constexpr int kMaxRunFrames = 100;

}  // namespace morvane::m2

class TAutoMode : public TMode {
 public:
  TAutoMode(morvane::MDIClientServices* client, TConfig* config, morvane::VxDCallServices* vxd,
            TFrameBuffer* framebuffer, TComputations* computations, bool videoinput);
  ~TAutoMode() override;

  // CM_RUNSTOP: starts a run, or asks what to do with the one in progress.
  void CmRunStop(UINT id) override;
  // kMotorControllerError during a run asks for its abort; kMotorControllerBack nothing.
  virtual LRESULT CcMotor(WPARAM wp, LPARAM lp);

  // The next table position after M2.ZLocation on the grid of `zstep`;
  // sets `zone` to that position's zone and `zstep` to its step.
  using TMode::ZoneCheck;
  int ZoneCheck(int& zone, int& zstep);

 protected:
  // The main window's Start/Stop item and the motor initialisation item.
  void ShowRunning(bool running, bool grayInitMotors);
  // The M2 results hold a laser M2 (the stop question may offer End).
  bool HaveM2Result();

 private:
  // One series of runs (the command's work after the start).
  void RunSeries();
  // One run: done, to be done again (Retry after a failed computation), or
  // aborted.
  enum class RunEnd { kDone, kAgain, kAborted };
  RunEnd OneRun();
  // The position loop of one run.
  void Positions();
  // One table position; throws the run-control exceptions.
  void OnePosition();
  void WriteHeader();
  void AbortRun();

  // The state of the run in progress.
  struct RunState {
    bool more = false;  // another position follows
    int zone = 1;
    int zstep = 1;
    int next_location = 0;
    int previous_location = 0;
    int focal_flag = 0;
    int next_frame = 1;
    int previous_frame = 1;
    double initial_nd = 0.0;
  };
  RunState Run;

  DECLARE_RESPONSE_TABLE(TAutoMode);
};
