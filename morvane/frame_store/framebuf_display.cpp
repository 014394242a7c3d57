// TFrameBuffer: the display bitmap, the display look-up table and the
// automatic magnification.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "morvane/config/config.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/lib/int_math.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/device_context.h"

namespace {

static_assert(offsetof(WinGInfo, ColorTable) == sizeof(BITMAPINFOHEADER));

// value x 2^bits for any sign of `bits` (a negative count shifts right,
// rounding toward minus infinity), in 64 bits; pixel depths come from frame
// headers, which may come from files.
std::int64_t Shift(std::int64_t value, int bits) {
  bits = std::clamp(bits, -40, 40);
  if (bits >= 0) return value * (std::int64_t{1} << bits);
  return value >> -bits;
}

int ToInt(std::int64_t value) { return morvane::Saturate(value); }

}  // namespace

void TFrameBuffer::FreeBitmap() {
  if (hWinGDC && ghBitmapMonochrome) {
    HGDIOBJ ours = SelectObject(hWinGDC, ghBitmapMonochrome);
    DeleteObject(ours);
    DeleteDC(hWinGDC);
  }
  hWinGDC = nullptr;
  hBitmap = nullptr;
  ghBitmapMonochrome = nullptr;
  pSurfaceBits = nullptr;
  bitmap_width_ = 0;
  bitmap_height_ = 0;
}

void TFrameBuffer::AllocateBitmapBuffer() {
  FreeBitmap();
  const int width = Capture.MaxHorizontal;
  const int height = Capture.MaxVertical;
  GenericWidth = width % 4 == 0 ? width : (width + 4) / 4 * 4;

  std::memset(&Info.Header, 0, sizeof Info.Header);
  Info.Header.biSize = sizeof(BITMAPINFOHEADER);
  Info.Header.biPlanes = 1;
  Info.Header.biBitCount = 8;
  Info.Header.biCompression = BI_RGB;
  Info.Header.biWidth = width;
  Info.Header.biHeight = -height;
  // With DIB_PAL_COLORS the table holds 16-bit indexes into the context's
  // palette: entry i names palette entry i.
  auto* indexes = reinterpret_cast<unsigned char*>(Info.ColorTable);
  for (int i = 0; i < 256; ++i) {
    const auto index = static_cast<WORD>(i);
    std::memcpy(indexes + 2 * i, &index, sizeof index);
  }

  hWinGDC = CreateCompatibleDC(nullptr);
  if (!hWinGDC) return;
  SetStretchBltMode(hWinGDC, COLORONCOLOR);
  void* bits = nullptr;
  hBitmap = CreateDIBSection(hWinGDC, reinterpret_cast<const BITMAPINFO*>(&Info), DIB_PAL_COLORS, &bits, nullptr, 0);
  if (!hBitmap) {
    DeleteDC(hWinGDC);
    hWinGDC = nullptr;
    return;
  }
  ghBitmapMonochrome = SelectObject(hWinGDC, hBitmap);
  pSurfaceBits = static_cast<unsigned char*>(bits);
  bitmap_width_ = width;
  bitmap_height_ = height;
  if (morvane::BeamServices* beam = Config->GetBeam()) SetDIBColorTable(hWinGDC, 0, 256, beam->GetColorTable());
}

void TFrameBuffer::MakeLUT() { MakeLUT(LUT, morvane::ShownScale(Config->GetDisplay().Scale), 0, 0); }

// Index i of the table is a pixel value in 8-bit camera counts times
// 2^DisplayScale. The ramp takes two entries per colour from the beam window's
// scale base up; the saturation colour wins over the above-range colour, and
// the below-range colour over both.
void TFrameBuffer::MakeLUT(unsigned char* table, int DisplayScale, int Color, int FrameNumber) {
  morvane::BeamServices* beam = Config->GetBeam();
  last_rule_.reset();
  // The table holds -4096..4095: magnifications x1..x16.
  if (!beam || !table || DisplayScale < 0 || DisplayScale > 4) return;
  const int max_lut = 256 << DisplayScale;
  const int scale_base = ToInt(Shift(Shift(beam->GetScaleBase(), DisplayScale), -(Config->GetPixelBits() - 8)));
  const std::int64_t scale_max = std::int64_t{scale_base} + 256;
  const ZEVHeader* header = GetInfo(FrameNumber);
  const std::int64_t ac = ValidFrame(FrameNumber) && header->AC > 0 ? header->AC : 0;
  const int extra_bits = morvane::Magnitude(header->Camera.PixelBits) - 8;
  const std::int64_t saturation = Shift(Shift(Shift(252, extra_bits) - ac, -extra_bits), DisplayScale);

  const int base = Config->GetPaletteBase();
  const auto below = static_cast<unsigned char>(base + morvane::kBelowRangeColor);
  const auto saturated = static_cast<unsigned char>(base + morvane::kSaturatedColor);
  const auto above = static_cast<unsigned char>(base + morvane::kAboveRangeColor);
  // The table as runs: one colour below the ramp, the ramp, then one colour
  // to saturation and one past it. Each ramp colour takes two entries, the
  // first one at the table's first ramp index.
  const auto at = [&](std::int64_t i) { return static_cast<int>(std::clamp<std::int64_t>(i, -max_lut, max_lut)); };
  const int ramp_at = at(scale_base);
  const int saturated_at = std::max(at(saturation), ramp_at);
  const int above_at = std::clamp(at(scale_max), ramp_at, saturated_at);
  {
    // The same entries as a rule (display_ramp.h); its users check it.
    morvane::DisplayRamp ramp;
    ramp.ramp_from = morvane::DisplayRamp::Held(scale_base);
    ramp.saturated_from = morvane::DisplayRamp::Held(saturation);
    ramp.above_from = morvane::DisplayRamp::Held(scale_max);
    ramp.step = Color != 0 ? 0 : 1;
    ramp.ramp_offset = static_cast<std::int16_t>(Color != 0 ? Color & 0xFF : (base - (scale_base >> 1)) & 0xFF);
    ramp.below = below;
    ramp.saturated = saturated;
    ramp.above = above;
    last_rule_ = ramp;
    if (table == LUT) {
      // Called for every frame shown: the display table, mostly unchanged, is
      // neither written nor checked again (LutRampDescribes).
      // The rule, the table's half width and the palette base fix every
      // entry (the base only matters where the rule's thresholds are held).
      const LutKey key{max_lut, base};
      if (lut_ramp_ == ramp && lut_key_ == key) return;
      lut_ramp_ = ramp;
      lut_key_ = key;
      lut_ramp_checked_ = 0;
    }
  }
  std::memset(table - max_lut, below, static_cast<std::size_t>(ramp_at + max_lut));
  for (int i = ramp_at; i < above_at; ++i) {
    table[i] = static_cast<unsigned char>(Color != 0 ? Color : base + (i >> 1) - (ramp_at >> 1));
  }
  std::memset(table + above_at, above, static_cast<std::size_t>(saturated_at - above_at));
  std::memset(table + saturated_at, saturated, static_cast<std::size_t>(max_lut - saturated_at));
}

bool TFrameBuffer::LutRampDescribes(int half) {
  if (!lut_ramp_) return false;
  if (lut_ramp_checked_ == half) return true;
  if (!lut_ramp_->Describes(LUT, half)) return false;
  lut_ramp_checked_ = half;
  return true;
}

// The magnification is kept while the frame's peak lies between half and one
// and a half times the magnified range, so that it does not flicker between
// frames; otherwise it becomes the smallest 0..4 whose range the peak passes.
bool TFrameBuffer::GetScale(int FrameNumber, int* Scale) {
  const int old_scale = *Scale;
  TFrame<short>* frame = GetFramePtr(FrameNumber);
  if (!frame) {
    *Scale = 0;
    return old_scale != 0;
  }
  const int rows = DataRows(*frame);
  const int cols = DataCols(*frame);
  int peak = 0;
  for (int y = 0; y < rows; ++y) {
    const short* row = frame->p[y];
    for (int x = 0; x < cols; ++x) peak = std::max<int>(peak, row[x]);
  }
  const int fraction = frame->header->PixelBitsFraction;
  const std::int64_t counts = Shift(peak, -std::max(fraction, 0));
  const int bits = morvane::Magnitude(frame->header->Camera.PixelBits);
  const std::int64_t range = Shift(1, bits - old_scale);
  const std::int64_t mini = Shift(1, bits - old_scale - 1);
  const std::int64_t maxi = range + range / 2;
  if (mini <= counts && counts <= maxi) return false;
  std::int64_t level = Shift(1, bits - 1);
  int scale = 0;
  while (level >= counts && scale < 4) {
    ++scale;
    level /= 2;
  }
  *Scale = scale;
  return scale != old_scale;
}
