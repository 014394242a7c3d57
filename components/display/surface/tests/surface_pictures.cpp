// The surface panel on a form, photographed with a bench beam:
//
//   display_surface_pictures --out DIR   writes DIR/surface-2d.png,
//                                       DIR/surface-3d.png, DIR/surface-plot.png,
//                                       then DIR/ready
//
// 2-D: image, crosshair, aperture, beam results, colour bar, blooming and
// the monitor panel with pass/fail colours. 3-D: the same panels over the
// solid surface. Plot: the widths of a run with the fitted caustics and the
// M² table with run statistics.
// The display test runs it under Xvfb; it also runs headless.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "components/display/surface/surface.h"
#include "components/display/tests/bench_pictures.h"
#include "platform/present/tests/display_program.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "testing/picture_program.h"

using namespace components::display;

namespace {

// The bench's default beam on a 640 x 480 camera of 12 bits, measured.
std::unique_ptr<TVCLFrame<int>> BenchFrame(TResults& results, double z) {
  std::unique_ptr<TVCLFrame<int>> frame = bench_pictures::RenderBenchFrame(z).frame;
  VCLHeader& h = *frame->GetHeader();
  h.PixelHScale = h.PixelVScale = 9.9;
  results.SetFrame(frame.get());
  ResultsStruct& r = h.Results;
  r.ZLocation.WorldValue = z;
  h.FlagFrameTotal = 1;
  h.FlagBeamWidthX = 1;
  h.FlagBeamWidthY = -1;
  h.FlagEffectiveArea = 1;
  return frame;
}

}  // namespace

int main(int argc, char** argv) {
  testing_kit::PictureProgram pictures;
  // The palette folder the build writes.
  setenv("WIN_LAYER_PROGRAM_DIR", DISPLAY_PROGRAM_DIR, 0);
  if (!pictures.Begin(argc, argv, "display_surface_pictures")) return 2;
  {
    vcl::TApplication app;
    app.Title = "Surface panel";
    TResults results(nullptr);
    auto frame = BenchFrame(results, 500);

    auto* form = new vcl::TForm(&app);
    form->SetText("Surface panel");
    form->SetClientWidth(800);
    form->SetClientHeight(480);
    auto* panel = new TSurfaceII(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 800, 480);
    panel->SetResults(&results);
    form->FinishLoading();
    form->Show();

    panel->SetSelectColor(1);
    panel->FBeam->SetFrame(frame.get());
    panel->FBeam->Resize();
    for (int index : {2, 3, 5, 8, 12, 16, 4, 13}) panel->SetShow(index, true);
    panel->MonitorMode = true;
    panel->PaintSurface();
    pictures.Photograph(form->Handle(), "surface-2d.png", "2-D");

    panel->SetShow(10, true);
    panel->SetShow3D(true);
    panel->FBeam->SetFrame(frame.get());
    panel->FBeam->Resize();
    panel->PaintSurface();
    pictures.Photograph(form->Handle(), "surface-3d.png", "3-D");

    // A run through the waist: widths against z, the fit's caustics.
    panel->SetShow3D(false);
    std::vector<std::unique_ptr<TVCLFrame<int>>> run;
    std::vector<TVCLFrame<int>*> array{nullptr};
    for (int i = 0; i < 12; ++i) {
      const double z = 150 + 100 * i;
      auto f = std::make_unique<TVCLFrame<int>>(4, 4);
      VCLHeader& h = *f->GetHeader();
      h.Flags = kFlagComplete;
      const double dz = z - 700;
      h.Results.ZLocation.WorldValue = z;
      h.Results.BeamWidthX.WorldValue = std::sqrt(0.36 + dz * dz * 4e-6) + 0.02 * std::sin(i);
      h.Results.BeamWidthY.WorldValue = std::sqrt(0.49 + dz * dz * 6.25e-6) - 0.02 * std::cos(i);
      h.Exclude = i == 9;
      array.push_back(f.get());
      run.push_back(std::move(f));
    }
    array.push_back(nullptr);
    M2ResultsStruct& fit = panel->FPlot->FM2Results;
    fit.Artificial.WaistWidth = {0.6, 0.7};
    fit.Artificial.Divergence = {0.002, 0.0025};
    fit.Artificial.WaistLocation = {700, 700};
    fit.Laser.M2 = {1.3, 1.4};
    fit.Laser.Divergence = {0.0021, 0.0026};
    fit.Laser.WaistWidth = {0.61, 0.72};
    fit.Laser.Astigmatism = 0.05;
    panel->FPlot->SetFrameArray(array.data());
    panel->MonitorMode = false;
    panel->FShowRunStatistics = true;
    panel->FRunStatistics.NumberRuns = 3;
    panel->FRunStatistics.Laser.M2.x = {3.9, 5.07, 1.3, 0.05, 1.25, 1.35};
    panel->FRunStatistics.Laser.Astigmatism = {0.15, 0.0075, 0.05, 0.01, 0.04, 0.06};
    panel->SetShow(14, true);
    panel->SetShow(5, false);
    panel->SetShow(2, false);
    panel->SetShow(1, true);
    panel->SetCurrentFrame(4);
    pictures.Photograph(form->Handle(), "surface-plot.png", "plot");

    delete form;
    present_test::Drain();
  }
  return pictures.Finish();
}
