// The motor controller's time, power, moves and what the bench sees of them;
// its two languages are in motor_usb_language.cpp and motor_serial_language.cpp.
#include "sim/motor_controller.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/win/kernel/clock.h"
#include "platform/win/kernel/event.h"
#include "platform/win/kernel/handle_table.h"
#include "platform/win/kernel/wait.h"
#include "sim/internal/motor_state.h"

namespace sim {

using motor_internal::Modulo;

namespace {

constexpr std::uint64_t kPublishEveryMs = 50;  // how often a moving table or wheel shows on the bench
constexpr int kOpaque = 9900;                  // density × 100 from which a slot is opaque

// Times passed between the methods below are milliseconds of this clock, so they can be compared
// and added directly.
std::uint64_t Now() { return winlayer::CurrentClock().NowMs(); }

}  // namespace

namespace motor_internal {

// Keeps the length and the line ends, so a listener still cuts lines at the right places. The
// noise depends only on character and place, which makes it repeatable: "00" (code 48) gives
// indexes 48 % 10 = 8 and 49 % 10 = 9, hence "~^".
std::string Garble(std::string_view text) {
  static constexpr char kNoise[] = "#$%&*@!?~^";
  std::string garbled(text);
  for (std::size_t i = 0; i < garbled.size(); ++i) {
    const auto c = static_cast<unsigned char>(garbled[i]);
    if (c != '\r' && c != '\n') garbled[i] = kNoise[(c + i) % (sizeof kNoise - 1)];
  }
  return garbled;
}

}  // namespace motor_internal

// Axis positions are steps in a physical frame that setting the counter doesn't shift: for X, 0 is
// the near limit switch and table_length_ the far one.
MotorController::MotorController(const BenchSettings& settings, std::shared_ptr<OpticalBench> bench)
    : settings_(settings),
      bench_(std::move(bench)),
      table_length_(static_cast<std::int64_t>(
          std::llround((settings.table.far_limit_mm - settings.table.near_limit_mm) * settings.table.steps_per_mm))),
      turn_(8 * std::int64_t{settings.wheels.steps_per_slot}),
      x_(std::make_unique<Axis>()),
      y_(std::make_unique<Axis>()),
      serial_x_(std::make_unique<Serial>()),
      serial_y_(std::make_unique<Serial>()),
      power_off_for_ms_(static_cast<std::uint32_t>(settings.motor.power_loss_for_ms)),
      fault_(settings.motor.fault),
      speed_up_(settings.motor.speed_up) {
  x_->which = MotorAxis::kX;
  y_->which = MotorAxis::kY;
  const double z = (settings.bench.table_position_mm - settings.table.near_limit_mm) * settings.table.steps_per_mm;
  // A start position outside the limits is moved onto the nearer limit switch.
  x_->physical = std::clamp<std::int64_t>(std::llround(z), 0, table_length_);
  const int s = settings.wheels.steps_per_slot;
  y_->physical = settings.wheels.home_offset + settings.wheels.start_slot_a * s;
  wheel_b_ = settings.wheels.home_offset + settings.wheels.start_slot_b * s;
  x_->SwitchOn();
  y_->SwitchOn();
  if (fault_ == MotorFault::kPowerLoss) {
    // Only sets the time; the cut itself happens in CatchUpLocked once the clock has reached it.
    power_off_at_ = Now() + static_cast<std::uint64_t>(settings.motor.power_loss_at_ms);
  }
  // An auto-reset event, so a wake that comes between RunTiming's unlock and its wait is kept and
  // ends that wait at once.
  wake_ = CreateEvent(nullptr, FALSE, FALSE, nullptr);
}

MotorController::~MotorController() {
  // The thread must be gone before the event it waits on is closed.
  StopTiming();
  if (wake_) CloseHandle(wake_);
}

// The lock is released before the join, because the thread has to take it again to see stopping_;
// joining with it held would deadlock.
void MotorController::StopTiming() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  WakeTiming();
  if (timing_.joinable()) timing_.join();
}

void MotorController::StartTiming() {
  if (timing_.joinable() || !wake_) return;
  timing_ = std::thread([this] { RunTiming(); });
}

void MotorController::WakeTiming() {
  if (wake_) SetEvent(wake_);
}

// Works under the lock and waits without it, so other calls can get in. Each pass recomputes the
// next due time, so waking early does no harm.
void MotorController::RunTiming() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    const std::uint64_t now = Now();
    CatchUpLocked(now);
    const std::optional<std::uint64_t> next = NextEventLocked();
    lock.unlock();
    // Nothing due means waiting for a wake. The cap of 2^30 ms (about 12 days) keeps a long wait
    // within DWORD and apart from INFINITE; an event already due gives 0.
    const DWORD wait =
        !next ? INFINITE : static_cast<DWORD>(std::min<std::uint64_t>(*next > now ? *next - now : 0, 1u << 30));
    WaitForSingleObject(wake_, wait);
    lock.lock();
  }
}

MotorController::Axis& MotorController::axis(MotorAxis which) { return which == MotorAxis::kY ? *y_ : *x_; }

// The earliest time at which something changes, or none. A stuck axis adds nothing, since its move
// has no end of its own.
std::optional<std::uint64_t> MotorController::NextEventLocked() const {
  std::optional<std::uint64_t> next;
  auto consider = [&next](std::uint64_t t) { next = next ? std::min(*next, t) : t; };
  if (powered_ && power_off_at_) consider(*power_off_at_);
  if (!powered_ && power_on_at_) consider(*power_on_at_);
  for (const Axis* a : {x_.get(), y_.get()}) {
    if (!a->move || a->stuck) continue;
    consider(a->move->end_ms());
    // Wakes the thread during a move so that CatchUpLocked publishes the position: with 500 ms
    // left the next wake is in 50 ms, with 20 ms left it is in 20.
    consider(Now() + kPublishEveryMs);
  }
  return next;
}

void MotorController::CatchUp() {
  std::lock_guard lock(mutex_);
  CatchUpLocked(Now());
}

// Runs each event due by `now`, then publishes the state. The choice is made afresh after each
// event because one can cancel or create others: with a power cut at 80 and a move ending at 100,
// a call at 120 stops the axis where it was at 80 and reports no end. At equal times the lower
// kind goes first.
void MotorController::CatchUpLocked(std::uint64_t now) {
  // Events in the order they happened, each at its own time.
  for (;;) {
    std::optional<std::uint64_t> at;
    int kind = -1;  // 0 power off, 1 power on, 2 end of X, 3 end of Y
    auto consider = [&](std::uint64_t t, int k) {
      if (t <= now && (!at || t < *at)) {
        at = t;
        kind = k;
      }
    };
    if (powered_ && power_off_at_) consider(*power_off_at_, 0);
    if (!powered_ && power_on_at_) consider(*power_on_at_, 1);
    if (x_->move && !x_->stuck) consider(x_->move->end_ms(), 2);
    if (y_->move && !y_->stuck) consider(y_->move->end_ms(), 3);
    if (!at) break;
    switch (kind) {
      case 0:
        PowerOffLocked(*at);
        break;
      case 1:
        PowerOnLocked();
        break;
      default: {
        const MotorAxis which = kind == 2 ? MotorAxis::kX : MotorAxis::kY;
        EndMoveLocked(which, *at, axis(which).at_end, true);
        // What the serial form held while the axis moved goes on now.
        Serial& serial = which == MotorAxis::kX ? *serial_x_ : *serial_y_;
        // Stops as soon as a held line starts a move that lasts; the rest wait for that move's
        // end. The lines run at the time the last move ended, not at `now`, so a late catch-up
        // doesn't stretch a chain of moves.
        while (!serial.held.empty() && !axis(which).move) {
          const std::string line = serial.held.front();
          serial.held.erase(serial.held.begin());
          SerialLineLocked(which, line, *at);
        }
        break;
      }
    }
  }
  PublishLocked(now);
}

// Settles the axis where it is at `at`, which may be before the planned end. Does nothing without
// a move, so callers needn't check first.
void MotorController::EndMoveLocked(MotorAxis which, std::uint64_t at, Stop why, bool report) {
  Axis& a = axis(which);
  if (!a.move) return;
  const std::int64_t from = a.move->from();
  const std::int64_t to = a.stuck ? from : a.move->PositionAt(at);
  if (which == MotorAxis::kY && to > from) {
    // Clockwise: wheel A takes wheel B along once it has reached it.
    const std::int64_t reach = Modulo(wheel_b_ - from, turn_);
    if (to - from >= reach) wheel_b_ = to;
  }
  a.physical = to;
  a.move.reset();
  a.stuck = false;
  if (why == Stop::kHome) a.offset = -a.physical;  // the counter is 0 at home
  if (report && powered_) {
    // Indexed by the value of Stop, so the order must match that enum. The counter in the report
    // is read after the move is cleared and the home offset set, which is why homing reports 0.
    static constexpr const char* kMarks[] = {"(at target)", "(CW)", "(CCW)", "(home)", "(halted)"};
    const char* mark = kMarks[static_cast<int>(why)];
    if (which == MotorAxis::kY && why == Stop::kTarget) mark = "(done)";
    const std::string code = which == MotorAxis::kX ? "0001 X" : "0002 Y";
    SayLocked(code + " Stopped " + mark + " at: " + std::to_string(CounterLocked(which, at)));
  }
  ShowLinesLocked();
}

// `steps` counts from the axis's settled position. A move still running is halted there without a
// report.
void MotorController::StartMoveLocked(MotorAxis which, std::int64_t steps, Stop at_end, std::uint64_t now) {
  Axis& a = axis(which);
  if (a.move) EndMoveLocked(which, now, Stop::kHalted, false);
  MotorSpeed speed = a.speed();
  if (at_end == Stop::kHome) speed.run = speed.start;  // homing creeps at the start rate
  // k times the rates and k² the acceleration: the same travel in 1/k of the time.
  const double k = speed_up_;
  // With k = 2, rates 400 and 2000 and acceleration 10000 become 800, 4000 and 40000: the ramp
  // takes 0.08 s instead of 0.16 s and still covers 192 steps.
  speed = MotorSpeed{speed.start * k, speed.run * k, speed.acceleration * k * k};
  a.move = MoveProfile(a.physical, steps, speed, now);
  a.at_end = at_end;
  // Decided once at the start: a fault set later neither sticks nor frees a move under way. A
  // stuck move lasts until a halt, a new move or a power cut ends it.
  a.stuck = (which == MotorAxis::kX && fault_ == MotorFault::kStuckX) ||
            (which == MotorAxis::kY && fault_ == MotorFault::kStuckY);
  if (which == MotorAxis::kY) wheels_turned_ = true;
  ShowLinesLocked();
  // The timing thread may be waiting without limit and doesn't know of this move's end yet.
  WakeTiming();
  // Nothing to travel, so the end is reported within the same call, after the listeners have been
  // shown a move.
  if (steps == 0 && !a.stuck) EndMoveLocked(which, now, at_end, true);
}

// A target on or beyond a switch ends there and counts as a limit stop: with a length of 20000,
// both 20000 and 25000 stop at 20000 with "(CW)".
void MotorController::StartTableMoveLocked(std::int64_t target, std::uint64_t now) {
  Stop at_end = Stop::kTarget;
  if (target >= table_length_) {
    target = table_length_;
    at_end = Stop::kFarLimit;
  } else if (target <= 0) {
    target = 0;
    at_end = Stop::kNearLimit;
  }
  // Must come before the subtraction, which needs the settled position: halted at 300 on the way
  // from 0, a new target of 1000 is 700 steps away, not 1000.
  if (x_->move) EndMoveLocked(MotorAxis::kX, now, Stop::kHalted, false);
  StartMoveLocked(MotorAxis::kX, target - x_->physical, at_end, now);
}

// An axis at rest gives no report, even when one is asked for.
void MotorController::HaltLocked(MotorAxis which, std::uint64_t now, bool report) {
  Axis& a = axis(which);
  if (!a.move) return;
  a.at_end = Stop::kHalted;
  EndMoveLocked(which, now, Stop::kHalted, report);
}

void MotorController::PowerOffLocked(std::uint64_t at) {
  // The motors stop where they are; nothing is reported.
  for (MotorAxis which : {MotorAxis::kX, MotorAxis::kY}) EndMoveLocked(which, at, Stop::kHalted, false);
  powered_ = false;
  power_off_at_.reset();
  // Counted from the cut's own time, so one late catch-up can run both: a cut at 1000 for 2000 ms,
  // first seen at 5000, came back at 3000.
  power_on_at_ = at + power_off_for_ms_;
  serial_x_->Reset();
  serial_y_->Reset();
  ShowLinesLocked();
}

void MotorController::PowerOnLocked() {
  powered_ = true;
  power_on_at_.reset();
  // The power-loss fault is used up by one outage; other faults outlast it.
  if (fault_ == MotorFault::kPowerLoss) fault_ = MotorFault::kNone;
  x_->SwitchOn();
  y_->SwitchOn();
  ShowLinesLocked();
}

void MotorController::SetFault(MotorFault fault) {
  std::lock_guard lock(mutex_);
  const std::uint64_t now = Now();
  // What was due before now still happens under the old fault. The second catch-up below then
  // carries out a cut set for this very moment, so the power is off when the call returns.
  CatchUpLocked(now);
  fault_ = fault;
  if (fault == MotorFault::kPowerLoss && powered_) power_off_at_ = now;
  CatchUpLocked(now);
  WakeTiming();
}

void MotorController::SetSpeedUp(double speed_up) {
  std::lock_guard lock(mutex_);
  speed_up_ = speed_up;
}

void MotorController::LosePower(std::uint32_t for_ms) {
  std::lock_guard lock(mutex_);
  const std::uint64_t now = Now();
  CatchUpLocked(now);
  // Kept for later cuts too. An outage already running keeps its end, which was fixed when it
  // began.
  power_off_for_ms_ = for_ms;
  if (powered_) power_off_at_ = now;
  CatchUpLocked(now);
  WakeTiming();
}

bool MotorController::Powered() {
  std::lock_guard lock(mutex_);
  CatchUpLocked(Now());
  return powered_;
}

// Position plus offset, wrapped to 24 bits: a sum of 16777221 reads as 5. A stuck axis reads its
// resting position, however long its move has run.
std::uint32_t MotorController::CounterLocked(MotorAxis which, std::uint64_t now) {
  const Axis& a = axis(which);
  const std::int64_t physical = a.move && !a.stuck ? a.move->PositionAt(now) : a.physical;
  return static_cast<std::uint32_t>(Modulo(physical + a.offset, kCounterSpan));
}

// Tells the current state and not a change, so a listener can hear the same state several times in
// a row.
void MotorController::ShowLinesLocked() {
  for (MotorListener* listener : usb_listeners_) listener->Power(powered_);
  if (serial_x_->listener) serial_x_->listener->Lines(x_->move.has_value(), powered_);
  if (serial_y_->listener) serial_y_->listener->Lines(y_->move.has_value(), powered_);
}

// Without power, or with the no-answer fault, the line is dropped and not kept for later. Garbling
// comes after the line end is added.
void MotorController::SayLocked(const std::string& line) {
  if (!powered_ || fault_ == MotorFault::kNoAnswer) return;
  std::string bytes = line + "\r\n";
  if (fault_ == MotorFault::kGarbled) bytes = motor_internal::Garble(bytes);
  for (MotorListener* listener : usb_listeners_) listener->Reply(bytes);
}

// Goes to the one listener of this axis and adds no line end; the caller's text must carry its
// own.
void MotorController::SaySerialLocked(MotorAxis which, std::string text) {
  Serial& serial = which == MotorAxis::kX ? *serial_x_ : *serial_y_;
  if (!powered_ || fault_ == MotorFault::kNoAnswer || !serial.listener) return;
  if (fault_ == MotorFault::kGarbled) text = motor_internal::Garble(text);
  serial.listener->Reply(text);
}

void MotorController::PublishLocked(std::uint64_t now) {
  if (!bench_) return;
  const std::int64_t table = x_->move && !x_->stuck ? x_->move->PositionAt(now) : x_->physical;
  bench_->set_table_position_mm(settings_.table.near_limit_mm +
                                static_cast<double>(table) / settings_.table.steps_per_mm);
  // Until the first wheel move, the attenuation the bench already has is left alone.
  if (!wheels_turned_) return;
  std::int64_t a = y_->physical;
  std::int64_t b = wheel_b_;
  if (y_->move && !y_->stuck) {
    a = y_->move->PositionAt(now);
    const std::int64_t from = y_->move->from();
    // The same rule as in EndMoveLocked, worked out for the moment: wheel_b_ itself changes only
    // when the move ends.
    if (a > from && a - from >= Modulo(wheel_b_ - from, turn_)) b = a;
  }
  auto density = [this](std::int64_t angle, const std::array<int, 8>& slots) -> double {
    const std::int64_t s = settings_.wheels.steps_per_slot;
    // With 200 steps a slot and a home offset of 10, angle 410 is 400 from home and so slot 2; 411
    // lies between slots and is dark. A slot value of 150 means density 1.5.
    const std::int64_t rel = Modulo(angle - settings_.wheels.home_offset, turn_);
    if (rel % s != 0) return kDarkestDensity;  // the wheel's body
    const int value = slots[static_cast<std::size_t>(rel / s)];
    return value >= kOpaque ? kDarkestDensity : value / 100.0;
  };
  // Light passes both wheels, so their densities add: 1.5 and 0.3 give 1.8, up to the darkest
  // value.
  bench_->set_attenuation(
      std::min(kDarkestDensity, density(a, settings_.wheels.wheel_a) + density(b, settings_.wheels.wheel_b)));
}

// The pointer is not owned, so the listener must be removed before it is destroyed. It is not told
// the present power state here.
void MotorController::AddUsbListener(MotorListener* listener) {
  std::lock_guard lock(mutex_);
  usb_listeners_.push_back(listener);
}

// Replies are sent under the same lock, so once this returns no call to the listener is running or
// still to come.
void MotorController::RemoveUsbListener(MotorListener* listener) {
  std::lock_guard lock(mutex_);
  std::erase(usb_listeners_, listener);
}

void MotorController::SetSerialListener(MotorAxis which, MotorListener* listener) {
  std::lock_guard lock(mutex_);
  (which == MotorAxis::kX ? serial_x_ : serial_y_)->listener = listener;
  // A new listener learns the state of its lines at once. Null detaches the old one.
  ShowLinesLocked();
}

std::vector<ReceivedCommand> MotorController::TakeReceived() {
  std::lock_guard lock(mutex_);
  return std::exchange(received_, {});
}

// Takes out one front's commands in the order they came and leaves the others for a later call.
std::vector<std::string> MotorController::TakeReceivedText(MotorFront front) {
  std::vector<std::string> texts;
  std::lock_guard lock(mutex_);
  for (auto it = received_.begin(); it != received_.end();) {
    if (it->front == front) {
      texts.push_back(std::move(it->text));
      it = received_.erase(it);
    } else {
      ++it;
    }
  }
  return texts;
}

// A stuck axis counts as moving, although its position stands still.
bool MotorController::Moving(MotorAxis which) {
  std::lock_guard lock(mutex_);
  CatchUpLocked(Now());
  return axis(which).move.has_value();
}

// Measured from the near limit switch, so setting the position counter doesn't change it.
std::int64_t MotorController::TableSteps() {
  std::lock_guard lock(mutex_);
  const std::uint64_t now = Now();
  CatchUpLocked(now);
  return x_->move && !x_->stuck ? x_->move->PositionAt(now) : x_->physical;
}

std::uint32_t MotorController::Counter(MotorAxis which) {
  std::lock_guard lock(mutex_);
  const std::uint64_t now = Now();
  CatchUpLocked(now);
  return CounterLocked(which, now);
}

std::optional<int> MotorController::WheelSlot(int wheel) {
  std::lock_guard lock(mutex_);
  CatchUpLocked(Now());
  // No slot is given while the wheels' motor has a move, even at a moment when a wheel passes one.
  if (y_->move) return std::nullopt;
  const std::int64_t s = settings_.wheels.steps_per_slot;
  const std::int64_t rel = Modulo((wheel == 0 ? y_->physical : wheel_b_) - settings_.wheels.home_offset, turn_);
  if (rel % s != 0) return std::nullopt;
  return static_cast<int>(rel / s);
}

int MotorController::first_rate(MotorAxis which) {
  std::lock_guard lock(mutex_);
  // A return of power that is due runs SwitchOn before the rate is read.
  CatchUpLocked(Now());
  return axis(which).first_rate;
}

}  // namespace sim
