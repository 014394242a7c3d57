// What the picture programs share that run Morvane itself in their process,
// beside the simulated bench in a process of its own: the bench's start, an
// MDI client that counts the road of a frame, the program's run with a
// script on a timer, and for the runs with the M2 bar the beam's power that
// fits the camera and the test that the bar's motors are ready.
//
//   std::optional<testing_kit::Process> bench = morvane_test::StartProgramBench(pictures, "[Camera]\n...");
//   if (!bench) return 1;
//   pictures.StartPresenter();
//   morvane_test::RunProgram(pictures, client, started, Step);
//
// Header only: the programs link Morvane's program, testing_morvane does not.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "morvane/client/mdi_client.h"
#include "morvane/config/config.h"
#include "morvane/config/neighbours.h"
#include "morvane/m2/axes/nd_list.h"
#include "morvane/m2/toolbar/toolbar.h"
#include "morvane/records/messages.h"
#include "morvane/shell/owl_main.h"
#include "morvane/program/program_setup.h"
#include "platform/win/windows.h"
#include "sim/beam_model.h"
#include "sim/bench_settings.h"
#include "testing/morvane/bench_process.h"
#include "testing/picture_program.h"

namespace morvane_test {

// The program's MDI client, counting what reaches it on the road of a frame.
class CountingClient : public ZEVPCMDIClient {
 public:
  using ZEVPCMDIClient::ZEVPCMDIClient;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == morvane::kDisplayDone) ++displayed;
    if (msg == morvane::kResultsReady && lParam == morvane::kStageComplete) {
      ++computed;
      if (counting_zero && !GetConfig()->GetAutoCal()) {
        const ResultsStruct r = GetConfig()->GetResults(true);
        if (r.Quant.BeamWidth.x <= 0 || r.Quant.BeamWidth.y <= 0) ++zero_widths;
      }
    }
    if (msg == morvane::kResultsShown) ++shown;
    return ZEVPCMDIClient::WindowProc(msg, wParam, lParam);
  }
  int displayed = 0, computed = 0, shown = 0;
  bool counting_zero = false;  // counts results without widths from here on
  int zero_widths = 0;
};

// The program folder and the motors' fast start (no run to the far limit
// switch) chosen, and the bench of `settings` (written to DIR/beam-sim.ini
// with fast motors, its log DIR/bench.log) started; none, after a line on
// stderr, when it did not start.
inline std::optional<testing_kit::Process> StartProgramBench(const testing_kit::PictureProgram& pictures,
                                                             const std::string& settings) {
  ::setenv("WIN_LAYER_PROGRAM_DIR", MORVANE_PROGRAM_DIR, 1);
  testing_kit::SetMorvaneFastStart();
  const std::filesystem::path& out = pictures.Out();
  std::ofstream(out / "beam-sim.ini") << settings << testing_kit::kFastMotors;
  std::optional<testing_kit::Process> bench =
      testing_kit::StartBenchProcess(MORVANE_PROGRAM_DIR, out / "beam-sim.ini", out / "bench.log");
  if (!bench) std::fprintf(stderr, "%s: the bench did not start\n", pictures.Name());
  return bench;
}

// Runs the program (OwlMain) with its own neighbours but a CountingClient,
// kept in `client`, and a plain capture for "S&tart!" instead of an M2 run;
// `step` every 100 ms from `started` on. Checks that it ended with 0.
inline void RunProgram(testing_kit::PictureProgram& pictures, CountingClient*& client, DWORD& started, TIMERPROC step) {
  morvane::program::RegisterProgram();
  morvane::Neighbours neighbours = morvane::program::ProgramNeighbours();
  neighbours.make_mdi_client = [&client](TModule* module) {
    client = new CountingClient(module);
    return client;
  };
  neighbours.make_capture = nullptr;
  morvane::InstallNeighbours(std::move(neighbours));
  started = GetTickCount();
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, step);
  char name[] = "morvane";
  char* args[] = {name, nullptr};
  const int result = OwlMain(1, args);
  KillTimer(nullptr, timer);
  pictures.Check(result == 0, "the program's exit status");
  morvane::InstallNeighbours({});
}

// What of the spot's light the camera turns into counts: the exposure of the
// capture's shutter setting and the gain its DAC value gives on the bench's
// board, through the filters of the ND list's entry the wheels stand at.
inline double LightFactor(const sim::BenchSettings& bench, const CaptureStruct& capture, const M2Struct& m2) {
  const double exposure = bench.camera.shutter[capture.CameraShutter[0] & 7] * std::max(1, capture.Integration);
  const double gain = 1.0 + 3.0 * (capture.CameraGain[0] - bench.board.gain1) / (bench.board.gain4 - bench.board.gain1);
  return exposure * gain * morvane::m2::SelectedND(m2).Transmission;
}

// The beam's power that puts the peak of the smallest spot along the table at
// `peak_counts`, with the program's default capture and the ND entry the bar
// starts the wheels at.
inline double PlannedPower(double peak_counts) {
  sim::BenchSettings bench;
  bench.beam.power = 1.0;
  M2Struct m2 = morvane::DefaultM2Struct();
  morvane::m2::BuildNDList(m2);
  double brightest = 0;
  for (double z = bench.table.near_limit_mm; z <= bench.table.far_limit_mm; z += 1.0) {
    brightest = std::max(brightest, sim::SpotAt(bench.beam, bench.camera.pixel_pitch_um, z).peak);
  }
  return peak_counts / (brightest * LightFactor(bench, morvane::DefaultCaptureStruct(), m2));
}

// The bar's motors are made and started: the wheels stand at their ND entry,
// the table at the scan's start, and "S&tart!" is enabled.
inline bool MotorsReady(TConfig& config, TWindow& frame) {
  auto* bar = dynamic_cast<TM2Toolbar*>(config.GetM2Toolbar());
  if (!bar || !bar->isMotorXCalibrated() || !bar->isMotorYCalibrated() || bar->WaitY || bar->GetWaitMove() ||
      config.GetInitMotor()) {
    return false;
  }
  const HMENU menu = GetMenu(frame.GetHandle());
  return menu && !(GetMenuState(menu, morvane::CM_RUNSTOP, MF_BYCOMMAND) & MF_GRAYED);
}

}  // namespace morvane_test
