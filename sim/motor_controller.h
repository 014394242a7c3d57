// The bench's two-axis stepper-motor controller: axis X drives the
// translation table that carries the camera (near and far limit switches, a
// 24-bit position counter), axis Y the motor that turns the two filter wheels
// (a home sensor, eight slots each). Moves take the time a real motor takes,
// on the platform clock; where the table stands sets the beam the camera
// sees, and the wheels' slots its attenuation (OpticalBench).
//
// It speaks two languages (motor_commands.h): the two-axis language of the
// USB controller, whose answers go to every listener of that form (the
// Motor1 and vantrel devices, motor_device.h), and the single-axis language
// of the older serial controllers, one per axis (motor_serial.h), which
// answers only queries and shows a move by holding CTS off; commands that
// come while its axis moves wait until the move ends, as CTS flow control
// would hold them. The serial form is reset by a pulse on RTS and stopped by
// raising DTR.
//
// Answers of the two-axis language, each one line ending in "\r\n", with the
// reply code first (X group 1, 3, 4, 9, 13, 14, 18, 19; Y group 2, 6, 7, 10,
// 15, 16, 22, 23; both 9000, 9900, 9901):
//
//   "0009 X First rate: 400"          the start rate, set or asked ("0010 Y ...")
//   "0001 X Position: 12345"          the counter, set or asked ("0002 Y ...")
//   "0004 X Moving to: 12345"         a move began ("0007 Y ...")
//   "0001 X Stopped (CW) at: 20000"   a move ended: "(CW)" on the far limit,
//                                     "(CCW)" on the near one, else "(at target)",
//                                     "(halted)"; "0002 Y Stopped (home) at: 0"
//   "9900 Two-axis motor controller"  the type (9901 for the older generation)
//   "1111 Quorveld motor controller"  the identification; "9000 Error: ..." a bad line
//
// Answers of the serial language: "P=00012345\r" (11 bytes) and "B=0003\r\n"
// (8 bytes; user bit 0 clear on the far limit switch, bit 1 on the near one;
// "B=0025", the reset word, from a controller reset and not yet set up).
//
// Rates of the two-axis language are steps per second and a slope of 1 is
// 1000 steps per second squared; the serial language counts rates and slopes
// in hundreds of those. Every call may come on any thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/win/kernel/windef.h"
#include "sim/bench_settings.h"
#include "sim/motor_commands.h"
#include "sim/motor_motion.h"
#include "sim/optical_bench.h"

namespace sim {

// Who hears one form of the controller. Called with the controller's lock
// held: a listener must not call back into the controller.
class MotorListener {
 public:
  virtual ~MotorListener() = default;
  // Answer bytes, whole lines with their line ends.
  virtual void Reply(std::string_view bytes) = 0;
  // The USB form lost its power (the device is gone) or has it back.
  virtual void Power(bool powered) { (void)powered; }
  // The serial form's lines: CTS is off while its axis moves or without power.
  virtual void Lines(bool moving, bool powered) {
    (void)moving;
    (void)powered;
  }
};

// Where a command came from, for tests that look at what was sent.
enum class MotorFront { kUsb, kSerialX, kSerialY };

struct ReceivedCommand {
  MotorFront front;
  // As it came: the USB form's text, the serial form's line with its "\r";
  // "(reset)" and "(stop)" for a pulse on RTS and for DTR raised.
  std::string text;
  bool operator==(const ReceivedCommand&) const = default;
};

class MotorController {
 public:
  static constexpr std::int64_t kCounterSpan = std::int64_t{1} << 24;

  MotorController(const BenchSettings& settings, std::shared_ptr<OpticalBench> bench);
  ~MotorController();  // stops the timing thread
  MotorController(const MotorController&) = delete;
  MotorController& operator=(const MotorController&) = delete;

  // Starts the thread that ends moves on time when nobody asks (a bench that
  // serves other processes needs it; without it the state still catches up
  // at every call).
  void StartTiming();
  // Stops it (also done by the destructor); the state then moves only when asked.
  void StopTiming();

  // The two-axis language: one command line (a line end is ignored).
  void UsbCommand(std::string_view line);
  void AddUsbListener(MotorListener* listener);
  void RemoveUsbListener(MotorListener* listener);
  // False while the controller has no power (the USB form is then gone).
  bool Powered();
  // Brings moves and power up to the clock's time; what any call does first.
  void CatchUp();

  // The serial language of axis X or Y: bytes as they came from its port
  // (cut into lines at "\r"), and the port's RTS and DTR edges.
  void SerialBytes(MotorAxis axis, std::string_view bytes);
  void SerialReset(MotorAxis axis);
  void SerialStop(MotorAxis axis);
  void SetSerialListener(MotorAxis axis, MotorListener* listener);

  // Faults (see MotorFault); kPowerLoss cuts the power now for the settings' time.
  void SetFault(MotorFault fault);
  void LosePower(std::uint32_t for_ms);
  // The settings' SpeedUp, for the moves started from now on.
  void SetSpeedUp(double speed_up);

  // What tests look at.
  std::vector<ReceivedCommand> TakeReceived();
  std::vector<std::string> TakeReceivedText(MotorFront front);
  bool Moving(MotorAxis axis);
  std::int64_t TableSteps();                // from the near limit switch
  std::uint32_t Counter(MotorAxis axis);    // the position counter
  std::optional<int> WheelSlot(int wheel);  // 0 for A, 1 for B; none between slots
  int first_rate(MotorAxis axis);           // as the controller holds it, steps per second

 private:
  struct Axis;
  struct Serial;
  enum class Stop { kTarget, kFarLimit, kNearLimit, kHome, kHalted };

  void CatchUpLocked(std::uint64_t now);
  std::optional<std::uint64_t> NextEventLocked() const;
  void EndMoveLocked(MotorAxis axis, std::uint64_t at, Stop why, bool report);
  void StartMoveLocked(MotorAxis axis, std::int64_t steps, Stop at_end, std::uint64_t now);
  void StartTableMoveLocked(std::int64_t target_physical, std::uint64_t now);
  void HaltLocked(MotorAxis axis, std::uint64_t now, bool report);
  void PowerOffLocked(std::uint64_t at);
  void PowerOnLocked();
  void UsbCommandLocked(const sim::UsbCommand& command, std::uint64_t now);
  void UsbGoLocked(const sim::UsbCommand& command, std::uint64_t now);
  void SerialLineLocked(MotorAxis axis, std::string_view line, std::uint64_t now);
  void SayLocked(const std::string& line);
  void SaySerialLocked(MotorAxis axis, std::string text);
  void ShowLinesLocked();
  void PublishLocked(std::uint64_t now);
  std::uint32_t CounterLocked(MotorAxis axis, std::uint64_t now);
  Axis& axis(MotorAxis which);
  void WakeTiming();
  void RunTiming();

  const BenchSettings settings_;
  const std::shared_ptr<OpticalBench> bench_;
  const std::int64_t table_length_;  // steps from the near to the far limit switch
  const std::int64_t turn_;          // steps of one turn of the wheels

  std::mutex mutex_;
  std::unique_ptr<Axis> x_;
  std::unique_ptr<Axis> y_;
  std::unique_ptr<Serial> serial_x_;
  std::unique_ptr<Serial> serial_y_;
  std::int64_t wheel_b_ = 0;    // wheel B's angle, steps clockwise from home
  bool wheels_turned_ = false;  // the wheels' slots decide the attenuation
  bool powered_ = true;
  std::optional<std::uint64_t> power_off_at_;
  std::optional<std::uint64_t> power_on_at_;
  std::uint32_t power_off_for_ms_ = 2000;
  MotorFault fault_ = MotorFault::kNone;
  double speed_up_ = 1.0;
  std::vector<MotorListener*> usb_listeners_;
  std::vector<ReceivedCommand> received_;

  // The timing thread waits on `wake_` (an event of the platform) until the
  // next event falls due.
  HANDLE wake_ = nullptr;
  bool stopping_ = false;  // under mutex_
  std::thread timing_;
};

}  // namespace sim
