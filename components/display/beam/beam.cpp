/*
 * Holds the frame on display and works out how it is shown: its rows, its colour table, its zoom
 * and the small overview. SetFrame fills the work frame, stretching 124-row frames on the way, and
 * the frame's complete flag, read through GetFFrame, decides whether most of the zoom, paint and
 * mouse code does anything. MakeLUT turns the level window into table entries that LUT looks up.
 * Resize sets the zoom limit and image rectangle that Paint needs, and Paint sets the overview
 * rectangle that MouseMove tests before MouseDown can start a drag.
 */
#include "components/display/beam/beam.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "components/display/beam/beam_cursors.h"
#include "platform/vcl/screen.h"
#include "platform/win/cursor.h"

namespace components::display {
namespace {

// One hook for every TBeam. While it is null, stretched frames are shown without being measured.
TResultsMeasure g_measure = nullptr;

constexpr std::size_t kLUTSize = 131072;
// Seven doublings bring even two adjacent levels to a distance of 128, where MakeLUT stops
// magnifying.
constexpr int kMaxDisplayScale = 7;

int Width(const vcl::TRect& r) { return r.right - r.left; }
int Height(const vcl::TRect& r) { return r.bottom - r.top; }

// Frame data files can claim any size: a source whose header claims more
// pixels than its block holds is not read.
bool SourceFits(const TVCLFrame<int>& frame) {
  const VCLHeader& h = *frame.GetHeader();
  // Widened before multiplying, since a claimed 65536 x 65536 would overflow an int and could pass
  // the test. The caller must already know that the header is not null.
  return h.Height >= 0 && h.Width >= 0 && static_cast<std::int64_t>(h.Height) * h.Width <= frame.Capacity();
}

}  // namespace

// The sign of PixelBits is ignored and 0 counts as 8 bits, for which MakeLUT shifts by nothing.
int DisplayBits(const VCLHeader& header) {
  const int bits = header.PixelBits < 0 ? -header.PixelBits : header.PixelBits;
  return bits == 0 ? 8 : std::min(bits, 31);
}

// A negative n shifts left, by multiplication so that negative values work too: ShiftRight(252,
// -8) is 64512. The clamp keeps the shift count valid for 64 bits.
std::int64_t ShiftRight(std::int64_t v, int n) {
  n = std::clamp(n, -32, 62);
  return n >= 0 ? v >> n : v * (std::int64_t{1} << -n);
}

void SetResultsMeasure(TResultsMeasure measure) { g_measure = measure; }

TBeam::TBeam(vcl::TComponent* AOwner)
    : vcl::TComponent(AOwner),
      FFrame(std::make_unique<TVCLFrame<int>>(kWorkFrameSize, kWorkFrameSize)),
      FLUT(kLUTSize, kBelowWindow) {}

TBeam::~TBeam() = default;

// Null unless the complete flag is set. The frame stays owned by the beam, so callers must not
// delete it.
TVCLFrame<int>* TBeam::GetFFrame() const {
  const VCLHeader* h = FFrame->GetHeader();
  return h && (h->Flags & kFlagComplete) ? FFrame.get() : nullptr;
}

void TBeam::Loaded() {
  vcl::TComponent::Loaded();
  if (Designing()) return;
  static constexpr std::pair<int, const char*> kCursors[] = {{kCursorPan, "ZCURSOR_PAN"},
                                                             {kCursorRotate, "ZCURSOR_ROTATE"},
                                                             {kCursorTilt, "ZCURSOR_TILT"},
                                                             {kCursorRotateTilt, "ZCURSOR_ROTATETILT"}};
  RegisterBeamCursors();
  for (const auto& [number, name] : kCursors) vcl::Screen->Cursors[number] = LoadCursor(nullptr, name);
}

// The cursor is kept in displayed rows; dividing by FAspect gives result rows. With FAspect at the
// root of 2, y = 100 becomes 71.
vcl::TPoint TBeam::GetFrameCursor() const {
  return {FFrameCursor.x, static_cast<int>(std::trunc(FFrameCursor.y / FAspect + 0.5))};
}

// A null, oversized or headerless source clears the complete flag, which blanks the display
// through GetFFrame without touching the old pixels.
void TBeam::SetFrame(TVCLFrame<int>* frame) {
  VCLHeader* work = FFrame->GetHeader();
  if (!work) return;
  const VCLHeader* source = frame ? frame->GetHeader() : nullptr;
  if (!source || !SourceFits(*frame)) {
    work->Flags &= ~kFlagComplete;
    return;
  }
  if ((source->Flags & kFlagIBP) && source->Height == kIBPRows) {
    ShowStretched(*frame);
    return;
  }
  // The header goes first because it can refuse the size; only then are pixels taken.
  if (!FFrame->SetHeader(*source)) {
    work->Flags &= ~kFlagComplete;  // larger than the work frame: nothing shown
    return;
  }
  FFrame->SetData(frame->GetData());
  // Rows of frames shown as taken are result rows; a console frame that
  // came already stretched keeps its row scale.
  FAspect = (source->Flags & kFlagIBP) && source->Width > 0 ? static_cast<double>(source->Height) / source->Width : 1.0;
}

// 124 rows onto 175: after each source row, a Bresenham decision inserts a
// row mixed from it and the next one (51 in all, the last after row 122).
void TBeam::ShowStretched(const TVCLFrame<int>& frame) {
  VCLHeader header = *frame.GetHeader();
  header.Height = kIBPStretchedRows;
  if (!FFrame->SetHeader(header)) {
    FFrame->GetHeader()->Flags &= ~kFlagComplete;
    return;
  }
  FAspect = std::sqrt(2.0);
  const int width = header.Width;
  const int* source = frame.GetData();
  int a = 0;
  // d starts at -22. A plain row adds 102 (2 * 51) and an inserting row takes off 146 (2 * 73), so
  // 73 plain and 51 inserting rows cancel out. The first insertion follows source row 1.
  int d = 2 * 51 - 124;
  for (int i = 0; i < kIBPRows && a < kIBPStretchedRows; ++i) {
    const int* row = source + static_cast<std::ptrdiff_t>(i) * width;
    std::copy(row, row + width, FFrame->GetRow(a));
    if (d < 0) {
      d += 102;
    } else {
      d -= 146;
      if (i + 1 < kIBPRows && a + 1 < kIBPStretchedRows) {
        ++a;
        const int* next = row + width;
        // The weight comes from the output row: the first inserted row is a = 2, t = 0.82, so it
        // takes 82% of source row 1 and 18% of row 2.
        const double t = a * 51.0 / 124.0;
        const double f = t - std::trunc(t);
        int* out = FFrame->GetRow(a);
        for (int x = 0; x < width; ++x) out[x] = static_cast<int>(std::trunc(row[x] * f + next[x] * (1 - f)));
      }
    }
    ++a;
  }
  // Never show rows of an earlier frame.
  for (; a < kIBPStretchedRows; ++a) std::copy(FFrame->GetRow(a - 1), FFrame->GetRow(a - 1) + width, FFrame->GetRow(a));

  // The measurement runs on the stretched rows. Afterwards the work header gets the source's
  // Results back, replacing anything the hook left there.
  if (FResults && g_measure) {
    g_measure(FResults, FFrame.get());
    FFrame->GetHeader()->Results = frame.GetHeader()->Results;
  }
}

// Rebuilds the table from the level pair or, when both levels are equal, from FScaleBase and
// FDisplayScale. The frame supplies only its bit depth and AC.
void TBeam::MakeLUT(TVCLFrame<int>* frame) {
  if (!frame || !frame->GetHeader()) return;
  const VCLHeader& h = *frame->GetHeader();
  const int s = DisplayBits(h) - 8;
  std::int64_t low, high;
  if (FLowLevel != FHighLevel) {
    // The ordered pair, and no magnification beyond the table's 7.
    std::int64_t lo = std::min(FLowLevel, FHighLevel), hi = std::max(FLowLevel, FHighLevel);
    // Overwrites the stored scale, which the saturation point and loop range below then use.
    // Levels 100 and 130 are doubled three times, to 800 and 1040.
    FDisplayScale = 0;
    while (hi - lo < 128 && FDisplayScale < kMaxDisplayScale) {
      lo *= 2;
      hi *= 2;
      ++FDisplayScale;
    }
    low = ShiftRight(lo, s);
    high = ShiftRight(hi, s);
  } else {
    low = ShiftRight(static_cast<std::int64_t>(FScaleBase) << FDisplayScale, s);
    high = low + 256;
  }
  const std::int64_t ac = h.AC < 0 ? -static_cast<std::int64_t>(h.AC) : h.AC;
  // Saturation starts at 252 of 256 steps, less AC, in table units. With 16 bits, an AC of 1024
  // and scale 2: 64512 - 1024 = 63488, which is 248 after the shift and 992 after scaling.
  const std::int64_t sat = ShiftRight(ShiftRight(ShiftRight(252, -s) - ac, s), -FDisplayScale);

  std::fill(FLUT.begin(), FLUT.end(), kBelowWindow);
  const std::int64_t dx = high - low;
  // Bresenham again: 128 colours are spread over dx entries, rising by at most one per entry. For
  // dx = 256 the colour steps on every second entry.
  std::int64_t decision = 2 * 128 - dx;
  int colour = kRampStart;
  // Scale 0 writes entries -256 to 255 and scale 7 writes -32768 to 32767; the rest keep the value
  // of the fill.
  const std::int64_t end = std::int64_t{256} << FDisplayScale;
  for (std::int64_t i = -end; i < end; ++i) {
    std::uint8_t& entry = FLUT[static_cast<std::size_t>(i + kLUTCenter)];
    // The window is tested before saturation, so a saturated value at or above high still shows as
    // kAboveWindow.
    if (i < low) {
      entry = kBelowWindow;
    } else if (i >= high) {
      entry = kAboveWindow;
    } else if (i >= sat) {
      entry = kSaturated;
    } else {
      entry = static_cast<std::uint8_t>(std::min(colour, static_cast<int>(kSaturated)));
      if (decision < 0) {
        decision += 256;
      } else {
        decision += 2 * (128 - dx);
        ++colour;
      }
    }
  }
}

// An index beyond either end reads that end's entry.
std::uint8_t TBeam::LUT(std::int64_t index) const {
  return FLUT[static_cast<std::size_t>(std::clamp<std::int64_t>(index, -kLUTCenter, kLUTCenter - 1) + kLUTCenter)];
}

// Equal levels switch MakeLUT to the base and scale; with a level pair left in place it would
// compute its own scale over n. The table itself is not rebuilt here.
void TBeam::SetDisplayScale(int n) {
  if (n > kMaxDisplayScale || n < 0) return;
  FDisplayScale = n;
  FLowLevel = FHighLevel = 0;
}

// Without a complete frame the level is only stored, and Resize limits it later. Zooming in picks
// a new centre by FZoomTo; zooming out or repeating a level keeps the old one.
void TBeam::SetZoom(int n) {
  if (!GetFFrame()) {
    FZoom = n;
    return;
  }
  // Levels beyond the frame's would give empty zoom rectangles.
  n = std::clamp(n, 0, std::max(FMaxZoom, 0));
  if (n == 0) {
    FZoomRect = vcl::Rect(0, 0, FFrameWidth, FFrameHeight);
  } else {
    vcl::TPoint c{(FZoomRect.left + FZoomRect.right) / 2, (FZoomRect.top + FZoomRect.bottom) / 2};
    if (n > FZoom) {
      TZoomTo rule = FZoomTo;
      if (rule == ztCursor) {
        if (FShowCursor)
          c = FFrameCursor;
        else
          rule = ztMouse;
      }
      if (rule == ztCentroid) {
        // The centroid counts only on the step to level 1 and when its X is not 0; otherwise the
        // old centre stays. Its Y is in result rows, so FAspect turns it into displayed rows.
        const ResultsStruct& r = FFrame->GetHeader()->Results;
        if (n == 1 && r.CentroidX.Value != 0)
          c = {static_cast<int>(std::trunc(r.CentroidX.Value + 0.5)),
               static_cast<int>(std::trunc(r.CentroidY.Value * FAspect + 0.5))};
      }
      if (rule == ztMouse) c = ScreenToBeam(FMouseDown.x, FMouseDown.y);
    }
    // Each level halves the view, with rounding: 124 columns at level 2 give 31, half of that is
    // 15, and the rectangle is 30 wide.
    const int hw = (FFrameWidth >> n) / 2;
    const int hh = (FFrameHeight >> n) / 2;
    FZoomRect = vcl::Rect(c.x - hw, c.y - hh, c.x + hw, c.y + hh);
    CheckZoomRect(FZoomRect);
  }
  // Stored only now, because the choice of centre compares n with the old level.
  FZoom = n;
  CheckFrameCursor(FFrameCursor);
}

// Repeating the current level does not count as zooming in, so the new rule first picks a centre
// at the next step inward.
void TBeam::SetZoomTo(TZoomTo rule) {
  if (rule == FZoomTo) return;
  FZoomTo = rule;
  SetZoom(FZoom);
}

void TBeam::SetZoomRect(vcl::TRect rect) {
  if (!GetFFrame() || Width(rect) == 0 || Height(rect) == 0) return;
  FZoomRect = rect;
  CheckZoomRect(FZoomRect);
}

void TBeam::SetFrameCursor(vcl::TPoint point) {
  FFrameCursor = point;
  CheckFrameCursor(FFrameCursor);
}

// Right and bottom are exclusive: a rectangle from 0 to 124 holds the cursor within 0 to 123.
void TBeam::CheckFrameCursor(vcl::TPoint& p) {
  if (p.x < FZoomRect.left) p.x = FZoomRect.left;
  if (p.x >= FZoomRect.right) p.x = FZoomRect.right - 1;
  if (p.y < FZoomRect.top) p.y = FZoomRect.top;
  if (p.y >= FZoomRect.bottom) p.y = FZoomRect.bottom - 1;
}

// Moves the rectangle back inside without resizing it: -10 to 50 becomes 0 to 60. It must be no
// larger than the frame, or the last shifts push its left or top below 0.
void TBeam::CheckZoomRect(vcl::TRect& r) {
  if (r.left < 0) {
    r.right -= r.left;
    r.left = 0;
  }
  if (r.top < 0) {
    r.bottom -= r.top;
    r.top = 0;
  }
  if (r.right >= FFrameWidth) {
    r.left -= r.right - FFrameWidth;
    r.right = FFrameWidth;
  }
  if (r.bottom >= FFrameHeight) {
    r.top -= r.bottom - FFrameHeight;
    r.bottom = FFrameHeight;
  }
}

// Acts on the button that MouseDown stored, so the press has to arrive first.
void TBeam::DblClick() {
  if (!GetFFrame()) return;
  switch (FButton) {
    case vcl::mbLeft:
      if (FZoom < FMaxZoom) SetZoom(FZoom + 1);
      break;
    case vcl::mbRight:
      if (FZoom > 0) SetZoom(FZoom - 1);
      break;
    case vcl::mbMiddle:
      SetZoom(FZoom);
      break;
  }
}

// Clearing the cursor means that MouseMove must find the overview again before another drag can
// start.
void TBeam::MouseUp(vcl::TMouseButton, vcl::TShiftState, int, int) {
  FCursor = kCursorNone;
  FDragging = false;
}

void TBeam::Resize() {
  if (!GetFFrame()) return;
  FMaxZoom = 0;
  // Counts halvings until at most 32 rows remain: 175, 87, 43, 21 gives 3 levels.
  for (int h = FFrameHeight; h > 32; h /= 2) ++FMaxZoom;
  FZoom = std::min(FZoom, FMaxZoom);
  if (!FBitmap || FFrameHeight <= 0 || FFrameWidth <= 0) return;
  const int w = FBitmap->Width(), h = FBitmap->Height();
  if (w <= 0 || h <= 0) return;
  const double frame_aspect = static_cast<double>(FFrameWidth) / FFrameHeight;
  // A bitmap wider than the frame's shape puts the image at its right edge: 800 x 400 with a
  // square frame fills columns 400 to 800.
  if (static_cast<double>(w) / h >= frame_aspect)
    FImageRect = vcl::Rect(w - static_cast<int>(std::trunc(frame_aspect * h)), 0, w, h);
  else
    FImageRect = vcl::Rect(0, 0, w, static_cast<int>(std::trunc(w / frame_aspect)));
}

void TBeam::Paint() {
  // Emptied before the early return, so MouseMove finds no overview to grab when none is drawn.
  FOverviewRect = vcl::TRect{};
  if (!GetFFrame() || FZoom <= 0 || FMaxZoom <= 0 || !FCanvas || FFrameWidth <= 0 || FFrameHeight <= 0) return;
  int iw, ih;
  if (FFrameWidth >= FFrameHeight) {
    iw = 128;
    ih = static_cast<int>(std::trunc(128.0 * FFrameHeight / FFrameWidth + 0.5));
  } else {
    iw = static_cast<int>(std::trunc(128.0 * FFrameWidth / FFrameHeight + 0.5));
    ih = 128;
  }
  const int right = FImageRect.right - 1, bottom = FImageRect.bottom - 1;
  FOverviewRect = vcl::Rect(right - iw, bottom - ih, right, bottom);

  // The box shrinks evenly from the whole overview to 16 pixels high at FMaxZoom, not by true
  // halves. With ih = 128 and 3 levels, level 1 is 91 high.
  const double step = static_cast<double>(ih - 16) / FMaxZoom;
  const int bh = static_cast<int>(std::trunc(ih - FZoom * step + 0.5));
  const int bw = static_cast<int>(std::trunc(iw - FZoom * step * FFrameWidth / FFrameHeight + 0.5));
  // The box sits at the same share of its free travel as the zoom rectangle; with no free travel
  // the share is 0, which avoids dividing by zero.
  const int free_w = FFrameWidth - Width(FZoomRect), free_h = FFrameHeight - Height(FZoomRect);
  const double rx = free_w > 0 ? static_cast<double>(FZoomRect.left) / free_w : 0;
  const double ry = free_h > 0 ? static_cast<double>(FZoomRect.top) / free_h : 0;
  const int bl = FOverviewRect.left + static_cast<int>(std::trunc((iw - bw) * rx + 0.5));
  const int bt = FOverviewRect.top + static_cast<int>(std::trunc((ih - bh) * ry + 0.5));
  FOverviewBox = vcl::Rect(bl, bt, bl + bw, bt + bh);

  FCanvas->Pen = vcl::TPen{vcl::clWhite, vcl::psDash, 1};
  FCanvas->Brush = vcl::TBrush{vcl::clBlack, vcl::bsSolid};
  for (const vcl::TRect& r : {FOverviewRect, FOverviewBox}) {
    FCanvas->MoveTo(r.left, r.top);
    FCanvas->LineTo(r.right - 1, r.top);
    FCanvas->LineTo(r.right - 1, r.bottom - 1);
    FCanvas->LineTo(r.left, r.bottom - 1);
    FCanvas->LineTo(r.left, r.top);
  }
}

// True means the press was taken as the start of a drag, which needs the drag cursor that
// MouseMove sets over the overview.
bool TBeam::MouseDown(vcl::TMouseButton button, int x, int y) {
  FButton = button;
  FMouseDown = {x, y};
  if (button == vcl::mbLeft && FCursor == kCursorDrag) {
    FDragging = true;
    FDragZoomRect = FZoomRect;
    CheckZoomRect(FZoomRect);
    return true;
  }
  return false;
}

bool TBeam::MouseMove(int x, int y) {
  if (!GetFFrame()) {
    FCursor = kCursorNone;
    return true;
  }
  if (!FDragging) {
    const bool inside =
        x >= FOverviewRect.left && x < FOverviewRect.right && y >= FOverviewRect.top && y < FOverviewRect.bottom;
    FCursor = inside ? kCursorDrag : kCursorNone;
    return inside;
  }
  if (FCursor != kCursorDrag) return false;
  const int iw = Width(FOverviewRect), ih = Height(FOverviewRect);
  const int dx = iw > 0 ? static_cast<int>(std::trunc(static_cast<double>(x - FMouseDown.x) / iw *
                                                      (Width(FImageRect) - Width(FZoomRect))))
                        : 0;
  const int dy = ih > 0 ? static_cast<int>(std::trunc(static_cast<double>(y - FMouseDown.y) / ih *
                                                      (Height(FImageRect) - Height(FZoomRect))))
                        : 0;
  // Always offset from the rectangle saved at the press, so neither rounding nor the clamp at an
  // edge adds up over many moves.
  FZoomRect =
      vcl::Rect(FDragZoomRect.left + dx, FDragZoomRect.top + dy, FDragZoomRect.right + dx, FDragZoomRect.bottom + dy);
  CheckZoomRect(FZoomRect);
  return true;
}

TBeam& TBeam::operator=(const TBeam& other) {
  if (this == &other) return *this;
  FCanvas = other.FCanvas;
  FBitmap = other.FBitmap;
  FPalette = other.FPalette;
  FBackColor = other.FBackColor;
  FColor146 = other.FColor146;
  FColor145 = other.FColor145;
  FFrameWidth = other.FFrameWidth;
  FFrameHeight = other.FFrameHeight;
  FFrameCursor = other.FFrameCursor;
  FActive = other.FActive;
  FShowCrosshair = other.FShowCrosshair;
  FShowAperture = other.FShowAperture;
  FShowCursor = other.FShowCursor;
  FSolid3D = other.FSolid3D;
  FImageRect = other.FImageRect;
  FZoom = other.FZoom;
  FMaxZoom = other.FMaxZoom;
  FZoomRect = other.FZoomRect;
  FDisplayScale = other.FDisplayScale;
  FScaleBase = other.FScaleBase;
  FLowLevel = other.FLowLevel;
  FHighLevel = other.FHighLevel;
  // A frame that is not complete arrives as null and blanks this one too. FLUT is not copied, so
  // the table stays as it was until MakeLUT runs.
  SetFrame(other.GetFFrame());
  FPixPointList = other.FPixPointList;
  FShowPixPoint = other.FShowPixPoint;
  FCursor = other.FCursor;
  FResults = other.FResults;
  return *this;
}

}  // namespace components::display
