// Process-wide start-up settings of Morvane. The application's start-up code
// sets them once, before the configuration object is built; everything else
// only reads them.
//
//   DemoInterval: the DWORD registry value "Demo" of the program's key, 0 when
//                 missing. Non-zero selects the simulated board and synthetic
//                 frames; callers also test it for == 1 and for % 100 != 2.
//   HeliVex3:     the program runs as the companion of the outside camera
//                 console (started with the companion switch); no frame-grabber
//                 driver is opened then.
//   HeliVex3Serial: the console camera's serial number from the command line.
//   RemoteZMin:   the lower table limit (motor steps) that the last remote
//                 command set with the M2 settings, 0 at start; the manual
//                 run's position dialog bounds its input with it.
//   HeliVex3CanSendData: in camera-companion mode, the next console frame is
//                 wanted: the capture object sets it when it starts a run or
//                 hands a buffer back, the MDI client copies one frame while
//                 it is set and clears it. Changes while the program runs
//                 (GUI thread only).
//   FM2WindowHandleNumber, FM2WindowHandle: the process's number in the
//                 shared instance table "M2Handle" (1..31; 32 when the table
//                 was full, 0 without one) and its bit there; set once by the
//                 MDI client's initialisation.
#pragma once

#include <cstdint>

namespace morvane {

// All of them at once (tests keep and restore them whole).
struct AppSettings {
  std::int32_t DemoInterval = 0;
  bool HeliVex3 = false;
  std::int32_t HeliVex3Serial = 0;
  double RemoteZMin = 0.0;
  bool HeliVex3CanSendData = false;
  std::uint32_t FM2WindowHandleNumber = 0;
  std::uint32_t FM2WindowHandle = 0;
};
const AppSettings& GetAppSettings();
// Returns the settings they replace.
AppSettings SetAppSettings(const AppSettings& settings);

std::int32_t GetDemoInterval();
void SetDemoInterval(std::int32_t value);

bool GetHeliVex3();
void SetHeliVex3(bool on);

std::int32_t GetHeliVex3Serial();
void SetHeliVex3Serial(std::int32_t serial);

double GetRemoteZMin();
void SetRemoteZMin(double z);

bool GetHeliVex3CanSendData();
void SetHeliVex3CanSendData(bool wanted);

std::uint32_t GetM2WindowHandleNumber();
std::uint32_t GetM2WindowHandle();
void SetM2Instance(std::uint32_t number, std::uint32_t bit);

}  // namespace morvane
