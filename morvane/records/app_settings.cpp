#include "morvane/records/app_settings.h"

namespace morvane {
namespace {

// Written once by the start-up code on the GUI thread, read afterwards.
std::int32_t demo_interval = 0;
bool heli_vex3 = false;
std::int32_t heli_vex3_serial = 0;
double remote_z_min = 0.0;

}  // namespace

std::int32_t GetDemoInterval() { return demo_interval; }
void SetDemoInterval(std::int32_t value) { demo_interval = value; }

bool GetHeliVex3() { return heli_vex3; }
void SetHeliVex3(bool on) { heli_vex3 = on; }

std::int32_t GetHeliVex3Serial() { return heli_vex3_serial; }
void SetHeliVex3Serial(std::int32_t serial) { heli_vex3_serial = serial; }

double GetRemoteZMin() { return remote_z_min; }
void SetRemoteZMin(double z) { remote_z_min = z; }

}  // namespace morvane
