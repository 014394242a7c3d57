// The settings of the simulated bench, read from a small INI file (the build
// puts a default "beam-sim.ini" in the program folder):
//
//   [Beam]   the laser: wavelength, per beam axis M², waist radius and waist
//            position, the rotation of the beam's axes, where it hits the
//            sensor, and its brightness;
//   [Camera] the sensor, its frame rate, noise, shutter settings and black level;
//   [Board]  what the frame grabber reports when it is identified, and how
//            many boards the bench has (Boards); [Board2], [Board3] ... give
//            the Model and SerialNumber of the others, which are otherwise
//            alike (by default the first board's model and the next serial
//            numbers);
//   [Bench]  where the translation table stands at the start and the filter
//            wheels' attenuation until they first turn;
//   [Table]  the table's limit switches and its steps per millimetre;
//   [Wheels] the two filter wheels: steps per slot, where slot 0 is, the
//            optical density of each slot, where they stand at the start;
//   [Motor]  the motor controller: its type, the serial ports of its
//            single-axis form, a fault to show (see MotorFault), and how
//            much faster than real its motors move (SpeedUp).
//
// Every key has a default, so a file needs only what it changes. A value that
// is not a number, or out of its range, is an error that names the key.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct BeamAxisSettings {
  double m2 = 1.3;                   // beam propagation ratio, >= 1
  double waist_um = 200.0;           // 1/e² radius at the waist, micrometres
  double waist_position_mm = 200.0;  // table position of the waist, millimetres

  bool operator==(const BeamAxisSettings&) const = default;
};

struct BeamSettings {
  // The wavelength of Morvane's shipped M2 settings, and axes along the
  // camera's: the M2 a program measures along the image axes is the beam's.
  double wavelength_nm = 670.0;
  BeamAxisSettings x;  // the beam's first axis (at Rotation on the screen)
  BeamAxisSettings y{1.1, 160.0, 210.0};
  double rotation_deg = 0.0;  // counter-clockwise on the screen
  double centre_x = 428.0;    // where the beam's axis meets the sensor, sensor pixels
  double centre_y = 272.0;
  // Counts over the whole spot at full exposure, gain 1 and no filter: behind
  // the filters of ND 2.00 that the M2 bar starts with, a peak of some 100
  // counts at 100 mm and 170 at the waist, of the board's 255.
  double power = 5.0e6;

  bool operator==(const BeamSettings&) const = default;
};

struct CameraSettings {
  int width = 752;               // sensor pixels
  int height = 544;              // sensor rows
  double pixel_pitch_um = 13.0;  // square pixels
  double frame_rate = 30.0;      // frames per second
  double read_noise = 1.0;       // counts, rms
  std::uint32_t noise_seed = 1;
  // Exposure of the shutter settings 0..7, as a fraction of the frame time.
  std::array<double, 8> shutter = {1.0, 0.24, 0.12, 0.06, 0.03, 0.015, 0.0075, 0.003};
  // Black DAC value at which the dark level is 0 counts: the board's nominal
  // level, where a program starts before any baseline calibration.
  int black_zero = 256;
  double black_step = 0.5;  // counts per black DAC step (the 700 series count the other way)
  bool video_sync = true;   // the camera's sync reaches the board

  bool operator==(const CameraSettings&) const = default;
};

struct BoardSettings {
  int model = 300;  // 300, 400, 500, 700..714; 0: no usable board
  int version = 3;
  int serial_number = 1234;
  int driver_version = 0x0407;  // high byte major, low byte minor
  int status = 0;               // identify status bits (board not found, EPROM, interrupt, memory)
  int gain1 = 0;                // gain DAC at gain factor 1.0
  int gain4 = 383;              // gain DAC at gain factor 4.0
  int black = 256;              // black DAC of the nominal level
  std::array<int, 8> gains = {0, 48, 96, 144, 192, 240, 288, 336};
  bool option_4_camera = false;
  bool option_digital_camera = false;
  bool option_3 = false;
  bool option_4 = false;
  int watchdog_ms = 0;  // a run stops when not kicked for this long; 0: no watchdog
  // Trigger pulses come, one per camera frame, at the trigger input and at
  // the video trigger; without them a run set to either (trigger types 2
  // and 3) captures nothing.
  bool trigger_pulses = true;

  bool operator==(const BoardSettings&) const = default;
};

// What sets a further board apart from the first.
struct BoardIdentity {
  int model = 0;
  int serial_number = 0;

  bool operator==(const BoardIdentity&) const = default;
};

// The most boards a bench serves.
inline constexpr int kMaxBoards = 8;

struct TableSettings {
  double table_position_mm = 100.0;  // held within the table's limit switches once the motor runs
  double attenuation = 0.0;          // optical density of the filter wheels until they first turn

  bool operator==(const TableSettings&) const = default;
};

// The translation table on the motor controller's X axis. The camera rides on
// it: its position along the beam is near_limit_mm + steps / steps_per_mm.
struct TableLimits {
  double steps_per_mm = 50.0;
  double near_limit_mm = 50.0;  // the near (counter-clockwise) limit switch
  double far_limit_mm = 450.0;  // the far (clockwise) limit switch

  bool operator==(const TableLimits&) const = default;
};

// The two neutral-density filter wheels on the Y axis: a clockwise turn moves
// wheel A alone until it reaches wheel B and then carries B along; a
// counter-clockwise turn moves wheel A alone. Slot k of a wheel is in the beam
// when the wheel stands home_offset + k × steps_per_slot steps clockwise from
// home; between slots the wheel's body blocks the beam. Homing turns clockwise
// until both wheels stand at home.
struct WheelSettings {
  int steps_per_slot = 25;
  int home_offset = 0;
  // Optical density × 100 of each slot; 9900 or more is opaque (wheel A's shutter).
  std::array<int, 8> wheel_a = {10000, 0, 0, 15, 30, 50, 70, 100};
  std::array<int, 8> wheel_b = {0, 430, 400, 330, 300, 230, 200, 130};
  int start_slot_a = 1;  // where the wheels stand when the bench starts
  int start_slot_b = 0;

  bool operator==(const WheelSettings&) const = default;
};

// A fault the motor controller shows (per test: MotorController::SetFault).
enum class MotorFault {
  kNone,
  kNoAnswer,   // takes commands but neither answers nor moves
  kGarbled,    // answers with garbage of the right length
  kPowerLoss,  // loses power for a while, then comes back with its settings forgotten
  kStuckX,     // the table reports moving but never arrives
  kStuckY,     // the same for the wheels
};

struct MotorSettings {
  int type = 9900;        // what "T?" answers: 9900 the newer controller, 9901 the older one
  int serial_port_x = 3;  // COMn of the table's single-axis serial controller
  int serial_port_y = 4;  // COMn of the wheels'
  MotorFault fault = MotorFault::kNone;
  int power_loss_at_ms = 0;      // kPowerLoss: when, after the bench starts
  int power_loss_for_ms = 2000;  // and for how long
  // Every move runs this many times faster than its rates say (ramps
  // included), so that tests on the real clock need not wait out a real
  // table's travel; what the controller answers is unchanged.
  double speed_up = 1.0;

  bool operator==(const MotorSettings&) const = default;
};

struct BenchSettings {
  BeamSettings beam;
  CameraSettings camera;
  BoardSettings board;
  std::vector<BoardIdentity> more_boards;  // boards 2, 3, ...
  TableSettings bench;
  TableLimits table;
  WheelSettings wheels;
  MotorSettings motor;

  bool operator==(const BenchSettings&) const = default;

  // The settings a text gives; none with `*error` naming the bad key.
  static std::optional<BenchSettings> Parse(std::string_view text, std::string* error);
  static std::optional<BenchSettings> Load(const std::filesystem::path& file, std::string* error);
  // What a program of the bench starts with: `file` when not empty, else
  // beam-sim.ini in the program folder when there is one, else the built-in
  // defaults (then `*built_in` is set).
  static std::optional<BenchSettings> ForProgram(const std::filesystem::path& file, std::string* error, bool* built_in);

  // The settings of board `index` (0: the first), of 1 + more_boards.size().
  BoardSettings Board(std::size_t index) const;
};

// The default file's name in the program folder.
inline constexpr char kBenchSettingsFile[] = "beam-sim.ini";

}  // namespace sim
