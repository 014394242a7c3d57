// The cursor, value and wheel fields of the status bar, kept in step with the
// active beam window and the current frame.
#include <cmath>

#include "morvane/config/config.h"
#include "morvane/frame_store/frame.h"
#include "morvane/status/status_bar.h"
#include "platform/win/windows.h"

// Labels, number fields, spins and wheel fields change visibility as one group. A field whose
// window has not been created yet is skipped, since ShowWindow needs a handle.
void TBottomStatusBar::ShowFields(bool show) {
  for (TWindow* field : std::initializer_list<TWindow*>{XPos, XCursorPos, XCursorSpin, YPos, YCursorPos, YCursorSpin,
                                                        Value, ValueAtCursor, WheelALabel, WheelA, WheelBLabel, WheelB})
    if (field->GetHandle() != nullptr) field->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void TBottomStatusBar::UpdateControlsXYVD() {
  if (Config == nullptr) return;
  const int f = GetCurrentFrame();
  morvane::BeamServices* beam = Config->GetBeam();
  // A usable beam window is enough to refresh limits and position; a valid frame is needed only
  // for showing the fields and reading a pixel.
  const bool usable =
      FrameBuffer != nullptr && beam != nullptr && beam->GetHandle() != nullptr && ::IsWindow(beam->GetHandle());
  const bool valid = usable && FrameBuffer->ValidFrame(f);
  const bool shown = valid && Display.Cursors != morvane::cursor_mode::kOff && !Config->GetLiveVideo();
  ShowFields(shown);

  if (!usable) {
    XCursorPos->SetValue(0.0);
    YCursorPos->SetValue(0.0);
    ValueAtCursor->SetValue(0.0);
  } else {
    // The shown part of the frame bounds the cursor fields, in physical units.
    const RECT zoom = beam->GetSPZRect();
    const bool from_bottom = Display.Origin == morvane::origin::kManual ||
                             Display.Origin == morvane::origin::kCameraLastRow ||
                             Display.Origin == morvane::origin::kCaptureLastRow;
    // RECT's right and bottom lie one past the last pixel: left 0 and right 8 give columns 0 to 7.
    // For the three origins above, top 0 and bottom 6 give y1 = 5 and y2 = 0, as y1 feeds the
    // minimum and y2 the maximum.
    double x1 = zoom.left, x2 = zoom.right - 1;
    double y1 = from_bottom ? zoom.bottom - 1 : zoom.top;
    double y2 = from_bottom ? zoom.top : zoom.bottom - 1;
    Config->FrameXYtoPhysicalXY(x1, y1);
    Config->PhysicalXYtoOriginXY(x1, y1, Display.Origin);
    Config->FrameXYtoPhysicalXY(x2, y2);
    Config->PhysicalXYtoOriginXY(x2, y2, Display.Origin);
    const ZEVHeader* header = FrameBuffer->GetInfo(f);
    const int resolution =
        header != nullptr ? header->Capture.CaptureResolution : Config->GetCapture().CaptureResolution;
    // Two to the power of the resolution: 1 gives a step of 2, so the x spin moves by 2 * h.
    const double step = std::ldexp(1.0, resolution);
    const double h = Camera.PixelHScale, v = Camera.PixelVScale;
    // The fields' validators and spins both.
    XCursorPos->SetMin(x1 * h);
    XCursorPos->SetMax(x2 * h);
    XCursorSpin->SetDelta(step * h);
    YCursorPos->SetMin(y1 * v);
    YCursorPos->SetMax(y2 * v);
    YCursorSpin->SetDelta(step * v);

    const POINT cursor = beam->GetCursorPosition();
    double cx = cursor.x, cy = cursor.y;
    Config->FrameXYtoPhysicalXY(cx, cy);
    Config->PhysicalXYtoOriginXY(cx, cy, Display.Origin);
    if (cx * h != XCursorPos->GetValue()) {
      XCursorPos->SetValue(cx * h);
      Repaint(XCursorPos);
    }
    if (cy * v != YCursorPos->GetValue()) {
      YCursorPos->SetValue(cy * v);
      Repaint(YCursorPos);
    }

    double value = 0.0;
    if (valid) {
      // The cursor belongs to the beam window's geometry, which can differ
      // from the frame's: outside the frame there is no value.
      TFrame<short>* frame = FrameBuffer->GetFramePtr(f);
      if (frame != nullptr && cursor.x >= 0 && cursor.y >= 0 && cursor.x < frame->Cols && cursor.y < frame->Rows) {
        // A pixel of 50 with 2 fraction bits is 12.5; without a header the raw number counts.
        const int fraction = frame->header != nullptr ? frame->header->PixelBitsFraction : 0;
        value = std::ldexp(static_cast<double>(frame->p[cursor.y][cursor.x]), -fraction);
      }
      const ComputationsStruct computations = Config->GetComputations();
      // With a beam energy of 0 the conversion factor is not applied and the pixel value stays as
      // read.
      if (computations.EnergyOfBeam != 0.0) value *= computations.DensityConv;
    }
    if (value != last_value_) {
      ValueAtCursor->SetValue(value);
      Repaint(ValueAtCursor);
    }
    last_value_ = value;
    FollowRunning();
  }
  if (static_cast<int>(shown) != last_shown_ && GetHandle() != nullptr) {
    Invalidate(true);
    UpdateWindow();
  }
  last_shown_ = shown;
}

// Needs a config: the pointer is not tested here, so the caller must have done it.
void TBottomStatusBar::FollowRunning() {
  const bool free = !Config->GetRunning();
  FrameNumber->SetFocus(free);
  FrameNumberSpin->SetFocus(free);
}

// Undoes the conversions of UpdateControlsXYVD in reverse order: first the scale is divided out,
// then origin goes to physical, then physical to frame. Both pixel scales must be non-zero.
POINT TBottomStatusBar::GetCursorXY() {
  double x = XCursorPos->GetValue() / Camera.PixelHScale;
  double y = YCursorPos->GetValue() / Camera.PixelVScale;
  Config->OriginXYtoPhysicalXY(x, y, Display.Origin);
  Config->PhysicalXYtoFrameXY(x, y);
  // The cast cuts the decimals off, so 0.5 is added to round: 2.6 becomes 3.1 and then 3.
  return TPoint(static_cast<int>(x + 0.5), static_cast<int>(y + 0.5));
}

void TBottomStatusBar::GetCursorPosition(TDblPoint& xy, double& value) {
  xy = TDblPoint(XCursorPos->GetValue(), YCursorPos->GetValue());
  value = ValueAtCursor->GetValue();
}

// A position outside either range is dropped whole, so this call moves both fields or neither.
void TBottomStatusBar::SetCursorPosition(TDblPoint xy) {
  using morvane::status::Within;
  if (!Within(xy.x, XCursorPos->GetMin(), XCursorPos->GetMax()) ||
      !Within(xy.y, YCursorPos->GetMin(), YCursorPos->GetMax()))
    return;
  XCursorPos->SetValue(xy.x);
  YCursorPos->SetValue(xy.y);
  // Called after both fields are written, so that GetCursorXY already yields the new position.
  if (Config->GetBeam() != nullptr) Config->GetBeam()->UpdateXYValue();
}
