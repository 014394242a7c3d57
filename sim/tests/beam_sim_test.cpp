// The program beam-sim: it serves the bench to other processes, ends cleanly
// when told, and refuses bad settings with a clear message.
#include <signal.h>

#include <stdlib.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/win/device_io.h"
#include "platform/win/files.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/module.h"
#include "platform/win/serial_port.h"
#include "platform/win/setupapi.h"
#include "sim/frame_grabber.h"
#include "testing/running_program.h"
#include "testing/temp_dir.h"

namespace {

// Counts by asking for index 0, 1, 2 and so on until the enumeration fails, so the count doubles
// as the next index. DIGCF_PRESENT leaves out devices that are gone, which is why the count can
// fall back to 0 once the server has ended.
int CountFrameGrabbers() {
  HDEVINFO set = SetupDiGetClassDevs(&sim::kFrameGrabberClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  SP_DEVICE_INTERFACE_DATA data{};
  // SetupAPI checks this size, so it must be set before the first enumeration call.
  data.cbSize = sizeof data;
  int count = 0;
  while (SetupDiEnumDeviceInterfaces(set, nullptr, &sim::kFrameGrabberClass, count, &data)) ++count;
  SetupDiDestroyDeviceInfoList(set);
  return count;
}

TEST(BeamSim, ServesTheFrameGrabberUntilItIsToldToStop) {
  testing_kit::RunningProgram server({BEAM_SIM_PROGRAM});
  // Waiting for the line also waits for the device: nothing below may look for it before the
  // server has announced it.
  const std::string line = server.ReadLine();
  ASSERT_EQ(line.rfind("beam-sim: frame grabber at \\\\?\\winlayer#framegrabber#", 0), 0u) << line;
  EXPECT_EQ(CountFrameGrabbers(), 1);
  HANDLE handle = CreateFile("\\\\.\\ZevPCDevice0", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE) << GetLastError();
  std::byte identify[56] = {};
  DWORD returned = 0;
  ASSERT_TRUE(DeviceIoControl(handle, sim::code::kIdentify, identify, 56, identify, 56, &returned, nullptr));
  // A 16-bit version, low byte first: 0x07 at offset 10 and 0x04 at offset 11 give 0x0407.
  EXPECT_EQ(std::to_integer<int>(identify[10]) | std::to_integer<int>(identify[11]) << 8,
            0x0407);  // the shipped settings
  CloseHandle(handle);

  server.Signal(SIGTERM);
  // The exit must be awaited before counting again, since the signal returns at once while the
  // server is still shutting down.
  EXPECT_EQ(server.Wait(), 0);
  EXPECT_EQ(CountFrameGrabbers(), 0);
}

// The motor controller in beam-sim, reached from this process as a program
// would: through the Motor1 library and through its serial port.
TEST(BeamSim, ServesTheMotorControllerThroughMotor1AndASerialPort) {
  testing_kit::RunningProgram server({BEAM_SIM_PROGRAM});
  // The first line announces the frame grabber; the motor controller's is the second.
  server.ReadLine();
  const std::string line = server.ReadLine();
  ASSERT_EQ(line.rfind("beam-sim: motor controller at \\\\?\\winlayer#usbmotor#", 0), 0u) << line;
  EXPECT_NE(line.find(", COM3 /dev/pts/"), std::string::npos) << line;
  EXPECT_NE(line.find(", COM4 /dev/pts/"), std::string::npos) << line;

  ::setenv("WIN_LAYER_PROGRAM_DIR", BEAM_SIM_PROGRAM_DIR, 1);
  // The library is looked up through the variable set just above, so that must come first. It is
  // cleared after the library is freed, to leave later tests in this process unaffected.
  HMODULE motor1 = LoadLibrary("Motor1.dll");
  ASSERT_NE(motor1, nullptr) << GetLastError();
  EXPECT_EQ(winlayer::ProcAs<int (*)(HWND)>(GetProcAddress(motor1, "_Motor1Open"))(nullptr), 1);
  winlayer::ProcAs<void (*)(const char*)>(GetProcAddress(motor1, "_Motor1Write"))("T?");
  char reply[128] = "";
  EXPECT_TRUE(winlayer::ProcAs<bool (*)(char*)>(GetProcAddress(motor1, "_Motor1Read"))(reply));
  EXPECT_STREQ(reply, "9900 Two-axis motor controller");
  winlayer::ProcAs<void (*)()>(GetProcAddress(motor1, "_Motor1Close"))();
  FreeLibrary(motor1);
  ::unsetenv("WIN_LAYER_PROGRAM_DIR");

  HANDLE port = CreateFile("COM3", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(port, INVALID_HANDLE_VALUE) << GetLastError();
  // Only the constant read timeout is set: a read ends when its bytes are complete or after 10 s,
  // so a silent port fails the test instead of hanging it.
  COMMTIMEOUTS timeouts{0, 0, 10000, 0, 0};
  ASSERT_TRUE(SetCommTimeouts(port, &timeouts));
  DWORD lines = 0;
  ASSERT_TRUE(GetCommModemStatus(port, &lines));
  EXPECT_EQ(lines, MS_CTS_ON | MS_DSR_ON);  // powered, standing
  DWORD done = 0;
  // Two command lines in one write, 6 + 4 = 10 bytes, each ended by a carriage return. The first
  // sets the position and the second asks for it; only the question is answered.
  ASSERT_TRUE(WriteFile(port, "A 777\r? P\r", 10, &done, nullptr));
  char answer[12] = "";
  // The expected answer is exactly 11 bytes: "P=", eight digits and the carriage return. Asking
  // for more would wait out the timeout.
  ASSERT_TRUE(ReadFile(port, answer, 11, &done, nullptr));
  EXPECT_EQ(std::string(answer, done), "P=00000777\r");
  CloseHandle(port);

  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(), 0);
}

// A baseline wants the beam blocked: a signal blocks it, another lets it
// through, each told on stdout; the bench still ends when told.
TEST(BeamSim, BlocksTheBeamAndLetsItThroughOnSignals) {
  testing_kit::RunningProgram server({BEAM_SIM_PROGRAM});
  server.ReadLine();
  server.ReadLine();
  server.Signal(SIGUSR1);
  // Each answer is read before the next signal is sent, because two pending signals of the same
  // number merge into one.
  EXPECT_EQ(server.ReadLine(), "beam-sim: beam blocked");
  server.Signal(SIGUSR1);  // still blocked, and opened by one signal
  EXPECT_EQ(server.ReadLine(), "beam-sim: beam blocked");
  server.Signal(SIGUSR2);
  EXPECT_EQ(server.ReadLine(), "beam-sim: beam open");
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(), 0);
}

TEST(BeamSim, RefusesBadSettingsWithAMessageNamingTheKey) {
  testing_kit::TempDir folder;
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // program starts.
  std::ofstream(folder / "bad.ini") << "[Camera]\nFrameRate=fast\n";
  testing_kit::RunningProgram server({BEAM_SIM_PROGRAM, "--settings", (folder / "bad.ini").string()});
  // An empty line here means that stdout ended without any announcement; the message goes to
  // stderr.
  EXPECT_EQ(server.ReadLine(), "");
  EXPECT_EQ(server.Wait(), 2);
  const std::string error = server.ReadError();
  EXPECT_NE(error.find("bad.ini: [Camera] FrameRate: expected a number from 0.1 to 1000, found \"fast\""),
            std::string::npos)
      << error;
  EXPECT_EQ(CountFrameGrabbers(), 0);
}

}  // namespace
