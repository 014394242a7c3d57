// Morvane's status bar, results window and progress window in an MDI frame
// beside a stand-in 2-D beam window, on a frame of the simulated bench's beam
// measured by the real computations; photographed. The whole program does
// not exist yet, so this frame, its client's relay and the beam window are
// stand-ins; the bar and the windows are the program's own.
//
//   results_display --out DIR   writes DIR/shell.png, DIR/progress.png,
//                               DIR/bench.txt (the bench's beam), then DIR/ready
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "morvane/compute/compute.h"
#include "morvane/config/config.h"
#include "morvane/frame_store/frame.h"
#include "morvane/records/messages.h"
#include "morvane/results/install.h"
#include "morvane/results/pass_fail.h"
#include "morvane/results/results_window.h"
#include "morvane/results/units.h"
#include "morvane/status/install.h"
#include "morvane/status/status_bar.h"
#include "morvane/status/status_op.h"
#include "platform/gdi/wingdi.h"
#include "platform/owl/application.h"
#include "platform/owl/dc.h"
#include "platform/owl/decorated_frame.h"
#include "platform/present/presenter.h"
#include "platform/present/tests/display_program.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"
#include "sim/bench_settings.h"
#include "sim/frame_render.h"
#include "testing/morvane/morvane_fakes.h"
#include "testing/picture_program.h"

namespace {

// The frame store: frame 1, the bench's beam.
class Frames : public morvane::FrameBufferServices {
 public:
  // The frame takes rows before columns, so the size's y goes first. This object owns the pixels
  // and the beam window only borrows a raw pointer to them, so it has to outlive that window's
  // painting.
  Frames(TConfig* config, POINT size) : frame(std::make_unique<TFrame<short>>(size.y, size.x, config)) {}
  bool ValidFrame(int number) override { return number == 1; }
  // Like GetFramePtr, this returns null for a number other than 1, in step with ValidFrame.
  ZEVHeader* GetInfo(int number) override { return number == 1 ? frame->header : nullptr; }
  TFrame<short>* GetFramePtr(int number) override { return number == 1 ? frame.get() : nullptr; }
  unsigned char* GetWinGPtr() override { return nullptr; }
  std::unique_ptr<TFrame<short>> frame;
};

// Renders the bench's beam at its table position into frame 1, top row first.
// The bench's own settings, as beam-sim has them by default.
void RenderBench(const sim::BenchSettings& bench, TConfig& config, TFrame<short>& frame) {
  const CaptureStruct capture = config.GetCapture();
  const int w = capture.CaptureSize.x, h = capture.CaptureSize.y;
  // The vertical offset is turned over to count from the sensor's opposite edge: on a sensor 480
  // rows high, a capture of 200 rows at y 100 starts at 480 - 100 - 200 = 180.
  sim::CaptureGeometry geometry{
      w, h, capture.CaptureLoc.x, bench.camera.height - capture.CaptureLoc.y - h, capture.CaptureResolution, false};
  sim::Exposure exposure;
  exposure.spot = sim::SpotAt(bench.beam, bench.camera.pixel_pitch_um, bench.bench.table_position_mm);
  // Without the dark and read noise, which the program's baseline calibration
  // takes off a real frame before it is measured.
  exposure.read_noise = 0.0;
  // Two bytes a pixel; the cast comes first so the whole product is formed in size_t.
  std::vector<std::byte> buffer(static_cast<std::size_t>(w) * h * 2);
  sim::RenderCapture(geometry, bench.camera.width, bench.camera.height, exposure, buffer.data());
  // The double bounds keep both the buffer and the frame in range if their sizes differ; pixels
  // outside the overlap are left as they were.
  for (int y = 0; y < h && y < frame.Rows; ++y)
    for (int x = 0; x < w && x < frame.Cols; ++x) {
      // The buffer's first row is the picture's bottom one. With w = 4 and h = 3, frame pixel x =
      // 1, y = 0 reads buffer pixel 2 * 4 + 1 = 9, at byte 18.
      const std::size_t at = (static_cast<std::size_t>(h - 1 - y) * w + x) * 2;
      // The low byte comes first: 0x34 followed by 0x12 gives 0x1234.
      frame.p[y][x] = static_cast<short>(std::to_integer<int>(buffer[at]) | std::to_integer<int>(buffer[at + 1]) << 8);
    }
  // The header receives the settings as they stand at this moment, so the camera's pixel scale
  // must be set before the frame is rendered.
  frame.header->Camera = config.GetCamera();
  frame.header->Capture = capture;
}

// The stand-in 2-D beam window: the frame in false colour, the cursor at the
// centroid.
class BeamStandIn : public TMDIChild, public morvane::BeamServices {
 public:
  BeamStandIn(TMDIClient& client, TConfig* config, TFrame<short>* frame)
      : TMDIChild(client, "Beam 2D"), config_(config), frame_(frame) {}
  DisplayStruct GetDisplay() const override { return config_->Display; }
  void SetDisplay(const DisplayStruct&) override {}
  int GetScaleBase() const override { return 0; }
  const RGBQUAD* GetColorTable() const override { return nullptr; }
  // The qualified name reaches the window's own function; an unqualified call would enter this
  // override again without end.
  HWND GetHandle() const override { return TWindow::GetHandle(); }
  RECT GetSPZRect() const override { return RECT{0, 0, frame_->Cols, frame_->Rows}; }
  bool IsIconic() const override { return false; }
  void UpdateConfig(int, bool) override {}
  int GetSPZ_Zoom() const override { return 0; }
  void ConvertPixeltoBW(double px, double py, double& bx, double& by) const override {
    bx = px;
    by = py;
  }
  HPALETTE GetPalette() const override { return nullptr; }
  POINT GetCursorPosition() const override { return cursor; }
  // The results window works out its pane from this rectangle, so Attr must be filled in before
  // that window asks for its size.
  RECT GetPlacement() const override { return RECT{Attr.X, Attr.Y, Attr.X + Attr.W, Attr.Y + Attr.H}; }

  // Pixels are scaled to the frame's own peak and become indices into a 256-colour table, which
  // GDI stretches over the client area. The cursor lines are drawn last because the picture covers
  // everything beneath it.
  void Paint(TDC& owl_dc, bool, TRect&) override {
    const HDC dc = owl_dc.GetHDC();
    // BITMAPINFO declares a single colour entry, so this layout supplies all 256 directly behind
    // the header, where the cast below expects them.
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colours[256];
    } info{};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = frame_->Cols;
    // A negative height marks the rows as running from the top down, which is the order the frame
    // holds them in.
    info.header.biHeight = -frame_->Rows;
    info.header.biPlanes = 1;
    info.header.biBitCount = 8;
    for (int i = 0; i < 256; ++i) {  // dark blue through green and yellow to red
      const double t = i / 255.0;
      // RGBQUAD lists blue, green, red. Index 0 is black, since the last factor switches blue off
      // up to index 5; index 128 is almost pure green (0, 255, 1), and index 255 is pure red.
      info.colours[i] = RGBQUAD{static_cast<BYTE>(255 * std::clamp(1.5 - 3 * t, 0.0, 1.0) * (t > 0.02)),
                                static_cast<BYTE>(255 * std::clamp(1.5 - std::fabs(3 * t - 1.5), 0.0, 1.0)),
                                static_cast<BYTE>(255 * std::clamp(3 * t - 1.5, 0.0, 1.0)), 0};
    }
    // Starting at 1 keeps the division below valid for a frame that is black throughout.
    int peak = 1;
    for (int y = 0; y < frame_->Rows; ++y)
      for (int x = 0; x < frame_->Cols; ++x) peak = std::max<int>(peak, frame_->p[y][x]);
    std::vector<BYTE> bits(static_cast<std::size_t>(frame_->Cols) * frame_->Rows);
    // With a peak of 4000, a pixel of 1000 becomes 1000 * 255 / 4000 = 63. The product is formed
    // in int, so a short cannot overflow it, and the clamp brings negative pixels to 0.
    for (int y = 0; y < frame_->Rows; ++y)
      for (int x = 0; x < frame_->Cols; ++x)
        bits[static_cast<std::size_t>(y) * frame_->Cols + x] =
            static_cast<BYTE>(std::clamp(frame_->p[y][x] * 255 / peak, 0, 255));
    const TRect area = GetClientRect();
    StretchDIBits(dc, 0, 0, area.Width(), area.Height(), 0, 0, frame_->Cols, frame_->Rows, bits.data(),
                  reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
    // The cursor lines through the centroid.
    const int cx = cursor.x * area.Width() / frame_->Cols, cy = cursor.y * area.Height() / frame_->Rows;
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    // The former pen is kept so it can be selected again before the deletion; a pen still selected
    // into a device context must not be deleted.
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, cx, 0, nullptr);
    LineTo(dc, cx, area.Height());
    MoveToEx(dc, 0, cy, nullptr);
    LineTo(dc, area.Width(), cy);
    SelectObject(dc, old);
    DeleteObject(pen);
  }

  // In frame pixels, not window pixels; Paint scales it to the client area. It stays at the top
  // left corner until main has a measured centroid.
  POINT cursor{0, 0};

 private:
  TConfig* config_;
  TFrame<short>* frame_;
};

// The program's texts, as its start-up registers them.
void RegisterTexts() {
  // Static, so the texts outlive this call. A second call would append them all again, so main
  // calls this once.
  static std::vector<winlayer::StringResource> texts;
  texts.insert(texts.end(), std::begin(morvane::kUnitStrings), std::end(morvane::kUnitStrings));
  texts.insert(texts.end(), std::begin(morvane::kResultStrings), std::end(morvane::kResultStrings));
  texts.insert(texts.end(), std::begin(morvane::kStatusBarStrings), std::end(morvane::kStatusBarStrings));
  winlayer::RegisterStringTable(nullptr, texts);
  morvane::RegisterResultsMenu();
}

}  // namespace

// Order matters throughout: texts and makers first, then the windows, the configuration and its
// services, the frame, and finally the measurement and the pictures. Nothing is built if the
// command line is refused.
int main(int argc, char** argv) {
  testing_kit::PictureProgram pictures;
  if (!pictures.Begin(argc, argv, "results_display")) return 2;
  const std::filesystem::path& out = pictures.Out();
  const std::filesystem::path folder = out / "program";
  std::filesystem::create_directories(folder);
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // configuration is built on this folder. Binary mode keeps the line ends exactly as written.
  std::ofstream(folder / "zevm2.cfg", std::ios::binary) << "[Misc]\r\nYorl=0\r\n";
  RegisterTexts();
  sim::BenchSettings bench;
  {
    // The makers must be in place before the configuration and the progress window are made, and
    // they stay registered until this block ends.
    morvane::Neighbours neighbours;
    neighbours.make_units = morvane::results::TUnitsMaker();
    neighbours.make_status_op = morvane::status::TStatusOpMaker();
    morvane::ScopedNeighbours scoped(std::move(neighbours));

    TApplication app("Morvane");
    auto* client = new TMDIClient;
    auto* frame = new TDecoratedMDIFrame("Morvane - zevm2.cfg", TResId(), *client);
    frame->Attr.X = 0;
    frame->Attr.Y = 0;
    // The picture test expects shell.png to measure exactly 1180 by 600, so a change here needs
    // one there.
    frame->Attr.W = 1180;
    frame->Attr.H = 600;
    auto* bar = new TBottomStatusBar(frame);
    frame->Insert(*bar, TDecoratedFrame::Bottom);
    app.SetMainWindow(frame);
    frame->Create();
    frame->ShowWindow(SW_SHOW);
    // The hub is given the client's window handle, which exists only once the frame has been
    // created.
    testing_kit::FakeMDIClient hub(client->GetHandle());

    const std::string exe = folder.string() + "/";
    auto config = std::make_unique<TConfig>(&hub, frame, bar, exe.c_str(), false);
    // Read, changed and written back, so the fields not named here keep their values.
    CameraStruct camera = config->GetCamera();
    camera.PixelHScale = camera.PixelVScale = bench.camera.pixel_pitch_um;
    camera.PixelUnits = 1;  // um
    config->SetCamera(camera, false);
    config->SetMaxNumberFrames(10);
    // The frame is sized from the capture settings in force now; RenderBench reads the same
    // settings for its own width and height.
    Frames frames(config.get(), config->GetCapture().CaptureSize);
    TComputations compute(config.get(), &frames);
    TPassFail pass_fail(config.get(), &frames);
    config->SetFrameBuffer(&frames);
    config->SetComputations(&compute);
    config->SetPassFail(&pass_fail);
    // SetPassFail has two forms: the one above registers the checking object, the one below stores
    // these limits. The first flag and number of each limit are its minimum, the second its
    // maximum.
    PassFailStruct limits = config->GetPassFail();
    limits.PassFail = true;
    limits.PercentTotal = PassFailDbl{true, false, 90, 0};  // passes
    limits.PeakFluence = PassFailDbl{false, true, 0, 100};  // fails: the peak is far higher
    config->SetPassFail(limits);
    RenderBench(bench, *config, *frames.frame);

    // The beam window comes before the results window, whose pane is what the beam leaves free.
    auto* beam = new BeamStandIn(*client, config.get(), frames.frame.get());
    const TRect inside = client->GetClientRect();
    beam->Attr.W = 430;
    beam->Attr.H = inside.Height() - 2;
    // Set against the right edge with one pixel to spare: in a client 1176 wide, X is 1176 - 430 -
    // 1 = 745.
    beam->Attr.X = inside.Width() - beam->Attr.W - 1;
    beam->Attr.Y = 1;
    beam->Create();
    config->SetActiveBeam(beam);
    auto* results = new TResults(*client, config.get(), &frames);
    // The beam must already be the active one here, or its width would not be taken off the pane.
    results->Attr = results->GetMaxSizeAndPosition();
    results->Create();
    results->ShowWindow(SW_SHOWMAXIMIZED);
    config->SetResultsWin(results);
    bar->SetConfig(config.get(), &frames);
    bar->HandleMessage(morvane::kCaptureChanged, morvane::kCaptureChanged, 0);

    // The road of the frame: the notifications through the client's relay to
    // the status bar, the computations and the results window.
    const auto relay = [&] {
      // Handling one notification can post another, so passes repeat until one finds none. The
      // limit of 50 ends the loop even if the receivers keep answering each other.
      for (int pass = 0; pass < 50; ++pass) {
        MSG msg;
        bool any = false;
        // Only this range of the client's messages is taken; the rest wait for the application's
        // pump below. Taking them first keeps the pump from dispatching them to the client itself.
        while (PeekMessage(&msg, client->GetHandle(), 0x1400, 0x14FF, PM_REMOVE)) {
          any = true;
          for (TEventHandler* receiver : std::initializer_list<TEventHandler*>{bar, &compute, results}) {
            // Find fills this in for one receiver, so each gets a fresh one; a receiver without a
            // handler for the message is passed over.
            TEventHandler::TEventInfo info(msg.message);
            if (receiver->Find(info)) receiver->Dispatch(info, msg.wParam, msg.lParam);
          }
        }
        app.PumpWaitingMessages();
        if (!any) break;
      }
    };
    relay();  // the settings made above
    // The results window shows the status bar's current frame, so the bar is set to frame 1 before
    // the results arrive.
    bar->SetCurrentFrame(1);
    compute.Compute(1, true);  // as the capture object measures a new frame
    relay();
    const ResultsStruct measured = config->GetResults(true);
    // Adding a half before the cast rounds to the nearest pixel: 127.6 becomes 128, where the cast
    // alone would give 127.
    beam->cursor =
        POINT{static_cast<int>(measured.Quant.Centroid.x + 0.5), static_cast<int>(measured.Quant.Centroid.y + 0.5)};
    bar->UpdateStatus(1, -1, 0);
    bar->SetND(3, 5);
    bar->UpdateCaptureRate(1);
    bar->UpdateControlsXYVD();
    // The cursor has moved since the window was created, so it is painted anew; the pump below
    // delivers the paint messages before the picture is taken.
    beam->Invalidate();
    results->Invalidate(false);
    app.PumpWaitingMessages();
    pictures.Photograph(frame->GetHandle(), "shell.png", "the frame's screenshot");

    // The bench's beam, to hold the results against.
    const sim::Spot spot = sim::SpotAt(bench.beam, bench.camera.pixel_pitch_um, bench.bench.table_position_mm);
    const double width_x = measured.Quant.BeamWidth.x, width_y = measured.Quant.BeamWidth.y;
    const double rotation = measured.Ellip.Rotation;
    const double centroid_x = measured.Quant.Centroid.x, centroid_y = measured.Quant.Centroid.y;
    // The bench's radii are in pixels, so a radius of 50 at a pitch of 10 um is written as 1000
    // um. The measured widths stay in pixels; divide the diameters by the pitch to compare them.
    std::ofstream(out / "bench.txt") << "1/e2 diameters " << 2 * spot.radius_x * bench.camera.pixel_pitch_um << " um x "
                                     << 2 * spot.radius_y * bench.camera.pixel_pitch_um << " um at "
                                     << spot.rotation_deg << " deg, centre " << spot.centre_x << ", " << spot.centre_y
                                     << " px\nmeasured widths " << width_x << " x " << width_y << " px at " << rotation
                                     << " deg, centroid " << centroid_x << ", " << centroid_y << "\n";

    {
      // The inner block ends the progress window's life before the frame is taken down.
      std::unique_ptr<morvane::StatusOpServices> progress =
          morvane::MakeStatusOp({&hub, morvane::kStatusOpResource, "File | Load Status"});
      progress->SetValue(60);
      app.PumpWaitingMessages();
      pictures.Settle();
      // The window handle is reached through the concrete class. If the maker returned another
      // type the cast gives null, and the check fails without touching it.
      auto* window = dynamic_cast<TStatusOp*>(progress.get());
      pictures.Check(window != nullptr && present::Screenshot(window->GetHandle(), out / "progress.png"),
                     "the progress window");
    }
    // The configuration lets go of both windows before they are destroyed, so it holds no pointer
    // to a window that is gone.
    config->SetActiveBeam(nullptr);
    config->SetResultsWin(nullptr);
    frame->Destroy();
    present_test::Drain();
    // Released by hand, after the windows that hold pointers to it but while the frame store,
    // computations and limits are still alive. Left to the end of the block, it would go after
    // those three, being declared before them.
    config.reset();
  }
  // Reached after the block has closed, so the outcome is reported with the windows and services
  // already gone.
  return pictures.Finish();
}
