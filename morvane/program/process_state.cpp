/*
 * Copies the program's global state into a ProcessState value and writes such a value back over
 * the globals. SaveProcessState only reads; RestoreProcessState overwrites the same settings,
 * range tables, dropped files, motors and links, and also drops the frame record caches, which the
 * saved value does not hold. A global added to one function needs its counterpart in the other, or
 * it keeps its changed value after a restore.
 */
#include "morvane/program/process_state.h"

#include <cstdio>
#include <memory>

#include "morvane/camera_dialogs/camera_dialog.h"
#include "morvane/client/console_link.h"
#include "morvane/frame_store/frame.h"
#include "morvane/caustic/m2_diag.h"
#include "morvane/m2/motor/serial_controller.h"
#include "morvane/m2/motor/usb_controller.h"
#include "morvane/m2/runs/run_mode.h"

namespace morvane {

ProcessState SaveProcessState() {
  ProcessState state;
  state.neighbours = InstalledNeighbours();
  state.app_settings = GetAppSettings();
  // Filled by position but read back by name in RestoreProcessState, so this order must follow the
  // fields of RangeTables.
  state.ranges = RangeTables{ApertureRange, CameraRange,   CameraSpecialRange, CaptureRange,  ComputationsRange,
                             DisplayRange,  ExportRange,   FROGRange,          LoadSaveRange, LoggingRange,
                             M2Range,       PassFailRange, PrintRange};
  state.shell_values = shell::Values();
  const TIBagAsVector<TFileDroplet>& files = shell::Files();
  // Copies the droplets themselves, not the pointers, so the saved list survives the Flush during
  // a restore.
  for (unsigned i = 0; i < files.GetItemsInContainer(); ++i) state.dropped_files.push_back(*files[i]);
  state.outside_client = OutsideClient();
  state.vector_level = CurrentVectorLevel();
  state.diag_on = doDiag;
  state.diag_file = mDiagName;
  state.serial_motors[0] = TMotorController0::Motors[0];
  state.serial_motors[1] = TMotorController0::Motors[1];
  state.usb_motor = TMotorController1::Motor;
  state.usb_first_rate = TMotorController1::FirstRateX;
  state.summing_average = TMode::SummingAverage;
  state.calibrate_count = TMode::CalibrateCount;
  state.any_camera = CameraDialog::AnyCamera;
  state.console_tab = console::Tab();
  state.console_window = console::ControlWindow();
  return state;
}

void RestoreProcessState(const ProcessState& state) {
  const RangeTables& ranges = state.ranges;
  ApertureRange = ranges.aperture;
  CameraRange = ranges.camera;
  CameraSpecialRange = ranges.camera_special;
  CaptureRange = ranges.capture;
  ComputationsRange = ranges.computations;
  DisplayRange = ranges.display;
  ExportRange = ranges.exported;
  FROGRange = ranges.frog;
  LoadSaveRange = ranges.load_save;
  LoggingRange = ranges.logging;
  M2Range = ranges.m2;
  PassFailRange = ranges.pass_fail;
  PrintRange = ranges.print;
  SetAppSettings(state.app_settings);
  shell::Values() = state.shell_values;
  TIBagAsVector<TFileDroplet>& files = shell::Files();
  // Emptied first; otherwise the saved files would be added behind the present ones.
  files.Flush();
  // The bag takes raw pointers, so each file gets a fresh heap copy whose ownership release()
  // gives up. The saved state stays intact and can be restored again.
  for (const TFileDroplet& file : state.dropped_files) files.Add(std::make_unique<TFileDroplet>(file).release());
  OutsideClient() = state.outside_client;
  SetVectorLevel(state.vector_level);
  doDiag = state.diag_on;
  // mDiagName is a fixed array: a longer name is cut to fit and still ends in a null.
  std::snprintf(mDiagName, sizeof mDiagName, "%s", state.diag_file.c_str());
  TMotorController0::Motors[0] = state.serial_motors[0];
  TMotorController0::Motors[1] = state.serial_motors[1];
  TMotorController1::Motor = state.usb_motor;
  TMotorController1::FirstRateX = state.usb_first_rate;
  TMode::SummingAverage = state.summing_average;
  TMode::CalibrateCount = state.calibrate_count;
  CameraDialog::AnyCamera = state.any_camera;
  console::RestoreLink(state.console_tab, state.console_window);
  // Records cached since the save may not match the restored state, so both pixel types start
  // afresh.
  TFrame<short>::ForgetRecordCache();
  TFrame<int>::ForgetRecordCache();
  InstallNeighbours(state.neighbours);
}

}  // namespace morvane
