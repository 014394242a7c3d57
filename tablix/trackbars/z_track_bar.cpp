#include "tablix/trackbars/z_track_bar.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/vcl/screen.h"
#include "platform/win/cursor_position.h"
#include "platform/win/window_position.h"
#include "platform/win/kernel/clock.h"
#include "platform/win/post.h"
#include "platform/win/serial_port.h"
#include "platform/vcl/exceptions.h"
#include "tablix/motion/motor_reply.h"
#include "tablix/motion/msg_form.h"
#include "tablix/motion/wait_move.h"
#include "components/shared/registry/reg_util.h"
#include "tablix/trackbars/pump.h"
#include "tablix/trackbars/reply_count.h"
#include "tablix/trackbars/wait_halt.h"

namespace tablix {
namespace {

constexpr int kZTrackEnd = 8;  // the scroll code of the end of a step: a key's, or the mouse's when let go

std::string FormatZ(const char* format, long value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Keeps the cursor and shows the app-start cursor; puts the kept one back.
class BusyCursor {
 public:
  BusyCursor() {
    if (vcl::Screen) {
      kept_ = vcl::Screen->Cursor;
      vcl::Screen->Cursor = vcl::crAppStart;
    }
  }
  ~BusyCursor() {
    if (vcl::Screen) vcl::Screen->Cursor = failed_ ? vcl::crDefault : kept_;
  }
  void Failed() { failed_ = true; }

 private:
  vcl::TCursor kept_ = vcl::crDefault;
  bool failed_ = false;
};

}  // namespace

TZTrackBar::TZTrackBar(vcl::TComponent* AOwner) : TMotor(AOwner) {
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
  serial_watch_.reset();
}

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

bool TZTrackBar::AtFarLimit() const {
  if (Usb()) return new_motor_->CWX();
  if (!Serial()) return false;
  return !(const_cast<TZTrackBar*>(this)->AskSerial("? B\r", 8, 255) & 1);
}

bool TZTrackBar::AtNearLimit() const {
  if (Usb()) return new_motor_->CCWX();
  if (!Serial()) return false;
  return !(const_cast<TZTrackBar*>(this)->AskSerial("? B\r", 8, 255) & 2);
}

bool TZTrackBar::GetMoving() const {
  if (Usb()) return new_motor_->MovingX();
  return Serial() && RingOn();
}

bool TZTrackBar::RingOn() const {
  DWORD lines = 0;
  return GetCommModemStatus(Motor.handle, &lines) && (lines & MS_RING_ON);
}

std::int32_t TZTrackBar::AskSerial(const char* query, int count, std::int32_t fallback) {
  WriteSerial(query);
  std::string answer;
  ReadPort(Motor.handle, answer, true, count);
  return ParseSerialAnswer(answer).value_or(fallback);
}

void TZTrackBar::HaltPulse() {
  EscapeCommFunction(Motor.handle, SETDTR);
  Sleep(pause_ms_);
  EscapeCommFunction(Motor.handle, CLRDTR);
}

std::unique_ptr<TWaitMove> TZTrackBar::WatchSerial(std::atomic<bool>* done, HWND window) {
  return std::make_unique<TWaitMove>(Motor.handle, true, done, window);
}

void TZTrackBar::AwaitSerialLimit(TMsgForm* form, HWND tell) {
  Sleep(100);
  if (!RingOn()) return;
  std::atomic<bool> done{false};
  std::unique_ptr<TWaitMove> wait = WatchSerial(&done, tell);
  const DWORD start = GetTickCount();
  while (!done.load(std::memory_order_acquire) && form->Visible() && GetTickCount() - start < kLimitWaitMs) PumpOnce();
  if (done.load(std::memory_order_acquire)) return;
  wait.reset();
  HaltPulse();
  throw ETableError(form->Visible() ? 2 : 1);
}

void TZTrackBar::StartWatch() {
  if (Usb()) {
    watch_ = std::make_unique<TWaitHalt>([this] { return GetMoving(); }, Handle(), pause_ms_,
                                         [this](const char* line) { Log(line); });
  } else {
    serial_watch_ = WatchSerial(nullptr, Handle());
  }
}

void TZTrackBar::SetNewMotor(TMotor1* motor) {
  usb_ = true;
  HearMotor(motor);
}

void TZTrackBar::HearMotor(TMotor1* motor) { MoveReplies(new_motor_, motor, &TMotor1::OnNewXData, x_replies_, this); }

void TZTrackBar::Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) {
  TMotor::Notification(AComponent, Operation);
  if (Operation == vcl::opRemove && AComponent == new_motor_) {
    watch_.reset();  // it asks the controller whether the table moves
    new_motor_ = nullptr;
    initialized_ = false;
  }
}

void TZTrackBar::SetOldMotor() {
  SearchPorts();
  OpenPort(0, Motor);
}

void TZTrackBar::Assign(const TZTrackBar& source) {
  TakeOverPort(source);
  usb_ = source.usb_;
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
    StartWatch();
  } else {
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

void TZTrackBar::SendAndWait(const std::string& text) {
  if (!new_motor_) return;
  const int before = x_replies_;
  new_motor_->WriteSome(text);
  const DWORD start = GetTickCount();
  while (x_replies_ == before && GetTickCount() - start < kReplyWaitMs) PumpOnce();
}

void TZTrackBar::CheckRegistry() {
  TRegUtil reg(nullptr);
  reg.BaseKey = "SOFTWARE\\Quorveld\\Debug\\ZTrackBar";
  fast_start_ = reg.ReadInteger("FastStart", fast_start_);
  first_rate_ = reg.ReadInteger("FIRSTRATE_A", first_rate_);
  rate_ = reg.ReadInteger("RATE_A", rate_);
  slope_ = reg.ReadInteger("SLOPE_A", static_cast<int>(slope_));
  pause_ms_ = static_cast<DWORD>(reg.ReadInteger("PAUSE_A", static_cast<int>(pause_ms_)));
}

void TZTrackBar::AwaitLimit(TMsgForm* form) {
  const DWORD start = GetTickCount();
  while (new_motor_->MovingX() && form->Visible() && GetTickCount() - start < kLimitWaitMs) PumpOnce();
  if (!form->Visible()) {
    new_motor_->WriteSome("HX\r");
    throw ETableError(1);
  }
  if (new_motor_->MovingX()) {
    new_motor_->WriteSome("HX\r");
    throw ETableError(2);
  }
}

void TZTrackBar::SendRates(bool usb) {
  if (usb) {
    SendAndWait("MXT\r");
    SendAndWait("T?\r");
    slow_ = new_motor_->NewXData().find("Slow") != std::string::npos;
    first_rate_ = slow_ ? 800 : 400;
    rate_ = 2500;
    slope_ = 1.0;
    brake_hold_ = 5;
    SendAndWait("FX" + std::to_string(first_rate_) + "\r");
    SendAndWait("RX" + std::to_string(rate_) + "\r");
    SendAndWait("SX" + Number(slope_) + "\r");
    SendAndWait("BHX" + std::to_string(brake_hold_) + "\r");
  } else {
    slow_ = false;
    WriteSerial(FormatZ("R %ld\r", rate_));
    WriteSerial(FormatZ("F %ld\r", first_rate_));
    WriteSerial(FormatZ("S %ld\r", static_cast<long>(slope_)));
  }
}

void TZTrackBar::MoveToCalibrationPoint(TMsgForm* form, bool usb) {
  form->SetCaption("Moving Table To Calibration Point...");
  form->SetMsg(0, "Initializing Translation Table.");
  if (form->CancelButton->Visible()) form->CancelButton->SetFocus();
  if (usb) {
    new_motor_->WriteSome("GXC\r");
    AwaitLimit(form);
    if (slow_) {
      SendAndWait("ATX 100000\r");
    } else {
      SetZMax(z_cal_);
      SendAndWait("ATX" + std::to_string(Max()) + "\r");
    }
  } else {
    WriteSerial("+\r");
    WriteSerial("C\r");
    WriteSerial("G\r");
    AwaitSerialLimit(form, nullptr);
    WriteSerial(FormatZ("A %ld\r", Max()));
  }
}

void TZTrackBar::StartToMinPoint(TMsgForm* form, bool usb, bool calibrate) {
  form->SetCaption("Moving Table To Min Point...");
  form->SetMsg(0, "Initializing Translation Table.");
  if (calibrate && form->CancelButton->Visible()) form->CancelButton->SetFocus();
  if (usb) {
    new_motor_->WriteSome("GXCC\r");
    Sleep(100);
  } else {
    WriteSerial("-\r");
    WriteSerial("C\r");
    WriteSerial("G\r");
  }
}

void TZTrackBar::SettleAtMinPoint(TMsgForm* form, bool usb, bool calibrate, bool calibrating) {
  if (usb) {
    AwaitLimit(form);
  } else {
    AwaitSerialLimit(form, calibrating ? nullptr : Handle());
  }
  if (calibrating && slow_) {
    const std::int32_t travel = 100000 - new_motor_->CurrentX;
    SetZMin(z_cal_);
    SendAndWait("ATX" + std::to_string(Min()) + "\r");
    SetZMax(ZMin() + static_cast<double>(travel) / StepsMM);
  } else if (calibrating) {
    const std::int32_t near = usb ? new_motor_->CurrentX : AskSerial("? P\r", 11, Min());
    if (near > Max()) {
      const std::int32_t max = Max() + 16777215 - near;
      SetRange(0, max);
      if (usb) {
        SendAndWait("ATX0\r");
      } else {
        WriteSerial("A 0\r");
      }
      throw ETableError(3);
    }
    SetMin(near);
  } else {
    if (calibrate && fast_start_ != 0) SetMin(fast_start_);
    if (usb) {
      SendAndWait("ATX" + std::to_string(Min()) + "\r");
    } else {
      WriteSerial(FormatZ("A %ld\r", Min()));
    }
  }
  if (SpinEdit) SpinEdit->SetMinValue(ZMin());
}

bool TZTrackBar::InitMotor(bool& calibrate, bool noWait) {
  if (!Present()) throw ETableError(0);
  CheckRegistry();
  BusyCursor cursor;
  auto form = std::make_unique<TMsgForm>(this);
  form->CancelButton->SetVisible(calibrate);
  const bool usb = Usb();
  try {
    SendRates(usb);
    const bool calibrating = calibrate && fast_start_ == 0;
    if (calibrating) MoveToCalibrationPoint(form.get(), usb);
    StartToMinPoint(form.get(), usb, calibrate);
    if (noWait) {
      if (!usb) Sleep(100);
      StartWatch();
    } else {
      SettleAtMinPoint(form.get(), usb, calibrate, calibrating);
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

void TZTrackBar::TableGoTo(std::int32_t steps, bool wait) {
  if (!initialized_ || !Present()) return;
  Log("TableGoTo(" + std::to_string(steps) + "," + (wait ? "true" : "false") + ")");
  if (vcl::Screen) vcl::Screen->Cursor = vcl::crAppStart;
  if (SpinEdit) SpinEdit->SetEnabled(false);
  if (!Usb()) {
    SerialGoTo(steps, wait);
    return;
  }
  new_motor_->WriteSome("GX" + std::to_string(steps) + "\r");
  if (timer_) timer_->SetEnabled(true);
  if (wait) {
    // Never longer than a calibration run; a lost controller is halted.
    const DWORD start = GetTickCount();
    while (GetMoving() && GetTickCount() - start < kLimitWaitMs) PumpOnce();
    if (GetMoving()) new_motor_->WriteSome("HX\r");
    Sleep(pause_ms_);
    PostMessage(Handle(), kMoveFinished, 0, 0);
  } else {
    StartWatch();
  }
}

void TZTrackBar::SerialGoTo(std::int32_t steps, bool wait) {
  try {
    DWORD errors = 0;
    ClearCommError(Motor.handle, &errors, nullptr);
    PurgeComm(Motor.handle, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
    std::string command;
    if (steps < Min()) {
      WriteSerial("-\r");
      WriteSerial("C\r");
      command = "G\r";
    } else if (steps > Max()) {
      WriteSerial("+\r");
      WriteSerial("C\r");
      command = "G\r";
    } else {
      command = FormatZ("P %ld\r", steps);
      if (std::abs(steps - last_stop_) < 100) wait = true;
    }
    WriteSerial(command);
    Sleep(100);
    if (!RingOn()) {
      PostMessage(Handle(), kMoveFinished, 0, 0);
    } else if (wait) {
      WriteSerial("? B\r");
      std::string answer;
      ReadPort(Motor.handle, answer, true, 8);  // answered once the move is over
      Sleep(pause_ms_);
      PostMessage(Handle(), kMoveFinished, 0, 0);
    } else {
      serial_watch_ = WatchSerial(nullptr, Handle());
    }
  } catch (const vcl::EInOutError& error) {
    Log(std::string("TableGoTo: ") + error.what());
  }
}

void TZTrackBar::SetPositionWait(std::int32_t steps) {
  TableGoTo(steps, true);
  if (SpinEdit) SpinEdit->SetValue(ToMM(steps));
}

void TZTrackBar::TableStop() {
  if (Serial()) {
    SerialStop();
    return;
  }
  if (!Usb()) return;
  if (new_motor_->MovingX()) return;  // a newer move's watch tells its end
  Log("TableStop");
  if (timer_) timer_->SetEnabled(false);
  std::int32_t position = new_motor_->CurrentX;
  const bool far = new_motor_->CWX();
  const bool near = new_motor_->CCWX();
  if (far) {
    position = Max();
    new_motor_->WriteSome("ATX" + std::to_string(Max()) + "\r");
  }
  if (near) {
    position = Min();
    new_motor_->WriteSome("ATX" + std::to_string(Min()) + "\r");
  }
  if (position > Max()) {
    position = Max();
    SendAndWait("ATX" + std::to_string(Max()) + "\r");
  }
  if (position < Min()) {
    position = Min();
    SendAndWait("ATX" + std::to_string(Min()) + "\r");
  }
  Stopped(position, far, near);
}

void TZTrackBar::SerialStop() {
  EscapeCommFunction(Motor.handle, CLRDTR);
  std::int32_t position = AskSerial("? P\r", 11, Position());
  const std::int32_t status = AskSerial("? B\r", 8, 255);
  const bool far = !(status & 1);
  const bool near = !(status & 2);
  if (near || position < Min()) {
    position = Min();
    WriteSerial(FormatZ("A %ld\r", Min()));
  }
  Stopped(position, far, near);
}

void TZTrackBar::Stopped(std::int32_t position, bool far, bool near) {
  last_stop_ = position;
  SetQuietly(position);
  if (vcl::Screen) vcl::Screen->Cursor = vcl::crDefault;
  if (HandleAllocated() && Dragging()) {
    const vcl::TRect thumb = ThumbRect();
    POINT centre{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
    ::ClientToScreen(Handle(), &centre);
    SetCursorPos(centre.x, centre.y);
  }
  if (SpinEdit) SpinEdit->SetEnabled(spin_enabled_);
  if (far) vcl::Fire(OnFarLimit, this);
  if (near) vcl::Fire(OnNearLimit, this);
}

void TZTrackBar::SetQuietly(std::int32_t steps) {
  quiet_ = true;
  SetPosition(steps);
  if (SpinEdit) SpinEdit->SetValue(ZPosition());
  quiet_ = false;
}

void TZTrackBar::PollPosition() {
  if (!SpinEdit || !Usb()) return;
  new_motor_->WriteSome("ATX?\r");
  quiet_ = true;
  SetPosition(new_motor_->CurrentX);
  SpinEdit->SetValue(ToMM(new_motor_->CurrentX));
  quiet_ = false;
}

void TZTrackBar::Loaded() {
  TMotor::Loaded();
  if (Designing() || !SpinEdit) return;
  SpinEdit->Increment = line_mm_;
  SpinEdit->SetMaxValue(ZMax());
  SpinEdit->SetMinValue(ZMin());
  SpinEdit->SetValue(ZPosition());
  SpinEdit->OnReturn = [this](vcl::TObject*) { SpinEditReturn(); };
  HookSpinRelease();
  spin_enabled_ = SpinEdit->Enabled();
}

void TZTrackBar::Changed() {
  if (quiet_) return;
  ChangeHandler();
}

void TZTrackBar::ChangeHandler() {
  Log("OnTrackBarChange " + std::to_string(Position()));
  if (SpinEdit) SpinEdit->SetValue(ZPosition());
  vcl::Fire(OnChange, this);
  if (Usb()) new_motor_->WriteSome("HX\r");
  if (Serial() && RingOn()) EscapeCommFunction(Motor.handle, SETDTR);
  if (HandleAllocated() && Dragging()) return;
  if (Usb()) AwaitHandOvers([this] { return new_motor_->MovingX(); }, kReplyWaitMs);
  TableGoTo(Position(), false);
}

void TZTrackBar::SpinEditReturn() {
  if (HandleAllocated() && Dragging()) return;
  Log("OnSpinEditChange " + Number(SpinEdit->Value()) + "\n");
  SetPosition(ToSteps(SpinEdit->Value()));
}

void TZTrackBar::Notify(vcl::TMessage& Message) {
  TMotor::Notify(Message);
  // A mouse release while the table stands moves it to the thumb.
  if ((Message.Msg == WM_HSCROLL || Message.Msg == WM_VSCROLL) && LOWORD(Message.WParam) == kZTrackEnd &&
      MousePressed() && !GetMoving())
    ChangeHandler();
}

void TZTrackBar::Dispatch(vcl::TMessage& Message) {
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
  TDSpinEdit* edit = SpinEdit;
  edit->Button()->OnMouseUp = [this, edit](vcl::TObject* sender) {
    edit->SpinMouseUp(sender);
    SpinMouseUp();
  };
}

void TZTrackBar::SpinMouseUp() {
  if (Position() == Min() || Position() == Max()) ChangeHandler();
}

}  // namespace tablix
