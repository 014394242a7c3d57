// The GUI thread while a capture runs: between two captures the application
// waits for the next message instead of calling the idle handler again and
// again. Measured as the host runs: frame after frame from the bench's
// camera at its own rate, on the real clock for a few seconds, the thread's
// CPU time against the time that passed.
#include <time.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "components/capture/component/capture.h"
#include "components/capture/driver/capture_strings.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "platform/win/string_resource.h"
#include "sim/bench.h"
#include "testing/temp_dir.h"

namespace {

namespace cap = components::capture;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

TEST(CaptureIdle, BetweenFramesTheGuiThreadWaitsForTheNextCapture) {
  testing_kit::TempDir folder("capture_idle");
  for (const char* name : {"lca1a.exo", "lca1b.exo", "lca2x.exo"}) {
    std::filesystem::copy_file(std::filesystem::path(SIM_FPGA_FOLDER) / name, folder / name);
  }
  ::setenv("WIN_LAYER_PROGRAM_DIR", folder.path().c_str(), 1);
  winlayer::RegisterStringTable(nullptr, cap::kCaptureStrings);
  sim::BenchSettings settings;
  settings.camera.frame_rate = 4.0;  // a camera slower than the thread: it waits most of the time
  std::unique_ptr<sim::Bench> bench = sim::Bench::Start(settings, {sim::FrameClock::Mode::kThread, false});
  ASSERT_TRUE(bench);
  {
    vcl::TApplication app;
    auto* form = new vcl::TForm(&app);
    auto* capture = new cap::TCapture(form);
    capture->SetParent(form);
    form->FinishLoading();
    ASSERT_FALSE(capture->GetOffline());
    int frames = 0;
    capture->FOnNewFrame = [&](vcl::TObject*) {
      ++frames;
      capture->RunStop(true);  // the next one, as a host's live view takes them
    };
    capture->CurrentFrame = capture->GetNextFrameNumber();

    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = ThreadSeconds();
    capture->RunStop(true);
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) app.HandleMessage();
    const double cpu = ThreadSeconds() - cpu_start;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    capture->RunStop(false);

    EXPECT_GE(frames, 4);  // the frames came all the same
    // A thread that spun would use all of it; processing a few frames takes little.
    EXPECT_LT(cpu, 0.5 * wall) << cpu << " s of CPU in " << wall << " s for " << frames << " frames";
    app.DestroyComponents();  // the notification thread ends before the bench
  }
  bench.reset();
  ::unsetenv("WIN_LAYER_PROGRAM_DIR");
}

}  // namespace
