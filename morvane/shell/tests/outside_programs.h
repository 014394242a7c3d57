// Morvane and its outside client m2-client, each run as a program of its own
// by the outside client's tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "morvane/shell/main_frame.h"
#include "platform/win/windows.h"
#include "testing/file_bytes.h"
#include "testing/message_pump.h"
#include "testing/temp_dir.h"
#include "testing/x_server.h"

namespace shell_test {

// Morvane started without a display, its output in `log`; none when it did not start.
inline std::optional<testing_kit::Process> StartMorvane(const std::filesystem::path& log) {
  return testing_kit::Process::Spawn({MORVANE_PROGRAM}, testing_kit::HeadlessEnvironment(), log.string());
}

// Morvane's main frame once it is made and shown, five minutes at most (far
// above a loaded machine's start); null when none came.
inline HWND AwaitMainFrame() {
  HWND frame = nullptr;
  testing_kit::PollUntil([&] { return (frame = FindWindow(kFrameClassName, nullptr)) && IsWindowVisible(frame); },
                         300000);
  return frame && IsWindowVisible(frame) ? frame : nullptr;
}

// Closes the main frame `frame`; the program ends with 0 within five minutes
// (else a failure that shows `log`).
inline void CloseMorvane(testing_kit::Process& morvane, HWND frame, const std::filesystem::path& log) {
  PostMessage(frame, WM_CLOSE, 0, 0);
  const std::optional<int> status = morvane.WaitFor(std::chrono::minutes(5));
  EXPECT_EQ(status, 0) << testing_kit::ReadBytes(log);
}

// m2-client with `args`, its output in `logs`/`name`, ended within `bound`
// (a failure when it did not end with 0); what it wrote.
inline std::string RunClient(const testing_kit::TempDir& logs, const std::string& name, std::vector<std::string> args,
                             std::chrono::seconds bound = std::chrono::seconds(60)) {
  args.insert(args.begin(), M2_CLIENT_PROGRAM);
  const auto log = logs / name;
  std::optional<testing_kit::Process> client =
      testing_kit::Process::Spawn(args, testing_kit::Environment(), log.string());
  if (!client) return "not started";
  const std::optional<int> status = client->WaitFor(bound);
  EXPECT_EQ(status, 0) << testing_kit::ReadBytes(log);
  return testing_kit::ReadBytes(log);
}

}  // namespace shell_test
