// TCapture's run control: starting and stopping a capture, the capture and
// sync messages of the driver's notification thread, the time limit, and the
// wait for a frame.
#include "components/capture/component/capture.h"
#include "components/capture/exceptions/capture_exceptions.h"
#include "components/capture/subscriber/console_blocks.h"
#include <algorithm>

#include "platform/grabber_wire/grabber_numbers.h"
#include "platform/vcl/application.h"

namespace components::capture {

void TCapture::RunStop(bool run) {
  if (run) {
    if (Running) return;
    if (HelivexMode && ConsoleSubscriber) {
      if (!ConsoleOpen) ConsoleSubscriber->Open();
      ConsoleSubscriber->Start();
    } else if (!HelivexMode && VxD) {
      // A board that went away is opened again; while it cannot be, nothing runs.
      if (VxD->Lost && !ReopenBoard()) {
        if (FOnVSyncChange) FOnVSyncChange(this);
        return;
      }
      VxD->RunOption = false;
      VxD->RunFrameCount = 7;
      VxD->SetRunStop(true);
      VxD->SetCaptureOk(1);
    }
    NewCapture.Msg = 0;  // a capture of an earlier run is forgotten
    Running = true;
    CaptureFirstFrame = true;
    CapturesLeft = 1;
    if (Capture.Average) CapturesLeft *= Capture.AverageFrames;
    if (Capture.Summing) CapturesLeft *= Capture.SummingFrames;
    TimedOut = false;
    if (grabber_wire::WaitsForTrigger(Capture.TriggerType) && CaptureTimeout != 0 && Timer) {
      Timer->SetInterval(static_cast<unsigned>(CaptureTimeout) * 1000u);
      Timer->SetEnabled(true);
    }
    return;
  }
  if (!Running) return;
  if (HelivexMode && ConsoleSubscriber) {
    ConsoleSubscriber->Stop();
  } else if (!HelivexMode && VxD) {
    VxD->SetRunStop(false);
  }
  Running = false;
}

void TCapture::WaitCapture() {
  struct Waiting {
    int& depth;
    explicit Waiting(int& d) : depth(d) { ++depth; }
    ~Waiting() { --depth; }
  } waiting(waiting_);
  // A start that could not open a lost board again captures nothing: the
  // wait would never end.
  if (!Running && !HelivexMode && VxD && VxD->Lost) {
    RunControl = 0;
    throw EAbortRun();
  }
  do {
    if (VxD && VxD->GetOnCapture()) {
      vcl::Application->ProcessMessages();
    } else {
      vcl::Application->HandleMessage();
    }
  } while (Running && RunControl == 0 && !vcl::Application->Terminated());
  // An ending application (its main window closed, or destroyed by another
  // program with the windows the captures are told to) aborts the run: the
  // frames waited for may never come.
  if (RunControl == 0 && vcl::Application->Terminated()) RunControl = 4;
  const int code = RunControl;
  RunControl = 0;
  switch (code) {
    case 3:
      throw EEndRun();
    case 4:
      throw EAbortRun();
    case 6:
      throw ESkipRun();
    default:
      return;
  }
}

void TCapture::Dispatch(vcl::TMessage& Message) {
  switch (Message.Msg) {
    case grabber_wire::kMessageBufferFilled:
      CcCaptureNewCapture(Message);
      return;
    case grabber_wire::kMessageVideoSync:
      CcCaptureVSync(Message);
      return;
    case kMessageDeviceLost:
      CcCaptureDeviceLost(Message);
      return;
    default:
      vcl::TCustomControl::Dispatch(Message);
  }
}

void TCapture::CcCaptureNewCapture(vcl::TMessage& Message) {
  // The newest capture wins, but the buffer it replaces goes back to the
  // driver, or the driver would run out of buffers to fill.
  if (NewCapture.Msg != 0 && !HelivexMode && VxD) VxD->SetCaptureOk(static_cast<std::uint32_t>(NewCapture.LParam));
  NewCapture = Message;
}

void TCapture::CcCaptureVSync(vcl::TMessage& Message) {
  VSyncState = Message.LParam != 0;
  if (FOnVSyncChange) FOnVSyncChange(this);
}

void TCapture::CcCaptureDeviceLost(vcl::TMessage& /*Message*/) {
  if (HelivexMode || !VxD || VxD->Lost) return;  // a board of the past, or told already
  VxD->BoardLost();
  if (Timer) Timer->SetEnabled(false);
  RunStop(false);
  NewCapture.Msg = 0;
  // A frame waited for will not come: the waiting run is aborted, not
  // handed a frame that was never captured.
  if (waiting_ > 0) RunControl = 4;
  VSyncState = false;
  if (FOnVSyncChange) FOnVSyncChange(this);
}

bool TCapture::ReopenBoard() {
  if (!VxD->Reopen()) return false;
  VxD->SetCameraSpecial(CameraSpecial);
  VxD->SetCamera(Camera);
  VxD->SetCapture(Capture);
  return true;
}

void TCapture::OnTimer(vcl::TObject* /*Sender*/) {
  if (Timer) Timer->SetEnabled(false);
  RunStop(false);
  TimedOut = true;
}

}  // namespace components::capture

namespace components::capture {

void TCapture::MakeNewHeader(int buffer, display::VCLHeader* h) {
  *h = GetGenericHeader();
  if (!HelivexMode && VxD) {
    if (const tagCaptureInfo* info = VxD->GetVxDHeader(buffer)) {
      h->Interlaced = info->Interlaced;
      h->CaptureResolution = info->CaptureResolution;
      h->CameraInput = info->CameraInput;
    }
  }
  const auto z = h->Results.ZLocation;
  const auto wheel_a = h->Results.WheelA;
  const auto wheel_b = h->Results.WheelB;
  h->Results = display::ResultsStruct{};
  h->Results.ZLocation = z;
  h->Results.WheelA = wheel_a;
  h->Results.WheelB = wheel_b;
  if (HelivexMode) {
    h->AC = static_cast<std::int32_t>(BigEndianWord(LastConsoleBlock, kACWord));
    const std::uint32_t status = BigEndianWord(LastConsoleBlock, kFrameStateWord);
    if (status & kFrameStateComplete) h->Flags |= display::kFlagComplete;
    if (status & kFrameStateConsoleStatus) h->Flags |= display::kFlagConsoleStatus;
    if (GetIBP()) h->Flags |= display::kFlagIBP;
  } else if (HasData(kReferenceFrame)) {
    h->AC = std::max(1, static_cast<int>(GetFrame(kReferenceFrame)->GetHeader()->Mean + 0.5));
    if (h->AC > 0) h->Flags |= display::kFlagComplete;
  }
}

void TCapture::DoProcess(int buffer, int frame, int& left, bool& first) {
  display::TVCLFrame<int>* target = GetFrame(frame);
  const bool eight_bit = !HelivexMode && GetFrameGrabberModel() == bmGen1Bits8;
  const void* source = HelivexMode ? static_cast<const void*>(ConsoleFrame.data())
                                   : static_cast<const void*>(VxD ? VxD->GetVxDCapture(buffer) : nullptr);
  const std::size_t bytes = HelivexMode ? sizeof ConsoleFrame : VxD ? VxD->GetVxDCaptureBytes(buffer) : 0;
  const display::TVCLFrame<int>* reference =
      !HelivexMode && HasData(kReferenceFrame) ? GetFrame(kReferenceFrame) : nullptr;
  if (!source) {
    left = 0;
    return;
  }
  ProcessInto(source, bytes, eight_bit, *target, reference, left, first);
}

bool TCapture::Readable(int buffer) const { return HelivexMode || (VxD && VxD->GetVxDCapture(buffer)); }

void TCapture::IdleHandler(vcl::TObject* /*Sender*/, bool& Done) {
  // Every capture comes as a message: until one is stored the application
  // waits for messages, instead of calling this again and again.
  if (!Running || NewCapture.Msg == 0) return;
  NewCapture.Msg = 0;
  // One more pass before the wait, so that a loop pumping messages (such as
  // WaitCapture) sees what this capture changed.
  Done = false;
  const int b = static_cast<int>(NewCapture.LParam);
  if (!Readable(b)) {
    // Nothing to read: no frame is made of it, and the board fills the buffer again.
    if (VxD) VxD->SetCaptureOk(static_cast<std::uint32_t>(b));
    return;
  }
  TakeCapture(b, CaptureTaker::kIdleHandler);
}

void TCapture::OnCapture(int buffer) {
  if (Readable(buffer)) TakeCapture(buffer, CaptureTaker::kHost);
}

void TCapture::TakeCapture(int buffer, CaptureTaker taker) {
  const bool idle = taker == CaptureTaker::kIdleHandler;
  if (Timer) Timer->SetEnabled(false);
  display::TVCLFrame<int>* frame = GetFrame(CurrentFrame);
  // Between a frame's first and last captures the idle handler keeps a
  // header that a valid reference has completed; a host's capture always
  // starts one afresh.
  if (!idle || CapturesLeft == 1 || !(frame->GetHeader()->Flags & display::kFlagComplete)) {
    MakeNewHeader(buffer, frame->GetHeader());
  }
  DoProcess(buffer, CurrentFrame, CapturesLeft, CaptureFirstFrame);
  // A host's single-shot run wants captures for as long as it runs.
  const bool more =
      idle ? CapturesLeft != 0 : Running && (CapturesLeft != 0 || Capture.CaptureMethod == capture_method::kSingleShot);
  if (more) {
    // The console sends its next frame by itself.
    if (!HelivexMode && VxD) VxD->SetCaptureOk(static_cast<std::uint32_t>(buffer));
    return;
  }
  RunStop(false);
  frame->GetHeader()->Flags |= display::kFlagComplete;
  if (FOnNewFrame) FOnNewFrame(this);
}

}  // namespace components::capture
