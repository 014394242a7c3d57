/*
 * Checks that saving and restoring reach the places where the process state really lives. The test
 * saves the start state, restores an altered copy, saves again to compare, and reads some live
 * values directly. Last it puts the start state back, so later tests in the process do not inherit
 * the altered one.
 */
#include "morvane/program/process_state.h"

#include <gtest/gtest.h>

#include <memory>

#include "morvane/client/console_link.h"
#include "morvane/caustic/m2_diag.h"
#include "morvane/m2/motor/serial_controller.h"
#include "morvane/m2/motor/usb_controller.h"

namespace {

// Every piece set to a value unlike the program's start.
morvane::ProcessState Changed(morvane::ProcessState state) {
  // The stub ignores its window and answers 7, so ExpectSame can recognise it by calling it.
  state.neighbours.window_handle = [](TWindow*) { return reinterpret_cast<HWND>(7); };
  state.app_settings.DemoInterval = 3;
  state.app_settings.RemoteZMin = -5.0;
  state.shell_values.HOTKEYS = 1;
  state.shell_values.SpinWidth = 17;
  state.dropped_files.emplace_back("a.zev", POINT{1, 2}, true);
  state.outside_client.TrigLiveFrames = true;
  state.diag_on = true;
  state.diag_file = "diag.txt";
  state.serial_motors[1] = MotorInfo{true, 4, INVALID_HANDLE_VALUE};
  state.usb_motor.isInstalled = true;
  state.usb_first_rate = 400;
  state.summing_average = TDblPoint(300.0, 2.0);
  state.calibrate_count = 5;
  // Flipped rather than set, so it differs from the kept value whichever that was.
  state.any_camera = !state.any_camera;
  state.console_tab = 2;
  state.console_window = reinterpret_cast<HWND>(9);
  return state;
}

void ExpectSame(const morvane::ProcessState& got, const morvane::ProcessState& want) {
  EXPECT_EQ(static_cast<bool>(got.neighbours.window_handle), static_cast<bool>(want.neighbours.window_handle));
  // Hooks are compared by their answer for a null window. An empty one must not be called, and the
  // check above has already reported a mismatch.
  if (got.neighbours.window_handle && want.neighbours.window_handle) {
    EXPECT_EQ(got.neighbours.window_handle(nullptr), want.neighbours.window_handle(nullptr));
  }
  EXPECT_EQ(got.app_settings.DemoInterval, want.app_settings.DemoInterval);
  EXPECT_EQ(got.app_settings.RemoteZMin, want.app_settings.RemoteZMin);
  EXPECT_EQ(got.shell_values.HOTKEYS, want.shell_values.HOTKEYS);
  EXPECT_EQ(got.shell_values.SpinWidth, want.shell_values.SpinWidth);
  // Ends only this helper when the sizes differ, so the loop cannot index past the end of want;
  // the test goes on and still restores the kept state.
  ASSERT_EQ(got.dropped_files.size(), want.dropped_files.size());
  for (std::size_t i = 0; i < got.dropped_files.size(); ++i) {
    EXPECT_STREQ(got.dropped_files[i].GetName(), want.dropped_files[i].GetName());
    EXPECT_EQ(got.dropped_files[i].GetPoint().y, want.dropped_files[i].GetPoint().y);
  }
  EXPECT_EQ(got.outside_client.TrigLiveFrames, want.outside_client.TrigLiveFrames);
  EXPECT_EQ(got.vector_level, want.vector_level);
  EXPECT_EQ(got.diag_on, want.diag_on);
  EXPECT_EQ(got.diag_file, want.diag_file);
  EXPECT_EQ(got.serial_motors[1].isInstalled, want.serial_motors[1].isInstalled);
  EXPECT_EQ(got.serial_motors[1].COMPort, want.serial_motors[1].COMPort);
  EXPECT_EQ(got.usb_motor.isInstalled, want.usb_motor.isInstalled);
  EXPECT_EQ(got.usb_first_rate, want.usb_first_rate);
  // The unary plus makes a temporary copy, because EXPECT_EQ takes references and one cannot bind
  // to a packed member.
  EXPECT_EQ(+got.summing_average.x, +want.summing_average.x);  // a packed record
  EXPECT_EQ(got.calibrate_count, want.calibrate_count);
  EXPECT_EQ(got.any_camera, want.any_camera);
  EXPECT_EQ(got.console_tab, want.console_tab);
  EXPECT_EQ(got.console_window, want.console_window);
}

// Each piece is read and written where it lives: what is restored is found
// there, and the state kept at the start comes back whole.
TEST(ProcessState, EveryPieceIsRestoredWhereItLives) {
  const morvane::ProcessState kept = morvane::SaveProcessState();
  const morvane::ProcessState changed = Changed(kept);

  morvane::RestoreProcessState(changed);
  ExpectSame(morvane::SaveProcessState(), changed);
  // A save and a restore that agreed only with each other would pass the comparison above but fail
  // these direct reads.
  EXPECT_EQ(morvane::shell::Values().HOTKEYS, 1);
  // Changed appended one name, so with 0 names kept the container must hold 1.
  EXPECT_EQ(morvane::shell::Files().GetItemsInContainer(), kept.dropped_files.size() + 1);
  EXPECT_TRUE(morvane::OutsideClient().TrigLiveFrames);
  EXPECT_TRUE(morvane::doDiag);
  EXPECT_STREQ(morvane::mDiagName, "diag.txt");
  EXPECT_TRUE(TMotorController0::Motors[1].isInstalled);
  EXPECT_EQ(TMotorController1::FirstRateX, 400);
  EXPECT_EQ(morvane::console::Tab(), 2);
  EXPECT_EQ(morvane::GetDemoInterval(), 3);

  morvane::RestoreProcessState(kept);
  ExpectSame(morvane::SaveProcessState(), kept);
  // Relies on the process having started with no motor in slot 1 and, below, no console window.
  EXPECT_FALSE(TMotorController0::Motors[1].isInstalled);
  EXPECT_EQ(morvane::console::ControlWindow(), nullptr);
}

}  // namespace
