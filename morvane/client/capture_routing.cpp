/*
 * Chooses the capture object that fits the M2 settings and passes capture messages on to it.
 * CcCapture offers each message to the present capture; on kM2Changed it then lets RecreateCapture
 * replace that object if the mode, real-time or live-video setting differs. The client's M2 member
 * records the settings last acted on, so it is updated only after the comparison.
 */
#include "morvane/capture/capture.h"
#include "morvane/client/mdi_client.h"
#include "morvane/lib/run_exceptions.h"
#include "morvane/m2/runs/run_mode.h"
#include "morvane/records/app_settings.h"
#include "morvane/records/messages.h"
#include "morvane/remote/remote.h"
#include "morvane/status/status_bar.h"

namespace morvane::client {

CaptureKind FirstCaptureKind(const M2Struct& m2) {
  return m2.M2Mode == m2_mode::kAutomatic ? CaptureKind::kAuto : CaptureKind::kManual;
}

// Compares the three settings that CaptureKindFor reads, not its result. With RealTime on, a
// change of LiveVideo leaves the kind the same but still counts as a change.
bool CaptureKindChanges(const M2Struct& before, const M2Struct& after) {
  return before.M2Mode != after.M2Mode || before.RealTime != after.RealTime || before.LiveVideo != after.LiveVideo;
}

CaptureKind CaptureKindFor(const M2Struct& m2) {
  const bool automatic = m2.M2Mode == m2_mode::kAutomatic;
  // Real time outranks live video: with both on in automatic mode the kind is kAutoRealTime. Live
  // video alone gives kPlain in either mode.
  if (m2.RealTime) return automatic ? CaptureKind::kAutoRealTime : CaptureKind::kManualRealTime;
  if (m2.LiveVideo) return CaptureKind::kPlain;
  return automatic ? CaptureKind::kAuto : CaptureKind::kManual;
}

}  // namespace morvane::client

bool ZEVPCMDIClient::CheckBaseline(bool closeShutter) {
  auto* mode = dynamic_cast<TMode*>(Capture.get());
  if (!mode || !Config) return false;
  // The mode is given the toolbar before the check starts.
  mode->SetM2Toolbar(Config->GetM2Toolbar());
  try {
    mode->CheckBaselyne(closeShutter, true);
  } catch (const xmsg&) {
    // Ended unchecked (an abort left pending by a lost device, the user's
    // answer): the caller says so, and the program goes on.
    return false;
  }
  return true;
}

bool ZEVPCMDIClient::CaptureVideoInput() const { return Capture && Capture->GetVideoInput(); }

LRESULT ZEVPCMDIClient::CcCapture(WPARAM wParam, LPARAM lParam) {
  // A console frame reaches the capture as an ordinary filled buffer. The id no longer tells the
  // two apart, so the test for a console frame below looks at wParam.
  const UINT id = wParam == morvane::kConsoleFrame ? morvane::kBufferFilled : static_cast<UINT>(wParam);
  if (morvane::GetHeliVex3()) {
    if (id == morvane::CM_RUNSTARTED) HeliVexStart();
    if (id == morvane::CM_RUNSTOPPED) HeliVexStop();
  }
  // Offered before kM2Changed is acted on, because RecreateCapture may destroy this object.
  if (Capture) {
    morvane::client::OfferMessage(Capture.get(), id, id, lParam);
    morvane::client::OfferCommand(Capture.get(), id, id, lParam);
  }
  if (id == morvane::kM2Changed) {
    const M2Struct m2 = Config ? Config->GetM2() : M2;
    RecreateCapture(m2);
    M2 = m2;
    CcUpdateConfig(morvane::kM2Changed, lParam);
  } else if (wParam == morvane::kConsoleFrame) {
    // The console delivers the next frame only once this one has been taken.
    HeliVexStart();
  }
  return 0;
}

void ZEVPCMDIClient::CmCapture(UINT id) { CcCapture(id, 0); }

void ZEVPCMDIClient::RecreateCapture(const M2Struct& m2) {
  if (!Config || !morvane::client::CaptureKindChanges(M2, m2)) return;
  // Read before the reset, so the new capture keeps the old one's input; true if there was none.
  const bool videoInput = Capture ? Capture->GetVideoInput() : true;
  Capture.reset();
  const morvane::CaptureKind kind = morvane::client::CaptureKindFor(m2);
  Capture = MakeCapture(kind, videoInput);
  switch (kind) {
    case morvane::CaptureKind::kPlain: {
      // The whole record is copied and handed back, so the fields not set here keep their values.
      CaptureStruct capture = CaptureS;
      capture.CaptureMethod = morvane::capture_method::kContinuous;
      Config->SetCapture(capture);
      if (StatusBar) StatusBar->SetCurrentFrame(0);
      ApertureStruct aperture = Config->GetAperture();
      aperture.DrawShape = morvane::draw_shape::kNone;
      aperture.AutoAperture = false;
      Config->SetAperture(aperture);
      break;
    }
    case morvane::CaptureKind::kAuto:
    case morvane::CaptureKind::kManual: {
      if (StatusBar) StatusBar->SetCurrentFrame(1);
      ApertureStruct aperture = Config->GetAperture();
      aperture.AutoAperture = true;
      Config->SetAperture(aperture);
      break;
    }
    // The real-time kinds leave the aperture and the current frame as they are.
    case morvane::CaptureKind::kAutoRealTime:
    case morvane::CaptureKind::kManualRealTime:
      break;
  }
}
