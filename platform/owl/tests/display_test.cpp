// The sample application on a real X server: the program runs under an Xvfb
// of the test's own and keeps its pictures in <build>/screenshots/owl to be
// looked at; the test checks that they were taken and what they show.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "testing/child_process.h"
#include "testing/file_bytes.h"
#include "testing/temp_dir.h"
#include "testing/x_server.h"

namespace {

// Width and height from a PNG's header.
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

TEST(Display, TheSampleApplicationIsShownAndPhotographed) {
  if (!testing_kit::HaveXvfb()) {
    if (testing_kit::UnderCi()) FAIL() << "no Xvfb under CI";
    GTEST_SKIP() << "no Xvfb";
  }
  std::optional<testing_kit::XServer> x = testing_kit::StartXvfb();
  if (!x) {
    if (testing_kit::UnderCi()) FAIL() << "Xvfb did not start under CI";
    GTEST_SKIP() << "Xvfb did not start";
  }
  const std::filesystem::path out = OWL_SCREENSHOTS;
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  testing_kit::TempDir logs("owl-demo");
  std::optional<testing_kit::Process> demo =
      testing_kit::Process::Spawn({OWL_DEMO, "--out", out.string()},
                                  testing_kit::DisplayEnvironment(*x, OWL_LSAN_SUPPRESSIONS), (logs / "log").string());
  ASSERT_TRUE(demo);
  const std::optional<int> status = demo->WaitFor(std::chrono::seconds(120));
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_EQ(*status, 0) << testing_kit::ReadBytes(logs / "log");
  EXPECT_EQ(testing_kit::ReadBytes(out / "ready"), "sdl\n") << testing_kit::ReadBytes(logs / "log");

  std::uint32_t w = 0, h = 0;
  ASSERT_TRUE(PngSize(out / "frame.png", w, h));
  EXPECT_EQ(w, 760u);
  EXPECT_EQ(h, 540u);
  ASSERT_TRUE(PngSize(out / "frame_shown.png", w, h));
  EXPECT_EQ(w, 760u);
  for (const char* picture : {"settings.png", "print_setup.png"}) {
    SCOPED_TRACE(picture);
    ASSERT_TRUE(PngSize(out / picture, w, h));
    EXPECT_GT(w, 200u);
    EXPECT_GT(h, 100u);
  }
  // The printout's pages as pictures too, to be looked at.
  ASSERT_TRUE(std::filesystem::exists(out / "Beam Charts.pdf"));
  if (!std::filesystem::exists("/usr/bin/pdftoppm")) GTEST_SKIP() << "no pdftoppm";
  const testing_kit::ChildResult render = testing_kit::RunChild(
      {"/usr/bin/pdftoppm", "-r", "50", "-png", (out / "Beam Charts.pdf").string(), (out / "page").string()});
  ASSERT_EQ(render.exit_code, 0) << render.err;
  for (const char* page : {"page-1.png", "page-2.png"}) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(PngSize(out / page, w, h));
    EXPECT_EQ(w, 425u);  // Letter at 50 dpi
    EXPECT_EQ(h, 550u);
  }
}

}  // namespace
