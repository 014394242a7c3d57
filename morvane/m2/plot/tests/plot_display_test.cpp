// The M2 plot of a run on the simulated bench on a real X server: the program
// runs under an Xvfb of the test's own and keeps its picture in
// <build>/screenshots/m2_plot to be looked at.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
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

TEST(Display, TheCausticOfABenchRunIsPlottedAndPhotographed) {
  if (!testing_kit::HaveXvfb()) {
    if (testing_kit::UnderCi()) FAIL() << "no Xvfb under CI";
    GTEST_SKIP() << "no Xvfb";
  }
  std::optional<testing_kit::XServer> x = testing_kit::StartXvfb();
  if (!x) {
    if (testing_kit::UnderCi()) FAIL() << "Xvfb did not start under CI";
    GTEST_SKIP() << "Xvfb did not start";
  }
  const std::filesystem::path out = PLOT_SCREENSHOTS;
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  testing_kit::TempDir logs("plot-display");
  std::optional<testing_kit::Process> program =
      testing_kit::Process::Spawn({PLOT_DISPLAY, "--out", out.string()},
                                  testing_kit::DisplayEnvironment(*x, PLOT_LSAN_SUPPRESSIONS), (logs / "log").string());
  ASSERT_TRUE(program);
  const std::optional<int> status = program->WaitFor(std::chrono::seconds(120));
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_EQ(*status, 0) << testing_kit::ReadBytes(logs / "log");
  EXPECT_EQ(testing_kit::ReadBytes(out / "ready"), "sdl\n") << testing_kit::ReadBytes(logs / "log");
  std::uint32_t w = 0, h = 0;
  ASSERT_TRUE(PngSize(out / "plot.png", w, h));
  EXPECT_EQ(w, 1100u);  // the main frame with the plot in its place
  EXPECT_EQ(h, 700u);
  // The fit of the bench's beam (M2 1.3 and 1.1 along its own axes, turned
  // by 20 degrees against the frame's).
  double m2x = 0, m2y = 0;
  const std::string fit = testing_kit::ReadBytes(out / "fit.txt");
  ASSERT_EQ(std::sscanf(fit.c_str(), "M2 %lf x %lf", &m2x, &m2y), 2) << fit;
  EXPECT_GT(m2x, 1.2);
  EXPECT_LT(m2x, 1.3);
  EXPECT_GT(m2y, 1.1);
  EXPECT_LT(m2y, 1.2);
}

}  // namespace
