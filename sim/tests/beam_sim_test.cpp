// The program beam-sim: it serves the bench to other processes, ends cleanly
// when told, and refuses bad settings with a clear message.
#include <signal.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/win/device_io.h"
#include "platform/win/files.h"
#include "platform/win/last_error.h"
#include "platform/win/setupapi.h"
#include "sim/frame_grabber.h"
#include "testing/running_program.h"
#include "testing/temp_dir.h"

namespace {

int CountFrameGrabbers() {
  HDEVINFO set = SetupDiGetClassDevs(&sim::kFrameGrabberClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof data;
  int count = 0;
  while (SetupDiEnumDeviceInterfaces(set, nullptr, &sim::kFrameGrabberClass, count, &data)) ++count;
  SetupDiDestroyDeviceInfoList(set);
  return count;
}

TEST(BeamSim, ServesTheFrameGrabberUntilItIsToldToStop) {
  testing_kit::RunningProgram server({BEAM_SIM_PROGRAM});
  const std::string line = server.ReadLine();
  ASSERT_EQ(line.rfind("beam-sim: frame grabber at \\\\?\\winlayer#framegrabber#", 0), 0u) << line;
  EXPECT_EQ(CountFrameGrabbers(), 1);
  HANDLE handle = CreateFile("\\\\.\\ZevPCDevice0", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE) << GetLastError();
  std::byte identify[56] = {};
  DWORD returned = 0;
  ASSERT_TRUE(DeviceIoControl(handle, sim::code::kIdentify, identify, 56, identify, 56, &returned, nullptr));
  EXPECT_EQ(std::to_integer<int>(identify[10]) | std::to_integer<int>(identify[11]) << 8,
            0x0407);  // the shipped settings
  CloseHandle(handle);

  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(), 0);
  EXPECT_EQ(CountFrameGrabbers(), 0);
}

TEST(BeamSim, RefusesBadSettingsWithAMessageNamingTheKey) {
  testing_kit::TempDir folder;
  std::ofstream(folder / "bad.ini") << "[Camera]\nFrameRate=fast\n";
  testing_kit::RunningProgram server({BEAM_SIM_PROGRAM, "--settings", (folder / "bad.ini").string()});
  EXPECT_EQ(server.ReadLine(), "");
  EXPECT_EQ(server.Wait(), 2);
  const std::string error = server.ReadError();
  EXPECT_NE(error.find("bad.ini: [Camera] FrameRate: expected a number from 0.1 to 1000, found \"fast\""),
            std::string::npos)
      << error;
  EXPECT_EQ(CountFrameGrabbers(), 0);
}

}  // namespace
