/*
 * Feeds settings text to the parser and checks the values it yields or the message it leaves. Most
 * tests pass the text straight to Parse, while one reads files through Load, whose message for an
 * unreadable file starts with its path. A result that tests false means failure, and the error
 * string then says why. A default-constructed BenchSettings is the reference for whatever a text
 * leaves out.
 */
#include "sim/bench_settings.h"

#include <fstream>

#include <gtest/gtest.h>

namespace {

TEST(BenchSettings, AFileNeedsOnlyWhatItChanges) {
  std::string error;
  // The text mixes line ends, spaces around the equals sign, a negative number, a hexadecimal one
  // and lists, so one parse covers each of these forms.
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
    // Only the start of the message is compared: a row that stops after the key leaves the
    // remaining wording free to change.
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
      {"[Motor]\nFault=Smoke\n",
       "[Motor] Fault: expected one of None NoAnswer Garbled PowerLoss StuckX StuckY, found \"Smoke\""},
      {"[Motor]\nType=9902\n", "[Motor] Type:"},
      {"[Motor]\nSpeedUp=0.5\n", "[Motor] SpeedUp:"},
      {"[Motor]\nSerialPortY=3\n", "[Motor] SerialPortY: must differ from SerialPortX"},
      {"[Table]\nNearLimit=100\nFarLimit=100.5\n", "[Table] FarLimit: must lie at least 1 mm beyond NearLimit"},
      {"[Wheels]\nSlotA=8\n", "[Wheels] SlotA:"},
      {"[Board]\nBoards=9\n", "[Board] Boards:"},
      {"[Board]\nBoards=2\n[Board2]\nSerialNumber=65536\n", "[Board2] SerialNumber:"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    // A fresh string per case, so that a message left by an earlier row cannot satisfy this one.
    std::string error;
    EXPECT_FALSE(sim::BenchSettings::Parse(c.text, &error));
    EXPECT_EQ(error.rfind(c.error_start, 0), 0u) << error;
  }
}

TEST(BenchSettings, TheMotorControllerAndItsFaultsComeFromTheFile) {
  std::string error;
  const auto s = sim::BenchSettings::Parse(
      "[Motor]\nType=9901\nFault = powerloss\nPowerLossAt=2500\nPowerLossFor=400\nSerialPortX=5\nSpeedUp=20\n"
      "[Table]\nStepsPerMm=100\n[Wheels]\nWheelB=0,100,200,300,400,500,600,9900\nSlotB=7\n",
      &error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->motor.type, 9901);
  // The text says "powerloss" in lower case: fault names are matched without regard to case.
  EXPECT_EQ(s->motor.fault, sim::MotorFault::kPowerLoss);
  EXPECT_EQ(s->motor.power_loss_at_ms, 2500);
  EXPECT_EQ(s->motor.power_loss_for_ms, 400);
  EXPECT_EQ(s->motor.serial_port_x, 5);
  EXPECT_DOUBLE_EQ(s->motor.speed_up, 20.0);
  // Not in the text, so the default stays. It must differ from SerialPortX, here 5.
  EXPECT_EQ(s->motor.serial_port_y, 4);
  EXPECT_DOUBLE_EQ(s->table.steps_per_mm, 100.0);
  EXPECT_EQ(s->wheels.wheel_b[7], 9900);
  EXPECT_EQ(s->wheels.start_slot_b, 7);
}

// The file tells its readers that the values it shows are the defaults.
TEST(BenchSettings, TheShippedFileShowsTheBuiltInDefaults) {
  std::string error;
  const auto s = sim::BenchSettings::Load(BEAM_SIM_DEFAULT_SETTINGS, &error);
  ASSERT_TRUE(s) << error;
  // Compares the whole structure, so changing a built-in default means changing the shipped file
  // as well.
  EXPECT_TRUE(*s == sim::BenchSettings{});
  EXPECT_EQ(s->board.driver_version, 0x0407);
  EXPECT_FALSE(sim::BenchSettings::Load("/nonexistent/beam-sim.ini", &error));
  EXPECT_EQ(error, "/nonexistent/beam-sim.ini: cannot be read");
}

TEST(BenchSettings, FurtherBoardsDifferByModelAndSerialNumber) {
  std::string error;
  const auto s = sim::BenchSettings::Parse(
      "[Board]\nModel=500\nSerialNumber=65535\nBlack=300\nBoards=3\n[Board3]\nModel=714\n[Board4]\nModel=1\n", &error);
  ASSERT_TRUE(s) << error;
  // Board 2 takes the first's model and the next serial number (16 bits); [Board4] is beyond the count.
  EXPECT_EQ(s->more_boards, (std::vector<sim::BoardIdentity>{{500, 0}, {714, 1}}));
  // The index counts from 0, so 2 is the board of [Board3]. It has its own model but shares the
  // black level set in [Board].
  EXPECT_EQ(s->Board(2).model, 714);
  EXPECT_EQ(s->Board(2).black, 300);
  EXPECT_EQ(s->Board(0).serial_number, 65535);
  // An index beyond the last board gives the first board's model.
  EXPECT_EQ(s->Board(9).model, 500);
  EXPECT_TRUE(sim::BenchSettings::Parse("", &error)->more_boards.empty());
}

}  // namespace
