// A capture object among real neighbours: a configuration object read from a
// program folder of its own, the frame store, the computations, and recording
// fakes for the rest (driver access, beam window, results window, status bar,
// pass/fail), all behind a window that relays what reaches the MDI client as
// the client does. Time is virtual.
//
// Frames come from demo mode (the capture object fills the buffers itself) or
// are put into the driver buffers by the test, which then posts
// kBufferFilled as the driver would.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/capture/capture.h"
#include "morvane/compute/compute.h"
#include "morvane/config/config.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/records/app_settings.h"
#include "morvane/records/messages.h"
#include "platform/win/kernel/registry.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"
#include "testing/morvane/config_fixture.h"
#include "testing/morvane/morvane_fakes.h"
#include "testing/morvane/relay_client.h"
#include "testing/scripted_message_boxes.h"
#include "testing/temp_dir.h"

namespace capture_test {

// The capture object's state and its generator, open to the tests; the road's
// steps are recorded as they happen.
class TestCapture : public TCapture {
 public:
  using TCapture::TCapture;

  struct Signal {
    UINT id;
    LRESULT result;
    std::int32_t buffer_in_work;  // after the signal
  };

  LRESULT CcNewCapture(WPARAM wp, LPARAM buffer) override {
    const bool running = isCapture;
    const LRESULT result = TCapture::CcNewCapture(wp, buffer);
    if (running) {
      processed.push_back(static_cast<int>(buffer));
      back_at_once.push_back(BufferUse[0] != buffer);
    }
    return result;
  }
  void MakeNewHeader(int buffer, ZEVHeader* header) override {
    TCapture::MakeNewHeader(buffer, header);
    if (isCapture) blacks.push_back(int{header->Capture.CameraBlack[0]});
  }
  // With `pump_time`, the waits of the gain generation and the calibration
  // move the virtual clock as the test's pumps do (WaitMessage would wait for
  // ever for a timer of this thread); a run that does not stop in time fails
  // the test.
  void WaitRunning() override {
    if (!pump_time) return TCapture::WaitRunning();
    if (!testing_kit::PumpUntil([this] { return !isCapture; }, 60000)) ADD_FAILURE() << "the run waited for goes on";
  }
  LRESULT CcDisplayDone(WPARAM id, LPARAM lp) override {
    const LRESULT result = TCapture::CcDisplayDone(id, lp);
    signals.push_back(Signal{static_cast<UINT>(id), result, BufferUse[0]});
    return result;
  }

  void set_random(std::function<int(int)> random) { random_ = std::move(random); }
  std::int32_t buffer_in_work() const { return BufferUse[0]; }
  std::int32_t buffer_pending() const { return BufferUse[1]; }
  std::int32_t mask() const { return SyncRemote; }
  std::int32_t captures_per_frame() const { return CapturesPerFrame; }
  bool first_frame() const { return CaptureFirstFrame; }
  std::int32_t number_frames() const { return NumberFrames; }
  std::int32_t capture_interval() const { return CaptureInterval; }
  std::int32_t current_frame() const { return CurrentFrame; }
  void set_demo_clock(std::uint32_t ms) { demo_clock_ = ms; }
  bool aborted() const { return Abort; }

  bool pump_time = false;

  std::vector<int> processed;      // buffers taken down the road while running
  std::vector<bool> back_at_once;  // each one's buffer was out of work when the road returned
  std::vector<Signal> signals;     // every hand-back signal
  std::vector<int> blacks;         // the black level of every capture, from its header
};

// What a test builds: a camera of 12 bits on a board with 16-bit buffers,
// capturing 160 x 120 pixels, in demo mode, unless the test says otherwise.
struct Rig {
  int model = 500;
  int pixel_bits = 12;
  int width = 160;
  int height = 120;
  bool lens = true;
  bool demo = true;
  int frames = 20;  // numbered frames in use
};

class CaptureTest : public ::testing::Test {
 protected:
  using Rig = capture_test::Rig;

  CaptureTest() : folder_("capture"), exe_path_(folder_.path().string() + "/") {
    std::ofstream(folder_ / "zevm2.cfg", std::ios::binary) << "[Misc]\r\nYorl=0\r\n";
    auto vxd = std::make_unique<testing_kit::FakeVxDCall>();
    vxd->capture_bytes = std::size_t{2048} * 2048 * 2;
    vxd_ = vxd.get();
    state_.vxd = std::move(vxd);
  }

  ~CaptureTest() override { TearDownRoad(); }

  // The capture object and its neighbours go, the configuration (and with it
  // the driver access) last.
  void TearDownRoad() {
    if (capture_) client_.Remove(capture_.get());
    capture_.reset();
    if (compute_) client_.Remove(compute_.get());
    if (store_) client_.Remove(store_.get());
    if (config_) client_.Remove(config_.get());
    if (results_) client_.Remove(results_.get());
    testing_kit::PumpWaiting();
    compute_.reset();
    store_.reset();
    config_.reset();
    results_.reset();
  }

  void Build(const Rig& rig = {}) {
    morvane::SetDemoInterval(rig.demo ? 1 : 0);
    config_ = std::make_unique<morvane_test::TestConfig>(&client_, nullptr, &status_bar_, exe_path_.c_str(), false);
    config_->Misc.FrameGrabberModel = rig.model;
    config_->Camera.PixelBits = rig.pixel_bits;
    config_->Camera.Lens = rig.lens;
    config_->Capture.MaxHorizontal = rig.width;
    config_->Capture.MaxVertical = rig.height;
    config_->Capture.CaptureSize = POINT{rig.width, rig.height};
    config_->Capture.CaptureLoc = POINT{0, 0};
    beam_.client = client_.hwnd();
    beam_.display = config_->Display;
    beam_.display.BeamView2D = true;
    beam_.display.BeamDisplay = 0;
    beam_.display.ScaleType = 0;
    config_->SetActiveBeam(&beam_);
    store_ = std::make_unique<TFrameBuffer>(config_.get());
    config_->SetFrameBuffer(store_.get());
    compute_ = std::make_unique<TComputations>(config_.get(), store_.get());
    config_->SetComputations(compute_.get());
    config_->SetPassFail(&pass_fail_);
    results_ = std::make_unique<testing_kit::FakeResultsWindow>(client_.hwnd());
    config_->SetResultsWin(results_.get());
    config_->SetM2Toolbar(&toolbar_);
    config_->SetM2PlotWindow(&plot_);
    config_->SetLoggingObj(&logging_);
    store_->MakeLUT();
    client_.Add(store_.get());
    client_.Add(config_.get());
    client_.Add(results_.get());
    testing_kit::PumpWaiting();
    config_->SetMaxNumberFrames(rig.frames);
    status_bar_.current_frame = 1;
    MakeCapture(config_->GetVxD());
    testing_kit::PumpWaiting();
    client_.ClearLog();
    // Demo frames follow one another at once: they wait for idle time.
    client_.set_defer_buffers(rig.demo);
  }

  // A capture object with the records as they are now, in the client's
  // relay order: frame store, capture object, computations, configuration,
  // results window.
  void MakeCapture(morvane::VxDCallServices* vxd) {
    if (capture_) client_.Remove(capture_.get());
    capture_ = std::make_unique<TestCapture>(&client_, config_.get(), vxd, store_.get(), compute_.get(), true);
    for (TEventHandler* handler :
         std::initializer_list<TEventHandler*>{compute_.get(), config_.get(), results_.get()}) {
      client_.Remove(handler);
    }
    for (TEventHandler* handler :
         std::initializer_list<TEventHandler*>{capture_.get(), compute_.get(), config_.get(), results_.get()}) {
      client_.Add(handler);
    }
  }

  // Changes the capture settings through the configuration, as a dialog does.
  void ChangeCapture(const std::function<void(CaptureStruct&)>& change) {
    CaptureStruct capture = config_->GetCapture();
    change(capture);
    config_->SetCapture(capture);
    testing_kit::PumpWaiting();
  }

  // The user's Start/Stop.
  void StartStop() {
    capture_->CmRunStop(morvane::CM_RUNSTOP);
    testing_kit::PumpWaiting();
  }

  // Runs the thread's messages with buffer-filled messages held as the
  // application holds them, letting one through whenever the queue is idle;
  // each frame takes `frame_ms` of virtual time. Stops when `done` holds,
  // when nothing is left to run, or after `limit` frames.
  bool Run(const std::function<bool()>& done, int frame_ms = 33, int limit = 10000) {
    for (int frames = 0; frames < limit; ++frames) {
      testing_kit::PumpWaiting();
      if (done()) return true;
      if (!client_.HasDeferred()) return done();
      time_.Advance(static_cast<std::uint64_t>(frame_ms));
      testing_kit::PumpWaiting();  // timers that fell due meanwhile come first
      if (done()) return true;
      client_.ReleaseBuffer();
    }
    return done();
  }

  // Writes the demo shape into the registry ("FakeFrame").
  static void SetShape(const char* shape) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Quorveld\\ZevM2", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                             nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, "FakeFrame", 0, REG_SZ, reinterpret_cast<const BYTE*>(shape),
                  static_cast<DWORD>(std::strlen(shape) + 1));
    RegCloseKey(key);
  }

  std::size_t Results() const { return client_.Count(morvane::kNewFrame); }

  testing_kit::VirtualTime time_{1000};
  testing_kit::TempDir folder_;
  std::string exe_path_;
  testing_kit::ScopedMorvaneState state_;
  testing_kit::ScriptedMessageBoxes boxes_;
  testing_kit::RelayClient client_;
  testing_kit::FakeStatusBar status_bar_;
  testing_kit::FakeBeam beam_;
  testing_kit::FakePassFail pass_fail_;
  testing_kit::FakeM2Toolbar toolbar_;
  testing_kit::FakeM2PlotWindow plot_;
  testing_kit::FakeLogging logging_;
  testing_kit::FakeVxDCall* vxd_ = nullptr;  // owned by the configuration
  std::unique_ptr<morvane_test::TestConfig> config_;
  std::unique_ptr<TFrameBuffer> store_;
  std::unique_ptr<TComputations> compute_;
  std::unique_ptr<testing_kit::FakeResultsWindow> results_;
  std::unique_ptr<TestCapture> capture_;
};

}  // namespace capture_test
