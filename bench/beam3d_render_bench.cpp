// One render of the display library's 3-D view: a 480 x 640 frame of a
// Gaussian beam shown (grid and display lists rebuilt, as for every new
// frame) and painted into a 640 x 480 8-bit panel at tilt 30 and rotate 45,
// as the solid lit surface and as the wire frame with its hidden-line fill.
// Reported as renders per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "components/display/beam3d/beam3d.h"
#include "platform/vcl/bitmap.h"

namespace {

using components::display::TBeam3D;
using components::display::TVCLFrame;

std::unique_ptr<TVCLFrame<int>> GaussianFrame() {
  auto frame = std::make_unique<TVCLFrame<int>>(480, 640);
  auto* header = frame->GetHeader();
  header->Height = 480;
  header->Width = 640;
  header->PixelBits = 12;
  header->Flags = components::display::kFlagComplete;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const double r2 = (x - 320.0) * (x - 320.0) / (90.0 * 90.0) + (y - 240.0) * (y - 240.0) / (70.0 * 70.0);
      frame->GetRow(y)[x] = static_cast<int>(4000 * 128 * std::exp(-2 * r2));
    }
  }
  return frame;
}

void Render(benchmark::State& state, bool solid) {
  vcl::TBitmap panel;
  panel.SetPixelFormat(vcl::pf8bit);
  panel.SetSize(640, 480);
  auto frame = GaussianFrame();
  TBeam3D view(nullptr);
  view.FBitmap = &panel;
  view.SetCanvas(&panel.Canvas());
  view.SetSolid3D(solid);
  view.FActive = true;
  for (auto _ : state) {
    view.SetFrame(frame.get());
    view.Paint();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Beam3DRenderSolid(benchmark::State& state) { Render(state, true); }
void BM_Beam3DRenderWire(benchmark::State& state) { Render(state, false); }
BENCHMARK(BM_Beam3DRenderSolid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Beam3DRenderWire)->Unit(benchmark::kMillisecond);

}  // namespace
