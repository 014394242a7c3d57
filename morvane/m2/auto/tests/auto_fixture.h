// The automatic run on the simulated bench, in this process on the virtual
// clock: the run base's fixture with the automatic run in the capture
// object's place and a stand-in for the control bar whose table arrives at
// once (the camera's position on the bench follows the steps) and whose
// wheels set the bench's attenuation.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "morvane/m2/auto/auto_mode.h"
#include "morvane/m2/auto/auto_real_time.h"
#include "morvane/m2/runs/tests/run_fixture.h"

namespace auto_test {

// The bench's table position of step 0.
inline constexpr double kTableZeroMm = 50.0;

// A run mode with its state open to the tests; its waits move the virtual
// clock from one deadline to the next.
template <class Mode>
class Open : public Mode {
 public:
  using Mode::Mode;
  void WaitForMessages() override {
    if (!testing_kit::PumpUntil([this] { return this->isDisplay || this->doException != 0; }, 600000)) {
      ADD_FAILURE() << "the frame waited for never came";
      this->doException = morvane::m2::kRequestAbort;
    }
  }
  bool OutsideClientConnected() override { return outside_client; }
  LRESULT OfferOutsideClient(UINT message) override {
    offers.push_back(message);
    return answer ? answer() : 0;
  }
  void Request(int request) { this->doException = request; }
  int request() const { return this->doException; }
  bool running() const { return this->isRunning; }
  bool capturing() const { return this->isCapture; }
  const M2Struct& m2() const { return this->M2; }

  bool outside_client = false;
  std::function<LRESULT()> answer;  // the main window's answer to an offer
  std::vector<UINT> offers;
};
using TestAutoMode = Open<TAutoMode>;
using TestRealTime = Open<TAutoRealTime>;

// The control bar: the table arrives at once, the wheels turn at once.
class TableBar : public runs_test::BenchToolbar {
 public:
  using BenchToolbar::SetND;
  bool SetZ(int zlocstep, bool wait) override {
    (void)wait;
    moves_z.push_back(zlocstep);
    if (on_move) on_move(static_cast<int>(moves_z.size()));
    if (refuse) return false;
    M2Struct m2 = config->GetM2();
    m2.ZLocation = zlocstep;
    config->SetM2_Z(m2);
    const int steps_mm = m2.StepsMM > 0 ? m2.StepsMM : 1;
    bench->optical_bench().set_table_position_mm(kTableZeroMm + static_cast<double>(zlocstep) / steps_mm);
    return true;
  }
  void SetND(double nd) override { nd_values.push_back(nd); }
  void EnableTableButtons() override { ++enables; }
  void InitMotors(bool calibrate, bool initX, bool releaseX, bool initY) override {
    inits.push_back({calibrate, initX, releaseX, initY});
  }
  bool GetDeviceError() override { return device_error; }

  struct Init {
    bool calibrate, init_x, release_x, init_y;
    bool operator==(const Init&) const = default;
  };
  std::vector<int> moves_z;
  std::function<void(int move)> on_move;  // before the table moves (the move's number, from 1)
  bool refuse = false;
  std::vector<double> nd_values;
  std::vector<Init> inits;
  int enables = 0;
  bool device_error = false;
};

class AutoTest : public runs_test::RunTest {
 protected:
  ~AutoTest() override { Unseat(); }

  // The bench and the run mode `Mode` in the capture object's place, with
  // the wheels at `nd_index`.
  template <class Mode>
  Mode& BuildMode(const sim::BenchSettings& settings, int nd_index = -1) {
    BuildRun(settings, nd_index);
    client_.Remove(mode_.get());
    mode_.reset();
    Unseat();
    auto made = std::make_unique<Mode>(&client_, config_.get(), config_->GetVxD(), store_.get(), compute_.get(), true);
    Mode& mode = *made;
    run_ = std::move(made);
    Seat(run_.get());
    table_.config = config_.get();
    table_.bench = bench_.get();
    config_->SetM2Toolbar(&table_);
    testing_kit::PumpWaiting();
    return mode;
  }

  void Unseat() {
    if (!run_) return;
    client_.Remove(run_.get());
    run_.reset();
    testing_kit::PumpWaiting();
  }

  void SetScan(int start, int stop, int step, int focal, int steps_mm) {
    M2Struct m2 = config_->GetM2();
    m2.ZStart = start;
    m2.ZStop = stop;
    m2.ZStep = step;
    m2.FocalLength = focal;
    m2.StepsMM = steps_mm;
    config_->SetM2(m2);
    testing_kit::PumpWaiting();
  }

  TableBar table_;
  std::unique_ptr<TMode> run_;
};

}  // namespace auto_test
