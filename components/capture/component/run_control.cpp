// TCapture's run control: starting and stopping a capture, the capture and
// sync messages of the driver's notification thread, the time limit, and the
// wait for a frame.
#include "components/capture/component/capture.h"
#include "components/capture/component/capture_exceptions.h"
#include "platform/vcl/application.h"

namespace components::capture {

namespace {
constexpr unsigned kMsgNewCapture = 0x3402;
constexpr unsigned kMsgVSync = 0x3404;
}  // namespace

void TCapture::RunStop(bool run) {
  if (run) {
    if (Running) return;
    if (!HelivexMode && VxD) {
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
    if (Capture.TriggerType >= 2 && CaptureTimeout != 0 && Timer) {
      Timer->SetInterval(static_cast<unsigned>(CaptureTimeout) * 1000u);
      Timer->SetEnabled(true);
    }
    return;
  }
  if (!Running) return;
  if (!HelivexMode && VxD) VxD->SetRunStop(false);
  Running = false;
}

void TCapture::WaitCapture() {
  do {
    if (VxD && VxD->GetOnCapture()) {
      vcl::Application->ProcessMessages();
    } else {
      vcl::Application->HandleMessage();
    }
  } while (Running && RunControl == 0);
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
    case kMsgNewCapture:
      CcCaptureNewCapture(Message);
      return;
    case kMsgVSync:
      CcCaptureVSync(Message);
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

void TCapture::OnTimer(vcl::TObject* /*Sender*/) {
  if (Timer) Timer->SetEnabled(false);
  RunStop(false);
  TimedOut = true;
}

}  // namespace components::capture
