// The road of one frame: a filled driver buffer into work (or pending), its
// header, the demo picture, the pixel processor, the computations and the
// display, and the buffer's hand-back once its four signals have come.
#include "morvane/capture/capture.h"

#include <algorithm>

#include "morvane/compute/compute.h"
#include "morvane/config/config.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/process/process.h"
#include "morvane/records/app_settings.h"
#include "morvane/records/messages.h"

namespace capture = morvane::capture;

namespace {

bool IsBuffer(LPARAM number) { return number >= 1 && number <= 3; }

// The summing frame was started with other settings than this capture's.
bool SummingDiffers(const ZEVHeader& summing, const ZEVHeader& header) {
  const CaptureStruct& a = summing.Capture;
  const CaptureStruct& b = header.Capture;
  return a.CaptureLoc.x != b.CaptureLoc.x || a.CaptureLoc.y != b.CaptureLoc.y || a.ZoomIndex != b.ZoomIndex ||
         a.SummingFrames != b.SummingFrames || a.AverageFrames != b.AverageFrames;
}

}  // namespace

LRESULT TCapture::CcQueueCapture(WPARAM, LPARAM BufferNumber) {
  // The driver names buffers 1..3; anything else (the end-of-block notice
  // names none) is no buffer to take.
  if (!IsBuffer(BufferNumber)) return 0;
  const auto buffer = static_cast<std::int32_t>(BufferNumber);
  if (BufferUse[0] == 0) {
    BufferUse[0] = buffer;
    CcNewCapture(morvane::kProcessBuffer, buffer);
  } else {
    BufferUse[1] = buffer;  // a pending buffer that was there is dropped
  }
  return 0;
}

bool TCapture::RunProcessor(int buffer, int frame, bool& make_bitmap) {
  return Process->DoProcess(buffer - 1, frame, CapturesPerFrame, CaptureFirstFrame, make_bitmap);
}

// The four signals that hand a driver buffer back, and who raises each:
//
//   signal            a shown result (FinishResult)        a capture or result not shown (SignalAll)
//   kDisplayDone      the beam window; posted here without  called directly
//   kFrameDataLogged  called directly                      called directly
//   kResultsShown     the results window after the          called directly
//                     computations; posted here without
//   kResultsLogged    called directly                      called directly
//
// A counted run's stored result also posts kDisplayDone and kResultsShown
// and calls kResultsLogged before SignalAll hands its buffer back.
constexpr UINT kHandBackSignals[] = {morvane::kDisplayDone, morvane::kFrameDataLogged, morvane::kResultsShown,
                                     morvane::kResultsLogged};

void TCapture::SignalAll() {
  HandingBack = true;
  for (UINT signal : kHandBackSignals) CcDisplayDone(signal, 0);
  HandingBack = false;
}

LRESULT TCapture::CcNewCapture(WPARAM, LPARAM BufferNumber) {
  // While stopped the buffer stays marked in work until the next start.
  if (!isCapture || !IsBuffer(BufferNumber)) return 0;
  const int buffer = static_cast<int>(BufferNumber);
  ZEVHeader header;
  const int next_frame = StartResultHeader(buffer, header);
  if (Demo()) FakeFrame(buffer);

  const bool display_follows = BeamShown();
  if (Capture.Summing || Capture.Average) RestartSummingOnNewSettings(header);

  const std::int32_t method = Capture.CaptureMethod;
  if (method == morvane::capture_method::kSingleShot || method == morvane::capture_method::kBlock) {
    CountedRunCapture(buffer, next_frame, display_follows);
    return 0;
  }
  ContinuousCapture(buffer, next_frame, display_follows);
  if (morvane::M2PlotWindowServices* plot = Config->GetM2PlotWindow()) plot->UpdateWindow();
  if (morvane::M2ToolbarServices* toolbar = Config->GetM2Toolbar()) toolbar->UpdateWindow();
  return 0;
}

int TCapture::StartResultHeader(int buffer, ZEVHeader& header) {
  CaptureBufferNumber = buffer;
  const bool live = Capture.CaptureMethod == morvane::capture_method::kLiveVideo;
  int next_frame = morvane::kLiveHeaderFrame;
  if (!live) {
    CurrentFrame = std::max(0, Config->GetCurrentFrame());
    next_frame = CurrentFrame;
  }
  MakeNewHeader(buffer, &header);
  header.FrameNumber = next_frame;
  FrameBuffer->SetFrameHeader(next_frame, header);
  FrameBuffer->ValidateFrame(next_frame, true);
  return next_frame;
}

void TCapture::RestartSummingOnNewSettings(const ZEVHeader& header) {
  const TFrame<int>* summing = FrameBuffer->GetSummingAverageFrame();
  if (summing && SummingDiffers(*summing->header, header)) {
    CaptureFirstFrame = true;
    CapturesPerFrame = capture::FramesPerResult(Capture);
  }
}

// Single shots and blocks: every capture's buffer goes back at once; only
// the run's last result is shown.
void TCapture::CountedRunCapture(int buffer, int next_frame, bool display_follows) {
  const bool block = Capture.CaptureMethod == morvane::capture_method::kBlock;
  bool make_bitmap = display_follows;
  CapturesPerFrame -= 1;
  if (CapturesPerFrame <= 0) NumberFrames -= 1;
  if (NumberFrames <= 0) {
    // The last result of the run: the run stops before it is processed, so
    // its buffer is not handed back during this run.
    RunStop(morvane::CM_RUNSTOPPED);
    if (block) Post(morvane::kConsoleFrame, 0);
    if (isGainRunning && GainStatus) GainStatus->SetValue(100);
    RunProcessor(buffer, next_frame, make_bitmap);
    CurrentFrame = next_frame;
    UpdateStatusBar();
    CaptureInterval = 0;
    FinishResult(display_follows, make_bitmap);
    return;
  }
  if (isGainRunning && GainStatus && Capture.AverageFrames > 0) {
    GainStatus->SetValue(static_cast<int>(static_cast<double>(Capture.AverageFrames - CapturesPerFrame) /
                                          Capture.AverageFrames * 100.0));
  }
  make_bitmap = false;
  RunProcessor(buffer, next_frame, make_bitmap);
  if (CapturesPerFrame > 0) {
    CaptureFirstFrame = false;
  } else {
    // A result of the run that is stored and announced, not shown.
    CaptureFirstFrame = true;
    CapturesPerFrame = capture::FramesPerResult(Capture);
    CurrentFrame = next_frame;
    Post(morvane::kLogFrameData, CurrentFrame);
    Post(morvane::kDisplayDone, CurrentFrame);
    Post(morvane::kResultsShown, CurrentFrame);
    CcDisplayDone(morvane::kResultsLogged, 0);
    UpdateStatusBar();
    CaptureInterval = 0;
  }
  SignalAll();  // the buffer goes back at once
}

// Continuous, live video and off-line runs: a capture in the middle of a
// result goes back at once, a complete result is shown.
void TCapture::ContinuousCapture(int buffer, int next_frame, bool display_follows) {
  bool make_bitmap = display_follows;
  CapturesPerFrame -= 1;
  RunProcessor(buffer, next_frame, make_bitmap);
  if (CapturesPerFrame > 0) {
    CaptureFirstFrame = false;
    SignalAll();
    return;
  }
  if (capture::CountsByStatistics(Logging, Comp)) {
    NumberFrames -= 1;
    if (NumberFrames <= 0) {
      RunStop(morvane::CM_RUNSTOPPED);
      Post(morvane::kStatisticsRunEnded, 0);
    }
  }
  CaptureFirstFrame = true;
  CapturesPerFrame = capture::FramesPerResult(Capture);
  CurrentFrame = next_frame;
  UpdateStatusBar();
  CaptureInterval = 0;
  FinishResult(display_follows, make_bitmap);
}

void TCapture::FinishResult(bool display_follows, bool make_bitmap) {
  CcDisplayDone(morvane::kFrameDataLogged, 0);
  const bool live = Capture.CaptureMethod == morvane::capture_method::kLiveVideo;
  // Computations that could not get their memory post nothing, so nobody
  // would show the results: the capture object raises that signal itself.
  if (!live && Computations && Computations->Enabled()) {
    Computations->Compute(CurrentFrame, true);
  } else {
    Post(morvane::kResultsShown, CurrentFrame);
  }
  CcDisplayDone(morvane::kResultsLogged, 0);
  Post(morvane::kNewFrame, CurrentFrame);
  if (morvane::BeamServices* beam = display_follows ? Config->GetBeam() : nullptr) {
    beam->UpdateConfig(CurrentFrame, make_bitmap);
  } else {
    const ZEVHeader* header = FrameBuffer->GetInfo(CurrentFrame);
    if (StatusBar) StatusBar->UpdateStatus(header->AC, header->RS, header->GC);
    Post(morvane::kDisplayDone, CurrentFrame);
  }
}

LRESULT TCapture::CcDisplayDone(WPARAM id, LPARAM) {
  if (!isCapture) return 0;
  SyncRemote |= capture::CompletionBit(static_cast<UINT>(id));
  if ((SyncRemote & capture::kAllSignals) != capture::kAllSignals) return 1;
  SyncRemote = 0;
  if (BufferUse[0] == 0) return 0;

  const std::int32_t done = BufferUse[0];
  BufferUse[0] = BufferUse[1];
  BufferUse[1] = 0;
  if (Companion()) {
    morvane::SetHeliVex3CanSendData(true);
  } else if (VxD) {
    ULONG result = 0;
    VxD->IncrCaptureOk(static_cast<ULONG>(done), &result);
  }
  if (Demo()) Post(morvane::kBufferFilled, done == 3 ? 1 : done + 1);
  if (BufferUse[0] != 0) Post(morvane::kProcessBuffer, BufferUse[0]);
  return 0;
}
