// The capture host on the simulated bench, photographed: the host's form
// captures live frames from the bench's frame grabber (a bench of this
// process, its beam dimmed to fill the board's 8 bits), shows them in 2-D and
// in 3-D with their results, saves one frame, captures on and loads the saved
// frame back.
//
//   capture_host_bench_display --out DIR   writes DIR/live-2d.png, DIR/live-3d.png,
//                                          DIR/loaded.png, the frame DIR/frame.dat,
//                                          DIR/measured.txt, then DIR/ready;
//                                          ends with 1 when a check failed
//
// measured.txt holds what the test compares with another measurement of the
// same frame: the bench's widths (pixels along the frame's axes), the host's
// widths and its automatic aperture.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "components/capture/driver/capture_strings.h"
#include "components/capture/host/host_form.h"
#include "platform/present/presenter.h"
#include "platform/present/tests/display_program.h"
#include "platform/vcl/application.h"
#include "platform/vcl/timer.h"
#include "platform/win/string_resource.h"
#include "platform/win/windows.h"
#include "sim/beam_model.h"
#include "sim/bench.h"

namespace {

namespace display = components::display;
using components::capture_host::TCaptureHostForm;

constexpr unsigned kBoundMs = 60000;  // the whole run, at most

std::filesystem::path out;
std::unique_ptr<present::Presenter> presenter;
bool failed = false;

void Check(bool ok, const std::string& what) {
  if (!ok) {
    std::fprintf(stderr, "capture_host_bench_display: %s failed\n", what.c_str());
    failed = true;
  }
}

void Settle() { present_test::Settle(presenter->kind() == present::PresenterKind::kSdl); }

void Photograph(TCaptureHostForm& form, const char* name) {
  Settle();
  Check(present::Screenshot(form.Handle(), out / name), name);
}

// The bench's default beam, dimmed so that its peak at the table's start
// position is some 200 counts of the 8-bit board, on a camera without noise:
// without a baseline the noise, clipped at 0, would weigh in every moment.
sim::BenchSettings DimmedBench() {
  sim::BenchSettings s;
  s.camera.read_noise = 0;
  s.camera.black_zero = s.board.black;  // the nominal black level is 0 counts
  const sim::Spot spot = sim::SpotAt(s.beam, s.camera.pixel_pitch_um, s.bench.table_position_mm);
  s.bench.attenuation = std::log10(spot.peak / 200.0);
  return s;
}

// The bench's second-moment widths along the frame's axes: twice the 1/e²
// radii projected (the frame's row order does not change them).
display::TDblPoint BenchWidths(const sim::BenchSettings& s) {
  const sim::Spot spot = sim::SpotAt(s.beam, s.camera.pixel_pitch_um, s.bench.table_position_mm);
  const double t = spot.rotation_deg * 3.14159265358979323846 / 180;
  const double a = spot.radius_x, b = spot.radius_y;
  display::TDblPoint w;
  w.x = 2 * std::sqrt(a * a * std::cos(t) * std::cos(t) + b * b * std::sin(t) * std::sin(t));
  w.y = 2 * std::sqrt(a * a * std::sin(t) * std::sin(t) + b * b * std::cos(t) * std::cos(t));
  return w;
}

bool Within(double value, double expected, double fraction) {
  return std::fabs(value - expected) <= fraction * std::fabs(expected);
}

struct Saved {
  display::VCLHeader header;
  std::vector<int> pixels;
};

Saved Keep(display::TVCLFrame<int>& frame) {
  Saved s;
  s.header = *frame.GetHeader();
  const display::VCLHeader& h = s.header;
  s.pixels.assign(frame.GetData(), frame.GetData() + static_cast<std::size_t>(h.Height) * h.Width);
  return s;
}

class Script {
 public:
  Script(vcl::TApplication& app, TCaptureHostForm& form, const sim::BenchSettings& bench)
      : app_(app), form_(form), bench_(bench), started_(GetTickCount()) {}

  void Step() {
    if (busy_) return;  // settling pumps messages, this timer's among them
    busy_ = true;
    Run();
    busy_ = false;
  }

 private:
  void Run() {
    if (phase_ < 5 && GetTickCount() - started_ > kBoundMs) {
      Check(false, "the run within its bound (phase " + std::to_string(phase_) + ")");
      phase_ = 5;
    }
    switch (phase_) {
      case 0:
        form_.StartLive();
        Check(form_.Live(), "starting the live capture");
        mark_ = 0;
        phase_ = 1;
        return;
      case 1:  // some frames shown in 2-D
        if (form_.FramesShown() < mark_ + 3) return;
        Photograph(form_, "live-2d.png");
        CheckWidths();
        form_.ShowView(true);
        mark_ = form_.FramesShown();
        phase_ = 2;
        return;
      case 2:  // and in 3-D: this one is saved
        if (form_.FramesShown() < mark_ + 2) return;
        Photograph(form_, "live-3d.png");
        form_.StopLive();
        saved_ = Keep(*form_.HostFrame());
        Check(form_.SaveFrameData((out / "frame.dat").string()), "saving the frame");
        form_.ShowView(false);
        form_.StartLive();  // the host's frame is captured over
        mark_ = form_.FramesShown();
        phase_ = 3;
        return;
      case 3:
        if (form_.FramesShown() < mark_ + 2) return;
        form_.StopLive();
        Check(form_.LoadFrameData((out / "frame.dat").string()), "loading the frame");
        CheckLoaded();
        Photograph(form_, "loaded.png");
        phase_ = 5;
        return;
      case 5:
        form_.Close();
        phase_ = 6;
        return;
      default:
        return;
    }
  }

  // The host's widths against the bench's beam, and kept for the test.
  void CheckWidths() {
    display::TVCLFrame<int>* frame = form_.HostFrame();
    Check(frame != nullptr, "a frame on view");
    if (!frame) return;
    const display::VCLHeader& h = *frame->GetHeader();
    const display::TDblPoint bench = BenchWidths(bench_);
    const double x = h.Results.BeamWidthX.Value, y = h.Results.BeamWidthY.Value;
    std::fprintf(stderr, "capture_host_bench_display: widths %.3f x %.3f pixels, bench %.3f x %.3f; peak %.1f\n", x, y,
                 bench.x, bench.y, h.Results.Peak.Value / 128);
    Check(Within(x, bench.x, 0.02), "the width X within 2 % of the bench's");
    Check(Within(y, bench.y, 0.02), "the width Y within 2 % of the bench's");
    Check(form_.Surface->GetDisplayFrame() != nullptr, "the panel showing the frame");
  }

  // The loaded frame is the saved one, pixel for pixel, with its results;
  // its setup block brought back the 3-D view it was saved in.
  void CheckLoaded() {
    display::TVCLFrame<int>* frame = form_.HostFrame();
    Check(frame != nullptr, "the loaded frame");
    if (!frame) return;
    const Saved loaded = Keep(*frame);
    Check(loaded.pixels == saved_.pixels, "the loaded pixels");
    const display::ResultsStruct& a = saved_.header.Results;
    const display::ResultsStruct& b = loaded.header.Results;
    Check(
        Within(b.BeamWidthX.Value, a.BeamWidthX.Value, 1e-12) && Within(b.BeamWidthY.Value, a.BeamWidthY.Value, 1e-12),
        "the loaded widths");
    Check(b.BeamWidthX.Text == a.BeamWidthX.Text, "the loaded width's text");
    Check(Within(b.CentroidX.Value, a.CentroidX.Value, 1e-12), "the loaded centroid");
    Check(form_.Surface->Show3D(), "the 3-D view of the setup block");
    Check(form_.Surface->GetDisplayFrame() != nullptr, "the panel showing the loaded frame");

    const display::TDblPoint bench = BenchWidths(bench_);
    const display::ApertureStruct& ap = saved_.header.Aperture;
    std::ofstream text(out / "measured.txt");
    text.precision(17);
    text << "bench " << bench.x << ' ' << bench.y << '\n'
         << "host " << a.BeamWidthX.Value << ' ' << a.BeamWidthY.Value << '\n'
         << "aperture " << ap.DrawShape << ' ' << ap.CenterXLoc << ' ' << ap.CenterYLoc << ' ' << ap.Major << ' '
         << ap.Minor << ' ' << ap.Rotation << '\n';
  }

  vcl::TApplication& app_;
  TCaptureHostForm& form_;
  sim::BenchSettings bench_;
  unsigned started_;
  bool busy_ = false;
  int phase_ = 0;
  int mark_ = 0;
  Saved saved_;
};

}  // namespace

int main(int argc, char** argv) {
  out = present_test::StartPhotographing(argc, argv, "capture_host_bench_display");
  if (out.empty()) return 2;
  // The program folder: FPGA images, palettes, the bench camera's file.
  setenv("WIN_LAYER_PROGRAM_DIR", HOST_PROGRAM_DIR, 0);
  presenter = present::StartPresenter(present::KindFromEnvironment());
  winlayer::RegisterStringTable(nullptr, components::capture::kCaptureStrings);
  const sim::BenchSettings settings = DimmedBench();
  {
    std::unique_ptr<sim::Bench> bench = sim::Bench::Start(settings, {});
    Check(bench != nullptr, "the bench's start");
    if (bench) {
      vcl::TApplication app;
      app.Title = "Capture host";
      auto* form = new TCaptureHostForm(&app, std::string(HOST_PROGRAM_DIR) + "/bench-camera.cam");
      Check(!form->Capture->GetOffline(), "the frame grabber found");
      Script script(app, *form, settings);
      vcl::TTimer timer(nullptr);
      timer.SetInterval(50);
      timer.SetOnTimer([&](vcl::TObject*) { script.Step(); });
      timer.SetEnabled(true);
      form->Show();
      app.Run();
      timer.SetEnabled(false);
      app.DestroyComponents();
      present_test::Drain();
    }
  }
  std::ofstream(out / "ready") << (presenter->kind() == present::PresenterKind::kSdl ? "sdl" : "headless") << '\n';
  presenter.reset();
  return failed ? 1 : 0;
}
