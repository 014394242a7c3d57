// The 2-D beam window on a display, photographed: a frame of the simulated
// bench's camera with its colour bar and grid, once per colour scheme; then
// with every overlay over it (the configured aperture, the automatic aperture,
// the measured beam's outline, the cross-hair, the cursor lines turned with
// the beam and their profiles) at zoom levels 0 and 1.
//
//   beam_view_pictures --out DIR   writes DIR/beam2d_scheme<N>.png for N = 0..5,
//                                  DIR/beam2d_overlays_zoom<Z>.png for Z = 0, 1,
//                                  then DIR/ready
//
// The display test runs it under Xvfb; it also runs headless.
#include <string>

#include "morvane/views/tests/beam_host.h"
#include "platform/present/tests/display_program.h"
#include "testing/picture_program.h"
#include "testing/scripted_message_boxes.h"

int main(int argc, char** argv) {
  testing_kit::PictureProgram pictures;
  if (!pictures.Begin(argc, argv, "beam_view_pictures")) return 2;
  const auto photograph = [&](beam_test::BeamHost& host, const std::string& name) {
    pictures.Photograph(host.Frame().GetHandle(), name);
  };
  {
    beam_test::BeamHost host(640, 480, 12);
    host.FillFromBench(1);
    // What the computations found for the bench's spot (centre 288, 264;
    // 1/e^2 diameters 205 and 128 pixels, turned by 25 degrees).
    ResultsStruct results{};
    results.Quant.Centroid = TDblPoint(288.0, 264.0);
    results.Quant.BeamWidth = TDblPoint(205.0, 128.0);
    results.Ellip.Rotation = 25.0;
    host.computations.results = results;
    host.computations.done_results = results;
    host.computations.auto_aperture = ApertureStruct{4, 288.0, 264.0, 410.0, 256.0, 25, 0, false, 0.0};
    TBeam2D* view = host.NewView();
    for (int scheme = 0; scheme <= 5; ++scheme) {
      DisplayStruct display = view->GetDisplay();
      display.BeamView2D = true;
      display.BeamColors = scheme;
      display.Scale = 0;
      // The green and yellow schemes mark the pixels between the thresholds:
      // here the upper three quarters of the range, the beam's core.
      const bool marking = scheme == 4 || scheme == 5;
      display.LowerThreshold = marking ? 1024 : 0;
      display.UpperThreshold = 4095;
      display.ColorBar = true;
      display.Grid = true;
      view->SetDisplay(display);
      view->NewScale();
      host.Store().MakeLUT();
      view->NewColors();
      view->Invalidate(false);
      view->UpdateWindow();
      photograph(host, "beam2d_scheme" + std::to_string(scheme) + ".png");
    }

    // Every overlay, in the first scheme.
    DisplayStruct display = view->GetDisplay();
    display.BeamColors = 0;
    display.LowerThreshold = 0;
    display.Crosshair = 1;
    display.Cursors = 1;
    display.CursorProfiles = true;
    display.CursorAxis = 1;
    view->SetDisplay(display);
    host.Store().MakeLUT();
    view->NewColors();
    ApertureStruct aperture = host.Config().GetAperture();
    aperture = ApertureStruct{1, 288.0, 264.0, 300.0, 300.0, 0, 3, true, 2.0};
    host.Config().Aperture = aperture;
    // The cross-hair is dragged off its first place (on a crossing of the
    // grid) to the frame pixel (390, 330), below and right of the beam.
    const auto client_point = [&](POINT pixel) {
      double x = 0.0, y = 0.0;
      view->ConvertPixeltoBW(pixel.x + 0.5, pixel.y + 0.5, x, y);
      return MAKELPARAM(static_cast<int>(x + 0.5), static_cast<int>(y + 0.5));
    };
    const LPARAM from = client_point(view->GetBeamData().CrossHairPosition);
    const LPARAM to = client_point(POINT{390, 330});
    view->HandleMessage(WM_MOUSEMOVE, 0, from);
    view->HandleMessage(WM_LBUTTONDOWN, MK_LBUTTON, from);
    view->HandleMessage(WM_MOUSEMOVE, MK_LBUTTON, to);
    view->HandleMessage(WM_LBUTTONUP, 0, to);
    for (int zoom = 0; zoom <= 1; ++zoom) {
      view->SetZoom(zoom);
      view->Invalidate(false);
      view->UpdateWindow();
      photograph(host, "beam2d_overlays_zoom" + std::to_string(zoom) + ".png");
    }
  }
  present_test::Drain();
  return pictures.Finish();
}
