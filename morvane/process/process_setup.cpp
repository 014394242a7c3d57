// TProcess: the per-frame set-up (which corrections apply and the marks that
// tell the user), the source row order, and DoProcess, which runs one capture
// through the chosen variant and the finishing steps.
#include <cstdint>

#include "morvane/records/app_settings.h"
#include "morvane/config/config.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/process/internal/variant.h"
#include "morvane/process/process.h"
#include "morvane/process/row_order.h"

namespace {

// A correction frame fits a frame taken with the same capture window (its
// width and position) and the same pixel depth.
bool SameWindow(const ZEVHeader& correction, const ZEVHeader& frame) {
  return correction.Capture.CaptureSize.x == frame.Capture.CaptureSize.x &&
         correction.Capture.CaptureLoc.x == frame.Capture.CaptureLoc.x &&
         correction.Capture.CaptureLoc.y == frame.Capture.CaptureLoc.y &&
         correction.Camera.PixelBits == frame.Camera.PixelBits;
}

// The dark level also depends on the gain, the black level and the lens of
// the first camera input.
bool SameCalibration(const ZEVHeader& calibration, const ZEVHeader& frame) {
  return SameWindow(calibration, frame) &&
         calibration.Capture.CameraGainEffect[0] == frame.Capture.CameraGainEffect[0] &&
         calibration.Capture.CameraBlack[0] == frame.Capture.CameraBlack[0] &&
         calibration.Camera.Lens == frame.Camera.Lens;
}

}  // namespace

// The marks AC, RS and GC of the header read 1 (or the calibration level) when
// the correction applies, -1 (or the negated level) when it was asked for but
// its frame does not fit, and 0 when it is off.
void TProcess::InitProcess(ZEVHeader* header, int buffer, bool noCalibration) {
  Gamma = Summing = Average = GainCorrect = ReferenceSubtract = CalibrationSubtract = false;
  if (Capture.CaptureMethod == morvane::capture_method::kLiveVideo) {
    header->AC = header->RS = header->GC = 0;
    SelectedMethod = morvane::kProcessRaw;
    return;
  }
  if (!noCalibration) Gamma = Camera.Gamma != 1.0;
  Summing = Capture.Summing;
  Average = Capture.Average;

  header->GC = Capture.GainCorrect ? 1 : 0;
  if (Capture.GainCorrect) {
    GainCorrect =
        FrameBuffer->ValidFrame(morvane::kGainFrame) && SameWindow(*FrameBuffer->GetInfo(morvane::kGainFrame), *header);
    if (!GainCorrect) header->GC = -1;
  }
  header->RS = Capture.ReferenceSubtract ? 1 : 0;
  if (Capture.ReferenceSubtract) {
    ReferenceSubtract = FrameBuffer->ValidFrame(0) && SameWindow(*FrameBuffer->GetInfo(0), *header);
    if (!ReferenceSubtract) header->RS = -1;
  }
  if (!noCalibration) {
    const bool valid = FrameBuffer->ValidFrame(morvane::kCalibrationFrame);
    const ZEVHeader& calibration = *FrameBuffer->GetInfo(morvane::kCalibrationFrame);
    header->AC = valid ? calibration.AC : 0;
    CalibrationSubtract = valid && SameCalibration(calibration, *header);
    if (valid && !CalibrationSubtract) header->AC = -header->AC;
    std::int32_t level = 0;
    if (morvane::GetHeliVex3() && ConsoleCalibration(buffer, *header, &level)) header->AC = level;
  }

  SelectedMethod = morvane::process::internal::ChooseVariant(false, Summing || Average, GainCorrect || Gamma,
                                                             ReferenceSubtract || CalibrationSubtract);
  if (SelectedMethod == morvane::kProcessSummingAverage || SelectedMethod == morvane::kProcessOther) MakeGammaLUT();
}

// The camera console stores its calibration level as a big-endian 32-bit word
// 0x54 bytes behind the frame's 16-bit pixels. A frame whose word would lie
// outside the buffer has none.
bool TProcess::ConsoleCalibration(int buffer, const ZEVHeader& header, std::int32_t* level) const {
  const unsigned char* bytes = Config->GetCaptureBuffer(buffer);
  const std::int64_t width = header.Capture.CaptureSize.x;
  const std::int64_t height = header.Capture.CaptureSize.y;
  if (!bytes || width < 0 || height < 0) return false;
  const std::int64_t offset = 2 * width * height + 0x54;
  const auto capacity = static_cast<std::int64_t>(morvane::kCaptureBufferValues) * value_bytes_;
  if (offset + 4 > capacity) return false;
  const unsigned char* word = bytes + offset;
  *level = static_cast<std::int32_t>(std::uint32_t{word[0]} << 24 | std::uint32_t{word[1]} << 16 |
                                     std::uint32_t{word[2]} << 8 | std::uint32_t{word[3]});
  return true;
}

void TProcess::DoIndices(int frame, int* start, int* end, int* step, bool lens) {
  ZEVHeader* header = FrameBuffer->GetInfo(frame);
  const bool flip = !(lens || header->Camera.Lens);
  const morvane::process::RowOrder order =
      morvane::process::RowOrderFor(header->Capture.CaptureSize.y, flip, header->Interlaced);
  *start = order.start;
  *end = order.end;
  *step = order.step;
  header->Interlaced = 0;
}

// Kernel numbers without a kernel (0, 6, 7, or a damaged value outside the
// table) do not smooth.
bool TProcess::HasKernel() const {
  const int number = Capture.Convolution;
  return number >= 0 && number < 8 && ConvolutionTable[number] != nullptr;
}

bool TProcess::DoProcess(int buffer, int frame, int count, bool first, bool& makeBitmap) {
  int start = 0;
  int end = 0;
  int step = 0;
  DoIndices(frame, &start, &end, &step, false);
  ZEVHeader* header = FrameBuffer->GetInfo(frame);
  InitProcess(header, buffer, false);

  // A count below 0 (a damaged settings file asking for no captures per
  // result) completes the result as 0 does.
  const bool completes = count <= 0;
  bool smooth = false;
  bool chop = false;
  int target = frame;
  if (SelectedMethod != morvane::kProcessRaw) {
    const DisplayStruct display = Config->GetDisplay();
    if (display.ScaleType == morvane::scale_type::kAutomatic ||
        display.BeamDisplay > morvane::beam_display::kCurrentAndReference || !display.BeamView2D ||
        CalibrationSubtract) {
      makeBitmap = false;
    }
    if (completes) {
      // The result is smoothed from the temporary frame into its own frame,
      // so the bitmap would show it unsmoothed.
      TFrame<short>* temporary = FrameBuffer->GetFramePtr(morvane::kTemporaryFrame);
      smooth = HasKernel() && temporary && temporary->header != header;
      if (smooth) {
        *temporary->header = *header;
        target = -5;
        makeBitmap = false;
      }
      chop = Config->GetMisc().ChopNegativePixels;
      if (chop) makeBitmap = false;
    }
  }

  bool result;
  switch (SelectedMethod) {
    case morvane::kProcessRaw:
      result = DoProcessRaw(buffer, frame, start, end, step);
      break;
    case morvane::kProcessSubtract:
      result = DoProcessSubtract(buffer, target, makeBitmap, start, end, step);
      break;
    case morvane::kProcessSummingAverage:
      result = DoProcessSummingAverage(buffer, target, count, first, makeBitmap, start, end, step);
      break;
    case morvane::kProcessOther:
      result = DoProcessOther(buffer, target, makeBitmap, start, end, step);
      break;
    default:
      result = DoProcessNone(buffer, target, makeBitmap, start, end, step);
      break;
  }

  if (SelectedMethod != morvane::kProcessRaw && completes) {
    if (smooth) Convolute(frame, morvane::kTemporaryFrame);
    if (chop) ChopNegativePixels(frame);
  }
  return result;
}
