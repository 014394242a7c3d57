// A frame captured from the simulated bench through the driver access, at a
// known table position, measured with the program's own computations: its
// second-moment widths and centroid are those of the beam model.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "morvane/driver/tests/driver_fixture.h"
#include "morvane/records/messages.h"
#include "sim/beam_model.h"
#include "testing/morvane/beam_frames.h"

namespace {

using driver_test::DriverTest;
using driver_test::NotifyWindow;

class BenchFrameTest : public DriverTest {
 protected:
  testing_kit::VirtualTime time_{5000};

  static sim::BenchSettings Beam() {
    sim::BenchSettings s;
    s.board.model = 500;  // 16-bit buffers
    s.camera.pixel_pitch_um = 10.0;
    s.beam.wavelength_nm = 1064.0;
    s.beam.x = {1.4, 250.0, 120.0};  // the wider axis: the major one at every z used here
    s.beam.y = {1.1, 180.0, 150.0};
    s.beam.rotation_deg = 25.0;
    s.beam.centre_x = 410.5;
    s.beam.centre_y = 281.25;
    s.beam.power = 2.2e6;  // a peak of some 3000 counts near the waist: below the 12-bit top
    return s;
  }

  // Captures one buffer and turns it into a frame as the pixel processor
  // does: rows turned over (the board reads them bottom-up without a lens),
  // each value shifted into the 15 value bits of a 12-bit camera.
  testing_kit::TestFrame Capture(TVxDCall& vxd, unsigned char* const (&buffers)[3], tagCaptureInfo* const (&infos)[3]) {
    const std::size_t seen = NotifyWindow::Log().size();
    ULONG result = 0;
    EXPECT_TRUE(vxd.IncrCaptureOk(1, &result));
    EXPECT_TRUE(testing_kit::PumpUntil(
        [&] {
          return NotifyWindow::Log().size() > seen && NotifyWindow::Log().back().message == morvane::kBufferFilled;
        },
        1000));
    const int buffer = static_cast<int>(NotifyWindow::Log().back().lParam);
    EXPECT_EQ(buffer, 1);
    const tagCaptureInfo& info = *infos[buffer - 1];
    const int width = info.CaptureSize[0];
    const int height = info.CaptureSize[1];
    constexpr int kFractionBits = 15 - 12;
    testing_kit::TestFrame frame(width, height, kFractionBits);
    const auto* pixels = reinterpret_cast<const std::uint16_t*>(buffers[buffer - 1]);
    for (int y = 0; y < height; ++y) {
      const std::uint16_t* source = pixels + static_cast<std::size_t>(height - 1 - y) * width;
      for (int x = 0; x < width; ++x) frame.SetRaw(x, y, source[x] << kFractionBits);
    }
    return frame;
  }
};

TEST_F(BenchFrameTest, AFrameAtAKnownTablePositionHasTheModelsWidthsAndCentroid) {
  const sim::BenchSettings settings = Beam();
  StartBench(settings);
  auto config = MakeConfig();
  TVxDCall vxd(config.get(), window_.hwnd());
  ASSERT_TRUE(vxd.GetAPI());
  ASSERT_TRUE(vxd.SetShutDown(0));
  ASSERT_TRUE(vxd.SetPublicCamera(driver_test::TwelveBitCamera()));
  ASSERT_TRUE(vxd.SetPublicSpecial(config->GetCameraSpecial()));
  const CaptureStruct capture = driver_test::WholeWindow();
  ASSERT_TRUE(vxd.SetPublicCapture(capture));
  unsigned char* buffers[3] = {};
  tagCaptureInfo* infos[3] = {};
  unsigned char* bitmap = nullptr;
  ASSERT_TRUE(vxd.GetBuffers(buffers, infos, &bitmap));
  ASSERT_TRUE(vxd.SetRunStop(true, false, 7));

  ComputationsStruct comp = morvane::DefaultComputationsStruct();
  comp.Ellip = true;  // widths along the beam's own axes
  // Near the waists, and two Rayleigh ranges beyond them.
  for (const double z : {130.0, 120.0 + 2 * sim::RayleighRangeMm(settings.beam.x, settings.beam.wavelength_nm)}) {
    SCOPED_TRACE(z);
    bench_->optical_bench().set_table_position_mm(z);
    const testing_kit::TestFrame frame = Capture(vxd, buffers, infos);
    ASSERT_EQ(frame.cols(), +capture.CaptureSize.x);
    testing_kit::Work work;
    const testing_kit::Measured m = testing_kit::MeasureBasics(frame, comp, work);

    const double pitch = settings.camera.pixel_pitch_um;
    const double width_x = 2 * sim::RadiusAtUm(settings.beam.x, settings.beam.wavelength_nm, z) / pitch;
    const double width_y = 2 * sim::RadiusAtUm(settings.beam.y, settings.beam.wavelength_nm, z) / pitch;
    EXPECT_NEAR(m.results.Quant.BeamWidth.x, width_x, 0.02 * width_x);
    EXPECT_NEAR(m.results.Quant.BeamWidth.y, width_y, 0.02 * width_y);
    // The centroid in frame pixels: the beam's sensor position less the window's.
    EXPECT_NEAR(m.results.Quant.Centroid.x, settings.beam.centre_x - capture.CaptureLoc.x, 0.5);
    EXPECT_NEAR(m.results.Quant.Centroid.y, settings.beam.centre_y - capture.CaptureLoc.y, 0.5);
    // Where the beam is clearly elliptical, its angle too.
    if (width_x > 1.2 * width_y) {
      EXPECT_NEAR(m.results.Ellip.Rotation, settings.beam.rotation_deg, 1.0);
    }
  }
}

}  // namespace
