// TCapture: Morvane's acquisition object. It starts and stops runs, receives
// the frame grabber's messages, takes every captured buffer down the road of
// one frame (header, pixel processor, computations, display) and hands the
// buffer back to the driver once the display, the results window and the two
// logging signals have all reported the frame done. It keeps the status bar's
// run information up to date. In demo mode it makes the buffer-filled
// messages itself and fills the buffers with synthetic spots.
//
// The MDI client owns the one capture object (a run mode of the M2 part is a
// capture object too: every frame takes this road), passes it the driver's
// messages and the run commands, relays the program's notifications to it
// through its response table and hands it timer 2. Everything runs on the GUI
// thread.
//
//   TCapture capture(client, config, config->GetVxD(), frame_store, computations, video_input);
//   client_hub.Add(&capture);          // the client relays what the table lists
//   capture.CmRunStop(morvane::CM_RUNSTOP);   // "S&tart!"
//
// Buffers: one in work, at most one pending. A run start hands buffer 1 (and 2
// when more than one capture is expected) to the driver; every further buffer
// goes back only after its four signals. Runs of the capture methods:
// continuous (until stopped, or counted or timed by the logging or statistics
// settings), single shot, block, live video.
//
// Two sequences take frames with settings of their own and make special
// frames of the frame store (capture_gain.cpp, capture_calibrate.cpp): the
// gain frame from a 64-frame average of a uniformly lit camera, and the
// baseline calibration, which searches the camera's black level and makes the
// calibration frame from a 64-frame average of the dark camera. Both run
// inside their command, waiting for single-shot runs with WaitRunning, with
// the menu locked but for Start/Stop, which then ends the sequence.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>

#include "morvane/capture/demo_frames.h"
#include "morvane/capture/run_length.h"
#include "morvane/config/config_services.h"
#include "morvane/records/frame_header.h"
#include "morvane/records/settings_records.h"
#include "platform/owl/event_handler.h"
#include "platform/win/kernel/windef.h"

class TConfig;
class TFrameBuffer;
class TComputations;
class TProcess;

class TCapture : public TEventHandler {
 public:
  // `vxd` is the driver access (null in camera-companion mode or without a
  // driver); `videoinput` the video sync the previous capture object saw.
  TCapture(morvane::MDIClientServices* client, TConfig* config, morvane::VxDCallServices* vxd,
           TFrameBuffer* framebuffer, TComputations* computations, bool videoinput);
  ~TCapture() override;
  TCapture(const TCapture&) = delete;
  TCapture& operator=(const TCapture&) = delete;

  // Fills driver buffer `BufferNumber` (1..3) with a synthetic frame of the
  // capture size, by the registry's "FakeFrame" shape: bytes for the 8-bit
  // board, 16-bit values (FakeFrame45) for every other.
  virtual void FakeFrame(int BufferNumber);
  virtual void FakeFrame45(int BufferNumber);
  // The black-level search and the calibration frame of the baseline
  // calibration; ends normally (the level found in AutoCalCapture) or by
  // throwing xABORT after a failure (reported to the user) or an abort.
  virtual void Calibrate();
  // The header of a capture in driver buffer `BufferNumber` (1..3).
  virtual void MakeNewHeader(int BufferNumber, ZEVHeader* Header);
  // CM_RUNSTOP toggles, CM_RUNSTARTED starts, CM_RUNSTOPPED stops; a request
  // that finds the state already set does nothing.
  virtual void RunStop(UINT id);
  // True, once, for each stop notice that RunStop posted and that has come
  // back: a stop command from anywhere else (the pass/fail tester, a remote
  // end) finds none waiting.
  bool TakeStopNotice();
  // Runs the thread's messages until the run has stopped (or WM_QUIT).
  virtual void WaitRunning();
  // kCaptureError: shows the driver's error number when the settings ask for it.
  virtual LRESULT CcCaptureError(WPARAM, LPARAM ErrorNumber);
  // kDeviceLost: the driver's device went away; the user is told (once per
  // loss) and the run stops, live video with it. The next start opens it
  // again; a start that finds it still lost ends here too. 1 when the device
  // is still lost, 0 for a stale notice.
  virtual LRESULT CcDeviceLost(WPARAM, LPARAM);
  // While the frame grabber is lost (the client's kFrameGrabberBackTimer):
  // once it answers again the timer ends and the status bar says so, before
  // any start.
  void RetryFrameGrabber();
  // kVideoSync: records the sync, tells the M2 control bar; a lost sync stops the run.
  virtual LRESULT CcCaptureVSync(WPARAM wp, LPARAM lp);
  // The four hand-back signals; 1 while the frame's mask is incomplete, else 0.
  virtual LRESULT CcDisplayDone(WPARAM id, LPARAM);
  // kProcessBuffer: the road of one frame for buffer 1..3.
  virtual LRESULT CcNewCapture(WPARAM, LPARAM BufferNumber);
  // kCurrentFrameChanged, kShowFrame: shows a stored frame again (not while running).
  virtual LRESULT CcNewFrame(WPARAM, LPARAM framenumber);
  // kBufferFilled: takes buffer 1..3 into work, or keeps it pending.
  virtual LRESULT CcQueueCapture(WPARAM, LPARAM BufferNumber);
  // Settings notifications (the processor is offered each first).
  virtual LRESULT CcUpdateConfig(WPARAM wp, LPARAM lp);
  // The user's Start/Stop and the run notices routed back by the MDI client.
  // While a gain generation or a calibration runs, Start/Stop only stops the
  // run waited for and asks the sequence to end.
  virtual void CmRunStop(UINT id);
  // CM_RUNSTARTED: RunStop's own start notice, routed back, is taken and
  // does nothing; a start from anywhere else goes to CmRunStop.
  void CmRunStarted(UINT id);
  // The baseline calibration: Calibrate with the other settings stripped, the
  // menu locked and every record restored on every way out; posts
  // kBaselineCalibrated when it succeeded.
  virtual void CmAutoCalibrate();
  // The gain frame, with and without its progress window.
  virtual void CmFileGenerateGain();
  virtual void CmFileGenerateGainRemote();
  // The gain sequence: a 64-frame average with the other settings stripped
  // becomes the gain frame unless the run was stopped early; posts
  // kGainGenerated at the end in any case.
  void CcGenerateGain(bool wantstatus);
  // Asks the driver for its test output.
  virtual void CmTest();
  // Timer kCaptureTimer: the pieces of a timed run.
  virtual void EvTimer(UINT timerId);

  // Count-down, frame number and capture rate in the status bar.
  void UpdateStatusBar();
  bool GetVideoInput() const { return VideoInput; }
  bool IsRunning() const { return isCapture; }

 protected:
  // Posts (message, message, value) to the MDI client's window.
  void Post(UINT message, LPARAM value);
  // Tells the logging object, through the client's relay, that a run
  // started or stopped (it resets its frame count, logs the statistics).
  void AnnounceRun(bool started);
  // The computations, the window of the results and the display of the
  // completed result `CurrentFrame`.
  void FinishResult(bool display_follows, bool make_bitmap);
  // Runs the processor on the buffer in work for frame `frame`.
  bool RunProcessor(int buffer, int frame, bool& make_bitmap);
  // Signals all four completions at once (results that are not shown).
  void SignalAll();
  // The run paths of CcNewCapture: the header of the result the buffer
  // starts (into `header`; returns its frame number: -3 for live video); a new summing or
  // averaging start when the settings changed; single shots and blocks;
  // continuous, live video and off-line runs.
  int StartResultHeader(int buffer, ZEVHeader& header);
  void RestartSummingOnNewSettings(const ZEVHeader& header);
  void CountedRunCapture(int buffer, int next_frame, bool display_follows);
  void ContinuousCapture(int buffer, int next_frame, bool display_follows);
  // True when the active beam window shows frames (exists, not minimised).
  bool BeamShown() const;
  bool Demo() const;
  bool Companion() const;
  // Stores capture settings in the configuration and applies them at once.
  void ApplyCapture(const CaptureStruct& capture);
  // A capture of the sequences: `capture` stored and applied, a run started
  // and waited for, then the run's late notices handled while stopped (so
  // that none of them reaches the next run). A wait that ended without the
  // run stopping (the program is quitting) stops it and sets Abort.
  void CaptureWith(const CaptureStruct& capture);
  // Dispatches every message now waiting; false when it met WM_QUIT (posted
  // again for the loop further out).
  bool PumpWaitingMessages();
  // Stores an aperture of the whole frame (no shape, no automatic aperture)
  // and returns the one it replaced.
  ApertureStruct StoreWholeFrameAperture();
  // Stores and takes logging settings with every kind of logging off and
  // returns the ones they replaced.
  LoggingStruct StoreQuietLogging();
  // A minimised results window is shown maximised.
  void ShowResultsWindow();
  // Uniform 0..n-1 of the demo generator (0 for n <= 0).
  int Random(int n);
  // The registry's demo shape: "Gauss" when there is none, an empty text when
  // it cannot be read.
  void ReadDemoShape(char (&shape)[17]) const;
  // A synthetic frame of the capture size into driver buffer 1..3.
  void DrawDemoFrame(int BufferNumber, morvane::capture::DemoDepth depth);

  morvane::MDIClientServices* Client;
  morvane::BottomStatusBarServices* StatusBar;
  TConfig* Config;
  morvane::VxDCallServices* VxD;
  std::unique_ptr<TProcess> Process;  // the pixel processor (owned)
  TFrameBuffer* FrameBuffer;
  TComputations* Computations;
  CameraStruct Camera{};
  CaptureStruct Capture{};
  ComputationsStruct Comp{};
  LoggingStruct Logging{};
  std::int32_t CaptureBufferNumber = 0;                   // driver buffer (1..3) of the frame in work
  std::int32_t BufferUse[2] = {0, 0};                     // [0] in work, [1] pending; 0: none
  std::int32_t SyncRemote = 0;                            // completion mask of the frame in work
  std::int32_t CurrentFrame = 0;                          // frame of the last result
  std::int32_t CapturesPerFrame = 0;                      // captures still to take for the current result
  bool CaptureFirstFrame = false;                         // the next capture starts a new result
  std::int32_t NumberFrames = 0;                          // results still to take when the run is counted
  std::uint32_t LoggingStopTime = 0;                      // ms still to time in a timed run
  std::uint32_t WindowsStopTime = 0;                      // tick count at which a timed run ends
  std::int32_t CaptureInterval = 0;                       // camera frames since the last completed result
  bool isCapture = false;                                 // a run is in progress
  bool VideoInput = false;                                // the camera's video sync is present
  bool isGainRunning = false;                             // a gain generation shows its progress window
  std::unique_ptr<morvane::StatusOpServices> GainStatus;  // that window, while it exists
  CaptureStruct AutoCalCapture{};                         // the capture settings of the black-level search
  bool Abort = false;                                     // the calibration is to end (Start/Stop, quit)
  bool inSequence = false;                                // a gain generation or a calibration runs
  int StopNoticesPosted = 0;                              // RunStop's stop notices not yet routed back
  int StartNoticesPosted = 0;                             // and its start notices
  // False in the M2 run modes: their acquisitions are steps of a run that
  // announces itself.
  bool AcquisitionsAreRuns = true;
  // Set while SignalAll hands a buffer back by itself: those four signals
  // belong to no frame's display (a capture in the middle of a result).
  bool HandingBack = false;

  // Demo mode: the tick count of the last demo header (set at a run's start),
  // and the generator of the synthetic spots, re-seeded by every Start/Stop.
  std::uint32_t demo_clock_ = 0;
  // The whole length of a timed run in ms: the settings allow runs longer
  // than half the tick count's range, so the time left is measured from the
  // start rather than by comparing tick counts.
  std::uint32_t timed_ms_ = 0;
  std::mt19937 demo_engine_;
  std::function<int(int n)> random_;  // replaces the generator when set (tests)

  DECLARE_RESPONSE_TABLE(TCapture);
};
