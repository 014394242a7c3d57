#include "morvane/records/app_settings.h"

#include <utility>

namespace morvane {
namespace {

// Written once by the start-up code on the GUI thread, read afterwards (the
// console-frame flag changes on the GUI thread while the program runs).
AppSettings settings;

}  // namespace

const AppSettings& GetAppSettings() { return settings; }
AppSettings SetAppSettings(const AppSettings& replacement) { return std::exchange(settings, replacement); }

std::int32_t GetDemoInterval() { return settings.DemoInterval; }
void SetDemoInterval(std::int32_t value) { settings.DemoInterval = value; }

bool GetHeliVex3() { return settings.HeliVex3; }
void SetHeliVex3(bool on) { settings.HeliVex3 = on; }

std::int32_t GetHeliVex3Serial() { return settings.HeliVex3Serial; }
void SetHeliVex3Serial(std::int32_t serial) { settings.HeliVex3Serial = serial; }

double GetRemoteZMin() { return settings.RemoteZMin; }
void SetRemoteZMin(double z) { settings.RemoteZMin = z; }

bool GetHeliVex3CanSendData() { return settings.HeliVex3CanSendData; }
void SetHeliVex3CanSendData(bool wanted) { settings.HeliVex3CanSendData = wanted; }

std::uint32_t GetM2WindowHandleNumber() { return settings.FM2WindowHandleNumber; }
std::uint32_t GetM2WindowHandle() { return settings.FM2WindowHandle; }
void SetM2Instance(std::uint32_t number, std::uint32_t bit) {
  settings.FM2WindowHandleNumber = number;
  settings.FM2WindowHandle = bit;
}

}  // namespace morvane
