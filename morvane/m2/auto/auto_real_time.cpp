// The automatic real-time run: its start at the focal plane, the measuring
// loop, its end, and the filter search's frames and questions.
#include "morvane/m2/auto/auto_real_time.h"

#include <algorithm>

#include "morvane/compute/compute.h"
#include "morvane/config/config.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/lib/run_exceptions.h"
#include "morvane/m2/auto/real_time_nd.h"
#include "morvane/m2/axes/nd_list.h"
#include "morvane/records/app_settings.h"
#include "morvane/records/messages.h"
#include "platform/ui/message_box.h"

namespace m2 = morvane::m2;

namespace {

constexpr char kRealTimeControllerError[] =
    "There is a problem with the USB Motor Controller.\nReal Time will be Aborted.";
constexpr char kCalibrateHelivex[] = "Block the Beam.\nCalibrate the Helivex.\nUnblock the Beam.";

}  // namespace

TAutoRealTime::TAutoRealTime(morvane::MDIClientServices* client, TConfig* config, morvane::VxDCallServices* vxd,
                             TFrameBuffer* framebuffer, TComputations* computations, bool videoinput)
    : TAutoMode(client, config, vxd, framebuffer, computations, videoinput) {}

TAutoRealTime::~TAutoRealTime() = default;

// The loop runs inside the first command. A second one arrives nested within it, through the
// messages handled meanwhile, and only clears the flag the loop tests.
void TAutoRealTime::CmRunStop(UINT id) {
  if (!OwnRunCommand(id)) return;
  if (isRunning) {
    isRunning = false;  // the loop ends after the measurement in progress
    return;
  }
  try {
    Start();
    while (isRunning) {
      GetDataFrame(QuantResults);
      Computations->M2RealTime(QuantResults);
      OutsideClientExchange(m2::kOfferFrame, true);
    }
  } catch (const xmsg&) {
    // Aborted: the end below puts everything back.
  }
  // Reached after a normal stop and after an abort, including one thrown halfway through Start.
  End();
}

// Each step builds on the one before: the table stands at the focal plane before the filter is
// searched, and the filter is chosen before the baseline is checked. Failures leave by xABORT,
// which CmRunStop catches.
void TAutoRealTime::Start() {
  BeginRealTime();
  Config->SetCurrentFrame(0);

  M2 = Config->GetM2();
  // GetDataFrame copies this location into each measurement, so it has to be set along with the
  // move.
  M2.ZLocation = M2.FocalLength;
  // Measuring anywhere but at the focal plane would give wrong figures.
  if (M2Toolbar == nullptr || !M2Toolbar->SetZ(M2.FocalLength, true)) throw xABORT();

  M2.NDIndex = SetRealTimeNDFilter(M2.NDIndex);

  if (TConfig::isHelivex(Camera)) {
    MessageBox(nullptr, kCalibrateHelivex, "Calibrate Helivex", MB_OKCANCEL);
  } else {
    // The calibration frame is dropped first, so the baseline check starts with none set.
    FrameBuffer->SetCalibrationFrame(morvane::kNoFrame);
    CheckBaselyne(true, false);
  }
  // A controller error during the steps above only leaves a request. It is turned into the
  // exception here, and cleared first so that it is not met a second time.
  if (doException == m2::kRequestAbort) {
    doException = 0;
    throw xABORT();
  }

  M2Toolbar->EnableTableButtons();
  // One measurement before the loop fills QuantResults, and the aperture is then drawn for frame
  // 0, the current frame set at the start.
  GetDataFrame(QuantResults);
  DrawAperture(0);
}

void TAutoRealTime::End() {
  EndRealTime();
  // Start/Stop and the motors' initialisation are usable again at once.
  EnableMenuCommands({morvane::CM_RUNSTOP, m2::kInitMotorsCommand}, true);
}

// Unlike TAutoMode::CcMotor this tests neither isRunning nor a request already pending: an abort
// replaces whatever doException held.
LRESULT TAutoRealTime::CcMotor(WPARAM wp, LPARAM) {
  if (wp != m2::kMotorControllerError) return 0;
  doException = m2::kRequestAbort;
  MessageBox(Client ? Client->ClientHandle() : nullptr, kRealTimeControllerError, "Motor Controller Error", MB_OK);
  return 0;
}

// Frame total and beam widths are summed over the frames and divided by their number: widths 1.0,
// 1.2 and 1.4 over three frames give 1.2. The other figures are those of the last frame.
// CollectFrame leaves its figures in Results.
void TAutoRealTime::GetDataFrame(ResultsStruct::QuantStruct& quant) {
  quant = ResultsStruct::QuantStruct{};
  // A stored count below 1 averages nothing.
  const int frames = Capture.Results ? std::max(1, int{Capture.ResultsFrames}) : 1;
  for (int left = frames; left > 0;) {
    try {
      CollectFrame();
    } catch (const xRETRY&) {
      // `left` goes down only after a frame is added, so a frame to be taken again is neither
      // counted nor summed.
      continue;
    }
    quant.FrameTotal += Results.Quant.FrameTotal;
    quant.BeamWidth.x += Results.Quant.BeamWidth.x;
    quant.BeamWidth.y += Results.Quant.BeamWidth.y;
    --left;
  }
  // Without averaging the sum holds one frame, so there is nothing to divide.
  if (Capture.Results) {
    quant.FrameTotal /= frames;
    quant.BeamWidth.x /= frames;
    quant.BeamWidth.y /= frames;
  }
  quant.ApertureTotal = Results.Quant.ApertureTotal;
  quant.ApertureFrac = Results.Quant.ApertureFrac;
  quant.Peak = Results.Quant.Peak;
  quant.Valley = Results.Quant.Valley;
  quant.ZLocation = M2.ZLocation;
  const NDCombined nd = m2::SelectedND(M2);
  quant.WheelA = nd.WheelA;
  quant.WheelB = nd.WheelB;
}

// The search runs on the whole frame and with logging off, so that its trial frames are not
// logged. The aperture and the logging settings are put back on both ways out.
int TAutoRealTime::SetRealTimeNDFilter(int index) {
  const ApertureStruct kept_aperture = StoreWholeFrameAperture();
  // The configuration's logging settings, quiet; the capture object's copy
  // stays as it was.
  const LoggingStruct kept_logging = Config->GetLogging();
  LoggingStruct logging = kept_logging;
  logging.DataLogging = morvane::logging_mode::kOff;
  logging.ResultsLogging = morvane::logging_mode::kOff;
  logging.SyncLogging = 0;
  logging.SyncRemote = 0;
  Config->SetLogging(logging);
  const auto restore = [&] {
    Config->SetAperture(kept_aperture);
    Config->SetLogging(kept_logging);
  };

  // Connects the search, which knows only the abstract steps, to this mode's camera, control bar
  // and live video. Being local to the member function, it has the function's own access to the
  // mode.
  struct Steps : m2::RealTimeNDSteps {
    TAutoRealTime& mode;
    explicit Steps(TAutoRealTime& m) : mode(m) {}
    Frame Measure() override {
      mode.CollectFrame();
      // Read after CollectFrame, for the frame just taken. A positive AC lowers the range the band
      // is worked out from: a maximum of 4095 with AC 95 gives 4000.
      const ZEVHeader* header = mode.FrameBuffer->GetInfo(mode.CurrentFrame);
      int range = header ? mode.Config->GetMaxPixel(header) : mode.Config->GetMaxPixel();
      if (header && header->AC > 0) range -= header->AC;
      return {mode.Results.Quant.Peak, range};
    }
    void Select(int entry) override {
      if (mode.M2Toolbar) mode.M2Toolbar->SetND(entry);
      // Kept in step with the control bar, because GetDataFrame takes the wheel values from M2
      // through SelectedND.
      mode.M2.NDIndex = entry;
    }
    int Ask(const char* text, int buttons) override {
      // The question runs live video in the live frame; the frame shown
      // before comes back afterwards.
      const int shown = mode.StatusBar ? mode.StatusBar->GetCurrentFrame() : mode.CurrentFrame;
      mode.CurrentFrame = morvane::kLiveHeaderFrame;
      if (mode.StatusBar) mode.StatusBar->SetCurrentFrame(morvane::kLiveHeaderFrame);
      const int button = mode.DoLiveVideo(text, buttons);
      mode.CurrentFrame = shown;
      if (mode.StatusBar) mode.StatusBar->SetCurrentFrame(shown);
      return button;
    }
  } steps(*this);

  int entry = 0;
  try {
    entry = m2::SearchRealTimeND(M2, index, steps);
  } catch (...) {
    // The user's abort passes through here as xABORT, and must not leave the whole-frame aperture
    // and the silenced logging behind.
    restore();
    throw;
  }
  restore();
  return entry;
}
