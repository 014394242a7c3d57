// libmotor1.so against beam-sim in a second process: a bench killed under an
// open link is told as lost, and a bench started anew (whose controller comes
// back under a new interface path) is found again and told as back.
#include <signal.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/kernel/clock.h"
#include "platform/win/module.h"
#include "testing/message_pump.h"
#include "testing/running_program.h"
#include "testing/test_window.h"

namespace {

std::unique_ptr<testing_kit::RunningProgram> StartBench() {
  auto bench = std::make_unique<testing_kit::RunningProgram>(std::vector<std::string>{BEAM_SIM_PROGRAM});
  EXPECT_EQ(bench->ReadLine().rfind("beam-sim: frame grabber at ", 0), 0u);
  return bench;
}

TEST(Motor1BenchRestart, FindsTheControllerOfABenchStartedAnew) {
  // Another process's controller keeps its own time: real time here.
  winlayer::RealClock real_clock;
  winlayer::ScopedClock real_time(real_clock);
  ::setenv("WIN_LAYER_PROGRAM_DIR", MOTOR1_PROGRAM_DIR, 1);
  std::vector<UINT> received;
  win_test::TestWindow window([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != 0x404 && message != 0x405) return std::nullopt;
    received.push_back(message);
    return 0;
  });
  auto bench = StartBench();
  HMODULE module = LoadLibrary("Motor1.dll");
  ASSERT_NE(module, nullptr) << GetLastError();
  const auto get = [module](const char* name) { return GetProcAddress(module, name); };
  const auto open = winlayer::ProcAs<int (*)(HWND)>(get("_Motor1Open"));
  const auto write = winlayer::ProcAs<void (*)(const char*)>(get("_Motor1Write"));
  const auto read_x = winlayer::ProcAs<bool (*)(char*)>(get("_Motor1ReadX"));
  const auto close = winlayer::ProcAs<void (*)()>(get("_Motor1Close"));
  ASSERT_EQ(open(window), 1);

  bench->Signal(SIGKILL);
  bench->Wait();
  EXPECT_TRUE(testing_kit::PumpUntil([&] { return !received.empty(); }, 10000));
  EXPECT_EQ(received, std::vector<UINT>{0x404});

  bench = StartBench();
  EXPECT_TRUE(testing_kit::PumpUntil([&] { return received.size() >= 2; }, 10000));
  EXPECT_EQ(received, (std::vector<UINT>{0x404, 0x405}));
  write("FX?");
  char reply[128] = "";
  EXPECT_TRUE(testing_kit::PumpUntil([&] { return read_x(reply); }, 10000));
  EXPECT_EQ(std::string(reply).rfind("0009 X First rate:", 0), 0u) << reply;

  close();
  FreeLibrary(module);
  ::unsetenv("WIN_LAYER_PROGRAM_DIR");
}

}  // namespace
