// The world of a motor-controller test: the bench with its controller in this
// process (on a virtual clock unless the test's peers are real), the Motor1
// library within reach, scripted message boxes, and a window standing for the
// M² control bar that keeps the motor messages it receives (the ends of moves,
// kReturnMessage, and the library's kMotorSearching, kMotorControllerError and kMotorControllerBack), known to the
// program's neighbours by a window object of its own.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/config/neighbours.h"
#include "morvane/m2/motor/motor_controller.h"
#include "morvane/m2/motor/motor_waits.h"
#include "morvane/m2/motor/serial_controller.h"
#include "morvane/m2/motor/usb_controller.h"
#include "morvane/records/messages.h"
#include "platform/win/kernel/registry.h"
#include "testing/message_pump.h"
#include "testing/motor_bench.h"
#include "testing/scripted_message_boxes.h"
#include "testing/test_window.h"

namespace motor_test {

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Received&) const = default;
};

inline void PrintTo(const Received& r, std::ostream* out) {
  *out << "{0x" << std::hex << r.message << std::dec << ", " << r.wParam << ", " << r.lParam << "}";
}

class MotorTest : public ::testing::Test {
 protected:
  explicit MotorTest(sim::BenchSettings settings = {},
                     testing_kit::MotorBench::Clock clock = testing_kit::MotorBench::Clock::kVirtual)
      : bench_(MOTOR1_PROGRAM_DIR, settings, clock),
        bar_window_([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
          if (message == morvane::kMotorSearching) searched_.push_back(reinterpret_cast<const char*>(lParam));
          if (message == morvane::m2::kReturnMessage || message == morvane::kMotorSearching ||
              message == morvane::kMotorControllerError || message == morvane::kMotorControllerBack) {
            received_.push_back({message, wParam, message == morvane::kMotorSearching ? 0 : lParam});
            return 0;
          }
          return std::nullopt;
        }),
        neighbours_(Neighbours(this)) {
    // Class-wide state of the controllers, as a fresh run has it.
    TMotorController0::UninstallPorts();
    TMotorController1::Motor = MotorInfo{};
    TMotorController1::FirstRateX = 0;
  }

  // The object that stands for the control bar.
  TWindow* bar() { return reinterpret_cast<TWindow*>(&bar_token_); }
  HWND bar_hwnd() const { return bar_window_.hwnd(); }
  sim::MotorController& motor() { return bench_.motor(); }

  // Chooses the serial controllers (or the Motor1 library) in the registry.
  static void ChooseController(DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Quorveld\\ZevM2", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, "MotorController", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
  }

  // The ends of moves the bar has received.
  int MoveEnds() {
    testing_kit::PumpWaiting();
    int ends = 0;
    for (const Received& r : received_) ends += r == Received{morvane::m2::kReturnMessage, morvane::m2::kMoveEnded, 0};
    return ends;
  }

  // Waits, without moving the clock, until `done` holds: for what another
  // thread of this process does in answer to what the test did (a watcher
  // posting, a serial peer reading). Real time, bounded.
  template <class Done>
  static bool Await(Done done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      testing_kit::PumpWaiting();
      std::this_thread::yield();
    }
    return true;
  }

  testing_kit::MotorBench bench_;
  testing_kit::ScriptedMessageBoxes boxes_;
  win_test::TestWindow bar_window_;
  std::vector<std::string> searched_;
  std::vector<Received> received_;

 private:
  static morvane::Neighbours Neighbours(MotorTest* self) {
    morvane::Neighbours neighbours = morvane::InstalledNeighbours();
    neighbours.window_handle = [self](TWindow* window) {
      return window == self->bar() ? self->bar_window_.hwnd() : nullptr;
    };
    return neighbours;
  }

  int bar_token_ = 0;
  morvane::ScopedNeighbours neighbours_;
};

}  // namespace motor_test
