// The automatic run on the bench with a table that arrives at once: the
// positions of a scan, the extra frame at the focal length, the ends of a
// run (End, the frame limit, a fit that cannot be made), the stop question,
// the controller's error and the series of runs.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/m2/auto/tests/auto_fixture.h"
#include "morvane/m2/dialogs/run_choice.h"
#include "testing/scripted_dialogs.h"
#include "testing/scripted_message_boxes.h"

namespace auto_test {
namespace {

struct FrameSeen {
  int location;
  int flags;
};

class AutoRunTest : public AutoTest {
 protected:
  // A beam converging towards a waist 25 mm beyond the scan's end, so that
  // every position lies before the waist and far from it (zone 1): the scan
  // keeps its own step.
  static sim::BenchSettings Converging() {
    sim::BenchSettings s = Beam();
    s.beam.x = {1.3, 50.0, kTableZeroMm + 35.0};
    s.beam.y = {1.3, 50.0, kTableZeroMm + 35.0};
    s.bench.table_position_mm = kTableZeroMm;
    const double r = 27.0;  // pixels, about the middle of the scan
    s.beam.power = 3000.0 * 3.14159265 * r * r / 2.0;
    return s;
  }

  TestAutoMode& Build(int start, int stop, int step, int focal) {
    TestAutoMode& mode = BuildMode<TestAutoMode>(Converging(), 0);
    SetScan(start, stop, step, focal, 1000);
    return mode;
  }
  // The kept frames' table positions and focal flags, frames 1..n.
  std::vector<FrameSeen> Kept() {
    std::vector<FrameSeen> kept;
    for (int f = 1; f <= config_->GetMaxNumberFrames(); ++f) {
      const ZEVHeader* h = store_->GetInfo(f);
      kept.push_back({static_cast<int>(h->Quant.ZLocation), h->Flags & 8});
    }
    return kept;
  }
  static std::vector<int> Locations(const std::vector<FrameSeen>& kept) {
    std::vector<int> out;
    for (const FrameSeen& f : kept) out.push_back(f.location);
    return out;
  }
  void Start(TestAutoMode& mode) {
    mode.CmRunStop(morvane::CM_RUNSTOP);
    testing_kit::PumpWaiting();
  }
};

TEST_F(AutoRunTest, AScanKeepsOneFrameAtEveryPositionAndAnExtraOneAtTheFocalLength) {
  const struct {
    const char* what;
    int focal;
    std::vector<int> locations;
    int focal_frame;  // 0: none
  } cases[] = {
      {"focal length outside the scan", 20000, {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000}, 0},
      {"focal length between two positions",
       2500,
       {0, 1000, 2000, 2500, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000},
       4},
      {"focal length at the start", 0, {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestAutoMode& mode = Build(0, 10000, 1000, c.focal);
    Start(mode);
    const std::vector<FrameSeen> kept = Kept();
    EXPECT_EQ(Locations(kept), c.locations);
    for (std::size_t i = 0; i < kept.size(); ++i) {
      EXPECT_EQ(kept[i].flags, static_cast<int>(i + 1) == c.focal_frame ? 8 : 0) << "frame " << i + 1;
      EXPECT_NE(store_->GetInfo(static_cast<int>(i + 1))->Flags & morvane::m2::kM2RunFrameFlag, 0);
    }
    // The fit over every kept frame, the table back and the wheels at the
    // filter the run started with; nothing left running.
    const M2ResultsStruct fit = config_->GetM2Results();
    EXPECT_EQ(fit.Artificial.NumberOfFrames, static_cast<int>(c.locations.size()));
    EXPECT_NE(+fit.Laser.M2.x, 0.0);
    EXPECT_EQ(table_.inits, (std::vector<TableBar::Init>{{false, true, true, true}}));
    EXPECT_EQ(table_.nd_values, std::vector<double>{0.0});
    EXPECT_FALSE(mode.running());
    EXPECT_FALSE(mode.capturing());
    EXPECT_FALSE(config_->GetRunning());
    Unseat();
    TearDownRoad();
    bench_.reset();
    table_ = TableBar{};
  }
}

}  // namespace
}  // namespace auto_test
