// The capture host on the simulated bench, photographed: the host's form
// takes its baseline with the beam blocked and says to let the beam through
// again (that box photographed), captures live frames from the bench's frame
// grabber (a bench of this process with its camera's dark level
// and noise, its beam dimmed to fill the board's 8 bits), shows them in 2-D
// and in 3-D with their results, saves one frame, captures on and loads the
// saved frame back; then the what-is-this help of the Start button, on a
// desktop without a viewer (the box that says where the help is photographed);
// last a click on Start through the display while Save's dialog is open,
// which starts nothing.
//
//   capture_host_bench_display --out DIR   writes DIR/baseline-done.png, DIR/live-2d.png,
//                                          DIR/live-3d.png, DIR/loaded.png, DIR/help-told.png,
//                                          the frame DIR/frame.dat,
//                                          DIR/measured.txt, then DIR/ready;
//                                          ends with 1 when a check failed
//
// measured.txt holds what the test compares with another measurement of the
// same frame: the bench's widths (pixels along the frame's axes), the host's
// widths and its automatic aperture.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "components/capture/host/tests/host_pictures.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"
#include "sim/beam_model.h"
#include "sim/bench.h"
#include "testing/child_process.h"

namespace {

namespace display = components::display;
using components::capture_host::TCaptureHostForm;

constexpr unsigned kBoundMs = 60000;  // the whole run, at most

testing_kit::PictureProgram pictures;

// The bench's beam while the "let the beam through" box is up.
sim::OpticalBench* let_through_bench = nullptr;
double let_through_attenuation = 0;

// Inside the box's own loop once the baseline is taken: photographs the
// box that says to let the beam through, lets it through and answers OK.
void AnswerBaselineBox(HWND, UINT, UINT_PTR id, DWORD) {
  const HWND box = FindWindow(WC_DIALOG, "Baseline");
  if (!box) return;  // the baseline is still being taken
  KillTimer(nullptr, id);
  pictures.Photograph(box, "baseline-done.png", "the baseline's box");
  char text[128] = {};
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    GetWindowText(child, text, sizeof text);
    if (std::strstr(text, "let the beam through")) break;
    text[0] = '\0';
  }
  pictures.Check(text[0] != '\0', "the box saying to let the beam through");
  if (let_through_bench) let_through_bench->set_attenuation(let_through_attenuation);
  PostMessage(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// Inside the help's box once it shows: photographs it, checks that it names
// the host's help document and answers OK.
bool help_told = false;
void AnswerHelpBox(HWND, UINT, UINT_PTR id, DWORD) {
  const HWND box = FindWindow(WC_DIALOG, "Help");
  if (!box) return;
  KillTimer(nullptr, id);
  pictures.Photograph(box, "help-told.png", "the help's box");
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char text[512] = {};
    GetWindowText(child, text, sizeof text);
    if (std::strstr(text, "capture-host.html")) help_told = true;
  }
  PostMessage(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// Inside the Save dialog's own loop once it shows: moves the dialog off the
// form and clicks Start through the display as the user does (xdotool); the
// form is disabled under the dialog, so nothing may start. Then cancels.
components::capture_host::TCaptureHostForm* save_form = nullptr;
bool start_tried = false, start_held = false;
void ClickStartUnderSave(HWND, UINT, UINT_PTR id, DWORD) {
  const HWND dialog = FindWindow(WC_DIALOG, "Save frame data");
  if (!dialog || !IsWindowVisible(dialog) || !save_form) return;
  KillTimer(nullptr, id);
  RECT start{};
  GetWindowRect(save_form->StartButton->Handle(), &start);
  SetWindowPos(dialog, nullptr, start.left, start.bottom + 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  present_test::Settle();
  testing_kit::BackgroundChild click({"/usr/bin/xdotool", "mousemove", std::to_string((start.left + start.right) / 2),
                                      std::to_string((start.top + start.bottom) / 2), "click", "1"});
  while (!click.Ended()) present_test::Drain();
  pictures.Check(click.Wait().exit_code == 0, "the click through the display");
  present_test::Settle();
  start_tried = true;
  start_held = !save_form->Live() && !FindWindow(WC_DIALOG, "Baseline") && IsWindow(dialog);
  PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

// The bench's default camera and beam, the beam dimmed so that its peak at
// the table's start position is some 200 counts of the 8-bit board (the host
// has no filter wheels to dim it). The camera's dark level and read noise
// stay: the host's baseline takes them out.
// As the host's bench file: a dark level above the camera's zero at the
// component's nominal black level.
constexpr int kHostBlackZero = 250;

sim::BenchSettings DimmedBench() {
  sim::BenchSettings s;
  const sim::Spot spot = sim::SpotAt(s.beam, s.camera.pixel_pitch_um, s.bench.table_position_mm);
  s.bench.attenuation = std::log10(spot.peak / 200.0);
  s.camera.black_zero = kHostBlackZero;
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
  Script(vcl::TApplication& app, TCaptureHostForm& form, sim::Bench& bench, const sim::BenchSettings& settings)
      : app_(app), form_(form), bench_(settings), optical_(bench.optical_bench()), started_(GetTickCount()) {}

  void Step() {
    pictures.Bound(phase_, 6, started_, kBoundMs);
    switch (phase_) {
      case 0:
        // The first start takes the baseline, the beam blocked as the user
        // is asked to; then the beam is let through again.
        optical_.set_attenuation(kBlocked);
        let_through_bench = &optical_;
        let_through_attenuation = bench_.bench.attenuation;
        SetTimer(nullptr, 0, 100, &AnswerBaselineBox);
        form_.StartLive();
        pictures.Check(optical_.attenuation() == bench_.bench.attenuation, "the beam let through when told");
        pictures.Check(form_.Capture->HasData(-3), "the baseline of the first start");
        pictures.Check(form_.Live(), "starting the live capture");
        mark_ = 0;
        phase_ = 1;
        return;
      case 1:  // some frames shown in 2-D, the widths of five of them
        // (past the first two, which the opening beam may cross mid-frame)
        if (form_.FramesShown() == seen_ || form_.FramesShown() < mark_ + 3) return;
        seen_ = form_.FramesShown();
        SampleWidths();
        if (samples_ < kSamples) return;
        pictures.Photograph(form_.Handle(), "live-2d.png");
        CheckWidths();
        form_.ShowView(true);
        mark_ = form_.FramesShown();
        phase_ = 2;
        return;
      case 2:  // and in 3-D: this one is saved
        if (form_.FramesShown() < mark_ + 2) return;
        pictures.Photograph(form_.Handle(), "live-3d.png");
        CheckColours3D();
        form_.StopLive();
        saved_ = Keep(*form_.HostFrame());
        pictures.Check(form_.SaveFrameData((pictures.Out() / "frame.dat").string()), "saving the frame");
        form_.ShowView(false);
        form_.StartLive();  // the host's frame is captured over
        mark_ = form_.FramesShown();
        phase_ = 3;
        return;
      case 3:
        if (form_.FramesShown() < mark_ + 2) return;
        form_.StopLive();
        pictures.Check(form_.LoadFrameData((pictures.Out() / "frame.dat").string()), "loading the frame");
        CheckLoaded();
        pictures.Photograph(form_.Handle(), "loaded.png");
        phase_ = 4;
        return;
      case 4:
        AskHelpAboutStart();
        phase_ = 5;
        return;
      case 5:
        if (pictures.Sdl()) ClickStartWhileSaving();
        phase_ = 6;
        return;
      case 6:
        form_.Close();
        phase_ = 7;
        return;
      default:
        return;
    }
  }

  // "?" then Start, as the user clicks them, on a desktop without a viewer
  // (none on the path): the layer says where the host's help is (that box
  // photographed), and nothing starts.
  void AskHelpAboutStart() {
    const char* path = std::getenv("PATH");
    const std::string kept = path ? path : "";
    ::setenv("PATH", pictures.Out().c_str(), 1);
    help_told = false;
    SetTimer(nullptr, 0, 100, &AnswerHelpBox);
    for (const vcl::TControl* control :
         std::initializer_list<const vcl::TControl*>{form_.HelpButton, form_.StartButton}) {
      const LPARAM at = MAKELPARAM(control->Left() + control->Width() / 2, control->Top() + control->Height() / 2);
      SendMessage(form_.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
      SendMessage(form_.Handle(), WM_LBUTTONUP, 0, at);
      app_.ProcessMessages();
    }
    ::setenv("PATH", kept.c_str(), 1);
    pictures.Check(help_told, "the box saying where the help is");
    pictures.Check(!form_.Live() && !form_.HelpButton->HelpMode(), "the click on Start taken by help alone");
  }

  // Save... clicked; inside its dialog, Start clicked.
  void ClickStartWhileSaving() {
    save_form = &form_;
    start_tried = false;
    SetTimer(nullptr, 0, 100, &ClickStartUnderSave);
    form_.SaveButton->Click();
    app_.ProcessMessages();
    save_form = nullptr;
    pictures.Check(start_tried, "the Save dialog");
    pictures.Check(start_held, "Start not taken while the Save dialog is open");
    pictures.Check(!form_.Live(), "nothing captured after the Save dialog");
  }

  void SampleWidths() {
    if (display::TVCLFrame<int>* frame = form_.HostFrame()) {
      const display::ResultsStruct& r = frame->GetHeader()->Results;
      sum_x_ += r.BeamWidthX.Value;
      sum_y_ += r.BeamWidthY.Value;
      ++samples_;
    }
  }

  // The host's widths against the bench's beam: each frame carries the
  // camera's noise, their mean the beam's widths.
  void CheckWidths() {
    display::TVCLFrame<int>* frame = form_.HostFrame();
    pictures.Check(frame != nullptr, "a frame on view");
    if (!frame) return;
    const display::VCLHeader& h = *frame->GetHeader();
    const display::TDblPoint bench = BenchWidths(bench_);
    const double x = sum_x_ / samples_, y = sum_y_ / samples_;
    std::fprintf(stderr,
                 "capture_host_bench_display: widths %.3f x %.3f pixels (mean of %d frames), bench %.3f x %.3f; "
                 "peak %.1f\n",
                 x, y, samples_, bench.x, bench.y, h.Results.Peak.Value / 128);
    pictures.Check(Within(x, bench.x, 0.02), "the width X within 2 % of the bench's");
    pictures.Check(Within(y, bench.y, 0.02), "the width Y within 2 % of the bench's");
    pictures.Check(form_.Surface->GetDisplayFrame() != nullptr, "the panel showing the frame");
  }

  // The 3-D view as a user reads it: a dark floor, and the beam's top in the
  // colour that the display table (and so the colour bar) gives its height
  // (the surface's grid averages the pixels of its cells, so its top is some
  // way below the peak pixel).
  void CheckColours3D() {
    display::TSurfaceII& surface = *form_.Surface;
    display::TVCLFrame<int>* frame = surface.GetDisplayFrame();
    pictures.Check(frame && surface.FBitmap && surface.FPaletteMap, "the 3-D view's picture");
    if (!frame || !surface.FBitmap || !surface.FPaletteMap) return;
    vcl::TBitmap& bitmap = *surface.FBitmap;
    const int background = GetNearestPaletteIndex(surface.FPalette, vcl::ColorToRGB(surface.FBackColor));
    std::map<int, long> counts;
    int top = 0;
    // Inside the view, away from the result texts, the colour bar and the axis cross.
    for (int y = bitmap.Height() / 4; y < bitmap.Height() * 7 / 8; ++y) {
      const std::uint8_t* row = bitmap.ScanLine(y);
      for (int x = bitmap.Width() / 10; x < bitmap.Width() * 8 / 10; ++x) {
        // The background: its entry, or the first one of its colour, which the 3-D view clears to.
        if (row[x] == display::kBackground3DEntry || row[x] == background) continue;
        ++counts[row[x]];
        if (row[x] >= display::kRampEntry && row[x] < display::kRampEntry + display::kRampLevels) {
          top = std::max<int>(top, row[x]);
        }
      }
    }
    const auto floor = std::max_element(counts.begin(), counts.end(),
                                        [](const auto& a, const auto& b) { return a.second < b.second; });
    pictures.Check(floor != counts.end(), "a surface in the 3-D view");
    if (floor == counts.end()) return;
    const vcl::TColor c = surface.FPaletteMap->MakeColor(floor->first);
    const int brightness = (30 * (c & 0xFF) + 59 * ((c >> 8) & 0xFF) + 11 * ((c >> 16) & 0xFF)) / 100;
    std::fprintf(stderr, "capture_host_bench_display: 3-D floor entry %d (brightness %d), top entry %d\n", floor->first,
                 brightness, top);
    pictures.Check(brightness <= 64, "a dark floor in the 3-D view");
    const std::int64_t peak = static_cast<std::int64_t>(frame->GetHeader()->Results.Peak.Value * 0.75);
    const int shift = std::abs(frame->GetHeader()->PixelBits) - 1 - surface.FBeam->FDisplayScale;
    // The table's entry for pixel index 0 is the middle of its block.
    const std::vector<std::uint8_t>& lut = surface.FBeam->FLUT;
    const int expected = lut[lut.size() / 2 + static_cast<std::size_t>(peak >> shift)];
    pictures.Check(top >= expected,
                   "the beam's top in the colour of its height (entry " + std::to_string(expected) + ")");
  }

  // The loaded frame is the saved one, pixel for pixel, with its results;
  // its setup block brought back the 3-D view it was saved in.
  void CheckLoaded() {
    display::TVCLFrame<int>* frame = form_.HostFrame();
    pictures.Check(frame != nullptr, "the loaded frame");
    if (!frame) return;
    const Saved loaded = Keep(*frame);
    pictures.Check(loaded.pixels == saved_.pixels, "the loaded pixels");
    const display::ResultsStruct& a = saved_.header.Results;
    const display::ResultsStruct& b = loaded.header.Results;
    pictures.Check(
        Within(b.BeamWidthX.Value, a.BeamWidthX.Value, 1e-12) && Within(b.BeamWidthY.Value, a.BeamWidthY.Value, 1e-12),
        "the loaded widths");
    pictures.Check(b.BeamWidthX.Text == a.BeamWidthX.Text, "the loaded width's text");
    pictures.Check(Within(b.CentroidX.Value, a.CentroidX.Value, 1e-12), "the loaded centroid");
    pictures.Check(form_.Surface->Show3D(), "the 3-D view of the setup block");
    pictures.Check(form_.Surface->GetDisplayFrame() != nullptr, "the panel showing the loaded frame");

    const display::TDblPoint bench = BenchWidths(bench_);
    const display::ApertureStruct& ap = saved_.header.Aperture;
    std::ofstream text(pictures.Out() / "measured.txt");
    text.precision(17);
    text << "bench " << bench.x << ' ' << bench.y << '\n'
         << "host " << a.BeamWidthX.Value << ' ' << a.BeamWidthY.Value << '\n'
         << "aperture " << ap.DrawShape << ' ' << ap.CenterXLoc << ' ' << ap.CenterYLoc << ' ' << ap.Major << ' '
         << ap.Minor << ' ' << ap.Rotation << '\n';
  }

  static constexpr double kBlocked = 20;  // optical density
  static constexpr int kSamples = 5;

  vcl::TApplication& app_;
  TCaptureHostForm& form_;
  sim::BenchSettings bench_;
  sim::OpticalBench& optical_;
  unsigned started_;
  int phase_ = 0;
  int mark_ = 0;
  int seen_ = 0;
  int samples_ = 0;
  double sum_x_ = 0, sum_y_ = 0;
  Saved saved_;
};

}  // namespace

int main(int argc, char** argv) {
  if (!host_pictures::Begin(pictures, argc, argv, "capture_host_bench_display")) return 2;
  const sim::BenchSettings settings = DimmedBench();
  {
    std::unique_ptr<sim::Bench> bench = sim::Bench::Start(settings, {});
    pictures.Check(bench != nullptr, "the bench's start");
    if (bench) {
      vcl::TApplication app;
      app.Title = "Capture host";
      auto* form = new TCaptureHostForm(&app, std::string(HOST_PROGRAM_DIR) + "/bench-camera.cam");
      pictures.Check(!form->Capture->GetOffline(), "the frame grabber found");
      Script script(app, *form, *bench, settings);
      host_pictures::Run(app, *form, [&] { script.Step(); });
    }
  }
  return pictures.Finish();
}
