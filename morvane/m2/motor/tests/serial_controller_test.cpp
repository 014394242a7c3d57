// The older serial controllers over real pseudo-terminals: the bench's two
// single-axis controllers on COM3 and COM4. Their peers are real threads, so
// the tests of what they do run on the real clock (the bench's table is
// short and its motors fast); the bounds are shown on the virtual clock with
// faults under which the peer never answers.
#include "morvane/m2/motor/serial_controller.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "morvane/lib/run_exceptions.h"
#include "morvane/m2/motor/controller_choice.h"
#include "morvane/m2/motor/tests/motor_fixture.h"
#include "testing/serial_fixture.h"

namespace motor_test {
namespace {

using sim::MotorAxis;
using sim::MotorFront;

// A table of 100 steps (50 to 52 mm), standing in the middle.
sim::BenchSettings ShortTable() {
  sim::BenchSettings settings;
  settings.table.near_limit_mm = 50;
  settings.table.far_limit_mm = 52;
  settings.bench.table_position_mm = 51;
  return settings;
}

void SetPorts(DWORD x, DWORD y) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Quorveld\\ZevM2", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                           nullptr),
            ERROR_SUCCESS);
  RegSetValueEx(key, "COMPORT_X", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&x), sizeof x);
  RegSetValueEx(key, "COMPORT_Y", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&y), sizeof y);
  RegCloseKey(key);
}

class SerialControllerTest : public MotorTest {
 protected:
  explicit SerialControllerTest(testing_kit::MotorBench::Clock clock = testing_kit::MotorBench::Clock::kReal)
      : MotorTest(ShortTable(), clock) {
    ChooseController(0);
  }

  // The table's controller, opened: its reset is taken from what the bench received.
  std::unique_ptr<TMotorController0> OpenTable() {
    std::unique_ptr<TMotorController> made = morvane::m2::MakeMotorController(bar());
    EXPECT_EQ(made->MotorControllerType, MotorControllerType0);
    auto table = std::unique_ptr<TMotorController0>(static_cast<TMotorController0*>(made.release()));
    EXPECT_TRUE(table->Open(0));
    EXPECT_EQ(Lines(3), (std::vector<std::string>{"(reset)", "O 0A0h\r", "/B 5\r"}));
    return table;
  }

  // The next `count` lines the table's controller received (waiting for them).
  std::vector<std::string> Lines(std::size_t count, MotorFront front = MotorFront::kSerialX) {
    EXPECT_TRUE(Await([&] { return pending_[front].size() + Take(front) >= count; }));
    std::vector<std::string>& pending = pending_[front];
    std::vector<std::string> lines(pending.begin(), pending.begin() + std::min(count, pending.size()));
    pending.erase(pending.begin(), pending.begin() + static_cast<long>(lines.size()));
    return lines;
  }
  std::size_t Take(MotorFront front) {
    for (std::string& line : motor().TakeReceivedText(front)) pending_[front].push_back(std::move(line));
    return 0;
  }
  void AwaitStanding() {
    ASSERT_TRUE(Await([&] { return !motor().Moving(MotorAxis::kX); }));
  }

  std::map<MotorFront, std::vector<std::string>> pending_;
};

TEST_F(SerialControllerTest, TheRegistryChoosesThemAndOpeningSetsUpThePort) {
  std::unique_ptr<TMotorController0> table = OpenTable();
  EXPECT_TRUE(table->isInstalled());
  EXPECT_EQ(table->MotorType, MotorTypeOld);
  EXPECT_EQ(table->Motor.COMPort, 3);
  DCB dcb{};
  ASSERT_TRUE(GetCommState(table->Motor.hComm, &dcb));
  EXPECT_EQ(dcb.BaudRate, 9600u);
  EXPECT_EQ(dcb.ByteSize, 8);
  EXPECT_EQ(dcb.Parity, NOPARITY);
  EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
  EXPECT_EQ(dcb.fOutxCtsFlow, 1u);
  EXPECT_EQ(dcb.fOutxDsrFlow, 1u);
  EXPECT_EQ(dcb.fDtrControl, DTR_CONTROL_DISABLE);
  EXPECT_EQ(dcb.fRtsControl, RTS_CONTROL_DISABLE);
  COMMTIMEOUTS timeouts{};
  ASSERT_TRUE(GetCommTimeouts(table->Motor.hComm, &timeouts));
  EXPECT_EQ(timeouts.ReadTotalTimeoutConstant, 1000u);
  EXPECT_EQ(timeouts.WriteTotalTimeoutConstant, 0u);

  std::unique_ptr<TMotorController> wheels = morvane::m2::MakeMotorController(bar());
  EXPECT_TRUE(wheels->Open(1));
  EXPECT_EQ(Lines(3, MotorFront::kSerialY), (std::vector<std::string>{"(reset)", "O 0A0h\r", "/B 5\r"}));
  EXPECT_FALSE(wheels->Open(2));  // two slots only
  EXPECT_TRUE(table->Close());
  EXPECT_EQ(table->Motor.hComm, INVALID_HANDLE_VALUE);
}

TEST_F(SerialControllerTest, ThePortIsNamedByItsDigitAndAMissingOneLeavesNoController) {
  // COM2 names the table's pseudo-terminal too.
  win_testing::MapPort("COM2", bench_.bench().motor_ports().device_path(MotorAxis::kX));
  SetPorts(2, 7);
  std::unique_ptr<TMotorController> table = morvane::m2::MakeMotorController(bar());
  EXPECT_TRUE(table->Open(0));
  EXPECT_EQ(Lines(1), std::vector<std::string>{"(reset)"});
  std::unique_ptr<TMotorController> wheels = morvane::m2::MakeMotorController(bar());
  EXPECT_FALSE(wheels->Open(1));  // COM7 is no port
  EXPECT_FALSE(wheels->isInstalled());
}

TEST(SerialSlots, NoWheelControllerWithoutATableController) {
  TMotorController0::UninstallPorts();
  TMotorController0::Motors[1] = MotorInfo{true, 4, INVALID_HANDLE_VALUE};
  TMotorController0 controller(nullptr);
  EXPECT_FALSE(TMotorController0::Motors[1].isInstalled);
  EXPECT_FALSE(controller.isInstalled());
  EXPECT_FALSE(controller.Open(1));  // without touching a port
  EXPECT_EQ(controller.Motor.hComm, INVALID_HANDLE_VALUE);
}

TEST_F(SerialControllerTest, EachOperationSendsItsLines) {
  std::unique_ptr<TMotorController0> table = OpenTable();
  const struct {
    const char* what;
    std::function<void()> operation;
    std::vector<std::string> lines;
  } kCases[] = {
      {"GoToFarLimit", [&] { table->GoToFarLimit(); }, {"+\r", "C\r", "G\r"}},
      {"GoToNearLimit", [&] { table->GoToNearLimit(); }, {"-\r", "C\r", "G\r"}},
      {"SetSlopeX(200.0)", [&] { table->SetSlopeX(200.0); }, {"S 200\r"}},
      {"SetSlopeY(180.9)", [&] { table->SetSlopeY(180.9); }, {"S 180\r"}},  // truncated
      {"GoTo(60)", [&] { table->GoTo(60); }, {"P 60\r"}},
      {"SetFirstRateX(1)", [&] { table->SetFirstRateX(1); }, {"F 1\r"}},
      {"SetRateX(20)", [&] { table->SetRateX(20); }, {"R 20\r"}},
      {"SetPositionX(0)", [&] { table->SetPositionX(0); }, {"A 0\r"}},
      {"StepCW(120)", [&] { table->StepCW(120); }, {"N 120\r", "+\r", "G\r"}},
      {"StepCCW(25)", [&] { table->StepCCW(25); }, {"N 25\r", "-\r", "G\r"}},
      {"SetStepSize(25)", [&] { table->SetStepSize(25); }, {"N 25\r"}},
      {"Home", [&] { table->Home(); }, {"/H 1\r"}},
      {"ResetController", [&] { table->ResetController(); }, {"(reset)", "O 0A0h\r", "/B 5\r"}},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.what);
    k.operation();
    EXPECT_EQ(Lines(k.lines.size()), k.lines);
  }
  // The holding and braking settings are not the serial controller's.
  table->SetBrakeHoldX(5);
  table->SetBrakeHoldY(5);
  table->SetBrakingY(true);
  table->SetPositionX(7);
  EXPECT_EQ(Lines(1), std::vector<std::string>{"A 7\r"});
}

TEST_F(SerialControllerTest, PositionAndLimitSwitchesAreAskedFor) {
  std::unique_ptr<TMotorController0> table = OpenTable();
  table->SetPositionX(300);
  EXPECT_EQ(table->GetPositionX(), 300);
  // Between the switches the user bits read 3: neither.
  EXPECT_FALSE(table->AtFarLimit());
  EXPECT_FALSE(table->AtNearLimit());
  table->GoToFarLimit();
  AwaitStanding();
  EXPECT_EQ(table->GetPositionX(), 350);
  EXPECT_TRUE(table->AtFarLimit());  // user bits 2
  EXPECT_FALSE(table->AtNearLimit());
  table->GoToNearLimit();
  AwaitStanding();
  EXPECT_FALSE(table->AtFarLimit());  // user bits 1
  EXPECT_TRUE(table->AtNearLimit());
  EXPECT_EQ(table->GetPositionX(), 250);
}

TEST_F(SerialControllerTest, AMoveIsWatchedThroughCts) {
  std::unique_ptr<TMotorController0> table = OpenTable();
  table->SetFirstRateX(1);  // 100 steps a second: the far run takes about half a second
  table->SetRateX(1);
  EXPECT_FALSE(table->isMovingX());
  table->GoToFarLimit();
  ASSERT_TRUE(Await([&] { return table->isMovingX(); }));  // CTS off
  table->WaitMovingX(bar());
  ASSERT_TRUE(testing_kit::PumpUntil([&] { return MoveEnds() == 1; }, 10000));
  EXPECT_FALSE(table->isMovingX());
  EXPECT_EQ(received_.back(), (Received{morvane::m2::kReturnMessage, morvane::m2::kMoveEnded, 0}));

  // Standing: at once.
  table->WaitMovingX(bar());
  ASSERT_TRUE(testing_kit::PumpUntil([&] { return MoveEnds() == 2; }, 10000));

  // Aborted: nothing.
  table->GoToNearLimit();
  ASSERT_TRUE(Await([&] { return table->isMovingX(); }));
  table->WaitMovingX(bar());
  table->AbortWaitMovingX();
  AwaitStanding();
  ASSERT_TRUE(Await([&] { return table->WaitMoveThread.finished(); }));
  EXPECT_EQ(MoveEnds(), 2);
}

TEST_F(SerialControllerTest, AStopRaisesDtrUntilTheTableStands) {
  std::unique_ptr<TMotorController0> table = OpenTable();
  table->SetFirstRateX(1);
  table->SetRateX(1);
  table->GoToFarLimit();
  ASSERT_TRUE(Await([&] { return table->isMovingX(); }));
  Lines(5);  // F, R, +, C, G
  table->StopMovingX();
  EXPECT_FALSE(table->isMovingX());
  EXPECT_EQ(Lines(1), std::vector<std::string>{"(stop)"});
  const int stood = table->GetPositionX();
  EXPECT_LT(stood, 50);  // not at the far switch
}

// A port that goes away under a read: "COM Read Error" with the system's
// text, then xCOMM.
TEST(SerialReadFailure, IsShownAndThrown) {
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  win_testing::MapPort("COM5", ::ptsname(master));
  TMotorController0::InstallPorts(5, 6);
  TMotorController0 table(nullptr);
  ASSERT_TRUE(table.Open(0));
  ::close(master);
  char reply[16] = "";
  try {
    table.Read(reply, 11, true);
    ADD_FAILURE() << "no xCOMM";
  } catch (const xCOMM& e) {
    EXPECT_STREQ(e.what(), "xCOMM");
  }
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "COM Read Error");
  EXPECT_EQ(boxes.shown()[0].flags, MB_OK | MB_ICONEXCLAMATION);
  EXPECT_EQ(boxes.shown()[0].owner, nullptr);
  EXPECT_FALSE(boxes.shown()[0].text.empty());
  EXPECT_FALSE(table.Write("G\r", false));  // a failed write shows nothing
  EXPECT_EQ(boxes.shown().size(), 1u);
  TMotorController0::UninstallPorts();
}

class SerialFaultTest : public SerialControllerTest {
 protected:
  SerialFaultTest() : SerialControllerTest(testing_kit::MotorBench::Clock::kVirtual) {}
};

// Silence and garbage are no position: xCOMM, without a box (a read that
// runs out of time is no failure of the port). The limit query reads no switch.
TEST_F(SerialFaultTest, NoAnswerAndGarbageAreNoPosition) {
  std::unique_ptr<TMotorController0> table = OpenTable();
  // Each unanswered read lasts the port's second of real time.
  motor().SetFault(sim::MotorFault::kNoAnswer);
  EXPECT_THROW(table->GetPositionX(), xCOMM);
  EXPECT_FALSE(table->AtFarLimit());
  motor().SetFault(sim::MotorFault::kGarbled);
  EXPECT_THROW(table->GetPositionX(), xCOMM);
  EXPECT_FALSE(table->AtFarLimit());
  EXPECT_FALSE(table->AtNearLimit());
  EXPECT_TRUE(boxes_.shown().empty());
}

// Without power the controller holds CTS off and ignores DTR: the stop gives
// up after its limit.
TEST_F(SerialFaultTest, AStopThatNeverComesIsGivenUpOnAfterItsLimit) {
  std::unique_ptr<TMotorController0> table = OpenTable();
  motor().LosePower(600000);
  EXPECT_TRUE(table->isMovingX());
  const std::uint64_t start = bench_.time().Now();
  table->StopMovingX();
  EXPECT_EQ(bench_.time().Now() - start, morvane::m2::kStopLimitMs);
  EXPECT_TRUE(table->isMovingX());
}

}  // namespace
}  // namespace motor_test
