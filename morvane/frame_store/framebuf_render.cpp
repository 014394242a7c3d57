// TFrameBuffer: rendering frames into the display bitmap.
//
// Every form writes only the rows and columns that both the frame's capture
// size and the display bitmap cover: a frame loaded or captured with settings
// the bitmap has not yet followed may be larger than the bitmap. The pixel
// loops look each value up in the table after one shift; the display form is
// chosen once per call, never per pixel.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "morvane/config/config.h"
#include "morvane/frame_store/framebuf.h"

namespace {

// The shift that turns a pixel into a table index at a magnification. The
// table covers magnifications 0..4 only; any other value renders at the
// nearest of them rather than indexing outside the table.
int ShiftDisplay(int scale) { return 7 - morvane::ShownScale(scale); }

// A difference or sum of two pixels, held to the 16-bit range before the
// look-up (a difference below -32768 would otherwise wrap to a bright value).
struct Difference {
  static int Apply(int a, int b) { return std::clamp(a - b, -32768, 32767); }
};
struct Sum {
  static int Apply(int a, int b) { return std::clamp(a + b, -32768, 32767); }
};

template <class Op>
void RenderPair(const TFrame<short>& frame, const TFrame<short>& reference, int rows, int cols,
                const unsigned char* table, int shift, unsigned char* bits, int stride) {
  for (int y = 0; y < rows; ++y) {
    const short* a = frame.p[y];
    const short* b = reference.p[y];
    unsigned char* out = bits + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < cols; ++x) out[x] = table[Op::Apply(a[x], b[x]) >> shift];
  }
}

// The same with the table's rule computed per pixel (display_ramp.h), so that
// the loop vectorises.
template <morvane::DisplayRamp::Source kSource>
void RenderPairByRule(const TFrame<short>& frame, const TFrame<short>& reference, int rows, int cols,
                      const morvane::DisplayRamp& ramp, int shift, unsigned char* bits, int stride) {
  ramp.RenderRows(kSource, frame.p, reference.p, bits, stride, std::max(rows, 0), cols, shift);
}

}  // namespace

POINT TFrameBuffer::ClipToBitmap(POINT size) const {
  const std::int32_t x = size.x;
  const std::int32_t y = size.y;
  return POINT{std::clamp(x, 0, bitmap_width_), std::clamp(y, 0, bitmap_height_)};
}

void TFrameBuffer::FillEmptyPicture() {
  if (!pSurfaceBits) return;
  const POINT size = ClipToBitmap(GenericHeader.Capture.CaptureSize);
  const auto fill = static_cast<unsigned char>(Config->GetPaletteBase());
  for (int y = 0; y < size.y; ++y) {
    std::memset(pSurfaceBits + static_cast<std::ptrdiff_t>(y) * GenericWidth, fill, static_cast<std::size_t>(size.x));
  }
}

void TFrameBuffer::RenderFrame(const TFrame<short>& frame, int shift) {
  if (!pSurfaceBits) return;
  const POINT size = ClipToBitmap(POINT{DataCols(frame), DataRows(frame)});
  if (LutRampDescribes(32768 >> shift)) {
    lut_ramp_->RenderRows(morvane::DisplayRamp::Source::kPixel, frame.p, nullptr, pSurfaceBits, GenericWidth,
                          static_cast<int>(size.y), static_cast<int>(size.x), shift);
    return;
  }
  const unsigned char* table = LUT;
  for (int y = 0; y < size.y; ++y) {
    const short* in = frame.p[y];
    unsigned char* out = pSurfaceBits + static_cast<std::ptrdiff_t>(y) * GenericWidth;
    for (int x = 0; x < size.x; ++x) out[x] = table[in[x] >> shift];
  }
}

void TFrameBuffer::AutoScale(int FrameNumber) {
  DisplayStruct display = Config->GetDisplay();
  if (display.ScaleType != morvane::scale_type::kAutomatic) return;
  int scale = display.Scale;
  if (GetScale(FrameNumber, &scale)) {
    display.Scale = scale;
    Config->SetDisplay(display);
  }
}

unsigned char* TFrameBuffer::LoadBitmapBuffer(int FrameNumber) {
  AutoScale(FrameNumber);
  const DisplayStruct display = Config->GetDisplay();
  MakeLUT(LUT, morvane::ShownScale(display.Scale), 0, FrameNumber);
  if (TFrame<short>* frame = GetFramePtr(FrameNumber)) {
    RenderFrame(*frame, ShiftDisplay(display.Scale));
  } else {
    FillEmptyPicture();
  }
  return pSurfaceBits;
}

unsigned char* TFrameBuffer::LoadBitmapBuffer(int FrameNumber, const int BeamDisplay) {
  TFrame<short>* frame = GetFramePtr(FrameNumber);
  if (BeamDisplay < morvane::beam_display::kReferenceAlone && frame) return LoadBitmapBuffer(FrameNumber);
  TFrame<short>* reference = GetFramePtr(0);
  if (BeamDisplay == morvane::beam_display::kReferenceAlone && reference) return LoadBitmapBuffer(0);
  // The reference takes part only when it was taken with the frame's capture
  // window.
  if (reference && frame) {
    const CaptureStruct& a = frame->header->Capture;
    const CaptureStruct& b = reference->header->Capture;
    if (a.CaptureLoc.x != b.CaptureLoc.x || a.CaptureLoc.y != b.CaptureLoc.y || a.CaptureSize.x != b.CaptureSize.x ||
        a.CaptureSize.y != b.CaptureSize.y) {
      reference = nullptr;
    }
  }
  const bool special =
      frame && reference &&
      (BeamDisplay == morvane::beam_display::kDifference || BeamDisplay == morvane::beam_display::kSum);
  AutoScale(FrameNumber);
  if (!special) {
    FillEmptyPicture();
    return pSurfaceBits;
  }
  if (!pSurfaceBits) return pSurfaceBits;
  const int shift = ShiftDisplay(Config->GetDisplay().Scale);
  const POINT frame_size{std::min(DataCols(*frame), DataCols(*reference)),
                         std::min(DataRows(*frame), DataRows(*reference))};
  const POINT size = ClipToBitmap(frame_size);
  // A difference or sum held to 16 bits reaches the same entries as a pixel.
  if (LutRampDescribes(32768 >> shift)) {
    if (BeamDisplay == morvane::beam_display::kDifference) {
      RenderPairByRule<morvane::DisplayRamp::Source::kDifference>(*frame, *reference, size.y, size.x, *lut_ramp_, shift,
                                                                  pSurfaceBits, GenericWidth);
    } else {
      RenderPairByRule<morvane::DisplayRamp::Source::kSum>(*frame, *reference, size.y, size.x, *lut_ramp_, shift,
                                                           pSurfaceBits, GenericWidth);
    }
  } else if (BeamDisplay == morvane::beam_display::kDifference) {
    RenderPair<Difference>(*frame, *reference, size.y, size.x, LUT, shift, pSurfaceBits, GenericWidth);
  } else {
    RenderPair<Sum>(*frame, *reference, size.y, size.x, LUT, shift, pSurfaceBits, GenericWidth);
  }
  return pSurfaceBits;
}
