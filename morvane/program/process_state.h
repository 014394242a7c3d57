// Every piece of Morvane's process-wide state in one list: where it lives and
// who sets it. Most of it is the program's own design (class-wide members,
// the start-up settings, the installed makers); tests keep all of it when
// they start and put it back when they end.
//
//   morvane::ProcessState kept = morvane::SaveProcessState();
//   ...                                  // change any of it
//   morvane::RestoreProcessState(kept);
//
// Kept and put back (piece: where it lives; who sets it):
//   neighbours       config/neighbours.cpp: the makers and hooks; the program at start, tests
//   app_settings     records/app_settings.cpp: demo, companion, remote table limit, instance
//                    number; the shell at start, the MDI client, the capture object
//   ranges           records/ranges_*.cpp: the thirteen value-range tables; the configuration
//                    object as settings change
//   shell_values     shell/shell_values.cpp: registered message number, hot keys, field sizes;
//                    the application object at start
//   dropped_files    shell/shell_values.cpp: "FileDrop" names that wait for the start's end
//   outside_client   records/outside_client.cpp: the outside M2 client's registration; the
//                    main frame
//   vector_level     lib/vector_level.cpp: the kernels' instruction set; tests, benchmarks
//   diag_on, diag_file  m2/m2_diag.cpp: the M2 diagnostic log; the run base
//   serial_motors, usb_motor, usb_first_rate  m2/motor: the motor controllers' class-wide
//                    slots and the last start rate sent; the controller choice and controllers
//   summing_average, calibrate_count  m2/runs/run_mode.cpp: the run modes' shared calibration
//   any_camera       camera_dialogs/camera_dialog.cpp: registry "AnyCamera" as last read; the
//                    camera dialog
//   console_tab, console_window  client/console_link.cpp: the console companion's link;
//                    the MDI client in companion mode
// Forgotten when put back (a cache, rebuilt on the next load):
//   the frames' record cache (frame_store/frame.h: TFrame<T>::LastFileName and the rest)
// Left as they are:
//   the MDI client's instance-table claim (client/mdi_client.cpp): held for the process's
//     life so the claimed record stays
//   the running application object (shell/application.cpp): set and cleared by its lifetime
//   the profile pen (overlays/line_drawing.cpp): scratch of one drawing call
//   what is registered once and only read after: dialog templates, string tables, menus,
//     icons, glyph and cursor pictures, colour tables, the Motor1 library binding
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "morvane/config/neighbours.h"
#include "morvane/lib/dblgeom.h"
#include "morvane/lib/vector_level.h"
#include "morvane/m2/motor/motor_controller.h"
#include "morvane/records/app_settings.h"
#include "morvane/records/outside_client.h"
#include "morvane/records/ranges.h"
#include "morvane/shell/shell_values.h"
#include "platform/owl/file_droplet.h"

namespace morvane {

// Every value-range table, as one value.
struct RangeTables {
  ApertureStructRange aperture;
  CameraStructRange camera;
  CameraSpecialStructRange camera_special;
  CaptureStructRange capture;
  ComputationsStructRange computations;
  DisplayStructRange display;
  ExportStructRange exported;
  FROGStructRange frog;
  LoadSaveStructRange load_save;
  LoggingStructRange logging;
  M2StructRange m2;
  PassFailStructRange pass_fail;
  PrintStructRange print;
};

struct ProcessState {
  Neighbours neighbours;
  AppSettings app_settings;
  RangeTables ranges;
  shell::ShellValues shell_values;
  std::vector<TFileDroplet> dropped_files;
  OutsideClientState outside_client;
  VectorLevel vector_level = VectorLevel::kBaseline;
  bool diag_on = false;
  std::string diag_file;
  MotorInfo serial_motors[2];
  MotorInfo usb_motor;
  int usb_first_rate = 0;
  TDblPoint summing_average;
  std::int32_t calibrate_count = 0;
  bool any_camera = false;
  int console_tab = -1;
  HWND console_window = nullptr;
};

ProcessState SaveProcessState();
void RestoreProcessState(const ProcessState& state);

}  // namespace morvane
