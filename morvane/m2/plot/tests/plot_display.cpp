// The M2 plot window in an MDI frame, showing the caustic of a run on the
// simulated bench: the bench's beam model gives the widths at fifteen table
// positions, the real caustic fit fits them, and the plot draws both;
// photographed. The whole program does not exist yet, so the frame and the
// frame store are stand-ins; the plot, the fit and the units are the
// program's own.
//
//   plot_display --out DIR   writes DIR/plot.png, DIR/fit.txt, then DIR/ready
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "morvane/compute/compute.h"
#include "morvane/config/config.h"
#include "morvane/m2/plot/plot_window.h"
#include "morvane/results/install.h"
#include "morvane/results/units.h"
#include "platform/owl/application.h"
#include "platform/owl/mdi_frame.h"
#include "platform/present/presenter.h"
#include "platform/present/tests/display_program.h"
#include "platform/win/windows.h"
#include "sim/beam_model.h"
#include "sim/bench_settings.h"
#include "testing/morvane/frame_store_fake.h"
#include "testing/morvane/morvane_fakes.h"
#include "testing/picture_program.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The second-moment diameters of the bench's beam along the frame's axes at
// table position z, micrometres: each of the beam's own axes, turned by its
// rotation, contributes its share.
void WidthsAt(const sim::BeamSettings& beam, double z, double& dx, double& dy) {
  const double r1 = sim::RadiusAtUm(beam.x, beam.wavelength_nm, z);
  const double r2 = sim::RadiusAtUm(beam.y, beam.wavelength_nm, z);
  const double c = std::cos(beam.rotation_deg * kPi / 180), s = std::sin(beam.rotation_deg * kPi / 180);
  dx = 2 * std::sqrt(r1 * r1 * c * c + r2 * r2 * s * s);
  dy = 2 * std::sqrt(r1 * r1 * s * s + r2 * r2 * c * c);
}

}  // namespace

int main(int argc, char** argv) {
  testing_kit::PictureProgram pictures;
  if (!pictures.Begin(argc, argv, "plot_display")) return 2;
  const std::filesystem::path& out = pictures.Out();
  const std::filesystem::path folder = out / "program";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "zevm2.cfg", std::ios::binary) << "[Misc]\r\nYorl=0\r\n";
  static const std::vector<winlayer::StringResource> texts(std::begin(morvane::kUnitStrings),
                                                           std::end(morvane::kUnitStrings));
  winlayer::RegisterStringTable(nullptr, texts);
  const sim::BenchSettings bench;
  {
    morvane::Neighbours neighbours;
    neighbours.make_units = morvane::results::TUnitsMaker();
    morvane::ScopedNeighbours scoped(std::move(neighbours));

    TApplication app("Morvane");
    auto* client = new TMDIClient;
    auto* frame = new TMDIFrame("Morvane - zevm2.cfg", TResId(), *client);
    frame->Attr.X = 0;
    frame->Attr.Y = 0;
    frame->Attr.W = 1100;
    frame->Attr.H = 700;
    app.SetMainWindow(frame);
    frame->Create();
    frame->ShowWindow(SW_SHOW);
    testing_kit::FakeMDIClient hub(client->GetHandle());
    testing_kit::FakeStatusBar bar;

    const std::string exe = folder.string() + "/";
    auto config = std::make_unique<TConfig>(&hub, frame, &bar, exe.c_str(), false);
    CameraStruct camera = config->GetCamera();
    camera.PixelHScale = camera.PixelVScale = bench.camera.pixel_pitch_um;
    camera.PixelUnits = 1;  // um
    config->SetCamera(camera, false);
    M2Struct m2 = config->GetM2();
    m2.StepsMM = static_cast<int>(bench.table.steps_per_mm);
    m2.WaveLength = bench.beam.wavelength_nm;
    m2.ZStart = static_cast<int>(60 * bench.table.steps_per_mm);
    m2.ZStop = static_cast<int>(340 * bench.table.steps_per_mm);
    config->SetM2(m2);

    // The run: fifteen positions from 60 to 340 mm, the widths the bench's
    // beam has there, in pixels of the bench's camera.
    constexpr int kFrames = 15;
    config->SetMaxNumberFrames(kFrames);
    testing_kit::FakeFrameStore frames(config.get());
    for (int i = 1; i <= kFrames; ++i) {
      TFrame<short>& f = frames.Load(i, testing_kit::TestFrame(8, 8));
      const double z = 60 + 20.0 * (i - 1);
      double dx, dy;
      WidthsAt(bench.beam, z, dx, dy);
      f.header->Quant.ZLocation = z * m2.StepsMM;
      f.header->Quant.BeamWidth = TDblPoint(dx / bench.camera.pixel_pitch_um, dy / bench.camera.pixel_pitch_um);
      f.header->Capture.CaptureResolution = 0;
    }
    TComputations compute(config.get(), &frames);
    config->SetFrameBuffer(&frames);
    config->SetComputations(&compute);
    bar.current_frame = 8;

    auto* plot = new M2PlotWindow(*client, config.get(), &frames);
    plot->Attr = plot->GetMaxSizeAndPosition();
    plot->Create();
    plot->ShowWindow(SW_SHOWMAXIMIZED);
    config->SetM2PlotWindow(plot);
    const bool fitted = compute.M2Process(kFrames, false);
    plot->PlotCurve(true);
    app.PumpWaitingMessages();
    pictures.Settle();
    pictures.Check(fitted && present::Screenshot(plot->GetHandle(), out / "plot.png"), "the fit or the screenshot");
    const M2ResultsStruct results = config->GetM2Results();
    char text[160];
    std::snprintf(text, sizeof text, "M2 %.3f x %.3f, waist %.1f x %.1f um at %.1f / %.1f mm\n", +results.Laser.M2.x,
                  +results.Laser.M2.y, +results.Artificial.WaistWidth.x, +results.Artificial.WaistWidth.y,
                  +results.Artificial.WaistLocation.x, +results.Artificial.WaistLocation.y);
    std::ofstream(out / "fit.txt") << text;
    config->SetM2PlotWindow(nullptr);
    frame->Destroy();
    present_test::Drain();
    config.reset();
  }
  return pictures.Finish();
}
