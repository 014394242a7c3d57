// Morvane on the simulated bench, as a user starts it, capturing: the program's
// own set-up and entry routine (the MDI client with its whole object graph)
// beside a beam-sim of its own (its camera's own read noise), under the test's
// X server. It starts a continuous run with "S&tart!" on a fresh start and
// checks what its widths reach there; stops, closes the wheels' shutter, takes
// the baseline calibration, opens the wheels again and starts once more: frames
// flow through the capture object, the processor, the computations, the 2-D
// beam window, the results window and the status bar; it photographs the main
// frame, compares the results with the bench's beam, stops the run and closes
// the program.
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
#include <optional>
#include <sstream>
#include <string>

#include "morvane/capture/capture.h"
#include "morvane/client/mdi_client.h"
#include "morvane/config/config.h"
#include "morvane/m2/axes/nd_list.h"
#include "morvane/m2/toolbar/toolbar.h"
#include "morvane/records/commands.h"
#include "morvane/records/messages.h"
#include "morvane/records/settings_acquisition.h"
#include "morvane/records/settings_m2.h"
#include "morvane/results/results_window.h"
#include "morvane/views/beam3d.h"
#include "morvane/views/tilt_rotate.h"
#include "morvane/views/beam2d.h"
#include "morvane/shell/main_frame.h"
#include "platform/owl/application.h"
#include "platform/present/presenter.h"
#include "platform/present/tests/display_program.h"
#include "platform/win/windows.h"
#include "sim/beam_model.h"
#include "sim/bench_settings.h"
#include "testing/file_bytes.h"
#include "testing/morvane/program_pictures.h"
#include "testing/x_server.h"
#include "testing/picture_program.h"

namespace {

constexpr int kFramesToShow = 40;   // displayed frames before the picture
constexpr int kFreshFrames = 10;    // displayed frames of the fresh start
constexpr DWORD kBoundMs = 120000;  // the whole run, at most
constexpr double kWidthTolerance = 0.05;
// The brightest spot the table can show, at the filters the bar starts with,
// as a share of the camera's 8-bit range: well inside it, so nothing clips.
constexpr double kBrightestShare = 0.75;
constexpr double kCameraTop = 255;  // the bench's board 300 delivers bytes
constexpr double kPeakNoises = 4;   // photon-noise deviations the brightest pixel may stray
constexpr double kTotalTolerance = 0.02;
constexpr double kTotalNoises = 4;  // deviations of the frame's summed noise
// On a fresh start the widths are second moments of the beam and of the dark
// frame's clipped read noise together; the mixture of the two, within this.
constexpr double kFreshTolerance = 0.05;
constexpr double kFloorTolerance = 0.1;

testing_kit::PictureProgram pictures;

morvane_test::CountingClient* client = nullptr;
int phase = 0;
DWORD started = 0;
int seen_at_start = 0;
int kept_nd = 0;  // the wheels' ND entry while the shutter is closed
bool calibration_seen = false;

TM2Toolbar* Bar() { return dynamic_cast<TM2Toolbar*>(client->GetConfig()->GetM2Toolbar()); }

bool WheelsMoving() {
  TM2Toolbar* bar = Bar();
  return bar && (bar->GetWaitMove() || bar->WaitY);
}

// The image-axis second-moment widths of the bench's turned elliptical spot
// where the table stands, and its peak through the filters in the beam. On a
// fresh start (`fresh`) the dark frame still holds the camera's read noise,
// clipped at 0 by the board: only the mixture of the beam with that flat
// floor is reachable, so that is what is checked; after the baseline
// calibration the beam itself.
void CompareWithBench(TConfig& config, bool fresh) {
  std::string error;
  const std::optional<sim::BenchSettings> bench = sim::BenchSettings::Load(pictures.Out() / "beam-sim.ini", &error);
  pictures.Check(bench.has_value(), "reading beam-sim.ini: " + error);
  if (!bench) return;
  const std::string stage = fresh ? "fresh start: " : "calibrated: ";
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
  const double light = morvane_test::LightFactor(*bench, capture, m2);
  const double expected_peak = spot.peak * light, expected_total = bench->beam.power * light;
  const double width_x = r.Quant.BeamWidth.x, width_y = r.Quant.BeamWidth.y;
  // In frame pixels: from the capture window's corner.
  const double centre_x = spot.centre_x - capture.CaptureLoc.x;
  const double centre_y = spot.centre_y - capture.CaptureLoc.y;
  std::ofstream(pictures.Out() / "bench.txt", fresh ? std::ios::trunc : std::ios::app)
      << stage << "bench: power " << bench->beam.power << ", table at " << table_mm << " mm, ND " << nd.NDValue / 100.0
      << "; 1/e2 diameters " << 2 * wx << " x " << 2 * wy << " px at " << spot.rotation_deg
      << " deg (image-axis widths " << expected_x << " x " << expected_y << " px), centre " << centre_x << ", "
      << centre_y << " in the frame, peak " << expected_peak << " counts, total " << expected_total
      << "\nmeasured: widths " << width_x << " x " << width_y << " px, centroid " << +r.Quant.Centroid.x << ", "
      << +r.Quant.Centroid.y << ", peak " << +r.Quant.Peak << ", total " << +r.Quant.FrameTotal << "\n";
  pictures.Check(nd.NDValue == morvane::m2::kDefaultND, "the wheels at ND 2.00");
  pictures.Check(expected_peak > 0.2 * kCameraTop && expected_peak < 0.9 * kCameraTop, "a peak well inside the range");
  // The brightest pixel is the highest of the crest's pixels, each with its
  // photon noise (counts at unit gain); the sum over the frame averages it out.
  pictures.Check(std::fabs(r.Quant.Peak - expected_peak) <= kPeakNoises * std::sqrt(expected_peak) + 1,
                 stage + "peak against the bench");
  pictures.Check(width_x > 0 && width_y > 0, stage + "widths on a frame with a beam");
  if (fresh) {
    // The floor: every pixel's clipped read noise, spread flat over the
    // frame, whose second moment about the centroid is the frame's.
    const double floor = r.Quant.FrameTotal - expected_total;
    // With the black level at the camera's zero the floor is the read noise's
    // positive half as the board rounds it, nothing more.
    double clipped = 0;
    for (int k = 1; k <= 64; ++k) clipped += 0.5 * std::erfc((k - 0.5) / (bench->camera.read_noise * std::sqrt(2.0)));
    const double pixels = static_cast<double>(capture.CaptureSize.x) * capture.CaptureSize.y;
    std::ofstream(pictures.Out() / "bench.txt", std::ios::app)
        << stage << "dark floor " << floor / pixels << " counts a pixel, the clipped read noise's " << clipped << "\n";
    pictures.Check(std::fabs(floor / pixels - clipped) <= kFloorTolerance * clipped,
                   stage + "no dark level on the pixels");
    const auto flat = [](double size, double centre) {
      const double off = centre - (size - 1) / 2;
      return (size * size - 1) / 12 + off * off;
    };
    const double fx = flat(capture.CaptureSize.x, r.Quant.Centroid.x);
    const double fy = flat(capture.CaptureSize.y, r.Quant.Centroid.y);
    const auto mixture = [&](double beam, double flat_moment) {
      return 4 * std::sqrt((expected_total * beam * beam / 16 + floor * flat_moment) / r.Quant.FrameTotal);
    };
    const double mixed_x = mixture(expected_x, fx), mixed_y = mixture(expected_y, fy);
    std::ofstream(pictures.Out() / "bench.txt", std::ios::app)
        << stage << "the beam with the dark floor: widths " << mixed_x << " x " << mixed_y << " px\n";
    pictures.Check(std::fabs(width_x - mixed_x) <= kFreshTolerance * mixed_x,
                   stage + "width X against the beam and floor");
    pictures.Check(std::fabs(width_y - mixed_y) <= kFreshTolerance * mixed_y,
                   stage + "width Y against the beam and floor");
    return;
  }
  // The frame's sum carries every pixel's read noise and the beam's photon
  // noise.
  const double pixels = static_cast<double>(capture.CaptureSize.x) * capture.CaptureSize.y;
  const double read = bench->camera.read_noise;
  const double total_noise = std::sqrt(pixels * read * read + expected_total);
  pictures.Check(
      std::fabs(r.Quant.FrameTotal - expected_total) <= kTotalTolerance * expected_total + kTotalNoises * total_noise,
      stage + "total against the bench");
  pictures.Check(std::fabs(width_x - expected_x) <= kWidthTolerance * expected_x, stage + "width X against the bench");
  pictures.Check(std::fabs(width_y - expected_y) <= kWidthTolerance * expected_y, stage + "width Y against the bench");
  pictures.Check(std::fabs(r.Quant.Centroid.x - centre_x) <= 1.0 && std::fabs(r.Quant.Centroid.y - centre_y) <= 1.0,
                 stage + "centroid against the bench");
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
  pictures.Check(beam && results, "the beam and results windows");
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
  pictures.Photograph(frame.GetHandle(), "results.png", "the results screenshot");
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
  pictures.Check(view && tilt, "the 3-D view and the tilt/rotate window");
  if (!view || !tilt) return;
  pictures.Check(view->IsWindowVisible() && tilt->IsWindowVisible(), "the 3-D view and its tilt/rotate window shown");
  const TRect area = client->GetClientRect();
  const int beam_w = area.Width() * 3 / 5, beam_h = beam_w * 3 / 4 + 24;
  view->ShowWindow(SW_SHOWNORMAL);
  view->MoveWindow(area.Width() - beam_w, 0, beam_w, beam_h, true);
  view->BringWindowToTop();
  // The tilt/rotate window where the client put it, in front.
  pictures.Check(!tilt->IsZoomed(), "the tilt/rotate window at its fixed size");
  client->Invalidate(true);
  view->Invalidate(false);
  tilt->SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  tilt->Invalidate(false);
  pictures.Settle();
  pictures.Check(present::Screenshot(frame.GetHandle(), pictures.Out() / name), std::string("the screenshot ") + name);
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
  if ((phase < 3 || phase >= 10) && GetTickCount() - started > kBoundMs) {
    pictures.Check(false, "the run within its bound (phase " + std::to_string(phase) + ")");
    phase = 3;
  }
  switch (phase) {
    case 0:  // the program is up: "S&tart!" on the fresh start
      if (!frame || !frame->IsWindowVisible() || !client || !client->GetConfig() ||
          FindWindow(kStartupClassName, nullptr) || !morvane_test::MotorsReady(*client->GetConfig(), *frame)) {
        return;
      }
      seen_at_start = client->displayed;
      client->counting_zero = true;
      frame->PostMessage(WM_COMMAND, morvane::CM_RUNSTOP, 0);
      phase = 1;
      return;
    case 1:  // what the fresh start's widths reach; stop
      if (client->displayed - seen_at_start < kFreshFrames) return;
      CompareWithBench(*client->GetConfig(), true);
      client->counting_zero = false;
      frame->PostMessage(WM_COMMAND, morvane::CM_RUNSTOP, 0);
      phase = 10;
      return;
    case 10:  // stopped: the wheels' shutter closes, as before a run's baseline
      if (client->GetCapture() && client->GetCapture()->IsRunning()) return;
      kept_nd = client->GetConfig()->GetM2().NDIndex;
      Bar()->SetShutter(kept_nd);
      phase = 11;
      return;
    case 11:  // the beam blocked: the baseline calibration
      if (WheelsMoving()) return;
      frame->PostMessage(WM_COMMAND, morvane::CM_AUTOCALIBRATE, 0);
      phase = 12;
      return;
    case 12:  // calibrated: the wheels open again
      if (client->GetConfig()->GetAutoCal()) calibration_seen = true;
      if (!calibration_seen || client->GetConfig()->GetAutoCal() ||
          (client->GetCapture() && client->GetCapture()->IsRunning())) {
        return;
      }
      Bar()->SetND(kept_nd);
      phase = 13;
      return;
    case 13:  // "S&tart!" once more
      if (WheelsMoving()) return;
      seen_at_start = client->displayed;
      client->counting_zero = true;
      frame->PostMessage(WM_COMMAND, morvane::CM_RUNSTOP, 0);
      phase = 14;
      return;
    case 14:  // frames flow: photograph the running program
      if (client->displayed - seen_at_start < kFramesToShow) return;
      pictures.Check(client->GetCapture() && client->GetCapture()->IsRunning(), "a continuous run");
      pictures.Check(client->computed >= kFramesToShow && client->shown >= kFramesToShow, "computed and shown results");
      pictures.Photograph(frame->GetHandle(), "capturing.png", "the frame's screenshot");
      CompareWithBench(*client->GetConfig(), false);
      pictures.Check(client->zero_widths == 0,
                     "widths on every frame (" + std::to_string(client->zero_widths) + " without)");
      pictures.Check(ChildrenInsideClient(), "the child windows inside the client");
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
  if (!pictures.ReadOut(argc, argv, "client_display")) return 2;
  // The control bar starts the motors on the bench's table without the run
  // to the far limit switch (FastStart), so the start takes seconds. The
  // bench in a process of its own, as the run command starts it, with a
  // beam whose peak stays inside the camera's range at the filters the bar
  // chooses; its camera as it comes (read noise, dark zero at the black level
  // a start uses).
  std::ostringstream settings;
  settings << "[Beam]\nPower=" << morvane_test::PlannedPower(kBrightestShare * kCameraTop) << "\n";
  std::optional<testing_kit::Process> bench = morvane_test::StartProgramBench(pictures, settings.str());
  if (!bench) return 1;
  pictures.StartPresenter();
  // The picture is of the capture road: "S&tart!" acquires with a plain
  // capture object instead of starting an M2 run of the settings' mode.
  morvane_test::RunProgram(pictures, client, started, Step);
  pictures.Check(phase == 6, "the whole run");
  bench.reset();
  return pictures.Finish();
}
