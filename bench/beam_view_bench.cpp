// One paint of the 2-D beam window, as every frame gets it: the frame store's
// look-up of a 2048 x 2048 frame into its 8-bit picture, the stretch into an
// 800 x 600 window surface, the grid and colour bar, and the blit to the
// window; with argument 1 also every overlay (the three aperture outlines,
// the cross-hair, the cursor lines turned with the beam and their profiles).
// Reported as paints per second. BM_Beam3DPaint is one paint of the 3-D view
// of the same frame into the same window, which redraws on every frame: the
// wire frame alone, and with argument 1 cross-hatched with contours and the
// cursor lines.
#include <benchmark/benchmark.h>

#include <memory>

#include "morvane/config/config.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/views/beam2d.h"
#include "morvane/views/beam3d.h"
#include "platform/owl/application.h"
#include "platform/owl/mdi_frame.h"
#include "platform/win/window_position.h"

namespace {

// The results the overlays are drawn from: a beam in the middle of the frame.
class Results : public morvane::ComputationsServices {
 public:
  explicit Results(int side) {
    results.Quant.Centroid = TDblPoint(side * 0.5, side * 0.5);
    results.Quant.BeamWidth = TDblPoint(side * 0.3, side * 0.2);
    results.Ellip.Rotation = 25.0;
    automatic = ApertureStruct{4, side * 0.5, side * 0.5, side * 0.6, side * 0.4, 25, 0, false, 0.0};
  }
  ResultsStruct GetResults(bool) override { return results; }
  M2ResultsStruct GetM2Results() override { return M2ResultsStruct{}; }
  M2StatisticsStruct GetStatistics() override { return M2StatisticsStruct{}; }
  HistStruct* GetHistogram() override { return nullptr; }
  ApertureStruct GetAutoAperture() override { return automatic; }
  ResultsStruct results{};
  ApertureStruct automatic{};
};

struct View {
  View(int side, bool overlays, bool three_d = false) : config(nullptr, nullptr, nullptr, "", true), results(side) {
    config.SetComputations(&results);
    config.Camera.PixelBits = 12;
    config.Capture.MaxHorizontal = side;
    config.Capture.MaxVertical = side;
    config.Capture.CaptureSize = POINT{side, side};
    store = std::make_unique<TFrameBuffer>(&config);
    config.SetFrameBuffer(store.get());
    config.SetMaxNumberFrames(1);
    ZEVHeader header = *store->GetInfo(1);
    header.Camera.PixelBits = 12;
    header.PixelBitsFraction = 3;
    header.Capture.CaptureSize = POINT{side, side};
    store->SetFrameHeader(1, header);
    TFrame<short>* frame = store->GetFramePtr(1);
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) frame->p[y][x] = static_cast<short>(((x * 7 + y * 3) & 4095) << 3);
    }
    mdi = new TMDIFrame("Morvane", TResId());
    mdi->Attr.W = 900;
    mdi->Attr.H = 760;
    app.SetMainWindow(mdi);
    mdi->Create();
    if (three_d) {
      view = new TBeam3D(*mdi->GetClientWindow(), &config, store.get(), nullptr);
    } else {
      view = new TBeam2D(*mdi->GetClientWindow(), &config, store.get(), nullptr);
    }
    view->Attr.W = 800;
    view->Attr.H = 600;
    view->Create();
    RECT r{0, 0, 800, 600};
    AdjustWindowRectEx(&r, view->GetStyle(), FALSE, view->GetExStyle());
    view->MoveWindow(0, 0, r.right - r.left, r.bottom - r.top);
    config.SetActiveBeam(view);
    DisplayStruct display = view->GetDisplay();
    display.Grid = true;
    display.ColorBar = true;
    display.LowerThreshold = 0;
    display.UpperThreshold = 4095;
    display.Crosshair = overlays ? 1 : 0;
    display.Cursors = overlays ? 1 : 0;
    display.CursorProfiles = overlays;
    display.CursorAxis = overlays ? 1 : 0;
    display.BeamView2D = !three_d;
    display.WireFrame = true;
    display.CrossHatch = three_d && overlays;
    display.Contour = three_d && overlays;
    display.Rotate = 30;
    display.Tilt = 35;
    view->SetDisplay(display);
    config.Aperture = overlays ? ApertureStruct{3, side * 0.5, side * 0.5, side * 0.7, side * 0.4, 25, 3, true, 2.0}
                               : ApertureStruct{};
    store->MakeLUT();
    view->NewColors();
  }
  ~View() {
    config.SetActiveBeam(nullptr);
    mdi->Destroy();
  }
  TApplication app;
  TConfig config;
  Results results;
  std::unique_ptr<TFrameBuffer> store;
  TMDIFrame* mdi = nullptr;
  TBeam* view = nullptr;
};

void BM_Beam2DPaint(benchmark::State& state) {
  View v(2048, state.range(0) != 0);
  for (auto _ : state) {
    v.view->Invalidate(false);
    v.view->UpdateWindow();
  }
  state.counters["paints_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Beam2DPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Beam3DPaint(benchmark::State& state) {
  View v(2048, state.range(0) != 0, true);
  for (auto _ : state) {
    v.view->Invalidate(false);
    v.view->UpdateWindow();
  }
  state.counters["paints_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Beam3DPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
