#include "morvane/capture/capture.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "morvane/compute/compute.h"
#include "morvane/config/config.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/process/process.h"
#include "morvane/records/app_settings.h"
#include "morvane/records/messages.h"
#include "platform/ui/message_box.h"
#include "platform/win/kernel/clock.h"
#include "platform/win/message_queue.h"
#include "platform/win/post.h"
#include "platform/win/system_time.h"
#include "platform/win/timer.h"
#include "platform/win/waiting_messages.h"
#include "platform/win/window_state.h"

namespace capture = morvane::capture;

namespace {

// A timed run is armed in pieces of at most this many milliseconds.
constexpr std::uint32_t kTimerPiece = 60000;

// Live video with the beam window minimised shows nothing, so it does not start.
constexpr char kLiveVideoMinimised[] =
    "Uh, the Capture Method is set to Live Video AND the Beam Window is minimized.  So, uh, nothing is gonna "
    "happen.  I'm gonna ignore the !Start you just pushed.";

}  // namespace

DEFINE_RESPONSE_TABLE1(TCapture, TEventHandler)
EV_MESSAGE(morvane::kCaptureError, CcCaptureError), EV_MESSAGE(morvane::kBufferFilled, CcQueueCapture),
    EV_MESSAGE(morvane::kProcessBuffer, CcNewCapture), EV_MESSAGE(morvane::kVideoSync, CcCaptureVSync),
    EV_MESSAGE(morvane::kDeviceLost, CcDeviceLost), EV_MESSAGE(morvane::kFrameDataLogged, CcDisplayDone),
    EV_MESSAGE(morvane::kResultsLogged, CcDisplayDone), EV_MESSAGE(morvane::kResultsShown, CcDisplayDone),
    EV_MESSAGE(morvane::kDisplayDone, CcDisplayDone), EV_MESSAGE(morvane::kCurrentFrameChanged, CcNewFrame),
    EV_MESSAGE(morvane::kShowFrame, CcNewFrame), EV_MESSAGE(morvane::kCameraChanged, CcUpdateConfig),
    EV_MESSAGE(morvane::kCaptureChanged, CcUpdateConfig), EV_MESSAGE(morvane::kComputationsChanged, CcUpdateConfig),
    EV_MESSAGE(morvane::kDisplayChanged, CcUpdateConfig), EV_MESSAGE(morvane::kColorScaleChanged, CcUpdateConfig),
    EV_MESSAGE(morvane::kLoggingChanged, CcUpdateConfig), EV_COMMAND(morvane::CM_RUNSTOP, CmRunStop),
    EV_COMMAND(morvane::CM_RUNSTARTED, CmRunStarted), EV_COMMAND(morvane::CM_RUNSTOPPED, CmRunStop),
    EV_COMMAND(morvane::CM_AUTOCALIBRATE, CmAutoCalibrate),
    EV_COMMAND(morvane::CM_FILEGENERATEGAIN, CmFileGenerateGain),
    EV_COMMAND(morvane::CM_FILEGENERATEGAINREMOTE, CmFileGenerateGainRemote),
    EV_MESSAGE(WM_TIMER, EvTimer), END_RESPONSE_TABLE;

TCapture::TCapture(morvane::MDIClientServices* client, TConfig* config, morvane::VxDCallServices* vxd,
                   TFrameBuffer* framebuffer, TComputations* computations, bool videoinput)
    : Client(client),
      StatusBar(config->GetStatusBar()),
      Config(config),
      VxD(vxd),
      FrameBuffer(framebuffer),
      Computations(computations),
      VideoInput(videoinput) {
  // The Zentra-8 fills bytes, every other board 16-bit values.
  if (Config->GetFrameGrabberModel() == morvane::grabber_model::kZentra8) {
    Process = std::make_unique<TProcess>(Config, FrameBuffer);
  } else {
    Process = std::make_unique<TProcess45>(Config, FrameBuffer);
  }
  Camera = Config->GetCamera();
  Capture = Config->GetCapture();
  Comp = Config->GetComputations();
  Logging = Config->GetLogging();
  CurrentFrame = StatusBar ? StatusBar->GetCurrentFrame() : 0;
  Config->SetAutoCal(false);
  Config->SetRunning(false);
}

TCapture::~TCapture() {
  // A timed run's timer would otherwise reach the next capture object.
  if (Client) KillTimer(Client->ClientHandle(), morvane::kCaptureTimer);
}

bool TCapture::Demo() const { return morvane::GetDemoInterval() != 0; }

bool TCapture::Companion() const { return morvane::GetHeliVex3(); }

bool TCapture::BeamShown() const {
  const morvane::BeamServices* beam = Config->GetBeam();
  return beam && !beam->IsIconic();
}

void TCapture::Post(UINT message, LPARAM value) {
  if (Client) PostMessage(Client->ClientHandle(), message, message, value);
}

void TCapture::AnnounceRun(bool started) { Post(started ? morvane::kLogRunStarted : morvane::kLogRunStopped, 0); }

void TCapture::RunStop(UINT id) {
  switch (id) {
    case morvane::CM_RUNSTARTED:
      if (isCapture) return;
      isCapture = true;
      SyncRemote = 0;
      break;
    case morvane::CM_RUNSTOPPED:
      if (!isCapture) return;
      isCapture = false;
      break;
    case morvane::CM_RUNSTOP:
      isCapture = !isCapture;
      if (isCapture) SyncRemote = 0;
      break;
    default:
      return;
  }
  // The MDI client routes the notice back as a command (CmRunStop finds the
  // state set) and, in companion mode, starts or stops the camera console.
  if (Client) {
    PostMessage(Client->ClientHandle(), WM_COMMAND, isCapture ? morvane::CM_RUNSTARTED : morvane::CM_RUNSTOPPED, 0);
    ++(isCapture ? StartNoticesPosted : StopNoticesPosted);
  }
  if (AcquisitionsAreRuns) AnnounceRun(isCapture);

  if (isCapture) {
    const capture::RunLength length = capture::RunLengthFor(Capture, Logging, Comp);
    NumberFrames = length.number_frames;
    CaptureFirstFrame = true;
    CapturesPerFrame = capture::FramesPerResult(Capture);
    if (length.timed_seconds) {
      // Up to 3599999 s, more milliseconds than an int holds.
      const std::int64_t ms = std::int64_t{*length.timed_seconds} * 1000;
      LoggingStopTime = static_cast<std::uint32_t>(std::clamp<std::int64_t>(ms, 0, UINT32_MAX));
      timed_ms_ = LoggingStopTime;
      WindowsStopTime = GetTickCount() + LoggingStopTime;
      if (LoggingStopTime > 0) {
        EvTimer(morvane::kCaptureTimer);  // arms the first piece
      } else if (Client) {
        // A run of no time ends at the first expiry, not inside its own start:
        // the start notice routed back must find it running, or it would
        // start it again, and again.
        SetTimer(Client->ClientHandle(), morvane::kCaptureTimer, 0, nullptr);
      }
    }
  } else {
    // A timer left armed would end the next run before its time.
    if (Client) KillTimer(Client->ClientHandle(), morvane::kCaptureTimer);
    UpdateStatusBar();
  }

  if (!Companion() && VxD) {
    const bool done = VxD->SetRunStop(isCapture, false,
                                      static_cast<ULONG>(NumberFrames) * static_cast<ULONG>(CapturesPerFrame) *
                                          static_cast<ULONG>(Capture.CaptureInterval));
    // A start that reached the device: whatever was lost is back.
    if (isCapture && done && StatusBar) StatusBar->SetOffLine(false);
    // A start that met a lost frame grabber has said so; it ends as the
    // loss's notice ends a run, so that nothing (a run, live video) is left
    // on over a frame that no longer changes.
    if (isCapture && !done && CcDeviceLost(0, 0)) return;
  }
  if (!isCapture) return;

  BufferUse[0] = 0;
  BufferUse[1] = 0;
  if (Companion()) {
    morvane::SetHeliVex3CanSendData(true);
  } else if (VxD) {
    ULONG result = 0;
    VxD->IncrCaptureOk(1, &result);
    if (NumberFrames > 1 || CapturesPerFrame > 1) VxD->IncrCaptureOk(2, &result);
  }
  if (Demo()) {
    demo_clock_ = GetTickCount();
    Post(morvane::kBufferFilled, 1);
  }
}

void TCapture::CmRunStarted(UINT id) {
  // Its own start notice changes nothing even when the run has stopped
  // meanwhile (a lost device): starting again would post another, for ever.
  if (StartNoticesPosted > 0) {
    --StartNoticesPosted;
    return;
  }
  CmRunStop(id);
}

void TCapture::CmRunStop(UINT id) {
  if (inSequence && id == morvane::CM_RUNSTOP) {
    // The sequence's own runs come one after another: a toggle here would
    // only end one of them, or start a run of its own between them.
    Abort = true;
    if (isCapture) {
      RunStop(morvane::CM_RUNSTOPPED);
      Config->SetRunning(false);
    }
    return;
  }
  // A notice routed back finds its state already set and changes nothing.
  const bool changes = id == morvane::CM_RUNSTOP || (id == morvane::CM_RUNSTARTED) != isCapture;
  if (changes && Capture.CaptureMethod == morvane::capture_method::kLiveVideo && !BeamShown()) {
    Config->QuorveldMessageBox(kLiveVideoMinimised, "Beam Window Minimized", MB_ICONHAND);
    return;
  }
  if (Demo()) {
    // Each run draws a new sequence of spots.
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    demo_engine_.seed(now.dwLowDateTime ^ now.dwHighDateTime);
  }
  RunStop(id);
  Config->SetRunning(isCapture);
}

bool TCapture::TakeStopNotice() {
  if (StopNoticesPosted == 0) return false;
  --StopNoticesPosted;
  return true;
}

bool TCapture::PumpWaitingMessages() { return winlayer::PumpWaitingMessages(); }

void TCapture::WaitRunning() {
  while (isCapture) {
    if (!PumpWaitingMessages()) return;
    if (isCapture) WaitMessage();
  }
}

void TCapture::CmTest() {
  if (!Companion() && VxD) VxD->DoTest(0);
}

void TCapture::EvTimer(UINT timerId) {
  const HWND window = Client ? Client->ClientHandle() : nullptr;
  KillTimer(window, timerId);
  if (LoggingStopTime == 0) {
    RunStop(morvane::CM_RUNSTOPPED);
    if (capture::AnyLogging(Logging)) {
      Post(morvane::kLoggingRunEnded, 0);
    } else if (Comp.Statistics) {
      Post(morvane::kStatisticsRunEnded, 0);
    }
  } else if (LoggingStopTime > kTimerPiece) {
    SetTimer(window, timerId, kTimerPiece, nullptr);
    LoggingStopTime -= kTimerPiece;
  } else {
    SetTimer(window, timerId, LoggingStopTime, nullptr);
    LoggingStopTime = 0;
  }
}

void TCapture::UpdateStatusBar() {
  if (!StatusBar) return;
  if (isCapture) {
    // The first case that matches: timed or counted by the logging settings,
    // then by the statistics settings.
    const bool logging = capture::AnyLogging(Logging);
    if ((logging && Logging.LoggingMethod == morvane::logging_method::kTime) ||
        (!(logging && Logging.LoggingMethod == morvane::logging_method::kFrameCount) && Comp.Statistics &&
         Comp.StatisticsMethod == morvane::statistics_method::kByTime)) {
      // Time since the start, right across a wrap of the tick count.
      const std::uint32_t elapsed = GetTickCount() - (WindowsStopTime - timed_ms_);
      if (elapsed > timed_ms_) {
        EvTimer(morvane::kCaptureTimer);
      } else {
        const std::uint64_t left = std::uint64_t{timed_ms_ - elapsed} + 500;
        StatusBar->SetCountDown(static_cast<int>(left / 1000), true, true);
      }
    } else if (logging && Logging.LoggingMethod == morvane::logging_method::kFrameCount) {
      morvane::LoggingServices* log = Config->GetLoggingObj();
      StatusBar->SetCountDown(log ? log->NumberFramesLeft() : 0, false, true);
    } else if (Comp.Statistics && Comp.StatisticsMethod == morvane::statistics_method::kByFrames) {
      StatusBar->SetCountDown(NumberFrames, false, false);
    }
  } else {
    StatusBar->SetCountDown(-1, false, false);
  }
  StatusBar->UpdateFrameNumber(CurrentFrame);
  StatusBar->UpdateCaptureRate(CaptureInterval);
}

LRESULT TCapture::CcCaptureError(WPARAM, LPARAM ErrorNumber) {
  if (Config->GetMisc().VxDError && StatusBar) {
    char text[16];
    std::snprintf(text, sizeof text, "%.8lx", static_cast<unsigned long>(static_cast<std::uint32_t>(ErrorNumber)));
    StatusBar->UpdateDebug(text);
  }
  return 0;
}

LRESULT TCapture::CcDeviceLost(WPARAM, LPARAM) {
  // The driver access tells the user; the last frame must not look live, so
  // the run ends.
  if (!VxD || !VxD->NoticeLoss()) return 0;
  if (StatusBar) StatusBar->SetOffLine(true);
  if (Client) SetTimer(Client->ClientHandle(), morvane::kFrameGrabberBackTimer, morvane::kFrameGrabberBackMs, nullptr);
  if (isCapture) {
    RunStop(morvane::CM_RUNSTOPPED);
    Config->SetRunning(false);
  }
  if (morvane::M2ToolbarServices* bar = Config->GetM2Toolbar()) bar->EndLiveVideo();
  if (inSequence) Abort = true;  // a sequence waiting for frames would wait for ever
  return 1;
}

void TCapture::RetryFrameGrabber() {
  if (VxD && !VxD->ReopenIfLost()) return;
  if (Client) KillTimer(Client->ClientHandle(), morvane::kFrameGrabberBackTimer);
  if (StatusBar) StatusBar->SetOffLine(false);
}

LRESULT TCapture::CcCaptureVSync(WPARAM wp, LPARAM lp) {
  VideoInput = lp != 0;
  if (morvane::M2ToolbarServices* toolbar = Config->GetM2Toolbar()) {
    if (const HWND bar = toolbar->GetHandle()) PostMessage(bar, static_cast<UINT>(wp), wp, lp);
  }
  if (lp == 0) RunStop(morvane::CM_RUNSTOPPED);
  return 0;
}

LRESULT TCapture::CcNewFrame(WPARAM, LPARAM framenumber) {
  if (isCapture) return 0;
  const int frame = static_cast<int>(framenumber);
  CurrentFrame = frame;
  if (StatusBar) StatusBar->UpdateFrameNumber(frame);
  const ZEVHeader* header = FrameBuffer->GetInfo(frame);
  POINT location{header->Capture.CaptureLoc.x, header->Capture.CaptureLoc.y};
  Config->SetPanAndZoom(location, header->Capture.ZoomIndex);
  if (header->Aperture.DrawShape != morvane::draw_shape::kNone) Config->SetAperture(header->Aperture);
  if (Computations) Computations->Compute(frame, false);
  Post(morvane::kNewFrame, frame);
  if (morvane::BeamServices* beam = Config->GetBeam()) beam->UpdateConfig(frame, false);
  return 0;
}

LRESULT TCapture::CcUpdateConfig(WPARAM wp, LPARAM lp) {
  TEventInfo info(static_cast<UINT>(wp));
  if (Process->Find(info)) Process->Dispatch(info, wp, lp);
  switch (wp) {
    case morvane::kCameraChanged:
      Camera = Config->GetCamera();
      break;
    case morvane::kCaptureChanged: {
      const CaptureStruct capture = Config->GetCapture();
      if (capture.Summing != Capture.Summing || capture.Average != Capture.Average) {
        // The accumulation starts again with the next capture.
        if (capture.Summing || capture.Average) CaptureFirstFrame = true;
        CapturesPerFrame = capture::FramesPerResult(capture);
      }
      Capture = capture;
      break;
    }
    case morvane::kComputationsChanged:
      Comp = Config->GetComputations();
      break;
    case morvane::kLoggingChanged:
      Logging = Config->GetLogging();
      break;
    default:
      break;
  }
  return 0;
}
