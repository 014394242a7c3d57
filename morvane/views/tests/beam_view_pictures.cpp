// The 2-D beam window on a display, photographed: a frame of the simulated
// bench's camera with its colour bar and grid, once per colour scheme.
//
//   beam_view_pictures --out DIR   writes DIR/beam2d_scheme<N>.png for N = 0..5,
//                                  then DIR/ready
//
// The display test runs it under Xvfb; it also runs headless.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "morvane/views/tests/beam_host.h"
#include "platform/present/presenter.h"
#include "platform/present/tests/display_program.h"
#include "testing/scripted_message_boxes.h"

int main(int argc, char** argv) {
  const std::filesystem::path out = present_test::StartPhotographing(argc, argv, "beam_view_pictures");
  if (out.empty()) return 2;
  std::unique_ptr<present::Presenter> presenter = present::StartPresenter(present::KindFromEnvironment());
  const bool sdl = presenter->kind() == present::PresenterKind::kSdl;
  bool failed = false;
  {
    beam_test::BeamHost host(640, 480, 12);
    host.FillFromBench(1);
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
      present_test::Settle(sdl);
      const std::string name = "beam2d_scheme" + std::to_string(scheme) + ".png";
      if (!present::Screenshot(host.Frame().GetHandle(), out / name)) {
        std::fprintf(stderr, "beam_view_pictures: %s failed\n", name.c_str());
        failed = true;
      }
    }
  }
  present_test::Drain();
  std::ofstream(out / "ready") << (sdl ? "sdl" : "headless") << '\n';
  presenter.reset();
  return failed ? 1 : 0;
}
