// Morvane on the simulated bench, as a user starts it, capturing: the program's
// own set-up and entry routine (the MDI client with its whole object graph)
// beside a beam-sim of its own, under the test's X server. It starts a
// continuous run with "S&tart!", lets frames flow through the capture object,
// the processor, the computations, the 2-D beam window, the results window and
// the status bar, photographs the main frame, compares the results with the
// bench's beam, stops the run and closes the program.
//
//   client_display --out DIR   writes DIR/capturing.png, DIR/results.png (the
//                              results window beside the beam window after the
//                              run), DIR/view3d_a.png and DIR/view3d_b.png (the
//                              program switched to the 3-D view with its
//                              tilt/rotate window, at two tilts and rotations),
//                              DIR/bench.txt, then DIR/ready; ends with 1 when
//                              a check failed
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "morvane/capture/capture.h"
#include "morvane/client/mdi_client.h"
#include "morvane/config/config.h"
#include "morvane/m2/axes/nd_list.h"
#include "morvane/m2/toolbar/toolbar.h"
#include "morvane/records/messages.h"
#include "morvane/records/settings_acquisition.h"
#include "morvane/records/settings_m2.h"
#include "morvane/results/results_window.h"
#include "morvane/views/beam3d.h"
#include "morvane/views/tilt_rotate.h"
#include "morvane/views/beam2d.h"
#include "morvane/shell/main_frame.h"
#include "morvane/shell/owl_main.h"
#include "morvane/shell/program/program_setup.h"
#include "platform/owl/application.h"
#include "platform/present/presenter.h"
#include "platform/present/tests/display_program.h"
#include "platform/win/windows.h"
#include "sim/beam_model.h"
#include "sim/bench_settings.h"
#include "testing/file_bytes.h"
#include "testing/morvane/bench_process.h"
#include "testing/x_server.h"

namespace {

constexpr int kFramesToShow = 40;  // displayed frames before the picture
constexpr DWORD kBoundMs = 60000;  // the whole run, at most
constexpr double kWidthTolerance = 0.05;
// The brightest spot the table can show, at the filters the bar starts with,
// as a share of the camera's 8-bit range: well inside it, so nothing clips.
constexpr double kBrightestShare = 0.75;
constexpr double kCameraTop = 255;  // the bench's board 300 delivers bytes
constexpr double kPeakNoises = 4;   // photon-noise deviations the brightest pixel may stray
constexpr double kTotalTolerance = 0.02;

std::filesystem::path out;
std::unique_ptr<present::Presenter> presenter;
bool failed = false;

void Check(bool ok, const std::string& what) {
  if (!ok) {
    std::fprintf(stderr, "client_display: %s failed\n", what.c_str());
    failed = true;
  }
}

// The program's MDI client, counting what reaches it on the road of a frame.
class CountingClient : public ZEVPCMDIClient {
 public:
  using ZEVPCMDIClient::ZEVPCMDIClient;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == morvane::kDisplayDone) ++displayed;
    if (msg == morvane::kResultsReady && lParam == morvane::kStageComplete) ++computed;
    if (msg == morvane::kResultsShown) ++shown;
    return ZEVPCMDIClient::WindowProc(msg, wParam, lParam);
  }
  int displayed = 0, computed = 0, shown = 0;
};

CountingClient* client = nullptr;
int phase = 0;
DWORD started = 0;
int seen_at_start = 0;

// What of the spot's light the camera turns into counts: the exposure of the
// capture's shutter setting and the gain its DAC value gives on the bench's
// board, through the filters of the ND list's entry the wheels stand at.
double LightFactor(const sim::BenchSettings& bench, const CaptureStruct& capture, const M2Struct& m2) {
  const double exposure = bench.camera.shutter[capture.CameraShutter[0] & 7] * std::max(1, capture.Integration);
  const double gain = 1.0 + 3.0 * (capture.CameraGain[0] - bench.board.gain1) / (bench.board.gain4 - bench.board.gain1);
  return exposure * gain * morvane::m2::SelectedND(m2).Transmission;
}

// The beam's power that puts the peak of the smallest spot along the table at
// kBrightestShare of the camera's range, with the program's default capture
// and the ND entry the bar starts the wheels at.
double PlannedPower() {
  sim::BenchSettings bench;
  bench.beam.power = 1.0;
  M2Struct m2 = morvane::DefaultM2Struct();
  morvane::m2::BuildNDList(m2);
  double brightest = 0;
  for (double z = bench.table.near_limit_mm; z <= bench.table.far_limit_mm; z += 1.0) {
    brightest = std::max(brightest, sim::SpotAt(bench.beam, bench.camera.pixel_pitch_um, z).peak);
  }
  return kBrightestShare * kCameraTop / (brightest * LightFactor(bench, morvane::DefaultCaptureStruct(), m2));
}

// The bar's motors are made and started: the wheels stand at their ND entry,
// the table at the scan's start, and "S&tart!" is enabled.
bool MotorsReady(TConfig& config, TWindow& frame) {
  auto* bar = dynamic_cast<TM2Toolbar*>(config.GetM2Toolbar());
  if (!bar || !bar->isMotorXCalibrated() || !bar->isMotorYCalibrated() || bar->WaitY || bar->GetWaitMove() ||
      config.GetInitMotor()) {
    return false;
  }
  const HMENU menu = GetMenu(frame.GetHandle());
  return menu && !(GetMenuState(menu, morvane::CM_RUNSTOP, MF_BYCOMMAND) & MF_GRAYED);
}

// The image-axis second-moment widths of the bench's turned elliptical spot
// where the table stands, and its peak through the filters in the beam.
void CompareWithBench(TConfig& config) {
  std::string error;
  const std::optional<sim::BenchSettings> bench = sim::BenchSettings::Load(out / "beam-sim.ini", &error);
  Check(bench.has_value(), "reading beam-sim.ini: " + error);
  if (!bench) return;
  // The bar set the table's counter to ZMin at the near limit switch.
  const M2Struct m2 = config.GetM2();
  const double table_mm = bench->table.near_limit_mm + (m2.ZLocation - m2.ZMin) / bench->table.steps_per_mm;
  const sim::Spot spot = sim::SpotAt(bench->beam, bench->camera.pixel_pitch_um, table_mm);
  const double turn = spot.rotation_deg * M_PI / 180.0;
  const double c = std::cos(turn), s = std::sin(turn);
  const double wx = spot.radius_x, wy = spot.radius_y;
  const double expected_x = 2 * std::sqrt(wx * wx * c * c + wy * wy * s * s);
  const double expected_y = 2 * std::sqrt(wx * wx * s * s + wy * wy * c * c);
  const ResultsStruct r = config.GetResults(true);
  const CaptureStruct capture = config.GetCapture();
  const NDCombined nd = morvane::m2::SelectedND(m2);
  const double light = LightFactor(*bench, capture, m2);
  const double expected_peak = spot.peak * light, expected_total = bench->beam.power * light;
  const double width_x = r.Quant.BeamWidth.x, width_y = r.Quant.BeamWidth.y;
  // In frame pixels: from the capture window's corner.
  const double centre_x = spot.centre_x - capture.CaptureLoc.x;
  const double centre_y = spot.centre_y - capture.CaptureLoc.y;
  std::ofstream(out / "bench.txt") << "bench: power " << bench->beam.power << ", table at " << table_mm << " mm, ND "
                                   << nd.NDValue / 100.0 << "; 1/e2 diameters " << 2 * wx << " x " << 2 * wy
                                   << " px at " << spot.rotation_deg << " deg (image-axis widths " << expected_x
                                   << " x " << expected_y << " px), centre " << centre_x << ", " << centre_y
                                   << " in the frame, peak " << expected_peak << " counts, total " << expected_total
                                   << "\nmeasured: widths " << width_x << " x " << width_y << " px, centroid "
                                   << +r.Quant.Centroid.x << ", " << +r.Quant.Centroid.y << ", peak " << +r.Quant.Peak
                                   << ", total " << +r.Quant.FrameTotal << "\n";
  Check(nd.NDValue == morvane::m2::kDefaultND, "the wheels at ND 2.00");
  Check(expected_peak > 0.2 * kCameraTop && expected_peak < 0.9 * kCameraTop, "a peak well inside the range");
  // The brightest pixel is the highest of the crest's pixels, each with its
  // photon noise (counts at unit gain); the sum over the frame averages it out.
  Check(std::fabs(r.Quant.Peak - expected_peak) <= kPeakNoises * std::sqrt(expected_peak) + 1,
        "peak against the bench");
  Check(std::fabs(r.Quant.FrameTotal - expected_total) <= kTotalTolerance * expected_total, "total against the bench");
  Check(std::fabs(width_x - expected_x) <= kWidthTolerance * expected_x, "width X against the bench");
  Check(std::fabs(width_y - expected_y) <= kWidthTolerance * expected_y, "width Y against the bench");
  Check(std::fabs(r.Quant.Centroid.x - centre_x) <= 1.0 && std::fabs(r.Quant.Centroid.y - centre_y) <= 1.0,
        "centroid against the bench");
}

template <class T>
T* Child() {
  TWindow* found = client->FirstThat([](TWindow& w) { return dynamic_cast<T*>(&w) != nullptr; });
  return dynamic_cast<T*>(found);
}

// Whether every shown child window lies whole inside the MDI client (nothing
// hidden under the status bar).
bool ChildrenInsideClient() {
  RECT area{};
  ::GetWindowRect(client->GetHandle(), &area);
  for (HWND child = ::GetWindow(client->GetHandle(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT outer{};
    ::GetWindowRect(child, &outer);
    if (::IsWindowVisible(child) && !::IsZoomed(child) &&
        (outer.left < area.left || outer.top < area.top || outer.right > area.right || outer.bottom > area.bottom)) {
      std::fprintf(stderr, "a child at %d,%d..%d,%d outside the client %d,%d..%d,%d\n", outer.left, outer.top,
                   outer.right, outer.bottom, area.left, area.top, area.right, area.bottom);
      return false;
    }
  }
  return true;
}

void PhotographResults(TWindow& frame) {
  auto* beam = Child<TBeam2D>();
  auto* results = Child<TResults>();
  Check(beam && results, "the beam and results windows");
  if (!beam || !results) return;
  const TRect area = client->GetClientRect();
  const int beam_w = area.Width() * 3 / 5, beam_h = beam_w * 3 / 4 + 24;
  beam->ShowWindow(SW_SHOWNORMAL);
  beam->MoveWindow(area.Width() - beam_w, 0, beam_w, beam_h, true);
  results->ShowWindow(SW_SHOWNORMAL);
  results->MoveWindow(0, 0, area.Width() - beam_w, area.Height(), true);
  results->BringWindowToTop();
  client->Invalidate(true);
  results->Invalidate(false);
  beam->Invalidate(false);
  present_test::Settle(presenter->kind() == present::PresenterKind::kSdl);
  Check(present::Screenshot(frame.GetHandle(), out / "results.png"), "the results screenshot");
}

// The user switches to the 3-D view through the display settings: a wire
// frame with contours and the cursor lines, seen from one of two directions.
void Show3D(bool second) {
  TConfig* config = client->GetConfig();
  DisplayStruct display = config->GetDisplay();
  display.BeamView2D = false;
  display.WireFrame = true;
  display.CrossHatch = second;
  display.Contour = true;
  display.Rotate = second ? 210 : 30;
  display.Tilt = second ? 55 : 30;
  config->SetDisplay(display);
  // Zoomed in twice around the beam, as by two double clicks: the spot
  // fills the view.
  if (auto* view = Child<TBeam3D>(); view && second) {
    view->SetZoom(1);
    view->SetZoom(2);
  }
}

void Photograph3D(TWindow& frame, const char* name) {
  auto* view = Child<TBeam3D>();
  auto* tilt = Child<TTiltRotate>();
  Check(view && tilt, "the 3-D view and the tilt/rotate window");
  if (!view || !tilt) return;
  Check(view->IsWindowVisible() && tilt->IsWindowVisible(), "the 3-D view and its tilt/rotate window shown");
  const TRect area = client->GetClientRect();
  const int beam_w = area.Width() * 3 / 5, beam_h = beam_w * 3 / 4 + 24;
  view->ShowWindow(SW_SHOWNORMAL);
  view->MoveWindow(area.Width() - beam_w, 0, beam_w, beam_h, true);
  view->BringWindowToTop();
  // The tilt/rotate window where the client put it, in front.
  Check(!tilt->IsZoomed(), "the tilt/rotate window at its fixed size");
  client->Invalidate(true);
  view->Invalidate(false);
  tilt->SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  tilt->Invalidate(false);
  present_test::Settle(presenter->kind() == present::PresenterKind::kSdl);
  Check(present::Screenshot(frame.GetHandle(), out / name), std::string("the screenshot ") + name);
}

void Step(HWND, UINT, UINT_PTR, DWORD) {
  // The picture's settling pumps messages, this timer's among them.
  static bool busy = false;
  if (busy) return;
  struct Busy {
    Busy() { busy = true; }
    ~Busy() { busy = false; }
  } hold;
  TApplication* app = GetApplicationObject();
  TWindow* frame = app ? app->GetMainWindow() : nullptr;
  if (phase < 3 && GetTickCount() - started > kBoundMs) {
    Check(false, "the run within its bound (phase " + std::to_string(phase) + ")");
    phase = 3;
  }
  switch (phase) {
    case 0:  // the program is up: "S&tart!"
      if (!frame || !frame->IsWindowVisible() || !client || !client->GetConfig() ||
          FindWindow(kStartupClassName, nullptr) || !MotorsReady(*client->GetConfig(), *frame)) {
        return;
      }
      seen_at_start = client->displayed;
      frame->PostMessage(WM_COMMAND, morvane::CM_RUNSTOP, 0);
      phase = 1;
      return;
    case 1:  // frames flow: photograph the running program
      if (client->displayed - seen_at_start < kFramesToShow) return;
      Check(client->GetCapture() && client->GetCapture()->IsRunning(), "a continuous run");
      Check(client->computed >= kFramesToShow && client->shown >= kFramesToShow, "computed and shown results");
      present_test::Settle(presenter->kind() == present::PresenterKind::kSdl);
      Check(present::Screenshot(frame->GetHandle(), out / "capturing.png"), "the frame's screenshot");
      CompareWithBench(*client->GetConfig());
      Check(ChildrenInsideClient(), "the child windows inside the client");
      frame->PostMessage(WM_COMMAND, morvane::CM_RUNSTOP, 0);
      phase = 2;
      return;
    case 2:  // stopped: the results window beside the beam window, as a user places them
      if (client->GetCapture() && client->GetCapture()->IsRunning()) return;
      PhotographResults(*frame);
      Show3D(false);
      phase = 3;
      return;
    case 3:  // the 3-D view, then from another direction, cross-hatched
      Photograph3D(*frame, "view3d_a.png");
      Show3D(true);
      phase = 4;
      return;
    case 4:
      Photograph3D(*frame, "view3d_b.png");
      phase = 5;
      [[fallthrough]];
    case 5:
      if (frame) frame->PostMessage(WM_CLOSE, 0, 0);
      phase = 6;
      return;
    default:
      return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  out = present_test::StartPhotographing(argc, argv, "client_display");
  if (out.empty()) return 2;
  ::setenv("WIN_LAYER_PROGRAM_DIR", MORVANE_PROGRAM_DIR, 1);
  // The control bar starts the motors on the bench's table without the run
  // to the far limit switch (FastStart), so the start takes seconds.
  testing_kit::SetMorvaneFastStart();
  // The bench in a process of its own, as the run command starts it, with a
  // beam whose peak stays inside the camera's range at the filters the bar
  // chooses, the dark level that the baseline calibration would take off a
  // frame (the configuration's black level) and without read noise: the
  // widths are second moments over the whole frame.
  std::ofstream(out / "beam-sim.ini") << "[Beam]\nPower=" << PlannedPower()
                                      << "\n[Camera]\nReadNoise=0\nBlackZero=256\n"
                                      << testing_kit::kFastMotors;
  std::optional<testing_kit::Process> bench =
      testing_kit::StartBenchProcess(MORVANE_PROGRAM_DIR, out / "beam-sim.ini", out / "bench.log");
  if (!bench) {
    std::fprintf(stderr, "client_display: the bench did not start\n");
    return 1;
  }
  presenter = present::StartPresenter(present::KindFromEnvironment());
  morvane::program::RegisterProgram();
  morvane::Neighbours neighbours = morvane::program::ProgramNeighbours();
  neighbours.make_mdi_client = [](TModule* module) {
    client = new CountingClient(module);
    return client;
  };
  // The picture is of the capture road: "S&tart!" acquires with a plain
  // capture object instead of starting an M2 run of the settings' mode.
  neighbours.make_capture = nullptr;
  morvane::InstallNeighbours(std::move(neighbours));
  started = GetTickCount();
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, Step);
  char name[] = "morvane";
  char* args[] = {name, nullptr};
  const int result = OwlMain(1, args);
  KillTimer(nullptr, timer);
  Check(result == 0, "the program's exit status");
  Check(phase == 6, "the whole run");
  morvane::InstallNeighbours({});
  bench.reset();
  std::ofstream(out / "ready") << (presenter->kind() == present::PresenterKind::kSdl ? "sdl" : "headless") << '\n';
  presenter.reset();
  return failed ? 1 : 0;
}
