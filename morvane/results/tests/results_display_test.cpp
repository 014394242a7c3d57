// The results window, status bar and progress window on a real X server,
// beside a stand-in beam window on a frame of the simulated bench: the
// program runs under an Xvfb of the test's own and keeps its pictures in
// <build>/screenshots/results to be looked at.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "testing/file_bytes.h"
#include "testing/temp_dir.h"
#include "testing/x_server.h"

namespace {

bool PngSize(const std::filesystem::path& path, std::uint32_t& width, std::uint32_t& height) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[24];
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
  const auto be = [&](int at) {
    return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) | (std::uint32_t{head[at + 2]} << 8) |
           head[at + 3];
  };
  width = be(16);
  height = be(20);
  return head[1] == 'P' && head[2] == 'N' && head[3] == 'G';
}

TEST(Display, ResultsAndStatusBarBesideABeamWindowArePhotographed) {
  if (!testing_kit::HaveXvfb()) {
    if (testing_kit::UnderCi()) FAIL() << "no Xvfb under CI";
    GTEST_SKIP() << "no Xvfb";
  }
  std::optional<testing_kit::XServer> x = testing_kit::StartXvfb();
  if (!x) {
    if (testing_kit::UnderCi()) FAIL() << "Xvfb did not start under CI";
    GTEST_SKIP() << "Xvfb did not start";
  }
  const std::filesystem::path out = RESULTS_SCREENSHOTS;
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  testing_kit::TempDir logs("results-display");
  std::optional<testing_kit::Process> program = testing_kit::Process::Spawn(
      {RESULTS_DISPLAY, "--out", out.string()}, testing_kit::DisplayEnvironment(*x, RESULTS_LSAN_SUPPRESSIONS),
      (logs / "log").string());
  ASSERT_TRUE(program);
  const std::optional<int> status = program->WaitFor(std::chrono::seconds(120));
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_EQ(*status, 0) << testing_kit::ReadBytes(logs / "log");
  EXPECT_EQ(testing_kit::ReadBytes(out / "ready"), "sdl\n") << testing_kit::ReadBytes(logs / "log");
  std::uint32_t w = 0, h = 0;
  ASSERT_TRUE(PngSize(out / "shell.png", w, h));
  EXPECT_EQ(w, 1180u);
  EXPECT_EQ(h, 600u);
  ASSERT_TRUE(PngSize(out / "progress.png", w, h));
  EXPECT_GT(w, 200u);
  EXPECT_GT(h, 60u);
}

}  // namespace
