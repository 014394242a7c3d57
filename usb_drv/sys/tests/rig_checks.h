// Checks the driver's tests share: a clean unload, and the driver's debug print.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/wdm/debug_output.h"
#include "platform/wdm/verifier.h"
#include "usb_drv/sys/tests/kernova_rig.h"

namespace kernova_testing {

// Unloads the driver: no pool block may be left and no fault reported.
inline void ExpectCleanShutdown(Rig& rig) {
  EXPECT_EQ(rig.Shutdown(), 0u) << "pool blocks left at unload";
  EXPECT_THAT(wdm::DriverFaults(), ::testing::IsEmpty());
}

// Whether the driver printed this line.
inline bool Printed(const std::string& line) {
  const std::vector<std::string> lines = wdm::DebugLines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace kernova_testing
