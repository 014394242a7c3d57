// One automatic run: the series of runs, the position loop with its
// run-control exceptions, one table position, the frame header, the final
// computation and the abort.
#include <algorithm>
#include <cmath>

#include "morvane/compute/compute.h"
#include "morvane/config/config.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/lib/run_exceptions.h"
#include "morvane/m2/auto/auto_mode.h"
#include "morvane/m2/auto/auto_positions.h"
#include "morvane/m2/axes/nd_list.h"
#include "morvane/m2/dialogs/run_choice.h"
#include "morvane/caustic/m2_diag.h"
#include "morvane/records/messages.h"
#include "platform/owl/window.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"

namespace m2 = morvane::m2;

namespace {

constexpr char kCannotCompute[] =
    "Cannot compute M\xB2 results from data in the run.  \n    Press Retry to try the run again.  \n    Press Abort "
    "to quit.";
constexpr char kTableMissed[] = "The table did not reach its position.\nThis run will be Aborted.";
// The number in the text has to follow kMaxRunFrames.
constexpr char kFrameLimit[] = "The maximum of 100 frames have been collected.\nThis run will now End.";

}  // namespace

// The grid is used twice from the same location: the point the old step leads to decides the zone,
// the zone decides the step, and the new step gives the real position. From 1000 with start 0 and
// step 200 the trial point is 1200; if its zone asks for step 50, the result is 1050. The caller's
// zone and step are updated for the next call.
int TAutoMode::ZoneCheck(int& zone, int& zstep) {
  const int location = M2.ZLocation;
  const int next = m2::NextOnGrid(location, M2.ZStart, zstep);
  // A stored value of 0 or less would break the division, so it counts as 1.
  const int steps_mm = M2.StepsMM > 0 ? M2.StepsMM : 1;
  zone = TMode::ZoneCheck(static_cast<double>(next) / steps_mm);
  zstep = m2::StepForZone(zone, m2::UsableStep(M2.ZStep), zstep);
  return m2::NextOnGrid(location, M2.ZStart, zstep);
}

void TAutoMode::RunSeries() {
  // With statistics on, a stored count below 1 still makes one run.
  int runs_left = M2.Statistics ? std::max(1, int{M2.NumberOfRuns}) : 1;
  while (runs_left != 0) {
    const RunEnd end = OneRun();
    // A repeated run does not use up the count. An aborted one leaves at once, without the series
    // statistics, as AbortRun has already seen to the motors.
    if (end == RunEnd::kAgain) continue;
    if (end == RunEnd::kAborted) return;
    --runs_left;
    // The table back to its start (released after the last run), the wheels
    // homed and back at the filter the run started with.
    if (M2Toolbar) {
      M2Toolbar->InitMotors(false, true, runs_left == 0, true);
      M2Toolbar->SetND(Run.initial_nd);
    }
  }
  LogSeriesStatistics();
}

TAutoMode::RunEnd TAutoMode::OneRun() {
  morvane::LoggingServices* logging = Config->GetLoggingObj();
  if (logging) logging->SetSpreadSheetHeader();
  PumpWaitingMessages();
  Computations->ResetM2Results();
  morvane::M2PlotWindowServices* plot = Config->GetM2PlotWindow();
  if (plot) plot->InitPlot();

  CurrentFrame = 1;
  Config->SetMaxNumberFrames(1);
  // OnePosition takes its frame from next_frame, so the first position uses frame 1.
  Run.previous_frame = Run.next_frame = 1;
  FrameBuffer->SetCalibrationFrame(morvane::kNoFrame);

  Run.zone = 1;
  Run.zstep = m2::UsableStep(M2.ZStep);
  // PlaceAfter finds the focal length only beyond the previous position, so a scan that starts
  // exactly on it has to be flagged here.
  Run.focal_flag = M2.FocalLength == M2.ZStart ? m2::kFocalPointFlag : 0;
  M2.ZLocation = M2.ZStart;
  Run.previous_location = M2.ZStart;

  try {
    Positions();
    // The loop leaves ZLocation beyond ZStop, so it is set back to the end of the scan.
    M2.ZLocation = M2.ZStop;
    // Outliers may be removed only in this last fit; the fits after each position pass false.
    if (!Computations->M2Process(Config->GetMaxNumberFrames(), M2.OutlierRemove != 0)) {
      switch (AskRun(kCannotCompute, kRsaeRetry | kRsaeAbort)) {
        case m2::kButtonAbort:
          throw xABORT();
        case m2::kButtonRetry:
          return RunEnd::kAgain;
        default:
          break;
      }
    }
  } catch (const xABORT&) {
    AbortRun();
    return RunEnd::kAborted;
  }

  if (M2.Statistics) Computations->UpdateStatistics();
  // Asked for again, since messages have been pumped since the first call and the earlier pointer
  // may be out of date.
  plot = Config->GetM2PlotWindow();
  if (plot) plot->PlotCurve(true);
  Post(morvane::kResultsReady, morvane::kStageComplete);
  PumpWaitingMessages();
  if (Config->GetLogging().ResultsLogging != morvane::logging_mode::kOff && logging) logging->LogM2Results();

  // The outside client takes the run's end; a request met meanwhile ends the
  // offer (an abort also the series), so a peer cannot hold the run open.
  try {
    // xABORT has to be caught before its base xmsg, which would otherwise swallow it and count the
    // run as done.
    OutsideClientExchange(m2::kOfferRun, true);
  } catch (const xABORT&) {
    AbortRun();
    return RunEnd::kAborted;
  } catch (const xmsg&) {
  }
  return RunEnd::kDone;
}

// Measures positions until one falls beyond ZStop. The handlers only rearrange the frame numbers
// and locations in Run; the shared lines after them turn these into the next place, whichever way
// the position ended.
void TAutoMode::Positions() {
  do {
    Run.more = false;
    try {
      OnePosition();
    } catch (const xSKIP&) {
      morvane::DiagLine("\nException - SKIP");
      // The frame in work is used again at the next position. Skipped with frame 5 in work and 4
      // before it, the next frame is 5, the current one 4 and the previous one 3.
      Run.next_frame = CurrentFrame;
      CurrentFrame = Run.previous_frame;
      Run.previous_frame = std::max(1, CurrentFrame - 1);
      Run.previous_location = M2.ZLocation;
      Run.next_location = ZoneCheck(Run.zone, Run.zstep);
    } catch (const xRETRY&) {
      morvane::DiagLine("\nException - RETRY");
      // Retry goes back one place. With frame 5 in work and 4 before it, the next frame becomes 4
      // and the current one 3, and the last finished position is the target again.
      Run.next_frame = Run.previous_frame;
      CurrentFrame = std::max(1, Run.next_frame - 1);
      Run.previous_frame = std::max(1, CurrentFrame - 1);
      Run.next_location = Run.previous_location;
      const ZEVHeader* header = FrameBuffer->GetInfo(Run.previous_frame);
      Run.previous_location = header ? static_cast<int>(header->Quant.ZLocation) : M2.ZStart;
    } catch (const xEND&) {
      morvane::DiagLine("\nException - END");
      // Both are put just past the end: PlaceAfter then cannot choose the focal length, and the
      // loop test fails.
      Run.next_location = Run.previous_location = M2.ZStop + 1;
      Config->SetMaxNumberFrames(Run.previous_frame);
    } catch (const xABORT&) {
      morvane::DiagLine("\nException - ABORT");
      // OneRun catches it and does the cleaning up.
      throw;
    }
    // With previous 900, next 1100 and focal length 1000 the scan goes to 1000. Once that is
    // measured, previous is 1000 itself, so the focal length is not chosen twice.
    const m2::NextPlace place = m2::PlaceAfter(Run.previous_location, Run.next_location, M2.FocalLength);
    M2.ZLocation = place.location;
    Run.focal_flag = place.focal_flag;
    Run.more = M2.ZLocation <= M2.ZStop;
  } while (Run.more);
}

void TAutoMode::OnePosition() {
  // A table that cannot reach the position would give the fit a wrong
  // position for the frame: the run ends instead (the bar has said why).
  if (M2Toolbar == nullptr || !M2Toolbar->SetZ(M2.ZLocation, true)) {
    morvane::DiagLine("\nTable move to %d failed", int{M2.ZLocation});
    MessageBox(Client ? Client->ClientHandle() : nullptr, kTableMissed, "Table Move Error", MB_OK | MB_ICONEXCLAMATION);
    throw xABORT();
  }
  if (TWindow* main = Config->GetWindow(); main && main->GetHandle()) {
    if (const HMENU menu = main->GetMenu()) EnableMenuItem(menu, morvane::CM_RUNSTOP, MF_BYCOMMAND | MF_ENABLED);
    main->DrawMenuBar();
  }

  // The frame numbers move on before a request is thrown below, so the Skip and Retry handlers
  // find the frame in work in CurrentFrame and the one before it in previous_frame.
  Run.previous_frame = CurrentFrame;
  CurrentFrame = Run.next_frame;
  Run.next_frame = FrameBuffer->GetNextAvailFrame(CurrentFrame);
  Config->SetMaxNumberFrames(CurrentFrame);
  PumpWaitingMessages();
  Config->SetCurrentFrame(CurrentFrame);

  if (doException != 0) ThrowRequest();

  // The filter chosen is stored through the control bar.
  SetNDFilter(M2.NDIndex, Run.zone);
  M2.NDIndex = Config->GetM2().NDIndex;
  const NDCombined nd = m2::SelectedND(M2);
  if (StatusBar) StatusBar->SetND(nd.WheelA, nd.WheelB);

  CheckBaselyne(true, false);

  CollectFrame();
  DrawAperture(CurrentFrame);
  GetDataFrame(Run.zone, QuantResults);
  DrawAperture(CurrentFrame);

  // Filled in before the messages below are posted and pumped, so their receivers find the header
  // complete.
  WriteHeader();

  Post(morvane::kResultsReady, morvane::kStageComplete);
  const LoggingStruct logging = Config->GetLogging();
  if (logging.DataLogging != morvane::logging_mode::kOff || logging.ResultsLogging != morvane::logging_mode::kOff) {
    Post(morvane::kLogFrameData, CurrentFrame);
    Post(morvane::kLogResults, CurrentFrame);
  }
  PumpWaitingMessages();

  // Added to the flags, not assigned, to keep the run flag: 0x10000 with 8 gives 0x10008.
  if (ZEVHeader* header = FrameBuffer->GetInfo(CurrentFrame)) header->Flags |= Run.focal_flag;

  // The result is not tested here; only the last fit in OneRun asks the user about a failure.
  Computations->M2Process(Config->GetMaxNumberFrames(), false);
  if (morvane::M2PlotWindowServices* plot = Config->GetM2PlotWindow()) plot->PlotCurve(false);

  OutsideClientExchange(m2::kOfferFrame, true);

  // Changed only after the frame is offered: a Retry met during the offer still finds the position
  // before this one.
  Run.previous_location = M2.ZLocation;
  Run.next_location = ZoneCheck(Run.zone, Run.zstep);

  if (CurrentFrame == m2::kMaxRunFrames) {
    MessageBox(Client ? Client->ClientHandle() : nullptr, kFrameLimit, "Maximum Frame Limit",
               MB_OK | MB_ICONINFORMATION);
    // Handled in Positions like the user's End, so the run goes on to its final computation.
    throw xEND();
  }
}

void TAutoMode::WriteHeader() {
  ZEVHeader* header = FrameBuffer->GetInfo(CurrentFrame);
  if (header == nullptr) return;
  // Quant carries the table position too, which Positions reads back from the header on a Retry.
  header->Quant = QuantResults;
  header->Aperture = Config->GetAperture();
  header->Flags |= m2::kM2RunFrameFlag;
  M2Header& h = header->M2;
  // The whole arrays are copied, so those in the header must be at least as long as those in the
  // settings.
  std::copy(std::begin(M2.LaserModel), std::end(M2.LaserModel), std::begin(h.LaserModel));
  std::copy(std::begin(M2.SerialNumber), std::end(M2.SerialNumber), std::begin(h.SerialNumber));
  std::copy(std::begin(M2.Comment), std::end(M2.Comment), std::begin(h.Comment));
  h.WaveLength = M2.WaveLength;
  h.FocalLength = static_cast<double>(M2.FocalLength);
  h.M2Mode = M2.M2Mode;
  h.AfterLens = M2.AfterLens;
  h.KDisplay = M2.KDisplay;
  h.LaserLocation = M2.LaserLocation;
  h.ZLens = static_cast<double>(M2.ZLens);
  h.BeamWidthMethod = Comp.BeamWidthMethod;
  h.ClipLow = Comp.ClipLow;
  h.ClipHigh = Comp.ClipHigh;
  h.Multiplier = Comp.Multiplier;
}

void TAutoMode::AbortRun() {
  FrameBuffer->ValidateFrame(1, false);
  Config->SetMaxNumberFrames(1);
  Config->SetCurrentFrame(1);
  // A control bar that reports a device error is sent no homing moves.
  if (M2Toolbar && !M2Toolbar->GetDeviceError()) M2Toolbar->InitMotors(false, true, true, true);
}
