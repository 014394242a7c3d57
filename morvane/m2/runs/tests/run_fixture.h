// The run base against the simulated bench, in this process on the virtual
// clock: the capture object of the capture tests' fixture replaced by a run
// mode, the filter wheels turned through a stand-in for the M2 control bar
// that sets the bench's attenuation from the ND list, and the registry values
// the run base reads.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/capture/tests/sim_fixture.h"
#include "morvane/lib/run_exceptions.h"
#include "morvane/m2/axes/nd_list.h"
#include "morvane/caustic/m2_diag.h"
#include "morvane/m2/runs/run_mode.h"
#include "platform/win/kernel/registry.h"

namespace runs_test {

// The run base with its state open to the tests. Its waits move the virtual
// clock from one deadline to the next (WaitMessage would wait for ever for a
// timer of this thread).
class TestMode : public TMode {
 public:
  using TMode::TMode;

  void WaitForMessages() override {
    ++idle_waits;
    if (!testing_kit::PumpUntil([this] { return isDisplay || doException != 0; }, 600000)) {
      ADD_FAILURE() << "the frame waited for never came";
      doException = morvane::m2::kRequestAbort;
    }
  }
  void CollectFrame() override {
    ++collected;
    TMode::CollectFrame();
    frames.push_back(Results.Quant);
  }
  void MakeNewHeader(int buffer, ZEVHeader* header) override {
    TMode::MakeNewHeader(buffer, header);
    if (isCapture) blacks.push_back(int{header->Capture.CameraBlack[0]});
  }

  void Request(int request) { doException = request; }
  int request() const { return doException; }
  bool display() const { return isDisplay; }
  bool timed_out() const { return wasTimeOut; }
  bool capturing() const { return isCapture; }
  const ResultsStruct& results() const { return Results; }
  void set_toolbar(morvane::M2ToolbarServices* toolbar) { M2Toolbar = toolbar; }
  void set_first_time(bool on) { FFirstTimeErrorMinimumLessThanOne = on; }
  const M2Struct& m2() const { return M2; }
  int current_frame() const { return CurrentFrame; }
  // A fresh count of the four signals, as a start of acquisition makes it.
  void StartCount() {
    SyncRemote = 0;
    isDisplay = false;
  }

  int collected = 0;                               // CollectFrame calls
  int idle_waits = 0;                              // times the wait blocked between messages
  std::vector<ResultsStruct::QuantStruct> frames;  // the results of each completed CollectFrame
  std::vector<int> blacks;                         // the black level of every capture
};

// The control bar as far as the run base uses it: the wheels turn at once,
// to the bench's attenuation of the entry; the shutter blocks the beam.
class BenchToolbar : public testing_kit::FakeM2Toolbar {
 public:
  void SetND(int index) override {
    if (index < 0 || index >= morvane::m2::kNDEntries) return;
    moves.push_back(index);
    M2Struct m2 = config->GetM2();
    m2.NDIndex = index;
    config->SetM2_ND(m2);
    const int nd = m2.NDList[index].NDValue;
    bench->optical_bench().set_attenuation(nd >= morvane::m2::kOpaqueND ? 20.0 : nd / 100.0);
  }
  // Stored as the bar stores it: the selected entry is an opaque one.
  void SetShutter(int index) override {
    shutters.push_back(index);
    M2Struct m2 = config->GetM2();
    for (int i = 0; i < morvane::m2::kNDEntries; ++i) {
      if (m2.NDList[i].NDValue >= morvane::m2::kOpaqueND) {
        m2.NDIndex = i;
        config->SetM2_ND(m2);
        break;
      }
    }
    bench->optical_bench().set_attenuation(20.0);
  }
  TConfig* config = nullptr;
  sim::Bench* bench = nullptr;
  std::vector<int> moves;
  std::vector<int> shutters;
};

class RunTest : public capture_test::SimTest {
 protected:
  ~RunTest() override {
    if (mode_) client_.Remove(mode_.get());
    mode_.reset();
    testing_kit::PumpWaiting();
  }

  // A beam of about `diameter_px` (1/e^2) on the 12-bit camera, at its waist
  // on the table, with a peak near `peak` counts when no filter is in.
  static sim::BenchSettings SmallBeam(double diameter_px = 30.0, double peak = 3000.0) {
    sim::BenchSettings s = Beam();
    const double radius_um = diameter_px / 2 * s.camera.pixel_pitch_um;
    s.beam.x = {1.0, radius_um, 100.0};
    s.beam.y = {1.0, radius_um, 100.0};
    s.bench.table_position_mm = 100.0;
    const double r = diameter_px / 2;
    s.beam.power = peak * 3.14159265 * r * r / 2.0;
    return s;
  }

  // The bench, the ND list of its wheels at entry `nd_index`, single-shot
  // capture, and the run mode in the capture object's place.
  void BuildRun(const sim::BenchSettings& settings, int nd_index = -1) {
    BuildOnTheBench(settings);
    if (HasFatalFailure()) return;
    M2Struct m2 = config_->GetM2();
    for (int slot = 0; slot < 8; ++slot) {
      m2.NDTable[0][slot] = settings.wheels.wheel_a[static_cast<std::size_t>(slot)];
      m2.NDTable[1][slot] = settings.wheels.wheel_b[static_cast<std::size_t>(slot)];
    }
    m2.NDIndex = -1;
    morvane::m2::BuildNDList(m2);
    m2.M2Mode = 1;
    config_->SetM2(m2);
    ChangeCapture([](CaptureStruct& c) { c.CaptureMethod = morvane::capture_method::kSingleShot; });

    client_.Remove(capture_.get());
    capture_.reset();
    mode_ = std::make_unique<TestMode>(&client_, config_.get(), config_->GetVxD(), store_.get(), compute_.get(), true);
    Seat(mode_.get());
    bar_.config = config_.get();
    bar_.bench = bench_.get();
    config_->SetM2Toolbar(&bar_);
    mode_->set_toolbar(&bar_);
    if (nd_index >= 0) bar_.SetND(nd_index);
    bar_.moves.clear();
    testing_kit::PumpWaiting();
  }

  // Puts `mode` in the capture object's place, in the client's relay order.
  void Seat(TEventHandler* mode) {
    for (TEventHandler* h : {static_cast<TEventHandler*>(compute_.get()), static_cast<TEventHandler*>(config_.get()),
                             static_cast<TEventHandler*>(results_.get())}) {
      client_.Remove(h);
    }
    for (TEventHandler* h : {mode, static_cast<TEventHandler*>(compute_.get()),
                             static_cast<TEventHandler*>(config_.get()), static_cast<TEventHandler*>(results_.get())}) {
      client_.Add(h);
    }
  }

  // Runs `step` and names the run-control exception it ended with ("" when
  // it returned).
  template <class Step>
  static std::string Outcome(Step&& step) {
    try {
      step();
    } catch (const xmsg& e) {
      return e.why();
    }
    return "";
  }

  static void SetProgramNumber(const char* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Quorveld\\ZevM2", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                             nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
  }
  static void SetProgramText(const char* name, const char* text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Quorveld\\ZevM2", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                             nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text) + 1));
    RegCloseKey(key);
  }

  // The records a call must leave as they were.
  struct Records {
    CaptureStruct capture;
    ApertureStruct aperture;
    LoggingStruct logging;
  };
  Records Keep() const { return Records{config_->GetCapture(), config_->GetAperture(), config_->GetLogging()}; }
  void ExpectKept(const Records& kept) const {
    const CaptureStruct capture = config_->GetCapture();
    const ApertureStruct aperture = config_->GetAperture();
    const LoggingStruct logging = config_->GetLogging();
    EXPECT_EQ(std::memcmp(&capture, &kept.capture, sizeof capture), 0);
    EXPECT_EQ(std::memcmp(&aperture, &kept.aperture, sizeof aperture), 0);
    EXPECT_EQ(std::memcmp(&logging, &kept.logging, sizeof logging), 0);
  }

  BenchToolbar bar_;
  std::unique_ptr<TestMode> mode_;
};

}  // namespace runs_test
