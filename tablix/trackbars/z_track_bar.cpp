/*
 * Turns slider, spin edit and millimetre calls into moves of a motor-driven table and shows where
 * the table stands afterwards. A new Position reaches Changed and then ChangeHandler, which halts
 * a running move and calls TableGoTo; the end comes back as a kMoveFinished message that Dispatch
 * hands to TableStop. The controller's side goes through transport_, while quiet_ keeps the
 * closing position update from starting another move. InitMotor has to succeed, or Assign copy an
 * initialized bar, before TableGoTo sends anything.
 */
#include "tablix/trackbars/z_track_bar.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string_view>

#include "platform/ui/track_bar.h"
#include "platform/vcl/screen.h"
#include "platform/win/cursor_position.h"
#include "platform/win/window_position.h"
#include "platform/win/kernel/clock.h"
#include "platform/win/post.h"
#include "platform/vcl/exceptions.h"
#include "tablix/motion/motor_commands.h"
#include "tablix/motion/msg_form.h"
#include "tablix/motion/wait_move.h"
#include "components/shared/registry/reg_util.h"
#include "tablix/trackbars/busy_cursor.h"
#include "tablix/trackbars/reply_count.h"

namespace tablix {
namespace {

// A slow table's counter at its far limit, as kSlowTableFarCount sets it: the
// travel is what the counter lost on the run back to the near limit.
constexpr std::int32_t kSlowTableFarCounter = 100000;

// The controller's position counter has 24 bits: passed below zero it counts
// down from this.
constexpr std::int32_t kCounterWrap = 0xFFFFFF;

// The digits of a counter command, read at compile time.
constexpr std::int32_t CountIn(std::string_view command) {
  std::int32_t count = 0;
  for (const char c : command) {
    // Characters other than digits are skipped, so separate groups run together: "A12B3" would
    // give 123.
    if (c >= '0' && c <= '9') count = count * 10 + (c - '0');
  }
  return count;
}
// Ties the travel arithmetic in SettleAtMinPoint to the command text: changing one without the
// other stops the build.
static_assert(CountIn(kSlowTableFarCount) == kSlowTableFarCounter);

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

TZTrackBar::TZTrackBar(vcl::TComponent* AOwner) : TMotor(AOwner) {
  // At the default 50 steps per mm this is 300 to 1300 mm.
  SetRange(15000, 65000);
  SetPosition(15000);
  TickMarks = vcl::tmBoth;
  TickStyle = vcl::tsManual;
  SetLineSize(ToSteps(line_mm_));
  SetPageSize(ToSteps(page_mm_));
  if (!Designing()) {
    timer_ = new vcl::TTimer(this);
    timer_->SetEnabled(false);
    timer_->SetInterval(kPollMs);
    timer_->SetOnTimer([this](vcl::TObject*) { PollPosition(); });
  }
}

TZTrackBar::~TZTrackBar() {
  // First: ending the watch delivers the controller's queued replies.
  if (new_motor_) UnhookReplies(new_motor_->OnNewXData, x_replies_);
  watch_.reset();
}

// Adding a half before the cast rounds lengths from zero up to the nearest step: 10.014 mm at 50
// steps per mm is 500.7, then 501.2, cut to 501.
std::int32_t TZTrackBar::ToSteps(double mm) const { return static_cast<std::int32_t>(mm * StepsMM + 0.5); }

void TZTrackBar::SetZLineSize(double mm) {
  line_mm_ = mm;
  SetLineSize(ToSteps(mm));
  if (SpinEdit) SpinEdit->Increment = mm;
}

void TZTrackBar::SetZPageSize(double mm) {
  page_mm_ = mm;
  SetPageSize(ToSteps(mm));
}

void TZTrackBar::SetZMax(double mm) {
  SetMax(ToSteps(mm));
  if (ZSelStart() > mm) SetZSelStart(mm);
  if (ZPosition() > mm) SetZPosition(mm);
  if (SpinEdit) SpinEdit->SetMaxValue(mm);
}

void TZTrackBar::SetZMin(double mm) {
  SetMin(ToSteps(mm));
  if (ZSelEnd() < mm) SetZSelEnd(mm);
  if (ZPosition() < mm) SetZPosition(mm);
  if (SpinEdit) SpinEdit->SetMinValue(mm);
}

void TZTrackBar::SetZPosition(double mm) {
  mm = std::min(std::max(mm, ZMin()), ZMax());
  const std::int32_t steps = ToSteps(mm);
  if (SpinEdit) SpinEdit->SetValue(mm);
  // An unchanged position is sent to the table directly; a new one gets there through SetPosition
  // and the change handler.
  if (steps == Position()) {
    TableGoTo(Position(), false);
  } else {
    SetPosition(steps);
  }
}

void TZTrackBar::SetZSelEnd(double mm) {
  SetSelEnd(ToSteps(std::min(mm, ZMax())));
  SetSelStart(SelStart());
}

void TZTrackBar::SetZSelStart(double mm) {
  SetSelStart(ToSteps(std::max(mm, ZMin())));
  SetSelEnd(SelEnd());
}

// Without a controller these three answer false and leave the transport's query unasked.
bool TZTrackBar::AtFarLimit() const { return Present() && transport_->AtFarLimit(); }
bool TZTrackBar::AtNearLimit() const { return Present() && transport_->AtNearLimit(); }
bool TZTrackBar::GetMoving() const { return Present() && transport_->Moving(); }

void TZTrackBar::SetNewMotor(TMotor1* motor) {
  transport_ = Transport::Usb(*this);
  HearMotor(motor);
}

void TZTrackBar::HearMotor(TMotor1* motor) { MoveReplies(new_motor_, motor, &TMotor1::OnNewXData, x_replies_, this); }

void TZTrackBar::Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) {
  TMotor::Notification(AComponent, Operation);
  if (Operation == vcl::opRemove && AComponent == new_motor_) {
    watch_.reset();  // it asks the controller whether the table moves
    new_motor_ = nullptr;
    // TableGoTo now returns at once until InitMotor succeeds again.
    initialized_ = false;
  }
}

void TZTrackBar::Assign(const TZTrackBar& source) {
  TakeOverPort(source);
  // For builds a transport of the same kind bound to this bar; sharing the source's would report
  // the moves to the source.
  transport_ = source.transport_->For(*this);
  HearMotor(source.new_motor_);
  initialized_ = source.initialized_;
  StepsMM = source.StepsMM;
  if (SpinEdit && source.SpinEdit) SpinEdit->SetValue(source.SpinEdit->Value());
  SetSelStart(source.SelStart());
  SetSelEnd(source.SelEnd());
  line_mm_ = source.line_mm_;
  page_mm_ = source.page_mm_;
  SetLineSize(source.LineSize());
  SetPageSize(source.PageSize());
  SetRange(source.Min(), source.Max());
  if (source.GetMoving()) {
    watch_ = transport_->Watch();
  } else {
    // The posted message makes Dispatch call TableStop, which takes the position from the
    // controller instead of from the source bar.
    PostMessage(Handle(), kMoveFinished, 0, 0);
  }
}

void TZTrackBar::Log(const std::string& text) {
  if (DebugLog) DebugLog->Log(text + "\n");
}

void TZTrackBar::SetEnabled(bool enabled) {
  if (SpinEdit) SpinEdit->SetEnabled(enabled);
  TMotor::SetEnabled(enabled);
}

// Each read passes the current value as its default. A nonzero FastStart matters most: InitMotor
// then skips the run to the far limit and SettleAtMinPoint takes that value as Min.
void TZTrackBar::CheckRegistry() {
  components::shared::TRegUtil reg(nullptr);
  reg.BaseKey = "SOFTWARE\\Quorveld\\Debug\\ZTrackBar";
  fast_start_ = reg.ReadInteger("FastStart", fast_start_);
  first_rate_ = reg.ReadInteger("FIRSTRATE_A", first_rate_);
  rate_ = reg.ReadInteger("RATE_A", rate_);
  slope_ = reg.ReadInteger("SLOPE_A", static_cast<int>(slope_));
  pause_ms_ = static_cast<DWORD>(reg.ReadInteger("PAUSE_A", static_cast<int>(pause_ms_)));
}

void TZTrackBar::MoveToCalibrationPoint(TMsgForm* form) {
  form->SetCaption("Moving Table To Calibration Point...");
  form->SetMsg(0, "Initializing Translation Table.");
  if (form->CancelButton->Visible()) form->CancelButton->SetFocus();
  transport_->RunToFarLimit(form);
}

void TZTrackBar::StartToMinPoint(TMsgForm* form, bool calibrate) {
  form->SetCaption("Moving Table To Min Point...");
  form->SetMsg(0, "Initializing Translation Table.");
  if (calibrate && form->CancelButton->Visible()) form->CancelButton->SetFocus();
  transport_->StartToNearLimit();
}

void TZTrackBar::SettleAtMinPoint(TMsgForm* form, bool calibrate, bool calibrating) {
  transport_->AwaitNearLimit(form, calibrating);
  if (calibrating && slow_) {
    // Read before SetZMin and CountX change the range and the counter. With 40000 left, the travel
    // is 60000 steps, or 1200 mm at 50 per mm; a z_cal_ of 165 then gives a range of 165 to 1365
    // mm.
    const std::int32_t travel = kSlowTableFarCounter - transport_->Counter(Min());
    SetZMin(z_cal_);
    SendAndWait(CountX(Min()));
    SetZMax(ZMin() + static_cast<double>(travel) / StepsMM);
  } else if (calibrating) {
    const std::int32_t near = transport_->Counter(Min());
    // The run back only counts down, so a reading above Max means it passed zero. With Max 65000
    // and a reading of 16770000, the new Max is 65000 + 16777215 - 16770000 = 72215. The wider
    // range outlives the exception, so the next calibration starts from it.
    if (near > Max()) {
      const std::int32_t max = Max() + kCounterWrap - near;
      SetRange(0, max);
      transport_->SetCounter(0);
      throw ETableError(StageErrorCode::kCounterWrapped);
    }
    // The counter was set at the far limit, so what remains here is the low end in the same scale:
    // 5000 left under a Max of 65000 gives 5000 to 65000.
    SetMin(near);
  } else {
    if (calibrate && fast_start_ != 0) SetMin(fast_start_);
    // No far run set the counter in this case, so the near limit itself is declared to be Min.
    transport_->SetCounter(Min());
  }
  if (SpinEdit) SpinEdit->SetMinValue(ZMin());
}

// `calibrate` goes both ways: on entry it asks for a calibration, on return it is true, and after
// an ETableError it is false. Failure is told by the exception, not by the result.
bool TZTrackBar::InitMotor(bool& calibrate, bool noWait) {
  if (!Present()) throw ETableError(StageErrorCode::kNoController);
  CheckRegistry();
  BusyCursor cursor;
  auto form = std::make_unique<TMsgForm>(this);
  form->CancelButton->SetVisible(calibrate);
  try {
    transport_->SendRates();
    const bool calibrating = calibrate && fast_start_ == 0;
    if (calibrating) MoveToCalibrationPoint(form.get());
    StartToMinPoint(form.get(), calibrate);
    if (noWait) {
      // Returns while the table still runs to the near limit. SettleAtMinPoint is skipped, so Min
      // keeps its value, and the watch reports the end of the run.
      watch_ = transport_->Watch();
    } else {
      SettleAtMinPoint(form.get(), calibrate, calibrating);
    }
  } catch (const ETableError& error) {
    cursor.Failed();
    calibrate = false;
    initialized_ = false;
    throw ETableError(error.Code);
  }
  form.reset();
  calibrate = true;
  initialized_ = true;
  return true;
}

// `steps` is not clamped here: on the serial controller a value below Min or above Max starts a
// continuous run in that direction. The spin edit stays disabled until Stopped gives its state
// back.
void TZTrackBar::TableGoTo(std::int32_t steps, bool wait) {
  if (!initialized_ || !Present()) return;
  Log("TableGoTo(" + std::to_string(steps) + "," + (wait ? "true" : "false") + ")");
  if (vcl::Screen) vcl::Screen->Cursor = vcl::crAppStart;
  if (SpinEdit) SpinEdit->SetEnabled(false);
  transport_->GoTo(steps, wait);
}

void TZTrackBar::SetPositionWait(std::int32_t steps) {
  // Bypasses Position, which follows only when the end of the move reaches Stopped.
  TableGoTo(steps, true);
  if (SpinEdit) SpinEdit->SetValue(ToMM(steps));
}

// Closes a move rather than halting one, which is Halt's part: the serial transport clears DTR,
// reads position and limits, and calls Stopped.
void TZTrackBar::TableStop() {
  if (Present()) transport_->Stop();
}

void TZTrackBar::Stopped(std::int32_t position, bool far, bool near) {
  // The serial GoTo compares the next target with this and waits for moves shorter than 100 steps
  // instead of starting a watch.
  last_stop_ = position;
  SetQuietly(position);
  if (vcl::Screen) vcl::Screen->Cursor = vcl::crDefault;
  // SetQuietly may have moved the thumb away from the mouse during a drag, so the pointer is put
  // back on its centre.
  if (HandleAllocated() && Dragging()) {
    const vcl::TRect thumb = ThumbRect();
    POINT centre{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
    ::ClientToScreen(Handle(), &centre);
    SetCursorPos(centre.x, centre.y);
  }
  if (SpinEdit) SpinEdit->SetEnabled(spin_enabled_);
  // The limit events come last, so their handlers find the position and the spin edit already up
  // to date.
  if (far) vcl::Fire(OnFarLimit, this);
  if (near) vcl::Fire(OnNearLimit, this);
}

void TZTrackBar::SetQuietly(std::int32_t steps) {
  // Makes Changed return early; otherwise showing the reached position would halt the table and
  // send it a new move.
  quiet_ = true;
  SetPosition(steps);
  if (SpinEdit) SpinEdit->SetValue(ZPosition());
  quiet_ = false;
}

void TZTrackBar::Loaded() {
  TMotor::Loaded();
  if (Designing() || !SpinEdit) return;
  RefreshSpinEdit();
  SpinEdit->OnReturn = [this](vcl::TObject*) { SpinEditReturn(); };
  HookSpinRelease();
  // Stopped puts this state back after a move, so an edit that was disabled at load stays
  // disabled.
  spin_enabled_ = SpinEdit->Enabled();
}

void TZTrackBar::RefreshSpinEdit() {
  if (!SpinEdit) return;
  SpinEdit->Increment = line_mm_;
  SpinEdit->SetMaxValue(ZMax());
  SpinEdit->SetMinValue(ZMin());
  SpinEdit->SetValue(ZPosition());
}

void TZTrackBar::Changed() {
  if (quiet_) return;
  ChangeHandler();
}

void TZTrackBar::ChangeHandler() {
  Log("OnTrackBarChange " + std::to_string(Position()));
  if (SpinEdit) SpinEdit->SetValue(ZPosition());
  vcl::Fire(OnChange, this);
  // Runs during a drag too, so pulling the thumb halts a moving table. The new move waits until
  // the drag is over, when the release brings Notify back here, and until AwaitHalted has seen the
  // old move end.
  if (Present()) transport_->Halt();
  if (HandleAllocated() && Dragging()) return;
  if (Present()) transport_->AwaitHalted();
  TableGoTo(Position(), false);
}

void TZTrackBar::SpinEditReturn() {
  if (HandleAllocated() && Dragging()) return;
  Log("OnSpinEditChange " + Number(SpinEdit->Value()) + "\n");
  SetPosition(ToSteps(SpinEdit->Value()));
}

void TZTrackBar::Notify(vcl::TMessage& Message) {
  TMotor::Notify(Message);
  // A mouse release while the table stands moves it to the thumb (TB_ENDTRACK
  // ends a key's step as well: that step has moved it already).
  if ((Message.Msg == WM_HSCROLL || Message.Msg == WM_VSCROLL) && LOWORD(Message.WParam) == TB_ENDTRACK &&
      MousePressed() && !GetMoving())
    ChangeHandler();
}

void TZTrackBar::Dispatch(vcl::TMessage& Message) {
  // Watchers post this message instead of calling the bar, so TableStop runs on the window's own
  // thread.
  if (Message.Msg == kMoveFinished) {
    TableStop();
    Message.Result = 0;
    return;
  }
  TMotor::Dispatch(Message);
}

// The spin buttons' release tells the edit, then this bar: a release at
// either end of the range drives the stage there, though the value stayed.
void TZTrackBar::HookSpinRelease() {
  components::shared::TDSpinEdit* edit = SpinEdit;
  edit->Button()->OnMouseUp = [this, edit](vcl::TObject* sender) {
    // This handler takes the button's OnMouseUp, so the edit's own release handling has to be
    // called from it, and before the bar compares Position with the ends.
    edit->SpinMouseUp(sender);
    SpinMouseUp();
  };
}

void TZTrackBar::SpinMouseUp() {
  if (Position() == Min() || Position() == Max()) ChangeHandler();
}

}  // namespace tablix
