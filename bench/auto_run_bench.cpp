// Wall time of one whole automatic M2 run on the simulated bench, in virtual
// time: 21 table positions (the table arrives at once), each with the filter
// setting, the baseline check, one data frame of 632 x 480 from the bench's
// camera through the whole road of one frame, the run aperture and the refit
// of the caustic; the first position also calibrates (64 dark frames), as
// every run does. The run's own waits on the virtual clock cost nothing, so
// this is the program's work per run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "morvane/m2/auto/tests/auto_fixture.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "testing/temp_dir.h"

namespace {

// The tests' world of an automatic run, built outside a test.
class RunWorld : public auto_test::AutoTest {
 public:
  void TestBody() override {}
  auto_test::TestAutoMode& Prepare() {
    sim::BenchSettings s = Beam();
    // Converging on a waist beyond the scan: every position keeps the step.
    s.beam.x = {1.3, 50.0, auto_test::kTableZeroMm + 45.0};
    s.beam.y = s.beam.x;
    s.bench.table_position_mm = auto_test::kTableZeroMm;
    s.beam.power = 4000.0 * 3.14159265 * 45.0 * 45.0 / 2.0;  // the filters dim the narrow end
    auto_test::TestAutoMode& mode = BuildMode<auto_test::TestAutoMode>(s, 0);
    SetScan(0, 20000, 1000, 50000, 1000);
    return mode;
  }
  int Frames() const { return config_->GetMaxNumberFrames(); }
};

void BM_AutomaticRun21Positions(benchmark::State& state) {
  testing_kit::TempDir home("auto_run_bench");
  ::setenv("WIN_LAYER_HOME", home.path().c_str(), 1);
  // Nobody answers questions here: a run that asks one has failed.
  bool asked = false;
  ui::SetMessageBoxHandler([&](const ui::MessageBoxRequest& box) {
    asked = true;
    return ui::DefaultAnswer(box.flags);
  });
  ui::SetDialogHandler([&](const ui::DialogRequest&) -> std::optional<INT_PTR> {
    asked = true;
    return IDCANCEL;
  });
  {
    RunWorld world;
    auto_test::TestAutoMode& mode = world.Prepare();
    for (auto _ : state) {
      mode.CmRunStop(morvane::CM_RUNSTOP);
      testing_kit::PumpWaiting();
    }
    if (asked || world.Frames() != 21) state.SkipWithError("the run asked a question or missed frames");
  }
  ui::SetMessageBoxHandler({});
  ui::SetDialogHandler({});
  ::unsetenv("WIN_LAYER_HOME");
}
BENCHMARK(BM_AutomaticRun21Positions)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
