// TMode: the common base of the four M2 run modes (automatic, automatic real
// time, manual, manual real time). It is a capture object, so a run mode is
// the MDI client's current capture object and every frame of a run takes the
// ordinary road of one frame; the base adds what the runs do at a table
// position:
//
//   - CollectFrame: one result, waited for until its four completion signals
//     came, with the frame time-out of a triggered capture;
//   - run control: handlers that run inside the wait (a Stop command, a motor
//     error, a lost video sync or driver device) set doException, and the wait turns it into
//     xRETRY, xSKIP, xABORT or xEND (morvane/lib/run_exceptions.h);
//   - DoLiveVideo: live video under the run-choice dialog;
//   - ZoneCheck, DrawAperture, GetDataFrame: the zone of a position against
//     the run's fit, the run aperture, the checked data frame;
//   - CheckBaselyne and Calibrate: the baseline check with the beam blocked
//     and the run calibration;
//   - SetNDFilter: the filter wheels' combination that puts the peak into
//     50..90 % of the pixel range.
//
// A run mode at each table position (the automatic run):
//
//   SetNDFilter(M2.NDIndex, zone);
//   CheckBaselyne(true, false);
//   CollectFrame();
//   DrawAperture(CurrentFrame);
//   GetDataFrame(zone, QuantResults);
//   DrawAperture(CurrentFrame);
//
// and catches the four exceptions around it. Everything runs on the GUI
// thread: the waits pump the thread's messages and block in the queue's
// wait between them. The frame time-out is timer kFrameTimeOutTimer on the
// MDI client's window, which the client hands to the capture object; every
// other timer goes on to the capture object's own.
//
// The filter wheels are turned through the M2 control bar (M2Toolbar, which
// a run mode takes from the configuration at its start): SetND(index) and
// SetShutter(index) of morvane::M2ToolbarServices.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "morvane/capture/capture.h"
#include "morvane/m2/runs/nd_search.h"
#include "morvane/records/messages.h"
#include "morvane/records/results_records.h"
#include "morvane/records/settings_m2.h"

// The run-control requests (doException) and the run dialog's buttons.
namespace morvane::m2 {

inline constexpr int kRequestRetry = 1;
inline constexpr int kRequestSkip = 2;
inline constexpr int kRequestAbort = 4;
inline constexpr int kRequestEnd = 8;

// What DoLiveVideo returns: the run dialog's button ids.
inline constexpr int kButtonRetry = 4;
inline constexpr int kButtonSkip = 5;
inline constexpr int kButtonAbort = 3;
inline constexpr int kButtonEnd = 8;
inline constexpr int kButtonContinue = 2;

// The menu's motor initialisation, greyed while a run holds the motors.
inline constexpr UINT kInitMotorsCommand = morvane::CM_INITMOTORS;

}  // namespace morvane::m2

namespace morvane {
struct ProcessState;
ProcessState SaveProcessState();
void RestoreProcessState(const ProcessState& state);
}  // namespace morvane

class TMode : public TCapture {
 public:
  // Takes the M2 settings and switches the diagnostic log by the registry.
  TMode(morvane::MDIClientServices* client, TConfig* config, morvane::VxDCallServices* vxd, TFrameBuffer* frameBuffer,
        TComputations* computations, bool videoInput);
  ~TMode() override;

  // The run calibration: black level, then a 4- and a 64-frame average of the
  // blocked camera as the calibration frame. Throws xRETRY (calibrate again)
  // or xABORT; leaves the configuration's capture settings to the caller and
  // puts the camera settings back itself.
  void Calibrate() override;

  // A lost video sync (lp 0) asks the run to abort at its next wait.
  LRESULT CcCaptureVSync(WPARAM wp, LPARAM lp) override;
  // So does a lost driver device: no frame would come.
  LRESULT CcDeviceLost(WPARAM wp, LPARAM lp) override;
  // Counts the four completion signals of the frame waited for.
  LRESULT CcDisplayDone(WPARAM msg, LPARAM frame) override;
  // Shows the frame's wheel slots in the status bar.
  LRESULT CcNewFrame(WPARAM wp, LPARAM frame) override;
  // Also takes the M2 settings again on kM2Changed.
  LRESULT CcUpdateConfig(WPARAM msg, LPARAM lp) override;
  // The frame time-out ends the wait; other timers are the capture object's.
  void EvTimer(UINT timerId) override;
  // Start/Stop during the factory calibration also ends its waits (abort).
  void CmRunStop(UINT id) override;

  // One result, returned once completely handled. Trigger output and free
  // running wait as long as it takes; a video trigger that times out is
  // replaced by one free-running result; a trigger input that times out asks
  // Retry (again from the start) or Cancel (xABORT). Throws the exceptions
  // of WaitCapture.
  virtual void CollectFrame();
  // Chooses the wheels' combination from entry `index` at zone `zone`;
  // throws xSKIP when none brings the peak into its band or the user skips,
  // xRETRY never (a retry measures again), xABORT, xEND.
  virtual int SetNDFilter(int index, int zone);

  // One result started and waited for (WaitCapture).
  void TakeResult();
  // The same within `perCaptureMs` for each capture of the result (timer
  // kFrameTimeOutTimer on the MDI client's window); false when it timed out.
  bool TakeResultWithin(UINT perCaptureMs);
  // Waits for the frame in work; a pending request stops acquisition and is
  // thrown (1 xRETRY, 2 xSKIP, 4 xABORT, 8 xEND; any other value is dropped).
  void WaitCapture();
  // Live video under the run dialog with the buttons of `whichbuttons`
  // (1 Retry, 2 Skip, 4 Abort, 8 End, 16 End as "Continue"); returns the
  // button pressed: 4 Retry, 5 Skip, 3 Abort, 8 End, 2 otherwise.
  int DoLiveVideo(const char* message, int whichbuttons);

  // The zone (1..5) of table position `nextZLocation` (millimetres) against
  // the configuration's M2 fit; 1 without a fit.
  int ZoneCheck(double nextZLocation);
  // The run aperture from frame `framenumber` (the whole camera window,
  // shrunk to a square around a small beam), stored in the configuration.
  void DrawAperture(int framenumber);
  // The data frame (or the averaged results) at this position: size and
  // alignment checked by zone; fills `QuantResults` or throws xSKIP, xABORT
  // or xEND. A retry takes the frame again.
  void GetDataFrame(int zone, ResultsStruct::QuantStruct& QuantResults);
  // The baseline check: a blocked-beam frame (by the shutter, or by the user
  // when `CloseShutter` is false) compared with the last calibration's noise;
  // recalibrates on drift, without a calibration frame, or when forced.
  void CheckBaselyne(bool CloseShutter, bool ForceCalibrate);

  bool GetRunning() const { return isRunning; }
  // The M2 control bar that turns the wheels (an outside client's baseline
  // check hands it over before it runs the check).
  void SetM2Toolbar(morvane::M2ToolbarServices* toolbar) { M2Toolbar = toolbar; }

 protected:
  // Blocks until a message waits for the thread (the wait's idle state).
  virtual void WaitForMessages();

  // The run dialog `message` with `whichbuttons` over the MDI client.
  int AskRun(const char* message, int whichbuttons);
  // Capture settings stored and taken at once.
  void StoreCapture(const CaptureStruct& capture);
  // Whether Start/Stop (`id`) is the run mode's own to handle: during the
  // gain generation or the factory calibration it goes to the capture
  // object's handling (TMode::CmRunStop), and the start and stop notices of
  // the run's own captures change nothing; false then.
  bool OwnRunCommand(UINT id);
  // The start rule (run_rule.h) at the run's own start. A start promised to
  // the outside client is this one and is settled here: begun, or refused,
  // which the client then reads as no run going.
  bool MayBeginRun();
  // The settings every run measures with: the automatic aperture, and single
  // shots without a video trigger level; stored.
  void StoreRunSettings();
  // Enables or greys the main window's menu commands `ids` and redraws its
  // menu bar; nothing without a main window or menu.
  void EnableMenuCommands(std::initializer_list<UINT> ids, bool enable);
  // The real-time runs' start: running (also in the configuration), the
  // control bar taken, Start/Stop and the motors' initialisation greyed, the
  // run settings stored, the run announced.
  void BeginRealTime();
  // The real-time runs' end: acquisition stopped, the run's end announced,
  // not running, no request pending, and real time switched off in the M2 settings (the MDI client
  // then puts the plain run mode in this one's place).
  void EndRealTime();
  // A series' start: the run settings stored, waiting messages handled, the
  // statistics reset and the data and results logs begun anew.
  void BeginSeries();
  // After the last run of a series: the run statistics into the results
  // log when the M2 settings ask for them, unless the run's stop notice logs
  // them (the computations' statistics on), which would log them twice.
  void LogSeriesStatistics();
  // Once a run has ended: the current frame told to every window. The run
  // set it while running, which tells nobody, so the beam window would go on
  // showing the run's last frame beside results of another.
  void AnnounceCurrentFrame();
  // The completed results, as the results window showed them.
  void FetchResults();
  // Takes the pending run-control request (doException) and throws it as
  // xRETRY, xSKIP, xABORT or xEND; without one it returns.
  void ThrowPendingRequest();
  // Whether an outside M2 client is registered with the main frame (its
  // window and its block), and the main window's answer to `message` offered
  // to it (0: done, or no client; non-zero: offer again).
  virtual bool OutsideClientConnected();
  virtual LRESULT OfferOutsideClient(UINT message);
  // Offers `message` until it is taken, while the client stays. With
  // `honourRequests` a request that arrives meanwhile stops acquisition and
  // is thrown.
  void OutsideClientExchange(UINT message, bool honourRequests);
  // A pending request: acquisition stopped, the request cleared and thrown.
  void ThrowRequest();
  // A data frame's sums: AddToDataFrame adds the last results' widths and
  // totals; FinishDataFrame averages them over `frames` (when averaging) and
  // fills in the rest from the last results, the position and the wheels.
  void AddToDataFrame(ResultsStruct::QuantStruct& quant) const;
  void FinishDataFrame(int zone, int frames, ResultsStruct::QuantStruct& quant) const;

  // The calibration's mean and noise after the last run calibration (0, 0
  // until one ran), and the count written into the diagnostic log; shared by
  // every run mode of the program.
  static TDblPoint SummingAverage;
  static std::int32_t CalibrateCount;
  // The list of process-wide state keeps and restores both.
  friend morvane::ProcessState morvane::SaveProcessState();
  friend void morvane::RestoreProcessState(const morvane::ProcessState& state);

  M2Struct M2{};
  ResultsStruct Results{};
  ResultsStruct::QuantStruct QuantResults{};
  bool isRunning = false;
  bool isDisplay = false;
  bool wasTimeOut = false;
  bool FFirstTimeErrorMinimumLessThanOne = false;
  std::int32_t doException = 0;
  std::int32_t Cal_n = 8;
  double Cal_k = 1.0;
  double Cal_k_ = 1.0;
  morvane::M2ToolbarServices* M2Toolbar = nullptr;

 private:
  // The steps of SetNDFilter (nd_setting.cpp): the wheels' entry and its
  // attenuation; the search's settings around it; one pass, its steps towards
  // the band, the search two values either side and the best seen.
  struct NDPosition {
    int index;
    int value;
  };
  void WithNDSearchSettings(const std::function<void()>& search);
  void WheelsToND(int entry);
  void NDPass(int zone, NDPosition& nd);
  void AskAtWheelsEnd(bool too_low, int zone);
  void StepTowardsBand(const morvane::m2::PeakBand& band, bool too_low, int zone, NDPosition& nd);
  bool SearchAroundND(const morvane::m2::PeakBand& band, int nd_index, bool high, const morvane::m2::NDBounds& bounds,
                      morvane::m2::PeakList& peaks);
  void SettleOnBestND(const morvane::m2::PeakBand& band, int nd_index, const morvane::m2::NDBounds& bounds,
                      const morvane::m2::PeakList& peaks);

  DECLARE_RESPONSE_TABLE(TMode);
};
