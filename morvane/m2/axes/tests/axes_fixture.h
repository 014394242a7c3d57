// The world of a motor-axis test: the motor-controller test's bench, control
// bar window and scripted boxes (motor_fixture.h), and the helpers the table
// and wheel tests share: the registry's tuning values, what the USB form of
// the controller received, and a timer that presses Cancel in the
// please-wait dialog part-way through a wait (by setting the flag its Cancel
// button sets).
#pragma once

#include <string>
#include <vector>

#include "morvane/m2/axes/motor_base.h"
#include "morvane/m2/motor/tests/motor_fixture.h"
#include "platform/win/timer.h"

namespace axes_test {

class AxesTest : public motor_test::MotorTest {
 protected:
  explicit AxesTest(sim::BenchSettings settings = {},
                    testing_kit::MotorBench::Clock clock = testing_kit::MotorBench::Clock::kVirtual)
      : MotorTest(settings, clock) {}

  static void SetTuning(const char* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Quorveld\\ZevM2", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
  }

  // The USB form's commands since the last look, without the questions
  // ("FX?", "T?") that the controller object asks on its own.
  std::vector<std::string> Commands() {
    std::vector<std::string> commands;
    for (std::string& text : motor().TakeReceivedText(sim::MotorFront::kUsb)) {
      if (text.find('?') == std::string::npos) commands.push_back(std::move(text));
    }
    return commands;
  }

  // Presses Cancel `after_ms` from now, while the motor waits: the please-wait
  // dialog's Cancel sets the motor's flag.
  void CancelAfter(TMotor& motor, UINT after_ms) {
    cancel_motor_ = &motor;
    SetTimer(nullptr, 0, after_ms, &CancelTimer);
  }

  std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const ui::MessageBoxRequest& box : boxes_.shown()) texts.push_back(box.caption + ": " + box.text);
    return texts;
  }

 private:
  static void CancelTimer(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    cancel_motor_->MessageDialogThreadParam.CancelFlag.store(true);
  }
  static inline TMotor* cancel_motor_ = nullptr;
};

}  // namespace axes_test
