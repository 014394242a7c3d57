#include "morvane/records/app_settings.h"

#include <utility>

namespace morvane {
namespace {

// Written once by the start-up code on the GUI thread, read afterwards.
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

}  // namespace morvane
