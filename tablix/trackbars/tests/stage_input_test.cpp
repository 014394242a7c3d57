// What the user does to the two sliders, timed as a user does it: keys
// pressed quickly or held, the channel clicked or held, the thumb dragged,
// the spin edit's arrows and typed values, any of them while a move runs.
// Whatever came, once the motion settles the controller stands where the
// slider, its edit and the slot boxes say. On a clock that keeps going by
// itself: a move takes the controller's time and no real time.
#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/vcl/timer.h"
#include "platform/win/kernel/clock.h"
#include "tablix/trackbars/nd_table.h"
#include "tablix/trackbars/nd_track_bar.h"
#include "tablix/trackbars/tests/bench_fixture.h"
#include "tablix/trackbars/tests/default_slots.h"
#include "tablix/trackbars/z_track_bar.h"
#include "testing/message_pump.h"
#include "testing/ui_input.h"

namespace tablix {
namespace {

// One thing the user does, `at` ms after the sequence began.
struct Act {
  DWORD at;
  std::function<void()> act;
};
using Acts = std::vector<Act>;

// A key held from `from` to `to`: down, the keyboard's repeats every 40 ms
// after half a second, up.
Acts Hold(UINT key, DWORD from, DWORD to) {
  Acts acts{{from, [key] { testing_kit::KeyDown(key); }}};
  for (DWORD t = from + 500; t < to; t += 40) acts.push_back({t, [key] { testing_kit::KeyDown(key); }});
  acts.push_back({to, [key] { testing_kit::KeyUp(key); }});
  return acts;
}

Acts Key(UINT key, DWORD at) {
  return {{at, [key] { testing_kit::Press(key); }}};
}

Acts operator+(Acts a, const Acts& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class StageInputTest : public tablix_test::BenchTest {
 protected:
  explicit StageInputTest(sim::BenchSettings settings = {}) : BenchTest(settings) {
    form_->SetBounds(100, 100, 560, 220);
    nd_spin_ = Place(new components::shared::TDSpinEdit(form_), 10, 10, 80, 24);
    wheel_a_ = Place(new components::shared::TISpinEdit(form_), 10, 40, 40, 24);
    wheel_b_ = Place(new components::shared::TISpinEdit(form_), 50, 40, 40, 24);
    nd_ = Place(new TNDTrackBar(form_, motor1_), 96, 10, 437, 56);
    nd_->SpinEdit = nd_spin_;
    nd_->EditWheelA = wheel_a_;
    nd_->EditWheelB = wheel_b_;
    nd_->SetNDList(BuildNDCombinations(tablix_test::kA, tablix_test::kB));
    z_spin_ = Place(new components::shared::TDSpinEdit(form_), 10, 110, 80, 24);
    z_ = Place(new TZTrackBar(form_), 96, 110, 437, 36);
    z_->SpinEdit = z_spin_;
    z_->SetNewMotor(motor1_);
    form_->FinishLoading();
    form_->Show();
  }
  template <class Control>
  Control* Place(Control* control, int left, int top, int width, int height) {
    control->SetParent(form_);
    control->SetBounds(left, top, width, height);
    return control;
  }

  // Plays the acts on a timer of this thread, so that each comes in whatever
  // loop pumps at its time (a wheel move's wait, a mouse press followed),
  // then waits until `settled` has held for 1.5 s of the clock: longer than
  // the pause after a table move, whose end is told after it.
  void Play(Acts acts, const std::function<bool()>& settled) {
    std::stable_sort(acts.begin(), acts.end(), [](const Act& a, const Act& b) { return a.at < b.at; });
    const DWORD start = GetTickCount();
    std::size_t next = 0;
    auto* user = new vcl::TTimer(form_);
    const auto arm = [&] {
      user->SetEnabled(false);
      if (next == acts.size()) return;
      const DWORD now = GetTickCount() - start;
      user->SetInterval(acts[next].at > now ? acts[next].at - now : 1);
      user->SetEnabled(true);
    };
    user->SetOnTimer([&](vcl::TObject*) {
      while (next < acts.size() && GetTickCount() - start >= acts[next].at) acts[next++].act();
      arm();
    });
    arm();
    DWORD quiet_since = 0;
    bool quiet = false;
    ASSERT_TRUE(PumpUntil([&] {
      if (next < acts.size() || !settled()) return quiet = false;
      if (!quiet) quiet_since = GetTickCount();
      quiet = true;
      return GetTickCount() - quiet_since >= 1500;
    })) << "the stage did not settle";
    delete user;
  }

  // Points of the sliders, in their client coordinates.
  static POINT ThumbOf(TMotor* bar) {
    const vcl::TRect t = bar->ThumbRect();
    return POINT{(t.left + t.right) / 2, (t.top + t.bottom) / 2};
  }
  static POINT Along(TMotor* bar, int dx) {
    const POINT thumb = ThumbOf(bar);
    return POINT{thumb.x + dx, thumb.y};
  }
  // The left button pressed at `dx` pixels right of the thumb, let go `hold` ms later.
  static Acts Press(TMotor* bar, DWORD at, int dx, DWORD hold) {
    return {{at,
             [bar, dx] {
               testing_kit::MoveTo(bar->Handle(), Along(bar, dx));
               testing_kit::PressButton();
             }},
            {at + hold, [] { testing_kit::ReleaseButton(); }}};
  }
  // The thumb taken and moved right by `step` pixels every 100 ms, `steps`
  // times, then let go.
  static Acts Drag(TMotor* bar, DWORD at, int step, int steps) {
    auto grip = std::make_shared<POINT>();
    Acts acts{{at, [bar, grip] {
                 *grip = ThumbOf(bar);
                 testing_kit::MoveTo(bar->Handle(), *grip);
                 testing_kit::PressButton();
               }}};
    for (int k = 1; k <= steps; ++k) {
      acts.push_back({at + 100 * static_cast<DWORD>(k), [bar, grip, step, k] {
                        testing_kit::MoveTo(bar->Handle(), POINT{grip->x + step * k, grip->y});
                      }});
    }
    acts.push_back({at + 100 * static_cast<DWORD>(steps + 1), [] { testing_kit::ReleaseButton(); }});
    return acts;
  }
  // A click on the spin edit's up or down arrow.
  static Acts SpinArrow(components::shared::TTimerSpeedButton* arrow, HWND pair, DWORD at) {
    return {{at, [arrow, pair] {
               testing_kit::Click(pair, POINT{arrow->Left() + arrow->Width() / 2, arrow->Top() + arrow->Height() / 2});
             }}};
  }
  static Acts SpinUp(components::shared::TDSpinEdit* edit, DWORD at) {
    return SpinArrow(edit->Button()->UpButton(), edit->Button()->Handle(), at);
  }
  static Acts SpinDown(components::shared::TDSpinEdit* edit, DWORD at) {
    return SpinArrow(edit->Button()->DownButton(), edit->Button()->Handle(), at);
  }
  // A value typed over the spin edit's text and Enter.
  static Acts TypeInto(components::shared::TDSpinEdit* edit, DWORD at, std::string text) {
    return {{at, [edit, text] {
               edit->SetFocus();
               edit->SelectAll();
               testing_kit::TypeText(text);
               testing_kit::Press(VK_RETURN);
             }}};
  }

  struct Sequence {
    const char* what;
    std::function<Acts()> acts;
  };
  // What the user does to `bar`: keys, the mouse, and the acts on its spin
  // edit given; a press in the channel is held `hold` ms.
  static std::vector<Sequence> Sequences(TMotor* bar, DWORD hold, Acts spin_arrow, Acts typed) {
    return {
        {"three Right keys 0.3 s apart", [] { return Key(VK_RIGHT, 0) + Key(VK_RIGHT, 300) + Key(VK_RIGHT, 600); }},
        {"Right held with the keyboard's repeats", [] { return Hold(VK_RIGHT, 0, 2500); }},
        {"a press held in the channel", [bar, hold] { return Press(bar, 0, 150, hold); }},
        {"a click in the channel", [bar] { return Press(bar, 0, 150, 80); }},
        {"a thumb drag", [bar] { return Drag(bar, 0, 30, 4); }},
        // Keys and the mouse while the stage moves for the first key.
        {"keys during a move", [] { return Key(VK_RIGHT, 0) + Key(VK_NEXT, 400) + Key(VK_LEFT, 900); }},
        {"a drag during a move", [bar] { return Key(VK_RIGHT, 0) + Drag(bar, 300, 40, 3); }},
        {"a click in the channel during a move", [bar] { return Key(VK_RIGHT, 0) + Press(bar, 300, 150, 80); }},
        {"the spin edit's arrow", [spin_arrow] { return spin_arrow; }},
        {"a typed value", [typed] { return typed; }},
    };
  }

  components::shared::TDSpinEdit* nd_spin_ = nullptr;
  components::shared::TISpinEdit* wheel_a_ = nullptr;
  components::shared::TISpinEdit* wheel_b_ = nullptr;
  TNDTrackBar* nd_ = nullptr;
  components::shared::TDSpinEdit* z_spin_ = nullptr;
  TZTrackBar* z_ = nullptr;
};

TEST_F(StageInputTest, TheWheelsEndWhereTheWindowSaysWhateverTheUserDid) {
  // The held press outlasts the first page's move, so that pages follow under the mouse.
  const std::vector<Sequence> kSequences = Sequences(nd_, 6000, SpinDown(nd_spin_, 0), TypeInto(nd_spin_, 0, "2.5"));
  for (const Sequence& sequence : kSequences) {
    SCOPED_TRACE(sequence.what);
    bool calibrate = true;
    ASSERT_TRUE(nd_->InitMotor(calibrate));
    nd_->SetFocus();
    Play(sequence.acts(), [&] { return !motor().Moving(sim::MotorAxis::kY) && nd_spin_->Enabled(); });
    EXPECT_NE(nd_->Position(), 0) << "the user's acts moved nothing";
    EXPECT_EQ(motor().WheelSlot(0), nd_->WheelA());
    EXPECT_EQ(motor().WheelSlot(1), nd_->WheelB());
    EXPECT_EQ(nd_->CurrentA(), nd_->WheelA());
    EXPECT_EQ(nd_->CurrentB(), nd_->WheelB());
    EXPECT_EQ(wheel_a_->Value(), nd_->WheelA());
    EXPECT_EQ(wheel_b_->Value(), nd_->WheelB());
    EXPECT_DOUBLE_EQ(nd_spin_->Value(), nd_->NDValue());
    EXPECT_FALSE(nd_->LastMoveUnconfirmed());
  }
}

TEST_F(StageInputTest, TheTableEndsWhereTheWindowSaysWhateverTheUserDid) {
  const std::vector<Sequence> kSequences = Sequences(z_, 2000, SpinUp(z_spin_, 0), TypeInto(z_spin_, 0, "312.5"));
  z_->SetZCal(420);
  bool calibrate = true;
  ASSERT_TRUE(z_->InitMotor(calibrate, false));
  for (const Sequence& sequence : kSequences) {
    SCOPED_TRACE(sequence.what);
    z_->SetZPosition(200);
    ASSERT_TRUE(PumpUntil([&] { return !z_->GetMoving() && z_spin_->Enabled() && z_->Position() == 10000; }));
    z_->SetFocus();
    Play(sequence.acts(), [&] { return !motor().Moving(sim::MotorAxis::kX) && z_spin_->Enabled(); });
    EXPECT_NE(z_->Position(), 10000) << "the user's acts moved nothing";
    EXPECT_EQ(static_cast<std::int32_t>(motor().Counter(sim::MotorAxis::kX)), z_->Position());
    EXPECT_DOUBLE_EQ(z_spin_->Value(), z_->ZPosition());
  }
}

// The wheels' home sensor lies 10 steps before slot 0.
class WheelHomingTest : public StageInputTest {
 protected:
  static sim::BenchSettings OffsetHome() {
    sim::BenchSettings settings;
    settings.wheels.home_offset = 10;
    return settings;
  }
  WheelHomingTest() : StageInputTest(OffsetHome()) {}
};

// The settings' right home offset, taken while a key's wheel move runs,
// homes the wheels again (the thumb to 0); that move's plan no longer knows
// where they are: its steps left are dropped, and the wheels home once more
// and go on to the slider's position, also after a key pressed meanwhile.
TEST_F(WheelHomingTest, AHomingDuringAWheelMoveIsFollowedByAnotherFromHome) {
  bool calibrate = true;
  ASSERT_TRUE(nd_->InitMotor(calibrate));
  nd_->SetFocus();
  const Acts acts = Key(VK_RIGHT, 0) + Acts{{300, [this] { nd_->SetHomeOffset(10); }}} + Key(VK_RIGHT, 500);
  Received();
  Play(acts, [&] { return !motor().Moving(sim::MotorAxis::kY) && nd_spin_->Enabled(); });
  // What the first move still had to do was not sent after the homing: the
  // wheels homed again at once (a move's end told late would cut a homing).
  const std::vector<std::string> sent = Received();
  const auto homed = std::find(sent.begin(), sent.end(), "ATY0");
  ASSERT_NE(homed, sent.end());
  ASSERT_NE(homed + 1, sent.end());
  EXPECT_EQ(homed[1], "GYH");
  EXPECT_EQ(motor().WheelSlot(0), nd_->WheelA());
  EXPECT_EQ(motor().WheelSlot(1), nd_->WheelB());
  EXPECT_EQ(nd_->CurrentA(), nd_->WheelA());
  EXPECT_EQ(nd_->CurrentB(), nd_->WheelB());
  EXPECT_FALSE(nd_->LastMoveUnconfirmed());
}

class TableInputTest : public StageInputTest {
 protected:
  TableInputTest() {
    z_->SetZCal(420);
    bool calibrate = true;
    EXPECT_TRUE(z_->InitMotor(calibrate, false));
    z_->SetZPosition(200);
    EXPECT_TRUE(Settled());
    z_->SetFocus();
    Received();
  }
  bool Settled() {
    return PumpUntil([&] { return !z_->GetMoving() && z_spin_->Enabled(); });
  }
  static long Count(const std::vector<std::string>& lines, const std::string& head) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.compare(0, head.size(), head) == 0 && (line.size() == head.size() || std::isdigit(line[head.size()]));
    });
  }
};

// A click on the thumb while the table moves lets that move run on: its
// release neither halts it nor sends it again.
TEST_F(TableInputTest, AClickOnTheThumbDuringAMoveSendsNothing) {
  Play(Key(VK_NEXT, 0) + Press(z_, 100, 0, 80),
       [&] { return !motor().Moving(sim::MotorAxis::kX) && z_spin_->Enabled(); });
  const std::vector<std::string> sent = Received();
  EXPECT_EQ(Count(sent, "HX"), 1);  // the key's
  EXPECT_EQ(Count(sent, "GX"), 1);
  EXPECT_EQ(z_->Position(), 10000 + z_->PageSize());
  EXPECT_EQ(static_cast<std::int32_t>(motor().Counter(sim::MotorAxis::kX)), z_->Position());
}

// The end of a waited move is told by a message after the wait; told while
// the next move runs it is no end of that one: the bar still shows the
// table moving (its edit disabled, the thumb following the table) until the
// table stands.
TEST_F(TableInputTest, TheToldEndOfAnEarlierMoveIsNoEndOfTheOneRunning) {
  const std::int32_t first = z_->ToSteps(250);
  z_->SetPositionWait(first);
  z_->SetZPosition(350);  // some 4 s on the bench
  const DWORD start = GetTickCount();
  ASSERT_TRUE(PumpUntil([&] { return GetTickCount() - start >= 1500; }));
  ASSERT_TRUE(z_->GetMoving());
  EXPECT_FALSE(z_spin_->Enabled());
  EXPECT_GT(z_->Position(), first);
  ASSERT_TRUE(Settled());
  EXPECT_EQ(z_->Position(), z_->ToSteps(350));
  EXPECT_EQ(static_cast<std::int32_t>(motor().Counter(sim::MotorAxis::kX)), z_->Position());
  EXPECT_DOUBLE_EQ(z_spin_->Value(), z_->ZPosition());
}

}  // namespace
}  // namespace tablix
