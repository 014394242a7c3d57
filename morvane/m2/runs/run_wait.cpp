// Taking one result and waiting for it: the pumped wait that turns a pending
// run-control request into its exception, the frame time-out of a triggered
// capture, and live video under the run dialog.
#include <cstdint>

#include "morvane/capture/run_length.h"
#include "morvane/config/config.h"
#include "morvane/lib/run_exceptions.h"
#include "morvane/m2/dialogs/run_choice.h"
#include "morvane/m2/runs/run_mode.h"
#include "morvane/records/app_settings.h"
#include "morvane/records/messages.h"
#include "platform/grabber_wire/grabber_numbers.h"
#include "platform/owl/window.h"
#include "platform/ui/message_box.h"
#include "platform/win/message_queue.h"
#include "platform/win/timer.h"

namespace m2 = morvane::m2;

namespace {

// Time-out of one capture of a triggered result.
constexpr UINT kVideoTriggerMs = 2000;
constexpr UINT kTriggerInMs = 10000;

constexpr char kTriggerInTimedOut[] =
    "Trigger In timed out after 10 seconds.\nClick Retry to try again.\nClick Cancel to Abort";

}  // namespace

void TMode::WaitForMessages() { WaitMessage(); }

void TMode::WaitCapture() {
  while (!isDisplay && doException == 0) {
    // A quit met while waiting ends the run; the loop further out sees the
    // quit again.
    if (!PumpWaitingMessages()) doException = m2::kRequestAbort;
    if (isDisplay || doException != 0) break;
    WaitForMessages();
  }
  if (doException == 0) return;
  // The start's notice, routed back by the MDI client, must come while
  // running and the stop's while stopped: either one met in the other state
  // would start or stop acquisition again.
  PumpWaitingMessages();
  RunStop(morvane::CM_RUNSTOPPED);
  PumpWaitingMessages();
  ThrowPendingRequest();
}

void TMode::ThrowPendingRequest() {
  const std::int32_t request = doException;
  doException = 0;
  switch (request) {
    case m2::kRequestRetry:
      throw xRETRY();
    case m2::kRequestSkip:
      throw xSKIP();
    case m2::kRequestAbort:
      throw xABORT();
    case m2::kRequestEnd:
      throw xEND();
    default:
      return;
  }
}

void TMode::TakeResult() {
  // A request that came before (a motor wait met it) starts no capture: a
  // lost driver would be told of again.
  if (doException != 0) ThrowPendingRequest();
  isDisplay = false;
  RunStop(morvane::CM_RUNSTARTED);
  WaitCapture();
}

bool TMode::TakeResultWithin(UINT perCaptureMs) {
  const HWND client = Client ? Client->ClientHandle() : nullptr;
  CapturesPerFrame = morvane::capture::FramesPerResult(Capture);
  SetTimer(client, morvane::kFrameTimeOutTimer, perCaptureMs * static_cast<UINT>(CapturesPerFrame), nullptr);
  wasTimeOut = false;
  try {
    TakeResult();
  } catch (...) {
    KillTimer(client, morvane::kFrameTimeOutTimer);
    throw;
  }
  KillTimer(client, morvane::kFrameTimeOutTimer);
  return !wasTimeOut;
}

void TMode::CollectFrame() {
  for (;;) {
    const int trigger = Capture.TriggerType;
    if (trigger == grabber_wire::kTriggerFreeRunning || trigger == grabber_wire::kTriggerOut) {
      TakeResult();
      return;
    }
    if (trigger != grabber_wire::kTriggerVideo && trigger != grabber_wire::kTriggerIn) return;

    if (TakeResultWithin(trigger == grabber_wire::kTriggerVideo ? kVideoTriggerMs : kTriggerInMs)) return;

    if (trigger == grabber_wire::kTriggerVideo) {
      // One free-running result instead, without a word.
      const CaptureStruct kept = Capture;
      CaptureStruct free_running = kept;
      free_running.TriggerType = grabber_wire::kTriggerFreeRunning;
      StoreCapture(free_running);
      try {
        TakeResult();
      } catch (...) {
        StoreCapture(kept);
        throw;
      }
      StoreCapture(kept);
      return;
    }
    if (MessageBox(nullptr, kTriggerInTimedOut, "Trigger Time Out", MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY) {
      throw xABORT();
    }
  }
}

int TMode::AskRun(const char* message, int whichbuttons) {
  const HWND client = Client ? Client->ClientHandle() : nullptr;
  if (TWindow* owner = TWindow::GetWindowPtr(client)) {
    TRSAE dialog(owner, message, whichbuttons);
    return dialog.Execute();
  }
  TWindow owner(client);
  TRSAE dialog(client ? &owner : nullptr, message, whichbuttons);
  return dialog.Execute();
}

int TMode::DoLiveVideo(const char* message, int whichbuttons) {
  CaptureStruct live = Capture;
  live.CaptureMethod = morvane::capture_method::kContinuous;
  Config->SetCapture(live);
  PumpWaitingMessages();
  RunStop(morvane::CM_RUNSTARTED);
  PumpWaitingMessages();  // the start's notice while running
  const int button = AskRun(message, whichbuttons);
  RunStop(morvane::CM_RUNSTOPPED);
  CaptureStruct single = Capture;
  single.CaptureMethod = morvane::capture_method::kSingleShot;
  Config->SetCapture(single);
  PumpWaitingMessages();
  return button;
}
