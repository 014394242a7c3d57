#include "tablix/trackbars/nd_track_bar.h"

#include <atomic>
#include <cstdio>
#include <memory>

#include "platform/vcl/screen.h"
#include "platform/vcl/exceptions.h"
#include "platform/win/kernel/clock.h"
#include "platform/win/serial_port.h"
#include "tablix/motion/wait_move.h"
#include "tablix/motion/msg_form.h"
#include "components/shared/registry/reg_util.h"
#include "tablix/trackbars/pump.h"
#include "tablix/trackbars/reply_count.h"

namespace tablix {
namespace {

// The scroll code of the end of a step: a key's, or the mouse's when let go.
constexpr int kTrackEnd = 8;

int Mod8(int x) { return ((x % 8) + 8) % 8; }

// The turns from slots (a0, b0) to (a1, b1), counted in slots.
struct WheelTurns {
  WheelTurns(int a0, int b0, int a1, int b1)
      : b_stays(b1 == b0),
        gap(Mod8(b0 - a0)),
        forward_a(Mod8(a1 - a0)),
        back_a(Mod8(a0 - a1)),
        forward_b(Mod8(b1 - b0)),
        back(Mod8(b1 - a1)) {}
  bool b_stays;
  int gap, forward_a, back_a, forward_b, back;
};

std::string Format(const char* format, long value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

bool RingOn(HANDLE port) {
  DWORD lines = 0;
  return GetCommModemStatus(port, &lines) && (lines & MS_RING_ON);
}

}  // namespace

TNDTrackBar::TNDTrackBar(vcl::TComponent* AOwner) : TMotor(AOwner) {
  TickMarks = vcl::tmBoth;
  TickStyle = vcl::tsManual;
  SetRange(0, 63);
  SetLineSize(1);
  SetPageSize(4);
  table_.fill(-1);
  table_[0] = 0;
}

TNDTrackBar::TNDTrackBar(vcl::TComponent* AOwner, TMotor1* motor) : TNDTrackBar(AOwner) {
  first_rate_ = 60;
  rate_ = 120;
  slope_ = 1;
  SetNewMotor(motor);
}

TNDTrackBar::~TNDTrackBar() {
  if (new_motor_) UnhookReplies(new_motor_->OnNewYData, y_replies_);
}

void TNDTrackBar::SetNewMotor(TMotor1* motor) {
  usb_ = true;
  HearMotor(motor);
}

void TNDTrackBar::HearMotor(TMotor1* motor) {
  MoveReplies(new_motor_, motor, &TMotor1::OnNewYData, y_replies_, this);
  y_replies_ = 0;
}

void TNDTrackBar::Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) {
  TMotor::Notification(AComponent, Operation);
  if (Operation == vcl::opRemove && AComponent == new_motor_) {
    new_motor_ = nullptr;
    initialized_ = false;
  }
}

void TNDTrackBar::SetOldMotor() {
  SearchPorts();
  OpenPort(1, Motor);
}

void TNDTrackBar::Assign(const TNDTrackBar& source) {
  TakeOverPort(source);
  usb_ = source.usb_;
  HearMotor(source.new_motor_);
  initialized_ = source.initialized_;
  steps_index_ = source.steps_index_;
  home_offset_ = source.home_offset_;
  list_ = source.list_;
  table_ = source.table_;
  count_ = source.count_;
  slot_a_ = source.slot_a_;
  slot_b_ = source.slot_b_;
  unconfirmed_ = source.unconfirmed_;
  if (EditWheelA) EditWheelA->SetValue(slot_a_);
  if (EditWheelB) EditWheelB->SetValue(slot_b_);
  SetLineSize(source.LineSize());
  SetRange(source.Min(), source.Max());
  SetPageSize(source.PageSize());
  quiet_ = true;
  SetPosition(source.Position());
  quiet_ = false;
  if (SpinEdit) SpinEdit->SetValue(NDValue());
}

void TNDTrackBar::SetHomeOffset(std::int32_t n) {
  const bool changed = n != home_offset_;
  home_offset_ = n;
  if (changed && !Designing() && IsLoaded() && Present()) Home();
}

void TNDTrackBar::SetNDList(const NDList& list) {
  list_ = list;
  table_.fill(-1);
  count_ = 1;
  table_[0] = 0;
  for (int i = 1; i < kCombinations; ++i) {
    if (list_[i].NDValue != list_[table_[count_ - 1]].NDValue) table_[count_++] = i;
  }
  SetMax(count_ - 1);
}

int TNDTrackBar::DensityIndex(int position) const {
  if (position < 0 || position >= kCombinations || table_[position] < 0) return 0;
  return table_[position];
}

int TNDTrackBar::NDPosition() const { return table_[Position()]; }
double TNDTrackBar::NDValue() const { return list_[DensityIndex(Position())].NDValue; }
int TNDTrackBar::WheelA() const { return list_[DensityIndex(Position())].WheelA; }
int TNDTrackBar::WheelB() const { return list_[DensityIndex(Position())].WheelB; }

void TNDTrackBar::SetNDPosition(int index) {
  for (int p = 0; p <= Max(); ++p) {
    if (table_[p] >= index) {
      SetPosition(p);
      return;
    }
  }
}

void TNDTrackBar::SetNDValue(double value) {
  if (Designing()) return;
  int p = Position();
  const double d = NDValue();
  if (value == d) return;
  auto density = [this](int at) { return list_[DensityIndex(at)].NDValue; };
  if (value > d) {
    while (p > 0 && value > density(p)) --p;
  } else {
    while (p < count_ && value < density(p)) ++p;
  }
  SetPosition(std::min(p, Max()));
}

void TNDTrackBar::SetWheelA(int slot) {
  const int b = WheelB();
  for (int p = 0; p < count_; ++p) {
    const NDCombined& entry = list_[table_[p]];
    if (entry.WheelA == slot && entry.WheelB == b) {
      SetPosition(p);
      return;
    }
  }
}

void TNDTrackBar::SetWheelB(int slot) {
  const int a = WheelA();
  for (int p = 0; p < count_; ++p) {
    const NDCombined& entry = list_[table_[p]];
    if (entry.WheelA == a && entry.WheelB == slot) {
      SetPosition(p);
      return;
    }
  }
}

void TNDTrackBar::CloseShutter() {
  saved_position_ = Position();
  SetPosition(0);
}

void TNDTrackBar::UnCloseShutter() {
  SetPosition(saved_position_);
  saved_position_ = 0;
}

void TNDTrackBar::CheckRegistry() {
  TRegUtil reg(nullptr);
  reg.BaseKey = "SOFTWARE\\Quorveld\\Debug\\NDTrackBar";
  first_rate_ = reg.ReadInteger("FIRSTRATE_B", first_rate_);
  rate_ = reg.ReadInteger("RATE_B", rate_);
  slope_ = reg.ReadInteger("SLOPE_B", slope_);
  pause_ms_ = static_cast<DWORD>(reg.ReadInteger("PAUSE_B", static_cast<int>(pause_ms_)));
}

void TNDTrackBar::SendAndWait(const std::string& text) {
  if (!new_motor_) return;
  const int before = y_replies_;
  new_motor_->WriteSome(text);
  const DWORD start = GetTickCount();
  while (y_replies_ == before && GetTickCount() - start < kReplyWaitMs) PumpOnce();
  if (y_replies_ == before) missed_ = true;
}

void TNDTrackBar::AwaitWheels() {
  const DWORD start = GetTickCount();
  while (new_motor_->MovingY() && GetTickCount() - start < kReplyWaitMs) PumpOnce();
  if (new_motor_->MovingY()) missed_ = true;
}

void TNDTrackBar::SetEnabled(bool enabled) {
  if (SpinEdit) SpinEdit->SetEnabled(enabled);
  if (EditWheelA) EditWheelA->SetEnabled(enabled);
  if (EditWheelB) EditWheelB->SetEnabled(enabled);
  TMotor::SetEnabled(enabled);
}

bool TNDTrackBar::InitMotor(bool& calibrate) {
  try {
    if (!Present()) throw EWheelError(0);
    if (Usb()) {
      SendAndWait("MYR\r");
      SendAndWait("T?\r");
      const bool slow = new_motor_->NewYData().find("Slow") != std::string::npos;
      first_rate_ = slow ? 140 : 70;
      rate_ = slow ? 250 : 120;
      SendAndWait("SY0.5\r");
      SendAndWait("BY0\r");
      SendAndWait("FY" + std::to_string(first_rate_) + "\r");
      SendAndWait("RY" + std::to_string(rate_) + " \r");
    }
    Home();
  } catch (const EWheelError&) {
    calibrate = false;
    initialized_ = false;
    throw;
  }
  calibrate = true;
  initialized_ = true;
  return true;
}

void TNDTrackBar::Home() {
  if (!Usb()) {
    HomeSerial();
    return;
  }
  if (vcl::Screen) vcl::Screen->Cursor = vcl::crAppStart;
  try {
    CheckRegistry();
    auto form = std::make_unique<TMsgForm>(this);
    form->SetCaption("Initializing Filter Wheel...");
    form->SetMsg(0, "Initializing Filter Wheel.");
    new_motor_->WriteSome("GYH\r");
    Sleep(100);
    const DWORD start = GetTickCount();
    while (new_motor_->MovingY() && form->Visible() && GetTickCount() - start < kHomeWaitMs) PumpOnce();
    if (!form->Visible()) {
      form.reset();
      new_motor_->WriteSome("HY\r");
      throw EWheelError(1);
    }
    if (new_motor_->MovingY()) {
      form.reset();
      new_motor_->WriteSome("HY\r");
      throw EWheelError(2);
    }
    if (home_offset_ != 0) {
      SendAndWait("STY" + std::to_string(home_offset_) + "\r");
      SendAndWait("SYC\r");
      AwaitWheels();
    }
    SendAndWait("ATY0\r");
    ++homes_;
    slot_a_ = 0;
    slot_b_ = 0;
    missed_ = false;
    unconfirmed_ = false;
    quiet_ = true;
    SetPosition(0);
    quiet_ = false;
    if (EditWheelA) EditWheelA->SetValue(0);
    if (EditWheelB) EditWheelB->SetValue(0);
  } catch (const EWheelError& error) {
    if (vcl::Screen) vcl::Screen->Cursor = vcl::crDefault;
    unconfirmed_ = true;  // the slots are not known: home before the next move
    throw EWheelError(error.Code);
  }
  if (vcl::Screen) vcl::Screen->Cursor = vcl::crDefault;
}

void TNDTrackBar::HomeSerial() {
  if (!Serial()) throw EWheelError(0);
  CheckRegistry();
  if (vcl::Screen) vcl::Screen->Cursor = vcl::crAppStart;
  try {
    auto form = std::make_unique<TMsgForm>(this);
    form->SetCaption("Initializing Filter Wheel...");
    form->SetMsg(0, "Initializing Filter Wheel.");
    form->CancelButton->SetFocus();
    const HANDLE port = Motor.handle;
    InitController(port);
    form->SetCaption("Closing Filter Wheel Shutter...");
    form->SetMsg(0, "Initializing Filter Wheel.");
    WritePort(port, Format("R %ld\r", rate_), true);
    WritePort(port, "F 40\r", true);
    WritePort(port, Format("S %ld\r", slope_), true);
    WritePort(port, Format("N %ld\r", steps_index_), true);
    WritePort(port, "/H 1\r", true);
    Sleep(100);
    if (RingOn(port)) {
      std::atomic<bool> done{false};
      auto wait = std::make_unique<TWaitMove>(port, true, &done, nullptr);
      const DWORD start = GetTickCount();
      while (!done.load(std::memory_order_acquire) && form->Visible() && GetTickCount() - start < kHomeWaitMs)
        PumpOnce();
      if (!done.load(std::memory_order_acquire)) {
        wait.reset();
        const bool cancelled = !form->Visible();
        form.reset();
        throw EWheelError(cancelled ? 1 : 2);
      }
    }
    WritePort(port, Format("F %ld\r", first_rate_), true);
    if (home_offset_ != 0) {
      WritePort(port, "+\r", true);
      WritePort(port, Format("N %ld\r", home_offset_), true);
      WritePort(port, "G\r", true);
      Sleep(100);
      std::string answer;
      WritePort(port, "? B\r", true);
      ReadPort(port, answer, true, 8);
    }
    WritePort(port, "A 0\r", true);
    ++homes_;
    slot_a_ = 0;
    slot_b_ = 0;
    unconfirmed_ = false;
    quiet_ = true;
    SetPosition(0);
    quiet_ = false;
  } catch (const EWheelError& error) {
    if (vcl::Screen) vcl::Screen->Cursor = vcl::crDefault;
    unconfirmed_ = true;  // the slots are not known: home before the next move
    throw EWheelError(error.Code);
  }
  if (vcl::Screen) vcl::Screen->Cursor = vcl::crDefault;
}

void TNDTrackBar::SerialMove(bool clockwise, int steps) {
  const HANDLE port = Motor.handle;
  WritePort(port, clockwise ? "+\r" : "-\r", true);
  WritePort(port, Format("N %ld\r", steps), true);
  WritePort(port, "G\r", true);
  Sleep(100);
  WritePort(port, "? B\r", true);
  std::string answer;
  ReadPort(port, answer, true, 8);  // answered once the wheels stand
}

bool TNDTrackBar::SerialTurnWheels(int a1, int b1) {
  const WheelTurns turns(slot_a_, slot_b_, a1, b1);
  const int s = steps_index_;
  try {
    DWORD errors = 0;
    ClearCommError(Motor.handle, &errors, nullptr);
    PurgeComm(Motor.handle, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
    if (turns.b_stays) {
      if (turns.gap < turns.forward_a) {
        SerialMove(false, turns.back_a * s);
      } else {
        SerialMove(true, turns.forward_a * s);
      }
    } else {
      SerialMove(true, (turns.gap + turns.forward_b) * s);
      Sleep(pause_ms_ / 2);
      SerialMove(false, turns.back * s);
    }
  } catch (const vcl::EInOutError&) {
    return false;
  }
  return true;
}

void TNDTrackBar::UsbTurnWheels(int a1, int b1) {
  const WheelTurns turns(slot_a_, slot_b_, a1, b1);
  const int s = steps_index_;
  auto clockwise = [this](int steps) {
    SendAndWait("STY" + std::to_string(steps) + "\r");
    SendAndWait("SYC\r");
    AwaitWheels();
  };
  auto counter_clockwise = [this](int steps) {
    SendAndWait("STY" + std::to_string(steps) + "\r");
    SendAndWait("SYCC\r");
    AwaitWheels();
  };
  if (turns.b_stays) {
    if (turns.gap < turns.forward_a) {
      counter_clockwise(turns.back_a * s);
    } else {
      clockwise(turns.forward_a * s);
    }
  } else {
    clockwise(turns.gap * s);
    clockwise(turns.forward_b * s);
    Sleep(pause_ms_ / 2);
    if (EditWheelB) EditWheelB->SetValue(b1);
    counter_clockwise(turns.back * s);
  }
  if (EditWheelA) EditWheelA->SetValue(a1);
}

void TNDTrackBar::SetWheels() {
  if (!initialized_ || !Present()) return;
  // The moves under way pump the messages that bring changes: a change is
  // taken up when they end, from the slots they reached.
  if (turning_) {
    pending_ = true;
    wanted_ = Position();
    return;
  }
  if (vcl::Screen) vcl::Screen->Cursor = vcl::crAppStart;
  // Undone however the moves end, a homing's error as well.
  struct Turning {
    TNDTrackBar& bar;
    bool spin_enabled;
    ~Turning() {
      bar.turning_ = false;
      if (bar.SpinEdit) bar.SpinEdit->SetEnabled(spin_enabled);
      if (vcl::Screen) vcl::Screen->Cursor = vcl::crDefault;
    }
  } turning{*this, SpinEdit ? SpinEdit->Enabled() : true};
  turning_ = true;
  if (SpinEdit) SpinEdit->SetEnabled(false);
  do {
    pending_ = false;
    TurnToPosition();
    // The latest change only, once the thumb is let go (its release asks
    // again), and only when it wants another pair.
  } while (pending_ && !(HandleAllocated() && Dragging()) && initialized_ && Present() &&
           (unconfirmed_ || WheelA() != slot_a_ || WheelB() != slot_b_));
}

void TNDTrackBar::TurnToPosition() {
  // After a command without a reply the slots are not known: start from home.
  if (unconfirmed_) {
    const int target = Position();
    Home();
    // Homing shows position 0: back to the position wanted, the latest one
    // when it changed while the wheels homed.
    quiet_ = true;
    SetPosition(pending_ ? wanted_ : target);
    quiet_ = false;
  }
  missed_ = false;
  const int homes = homes_;
  const int a1 = WheelA(), b1 = WheelB();
  const bool usb = Usb();
  bool turned = true;
  if (usb) {
    UsbTurnWheels(a1, b1);
  } else {
    turned = SerialTurnWheels(a1, b1);
  }
  if (turned) {
    Sleep(pause_ms_);
    slot_a_ = a1;
    slot_b_ = b1;
  }
  if (usb && missed_) {
    unconfirmed_ = true;
    vcl::Fire(OnUnconfirmed, this);
  }
  // A homing while these moves ran (the controller initialised again) left
  // the wheels where no plan knows: home again and move on to the position.
  if (homes_ != homes) {
    unconfirmed_ = true;
    pending_ = true;
    wanted_ = Position();
  }
}

void TNDTrackBar::Loaded() {
  TMotor::Loaded();
  if (SpinEdit) {
    SpinEdit->Increment = 0.01;
    SpinEdit->SetMaxValue(100);
    SpinEdit->SetMinValue(0);
    SpinEdit->SetValue(NDValue());
    SpinEdit->OnReturn = [this](vcl::TObject*) {
      if (!(HandleAllocated() && Dragging())) SetNDValue(SpinEdit->Value());
    };
    HookSpinRelease();
  }
  if (EditWheelA) EditWheelA->SetReadOnly(true);
  if (EditWheelB) EditWheelB->SetReadOnly(true);
}

void TNDTrackBar::Changed() {
  if (quiet_) return;
  ChangeHandler();
}

void TNDTrackBar::ChangeHandler() {
  if (SpinEdit) {
    SpinEdit->SetValue(NDValue());
    SpinEdit->Invalidate();
  }
  vcl::Fire(OnChange, this);
  if (!Designing() && !(HandleAllocated() && Dragging())) SetWheels();
}

void TNDTrackBar::Notify(vcl::TMessage& Message) {
  TMotor::Notify(Message);
  if (Message.Msg != WM_HSCROLL && Message.Msg != WM_VSCROLL) return;
  // A mouse release runs the change handler: the thumb let go, the end of
  // pages while the button was held. The end of a key's step does not, as
  // that step has moved the wheels already.
  if (LOWORD(Message.WParam) == kTrackEnd && MousePressed()) ChangeHandler();
}

// The spin buttons' release tells the edit, then this bar: a release at
// either end of the range drives the stage there, though the value stayed.
void TNDTrackBar::HookSpinRelease() {
  TDSpinEdit* edit = SpinEdit;
  edit->Button()->OnMouseUp = [this, edit](vcl::TObject* sender) {
    edit->SpinMouseUp(sender);
    SpinMouseUp();
  };
}

void TNDTrackBar::SpinMouseUp() {
  if (Position() == Min() || Position() == Max()) ChangeHandler();
}

}  // namespace tablix
