/*
 * Runs a hand-positioned M2 measurement from start to fit inside one command handler. CmRunStop
 * repeats OneRun for a series, and OneRun walks the positions, where PlaceCamera, TakeFrame and
 * Refit run in turn before the next location is proposed. Choices travel as exceptions: Positions
 * turns xRETRY, xSKIP and xEND into an Outcome, while xABORT passes through it to CmRunStop. The
 * steps share M2.ZLocation as the current position and CurrentFrame as the frame being filled, and
 * the configuration holds the frame count that the fits use.
 */
#include "morvane/m2/manual/manual_mode.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "morvane/compute/compute.h"
#include "morvane/config/config.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/lib/run_exceptions.h"
#include "morvane/m2/axes/nd_list.h"
#include "morvane/m2/dialogs/run_choice.h"
#include "morvane/m2/manual/manual_dialog.h"
#include "morvane/m2/manual/manual_plan.h"
#include "morvane/m2/toolbar/toolbar.h"
#include "morvane/records/messages.h"
#include "platform/grabber_wire/grabber_numbers.h"
#include "platform/owl/window.h"
#include "platform/ui/message_box.h"
#include "platform/win/post.h"

namespace m2 = morvane::m2;

namespace {

// Both time-out texts below spell out this limit as 10 seconds, so the three have to change
// together.
constexpr UINT kTriggerTimeOutMs = 10000;

// No step to block the beam here, unlike kInstructions: with this camera OneRun asks for blocking
// and calibration once, before the first position. The space after \xB2 also ends the hex escape;
// a hex digit directly behind it would be read as part of the character.
constexpr char kConsoleInstructions[] =
    "Step 1.  Position the camera at the suggested location \n               or position the camera and enter the "
    "camera location.\nStep 2.  Adjust the brightness of the beam on the camera detector.\nStep 3.  Press "
    "Continue.\n\nPress Skip to display the next z location.\nPress Abort to abort the run.\nPress End to end the run "
    "and attempt M\xB2 computation.";
constexpr char kInstructions[] =
    "Step 1.  Position the camera at the suggested location \n               or position the camera and enter the "
    "camera location.\nStep 2.  Adjust the brightness of the beam on the camera detector.\nStep 3.  Block the "
    "beam.\nStep 4.  Press Continue.\n\nPress Skip to display the next z location.\nPress Abort to abort the "
    "run.\nPress End to end the run and attempt M\xB2 computation.";
constexpr char kCalibrateConsole[] = "Block the Beam.\nCalibrate the Helivex.\nUnblock the Beam.";
constexpr char kCannotCompute[] =
    "Cannot compute M\xB2 results from data in the run.  \n    Press Retry to try the run again.  \n    Press Abort to "
    "quit.";
constexpr char kVideoTriggerTimedOut[] =
    "Video Trigger timed out after 10 seconds.\nClick Retry to try again.\nClick Cancel to Abort";
constexpr char kTriggerInTimedOut[] =
    "Trigger In timed out after 10 seconds.\nClick Retry to try again.\nClick Cancel to Abort";

// The run's exceptions of one position.
enum class Outcome { kTaken, kRetry, kSkip, kEnd };

}  // namespace

// clang-format off
DEFINE_RESPONSE_TABLE1(TManualMode, TMode)
  EV_MESSAGE(morvane::kResultsReady, CcResults),
  EV_COMMAND(morvane::CM_RUNSTOP, CmRunStop),
END_RESPONSE_TABLE;
// clang-format on

TManualMode::TManualMode(morvane::MDIClientServices* client, TConfig* config, morvane::VxDCallServices* vxd,
                         TFrameBuffer* frameBuffer, TComputations* computations, bool videoInput)
    : TMode(client, config, vxd, frameBuffer, computations, videoInput) {
  RegisterManualDialog();
}

TManualMode::~TManualMode() = default;

const char* TManualMode::Instructions() const {
  return TConfig::isHelivex(Config->GetCamera()) ? kConsoleInstructions : kInstructions;
}

void TManualMode::GreyRunCommand() { EnableMenuCommands({morvane::CM_RUNSTOP}, false); }

void TManualMode::UpdateTableButtons() {
  // A null toolbar or one of another type gives a null cast and is passed over. CmRunStop fetches
  // M2Toolbar before its first call here.
  if (auto* bar = dynamic_cast<TM2Toolbar*>(M2Toolbar)) bar->EnableTableButtons();
}

void TManualMode::SetCaptureMethod(int method) {
  // Works on a full copy so that the trigger, size and averaging settings stay as they are and
  // only the method changes.
  CaptureStruct capture = Capture;
  capture.CaptureMethod = method;
  StoreCapture(capture);
}

int TManualMode::RunManualDialog(int& zlocation) {
  const HWND client = Client ? Client->ClientHandle() : nullptr;
  TWindow* owner = TWindow::GetWindowPtr(client);
  // Used when the client handle has no TWindow of its own. Declared before the dialog, so it is
  // destroyed after it and the owner outlives the dialog.
  std::unique_ptr<TWindow> wrapper;
  if (!owner && client) {
    wrapper = std::make_unique<TWindow>(client);
    owner = wrapper.get();
  }
  TManualDialog dialog(owner, Config, Instructions(), &zlocation);
  // CcResults reaches the open dialog through this pointer. The dialog lives on this stack frame,
  // so the pointer must be cleared on the normal and the throwing way out.
  ManualDialog = &dialog;
  Config->SetM2(M2);
  int result = 0;
  try {
    result = dialog.Execute();
  } catch (...) {
    ManualDialog = nullptr;
    throw;
  }
  ManualDialog = nullptr;
  return result;
}

void TManualMode::CmRunStop(UINT wp) {
  if (!OwnRunCommand(wp)) return;
  // The run pumps messages while it waits, so this handler can be entered again from within
  // itself. The nested call only leaves a request behind and returns; the outer call does the
  // ending.
  if (isRunning) {
    // Start/Stop again ends the run at its next frame wait.
    doException = m2::kRequestEnd;
    return;
  }
  if (!MayBeginRun()) return;
  FFirstTimeErrorMinimumLessThanOne = true;
  M2Toolbar = Config->GetM2Toolbar();
  M2 = Config->GetM2();
  isRunning = true;
  Config->SetRunning(true);
  UpdateTableButtons();
  GreyRunCommand();
  AnnounceRun(true);

  // Shared by the normal end and the unexpected exception. The running flags fall before the
  // buttons are refreshed, and doException is cleared so that a leftover end request cannot stop
  // the next run.
  const auto finish = [this] {
    AnnounceRun(false);
    isRunning = false;
    Config->SetRunning(false);
    doException = 0;
    ManualDialog = nullptr;
    UpdateTableButtons();
    AnnounceCurrentFrame();
  };
  // Two layers: the inner handler ends the series quietly on an xmsg, the outer one cleans up
  // after anything else and passes it on.
  try {
    BeginSeries();
    int runs = M2.Statistics ? M2.NumberOfRuns : 1;
    try {
      while (runs > 0) {
        try {
          // A run counts only when OneRun returns. With three runs asked for and the second one
          // retried, OneRun is entered four times.
          OneRun();
        } catch (const xRETRY&) {
          continue;  // the same run again
        }
        --runs;
      }
      LogSeriesStatistics();
    } catch (const xmsg&) {
      // An abort, or a request met outside a position: the run ends without
      // a fit, its frames given up.
      FrameBuffer->ValidateFrame(1, false);
      Config->SetMaxNumberFrames(1);
      CurrentFrame = 1;
      if (StatusBar) StatusBar->SetCurrentFrame(1);
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TManualMode::OneRun() {
  Computations->ResetM2Results();
  if (auto* plot = Config->GetM2PlotWindow()) plot->InitPlot();
  CurrentFrame = 1;
  Config->SetMaxNumberFrames(1);
  FrameBuffer->SetCalibrationFrame(morvane::kNoFrame);

  if (TConfig::isHelivex(Config->GetCamera())) {
    MessageBox(Client ? Client->ClientHandle() : nullptr, kCalibrateConsole, "Calibrate Helivex",
               MB_OK | MB_ICONINFORMATION);
  } else {
    // A retry repeats the baseline check; any other exception leaves the run.
    for (;;) {
      try {
        CheckBaselyne(false, false);
        break;
      } catch (const xRETRY&) {
      }
    }
  }

  Positions();

  M2.ZLocation = M2.ZStop;
  const int frames = Config->GetMaxNumberFrames();
  // Only this closing fit can remove outliers. The fits made by Refit between positions pass
  // false.
  if (!Computations->M2Process(frames, M2.OutlierRemove != 0)) {
    const int button = AskRun(kCannotCompute, kRsaeRetry | kRsaeAbort);
    if (button == m2::kButtonAbort) throw xABORT();
    if (button == m2::kButtonRetry) throw xRETRY();
  }
  if (M2.Statistics) Computations->UpdateStatistics();
  if (auto* plot = Config->GetM2PlotWindow()) plot->PlotCurve(true);
  Post(morvane::kResultsReady, morvane::kStageComplete);
  // Lets the posted notice be handled before the results are logged.
  PumpWaitingMessages();
  if (Logging.ResultsLogging != morvane::logging_mode::kOff) {
    if (morvane::LoggingServices* logging = Config->GetLoggingObj()) logging->LogM2Results();
  }
}

void TManualMode::Positions() {
  int prev_frame = 1;
  int next_frame = 1;
  int zone = 1;
  // A stored step below 1 would leave the grid standing.
  const int base_step = std::max(1, int{M2.ZStep});
  int zstep = base_step;
  // ManualPlaceAfter flags a focal length only when it lies above the location just left, so one
  // equal to the start has to be flagged here or it would go unmarked.
  int focal_flag = M2.FocalLength == M2.ZStart ? m2::kFocalPointFlag : 0;
  M2.ZLocation = M2.ZStart;
  Config->SetM2(M2);

  for (bool more = true; more;) {
    more = false;
    int next = 0;
    Outcome outcome = Outcome::kTaken;
    try {
      prev_frame = CurrentFrame;
      CurrentFrame = next_frame;
      next_frame = FrameBuffer->GetNextAvailFrame(CurrentFrame);
      // Refit reads this count back, so the interim fit reaches up to the frame taken at this
      // position.
      Config->SetMaxNumberFrames(CurrentFrame);
      PumpWaitingMessages();
      if (StatusBar) StatusBar->SetCurrentFrame(CurrentFrame);

      PlaceCamera();
      TakeFrame(zone, focal_flag);
      Refit();
      next = ZoneCheck(zone, zstep);
    } catch (const xRETRY&) {
      outcome = Outcome::kRetry;
    } catch (const xSKIP&) {
      outcome = Outcome::kSkip;
    } catch (const xEND&) {
      outcome = Outcome::kEnd;
    }

    switch (outcome) {
      case Outcome::kTaken:
        break;
      case Outcome::kRetry:
        // The same frame number is used again. If frame 4 is rejected, next_frame becomes 4 and
        // CurrentFrame 3, so the next pass starts with prev_frame 3 and CurrentFrame 4. The
        // unchanged location as `next` keeps the camera where it is.
        next_frame = CurrentFrame;
        CurrentFrame = std::max(1, next_frame - 1);
        prev_frame = std::max(1, int{CurrentFrame} - 1);
        next = M2.ZLocation;
        break;
      case Outcome::kSkip:
        // The skipped position leaves no frame, so its number goes to the next one.
        next_frame = CurrentFrame;
        CurrentFrame = prev_frame;
        prev_frame = std::max(1, int{CurrentFrame} - 1);
        // The exception bypassed the proposal inside the try block, so it is made here, from the
        // existing fit.
        next = ZoneCheck(zone, zstep);
        break;
      case Outcome::kEnd:
        // One step past the stop makes ManualPlaceAfter report the end. The count falls back to
        // prev_frame because the frame in work was not completed: ending at frame 5 leaves 4 for
        // the final fit.
        next = M2.ZStop + 1;
        Config->SetMaxNumberFrames(prev_frame);
        break;
    }

    const m2::ManualPlace place = m2::ManualPlaceAfter(M2.ZLocation, next, M2.ZStop, M2.FocalLength);
    if (!place.ends) {
      // The position at the focal length measured again is still there.
      if (outcome != Outcome::kRetry) focal_flag = place.flag;
      M2.ZLocation = place.location;
      more = true;
    }
  }
}

void TManualMode::PlaceCamera() {
  SetCaptureMethod(morvane::capture_method::kContinuous);
  RunStop(morvane::CM_RUNSTARTED);
  PumpWaitingMessages();  // the start's notice while running
  // The dialog gets a local copy to write to. The location comes back into M2 and the
  // configuration whichever button was pressed.
  int zlocation = M2.ZLocation;
  const int button = RunManualDialog(zlocation);
  M2.ZLocation = zlocation;
  Config->SetM2(M2);
  RunStop(morvane::CM_RUNSTOPPED);
  PumpWaitingMessages();  // the stop's notice while stopped
  SetCaptureMethod(morvane::capture_method::kSingleShot);
  // The buttons are acted on only now, so live acquisition is stopped and single shot restored
  // before an exception leaves.
  if (button == kManualAbort) throw xABORT();
  if (button == kManualEnd) throw xEND();
  if (button == kManualSkip) throw xSKIP();
}

void TManualMode::TakeFrame(int zone, int focal_flag) {
  for (;;) {
    try {
      CheckBaselyne(false, false);
      break;
    } catch (const xRETRY&) {
    }
  }

  CollectFrame();
  FrameBuffer->GetInfo(CurrentFrame)->Quant.ZLocation = M2.ZLocation;
  DrawAperture(CurrentFrame);
  GetDataFrame(zone, QuantResults);
  FrameBuffer->GetInfo(CurrentFrame)->Quant.ZLocation = M2.ZLocation;
  DrawAperture(CurrentFrame);

  // No throws xRETRY, which brings the user back to the position dialog for the same location and
  // frame. The header is not yet filled and nothing has been posted for logging.
  if (MessageBox(Client ? Client->ClientHandle() : nullptr, "Keep this frame?", "New Data Frame",
                 MB_YESNO | MB_ICONQUESTION) == IDNO) {
    throw xRETRY();
  }
  ZEVHeader* header = FrameBuffer->GetInfo(CurrentFrame);
  FillHeader(header);
  Post(morvane::kResultsReady, morvane::kStageComplete);
  // Added with OR, so flags already in the header survive. It precedes the pump below, so the
  // logging messages handled there find the mark in place.
  header->Flags |= focal_flag;
  if (Logging.DataLogging || Logging.ResultsLogging) {
    Post(morvane::kLogFrameData, CurrentFrame);
    Post(morvane::kLogResults, CurrentFrame);
  }
  PumpWaitingMessages();
}

void TManualMode::Refit() {
  Computations->M2Process(Config->GetMaxNumberFrames(), false);
  if (auto* plot = Config->GetM2PlotWindow()) plot->PlotCurve(false);
  OutsideClientExchange(morvane::kOfferFrame, true);
  PumpWaitingMessages();
}

void TManualMode::FillHeader(ZEVHeader* header) const {
  // The frame carries the laser and width settings in force when it was kept. The laser data come
  // from M2, the width method and clip levels from Comp. Each memcpy takes its length from the
  // destination, so the source fields must be at least as long.
  header->Quant = QuantResults;
  header->Aperture = Config->GetAperture();
  std::memcpy(header->M2.LaserModel, M2.LaserModel, sizeof header->M2.LaserModel);
  std::memcpy(header->M2.SerialNumber, M2.SerialNumber, sizeof header->M2.SerialNumber);
  std::memcpy(header->M2.Comment, M2.Comment, sizeof header->M2.Comment);
  header->M2.WaveLength = M2.WaveLength;
  header->M2.FocalLength = M2.FocalLength;
  header->M2.M2Mode = M2.M2Mode;
  header->M2.AfterLens = M2.AfterLens;
  header->M2.KDisplay = M2.KDisplay;
  header->M2.LaserLocation = M2.LaserLocation;
  header->M2.BeamWidthMethod = Comp.BeamWidthMethod;
  header->M2.ClipLow = Comp.ClipLow;
  header->M2.ClipHigh = Comp.ClipHigh;
  header->M2.Multiplier = Comp.Multiplier;
}

int TManualMode::ZoneCheck(int& zone, int& zstep) {
  const int steps_mm = M2.StepsMM;
  return m2::ProposeNext(M2.ZLocation, M2.ZStart, M2.ZStep, zone, zstep, [&](int steps) {
    // Turns motor steps into millimetres for the base class: 5000 steps at 1000 per millimetre ask
    // for the zone at 5.0. Without a positive scale zone 1 is used, which also avoids a division
    // by zero.
    return steps_mm > 0 ? TMode::ZoneCheck(static_cast<double>(steps) / steps_mm) : 1;
  });
}

void TManualMode::CollectFrame() {
  for (;;) {
    // Read anew on each pass, so a retry follows the trigger setting then in force. A type outside
    // the four named here returns without taking a result.
    const int trigger = Capture.TriggerType;
    if (trigger != grabber_wire::kTriggerVideo && trigger != grabber_wire::kTriggerIn) {
      if (trigger != grabber_wire::kTriggerFreeRunning && trigger != grabber_wire::kTriggerOut) return;
      TakeResult();
      return;
    }
    if (TakeResultWithin(kTriggerTimeOutMs)) return;
    const char* text = trigger == grabber_wire::kTriggerVideo ? kVideoTriggerTimedOut : kTriggerInTimedOut;
    if (MessageBox(nullptr, text, "Trigger Time Out", MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY) {
      throw xABORT();
    }
  }
}

void TManualMode::GetDataFrame(int zone, ResultsStruct::QuantStruct& quant) {
  // Starts from zeroed values because AddToDataFrame is called on the same record once per result.
  quant = ResultsStruct::QuantStruct{};
  // A count below 1 (from a configuration file) averages nothing.
  const int frames = Capture.Results ? std::max(1, int{Capture.ResultsFrames}) : 1;
  for (int left = frames; left > 0;) {
    try {
      CollectFrame();
    } catch (const xRETRY&) {
      continue;  // that frame again
    }
    AddToDataFrame(quant);
    // Counted only after the result was added. With 8 results to average and one retry,
    // CollectFrame is called nine times and FinishDataFrame still gets 8.
    --left;
  }
  FinishDataFrame(zone, frames, quant);
}

LRESULT TManualMode::CcResults(WPARAM, LPARAM lp) {
  // Runs while the dialog is open, called from the message loop. The pointer is set before
  // Execute, so the handle is tested as well; results outside a position dialog are ignored.
  if (!ManualDialog || lp != morvane::kStageComplete || !ManualDialog->GetHandle()) return 0;
  FetchResults();
  const ZEVHeader* header = FrameBuffer->GetInfo(CurrentFrame);
  // A missing header falls back to the general pixel maximum and a calibration level of 0.
  const int max_pixel = header ? Config->GetMaxPixel(header) : Config->GetMaxPixel();
  const int lamps = m2::ManualIndicators(Results.Quant.ApertureTotal, Results.Quant.Peak, max_pixel,
                                         header ? int{header->AC} : 0, Config->GetAutoAperture(), Capture.CaptureSize);
  ::PostMessage(ManualDialog->GetHandle(), kManualIndicators, kManualIndicators, lamps);
  return 0;
}
