// The configuration object's construction, its registry of objects, and the
// values it derives from the settings and from the registered objects.
#include "morvane/config/config.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/records/app_settings.h"
#include "testing/morvane/config_fixture.h"

namespace morvane_test {
namespace {

// The pointers are compared by identity: the configuration hands back the very objects it was
// given, not copies of them.
TEST_F(ConfigTest, ConstructionTakesItsArgumentsAndMakesTheDriverAccess) {
  auto config = MakeConfig();
  EXPECT_EQ(config->GetClient(), &client_);
  EXPECT_EQ(config->GetStatusBar(), &status_bar_);
  EXPECT_EQ(config->GetWindow(), nullptr);
  EXPECT_STREQ(config->GetEXEPath(), exe_path_.c_str());
  EXPECT_EQ(config->GetVxD(), vxd_);
  EXPECT_EQ(config->GetUnits(), units_);
  // The driver's buffers are taken at construction.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(config->GetCaptureBuffer(i), vxd_->buffer_memory[i]);
    EXPECT_NE(config->GetCaptureHeader(i), nullptr);
  }
  // There are three buffers, numbered 0 to 2. An index on either side of that range gives null
  // instead of reading outside the table.
  EXPECT_EQ(config->GetCaptureBuffer(3), nullptr);
  EXPECT_EQ(config->GetCaptureHeader(-1), nullptr);
  // Half of the screen's 20 fixed colours.
  EXPECT_EQ(config->GetPaletteBase(), 10);
  EXPECT_FALSE(config->GetRunning());
  EXPECT_FALSE(config->GetAutoCal());
  EXPECT_FALSE(config->GetInitMotor());
  EXPECT_FALSE(config->GetContextHelp());
  EXPECT_EQ(+config->GetMisc().FrameGrabberModel, +morvane::DefaultMiscStruct().FrameGrabberModel);
}

// The configuration owns both objects, and the units go first, while the driver access still
// exists. The list is declared before the callbacks that fill it, and reset() destroys the
// configuration at once so that the order can be compared. Afterwards units_ and vxd_ point to
// deleted objects.
TEST_F(ConfigTest, DestructionDeletesTheUnitsThenTheDriverAccess) {
  std::vector<std::string> deleted;
  units_->on_delete = [&] { deleted.push_back("units"); };
  vxd_->on_delete = [&] { deleted.push_back("driver"); };
  MakeConfig().reset();
  EXPECT_EQ(deleted, (std::vector<std::string>{"units", "driver"}));
}

TEST_F(ConfigTest, CompanionModeOpensNoDriver) {
  // Both values have to be set before MakeConfig, because construction decides from them whether
  // to open a driver and which board record to fill in.
  morvane::SetHeliVex3(true);
  morvane::SetHeliVex3Serial(42);
  auto config = MakeConfig();
  EXPECT_EQ(config->GetVxD(), nullptr);
  // The fixture still holds its driver object, so construction did not take it. Without a driver
  // there are no capture buffers to hand out either.
  EXPECT_NE(state_.vxd, nullptr);  // never asked for
  EXPECT_EQ(config->GetCaptureBuffer(0), nullptr);
  // The console camera is a digital 500 camera with its own serial number.
  EXPECT_EQ(+config->GetMisc().FrameGrabberSerialNumber, 42);
  EXPECT_EQ(+config->GetMisc().FrameGrabberModel, 500);
  EXPECT_TRUE(config->GetMisc().OptionDigitalCamera);
}

TEST_F(ConfigTest, RegistryHandsOutWhatWasRegistered) {
  auto config = MakeConfig();
  testing_kit::FakeBeam beam;
  testing_kit::FakeComputations compute;
  testing_kit::FakeFrameBuffer frame_buffer;
  testing_kit::FakeM2Toolbar toolbar;
  testing_kit::FakePassFail pass_fail;
  // An empty subclass is enough here, since only its address is compared and the interface leaves
  // no pure virtual function to define.
  struct Logging : morvane::LoggingServices {
  } logging;
  testing_kit::FakeM2PlotWindow plot;
  struct Results : morvane::ResultsServices {
  } results;
  config->SetActiveBeam(&beam);
  // This overload takes a pointer and registers the computing object; the overloads that take a
  // record or three values change the stored settings instead.
  config->SetComputations(&compute);
  config->SetFrameBuffer(&frame_buffer);
  config->SetM2Toolbar(&toolbar);
  config->SetPassFail(&pass_fail);
  config->SetLoggingObj(&logging);
  config->SetM2PlotWindow(&plot);
  config->SetResultsWin(&results);
  EXPECT_EQ(config->GetBeam(), &beam);
  EXPECT_EQ(config->GetCompute(), &compute);
  EXPECT_EQ(config->GetFrameBuffer(), &frame_buffer);
  EXPECT_EQ(config->GetM2Toolbar(), &toolbar);
  EXPECT_EQ(config->GetPassFailObj(), &pass_fail);
  EXPECT_EQ(config->GetLoggingObj(), &logging);
  EXPECT_EQ(config->GetM2PlotWindow(), &plot);
  EXPECT_EQ(config->GetResultsWin(), &results);

  config->SetRunning(true);
  config->SetAutoCal(true);
  config->SetInitMotor(true);
  config->SetContextHelp(true);
  config->SetHelpFileName("m2_help.hlp");
  EXPECT_TRUE(config->GetRunning());
  EXPECT_TRUE(config->isRunning);
  EXPECT_TRUE(config->GetAutoCal());
  EXPECT_TRUE(config->GetInitMotor());
  EXPECT_TRUE(config->GetContextHelp());
  EXPECT_STREQ(config->GetHelpFileName(), "m2_help.hlp");
}

TEST_F(ConfigTest, GettersHandOutCopies) {
  auto config = MakeConfig();
  CaptureStruct capture = config->GetCapture();
  capture.CaptureMethod = 3;
  M2Struct m2 = config->GetM2();
  m2.ZFix = 12345;
  MiscStruct misc = config->GetMisc();
  misc.FrameGrabberModel = 714;
  // The copies were changed without calling a setter, so the stored records must still differ from
  // them. The values chosen must therefore not be the ones the start-up leaves in these fields.
  EXPECT_NE(+config->GetCapture().CaptureMethod, +capture.CaptureMethod);
  EXPECT_NE(+config->GetM2().ZFix, +m2.ZFix);
  EXPECT_NE(+config->GetMisc().FrameGrabberModel, +misc.FrameGrabberModel);
}

// The built-in capture record has no numbered frame in use (0) and a largest
// capture of 128 x 120 pixels.
TEST_F(ConfigTest, FrameCountsOnTheBuiltInDefaults) {
  // Built-in defaults only: a start-up would also read the file and make the
  // capture size fit the camera window.
  auto config = MakeConfig(/*noInit=*/true);
  config->DefaultConfig();
  // Ends the construction phase by hand, as no start-up runs here. Otherwise the later SetCapture
  // would work in its store-only mode.
  config->set_constructing(false);
  ASSERT_EQ(config->GetMaxNumberFrames(), 0);
  ASSERT_EQ(config->GetMemPerFrame(), 128 * 120 * 2);
  // (0 * 47104 + 1048576 - (8 * 30720 + 100000)) / 47104 = 14.92.
  EXPECT_EQ(config->GetMaxFrames(), 14);
  // No ring to wrap in: the next frame is 1, not a division by zero.
  EXPECT_EQ(config->GetNextFrame(0), 1);
  EXPECT_EQ(config->GetNextFrame(7), 1);

  // Each frame costs its pixels plus 16384 bytes: 30720 + 16384 = 47104. Three frames already in
  // use add three to the 14.92 from above, so 17.92 is cut to 17. Frame numbers run from 1 to 3,
  // and the frame after 3 is 1.
  config->SetMaxNumberFrames(3);
  EXPECT_EQ(config->GetMaxNumberFrames(), 3);
  EXPECT_EQ(config->GetNextFrame(1), 2);
  EXPECT_EQ(config->GetNextFrame(3), 1);
  EXPECT_EQ(config->GetMaxFrames(), 17);

  // 300 frames of 2048 x 2048 pass the 32-bit range on the way; the result
  // still is (300 * 8404992 + 1048576 - (8 * 8388608 + 100000)) / 8404992.
  CaptureStruct capture = config->GetCapture();
  // The product 300 * 8404992 is about 2.52 billion, above the signed 32-bit limit of 2147483647,
  // so the sum must be formed in a wider type. The quotient is 292.13, cut to 292.
  capture.MaxHorizontal = 2048;
  capture.MaxVertical = 2048;
  capture.MaxNumberFrames = 300;
  config->SetCapture(capture);
  EXPECT_EQ(config->GetMemPerFrame(), 8388608);
  EXPECT_EQ(config->GetMaxFrames(), 292);
}

TEST_F(ConfigTest, NextAvailableFrameSkipsValidFrames) {
  auto config = MakeConfig();
  testing_kit::FakeFrameBuffer frames;
  config->SetFrameBuffer(&frames);
  config->SetMaxNumberFrames(4);
  const CameraStruct camera = config->GetCamera();
  const CaptureStruct capture = config->GetCapture();
  // With 2 and 3 taken in a ring of four, the walk from 1 passes over both and stops at 4, and the
  // walk from 4 wraps round to 1.
  frames.AddFrame(2, camera, capture);
  frames.AddFrame(3, camera, capture);
  EXPECT_EQ(config->GetNextAvailFrame(1), 4);
  EXPECT_EQ(config->GetNextAvailFrame(4), 1);
  frames.AddFrame(1, camera, capture);
  frames.AddFrame(4, camera, capture);
  // Every frame valid: the walk comes back to its start.
  EXPECT_EQ(config->GetNextAvailFrame(2), 2);
  // A start outside the ring is never met again; the walk still ends.
  EXPECT_EQ(config->GetNextAvailFrame(0), 0);
}

TEST_F(ConfigTest, PassThroughsWithoutTheirObjectsGiveEmptyAnswers) {
  auto config = MakeConfig();
  const ResultsStruct results = config->GetResults(true);
  const ResultsStruct zero_results{};
  // Compares all bytes of the record, so every field has to be zero when no computing object is
  // registered, not just the few a caller is likely to read.
  EXPECT_EQ(std::memcmp(&results, &zero_results, sizeof results), 0);
  const M2StatisticsStruct statistics = config->GetStatistics();
  const M2StatisticsStruct zero_statistics{};
  EXPECT_EQ(std::memcmp(&statistics, &zero_statistics, sizeof statistics), 0);
  const PassFailFlagStruct flags = config->GetPassFailFlag();
  EXPECT_EQ(+flags.PassFail, 0);
  EXPECT_EQ(+flags.pfDivergenceY, 0);
  EXPECT_EQ(+config->GetM2Results().Laser.M2.x, 0.0);
  EXPECT_EQ(+config->GetAutoAperture().Major, 0.0);
  EXPECT_EQ(config->GetHistogram(), nullptr);
  EXPECT_FALSE(config->ValidFrame(1));
  EXPECT_EQ(config->GetInfo(1), nullptr);
  EXPECT_EQ(config->GetFramePtr(1), nullptr);
  EXPECT_EQ(config->GetBitmapBuffer(), nullptr);
  EXPECT_FALSE(config->GetWaitMove());
}

TEST_F(ConfigTest, PassThroughsAskTheirObjects) {
  auto config = MakeConfig();
  testing_kit::FakeComputations compute;
  // Different numbers in the two records show which one is returned: GetResults(true) gives
  // done_results and GetResults(false) gives results.
  compute.results.FrameNumber = 5;
  compute.done_results.FrameNumber = 4;
  compute.m2_results.Laser.M2.x = 1.25;
  compute.statistics.NumberRuns = 3;
  compute.auto_aperture.Major = 42.0;
  testing_kit::FakePassFail pass_fail;
  pass_fail.flags.PassFail = -1;
  testing_kit::FakeM2Toolbar toolbar;
  toolbar.wait_move = true;
  testing_kit::FakeFrameBuffer frames;
  config->SetComputations(&compute);
  config->SetPassFail(&pass_fail);
  config->SetM2Toolbar(&toolbar);
  config->SetFrameBuffer(&frames);

  EXPECT_EQ(+config->GetResults(false).FrameNumber, 5);
  EXPECT_EQ(+config->GetResults(true).FrameNumber, 4);
  EXPECT_EQ(+config->GetM2Results().Laser.M2.x, 1.25);
  EXPECT_EQ(+config->GetStatistics().NumberRuns, 3);
  EXPECT_EQ(+config->GetAutoAperture().Major, 42.0);
  EXPECT_EQ(config->GetHistogram(), compute.histogram.get());
  EXPECT_EQ(+config->GetPassFailFlag().PassFail, -1);
  EXPECT_TRUE(config->GetWaitMove());
  EXPECT_EQ(config->GetBitmapBuffer(), frames.bitmap);

  // The current frame number is kept by the status bar, not by the configuration. The getter reads
  // it there, and the setter writes it there and returns the number.
  status_bar_.current_frame = 2;
  EXPECT_EQ(config->GetCurrentFrame(), 2);
  EXPECT_EQ(config->SetCurrentFrame(3), 3);
  EXPECT_EQ(status_bar_.current_frame, 3);
}

TEST_F(ConfigTest, FrameInfoComesFromTheCurrentFrameWhenItIsValid) {
  auto config = MakeConfig();
  testing_kit::FakeFrameBuffer frames;
  config->SetFrameBuffer(&frames);
  CameraStruct camera = config->GetCamera();
  camera.PixelBits = -14;
  CaptureStruct capture = config->GetCapture();
  capture.CaptureResolution = 1;
  // The reference is kept to compare addresses later: GetInfo must return the header inside the
  // frame buffer, not a copy.
  ZEVHeader& header = frames.AddFrame(2, camera, capture);

  status_bar_.current_frame = 1;  // not a valid frame: the configured records
  EXPECT_EQ(+config->GetCameraInfo().PixelBits, +config->GetCamera().PixelBits);
  EXPECT_EQ(+config->GetCaptureInfo().CaptureResolution, +config->GetCapture().CaptureResolution);
  status_bar_.current_frame = 2;
  EXPECT_EQ(+config->GetCameraInfo().PixelBits, -14);
  EXPECT_EQ(+config->GetCaptureInfo().CaptureResolution, 1);
  EXPECT_EQ(config->GetInfo(2), &header);
  EXPECT_TRUE(config->ValidFrame(2));

  // A negative depth marks the console camera; its magnitude is the depth.
  EXPECT_TRUE(TConfig::isHelivex(header.Camera));
  EXPECT_EQ(config->GetPixelBits(&header), 14);
  // The number of grey levels, 2^14 = 16384, not the highest pixel value, which is one less.
  EXPECT_EQ(config->GetMaxPixel(&header), 16384);
  // Without a header the configured camera's depth counts, even though the current frame is 2 with
  // a depth of 14: 8 bits and 2^8 = 256 levels.
  EXPECT_EQ(config->GetPixelBits(), 8);
  EXPECT_EQ(config->GetMaxPixel(), 256);
}

TEST_F(ConfigTest, CaptureBuffersCanBeRegisteredAgain) {
  auto config = MakeConfig();
  unsigned char buffer[4];
  // Replaces the driver's buffer in this slot. The header is replaced along with it, so passing
  // null removes the one taken at construction.
  config->SetCaptureBuffer(1, buffer, nullptr);
  EXPECT_EQ(config->GetCaptureBuffer(1), buffer);
  EXPECT_EQ(config->GetCaptureHeader(1), nullptr);
  config->SetCaptureBuffer(3, buffer, nullptr);  // no such buffer: ignored
  EXPECT_EQ(config->GetCaptureBuffer(3), nullptr);
}

}  // namespace
}  // namespace morvane_test
