// The bench's motor controller on the virtual clock: its two languages, the
// timing of its moves, the table's limits and counter, the wheels' drive and
// home, the faults, and what the camera sees of it.
#include "sim/motor_controller.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/beam_model.h"
#include "sim/motor_motion.h"
#include "testing/message_pump.h"

namespace {

using sim::MotorAxis;

class Recorder final : public sim::MotorListener {
 public:
  void Reply(std::string_view bytes) override { replies += bytes; }
  void Lines(bool moving, bool powered) override {
    last_moving = moving;
    last_powered = powered;
  }
  std::string Take() { return std::exchange(replies, {}); }
  std::string replies;
  bool last_moving = false;
  bool last_powered = true;
};

TEST(MoveProfile, RampsUpRunsAndRampsDownToTheEnd) {
  // 100 → 1000 steps/s at 10000 steps/s²: each ramp 90 ms and 49.5 steps.
  const sim::MoveProfile move(500, 1000, sim::MotorSpeed{100, 1000, 10000}, 2000);
  EXPECT_EQ(move.end_ms(), 2000u + 1081u);  // 2 × 90 ms + 901 steps at 1000 steps/s
  EXPECT_EQ(move.PositionAt(2000), 500);
  EXPECT_EQ(move.PositionAt(2090), 500 + 49);  // the end of the first ramp
  EXPECT_EQ(move.PositionAt(2590), 500 + 549);
  EXPECT_EQ(move.PositionAt(3081), 1500);
  EXPECT_EQ(move.PositionAt(9999), 1500);
  std::int64_t last = 500;
  for (std::uint64_t t = 2000; t <= 3081; ++t) {
    const std::int64_t p = move.PositionAt(t);
    ASSERT_GE(p, last) << t;
    last = p;
  }
  // A short move never reaches the run rate; backwards moves count down.
  const sim::MoveProfile back(0, -20, sim::MotorSpeed{100, 1000, 10000}, 0);
  EXPECT_LT(back.end_ms(), 180u);
  EXPECT_EQ(back.PositionAt(back.end_ms()), -20);
  EXPECT_GT(back.PositionAt(back.end_ms() / 2), -20);
}

class MotorControllerTest : public ::testing::Test {
 protected:
  void Make() {
    bench_ = std::make_shared<sim::OpticalBench>(settings_.bench);
    controller_ = std::make_unique<sim::MotorController>(settings_, bench_);
    controller_->AddUsbListener(&usb_);
  }
  void Usb(const char* line) { controller_->UsbCommand(line); }
  void Serial(MotorAxis axis, const char* bytes) { controller_->SerialBytes(axis, bytes); }
  // Moves the clock on until the axis stands.
  void Settle(MotorAxis axis) {
    for (int i = 0; i < 100000 && controller_->Moving(axis); ++i) time_.Advance(10);
  }

  testing_kit::VirtualTime time_{1000};
  sim::BenchSettings settings_;
  std::shared_ptr<sim::OpticalBench> bench_;
  Recorder usb_;
  std::unique_ptr<sim::MotorController> controller_;
};

TEST_F(MotorControllerTest, AnswersTheTwoAxisLanguageByGroup) {
  Make();
  const struct {
    const char* command;
    const char* reply;
  } kCases[] = {
      {"T?", "9900 Two-axis motor controller\r\n"},
      {"C?", "1111 Quorveld motor controller\r\n"},
      {"IX", "0003 X Initialised\r\n"},
      {"MX T", "0003 X Mode T\r\n"},
      {"BX 0", "0003 X Braking 0\r\n"},
      {"FX?", "0009 X First rate: 22\r\n"},  // the power-on value
      {"FX 400", "0009 X First rate: 400\r\n"},
      {"FX?", "0009 X First rate: 400\r\n"},
      {"RX 2500", "0013 X Rate: 2500\r\n"},
      {"SX 1.00", "0014 X Slope: 1.00\r\n"},
      {"BHX 5", "0018 X Brake hold: 5\r\n"},
      {"ATX 1234", "0001 X Position: 1234\r\n"},
      {"ATX?", "0001 X Position: 1234\r\n"},
      {"MYR", "0006 Y Mode R\r\n"},  // Tablix writes without blanks
      {"SY0.5", "0016 Y Slope: 0.50\r\n"},
      {"RY120 ", "0015 Y Rate: 120\r\n"},
      {"FY 70", "0010 Y First rate: 70\r\n"},
      {"STY 25", "0023 Y Step size: 25\r\n"},
      {"HX", "0003 X Halted\r\n"},
      {"C", ""},  // a transport stopping its reader
      {"GX", "9000 Error: unknown command\r\n"},
      {"ZZ 1", "9000 Error: unknown command\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.command);
    Usb(c.command);
    EXPECT_EQ(usb_.Take(), c.reply);
  }
  EXPECT_EQ(controller_->first_rate(MotorAxis::kX), 400);
  const std::vector<std::string> received = controller_->TakeReceivedText(sim::MotorFront::kUsb);
  ASSERT_EQ(received.size(), std::size(kCases));
  EXPECT_EQ(received[3], "MX T");
}

TEST_F(MotorControllerTest, TheTableRunsToItsLimitsInTimeAndItsCounterWraps) {
  settings_.bench.table_position_mm = 100;  // 2500 steps from the near switch
  Make();
  Usb("FX 400");
  Usb("RX 2500");
  Usb("SX 1.00");
  usb_.Take();
  EXPECT_EQ(controller_->TableSteps(), 2500);
  EXPECT_DOUBLE_EQ(bench_->table_position_mm(), 100.0);

  Usb("GX C");
  EXPECT_EQ(usb_.Take(), "0004 X Moving to: far limit\r\n");
  // 17500 steps: 2.1 s ramps of 3045 steps each, then 11410 steps at 2500 steps/s: 8764 ms.
  time_.Advance(4000);
  EXPECT_TRUE(controller_->Moving(MotorAxis::kX));
  const double halfway = bench_->table_position_mm();
  EXPECT_GT(halfway, 100.0);
  EXPECT_LT(halfway, 450.0);
  time_.Advance(8764 - 4000 - 1);
  EXPECT_TRUE(controller_->Moving(MotorAxis::kX));
  EXPECT_EQ(usb_.Take(), "");
  time_.Advance(1);
  EXPECT_FALSE(controller_->Moving(MotorAxis::kX));
  EXPECT_EQ(usb_.Take(), "0001 X Stopped (CW) at: 17500\r\n");
  EXPECT_DOUBLE_EQ(bench_->table_position_mm(), 450.0);

  // Calibrated at 1000 on the far switch, the near one counts below zero.
  Usb("ATX 1000");
  Usb("GX CC");
  usb_.Take();
  Settle(MotorAxis::kX);
  EXPECT_EQ(usb_.Take(), "0001 X Stopped (CCW) at: " + std::to_string((1 << 24) - 19000) + "\r\n");
  EXPECT_DOUBLE_EQ(bench_->table_position_mm(), 50.0);

  // A target beyond a switch stops on it; a target on the way ends "at target".
  Usb("ATX 0");
  Usb("GX 5000");
  usb_.Take();
  Settle(MotorAxis::kX);
  EXPECT_EQ(usb_.Take(), "0001 X Stopped (at target) at: 5000\r\n");
  EXPECT_DOUBLE_EQ(bench_->table_position_mm(), 150.0);
  Usb("GX 999999");
  usb_.Take();
  Settle(MotorAxis::kX);
  EXPECT_EQ(usb_.Take(), "0001 X Stopped (CW) at: 20000\r\n");
  // Halted on the way, it stands where it was.
  Usb("GX 0");
  usb_.Take();
  time_.Advance(3000);
  Usb("HX");
  const std::string halted = usb_.Take();
  EXPECT_EQ(halted.rfind("0001 X Stopped (halted) at: ", 0), 0u) << halted;
  const std::int64_t stood = controller_->TableSteps();
  EXPECT_GT(stood, 0);
  EXPECT_LT(stood, 20000);
  time_.Advance(60000);
  EXPECT_EQ(controller_->TableSteps(), stood);
}

// SpeedUp runs the same move in a tenth of the time and tells the same; the
// homing creep is sped up alike.
TEST_F(MotorControllerTest, ASpeedUpRunsTheSameMovesInAFractionOfTheTime) {
  settings_.bench.table_position_mm = 100;
  settings_.motor.speed_up = 10;
  Make();
  Usb("FX 400");
  Usb("RX 2500");
  Usb("SX 1.00");
  Usb("RX?");
  EXPECT_EQ(usb_.Take(), "0009 X First rate: 400\r\n0013 X Rate: 2500\r\n0014 X Slope: 1.00\r\n0013 X Rate: 2500\r\n");
  Usb("GX C");
  usb_.Take();
  // 8764 ms at the rates (see above): 877 at ten times them.
  time_.Advance(876);
  EXPECT_TRUE(controller_->Moving(MotorAxis::kX));
  EXPECT_GT(bench_->table_position_mm(), 100.0);
  time_.Advance(1);
  EXPECT_FALSE(controller_->Moving(MotorAxis::kX));
  EXPECT_EQ(usb_.Take(), "0001 X Stopped (CW) at: 17500\r\n");
  EXPECT_DOUBLE_EQ(bench_->table_position_mm(), 450.0);
}

TEST_F(MotorControllerTest, TheTablePositionSetsTheBeamTheCameraSees) {
  settings_.bench.table_position_mm = 60;
  Make();
  const auto radius = [&] {
    return sim::SpotAt(settings_.beam, settings_.camera.pixel_pitch_um, bench_->table_position_mm()).radius_x;
  };
  const double far_from_waist = radius();
  Usb("ATX 0");
  Usb("GX 7500");  // 150 mm on: 10 mm past the waist of the beam's first axis
  Settle(MotorAxis::kX);
  EXPECT_DOUBLE_EQ(bench_->table_position_mm(), 210.0);
  EXPECT_DOUBLE_EQ(radius(), sim::SpotAt(settings_.beam, settings_.camera.pixel_pitch_um, 210.0).radius_x);
  EXPECT_LT(radius(), far_from_waist * 0.8);
}

TEST_F(MotorControllerTest, TheWheelsHomeTurnAndSetTheAttenuation) {
  Make();
  EXPECT_EQ(controller_->WheelSlot(0), 1);  // as the settings put them
  EXPECT_EQ(controller_->WheelSlot(1), 0);
  EXPECT_DOUBLE_EQ(bench_->attenuation(), settings_.bench.attenuation);

  // Home: A turns clockwise to B and takes it round to home.
  Usb("FY 70");
  usb_.Take();
  Usb("GYH");
  EXPECT_EQ(usb_.Take(), "0007 Y Homing\r\n");
  time_.Advance(100);
  EXPECT_TRUE(controller_->Moving(MotorAxis::kY));
  EXPECT_DOUBLE_EQ(bench_->attenuation(), 20.0);  // between slots the beam is blocked
  Settle(MotorAxis::kY);
  EXPECT_EQ(usb_.Take(), "0002 Y Stopped (home) at: 0\r\n");
  EXPECT_EQ(controller_->WheelSlot(0), 0);
  EXPECT_EQ(controller_->WheelSlot(1), 0);
  EXPECT_DOUBLE_EQ(bench_->attenuation(), 20.0);  // wheel A's slot 0 is the shutter

  // (0,0) → (0,2): clockwise 2 slots takes B along, counter-clockwise leaves it.
  Usb("STY 50");
  Usb("SYC");
  Settle(MotorAxis::kY);
  EXPECT_EQ(controller_->WheelSlot(0), 2);
  EXPECT_EQ(controller_->WheelSlot(1), 2);
  Usb("SYCC");
  Settle(MotorAxis::kY);
  EXPECT_EQ(controller_->WheelSlot(0), 0);
  EXPECT_EQ(controller_->WheelSlot(1), 2);
  // (0,2) → (1,2): clockwise one slot, short of B.
  Usb("STY 25");
  Usb("SYC");
  Settle(MotorAxis::kY);
  EXPECT_EQ(controller_->WheelSlot(0), 1);
  EXPECT_EQ(controller_->WheelSlot(1), 2);
  EXPECT_DOUBLE_EQ(bench_->attenuation(), 4.0);  // 0 + 400 / 100
  const std::string replies = usb_.Take();
  EXPECT_NE(replies.find("0007 Y Stepping clockwise: 50\r\n"), std::string::npos) << replies;
  EXPECT_NE(replies.find("0002 Y Stopped (done) at: 50\r\n"), std::string::npos) << replies;
}

TEST_F(MotorControllerTest, TheSerialFormAnswersItsQueriesAndHoldsCommandsWhileItMoves) {
  settings_.bench.table_position_mm = 50;  // on the near switch
  Make();
  Recorder com3;
  controller_->SetSerialListener(MotorAxis::kX, &com3);
  EXPECT_FALSE(com3.last_moving);
  Serial(MotorAxis::kX, "? B\r");
  EXPECT_EQ(com3.Take(), "B=0025\r\n");  // the reset word, until it is set up
  Serial(MotorAxis::kX, "O 0A0h\r/B 5\r? B\r");
  EXPECT_EQ(com3.Take(), "B=0001\r\n");  // bit 1 clear: on the near switch
  Serial(MotorAxis::kX, "A 300\r? P\r");
  EXPECT_EQ(com3.Take(), "P=00000300\r");
  Serial(MotorAxis::kX, "F 1\rR 20\rS 200\r");
  EXPECT_EQ(controller_->first_rate(MotorAxis::kX), 100);

  // Far limit: "+", "C", "G"; a query while it moves waits for the end of the move.
  Serial(MotorAxis::kX, "+\rC\rG\r? P\r");
  EXPECT_TRUE(com3.last_moving);
  EXPECT_EQ(com3.Take(), "");
  Settle(MotorAxis::kX);
  EXPECT_FALSE(com3.last_moving);
  EXPECT_EQ(com3.Take(), "P=00020300\r");
  Serial(MotorAxis::kX, "? B\r");
  EXPECT_EQ(com3.Take(), "B=0002\r\n");  // bit 0 clear: on the far switch
  EXPECT_EQ(controller_->TakeReceivedText(sim::MotorFront::kSerialX),
            (std::vector<std::string>{"? B\r", "O 0A0h\r", "/B 5\r", "? B\r", "A 300\r", "? P\r", "F 1\r", "R 20\r",
                                      "S 200\r", "+\r", "C\r", "G\r", "? P\r", "? B\r"}));

  // "N", "-", "G": a relative run; DTR stops it where it is, a reset keeps the count.
  Serial(MotorAxis::kX, "N 10000\r-\rG\r");
  time_.Advance(1000);
  controller_->SerialStop(MotorAxis::kX);
  EXPECT_FALSE(controller_->Moving(MotorAxis::kX));
  const std::uint32_t count = controller_->Counter(MotorAxis::kX);
  EXPECT_LT(count, 20300u);
  EXPECT_GT(count, 10300u);
  controller_->SerialReset(MotorAxis::kX);
  EXPECT_EQ(controller_->Counter(MotorAxis::kX), count);
  EXPECT_EQ(controller_->TakeReceivedText(sim::MotorFront::kSerialX),
            (std::vector<std::string>{"N 10000\r", "-\r", "G\r", "(stop)", "(reset)"}));
  EXPECT_EQ(controller_->first_rate(MotorAxis::kX), 22);
  controller_->SetSerialListener(MotorAxis::kX, nullptr);
}

TEST_F(MotorControllerTest, EachFaultShowsAsItWould) {
  Make();
  Recorder com3;
  controller_->SetSerialListener(MotorAxis::kX, &com3);

  controller_->SetFault(sim::MotorFault::kNoAnswer);
  Usb("T?");
  Usb("GX C");
  Serial(MotorAxis::kX, "? P\r");
  EXPECT_EQ(usb_.Take(), "");
  EXPECT_EQ(com3.Take(), "");
  EXPECT_FALSE(controller_->Moving(MotorAxis::kX));

  controller_->SetFault(sim::MotorFault::kGarbled);
  Usb("T?");
  const std::string garbled = usb_.Take();
  EXPECT_EQ(garbled.size(), std::string("9900 Two-axis motor controller\r\n").size());
  EXPECT_EQ(garbled.find_first_of("0123456789("), std::string::npos) << garbled;
  EXPECT_EQ(garbled.substr(garbled.size() - 2), "\r\n");
  Serial(MotorAxis::kX, "? P\r");
  EXPECT_EQ(com3.Take().size(), 11u);

  controller_->SetFault(sim::MotorFault::kStuckX);
  Usb("GX 100");
  usb_.Take();
  time_.Advance(600000);
  EXPECT_TRUE(controller_->Moving(MotorAxis::kX));
  EXPECT_TRUE(com3.last_moving);  // CTS stays off
  Usb("HX");
  EXPECT_EQ(usb_.Take().rfind("0001 X Stopped (halted) at: ", 0), 0u);
  EXPECT_FALSE(controller_->Moving(MotorAxis::kX));

  // Power loss: the motors stop, nothing answers, then it comes back with its settings forgotten.
  controller_->SetFault(sim::MotorFault::kNone);
  Usb("FX 400");
  Usb("ATX 5000");
  Usb("GX C");
  usb_.Take();
  time_.Advance(500);
  controller_->LosePower(2000);
  EXPECT_FALSE(controller_->Powered());
  EXPECT_FALSE(com3.last_powered);
  EXPECT_FALSE(controller_->Moving(MotorAxis::kX));
  Usb("T?");
  EXPECT_EQ(usb_.Take(), "");
  time_.Advance(1999);
  EXPECT_FALSE(controller_->Powered());
  time_.Advance(1);
  EXPECT_TRUE(controller_->Powered());
  EXPECT_TRUE(com3.last_powered);
  Usb("FX?");
  EXPECT_EQ(usb_.Take(), "0009 X First rate: 22\r\n");
  EXPECT_EQ(controller_->Counter(MotorAxis::kX), 0u);
  controller_->SetSerialListener(MotorAxis::kX, nullptr);
}

TEST_F(MotorControllerTest, APowerLossInTheSettingsComesOnTime) {
  settings_.motor.fault = sim::MotorFault::kPowerLoss;
  settings_.motor.power_loss_at_ms = 5000;
  settings_.motor.power_loss_for_ms = 3000;
  Make();
  time_.Advance(4999);
  EXPECT_TRUE(controller_->Powered());
  time_.Advance(1);
  EXPECT_FALSE(controller_->Powered());
  time_.Advance(3000);
  EXPECT_TRUE(controller_->Powered());
  time_.Advance(60000);
  EXPECT_TRUE(controller_->Powered());  // once
}

TEST(MotorCommands, LinesThatAreNoCommandReadAsUnknown) {
  const struct {
    const char* line;
    sim::UsbVerb verb;
  } kUsb[] = {
      {"GX C", sim::UsbVerb::kGo},           {"GXCC", sim::UsbVerb::kGo},     {"gx 12", sim::UsbVerb::kGo},
      {"GX 1e99", sim::UsbVerb::kUnknown},  // beyond any argument
      {"GX nan", sim::UsbVerb::kUnknown},    {"GYX", sim::UsbVerb::kUnknown}, {"SYCCC", sim::UsbVerb::kUnknown},
      {"SYC", sim::UsbVerb::kStepClockwise}, {"SY0.5", sim::UsbVerb::kSlope}, {"MX TT", sim::UsbVerb::kUnknown},
      {"T", sim::UsbVerb::kUnknown},         {"", sim::UsbVerb::kUnknown},    {"IX 3", sim::UsbVerb::kUnknown},
  };
  for (const auto& c : kUsb) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(sim::ParseUsbCommand(c.line).verb, c.verb);
  }
  const struct {
    const char* line;
    sim::SerialVerb verb;
    long number;
  } kSerial[] = {
      {"P 1200", sim::SerialVerb::kGoTo, 1200},  {"P1200", sim::SerialVerb::kUnknown, 0},
      {"S 200", sim::SerialVerb::kSlope, 200},   {"S 2.5", sim::SerialVerb::kUnknown, 0},
      {"? P", sim::SerialVerb::kAskPosition, 0}, {"? PX", sim::SerialVerb::kUnknown, 0},
      {"/H 1", sim::SerialVerb::kHome, 1},       {"O 0A0h", sim::SerialVerb::kSetUp, 0},
      {"+", sim::SerialVerb::kClockwise, 0},     {"++", sim::SerialVerb::kUnknown, 0},
  };
  for (const auto& c : kSerial) {
    SCOPED_TRACE(c.line);
    const sim::SerialCommand command = sim::ParseSerialCommand(c.line);
    EXPECT_EQ(command.verb, c.verb);
    EXPECT_EQ(command.number, c.number);
  }
}

}  // namespace
