#include "tablix/trackbars/nd_track_bar.h"

#include <memory>

#include "platform/ui/track_bar.h"
#include "platform/vcl/exceptions.h"
#include "platform/win/kernel/clock.h"
#include "components/shared/registry/reg_util.h"
#include "tablix/trackbars/busy_cursor.h"
#include "tablix/trackbars/nd_table.h"
#include "tablix/trackbars/reply_count.h"

namespace tablix {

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
  transport_ = Transport::Usb(*this);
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

void TNDTrackBar::Assign(const TNDTrackBar& source) {
  TakeOverPort(source);
  transport_ = source.transport_->For(*this);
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
  ShowPosition(source.Position());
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
    if (Hundredths(list_[i].NDValue) != Hundredths(list_[table_[count_ - 1]].NDValue)) table_[count_++] = i;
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
  // In hundredths, as the densities are held: a typed 2.45 is reached by a
  // pair whose sum is 2.45.
  const std::int64_t x = Hundredths(value);
  int p = Position();
  const std::int64_t d = Hundredths(NDValue());
  if (x == d) return;
  auto density = [this](int at) { return Hundredths(list_[DensityIndex(at)].NDValue); };
  if (x > d) {
    while (p > 0 && x > density(p)) --p;
  } else {
    while (p < count_ && x < density(p)) ++p;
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
  components::shared::TRegUtil reg(nullptr);
  reg.BaseKey = "SOFTWARE\\Quorveld\\Debug\\NDTrackBar";
  first_rate_ = reg.ReadInteger("FIRSTRATE_B", first_rate_);
  rate_ = reg.ReadInteger("RATE_B", rate_);
  slope_ = reg.ReadInteger("SLOPE_B", slope_);
  pause_ms_ = static_cast<DWORD>(reg.ReadInteger("PAUSE_B", static_cast<int>(pause_ms_)));
}

void TNDTrackBar::SetEnabled(bool enabled) {
  if (SpinEdit) SpinEdit->SetEnabled(enabled);
  if (EditWheelA) EditWheelA->SetEnabled(enabled);
  if (EditWheelB) EditWheelB->SetEnabled(enabled);
  TMotor::SetEnabled(enabled);
}

bool TNDTrackBar::InitMotor(bool& calibrate) {
  try {
    if (!Present()) throw EWheelError(StageErrorCode::kNoController);
    transport_->SendRates();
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
  if (!Present()) throw EWheelError(StageErrorCode::kNoController);
  CheckRegistry();
  const BusyCursor cursor(BusyCursor::After::kDefault);
  try {
    transport_->Home();
  } catch (const EWheelError& error) {
    unconfirmed_ = true;  // the slots are not known: home before the next move
    throw EWheelError(error.Code);
  }
}

void TNDTrackBar::AtHome() {
  ++homes_;
  slot_a_ = 0;
  slot_b_ = 0;
  unconfirmed_ = false;
  ShowPosition(0);
}

void TNDTrackBar::ShowPosition(int position) {
  quiet_ = true;
  SetPosition(position);
  quiet_ = false;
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
  const BusyCursor cursor(BusyCursor::After::kDefault);
  // Undone however the moves end, a homing's error as well.
  struct Turning {
    TNDTrackBar& bar;
    bool spin_enabled;
    ~Turning() {
      bar.turning_ = false;
      if (bar.SpinEdit) bar.SpinEdit->SetEnabled(spin_enabled);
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
    ShowPosition(pending_ ? wanted_ : target);
  }
  missed_ = false;
  const int homes = homes_;
  const int a1 = WheelA(), b1 = WheelB();
  if (transport_->Turn(a1, b1)) {
    Sleep(pause_ms_);
    slot_a_ = a1;
    slot_b_ = b1;
  }
  // Only the two-axis controller's commands are answered, and so missed.
  if (missed_) {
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
  // TB_ENDTRACK ends a key's step and a mouse press alike. A mouse release
  // runs the change handler: the thumb let go, the end of pages while the
  // button was held. The end of a key's step does not, as that step has
  // moved the wheels already.
  if (LOWORD(Message.WParam) == TB_ENDTRACK && MousePressed()) ChangeHandler();
}

// The spin buttons' release tells the edit, then this bar: a release at
// either end of the range drives the stage there, though the value stayed.
void TNDTrackBar::HookSpinRelease() {
  components::shared::TDSpinEdit* edit = SpinEdit;
  edit->Button()->OnMouseUp = [this, edit](vcl::TObject* sender) {
    edit->SpinMouseUp(sender);
    SpinMouseUp();
  };
}

void TNDTrackBar::SpinMouseUp() {
  if (Position() == Min() || Position() == Max()) ChangeHandler();
}

}  // namespace tablix
