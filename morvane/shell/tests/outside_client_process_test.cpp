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
#include "morvane/shell/tests/outside_programs.h"
#include "platform/win/windows.h"
#include "testing/file_bytes.h"
#include "testing/message_pump.h"
#include "testing/temp_dir.h"
#include "testing/x_server.h"

namespace {

TEST(OutsideClientProcess, TheRegisteredClientSetsTheRunAndOthersAreRefused) {
  testing_kit::TempDir logs("outside");
  std::optional<testing_kit::Process> morvane = shell_test::StartMorvane(logs / "morvane");
  ASSERT_TRUE(morvane);
  const HWND frame = shell_test::AwaitMainFrame();
  ASSERT_TRUE(frame && morvane->Running()) << testing_kit::ReadBytes(logs / "morvane");

  // 1.0 mm at the default 50 steps/mm is 50 steps; texts of 31 characters fit.
  std::string out = shell_test::RunClient(logs, "client1", {"1539=1.0", "1543=632.8", "1544=first", "read"});
  EXPECT_NE(out.find("register 0"), std::string::npos) << out;
  EXPECT_NE(out.find("copy 1539 0"), std::string::npos) << out;
  EXPECT_NE(out.find("copy 1543 0"), std::string::npos) << out;
  EXPECT_NE(out.find("read ZStep 50 WaveLength 632.8 Comment first"), std::string::npos) << out;

  // Short, unterminated and out-of-range blocks.
  out = shell_test::RunClient(logs, "client2", {"1539#5", "1544#40", "1552=1", "1530#300", "1554=9", "read"});
  EXPECT_NE(out.find("copy 1539 1"), std::string::npos) << out;
  EXPECT_NE(out.find("copy 1544 2"), std::string::npos) << out;
  EXPECT_NE(out.find("copy 1552 1"), std::string::npos) << out;
  EXPECT_NE(out.find("copy 1530 2"), std::string::npos) << out;
  EXPECT_NE(out.find("copy 1554 1"), std::string::npos) << out;
  EXPECT_NE(out.find("read ZStep 50 WaveLength 632.8 Comment first"), std::string::npos) << out;

  // A program that did not register changes nothing and hears nothing.
  out = shell_test::RunClient(logs, "intruder", {"--no-register", "1539=2.0", "1544=intruder"});
  EXPECT_NE(out.find("copy 1539 none"), std::string::npos) << out;
  out = shell_test::RunClient(logs, "client3", {"read", "running", "unregister", "running"});
  EXPECT_NE(out.find("read ZStep 50 WaveLength 632.8 Comment first"), std::string::npos) << out;
  EXPECT_NE(out.find("running 0\nunregister 0\nrunning -1\n"), std::string::npos) << out;

  shell_test::CloseMorvane(*morvane, frame, logs / "morvane");
}

// Asked for its usage, the client names its steps and registers with nothing.
TEST(OutsideClientProcess, HelpPrintsTheUsage) {
  testing_kit::TempDir logs("outside-help");
  const std::string out = shell_test::RunClient(logs, "help", {"--help"});
  EXPECT_EQ(out.rfind("Usage: m2-client [--no-register] STEP...\n", 0), 0u) << out;
  for (const char* step :
       {"KIND=VALUE", "read", "unregister", "running", "start", "baseline", "await-run", "results"}) {
    EXPECT_NE(out.find(std::string("\n  ") + step + " "), std::string::npos) << step << "\n" << out;
  }
  EXPECT_EQ(out.find("register 1"), std::string::npos) << out;
}

}  // namespace
