// The run base's life and its notification handlers: the M2 settings kept
// current, the four completion signals of the frame waited for, the frame
// time-out, a lost video sync or device, the wheels of a shown frame.
#include "morvane/m2/runs/run_mode.h"

#include "morvane/capture/run_length.h"
#include "morvane/config/config.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/m2/axes/nd_list.h"
#include "morvane/m2/dialogs/run_choice.h"
#include "morvane/caustic/m2_diag.h"
#include "morvane/records/messages.h"
#include "platform/win/timer.h"

// clang-format off
DEFINE_RESPONSE_TABLE1(TMode, TCapture)
  EV_MESSAGE(morvane::kM2Changed, CcUpdateConfig),
END_RESPONSE_TABLE;
// clang-format on

TDblPoint TMode::SummingAverage{0.0, 0.0};
std::int32_t TMode::CalibrateCount = 0;

TMode::TMode(morvane::MDIClientServices* client, TConfig* config, morvane::VxDCallServices* vxd,
             TFrameBuffer* frameBuffer, TComputations* computations, bool videoInput)
    : TCapture(client, config, vxd, frameBuffer, computations, videoInput) {
  // The run modes announce their runs themselves, not each acquisition.
  AcquisitionsAreRuns = false;
  M2 = Config->GetM2();
  Config->SetRunning(isRunning);
  morvane::SwitchDiag(Config->GetEXEPath());
  RegisterRunChoiceDialog();
}

TMode::~TMode() {
  if (Client) KillTimer(Client->ClientHandle(), morvane::kFrameTimeOutTimer);
}

void TMode::FetchResults() { Results = Config->GetResults(true); }

void TMode::StoreCapture(const CaptureStruct& capture) { ApplyCapture(capture); }

LRESULT TMode::CcCaptureVSync(WPARAM wp, LPARAM lp) {
  if (lp == 0) doException = morvane::m2::kRequestAbort;
  return TCapture::CcCaptureVSync(wp, lp);
}

LRESULT TMode::CcDeviceLost(WPARAM wp, LPARAM lp) {
  const LRESULT lost = TCapture::CcDeviceLost(wp, lp);
  if (lost) doException = morvane::m2::kRequestAbort;
  return lost;
}

LRESULT TMode::CcDisplayDone(WPARAM msg, LPARAM frame) {
  // A capture in the middle of a result hands its buffer back by itself:
  // that is no signal of the frame waited for.
  if (!HandingBack) {
    const UINT signal = static_cast<UINT>(msg);
    if (signal == morvane::kResultsShown) FetchResults();
    SyncRemote |= morvane::capture::CompletionBit(signal);
    if ((SyncRemote & morvane::capture::kAllSignals) == morvane::capture::kAllSignals) {
      isDisplay = true;
      FetchResults();
    }
  }
  return TCapture::CcDisplayDone(msg, frame);
}

LRESULT TMode::CcNewFrame(WPARAM wp, LPARAM frame) {
  const ZEVHeader* header = FrameBuffer->GetInfo(static_cast<int>(frame));
  if (header && StatusBar) {
    // During a run the frame is the current measurement's, taken where the
    // run has set the wheels; its header holds them only once the run has
    // written it (live frames never).
    if (isRunning) {
      const NDCombined nd = morvane::m2::SelectedND(Config->GetM2());
      StatusBar->SetND(nd.WheelA, nd.WheelB);
    } else {
      StatusBar->SetND(header->Quant.WheelA, header->Quant.WheelB);
    }
  }
  return TCapture::CcNewFrame(wp, frame);
}

LRESULT TMode::CcUpdateConfig(WPARAM msg, LPARAM lp) {
  TCapture::CcUpdateConfig(msg, lp);
  if (msg == morvane::kM2Changed) M2 = Config->GetM2();
  return 0;
}

void TMode::CmRunStop(UINT id) {
  TCapture::CmRunStop(id);
  // Start/Stop during the factory calibration ends its run calibration,
  // whose waits count the frame's signals rather than the acquisition.
  if (inSequence && id == morvane::CM_RUNSTOP) doException = morvane::m2::kRequestAbort;
}

void TMode::EvTimer(UINT timerId) {
  if (timerId != morvane::kFrameTimeOutTimer) {
    TCapture::EvTimer(timerId);
    return;
  }
  if (Client) KillTimer(Client->ClientHandle(), timerId);
  // The triggered capture never came: the board stops waiting for it.
  RunStop(morvane::CM_RUNSTOPPED);
  isDisplay = true;
  wasTimeOut = true;
}
