// What the run base does at a table position with the frame it took: the
// zone of the position, the run aperture around the beam, and the checked
// data frame with the reactions by zone.
#include <algorithm>

#include "morvane/compute/compute.h"
#include "morvane/config/config.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/lib/run_exceptions.h"
#include "morvane/m2/axes/nd_list.h"
#include "morvane/m2/dialogs/run_choice.h"
#include "morvane/caustic/fit_settings.h"
#include "morvane/caustic/m2_diag.h"
#include "morvane/m2/runs/run_geometry.h"
#include "morvane/m2/runs/run_mode.h"
#include "morvane/process/process.h"
#include "morvane/records/messages.h"
#include "platform/grabber_wire/grabber_numbers.h"
#include "platform/win/post.h"
#include "platform/win/send.h"

namespace m2 = morvane::m2;

namespace {

// The post-processed copy of a frame that the run aperture is measured on.
constexpr int kApertureFrame = morvane::kPostProcessingFrame;
// The run aperture's fraction when the registry gives none.
constexpr double kShrinkFraction = 0.25;
// The video trigger, the one that may retake a frame once at zone 4.

constexpr char kSevere[] =
    "The beam is severely Misaligned.  \n    Align the beam and press Retry.  \n    Press Skip to skip to the next "
    "location.  \n    Press Abort to abort the run.  \n";
// The space after \xB2 ends the hex escape; a letter from a to f directly after it would be read
// as part of the character.
constexpr char kSevereEnd[] =
    "The beam is severely Misaligned.  \n    Align the beam and press Retry.  \n    Press Skip to skip to the next "
    "location.  \n    Press Abort to abort the run.  \n    Press End to end the run and attempt M\xB2 computation.  \n";
constexpr char kSlight[] =
    "The beam is slightly Misaligned.  \n    Align the beam and press Retry.  \n    Press Skip to skip to the next "
    "location.  \n    Press Abort to abort the run.  \n    Press End to end the run and attempt M\xB2 computation.  \n";

}  // namespace

int TMode::ZoneCheck(double nextZLocation) { return m2::ZoneOf(Config->GetM2Results(), nextZLocation); }

// Measures the beam of `framenumber` on the processed copy and shrinks the stored aperture around
// it. The copy is the current frame while its results are published, and `framenumber` is made
// current again only after the new aperture is stored.
void TMode::DrawAperture(int framenumber) {
  double fraction = kShrinkFraction;
  morvane::ReadProgramTextNumber("Shrink", fraction);
  ApertureStruct aperture = Config->GetAperture();
  const HWND client = Client ? Client->ClientHandle() : nullptr;

  // The beam is measured on a copy without the noise floor.
  Process->DoProcessAperture(framenumber, kApertureFrame);
  Computations->Compute(kApertureFrame, false);
  if (StatusBar) StatusBar->SetCurrentFrame(kApertureFrame);
  SendMessage(client, morvane::kCurrentFrameChanged, morvane::kCurrentFrameChanged, kApertureFrame);
  PumpWaitingMessages();

  ZEVHeader* header = FrameBuffer->GetInfo(kApertureFrame);
  header->Quant = Results.Quant;
  // Posted, not sent, so the pump after it delivers the message while the copy is still the
  // current frame and its header already holds the results.
  PostMessage(client, morvane::kResultsReady, morvane::kResultsReady, morvane::kStageComplete);
  PumpWaitingMessages();

  // The wider axis sets the size, so a beam of 10 x 8 pixels is handled as one of 10.
  const double larger = std::max(+header->Quant.BeamWidth.x, +header->Quant.BeamWidth.y);
  m2::ShrinkRunAperture(aperture, Config->GetCameraSpecial(), Camera.Resolution, larger, fraction,
                        header->Quant.Centroid);
  Config->SetAperture(aperture);
  if (StatusBar) StatusBar->SetCurrentFrame(framenumber);
  SendMessage(client, morvane::kCurrentFrameChanged, morvane::kCurrentFrameChanged, framenumber);
  PumpWaitingMessages();
}

// Sums frames until the wanted number has passed the checks, then averages them. xRETRY stays
// inside and costs only the frame; xSKIP, xEND and xABORT leave for the caller, with `quant`
// holding just the sums so far.
void TMode::GetDataFrame(int zone, ResultsStruct::QuantStruct& quant) {
  quant = ResultsStruct::QuantStruct{};
  // A count below 1 (from a configuration file) averages nothing.
  const int frames = Capture.Results ? std::max(1, int{Capture.ResultsFrames}) : 1;
  int left = frames;
  // Lives outside the loop: one such retry is granted per data frame, not per camera frame.
  bool retry_once = false;

  // The whole camera window as the aperture, then the user with live video.
  const auto ask = [this](const char* text, int buttons) {
    const m2::RunWindow window = m2::RunWindowOf(Config->GetCameraSpecial(), Camera.Resolution);
    ApertureStruct whole = Config->GetAperture();
    whole.Major = window.width;
    whole.Minor = window.height;
    // Half the size puts the aperture in the middle: a window of 752 x 544 gives a centre of 376,
    // 272.
    whole.CenterXLoc = whole.Major / 2;
    whole.CenterYLoc = whole.Minor / 2;
    whole.Rotation = 0;
    Config->SetAperture(whole);
    switch (DoLiveVideo(text, buttons)) {
      case m2::kButtonAbort:
        throw xABORT();
      case m2::kButtonRetry:
        throw xRETRY();
      case m2::kButtonSkip:
        throw xSKIP();
      case m2::kButtonEnd:
        throw xEND();
      default:
        return;  // the frame is taken as it is
    }
  };
  const auto check = [&] {
    const m2::BeamFit fit = m2::CheckBeamFit(Config->GetAutoAperture(), Capture.CaptureSize);
    const m2::FitReaction reaction = m2::ReactionFor(zone, fit);
    // The single retry writes its own line below, because the text depends on whether the retry is
    // still to be had.
    if (reaction.diag && reaction.action != m2::FitAction::kRetryOnce) morvane::DiagLine("%s", reaction.diag);
    switch (reaction.action) {
      case m2::FitAction::kAccept:
        return;
      case m2::FitAction::kSkip:
        throw xSKIP();
      case m2::FitAction::kRetry:
        throw xRETRY();
      case m2::FitAction::kRetryOnce:
        // Any other trigger goes straight to xEND, as does a video trigger whose retry is spent.
        if (Capture.TriggerType == grabber_wire::kTriggerVideo && !retry_once) {
          retry_once = true;
          morvane::DiagLine("%s", reaction.diag);
          throw xRETRY();
        }
        morvane::DiagLine("%s", reaction.diag_end);
        throw xEND();
      case m2::FitAction::kEnd:
        throw xEND();
      case m2::FitAction::kAskSevere:
        return ask(kSevere, kRsaeRetry | kRsaeSkip | kRsaeAbort);
      case m2::FitAction::kAskSevereEnd:
        return ask(kSevereEnd, kRsaeRetry | kRsaeSkip | kRsaeAbort | kRsaeEnd);
      case m2::FitAction::kAskSlight:
        return ask(kSlight, kRsaeRetry | kRsaeSkip | kRsaeAbort | kRsaeEnd);
    }
  };

  while (left > 0) {
    try {
      CollectFrame();
      // The negated test also catches a NaN total, which a plain `<= 0` would let through.
      if (!(Results.Quant.ApertureTotal > 0)) {
        morvane::DiagLine("\nTotal energy <= 0.\nBeam too small to measure == SKIP");
        throw xSKIP();
      }
      // With the boundary constraint set, the frame is added whatever its fit, and no question is
      // asked.
      if (!M2.CameraImagerBoundaryConstraint) check();
      // Reached only when no check threw, so a rejected frame adds nothing to the sums and does
      // not lower `left`.
      AddToDataFrame(quant);
      --left;
    } catch (const xRETRY&) {
      // The frame is taken again and counts nothing.
    }
  }
  FinishDataFrame(zone, frames, quant);
}

// Only values that FinishDataFrame divides by the frame count are summed here; a new sum needs its
// division there.
void TMode::AddToDataFrame(ResultsStruct::QuantStruct& quant) const {
  quant.FrameTotal += Results.Quant.FrameTotal;
  quant.BeamWidth.x += Results.Quant.BeamWidth.x;
  quant.BeamWidth.y += Results.Quant.BeamWidth.y;
  quant.Diameter += Results.Quant.Diameter;
}

// Widths of 100, 104 and 102 over three frames become 102. With Capture.Results off, GetDataFrame
// passes 1 for `frames` and the sums already are that frame's values. The aperture values,
// centroid, peak and valley are those of the last frame, still in Results.
void TMode::FinishDataFrame(int zone, int frames, ResultsStruct::QuantStruct& quant) const {
  if (Capture.Results) {
    quant.FrameTotal /= frames;
    quant.BeamWidth.x /= frames;
    quant.BeamWidth.y /= frames;
    quant.Diameter /= frames;
  }
  quant.ApertureTotal = Results.Quant.ApertureTotal;
  quant.ApertureFrac = Results.Quant.ApertureFrac;
  quant.Centroid = Results.Quant.Centroid;
  quant.Peak = Results.Quant.Peak;
  quant.Valley = Results.Quant.Valley;
  // The position comes from the run's settings, not from the frame's results.
  quant.ZLocation = M2.ZLocation;
  const NDCombined nd = m2::SelectedND(M2);
  quant.WheelA = nd.WheelA;
  quant.WheelB = nd.WheelB;
  quant.Zone = zone;
}
