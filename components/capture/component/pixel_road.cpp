// TCapture's side of the pixel road: which scaling and pass a capture takes,
// the accumulation frame, and the averaged frame's statistics.
#include <algorithm>

#include "components/capture/component/capture.h"
#include "components/capture/exceptions/capture_exceptions.h"
#include "components/capture/processing/pixel_processing.h"

namespace components::capture {

// Turns one capture into its share of the target frame. The caller keeps left and first between
// captures: averaging four, left goes from 4 to 3 (First), 2 and 1 (Add) and 0 (Last), and
// TakeCapture ends the frame at 0.
void TCapture::ProcessInto(const void* source, std::size_t source_bytes, bool eight_bit,
                           display::TVCLFrame<int>& target, const display::TVCLFrame<int>* reference, int& left,
                           bool& first) {
  display::VCLHeader* h = target.GetHeader();
  if (!h || !source) return;
  // The row order must be worked out before the next line clears Interlaced, which it depends on.
  const RowOrder order = RowIndices(h->Height, Camera.Lens, h->Interlaced);
  h->Interlaced = 0;  // the frame is progressive from here on
  // SetCapture made sure the window fits; rows beyond the buffer read as zeros all the same.
  const int source_rows = static_cast<int>(
      std::min<long long>(WalkedRows(h->Height), SourceRows(h->Width, CaptureSource{source_bytes, eight_bit ? 1 : 2})));
  // The console's frames are the console's whatever board was identified before the mode.
  const bool gen2 = !HelivexMode && IsGen2(GetFrameGrabberModel());
  const int shift = eight_bit ? 7 : SampleShift16(gen2, HelivexMode, h->PixelBits);
  const std::int32_t* ref = nullptr;
  // A reference of another size is not used, since its data is walked with the target's width and
  // height.
  if (reference && reference->GetHeader() && reference->GetHeader()->Height == h->Height &&
      reference->GetHeader()->Width == h->Width) {
    ref = reference->GetData();
  }
  const PixelRoad road{h->Width, h->Height, shift, ref, GammaLUT, GammaDepth(Camera.PixelBits)};
  auto run = [&](Pass pass, std::int32_t* acc, const Finish& finish) {
    return eight_bit ? ProcessCapture(static_cast<const std::uint8_t*>(source), source_rows, road, order, pass,
                                      target.GetData(), acc, finish)
                     : ProcessCapture(static_cast<const std::int16_t*>(source), source_rows, road, order, pass,
                                      target.GetData(), acc, finish);
  };

  // A plain capture is complete by itself, so left drops to 0 whatever it was.
  if (!Capture.Average && !Capture.Summing) {
    run(Pass::Store, nullptr, {});
    left = 0;
    return;
  }
  --left;
  display::TVCLFrame<int>* acc_frame = AccumulatorFrame;
  const bool was_first = first;
  if (first) {
    first = false;
    // The accumulator takes the target's header, so both have the same dimensions for the passes
    // that follow.
    if (acc_frame) acc_frame->SetHeader(*h);
  }
  std::int32_t* acc = acc_frame && acc_frame->GetHeader() ? acc_frame->GetData() : nullptr;
  // Only a frame of several captures needs the accumulator; with a single one left is already 0
  // and the Last pass gets null.
  if (!acc && left > 0) throw EFrameError("No accumulator frame", 165);
  const double pixels = static_cast<double>(h->Height) * h->Width;
  double sum = 0;
  if (left > 0) {
    sum = run(was_first ? Pass::First : Pass::Add, acc, {});
  } else {
    const int frames = Capture.AverageFrames;
    // The last value is the full scale in units of 1/128 grey level: a depth of 12 gives 4095 *
    // 128 = 524160.
    const Finish finish{Capture.Average, frames, ((1 << GammaDepth(h->PixelBits)) - 1) * 128};
    sum = run(Pass::Last, was_first ? nullptr : acc, finish);
    if (!Capture.Average) return;
    // left has already been lowered, so four captures fill entries 3, 2, 1 and 0, and the
    // statistics read the entries from 0 up to the number of averaged frames.
    if (left >= 0 && left < static_cast<int>(CaptureMeans.size())) CaptureMeans[left] = sum / pixels / 128.0;
    const FrameStatistics s = AverageStatistics(CaptureMeans.data(), std::clamp(frames, 1, 256));
    h->Mean = s.mean;
    h->Deviation = s.deviation;
    return;
  }
  if (left >= 0 && left < static_cast<int>(CaptureMeans.size())) CaptureMeans[left] = sum / pixels / 128.0;
}

}  // namespace components::capture
