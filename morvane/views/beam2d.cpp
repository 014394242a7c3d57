// TBeam2D: the overlay objects and the paint pipeline.
#include "morvane/views/beam2d.h"

#include <algorithm>
#include <cmath>

#include "morvane/frame_store/framebuf.h"
#include "morvane/records/messages.h"
#include "morvane/views/beam_geometry.h"
#include "morvane/views/beam_grid.h"
#include "morvane/views/beam_overlay_set.h"
#include "platform/gdi/blit.h"
#include "platform/win/cursor_position.h"

namespace {

// Where the bar of the missing-frame sign starts and ends inside its circle:
// (1 - 1/sqrt(2)) / 2 of the circle's width, so that it runs from rim to rim.
constexpr double kSignInset = 0.1463932107496464;

}  // namespace

// clang-format off
DEFINE_RESPONSE_TABLE1(TBeam2D, TBeam)
  EV_MESSAGE(morvane::kApertureChanged, CcUpdateConfig),
  EV_MESSAGE(morvane::kDisplayChanged, CcUpdateConfig),
  EV_WM_LBUTTONDOWN,
  EV_WM_LBUTTONUP,
  EV_WM_MOUSEMOVE,
  EV_WM_SIZE,
END_RESPONSE_TABLE;
// clang-format on

TBeam2D::TBeam2D(TMDIClient& parent, TConfig* config, TFrameBuffer* frameBuffer, BeamDataStruct* beamData)
    : TBeam(parent, config, frameBuffer, beamData),
      Overlays(std::make_unique<morvane::views::BeamOverlaySet>(this, config)) {}

// The overlay objects must go before the surface they were created on, which ~TBeam frees
// afterwards. Destroying the window here lets its last messages still find a complete TBeam2D.
TBeam2D::~TBeam2D() {
  Destroy(0);
  DeleteBWObjects();
}

// Takes ownership; null is allowed and switches the overlays off. The old set gives up its objects
// before it is replaced. Before the window exists nothing is created, since SetupWindow does that
// later.
void TBeam2D::SetOverlayObjects(std::unique_ptr<morvane::views::BeamOverlayObjects> objects) {
  DeleteBWObjects();
  Overlays = std::move(objects);
  if (GetHandle()) CreateBWObjects();
}

// The base call makes the surface through NewBigWing, and the overlay objects are built on its
// bits.
void TBeam2D::SetupWindow() {
  TBeam::SetupWindow();
  CreateBWObjects();
}

void TBeam2D::EvSize(UINT sizeType, TSize& size) {
  TBeam::EvSize(sizeType, size);
  // The surface was made anew even when minimised: objects kept on the old
  // one would write into freed memory, so they go until the next size.
  if (sizeType != SIZE_MINIMIZED) {
    CreateBWObjects();
  } else {
    DeleteBWObjects();
  }
}

// This method hides the base one instead of overriding it, so the response table names
// kDisplayChanged again to route it here. kCameraChanged still goes straight to TBeam.
LRESULT TBeam2D::CcUpdateConfig(WPARAM msg, LPARAM lp) {
  // Nothing under the pointer or being dragged: otherwise the drag redraws.
  if (msg == morvane::kApertureChanged && DraggingMode == DRAGGING_NONE) Invalidate(true);
  return TBeam::CcUpdateConfig(msg, lp);
}

// Can be called repeatedly, as the old objects are deleted first. Without surface bits the set
// stays empty. The row width is the client width rounded up to 4, as in the surface: 637 becomes
// 640.
void TBeam2D::CreateBWObjects() {
  if (!Overlays) return;
  DeleteBWObjects();
  if (!pBigSurfaceBits) return;
  const TRect client = GetClientRect();
  Overlays->Create(GetSurfaceBits(), morvane::views::RoundUp4(client.Width()), client);
}

void TBeam2D::DeleteBWObjects() {
  if (Overlays) Overlays->Delete();
}

// The half pixel aims at the middle of the frame pixel instead of its upper left corner. With the
// frame shown at twice its size, pixel 10 covers 20 to 22 and is marked at 21.
TPoint TBeam2D::PixelCentre(POINT pixel) const {
  double bx = 0.0;
  double by = 0.0;
  ConvertPixeltoBW(pixel.x + 0.5, pixel.y + 0.5, bx, by);
  return TPoint(morvane::views::RoundHalfUp(bx), morvane::views::RoundHalfUp(by));
}

// Composes the picture on the surface from back to front and copies it to the window at the end. A
// drag in progress is ended before the redraw and started again at the pointer afterwards, so that
// it does not go on with a background saved from the old picture.
void TBeam2D::Paint(TDC& dc, bool erase, TRect& rect) {
  TBeam::Paint(*pClientDC, erase, rect);
  const bool was_dragging = SavedFlag;
  TPoint pointer;
  if (was_dragging) {
    // GetCursorPos gives screen coordinates, but the button handlers expect client coordinates.
    GetCursorPos(&pointer);
    ScreenToClient(pointer);
    EvLButtonUp(0, pointer);
  }
  HDC surface = hBigWinGDC;
  if (!surface) return;
  DrawFrameWing(surface);
  DrawColorBarWing(surface);
  PaintPanZoom(surface);
  if (FrameValid()) {
    if (Config->GetRunning() && Config->GetLiveVideo()) {
      // Live video: only the cursor below.
    } else if (was_dragging) {
      EvLButtonDown(MK_LBUTTON, pointer);
    } else {
      if (Display.Grid) {
        TDC surface_dc(surface);
        DrawGrid(surface_dc);
      }
      DrawObject(surface, DRAGGING_APERTURE_CENTER, false);
      DrawObject(surface, DRAW_AUTOAPERTURE, false);
      DrawObject(surface, DRAW_DISPLAYAPERTURE, false);
      DrawObject(surface, DRAGGING_CROSSHAIR, false);
    }
  }
  if (!was_dragging) DrawObject(surface, DRAGGING_CURSOR, false);
  const TRect client = GetClientRect();
  // A single copy keeps the half-drawn stages off the screen. The client DC stands in when dc
  // carries no handle.
  BitBlt(dc.GetHDC() ? dc.GetHDC() : pClientDC->GetHDC(), 0, 0, client.Width(), client.Height(), surface, 0, 0,
         SRCCOPY);
}

void TBeam2D::DrawFrameWing(HDC& surface) {
  // The flag is good for one drawing: if the frame store already holds this frame, loading is
  // skipped once. Later repaints load the bitmap again with the current BeamDisplay.
  if (!BitmapFlag) Framebuffer->LoadBitmapBuffer(framenumber, Display.BeamDisplay);
  BitmapFlag = false;
  const TRect source = GetSPZRect();
  // Covers the surface's full rows. The up to three columns beyond the client area are cut off by
  // the final copy in Paint.
  const TRect dest(0, 0, morvane::views::RoundUp4(ClientWidth()), ClientHeight());
  if (HDC store = Framebuffer->GetWinGDC()) {
    StretchBlt(surface, dest.left, dest.top, dest.Width(), dest.Height(), store, source.left, source.top,
               source.Width(), source.Height(), SRCCOPY);
  }
  if (framenumber == morvane::kLiveHeaderFrame || FrameValid()) return;
  // The sign for a missing frame: a barred circle.
  const int d = static_cast<int>(dest.Width() * 0.1);
  const TRect sign(dest.left + d, dest.top + d, dest.right - d, dest.bottom - d);
  const double inset = sign.Width() * kSignInset;
  TDC dc(surface);
  dc.SelectObject(CirclePen);
  dc.SelectObject(CircleBrush);
  dc.Ellipse(sign);
  dc.MoveTo(static_cast<int>(sign.left + inset), static_cast<int>(sign.top + inset));
  dc.LineTo(static_cast<int>(sign.right - inset), static_cast<int>(sign.bottom - inset));
  dc.RestorePen();
  dc.RestoreBrush();
}

void TBeam2D::DrawGrid(TDC& dc) {
  const TRect zoom = GetSPZRect();
  const int width = ClientWidth();
  const int height = ClientHeight();
  // GDI draws dash-dot lines only with pens of width 1; a thicker pen would come out solid.
  TPen pen(TColor(0, 0, 0), 1, PS_DASHDOT);
  dc.SelectObject(pen);
  const morvane::views::GridLines lines = morvane::views::MakeGridLines(width, height, zoom);
  for (int i = 0; i < 7; ++i) {
    dc.MoveTo(lines.x[i], 0);
    dc.LineTo(lines.x[i], height);
    dc.MoveTo(0, lines.y[i]);
    dc.LineTo(width, lines.y[i]);
  }
  const CameraStruct camera = Config->GetCamera();
  morvane::UnitsServices* units = Config->GetUnits();
  const std::string text =
      morvane::views::GridScaleText(zoom, captureresolution, camera.PixelHScale, camera.PixelVScale,
                                    units ? units->GetPixelUnits(camera.PixelUnits) : "");
  TFont font("MS Sans Serif", -13, 0, 0, 0, FW_BOLD, DEFAULT_PITCH | FF_DONTCARE, false, false, false, DEFAULT_CHARSET);
  dc.SelectObject(font);
  // Transparent mode leaves the picture visible between the letters.
  const int old_mode = dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(TColor(255, 255, 255));
  const int char_height = dc.GetTextExtent("X").cy;
  dc.TextOut(0, height - char_height, text.c_str());
  dc.SetBkMode(old_mode);
  // Font and pen are locals and are deleted on return, so both must be out of the DC by then; GDI
  // does not delete an object that is still selected.
  dc.RestoreFont();
  dc.RestorePen();
}

// Draws one overlay if the settings switch it on. It does not test whether the frame is valid;
// Paint and PaintAllBut decide that. The two pass save as false, because they redraw everything
// anyway.
void TBeam2D::DrawObject(HDC surface, DRAGGING_MODE mode, bool save) {
  if (!Overlays || !surface) return;
  switch (mode) {
    case DRAGGING_CROSSHAIR:
      if (Display.Crosshair != morvane::crosshair_mode::kOff)
        Overlays->DrawCrosshair(surface, PixelCentre(BeamData.CrossHairPosition), save);
      break;
    case DRAGGING_CURSOR:
      if (Display.Cursors == morvane::cursor_mode::kOff) break;
      // The profiles come first so that the cursor lines lie on top of them.
      if (Display.CursorProfiles)
        Overlays->DrawProfiles(surface, Framebuffer, framenumber, BeamData.CursorPosition, Config->GetDisplay(),
                               GetScaleBase(), save);
      Overlays->DrawCursorLines(surface, PixelCentre(BeamData.CursorPosition), save);
      break;
    // The four ways of dragging the aperture share one outline, so each of them redraws all of it.
    case DRAGGING_APERTURE_CENTER:
    case DRAGGING_APERTURE_MAJORAXIS:
    case DRAGGING_APERTURE_MINORAXIS:
    case DRAGGING_APERTURE_ROTATION:
      Overlays->DrawAperture(surface, morvane::views::ApertureOutline::kDrawn, Config->GetAperture(), Framebuffer,
                             framenumber, save);
      break;
    case DRAW_AUTOAPERTURE:
      if (Config->GetAperture().AutoAperture)
        Overlays->DrawAperture(surface, morvane::views::ApertureOutline::kAuto, Config->GetAutoAperture(), Framebuffer,
                               framenumber, save);
      break;
    case DRAW_DISPLAYAPERTURE: {
      // The measured beam: the configured aperture's display shape at the
      // centroid with the beam widths and angle.
      ApertureStruct beam = Config->GetAperture();
      if (beam.DisplayShape == morvane::draw_shape::kNone) break;
      const ResultsStruct results = Config->GetResults(false);
      // beam is a local copy, so the measured values never reach the configured aperture.
      // DrawShape takes over the display shape for this drawing only.
      beam.DrawShape = beam.DisplayShape;
      beam.CenterXLoc = results.Quant.Centroid.x;
      beam.CenterYLoc = results.Quant.Centroid.y;
      beam.Major = results.Quant.BeamWidth.x;
      beam.Minor = results.Quant.BeamWidth.y;
      const double angle = results.Ellip.Rotation;
      // Converting NaN or a value outside the integer's range would be undefined, so a non-finite
      // angle counts as 0 and the others are clamped first. Fractions are cut off: 30.9 gives 30
      // and -30.9 gives -30.
      beam.Rotation = std::isfinite(angle) ? static_cast<std::int32_t>(std::clamp(angle, -1e6, 1e6)) : 0;
      Overlays->DrawAperture(surface, morvane::views::ApertureOutline::kDisplay, beam, Framebuffer, framenumber, save);
      break;
    }
    default:
      break;
  }
}

// Rebuilds the surface without the object named by except, which can then be drawn over it on its
// own. Nothing is copied to the window here; that is left to the caller.
void TBeam2D::PaintAllBut(HDC surface, DRAGGING_MODE except) {
  DrawFrameWing(surface);
  DrawColorBarWing(surface);
  PaintPanZoom(surface);
  if (!FrameValid()) return;
  if (Display.Grid) {
    TDC dc(surface);
    DrawGrid(dc);
  }
  // Relies on the aperture modes being numbered without a gap, from CENTER to ROTATION. A mode
  // placed between them would hide the aperture too.
  const bool aperture_dragged = except >= DRAGGING_APERTURE_CENTER && except <= DRAGGING_APERTURE_ROTATION;
  if (!aperture_dragged) DrawObject(surface, DRAGGING_APERTURE_CENTER, false);
  DrawObject(surface, DRAW_AUTOAPERTURE, false);
  DrawObject(surface, DRAW_DISPLAYAPERTURE, false);
  if (Display.Crosshair != morvane::crosshair_mode::kOff && except != DRAGGING_CROSSHAIR)
    DrawObject(surface, DRAGGING_CROSSHAIR, false);
  if (Display.Cursors != morvane::cursor_mode::kOff && except != DRAGGING_CURSOR)
    DrawObject(surface, DRAGGING_CURSOR, false);
}

// Follows the same rule as DrawObject: without an overlay set or a surface it does nothing.
void TBeam2D::RestoreBitmap(HDC surface, DRAGGING_MODE mode) {
  if (Overlays && surface) Overlays->Restore(surface, mode);
}
