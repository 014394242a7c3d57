// The world of a control-bar test: the bench with its motor controller in
// this process on a virtual clock (the Motor1 library within reach), a
// configuration object whose notifications reach the bar through a relay
// standing for the MDI client, a frame the bar is docked in that keeps what
// the bar sends its main window, a frame store, scripted message boxes, and
// the bar's texts and pictures registered.
//
// The bench's table is 20 mm long at 1000 steps per mm; the settings put the
// calibration point 4 steps beyond it (ZFix 20004), so after a calibration
// the near limit is step 4 and the far limit step 20004, and scan from 1000
// to 4200 in steps of 500.
#pragma once

#include <functional>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/m2/motor/serial_controller.h"
#include "morvane/m2/motor/usb_controller.h"
#include "morvane/m2/toolbar/glyphs.h"
#include "morvane/m2/toolbar/toolbar.h"
#include "morvane/records/messages.h"
#include "platform/owl/decorated_frame.h"
#include "platform/win/kernel/registry.h"
#include "platform/win/string_resource.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"
#include "testing/morvane/config_fixture.h"
#include "testing/morvane/relay_client.h"
#include "testing/motor_bench.h"
#include "testing/scripted_message_boxes.h"

namespace toolbar_test {

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Received&) const = default;
};

inline void PrintTo(const Received& r, std::ostream* out) {
  *out << "{0x" << std::hex << r.message << std::dec << ", " << r.wParam << ", " << r.lParam << "}";
}

// The main frame: keeps the table and ND reports, the motor messages and the
// commands the bar posts it.
class TestFrame : public TDecoratedFrame {
 public:
  TestFrame() : TDecoratedFrame(nullptr, "Morvane", new TWindow(nullptr, "client")) {
    Attr.X = 0;
    Attr.Y = 0;
    Attr.W = 1200;
    Attr.H = 300;
  }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == kProbe && probe) {
      probe();
      return 0;
    }
    if (msg == morvane::kClientTablePosition || msg == morvane::kClientNDValue ||
        msg == morvane::kMotorControllerError || msg == morvane::kMotorControllerBack ||
        (msg == WM_COMMAND && lParam == 0)) {
      received.push_back({msg, wParam, lParam});
      return 0;
    }
    return TDecoratedFrame::WindowProc(msg, wParam, lParam);
  }
  std::vector<Received> received;
  // Runs when the message kProbe reaches the frame.
  static constexpr UINT kProbe = WM_APP + 0x300;
  std::function<void()> probe;
};

// Counts the new plots the bar asks for.
class CountingPlot : public testing_kit::FakeM2PlotWindow {
 public:
  void InitPlot() override { ++inits; }
  int inits = 0;
};

inline sim::BenchSettings TwentyMillimetres() {
  sim::BenchSettings settings;
  settings.table.steps_per_mm = 1000;
  settings.table.near_limit_mm = 50;
  settings.table.far_limit_mm = 70;
  settings.bench.table_position_mm = 60;
  return settings;
}

inline void SetRegistry(const char* name, DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Quorveld\\ZevM2", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                           nullptr),
            ERROR_SUCCESS);
  RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

class ToolbarTest : public morvane_test::ConfigTest {
 protected:
  explicit ToolbarTest(sim::BenchSettings settings = TwentyMillimetres(),
                       testing_kit::MotorBench::Clock clock = testing_kit::MotorBench::Clock::kVirtual)
      : bench_(MOTOR1_PROGRAM_DIR, settings, clock), neighbours_(WithHandles()) {
    winlayer::RegisterStringTable(nullptr, morvane::m2_toolbar::kToolbarStrings);
    morvane::m2_toolbar::RegisterGlyphs(nullptr);
    config_ = std::make_unique<morvane_test::TestConfig>(&relay_, nullptr, &status_bar_, exe_path_.c_str(), false);
    config_->SetFrameBuffer(&frames_);
    config_->SetM2PlotWindow(&plot_);
    M2Struct m2 = config_->GetM2();
    m2.StepsMM = 1000;
    m2.ZFix = 20004;
    m2.ZLens = 0;
    m2.ZCam = 0;
    m2.ZStart = 1000;
    m2.ZStop = 4200;
    m2.ZStep = 500;
    m2.FocalLength = 3000;
    m2.M2Mode = 1;
    config_->SetM2(m2);
    testing_kit::PumpWaiting();
  }
  ~ToolbarTest() override {
    DropBar();
    config_->SetM2PlotWindow(nullptr);
  }

  void SetMode(int mode) {
    M2Struct m2 = config_->GetM2();
    m2.M2Mode = mode;
    config_->SetM2(m2);
    testing_kit::PumpWaiting();
  }

  // Docks a new bar at the top of a new frame and shows both; the motors
  // start on the first paint, which the next pump delivers.
  TM2Toolbar& MakeBar() {
    DropBar();
    frame_ = new TestFrame;
    bar_ = new TM2Toolbar(config_.get(), frame_, Horizontal, new TGadgetWindowFont(10));
    frame_->Insert(*bar_, TDecoratedFrame::Top);
    EXPECT_TRUE(frame_->Create());
    frame_->ShowWindow(SW_SHOW);
    relay_.Add(bar_);
    return *bar_;
  }

  void DropBar() {
    if (bar_ == nullptr) return;
    relay_.Remove(bar_);
    delete frame_;
    frame_ = nullptr;
    bar_ = nullptr;
    testing_kit::PumpWaiting();
  }

  // The ids of the bar's gadgets in order, separators as 0.
  std::vector<int> GadgetIds() const {
    std::vector<int> ids;
    for (TGadget* g = bar_->FirstGadget(); g; g = bar_->NextGadget(*g)) ids.push_back(g->GetId());
    return ids;
  }

  bool Enabled(int id) const {
    bar_->EnableTableButtons();
    const TGadget* gadget = bar_->GadgetWithId(id);
    return gadget != nullptr && gadget->GetEnabled();
  }

  std::string FieldText(int id) const {
    TWindow* field = bar_->ChildWithId(id);
    return field != nullptr ? field->GetWindowText() : std::string("(none)");
  }

  sim::MotorController& motor() { return bench_.motor(); }

  // Runs the first paint's start of the motors and waits for the table to
  // have reached where the start sent it.
  void StartMotors() {
    testing_kit::PumpWaiting();
    ASSERT_TRUE(bar_->newMotor);
    AwaitTableStands();
  }

  // Moves the clock until the table stands and the bar has taken the end of
  // the move (the watcher's report comes from its own thread).
  void AwaitTableStands() {
    winlayer::VirtualClock& clock = bench_.time().clock();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (bar_->WaitMove || bar_->WaitHome || motor().Moving(sim::MotorAxis::kX)) {
      ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the table did not stand";
      if (motor().Moving(sim::MotorAxis::kX)) {
        bench_.time().Advance(50);
      } else if (const std::optional<std::uint64_t> next = clock.NextWaitDeadline()) {
        clock.AdvanceTo(*next);
      }
      testing_kit::PumpWaiting();
      std::this_thread::yield();
    }
    testing_kit::PumpWaiting();
  }

  // What the bar sent its main window since the last look.
  std::vector<Received> Reports() {
    testing_kit::PumpWaiting();
    std::vector<Received> taken;
    taken.swap(frame_->received);
    return taken;
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const ui::MessageBoxRequest& box : boxes_.shown()) texts.push_back(box.caption + ": " + box.text);
    return texts;
  }

  testing_kit::MotorBench bench_;
  testing_kit::ScriptedMessageBoxes boxes_;
  testing_kit::RelayClient relay_;
  testing_kit::FakeFrameBuffer frames_;
  CountingPlot plot_;
  std::unique_ptr<morvane_test::TestConfig> config_;
  TestFrame* frame_ = nullptr;
  TM2Toolbar* bar_ = nullptr;

 private:
  morvane::Neighbours WithHandles() {
    morvane::Neighbours neighbours = morvane::InstalledNeighbours();
    neighbours.window_handle = [](TWindow* window) { return window != nullptr ? window->GetHandle() : nullptr; };
    return neighbours;
  }
  morvane::ScopedNeighbours neighbours_;
};

}  // namespace toolbar_test
