// TProcess: construction, the two tables, the choice of the variant from the
// configuration, and the settings notifications.
#include "morvane/process/process.h"

#include <algorithm>

#include "morvane/config/config.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/process/gamma_table.h"
#include "morvane/process/internal/variant.h"
#include "morvane/process/low_pass.h"

DEFINE_RESPONSE_TABLE1(TProcess, TEventHandler)
EV_MESSAGE(morvane::kCameraChanged, CcUpdateConfig), EV_MESSAGE(morvane::kCaptureChanged, CcUpdateConfig),
    EV_MESSAGE(morvane::kComputationsChanged, CcUpdateConfig), EV_MESSAGE(morvane::kDisplayChanged, CcUpdateConfig),
    EV_MESSAGE(morvane::kColorScaleChanged, CcUpdateConfig), END_RESPONSE_TABLE;

TProcess::TProcess(TConfig* config, TFrameBuffer* framebuffer)
    : Config(config),
      FrameBuffer(framebuffer),
      Camera(config->GetCamera()),
      Capture(config->GetCapture()),
      Comp(config->GetComputations()),
      BaseLUT(std::make_unique<unsigned char[]>(2 * morvane::kLUTHalf)),
      LUT(BaseLUT.get() + morvane::kLUTHalf),
      BaseGammaLUT(std::make_unique<short[]>(morvane::process::kGammaEntries)),
      GammaLUT(BaseGammaLUT.get() + morvane::process::kGammaCentre) {
  InitProcess();
  for (int i = 0; i < 8; ++i) ConvolutionTable[i] = morvane::process::LowPassKernel(i);
}

TProcess::~TProcess() = default;

TProcess45::TProcess45(TConfig* config, TFrameBuffer* framebuffer) : TProcess(config, framebuffer) { value_bytes_ = 2; }

TProcess45::~TProcess45() = default;

void TProcess::InitProcess() {
  const CameraStruct camera = Config->GetCamera();
  const CaptureStruct capture = Config->GetCapture();
  Gamma = camera.Gamma != 1.0;
  Summing = capture.Summing;
  Average = capture.Average;
  GainCorrect = capture.GainCorrect && FrameBuffer->ValidFrame(morvane::kGainFrame);
  ReferenceSubtract = capture.ReferenceSubtract;
  CalibrationSubtract = FrameBuffer->ValidFrame(morvane::kCalibrationFrame);
  SelectedMethod = morvane::process::internal::ChooseVariant(
      capture.CaptureMethod == morvane::capture_method::kLiveVideo, Summing || Average, GainCorrect || Gamma,
      ReferenceSubtract || CalibrationSubtract);
  if (SelectedMethod == morvane::kProcessSummingAverage || SelectedMethod == morvane::kProcessOther) MakeGammaLUT();
  MakeLUT();
}

// The table depends on the gamma alone, so it is rebuilt only when that
// changed (a full rebuild costs 65536 powers, too much for every capture).
void TProcess::MakeGammaLUT() {
  const double gamma = Camera.Gamma;
  if (gamma_built_for_ && *gamma_built_for_ == gamma) return;
  morvane::process::FillGammaTable(GammaLUT, gamma);
  gamma_built_for_ = gamma;
}

// The table is built and indexed at one magnification, held to the 0..4 the
// table covers: live video under automatic magnification shows at 0, and a
// larger stored value (5) would index past the table.
void TProcess::MakeLUT() {
  const DisplayStruct display = Config->GetDisplay();
  int scale = display.Scale;
  if (SelectedMethod == morvane::kProcessRaw && display.ScaleType == morvane::scale_type::kAutomatic) scale = 0;
  lut_scale_ = std::clamp(scale, 0, 4);
  FrameBuffer->MakeLUT(LUT, lut_scale_);
  // The bitmap indexes the table with 16-bit values >> (7 - scale).
  lut_rule_ = FrameBuffer->LastTableRule();
  if (lut_rule_ && !lut_rule_->Describes(LUT, 256 << lut_scale_)) lut_rule_.reset();
}

LRESULT TProcess::CcUpdateConfig(WPARAM wp, LPARAM) {
  switch (wp) {
    case morvane::kCameraChanged:
      Camera = Config->GetCamera();
      break;
    case morvane::kCaptureChanged:
      Capture = Config->GetCapture();
      break;
    case morvane::kComputationsChanged:
      Comp = Config->GetComputations();
      break;
    case morvane::kColorScaleChanged:
    case morvane::kDisplayChanged:
      MakeLUT();
      break;
    default:
      break;
  }
  return 0;
}
