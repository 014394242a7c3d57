// The capture host on the simulated bench (its camera's dark level and noise
// as the bench gives them) under an X server of the test's own: a baseline
// and the box that follows it,
// live frames in 2-D and 3-D with their results (pictures kept in
// <build>/screenshots/capture_host), widths against the bench's beam, a
// frame saved and loaded back; then the saved frame measured again by
// Morvane's kernels over the same aperture.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "components/capture/frame_files/frame_data_file.h"
#include "components/display/frame/frame.h"
#include "testing/morvane/beam_frames.h"
#include "testing/picture_test.h"

namespace {

using Display = testing_kit::PictureTest;

struct Measured {
  double bench_x = 0, bench_y = 0;
  double host_x = 0, host_y = 0;
  ApertureStruct aperture{};  // Morvane's record
};

Measured ReadMeasured(const std::filesystem::path& file) {
  Measured m;
  std::ifstream in(file);
  std::string word;
  int shape = 0;
  double cx = 0, cy = 0, major = 0, minor = 0, rotation = 0;
  in >> word >> m.bench_x >> m.bench_y;
  in >> word >> m.host_x >> m.host_y;
  in >> word >> shape >> cx >> cy >> major >> minor >> rotation;
  // Morvane's record is packed: its fields are set, never bound.
  m.aperture.CenterXLoc = cx;
  m.aperture.CenterYLoc = cy;
  m.aperture.Major = major;
  m.aperture.Minor = minor;
  m.aperture.Rotation = static_cast<int>(rotation);
  // The display library's ellipse (0) and rectangle (1) are Morvane's 3 and 4.
  m.aperture.DrawShape = shape == 0 ? 3 : 4;
  m.aperture.AutoApertureMult = 2.0;
  return m;
}

TEST_F(Display, TheHostShowsAndMeasuresTheBenchsBeamAndKeepsItsFrame) {
  const std::filesystem::path out = HOST_SCREENSHOTS;
  if (!Photograph(HOST_BENCH_DISPLAY, out, HOST_LSAN_SUPPRESSIONS)) return;
  for (const char* picture : {"live-2d.png", "live-3d.png", "loaded.png"}) {
    std::uint32_t w = 0, h = 0;
    ASSERT_TRUE(testing_kit::PngSize(out / picture, w, h)) << picture;
    // The window with its frame around the 860 x 582 client area.
    EXPECT_GE(w, 860u) << picture;
    EXPECT_GE(h, 582u) << picture;
  }
  std::uint32_t box_w = 0, box_h = 0;  // the box to let the beam through
  EXPECT_TRUE(testing_kit::PngSize(out / "baseline-done.png", box_w, box_h));
  EXPECT_TRUE(testing_kit::PngSize(out / "help-told.png", box_w, box_h));  // where the help is

  // The saved frame, as Morvane's kernels measure it over the host's aperture.
  const Measured m = ReadMeasured(out / "measured.txt");
  ASSERT_GT(m.host_x, 0);
  const std::string file = (out / "frame.dat").string();
  ASSERT_EQ(components::capture::CountFrames(file), 1);
  components::display::TVCLFrame<int> frame(480, 632);
  components::capture::LoadFrame(&frame, file, 1);
  const components::display::VCLHeader& h = *frame.GetHeader();
  ASSERT_EQ(h.Width, 632);
  ASSERT_EQ(h.Height, 480);
  // 8-bit counts at 1/128: Morvane's 16-bit pixels hold them whole.
  testing_kit::TestFrame morvane_frame(h.Width, h.Height, 7);
  for (int y = 0; y < h.Height; ++y) {
    for (int x = 0; x < h.Width; ++x) morvane_frame.SetRaw(x, y, frame.GetRow(y)[x]);
  }
  testing_kit::Work work;
  const ComputationsStruct comp = morvane::DefaultComputationsStruct();
  const testing_kit::Measured morvane = testing_kit::MeasureBasics(morvane_frame, comp, work, &m.aperture);
  const double mx = morvane.results.Quant.BeamWidth.x, my = morvane.results.Quant.BeamWidth.y;
  for (const auto& [key, value] :
       {std::pair{"host_width_x", m.host_x}, std::pair{"morvane_width_x", mx}, std::pair{"bench_width_x", m.bench_x},
        std::pair{"host_width_y", m.host_y}, std::pair{"morvane_width_y", my}, std::pair{"bench_width_y", m.bench_y}}) {
    RecordProperty(key, std::to_string(value));
  }
  SCOPED_TRACE(::testing::Message() << "host " << m.host_x << " x " << m.host_y << ", Morvane " << mx << " x " << my
                                    << ", bench " << m.bench_x << " x " << m.bench_y);
  // The host's widths are its automatic aperture's knife-edge widths (the
  // results component's defaults), Morvane's here the second moments. On a
  // noiseless frame the two agree to 0.5 %; with the camera's noise left
  // about zero by the baseline, one frame's knife-edge widths move by some
  // 3 % (2.6 % seen), while the program holds the mean of five frames to 2 %
  // of the bench's beam.
  EXPECT_NEAR(mx, m.host_x, 0.04 * m.host_x);
  EXPECT_NEAR(my, m.host_y, 0.04 * m.host_y);
  EXPECT_NEAR(m.host_x, m.bench_x, 0.04 * m.bench_x);
  EXPECT_NEAR(m.host_y, m.bench_y, 0.04 * m.bench_y);
  EXPECT_NEAR(mx, m.bench_x, 0.02 * m.bench_x);
  EXPECT_NEAR(my, m.bench_y, 0.02 * m.bench_y);
}

}  // namespace
