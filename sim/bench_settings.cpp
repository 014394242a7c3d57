/*
 * Turns the text of an INI file into checked bench settings. ForProgram picks the source, Load
 * reads the file, and Parse starts from the defaults and lets the Read functions overwrite what
 * the file names. They share one Reader, which keeps the first error and ignores every later
 * request. Rules that tie two settings together are checked in Parse, after all sections have been
 * read. A caller gets either complete settings or nullopt with a message.
 */
#include "sim/bench_settings.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/win/ini_document.h"
#include "platform/win/kernel/layer_home.h"

namespace sim {
namespace {

// Reads single values out of the document. A missing key leaves the target as it was, which is how
// defaults survive; a bad value also leaves it, but sets the message and clears ok_ for good. It
// keeps a reference to the document and the error pointer, so both must outlive it.
class Reader {
 public:
  Reader(const winlayer::IniDocument& ini, std::string* error) : ini_(ini), error_(error) {}
  bool ok() const { return ok_; }

  void Number(std::string_view section, std::string_view key, double low, double high, double& into) {
    const std::optional<std::string_view> text = ini_.Find(section, key);
    if (!text || !ok_) return;
    const std::optional<double> value = ParseNumber(*text);
    if (!value || *value < low || *value > high) {
      Fail(section, key, *text, low, high);
      return;
    }
    into = *value;
  }

  // Goes through Number with the current value as the start, so a missing key comes back unchanged
  // and passes the whole-number test. "2.5" passes the range check and is refused here.
  void Integer(std::string_view section, std::string_view key, long low, long high, int& into) {
    double value = into;
    Number(section, key, static_cast<double>(low), static_cast<double>(high), value);
    if (!ok_) return;
    if (value != std::floor(value)) {
      // Find cannot come back empty here: without the key, value would still be the whole number
      // it started from.
      Fail(section, key, *ini_.Find(section, key), static_cast<double>(low), static_cast<double>(high));
      return;
    }
    into = static_cast<int>(value);
  }

  // Accepts only numbers equal to 0 or 1; words such as "true" fail as not being numbers.
  void Flag(std::string_view section, std::string_view key, bool& into) {
    int value = into ? 1 : 0;
    Integer(section, key, 0, 1, value);
    into = value != 0;
  }

  // One of `names` (case-insensitive), stored as its index.
  template <class E, std::size_t N>
  void Choice(std::string_view section, std::string_view key, const std::array<std::string_view, N>& names, E& into) {
    const std::optional<std::string_view> text = ini_.Find(section, key);
    if (!text || !ok_) return;
    std::string_view value = *text;
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    for (std::size_t i = 0; i < N; ++i) {
      if (EqualNoCase(value, names[i])) {
        // The index becomes the enumerator, so the order of `names` must match that of E, counted
        // from 0.
        into = static_cast<E>(i);
        return;
      }
    }
    std::ostringstream message;
    message << "[" << section << "] " << key << ": expected one of";
    for (std::string_view name : names) message << " " << name;
    message << ", found \"" << *text << "\"";
    *error_ = message.str();
    ok_ = false;
  }

  template <std::size_t N, class T>
  void List(std::string_view section, std::string_view key, double low, double high, std::array<T, N>& into) {
    const std::optional<std::string_view> text = ini_.Find(section, key);
    if (!text || !ok_) return;
    // Collected apart from the target, so an error in a later entry doesn't leave the list half
    // replaced.
    std::array<T, N> values{};
    std::string_view rest = *text;
    for (std::size_t i = 0; i < N; ++i) {
      const std::size_t comma = rest.find(',');
      const std::optional<double> value = ParseNumber(rest.substr(0, comma));
      // For an integer T a fraction is refused, not cut off by the cast below.
      const bool whole = std::is_integral_v<T> ? value && *value == std::floor(*value) : true;
      // The last test demands a comma after each number but the final one. For N = 3, "1,2" fails
      // at i = 1, where a comma is missing, and "1,2,3,4" at i = 2, where one is left over.
      if (!value || !whole || *value < low || *value > high || (i + 1 < N) == (comma == std::string_view::npos)) {
        std::ostringstream message;
        message << "[" << section << "] " << key << ": expected " << N << " numbers from " << low << " to " << high
                << " separated by commas, found \"" << *text << "\"";
        *error_ = message.str();
        ok_ = false;
        return;
      }
      values[i] = static_cast<T>(*value);
      if (comma != std::string_view::npos) rest.remove_prefix(comma + 1);
    }
    into = values;
  }

 private:
  static bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      // The casts matter: tolower is undefined for a negative char, which a byte above 127 can be.
      if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
        return false;
    }
    return true;
  }

  // The whole text must be one number, with blanks allowed around it; "12 mm" gives nullopt.
  static std::optional<double> ParseNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    // Hexadecimal needs at least one digit after the prefix: "0x1F" is 31. A bare "0x" falls
    // through to the decimal branch, which stops at the x and refuses it. A sign isn't accepted
    // with hexadecimal.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
      unsigned long value = 0;
      const auto [end, ec] = std::from_chars(text.data() + 2, text.data() + text.size(), value, 16);
      if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
      return static_cast<double>(value);
    }
    double value = 0;
    // from_chars ignores the locale, so the decimal separator is always a point. It takes no
    // leading plus sign.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan". NaN has to be stopped here, since it is neither below
    // the low bound nor above the high one and would pass the callers' range checks.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
  }

  void Fail(std::string_view section, std::string_view key, std::string_view text, double low, double high) {
    std::ostringstream message;
    message << "[" << section << "] " << key << ": expected a number from " << low << " to " << high << ", found \""
            << text << "\"";
    *error_ = message.str();
    ok_ = false;
  }

  const winlayer::IniDocument& ini_;
  std::string* error_;
  // Never set back to true, so the message that is reported belongs to the first bad value.
  bool ok_ = true;
};

// The beam: its wavelength, both axes' M2, waists and waist positions, its turn, centre and power.
void ReadBeam(Reader& r, BenchSettings& s) {
  // The lower bounds of wavelength, M2 and waist are above zero because RayleighRangeMm divides by
  // the first two, and RadiusAtUm divides by a range that would be 0 for a zero waist.
  r.Number("Beam", "Wavelength", 100, 20000, s.beam.wavelength_nm);
  r.Number("Beam", "M2X", 1, 100, s.beam.x.m2);
  r.Number("Beam", "M2Y", 1, 100, s.beam.y.m2);
  r.Number("Beam", "WaistX", 1, 100000, s.beam.x.waist_um);
  r.Number("Beam", "WaistY", 1, 100000, s.beam.y.waist_um);
  r.Number("Beam", "WaistPositionX", -100000, 100000, s.beam.x.waist_position_mm);
  r.Number("Beam", "WaistPositionY", -100000, 100000, s.beam.y.waist_position_mm);
  r.Number("Beam", "Rotation", -360, 360, s.beam.rotation_deg);
  r.Number("Beam", "CentreX", -100000, 100000, s.beam.centre_x);
  r.Number("Beam", "CentreY", -100000, 100000, s.beam.centre_y);
  r.Number("Beam", "Power", 0, 1e15, s.beam.power);
}

// The camera: its size, pitch, rate, noise, shutter times, black level and video sync.
void ReadCamera(Reader& r, BenchSettings& s) {
  r.Integer("Camera", "Width", 1, 4096, s.camera.width);
  r.Integer("Camera", "Height", 1, 4096, s.camera.height);
  // Must stay above zero: SpotAt divides the radii by it.
  r.Number("Camera", "PixelPitch", 0.1, 1000, s.camera.pixel_pitch_um);
  r.Number("Camera", "FrameRate", 0.1, 1000, s.camera.frame_rate);
  r.Number("Camera", "ReadNoise", 0, 10000, s.camera.read_noise);
  // Read by way of an int because Integer stores only that type; the upper bound below is the
  // largest 32-bit int, so the conversion back loses nothing.
  int seed = static_cast<int>(s.camera.noise_seed);
  r.Integer("Camera", "NoiseSeed", 0, 0x7FFFFFFF, seed);
  s.camera.noise_seed = static_cast<std::uint32_t>(seed);
  r.List("Camera", "Shutter", 0, 1000, s.camera.shutter);
  r.Integer("Camera", "BlackZero", 0, 16383, s.camera.black_zero);
  r.Number("Camera", "BlackStep", 0, 1000, s.camera.black_step);
  r.Flag("Camera", "VideoSync", s.camera.video_sync);
}

// The frame grabber's identity and options, and the other boards of the machine.
void ReadBoards(Reader& r, BenchSettings& s) {
  r.Integer("Board", "Model", 0, 65535, s.board.model);
  r.Integer("Board", "Version", 0, 65535, s.board.version);
  r.Integer("Board", "SerialNumber", 0, 65535, s.board.serial_number);
  r.Integer("Board", "DriverVersion", 0, 65535, s.board.driver_version);
  r.Integer("Board", "Status", 0, 65535, s.board.status);
  r.Integer("Board", "Gain1", 0, 65535, s.board.gain1);
  r.Integer("Board", "Gain4", 0, 65535, s.board.gain4);
  r.Integer("Board", "Black", 0, 65535, s.board.black);
  r.List("Board", "Gains", 0, 65535, s.board.gains);
  r.Flag("Board", "Option4Camera", s.board.option_4_camera);
  r.Flag("Board", "OptionDigitalCamera", s.board.option_digital_camera);
  r.Flag("Board", "Option3", s.board.option_3);
  r.Flag("Board", "Option4", s.board.option_4);
  r.Integer("Board", "WatchdogMs", 0, 3600000, s.board.watchdog_ms);
  r.Flag("Board", "TriggerPulses", s.board.trigger_pulses);
  // Counts the first board as well: Boards = 3 reads the sections Board2 and Board3, and the
  // default of 1 reads none.
  int boards = 1;
  r.Integer("Board", "Boards", 1, kMaxBoards, boards);
  for (int k = 2; r.ok() && k <= boards; ++k) {
    const std::string section = "Board" + std::to_string(k);
    // Starts from the first board's model and a serial number counted up from it, so those two
    // must have been read before. The mask keeps the number in 16 bits: after 65535 the second
    // board gets 0.
    BoardIdentity board{s.board.model, (s.board.serial_number + k - 1) & 0xFFFF};
    r.Integer(section, "Model", 0, 65535, board.model);
    r.Integer(section, "SerialNumber", 0, 65535, board.serial_number);
    s.more_boards.push_back(board);
  }
}

// The bench: the table's place and the attenuation, the table's scale and limits, the wheels.
void ReadBench(Reader& r, BenchSettings& s) {
  r.Number("Bench", "TablePosition", -100000, 100000, s.bench.table_position_mm);
  r.Number("Bench", "Attenuation", 0, 20, s.bench.attenuation);
  r.Number("Table", "StepsPerMm", 0.01, 100000, s.table.steps_per_mm);
  // Each limit is checked only by itself here; their distance is checked in Parse.
  r.Number("Table", "NearLimit", -100000, 100000, s.table.near_limit_mm);
  r.Number("Table", "FarLimit", -100000, 100000, s.table.far_limit_mm);
  r.Integer("Wheels", "StepsPerSlot", 1, 10000, s.wheels.steps_per_slot);
  r.Integer("Wheels", "HomeOffset", 0, 80000, s.wheels.home_offset);
  r.List("Wheels", "WheelA", 0, 10000, s.wheels.wheel_a);
  r.List("Wheels", "WheelB", 0, 10000, s.wheels.wheel_b);
  r.Integer("Wheels", "SlotA", 0, 7, s.wheels.start_slot_a);
  r.Integer("Wheels", "SlotB", 0, 7, s.wheels.start_slot_b);
}

// The motor controller: its type, serial ports and the fault it shows.
void ReadMotor(Reader& r, BenchSettings& s) {
  r.Integer("Motor", "Type", 9900, 9901, s.motor.type);
  r.Integer("Motor", "SerialPortX", 1, 9, s.motor.serial_port_x);
  r.Integer("Motor", "SerialPortY", 1, 9, s.motor.serial_port_y);
  static constexpr std::array<std::string_view, 6> kFaults = {"None",      "NoAnswer", "Garbled",
                                                              "PowerLoss", "StuckX",   "StuckY"};
  // The order of kFaults gives the stored value: "Garbled" in any case is index 2. A new fault
  // must take the same place here and in the enum.
  r.Choice("Motor", "Fault", kFaults, s.motor.fault);
  r.Integer("Motor", "PowerLossAt", 0, 86400000, s.motor.power_loss_at_ms);
  r.Integer("Motor", "PowerLossFor", 1, 86400000, s.motor.power_loss_for_ms);
  r.Number("Motor", "SpeedUp", 1, 1000, s.motor.speed_up);
}

}  // namespace

// Fills in a local object, so a caller never sees settings that were only partly read.
std::optional<BenchSettings> BenchSettings::Parse(std::string_view text, std::string* error) {
  const winlayer::IniDocument ini = winlayer::IniDocument::Parse(text);
  BenchSettings s;
  Reader r(ini, error);
  ReadBeam(r, s);
  ReadCamera(r, s);
  ReadBoards(r, s);
  ReadBench(r, s);
  ReadMotor(r, s);
  // Tested only while no error has occurred; otherwise this message would replace the first one.
  if (r.ok() && s.board.gain4 == s.board.gain1) {
    *error = "[Board] Gain4: must differ from Gain1";
    return std::nullopt;
  }
  if (!r.ok()) return std::nullopt;
  // Also catches swapped limits: near 10 and far 5 differ by -5, which is below 1.
  if (s.table.far_limit_mm - s.table.near_limit_mm < 1.0) {
    *error = "[Table] FarLimit: must lie at least 1 mm beyond NearLimit";
    return std::nullopt;
  }
  // Holds for the defaults too: a file that sets only one port to the other's default number is
  // refused.
  if (s.motor.serial_port_x == s.motor.serial_port_y) {
    *error = "[Motor] SerialPortY: must differ from SerialPortX";
    return std::nullopt;
  }
  return s;
}

std::optional<BenchSettings> BenchSettings::Load(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *error = file.string().append(": cannot be read");
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::optional<BenchSettings> settings = Parse(text.str(), error);
  // Puts the file name in front of Parse's message; the new string is complete before it replaces
  // the old one.
  if (!settings) *error = file.string().append(": ").append(*error);
  return settings;
}

std::optional<BenchSettings> BenchSettings::ForProgram(const std::filesystem::path& file, std::string* error,
                                                       bool* built_in) {
  *built_in = false;
  // A file that was asked for must load. If it can't be read, that is an error, with no fallback
  // to the program folder or the defaults.
  if (!file.empty()) return Load(file, error);
  const std::filesystem::path beside = winlayer::ProgramDir() / kBenchSettingsFile;
  std::error_code ignored;
  // With the error_code overload a failed lookup doesn't throw; it counts as no file, and the
  // built-in settings are used.
  if (std::filesystem::exists(beside, ignored)) return Load(beside, error);
  *built_in = true;
  return BenchSettings{};
}

// Index 1 is the first entry of more_boards, read from section Board2. Only model and serial
// number differ between boards; everything else comes from the first. Index 0 and any index past
// the list give the first board unchanged.
BoardSettings BenchSettings::Board(std::size_t index) const {
  BoardSettings b = board;
  if (index > 0 && index <= more_boards.size()) {
    b.model = more_boards[index - 1].model;
    b.serial_number = more_boards[index - 1].serial_number;
  }
  return b;
}

}  // namespace sim
