// With the maker installed, the configuration object opens the driver itself.
#include "morvane/driver/install.h"

#include <gtest/gtest.h>

#include "morvane/driver/tests/driver_fixture.h"

namespace {

class InstallTest : public driver_test::DriverTest {
 protected:
  testing_kit::VirtualTime time_{5000};
};

TEST_F(InstallTest, TheConfigurationObjectBuildsATVxDCallThatReachesTheBoard) {
  // Has to come before MakeConfig, which already looks for the board while constructing.
  StartBench();
  // A copy of the installed set, so only the driver maker differs.
  morvane::Neighbours neighbours = morvane::InstalledNeighbours();
  neighbours.make_vxd_call = morvane::driver::TVxDCallMaker();
  morvane::ScopedNeighbours scoped(std::move(neighbours));
  auto config = MakeConfig();
  auto* vxd = dynamic_cast<TVxDCall*>(config->GetVxD());
  ASSERT_NE(vxd, nullptr);
  EXPECT_TRUE(vxd->GetAPI());
  EXPECT_TRUE(boxes_.shown().empty());
  const sim::FrameGrabber::State board = bench_->frame_grabber().state();
  // The test passes no window itself: the handle comes through client_, cut to 32 bits to match
  // the board's record.
  EXPECT_EQ(board.window, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window_.hwnd())));
  EXPECT_TRUE(board.fpga_loaded);
  EXPECT_FALSE(board.shut_down);  // released once the configuration was read
  EXPECT_NE(config->GetCaptureBuffer(0), nullptr);
  EXPECT_NE(config->GetCaptureHeader(2), nullptr);
  // Also ends vxd, which the configuration object owns, so the board must then count no open file.
  config.reset();
  EXPECT_EQ(bench_->frame_grabber().state().open_files, 0);
}

}  // namespace
