// TProcess and TProcess45: the variants, the smoothing, chop and noise
// threshold. Each variant gathers its inputs once (buffer, frame planes,
// corrections, bitmap) and hands them to a kernel of pixel_rows.h; the two
// classes differ only in the buffer's element type and the shift that scales
// a camera value.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "morvane/config/config.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/process/low_pass.h"
#include "morvane/process/process.h"

namespace mp = morvane::process;

namespace {

// A header's fraction bits as a shift (0..15). Headers are packed: fields are
// read by value.
int FractionShift(const ZEVHeader& header) {
  const int fraction = header.PixelBitsFraction;
  return std::clamp(fraction, 0, 15);
}

// The 8-bit board's values fill the 15 value bits by the header's fraction
// bits.
int ByteShift(const ZEVHeader& header) { return FractionShift(header); }

// The 16-bit boards: the 700 series delivers the camera's own depth, shifted
// by the fraction bits; the others deliver 12-bit values (shift 3), the
// camera console's as 11-bit ones (shift 4), and deeper cameras unshifted.
int WordShift(const ZEVHeader& header, int model) {
  if (morvane::Is700Series(model)) return FractionShift(header);
  const std::int64_t bits = header.Camera.PixelBits;
  if (bits >= -12 && bits <= 12) return bits > 0 ? 3 : 4;
  return 0;
}

// Stored pixel values and camera counts: a count is a stored value /
// 2^PixelBitsFraction (a 16-bit camera has -1 fraction bits). The exponent is
// held to a sane range against a damaged header.
double Counts(double stored, const ZEVHeader& header) {
  const int fraction = header.PixelBitsFraction;
  return std::ldexp(stored, -std::clamp(fraction, -16, 16));
}
double StoredUnits(double counts, const ZEVHeader& header) {
  const int fraction = header.PixelBitsFraction;
  return std::ldexp(counts, std::clamp(fraction, -16, 16));
}

mp::RowOrder Order(int start, int end, int step) { return mp::RowOrder{start, end, step}; }

template <class T>
mp::Plane<const T> Const(mp::Plane<T> plane) {
  return mp::Plane<const T>{plane.pixels, plane.stride};
}

// The capture size of a header cut to 0..limit.
int Clip(std::int32_t size, int limit) { return std::clamp<std::int32_t>(size, 0, limit); }

}  // namespace

bool TProcess::FramePlane(int frame, mp::Plane<std::int16_t>* plane, int* rows, int* cols) {
  TFrame<short>* target = FrameBuffer->GetFramePtr(frame);
  if (!target || target->Rows <= 0 || target->Cols <= 0) return false;
  *plane = mp::Plane<std::int16_t>{target->p[0], target->Stride};
  *rows = Clip(target->header->Capture.CaptureSize.y, std::min(target->Rows, mp::kMaxRows));
  *cols = Clip(target->header->Capture.CaptureSize.x, std::min(target->Cols, mp::kMaxCols));
  return true;
}

template <class Source>
mp::CaptureBuffer<Source> TProcess::SourceBuffer(int buffer, int stride) const {
  const unsigned char* bytes = Config->GetCaptureBuffer(buffer);
  // Driver buffers are page-aligned; anything else is not a driver buffer.
  if (!bytes || stride <= 0 || reinterpret_cast<std::uintptr_t>(bytes) % alignof(Source) != 0) return {};
  const auto rows = static_cast<int>(std::min<std::size_t>(morvane::kCaptureBufferValues / stride, 1 << 30));
  return mp::CaptureBuffer<Source>{reinterpret_cast<const Source*>(bytes), stride, rows};
}

// The corrections that apply to this capture, each with its frame's pixels,
// and the size: the frame's capture size, cut to the buffer's row and to
// every frame read.
mp::PixelPass TProcess::MakePass(int frame, const mp::RowOrder& order, int shift) const {
  const ZEVHeader& header = *FrameBuffer->GetInfo(frame);
  mp::PixelPass pass;
  pass.rows = Clip(header.Capture.CaptureSize.y, mp::kMaxRows);
  pass.cols = Clip(header.Capture.CaptureSize.x, mp::kMaxCols);
  pass.order = order;
  pass.source_shift = shift;
  auto use = [&pass](TFrame<short>* correction, mp::Plane<const std::int16_t>* plane) {
    if (!correction) return;
    pass.rows = std::min(pass.rows, correction->Rows);
    pass.cols = std::min(pass.cols, correction->Cols);
    *plane = mp::Plane<const std::int16_t>{correction->p[0], correction->Stride};
  };
  if (CalibrationSubtract) use(FrameBuffer->GetFramePtr(morvane::kCalibrationFrame), &pass.calibration);
  if (ReferenceSubtract) use(FrameBuffer->GetFramePtr(0), &pass.reference);
  if (GainCorrect) {
    TFrame<short>* gain = FrameBuffer->GetFramePtr(morvane::kGainFrame);
    use(gain, &pass.gain);
    if (gain) pass.gain_shift = FractionShift(*gain->header);
  }
  if (Gamma) pass.gamma = GammaLUT;
  return pass;
}

mp::BitmapTarget TProcess::MakeBitmap(bool makeBitmap) const {
  mp::BitmapTarget target;
  unsigned char* bits = FrameBuffer->GetWinGPtr();
  if (!makeBitmap || !bits) return target;
  target.bits = mp::Plane<std::uint8_t>{bits, FrameBuffer->GetGenericWidth()};
  target.rows = FrameBuffer->GetBitmapHeight();
  target.cols = FrameBuffer->GetBitmapWidth();
  target.lut = LUT;
  target.scale = lut_scale_;
  if (lut_rule_) target.rule = &*lut_rule_;
  return target;
}

template <class Source>
bool TProcess::RunRaw(int buffer, int frame, const mp::RowOrder& order, int shift) {
  const ZEVHeader& header = *FrameBuffer->GetInfo(frame);
  const mp::CaptureBuffer<Source> source = SourceBuffer<Source>(buffer, header.Capture.CaptureSize.x);
  if (!source.values) return false;
  mp::PixelPass pass;
  pass.rows = Clip(header.Capture.CaptureSize.y, mp::kMaxRows);
  pass.cols = Clip(header.Capture.CaptureSize.x, mp::kMaxCols);
  pass.order = order;
  pass.source_shift = shift;
  mp::RenderRaw(source, pass, MakeBitmap(true));
  return true;
}

template <class Source>
bool TProcess::RunVariant(int variant, int buffer, int frame, bool makeBitmap, const mp::RowOrder& order, int shift) {
  mp::Plane<std::int16_t> out;
  int rows = 0;
  int cols = 0;
  if (!FramePlane(frame, &out, &rows, &cols)) return false;
  const ZEVHeader& header = *FrameBuffer->GetInfo(frame);
  const mp::CaptureBuffer<Source> source = SourceBuffer<Source>(buffer, header.Capture.CaptureSize.x);
  if (!source.values) return false;
  mp::PixelPass pass = MakePass(frame, order, shift);
  pass.rows = std::min(pass.rows, rows);
  pass.cols = std::min(pass.cols, cols);
  const mp::BitmapTarget bitmap = MakeBitmap(makeBitmap);
  switch (variant) {
    case morvane::kProcessSubtract:
      mp::ProcessSubtract(source, pass, out, bitmap);
      break;
    case morvane::kProcessOther:
      mp::ProcessCorrected(source, pass, out, bitmap);
      break;
    default:
      mp::ProcessPlain(source, pass, out, bitmap);
      break;
  }
  return true;
}

// Captures before the last go into the summing frame; the last one makes the
// result. Every capture's mean level (camera counts) goes into the running
// statistics, which the last one publishes.
template <class Source>
bool TProcess::RunSummingAverage(int buffer, int frame, int count, bool first, bool makeBitmap,
                                 const mp::RowOrder& order, int shift) {
  mp::Plane<std::int16_t> out;
  int rows = 0;
  int cols = 0;
  if (!FramePlane(frame, &out, &rows, &cols)) return false;
  const ZEVHeader& header = *FrameBuffer->GetInfo(frame);
  const mp::CaptureBuffer<Source> source = SourceBuffer<Source>(buffer, header.Capture.CaptureSize.x);
  if (!source.values) return false;
  mp::PixelPass pass = MakePass(frame, order, shift);
  pass.rows = std::min(pass.rows, rows);
  pass.cols = std::min(pass.cols, cols);
  mp::Plane<std::int32_t> sums;
  if (TFrame<int>* summing = FrameBuffer->GetSummingAverageFrame(); summing && summing->Rows > 0) {
    sums = mp::Plane<std::int32_t>{summing->p[0], summing->Stride};
    pass.rows = std::min(pass.rows, summing->Rows);
    pass.cols = std::min(pass.cols, summing->Cols);
    if (first) *summing->header = header;
  }
  const double pixels = static_cast<double>(pass.rows) * pass.cols;
  auto capture_mean = [&](std::int64_t total) {
    return pixels > 0 ? Counts(static_cast<double>(total) / pixels, header) : 0.0;
  };
  if (first) {
    levels_.Clear();
    SummingAverageFrames = 0;
  }

  if (count > 0) {
    const std::int64_t total = mp::AccumulateCapture(
        source, pass, sums, first ? mp::Accumulation::kStart : mp::Accumulation::kAdd, SummingAverageFrames);
    levels_.Add(capture_mean(total));
    ++SummingAverageFrames;
    return false;
  }

  // The last capture. A capture that is also the first (one capture per
  // result) is the whole result; the summing frame does not take part.
  const int captures = SummingAverageFrames + 1;
  int averages = captures;
  if (Summing && Capture.SummingFrames >= 1) averages = captures / Capture.SummingFrames;
  averages = std::max(averages, 1);
  const std::int64_t total = mp::FinishCapture(source, pass, first ? mp::Plane<const std::int32_t>{} : Const(sums),
                                               Average ? averages : 1, out, MakeBitmap(makeBitmap));
  levels_.Add(capture_mean(total));
  SummingAverage = levels_.MeanAndDeviation();
  SummingAverageFrames = 0;
  return true;
}

bool TProcess::DoProcessRaw(int buffer, int frame, int start, int end, int step) {
  return RunRaw<std::uint8_t>(buffer, frame, Order(start, end, step), ByteShift(*FrameBuffer->GetInfo(frame)));
}

bool TProcess::DoProcessNone(int buffer, int frame, bool makeBitmap, int start, int end, int step) {
  return RunVariant<std::uint8_t>(morvane::kProcessNone, buffer, frame, makeBitmap, Order(start, end, step),
                                  ByteShift(*FrameBuffer->GetInfo(frame)));
}

bool TProcess::DoProcessSubtract(int buffer, int frame, bool makeBitmap, int start, int end, int step) {
  return RunVariant<std::uint8_t>(morvane::kProcessSubtract, buffer, frame, makeBitmap, Order(start, end, step),
                                  ByteShift(*FrameBuffer->GetInfo(frame)));
}

bool TProcess::DoProcessOther(int buffer, int frame, bool makeBitmap, int start, int end, int step) {
  return RunVariant<std::uint8_t>(morvane::kProcessOther, buffer, frame, makeBitmap, Order(start, end, step),
                                  ByteShift(*FrameBuffer->GetInfo(frame)));
}

bool TProcess::DoProcessSummingAverage(int buffer, int frame, int count, bool first, bool makeBitmap, int start,
                                       int end, int step) {
  return RunSummingAverage<std::uint8_t>(buffer, frame, count, first, makeBitmap, Order(start, end, step),
                                         ByteShift(*FrameBuffer->GetInfo(frame)));
}

bool TProcess45::DoProcessRaw(int buffer, int frame, int start, int end, int step) {
  return RunRaw<std::uint16_t>(buffer, frame, Order(start, end, step),
                               WordShift(*FrameBuffer->GetInfo(frame), Config->GetFrameGrabberModel()));
}

bool TProcess45::DoProcessNone(int buffer, int frame, bool makeBitmap, int start, int end, int step) {
  return RunVariant<std::uint16_t>(morvane::kProcessNone, buffer, frame, makeBitmap, Order(start, end, step),
                                   WordShift(*FrameBuffer->GetInfo(frame), Config->GetFrameGrabberModel()));
}

bool TProcess45::DoProcessSubtract(int buffer, int frame, bool makeBitmap, int start, int end, int step) {
  return RunVariant<std::uint16_t>(morvane::kProcessSubtract, buffer, frame, makeBitmap, Order(start, end, step),
                                   WordShift(*FrameBuffer->GetInfo(frame), Config->GetFrameGrabberModel()));
}

bool TProcess45::DoProcessOther(int buffer, int frame, bool makeBitmap, int start, int end, int step) {
  return RunVariant<std::uint16_t>(morvane::kProcessOther, buffer, frame, makeBitmap, Order(start, end, step),
                                   WordShift(*FrameBuffer->GetInfo(frame), Config->GetFrameGrabberModel()));
}

bool TProcess45::DoProcessSummingAverage(int buffer, int frame, int count, bool first, bool makeBitmap, int start,
                                         int end, int step) {
  return RunSummingAverage<std::uint16_t>(buffer, frame, count, first, makeBitmap, Order(start, end, step),
                                          WordShift(*FrameBuffer->GetInfo(frame), Config->GetFrameGrabberModel()));
}

void TProcess::Convolute(int dst, int src) {
  TFrame<short>* from = FrameBuffer->GetFramePtr(src);
  TFrame<short>* to = FrameBuffer->GetFramePtr(dst);
  if (!from || !to || from == to || from->Rows <= 0 || to->Rows <= 0) return;
  *to->header = *from->header;
  const int rows = Clip(from->header->Capture.CaptureSize.y, std::min({from->Rows, to->Rows, mp::kMaxRows}));
  const int cols = Clip(from->header->Capture.CaptureSize.x, std::min({from->Cols, to->Cols, mp::kMaxCols}));
  mp::LowPass(Capture.Convolution, mp::Plane<const std::int16_t>{from->p[0], from->Stride},
              mp::Plane<std::int16_t>{to->p[0], to->Stride}, rows, cols);
}

void TProcess::ChopNegativePixels(int frame) {
  mp::Plane<std::int16_t> pixels;
  int rows = 0;
  int cols = 0;
  if (FramePlane(frame, &pixels, &rows, &cols)) mp::ChopNegative(pixels, rows, cols);
}

// Three standard deviations of the capture levels, brought from counts to
// stored units; the spread is never NaN, and the threshold is held to what a
// 16-bit pixel can lose.
bool TProcess::DoProcessAperture(int src, int dst) {
  TFrame<short>* from = FrameBuffer->GetFramePtr(src);
  TFrame<short>* to = FrameBuffer->GetFramePtr(dst);
  if (!from || !to || from->Rows <= 0 || to->Rows <= 0) return true;
  const double level_counts = SummingAverage.y * 3.0;
  double level = StoredUnits(level_counts, *from->header) + 0.5;
  if (!(level > 0.0)) level = 0.0;
  const int threshold = static_cast<int>(std::min(level, 65536.0));
  if (from != to) *to->header = *from->header;
  const int rows = Clip(from->header->Capture.CaptureSize.y, std::min({from->Rows, to->Rows, mp::kMaxRows}));
  const int cols = Clip(from->header->Capture.CaptureSize.x, std::min({from->Cols, to->Cols, mp::kMaxCols}));
  mp::SubtractNoise(mp::Plane<const std::int16_t>{from->p[0], from->Stride},
                    mp::Plane<std::int16_t>{to->p[0], to->Stride}, rows, cols, threshold);
  return true;
}
