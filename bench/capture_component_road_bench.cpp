// Frames per second through the capture library's whole road of a frame, as
// a host runs it for every finished frame: the capture's header and pixel
// processing into the store's frame (a 12-bit camera's 16-bit buffer, read
// bottom-up, less a valid reference, through the gamma table), the results
// component's measurement of the frame, and the surface panel showing it
// (its 2-D view with the beam results, painted on an 800 x 600 panel). The
// buffers hold the simulated bench's beam with its camera noise at 640 x 480
// and 2048 x 2048; the driver is left out, so only the road is timed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "components/capture/component/capture.h"
#include "components/display/results/results.h"
#include "components/display/surface/surface.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "sim/beam_model.h"
#include "sim/bench_settings.h"
#include "sim/frame_render.h"

namespace {

namespace cap = components::capture;
namespace disp = components::display;

struct Road {
  Road(int width, int height) : capture(nullptr) {
    setenv("WIN_LAYER_PROGRAM_DIR", DISPLAY_PROGRAM_DIR, 0);  // the panel's palettes
    cap::CameraStruct camera = cap::DefaultCamera();
    camera.SyncSource = 1;
    camera.PixelBits = 12;
    camera.Gamma = 1.2;
    capture.SetCamera(camera);
    capture.Capture.CaptureSize = {width, height};
    capture.AllocateFrameArray();
    capture.CurrentFrame = capture.GetNextFrameNumber();
    disp::TVCLFrame<int>* reference = capture.GetFrame(-3);
    for (int i = 0; i < width * height; ++i) reference->GetData()[i] = 3 * 128;
    reference->GetHeader()->Flags |= disp::kFlagComplete;

    form = new vcl::TForm(&app);
    form->SetClientWidth(800);
    form->SetClientHeight(600);
    surface = new disp::TSurfaceII(form);
    surface->SetParent(form);
    surface->SetBounds(0, 0, 800, 600);
    results = new disp::TResults(form);
    surface->SetResults(results);
    capture.SetSurface(surface);
    form->FinishLoading();
    surface->SetShow(2, true);
    surface->SetShow(5, true);
    surface->FPlot->SetFrameArray(capture.FrameTable.data() + 6);  // frames[n] is frame n

    sim::BenchSettings bench;
    const sim::CaptureGeometry geometry{width, height, 0, 0, 0, false};
    sim::Exposure exposure;
    exposure.spot = sim::SpotAt(bench.beam, bench.camera.pixel_pitch_um, bench.bench.table_position_mm);
    exposure.spot.centre_x = width / 2.0;
    exposure.spot.centre_y = height / 2.0;
    exposure.pedestal = 3.0;
    exposure.read_noise = bench.camera.read_noise;
    exposure.max_value = 4095;
    for (int i = 0; i < 3; ++i) {
      buffers[i].assign(static_cast<std::size_t>(width) * height, 0);
      exposure.seed = static_cast<std::uint64_t>(i + 1);
      sim::RenderCapture(geometry, width, height, exposure, reinterpret_cast<std::byte*>(buffers[i].data()));
    }
  }

  // One captured buffer to a shown frame.
  void Frame(int buffer) {
    disp::TVCLFrame<int>* frame = capture.GetFrame(capture.CurrentFrame);
    capture.MakeNewHeader(buffer, frame->GetHeader());
    int left = 1;
    bool first = true;
    capture.ProcessInto(buffers[buffer].data(), buffers[buffer].size() * sizeof buffers[buffer][0], false, *frame,
                        capture.GetFrame(-3), left, first);
    frame->GetHeader()->Flags |= disp::kFlagComplete;
    results->SetFrame(frame);
    surface->SetCurrentFrame(capture.CurrentFrame);
  }

  vcl::TApplication app;
  cap::TCapture capture;
  vcl::TForm* form = nullptr;
  disp::TSurfaceII* surface = nullptr;
  disp::TResults* results = nullptr;
  std::vector<std::int16_t> buffers[3];
};

void BM_CaptureComponentRoad(benchmark::State& state) {
  Road road(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  int buffer = 0;
  for (auto _ : state) {
    road.Frame(buffer);
    buffer = (buffer + 1) % 3;
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // The frame was measured (a width the size of the bench's beam) and shown.
  state.counters["width_x"] = road.results->Results.BeamWidthX.Value;
  state.counters["shown"] = road.surface->GetDisplayFrame() != nullptr ? 1 : 0;
}
BENCHMARK(BM_CaptureComponentRoad)->Args({640, 480})->Args({2048, 2048})->Unit(benchmark::kMillisecond);

}  // namespace
