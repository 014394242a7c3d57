// The 2-D view of a bench beam in a window, photographed once per palette of
// the 2-D palette choices:
//
//   display_view2d_pictures --out DIR   writes DIR/view2d-<palette>.png, then DIR/ready
//
// Colour: crosshair, aperture, cursor lines and profiles. Grey: the same with
// the region. Yellow: zoomed with the overview inset, cursor along the beam's
// axes. Green: the aperture covering the whole zoomed view (the red ellipse).
// The display test runs it under Xvfb; it also runs headless.
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <vector>

#include "components/display/beam2d/beam2d.h"
#include "components/display/palette/palette_map.h"
#include "components/display/tests/bench_pictures.h"
#include "platform/present/tests/display_program.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "testing/picture_program.h"

using namespace components::display;

namespace {

// The bench's frame with the results the views read: centroid, azimuth and
// the aperture around it.
std::unique_ptr<TVCLFrame<int>> BenchFrame() {
  bench_pictures::BenchFrame bench = bench_pictures::RenderBenchFrame();
  TVCLFrame<int>& frame = *bench.frame;
  double sum = 0, sx = 0, sy = 0;
  for (int y = 0; y < bench_pictures::kHeight; ++y) {
    for (int x = 0; x < bench_pictures::kWidth; ++x) {
      const double v = std::max(0, frame.GetRow(y)[x] / 128 - 60);
      sum += v, sx += v * x, sy += v * y;
    }
  }
  VCLHeader& h = *frame.GetHeader();
  h.Results.CentroidX.Value = sum > 0 ? sx / sum : bench_pictures::kWidth / 2;
  h.Results.CentroidY.Value = sum > 0 ? sy / sum : bench_pictures::kHeight / 2;
  h.Results.Rotation.Value = -bench.spot.rotation_deg * std::numbers::pi / 180;
  h.Aperture = {0,
                h.Results.CentroidX.Value,
                h.Results.CentroidY.Value,
                5 * bench.spot.radius_x,
                5 * bench.spot.radius_y,
                h.Results.Rotation.Value};
  return std::move(bench.frame);
}

}  // namespace

int main(int argc, char** argv) {
  testing_kit::PictureProgram pictures;
  if (!pictures.Begin(argc, argv, "display_view2d_pictures")) return 2;
  {
    vcl::TApplication app;
    app.Title = "2-D view";
    auto frame = BenchFrame();
    vcl::TBitmap panel;
    panel.SetPixelFormat(vcl::pf8bit);
    panel.SetSize(640, 480);

    auto* form = new vcl::TForm(&app);
    form->SetText("2-D view");
    form->SetClientWidth(640);
    form->SetClientHeight(480);
    form->OnPaint = [&](vcl::TObject*) { form->Canvas.Draw(0, 0, panel); };
    form->FinishLoading();
    form->Show();

    struct Picture {
      const char* palette;
      const char* name;
    };
    for (const Picture& picture : {Picture{"Color 2D.pal", "color"}, Picture{"Grayscale 2D.pal", "grayscale"},
                                   Picture{"Yellow 3D Solid.pal", "yellow"}, Picture{"Green 3D Solid.pal", "green"}}) {
      TPaletteMap map(nullptr);
      pictures.Check(
          map.LoadPalette((std::filesystem::path(DISPLAY_PALETTE_DIR) / picture.palette).string()) != nullptr,
          picture.palette);
      HPALETTE palette = map.GetAPalette();
      panel.SetPalette(bench_pictures::PaletteOf(map));
      panel.Canvas().Brush = vcl::TBrush{map.Background2D(), vcl::bsSolid};
      panel.Canvas().FillRect(vcl::Rect(0, 0, 640, 480));

      TBeam2D view(nullptr);
      view.FBitmap = &panel;
      view.SetCanvas(&panel.Canvas());
      view.SetPalette(palette);
      view.FActive = true;
      view.FApertureColor = map.Aperture2D();
      view.FLineColor = vcl::clWhite;
      view.FShowAperture = true;
      view.FShowCursor = true;
      view.FCursorMode = 1;
      view.SetShowCrosshair(true);
      const std::string name = picture.name;
      if (name == "grayscale") view.FShowRegion = true;
      view.SetFrame(frame.get());
      if (name == "yellow") {
        view.FAzimuthAxes = true;
        view.SetZoom(1);
      }
      if (name == "green") view.SetZoom(3);
      view.Paint();
      view.SetCanvas(nullptr);

      form->Invalidate();
      pictures.Photograph(form->Handle(), "view2d-" + name + ".png", picture.name);
      map.ReturnPalette(palette);
    }
    delete form;
    present_test::Drain();
  }
  return pictures.Finish();
}
