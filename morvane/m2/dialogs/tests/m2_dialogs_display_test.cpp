// The M2 dialogs on a real X server: the program runs under an Xvfb of the
// test's own and keeps its pictures in <build>/screenshots/m2_dialogs to be
// looked at.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "testing/file_bytes.h"
#include "testing/temp_dir.h"
#include "testing/x_server.h"

namespace {

TEST(Display, TheM2DialogsArePhotographed) {
  if (!testing_kit::HaveXvfb()) {
    if (testing_kit::UnderCi()) FAIL() << "no Xvfb under CI";
    GTEST_SKIP() << "no Xvfb";
  }
  std::optional<testing_kit::XServer> x = testing_kit::StartXvfb();
  if (!x) {
    if (testing_kit::UnderCi()) FAIL() << "Xvfb did not start under CI";
    GTEST_SKIP() << "Xvfb did not start";
  }
  const std::filesystem::path out = M2_DIALOGS_SCREENSHOTS;
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  testing_kit::TempDir logs("m2-dialogs-display");
  std::optional<testing_kit::Process> program = testing_kit::Process::Spawn(
      {M2_DIALOGS_DISPLAY, "--out", out.string()}, testing_kit::DisplayEnvironment(*x, M2_DIALOGS_LSAN_SUPPRESSIONS),
      (logs / "log").string());
  ASSERT_TRUE(program);
  const std::optional<int> status = program->WaitFor(std::chrono::seconds(120));
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_EQ(*status, 0) << testing_kit::ReadBytes(logs / "log");
  EXPECT_EQ(testing_kit::ReadBytes(out / "ready"), "sdl\n") << testing_kit::ReadBytes(logs / "log");
  for (const char* picture : {"m2_setup.png", "m2_advanced.png", "run_choice.png", "run_choice_continue.png"}) {
    SCOPED_TRACE(picture);
    EXPECT_GT(std::filesystem::file_size(out / picture), 100u);
  }
}

}  // namespace
