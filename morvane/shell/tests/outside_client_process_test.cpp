// An outside M2 client as another program: m2-client registers with a
// running Morvane, sets M2 values by WM_COPYDATA and reads them back from the
// shared block; a second program that did not register is refused, and short
// or over-long blocks are answered 1 or 2.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "morvane/shell/main_frame.h"
#include "platform/win/windows.h"
#include "testing/file_bytes.h"
#include "testing/message_pump.h"
#include "testing/temp_dir.h"
#include "testing/x_server.h"

namespace {

// Runs m2-client with `args` to its end; its output.
std::string RunClient(const testing_kit::TempDir& logs, const std::string& name, std::vector<std::string> args) {
  args.insert(args.begin(), M2_CLIENT_PROGRAM);
  const auto log = logs / name;
  std::optional<testing_kit::Process> client =
      testing_kit::Process::Spawn(args, testing_kit::Environment(), log.string());
  if (!client) return "not started";
  const std::optional<int> status = client->WaitFor(std::chrono::seconds(60));
  EXPECT_EQ(status, 0) << testing_kit::ReadBytes(log);
  return testing_kit::ReadBytes(log);
}

TEST(OutsideClientProcess, TheRegisteredClientSetsTheRunAndOthersAreRefused) {
  testing_kit::TempDir logs("outside");
  std::optional<testing_kit::Process> morvane =
      testing_kit::Process::Spawn({MORVANE_PROGRAM}, testing_kit::HeadlessEnvironment(), (logs / "morvane").string());
  ASSERT_TRUE(morvane);
  HWND frame = nullptr;
  for (int i = 0; i < 1200 && !frame; ++i) {
    testing_kit::PumpUntil([&] { return (frame = FindWindow(kFrameClassName, nullptr)) && IsWindowVisible(frame); },
                           50);
  }
  ASSERT_TRUE(frame && morvane->Running()) << testing_kit::ReadBytes(logs / "morvane");

  // 1.0 mm at the default 50 steps/mm is 50 steps; texts of 31 characters fit.
  std::string out = RunClient(logs, "client1", {"1539=1.0", "1543=632.8", "1544=first", "read"});
  EXPECT_NE(out.find("register 0"), std::string::npos) << out;
  EXPECT_NE(out.find("copy 1539 0"), std::string::npos) << out;
  EXPECT_NE(out.find("copy 1543 0"), std::string::npos) << out;
  EXPECT_NE(out.find("read ZStep 50 WaveLength 632.8 Comment first"), std::string::npos) << out;

  // Short, unterminated and out-of-range blocks.
  out = RunClient(logs, "client2", {"1539#5", "1544#40", "1552=1", "1530#300", "1554=9", "read"});
  EXPECT_NE(out.find("copy 1539 1"), std::string::npos) << out;
  EXPECT_NE(out.find("copy 1544 2"), std::string::npos) << out;
  EXPECT_NE(out.find("copy 1552 1"), std::string::npos) << out;
  EXPECT_NE(out.find("copy 1530 2"), std::string::npos) << out;
  EXPECT_NE(out.find("copy 1554 1"), std::string::npos) << out;
  EXPECT_NE(out.find("read ZStep 50 WaveLength 632.8 Comment first"), std::string::npos) << out;

  // A program that did not register changes nothing and hears nothing.
  out = RunClient(logs, "intruder", {"--no-register", "1539=2.0", "1544=intruder"});
  EXPECT_NE(out.find("copy 1539 none"), std::string::npos) << out;
  out = RunClient(logs, "client3", {"read", "running", "unregister", "running"});
  EXPECT_NE(out.find("read ZStep 50 WaveLength 632.8 Comment first"), std::string::npos) << out;
  EXPECT_NE(out.find("running 0\nunregister 0\nrunning -1\n"), std::string::npos) << out;

  PostMessage(frame, WM_CLOSE, 0, 0);
  const std::optional<int> status = morvane->WaitFor(std::chrono::seconds(60));
  EXPECT_EQ(status, 0) << testing_kit::ReadBytes(logs / "morvane");
}

}  // namespace
