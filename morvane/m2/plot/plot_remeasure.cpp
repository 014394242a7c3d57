// The plot's answers to settings and exclusion changes: refits, the run
// header's M2 fields, and the re-measurement of every frame of a run after
// the beam-width settings changed, with the automatic aperture of each frame.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "morvane/config/config.h"
#include "morvane/frame_store/frame.h"
#include "morvane/caustic/fit_settings.h"
#include "morvane/m2/plot/plot_window.h"
#include "platform/win/windows.h"

namespace {

// A text field of a settings record, which need not hold its terminator.
std::string Field(const char (&text)[32]) { return std::string(text, strnlen(text, sizeof text)); }

// Compared up to the terminator, so leftover bytes behind it do not count as a change.
bool SameField(const char (&a)[32], const char (&b)[32]) { return Field(a) == Field(b); }

// The most passes the aperture's shrinking takes: each halves the side.
constexpr int kMostShrinks = 32;

}  // namespace

void M2PlotWindow::Refit(bool removeOutliers) {
  if (morvane::ComputationsServices* compute = Config->GetCompute())
    compute->M2Process(Config->GetMaxNumberFrames(), removeOutliers);
  PostResults();
  PlotCurve(true);
}

// Settings notices are judged by comparing the configuration with the copies kept in M2 and Comp,
// which are then replaced, so one change triggers its work once. Refits, redraws and
// re-measurement need more than one frame.
LRESULT M2PlotWindow::CcUpdateConfig(WPARAM msg, LPARAM) {
  const int n = Config->GetMaxNumberFrames();
  switch (msg) {
    case morvane::kExclusionToggled:
      if (n > 1) Refit(false);
      break;
    case morvane::kCurrentFrameChanged:
      if (n > 1) PlotCurve(true);
      break;
    case morvane::kM2Changed: {
      const M2Struct m2 = Config->GetM2();
      bool refit = false, outliers = false, header = false;
      if (n > 1) {
        refit = m2.WaveLength != M2.WaveLength || m2.FocalLength != M2.FocalLength ||
                m2.LaserLocation != M2.LaserLocation || m2.FittedDivergence != M2.FittedDivergence;
        // Only a change to a non-zero setting counts; switching removal off starts no refit by
        // itself.
        outliers = m2.OutlierRemove != M2.OutlierRemove && m2.OutlierRemove != 0;
        header = refit || !SameField(m2.LaserModel, M2.LaserModel) || !SameField(m2.SerialNumber, M2.SerialNumber) ||
                 !SameField(m2.Comment, M2.Comment);
      }
      M2 = m2;
      if (header && FrameBuffer != nullptr)
        if (ZEVHeader* first = FrameBuffer->GetInfo(1)) {
          std::memcpy(first->M2.LaserModel, M2.LaserModel, sizeof first->M2.LaserModel);
          std::memcpy(first->M2.SerialNumber, M2.SerialNumber, sizeof first->M2.SerialNumber);
          std::memcpy(first->M2.Comment, M2.Comment, sizeof first->M2.Comment);
          first->M2.WaveLength = M2.WaveLength;
          first->M2.FocalLength = M2.FocalLength;
          first->M2.LaserLocation = M2.LaserLocation;
        }
      if (refit) Refit(false);
      if (outliers) {
        // The search for outliers starts from the full run, so exclusions set earlier are dropped.
        for (int i = 1; i <= n; ++i)
          if (ZEVHeader* h = FrameBuffer != nullptr ? FrameBuffer->GetInfo(i) : nullptr) h->Exclude = false;
        Refit(true);
      }
      const std::string caption = Field(M2.LaserModel) + " " + Field(M2.SerialNumber) + " " + Field(M2.Comment);
      SetCaption(caption.c_str());
      break;
    }
    case morvane::kComputationsChanged: {
      PumpMessages();
      const ComputationsStruct comp = Config->GetComputations();
      bool remeasure = false;
      const ZEVHeader* first = FrameBuffer != nullptr ? FrameBuffer->GetInfo(1) : nullptr;
      if (n > 1 && first != nullptr && (!first->Capture.Results || Config->GetMisc().PanZoom)) {
        if (comp.BeamWidthMethod != Comp.BeamWidthMethod)
          remeasure = true;
        else
          remeasure =
              comp.ClipLow != Comp.ClipLow || comp.ClipHigh != Comp.ClipHigh || comp.Multiplier != Comp.Multiplier;
      }
      // Taken over even when nothing is re-measured, and before Remeasure, which writes these
      // values into the run's header.
      Comp = comp;
      if (remeasure) Remeasure(n);
      break;
    }
    default:
      break;
  }
  return 0;
}

// Needs a frame buffer with a header for frame 1, which CcUpdateConfig has checked. Frame by frame
// the aperture is settled and the results are stored; the fit over the whole run comes last.
void M2PlotWindow::Remeasure(int n) {
  morvane::ComputationsServices* compute = Config->GetCompute();
  morvane::BottomStatusBarServices* bar = Config->GetStatusBar();
  ZEVHeader* first = FrameBuffer->GetInfo(1);
  if (compute != nullptr) compute->ResetM2Results();
  first->M2.BeamWidthMethod = Comp.BeamWidthMethod;
  first->M2.ClipLow = Comp.ClipLow;
  first->M2.ClipHigh = Comp.ClipHigh;
  first->M2.Multiplier = Comp.Multiplier;
  // Decided once before the loop: the loop gives frame 1 a zone itself, so asking again there
  // could leave the later frames without one.
  const bool zones = first->Quant.Zone == 0;
  for (int i = 1; i <= n; ++i) {
    ZEVHeader* header = FrameBuffer->GetInfo(i);
    if (header == nullptr) continue;
    if (zones) {
      if (compute != nullptr) compute->M2Process(i, false);
      // ZLocation is in motor steps: 12000 at 40 steps per millimetre is 300 mm. A StepsMM of 0
      // divides by 1 instead.
      header->Quant.Zone = ZoneCheck(header->Quant.ZLocation / (M2.StepsMM != 0 ? M2.StepsMM : 1));
    }
    if (bar != nullptr) bar->SetCurrentFrame(i);
    PumpMessages();
    if ((header->Flags & morvane::kApertureFitted) == 0) {
      DrawAperture(i);
      // Looked up again, since DrawAperture pumps messages and a handler may have changed the
      // frames.
      header = FrameBuffer->GetInfo(i);
      if (header == nullptr) continue;
      header->Aperture = Config->GetAperture();
      header->Flags |= morvane::kApertureFitted;
    } else {
      // A frame whose aperture was fitted before is measured again within
      // it, or it would take the results of whichever frame came last.
      Config->SetAperture(header->Aperture);
      // SendMessage returns only after the window has handled the change, so this comes before the
      // results are read below.
      if (HWND client = ClientHandle())
        ::SendMessage(client, morvane::kCurrentFrameChanged, morvane::kCurrentFrameChanged, i);
      PumpMessages();
      header = FrameBuffer->GetInfo(i);
      if (header == nullptr) continue;
    }
    if (M2.OutlierRemove) header->Exclude = false;
    const ResultsStruct results = Config->GetResults(true);
    // Copied field by field: Zone and ZLocation also live in Quant and must keep this frame's own
    // values.
    header->Quant.FrameTotal = results.Quant.FrameTotal;
    header->Quant.ApertureTotal = results.Quant.ApertureTotal;
    header->Quant.ApertureFrac = results.Quant.ApertureFrac;
    header->Quant.Peak = results.Quant.Peak;
    header->Quant.Valley = results.Quant.Valley;
    header->Quant.Centroid = results.Quant.Centroid;
    header->Quant.BeamWidth = results.Quant.BeamWidth;
    header->Quant.Diameter = results.Quant.Diameter;
    PostResults();
    PumpMessages();
  }
  if (bar != nullptr) bar->SetCurrentFrame(1);
  if (compute != nullptr) compute->M2Process(n, M2.OutlierRemove != 0);
  PostResults();
  PlotCurve(true);
}

bool M2PlotWindow::DoProcessAperture(int frame1, int frame2, int sub) {
  if (FrameBuffer == nullptr) return false;
  TFrame<short>* from = FrameBuffer->GetFramePtr(frame1);
  TFrame<short>* to = FrameBuffer->GetFramePtr(frame2);
  if (from == nullptr || to == nullptr || from->header == nullptr || to->header == nullptr) return false;
  // The header's capture size, held to both frames.
  const int rows = std::min({static_cast<int>(from->header->Capture.CaptureSize.y), from->Rows, to->Rows});
  const int cols = std::min({static_cast<int>(from->header->Capture.CaptureSize.x), from->Cols, to->Cols});
  // The header copy overwrites the number, and the target frame must keep its own.
  const std::int32_t number = to->header->FrameNumber;
  *to->header = *from->header;
  to->header->FrameNumber = number;
  // Pixels outside the copied area keep their old values, so the size shrinks to what was copied.
  to->header->Capture.CaptureSize = POINT{std::max(cols, 0), std::max(rows, 0)};
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) to->p[y][x] = static_cast<short>(std::max(from->p[y][x] - sub, 0));
  return true;
}

// Finds the aperture for one frame. A copy less the header's AC value is measured in the work
// frame, so the stored pixels stay untouched. Starting from the full sensor size, the aperture is
// halved towards the beam width found there and set in the configuration; then the real frame is
// made current again.
void M2PlotWindow::DrawAperture(int frame) {
  double shrink = 0.25;
  morvane::ReadProgramTextNumber("Shrink", shrink);
  // Used as a shift count: a setting of 1 turns a width of 1600 into 800. The clamp keeps the
  // shifts defined.
  const int resolution = std::clamp(+Config->GetCamera().Resolution, 0, 15);
  const CameraSpecialStruct special = Config->GetCameraSpecial();
  ApertureStruct aperture = Config->GetAperture();
  const int fullWidth = special.HorizontalSize >> resolution;
  aperture.DrawShape = morvane::draw_shape::kRectangle;
  aperture.Major = fullWidth;
  aperture.Minor = special.VerticalSize >> resolution;
  aperture.CenterXLoc = aperture.Major / 2;
  aperture.CenterYLoc = aperture.Minor / 2;
  aperture.Rotation = 0;

  const ZEVHeader* header = FrameBuffer != nullptr ? FrameBuffer->GetInfo(frame) : nullptr;
  DoProcessAperture(frame, morvane::kApertureWorkFrame, header != nullptr ? header->AC : 0);
  morvane::ComputationsServices* compute = Config->GetCompute();
  if (compute != nullptr) compute->Compute(morvane::kApertureWorkFrame, false);
  ZEVHeader* work = FrameBuffer != nullptr ? FrameBuffer->GetInfo(morvane::kApertureWorkFrame) : nullptr;
  if (work != nullptr) work->Quant = Config->GetResults(true).Quant;
  morvane::BottomStatusBarServices* bar = Config->GetStatusBar();
  if (bar != nullptr) bar->UpdateFrameNumber(morvane::kApertureWorkFrame);
  if (HWND client = ClientHandle())
    ::SendMessage(client, morvane::kCurrentFrameChanged, morvane::kCurrentFrameChanged, morvane::kApertureWorkFrame);
  PumpMessages();
  PostResults();
  PumpMessages();

  // Halve the aperture while it is much larger than the beam. A beam of no
  // width (a blank frame) keeps the whole aperture, and the loop ends once a
  // halving no longer makes the side smaller.
  const int full = std::max(+special.HorizontalSize, +special.VerticalSize) >> resolution;
  double beam = 0.0;
  if (work != nullptr) beam = std::max(+work->Quant.BeamWidth.x, +work->Quant.BeamWidth.y);
  for (int pass = 0; pass < kMostShrinks && beam > 0.0; ++pass) {
    const double side = std::min(+aperture.Major, +aperture.Minor);
    // With shrink 0.25, a 1600 x 1200 sensor at resolution 0 and a beam of 150: 1200 gives 300, so
    // the side becomes 800; 800 gives 200, so 400; 400 gives 100 and the loop ends.
    if (!(side * shrink > beam)) break;
    double next;
    // The first cut takes half the longer side, since the rectangle becomes a square; later ones
    // halve that square. A sensor 900 or more wide stops once full / 16 is no longer below Major /
    // 2 + 10: with full 1600, a side of 200 is still halved (100 < 110), a side of 100 is not (100
    // against 60).
    if (aperture.Major == fullWidth)
      next = static_cast<int>(full / 2.0 + 0.5);
    else if (special.HorizontalSize < 900 || full / 16 < aperture.Major / 2 + 10)
      next = static_cast<int>(aperture.Major / 2 + 0.5);
    else
      break;
    // On a 1000 x 400 sensor half the longer side is 500, more than the short side, so the full
    // rectangle stays.
    if (next >= side || next < 1) break;
    aperture.DrawShape = morvane::draw_shape::kSquare;
    aperture.Major = aperture.Minor = next;
  }
  // Only a reduced aperture moves to the beam; the full one stays centred on the sensor.
  if (aperture.Major < fullWidth && work != nullptr) {
    aperture.CenterXLoc = work->Quant.Centroid.x;
    aperture.CenterYLoc = work->Quant.Centroid.y;
  }
  // Set before the frame is made current, so that the handlers of that change find this aperture
  // in place.
  Config->SetAperture(aperture);
  if (bar != nullptr) bar->SetCurrentFrame(frame);
  if (HWND client = ClientHandle())
    ::SendMessage(client, morvane::kCurrentFrameChanged, morvane::kCurrentFrameChanged, frame);
  PumpMessages();
}
