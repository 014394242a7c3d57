// The USB controller through the Motor1 library against the bench's
// controller, on the virtual clock: the commands it sends, the type and
// power-off answers, moves and their end reports, and the bounds of its waits.
#include "morvane/m2/motor/usb_controller.h"

#include <functional>

#include <gtest/gtest.h>

#include "morvane/lib/run_exceptions.h"
#include "morvane/m2/motor/controller_choice.h"
#include "morvane/m2/motor/tests/motor_fixture.h"

namespace motor_test {
namespace {

using sim::MotorAxis;
using sim::MotorFront;

class UsbControllerTest : public MotorTest {
 protected:
  explicit UsbControllerTest(sim::BenchSettings settings = {}) : MotorTest(settings) {}

  // The controller an axis would make; the commands the search sent are taken.
  std::unique_ptr<TMotorController1> Make() {
    std::unique_ptr<TMotorController> made = morvane::m2::MakeMotorController(bar());
    EXPECT_EQ(made->MotorControllerType, MotorControllerType1);
    motor().TakeReceived();
    return std::unique_ptr<TMotorController1>(static_cast<TMotorController1*>(made.release()));
  }
  std::vector<std::string> Sent() { return motor().TakeReceivedText(MotorFront::kUsb); }

  // Moves the clock until the bench's table stands, then by one look of the
  // move watcher: each move of the clock runs the watcher to its next wait,
  // so it has reported the end by then. `ends_before` is counted before the
  // move began: the report may come while the test still steps the table.
  void AwaitMoveEnd(int ends_before) {
    while (motor().Moving(MotorAxis::kX)) bench_.time().Advance(50);
    bench_.time().Advance(TMotorController1::kWatchEveryMs);
    ASSERT_GT(MoveEnds(), ends_before);
  }
};

TEST_F(UsbControllerTest, TheSearchFindsTheNewerControllerByItsTypeAnswer) {
  std::unique_ptr<TMotorController> made = morvane::m2::MakeMotorController(bar());
  EXPECT_EQ(searched_, std::vector<std::string>{"UsbMotor0"});  // the library's kMotorSearching reached the bar
  EXPECT_EQ(made->MotorControllerType, MotorControllerType1);
  EXPECT_EQ(made->MotorType, MotorTypeNew);
  EXPECT_TRUE(made->isInstalled());
  EXPECT_EQ(Sent(), std::vector<std::string>{"T?"});
  EXPECT_FALSE(made->Close());  // the library stays open
}

class OlderUsbControllerTest : public UsbControllerTest {
 protected:
  static sim::BenchSettings Older() {
    sim::BenchSettings settings;
    settings.motor.type = 9901;
    return settings;
  }
  OlderUsbControllerTest() : UsbControllerTest(Older()) {}
};

TEST_F(OlderUsbControllerTest, AnswerNineNineZeroOneIsTheOlderGeneration) {
  EXPECT_EQ(Make()->MotorType, MotorTypeOld);
}

TEST_F(UsbControllerTest, EachOperationSendsItsCommands) {
  std::unique_ptr<TMotorController1> c = Make();
  const struct {
    const char* what;
    std::function<void()> operation;
    std::vector<std::string> sent;
  } kCases[] = {
      {"Open(0)", [&] { EXPECT_TRUE(c->Open(0)); }, {"IX", "MX T", "BX 0"}},
      {"Open(1)", [&] { EXPECT_TRUE(c->Open(1)); }, {"IY", "MY R", "BY 0"}},
      {"Open(2)", [&] { EXPECT_TRUE(c->Open(2)); }, {}},
      {"SetSlopeX(1.0)", [&] { c->SetSlopeX(1.0); }, {"SX 1.00"}},
      {"SetSlopeY(0.5)", [&] { c->SetSlopeY(0.5); }, {"SY 0.50"}},
      {"StepCW(120)", [&] { c->StepCW(120); }, {"STY 120", "SYC"}},
      {"StepCCW(75)", [&] { c->StepCCW(75); }, {"STY 75", "SYCC"}},
      {"SetStepSize(25)", [&] { c->SetStepSize(25); }, {"STY 25"}},
      {"Home", [&] { c->Home(); }, {"GYH"}},
      {"GoTo(1200)", [&] { c->GoTo(1200); }, {"GX 1200"}},
      {"GoToFarLimit", [&] { c->GoToFarLimit(); }, {"GX C"}},
      {"GoToNearLimit", [&] { c->GoToNearLimit(); }, {"GX CC"}},
      {"StopMovingX", [&] { c->StopMovingX(); }, {"HX"}},
      {"StopMovingY", [&] { c->StopMovingY(); }, {"HY"}},
      {"SetFirstRateX(400)", [&] { c->SetFirstRateX(400); }, {"FX 400"}},
      {"SetFirstRateY(70)", [&] { c->SetFirstRateY(70); }, {"FY 70"}},
      {"SetRateX(2500)", [&] { c->SetRateX(2500); }, {"RX 2500"}},
      {"SetRateY(120)", [&] { c->SetRateY(120); }, {"RY 120"}},
      {"SetBrakeHoldX(5)", [&] { c->SetBrakeHoldX(5); }, {"BHX 5"}},
      {"SetBrakeHoldY(5)", [&] { c->SetBrakeHoldY(5); }, {"BHY 5"}},
      {"SetBrakingY(true)", [&] { c->SetBrakingY(true); }, {"BY 1"}},
      {"SetBrakingY(false)", [&] { c->SetBrakingY(false); }, {"BY 0"}},
      {"SetPositionX(0)", [&] { c->SetPositionX(0); }, {"ATX 0"}},
      {"SetPositionY(0)", [&] { c->SetPositionY(0); }, {"ATY 0"}},
      {"SpotCheckPositionX", [&] { c->SpotCheckPositionX(); }, {"ATX?"}},
      {"ResetController, ClearCommError, PurgeComm",
       [&] {
         c->ResetController();
         c->ClearCommError();
         c->PurgeComm();
       },
       {}},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.what);
    k.operation();
    EXPECT_EQ(Sent(), k.sent);
  }
}

TEST_F(UsbControllerTest, AControllerThatForgotItsFirstRateWasPoweredOff) {
  std::unique_ptr<TMotorController1> c = Make();
  EXPECT_TRUE(c->wasPowerOff());  // 22 at power-on, and nothing sent yet: 0
  c->SetFirstRateX(400);
  Sent();
  EXPECT_FALSE(c->wasPowerOff());  // the controller holds 400
  EXPECT_EQ(Sent(), std::vector<std::string>{"FX?"});

  // Power lost for two seconds: the question goes unanswered (the library
  // reports the loss and the return), and afterwards the controller holds 22.
  received_.clear();
  motor().LosePower(2000);
  EXPECT_TRUE(c->wasPowerOff());
  EXPECT_TRUE(c->wasPowerOff());
  testing_kit::PumpWaiting();
  EXPECT_EQ(received_, (std::vector<Received>{{morvane::kMotorControllerError, morvane::kMotorControllerError, 0},
                                              {morvane::kMotorControllerBack, morvane::kMotorControllerBack, 0}}));
  c->SetFirstRateX(400);  // what the axis does then: settings sent again
  EXPECT_FALSE(c->wasPowerOff());
}

TEST_F(UsbControllerTest, AMoveToTheFarLimitIsReportedWhenItEnds) {
  std::unique_ptr<TMotorController1> c = Make();
  c->Open(0);
  c->SetFirstRateX(400);
  c->SetRateX(2500);
  c->SetSlopeX(1.0);
  c->SetPositionX(0);
  c->GoToFarLimit();
  EXPECT_TRUE(c->isMovingX());
  c->WaitMovingX(bar());
  bench_.time().Advance(1000);
  EXPECT_EQ(MoveEnds(), 0);
  EXPECT_TRUE(c->isMovingX());
  AwaitMoveEnd(0);
  EXPECT_EQ(received_.back(), (Received{morvane::m2::kReturnMessage, morvane::m2::kMoveEnded, 0}));
  EXPECT_FALSE(c->isMovingX());
  EXPECT_TRUE(c->AtFarLimit());
  EXPECT_FALSE(c->AtNearLimit());
  EXPECT_EQ(c->GetPositionX(), static_cast<int>(motor().Counter(MotorAxis::kX)));
  EXPECT_EQ(c->GetPositionX(), 17500);  // from 100 mm to the far switch at 450 mm, 50 steps/mm

  // Standing, the watcher reports at once.
  c->WaitMovingX(bar());
  ASSERT_TRUE(Await([&] { return MoveEnds() == 2; }));
}

TEST_F(UsbControllerTest, AnAbortedWatchReportsNothingAndEndsWithItsController) {
  std::unique_ptr<TMotorController1> c = Make();
  c->GoToNearLimit();
  c->WaitMovingX(bar());
  c->AbortWaitMovingX();
  while (motor().Moving(MotorAxis::kX)) bench_.time().Advance(50);
  bench_.time().Advance(TMotorController1::kWatchEveryMs);
  ASSERT_TRUE(Await([&] { return c->WaitMoveThreadParam.Done.load(); }));
  EXPECT_EQ(MoveEnds(), 0);

  // A watch still running when its controller goes is stopped and joined.
  c->GoToFarLimit();
  c->WaitMovingX(bar());
  c.reset();
  bench_.time().Advance(60000);
  EXPECT_EQ(MoveEnds(), 0);
}

TEST_F(UsbControllerTest, AReadWithoutAnAnswerFailsAfterOneSecond) {
  std::unique_ptr<TMotorController1> c = Make();
  BindMotor1Library()->Flush();  // the type answer, kept for each group
  motor().SetFault(sim::MotorFault::kNoAnswer);
  char reply[128] = "";
  std::uint64_t start = bench_.time().Now();
  EXPECT_FALSE(c->Read(reply, 0, false));
  EXPECT_EQ(bench_.time().Now() - start, TMotorController1::kReadLimitMs);
  start = bench_.time().Now();
  try {
    c->ReadX(reply, 0, true);
    ADD_FAILURE() << "no xCOMM";
  } catch (const xCOMM& e) {
    EXPECT_STREQ(e.what(), "xCOMM");
  }
  EXPECT_EQ(bench_.time().Now() - start, TMotorController1::kReadLimitMs);

  // The power-off check asks for a few seconds, then counts the silence as a power loss.
  start = bench_.time().Now();
  EXPECT_TRUE(c->wasPowerOff());
  EXPECT_GE(bench_.time().Now() - start, TMotorController1::kAskLimitMs);
  EXPECT_LE(bench_.time().Now() - start, TMotorController1::kAskLimitMs + TMotorController1::kReadLimitMs);
  EXPECT_TRUE(c->Write("IX", true));  // a command cannot fail here
}

// A controller that does not answer its type query, or answers garbage, is
// not taken: after a few seconds the axis gets a serial controller without a
// port, that is none.
TEST_F(UsbControllerTest, AControllerWithoutATypeAnswerIsNotTaken) {
  for (sim::MotorFault fault : {sim::MotorFault::kNoAnswer, sim::MotorFault::kGarbled}) {
    SCOPED_TRACE(static_cast<int>(fault));
    motor().SetFault(fault);
    const std::uint64_t start = bench_.time().Now();
    std::unique_ptr<TMotorController> made = morvane::m2::MakeMotorController(bar());
    EXPECT_GE(bench_.time().Now() - start, TMotorController1::kAskLimitMs);
    EXPECT_LE(bench_.time().Now() - start, TMotorController1::kAskLimitMs + TMotorController1::kReadLimitMs);
    EXPECT_EQ(made->MotorControllerType, MotorControllerType0);
    EXPECT_FALSE(made->isInstalled());
    EXPECT_FALSE(made->Open(0));
  }
}

}  // namespace
}  // namespace motor_test
