#include "sim/bench_settings.h"

#include <fstream>

#include <gtest/gtest.h>

namespace {

TEST(BenchSettings, AFileNeedsOnlyWhatItChanges) {
  std::string error;
  const auto s = sim::BenchSettings::Parse(
      "; a comment\r\n[Beam]\r\nM2X = 1.5\r\nRotation=-30\r\n[Board]\r\nDriverVersion=0x0406\r\n"
      "Gains=1,2,3,4,5,6,7,8\r\n[Camera]\r\nShutter=1,1,1,1,0.5,0.5,0.5,0.5\r\n[Bench]\r\nTablePosition=-12.5\r\n",
      &error);
  ASSERT_TRUE(s) << error;
  EXPECT_DOUBLE_EQ(s->beam.x.m2, 1.5);
  EXPECT_DOUBLE_EQ(s->beam.y.m2, sim::BenchSettings{}.beam.y.m2);
  EXPECT_DOUBLE_EQ(s->beam.rotation_deg, -30);
  EXPECT_EQ(s->board.driver_version, 0x0406);
  EXPECT_EQ(s->board.gains[7], 8);
  EXPECT_DOUBLE_EQ(s->camera.shutter[4], 0.5);
  EXPECT_DOUBLE_EQ(s->bench.table_position_mm, -12.5);
}

TEST(BenchSettings, ABadValueIsAnErrorThatNamesItsKey) {
  const struct {
    const char* text;
    const char* error_start;
  } kCases[] = {
      {"[Beam]\nM2X=0.9\n", "[Beam] M2X: expected a number from 1 to 100, found \"0.9\""},  // M² below 1 is no beam
      {"[Beam]\nWaistX=wide\n", "[Beam] WaistX:"},
      {"[Camera]\nWidth=12.5\n", "[Camera] Width:"},  // a count must be whole
      {"[Camera]\nShutter=1,2,3\n", "[Camera] Shutter: expected 8 numbers"},
      {"[Board]\nGains=1,2,3,4,5,6,7,8,9\n", "[Board] Gains: expected 8 numbers"},
      {"[Board]\nOption3=2\n", "[Board] Option3:"},
      {"[Board]\nGain1=5\nGain4=5\n", "[Board] Gain4: must differ from Gain1"},
      {"[Camera]\nFrameRate=inf\n", "[Camera] FrameRate:"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(sim::BenchSettings::Parse(c.text, &error));
    EXPECT_EQ(error.rfind(c.error_start, 0), 0u) << error;
  }
}

// The file tells its readers that the values it shows are the defaults.
TEST(BenchSettings, TheShippedFileShowsTheBuiltInDefaults) {
  std::string error;
  const auto s = sim::BenchSettings::Load(BEAM_SIM_DEFAULT_SETTINGS, &error);
  ASSERT_TRUE(s) << error;
  EXPECT_TRUE(*s == sim::BenchSettings{});
  EXPECT_EQ(s->board.driver_version, 0x0407);
  EXPECT_FALSE(sim::BenchSettings::Load("/nonexistent/beam-sim.ini", &error));
  EXPECT_EQ(error, "/nonexistent/beam-sim.ini: cannot be read");
}

}  // namespace
