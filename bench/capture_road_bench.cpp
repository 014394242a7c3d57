// Frames per second through the whole road of one frame, as the capture
// object runs it for every captured buffer: header, pixel processor (with the
// display bitmap), computations with their stage chain through the message
// loop, display and results signals, and the buffer's hand-back. The buffers
// hold the simulated bench's frames (its default beam, camera noise and black
// level) at 640 x 480 and 2048 x 2048, read bottom-up as the board delivers
// them, or those of the automatic M² run's bench ("bench" 1,
// bench_frames.h); the program's settings are its defaults. The driver hands a buffer
// back as filled at once, so only the road is timed. Goal: 30 frames/s at
// 2048 x 2048 on one core. Also demo mode's picture, drawn before each frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench_beam.h"
#include "bench/bench_frames.h"
#include "morvane/capture/capture.h"
#include "morvane/capture/demo_frames.h"
#include "morvane/compute/compute.h"
#include "morvane/config/config.h"
#include "platform/grabber_wire/grabber_records.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/records/messages.h"
#include "morvane/records/settings_records.h"
#include "platform/win/windows.h"

namespace {

// The MDI client's window: offers what reaches it to the handlers in turn.
class RoadClient : public morvane::MDIClientServices {
 public:
  RoadClient() {
    static const bool registered = [] {
      WNDCLASS window_class{};
      window_class.lpfnWndProc = &RoadClient::Procedure;
      window_class.lpszClassName = "CaptureRoadBench";
      return RegisterClass(&window_class) != 0;
    }();
    (void)registered;
    hwnd_ = CreateWindow("CaptureRoadBench", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    Instance() = this;
  }
  ~RoadClient() override {
    handlers.clear();
    DestroyWindow(hwnd_);
    Instance() = nullptr;
  }
  HWND ClientHandle() const override { return hwnd_; }
  std::vector<TEventHandler*> handlers;

 private:
  static RoadClient*& Instance() {
    static RoadClient* client = nullptr;
    return client;
  }
  static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    RoadClient* client = Instance();
    if (!client) return DefWindowProc(hwnd, message, wParam, lParam);
    const bool command = message == WM_COMMAND;
    for (TEventHandler* handler : client->handlers) {
      TEventHandler::TEventInfo info(command ? 0 : message, command ? static_cast<UINT>(wParam) : 0);
      if (handler->Find(info)) handler->Dispatch(info, wParam, lParam);
    }
    return 0;
  }
  HWND hwnd_ = nullptr;
};

// A frame grabber whose buffers are always full: a buffer handed back is
// announced as filled again at once.
class ReplayDriver : public morvane::VxDCallServices {
 public:
  explicit ReplayDriver(HWND client) : client_(client) {}
  bool GetBuffers(unsigned char**, tagCaptureInfo**, unsigned char**) override { return false; }
  bool SetPublicCamera(const CameraStruct&) override { return true; }
  bool SetPublicSpecial(const CameraSpecialStruct&) override { return true; }
  bool SetPublicCapture(const CaptureStruct&) override { return true; }
  bool SetShutDown(ULONG) override { return true; }
  bool SetRunStop(bool, bool, ULONG) override { return true; }
  bool NoticeLoss() override { return false; }
  bool IncrCaptureOk(ULONG buffer, ULONG*) override {
    PostMessage(client_, morvane::kBufferFilled, morvane::kBufferFilled, static_cast<LPARAM>(buffer));
    return true;
  }
  bool GetTicks(ULONG* ticks) override {
    *ticks = GetTickCount();
    return true;
  }
  bool DoTest(int) override { return true; }
  bool TTL() override { return true; }

 private:
  HWND client_;
};

// The beam window: draws from the frame store unless the processor already
// made the bitmap, then says so.
class RoadBeam : public bench_kit::BenchBeam {
 public:
  void UpdateConfig(int frame, bool ready) override {
    if (!ready) store->LoadBitmapBuffer(frame, display.BeamDisplay);
    PostMessage(client, morvane::kDisplayDone, morvane::kDisplayDone, frame);
  }
  TFrameBuffer* store = nullptr;
  HWND client = nullptr;
};

// The results window: counts the frames whose results it has shown.
class RoadResults : public TEventHandler, public morvane::ResultsServices {
 public:
  explicit RoadResults(HWND client) : client_(client) {}
  LRESULT CcResults(WPARAM, LPARAM stage) {
    if (stage == morvane::kStageComplete) {
      ++shown;
      PostMessage(client_, morvane::kResultsShown, morvane::kResultsShown, 0);
    }
    return 0;
  }
  long shown = 0;

 private:
  HWND client_;
  DECLARE_RESPONSE_TABLE(RoadResults);
};

DEFINE_RESPONSE_TABLE1(RoadResults, TEventHandler)
EV_MESSAGE(morvane::kResultsReady, CcResults), END_RESPONSE_TABLE;

class RoadStatusBar : public morvane::BottomStatusBarServices {
 public:
  int GetCurrentFrame() override { return 1; }
  int SetCurrentFrame(int frame) override { return frame; }
  void UpdateStatus(int, int, int) override {}
  void UpdateFrameNumber(int) override {}
  void UpdateCaptureRate(int) override {}
  void SetCountDown(int, bool, bool) override {}
  void UpdateDebug(const char*) override {}
};

class RoadPassFail : public morvane::PassFailServices {
 public:
  PassFailFlagStruct GetPassFailFlag() override { return {}; }
  void PassFailProc(int) override {}
};

// The program with its default settings around a camera of side x side
// 12-bit pixels on a board with 16-bit buffers, no lens.
struct Road {
  explicit Road(int width, int height, bench_kit::BenchRun run = bench_kit::BenchRun::kDefault)
      : config(&client, nullptr, &status_bar, "", true), driver(client.ClientHandle()) {
    config.DefaultConfig();
    config.Misc.FrameGrabberModel = 500;
    config.Camera.PixelBits = 12;
    config.Camera.Lens = false;
    config.CameraSpecial.VerticalStart = 0;
    config.CameraSpecial.VerticalSize = height;
    config.Capture.MaxHorizontal = width;
    config.Capture.MaxVertical = height;
    config.Capture.CaptureSize = POINT{width, height};
    config.Capture.CaptureLoc = POINT{0, 0};
    beam.display = config.Display;
    beam.display.BeamView2D = true;
    beam.client = client.ClientHandle();
    config.SetActiveBeam(&beam);
    store = std::make_unique<TFrameBuffer>(&config);
    beam.store = store.get();
    config.SetFrameBuffer(store.get());
    config.Capture.MaxNumberFrames = 1;  // the store's construction set none in use
    store->MakeLUT();
    compute = std::make_unique<TComputations>(&config, store.get());
    config.SetComputations(compute.get());
    config.SetPassFail(&pass_fail);
    results = std::make_unique<RoadResults>(client.ClientHandle());
    config.SetResultsWin(results.get());
    Fill(width, height, run);
    capture = std::make_unique<TCapture>(&client, &config, &driver, store.get(), compute.get(), true);
    client.handlers = {store.get(), capture.get(), compute.get(), results.get()};
  }

  // Three buffers of the bench's frames, as its board fills them.
  void Fill(int width, int height, bench_kit::BenchRun run) {
    for (int i = 0; i < 3; ++i) {
      buffers[i].assign(std::size_t{2048} * 2048, 0);
      bench_kit::RenderBench(run, width, height, static_cast<std::uint64_t>(i + 1), buffers[i].data());
      infos[i] = tagCaptureInfo{};
      infos[i].CaptureFrames = 1;
      infos[i].CaptureSize[0] = static_cast<std::uint16_t>(width);
      infos[i].CaptureSize[1] = static_cast<std::uint16_t>(height);
      infos[i].CameraGainEffect = 1.0;
      infos[i].Time = GetTickCount();
      config.SetCaptureBuffer(i, reinterpret_cast<unsigned char*>(buffers[i].data()), &infos[i]);
    }
  }

  // Runs messages until one more result has been shown.
  void NextResult() {
    const long target = results->shown + 1;
    MSG msg;
    while (results->shown < target && GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
  }

  RoadClient client;
  RoadStatusBar status_bar;
  RoadBeam beam;
  RoadPassFail pass_fail;
  TConfig config;
  ReplayDriver driver;
  std::unique_ptr<TFrameBuffer> store;
  std::unique_ptr<TComputations> compute;
  std::unique_ptr<RoadResults> results;
  std::unique_ptr<TCapture> capture;
  std::vector<std::uint16_t> buffers[3];
  tagCaptureInfo infos[3];
};

void BM_CaptureRoad(benchmark::State& state) {
  const int side_x = static_cast<int>(state.range(0));
  const int side_y = static_cast<int>(state.range(1));
  Road road(side_x, side_y, static_cast<bench_kit::BenchRun>(state.range(2)));
  road.capture->CmRunStop(morvane::CM_RUNSTOP);
  road.NextResult();  // the tables and caches settle
  for (auto _ : state) road.NextResult();
  road.capture->CmRunStop(morvane::CM_RUNSTOP);
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  state.SetItemsProcessed(state.iterations());
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CaptureRoad)
    ->ArgNames({"cols", "rows", "bench"})
    ->ArgsProduct({{640}, {480}, {0, 1}})
    ->ArgsProduct({{2048}, {2048}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Demo mode's synthetic spot, drawn into a 16-bit buffer before every frame.
void BM_DemoFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const auto shape = static_cast<morvane::capture::DemoShape>(state.range(2));
  std::vector<std::uint16_t> buffer(std::size_t{2048} * 2048);
  const morvane::capture::SpotDraws draws{width / 2, height / 2, width / 10, height / 10, 3800};
  for (auto _ : state) {
    morvane::capture::FillDemoFrame(shape, morvane::capture::DemoDepth::kWords, buffer.data(), width, height, 1, draws,
                                    30);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t{width} * height * 2);
}
BENCHMARK(BM_DemoFrame)
    ->Args({640, 480, static_cast<int>(morvane::capture::DemoShape::kGauss)})
    ->Args({2048, 2048, static_cast<int>(morvane::capture::DemoShape::kGauss)})
    ->Args({2048, 2048, static_cast<int>(morvane::capture::DemoShape::kGaussRotate)});

}  // namespace
