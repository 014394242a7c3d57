#include "morvane/frame_files/letter_format.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace morvane {
namespace {

// Reads fields the way the header's scanf pattern does, over a bounded copy
// of the bytes: an ordinary character must match the next input character,
// and every number may be preceded by white space.
class Scanner {
 public:
  // The copy ends at the first NUL or after size bytes, so input without a terminator is not
  // overrun. at_ points into text_, which must therefore stay declared before it.
  Scanner(const char* bytes, std::size_t size) : text_(bytes, strnlen(bytes, size)), at_(text_.data()) {}

  bool Char(char& c) {
    if (at_ == end()) return false;
    c = *at_++;
    return true;
  }

  bool Literal(char c) {
    if (at_ == end() || *at_ != c) return false;
    ++at_;
    return true;
  }

  // std::from_chars accepts neither leading white space nor a plus sign, as scanf does, so both
  // are passed over first: " +640" reads as 640.
  bool Int(std::int32_t& value) {
    SkipSpace();
    if (at_ != end() && *at_ == '+') ++at_;
    return Number(value, 10);
  }

  // Checks and passes over a hexadecimal field without handing out its value. The 0x prefix is
  // skipped by hand because std::from_chars does not take one in base 16.
  bool Hex() {
    SkipSpace();
    if (end() - at_ >= 2 && at_[0] == '0' && (at_[1] == 'x' || at_[1] == 'X')) at_ += 2;
    unsigned long value = 0;
    return Number(value, 16);
  }

  bool Double(double& value) {
    SkipSpace();
    if (at_ != end() && *at_ == '+') ++at_;
    double parsed = 0;
    const auto [next, error] = std::from_chars(at_, end(), parsed);
    // std::from_chars also accepts "inf" and "nan", which the finite test turns away; the caller's
    // value is then left as it was.
    if (error != std::errc() || !std::isfinite(parsed)) return false;
    at_ = next;
    value = parsed;
    return true;
  }

 private:
  const char* end() const { return text_.data() + text_.size(); }

  void SkipSpace() {
    while (at_ != end() && (*at_ == ' ' || (*at_ >= '\t' && *at_ <= '\r'))) ++at_;
  }

  // Stores the result only after a complete success, so a number too large for T leaves the
  // caller's field at its default.
  template <class T>
  bool Number(T& value, int base) {
    T parsed = 0;
    const auto [next, error] = std::from_chars(at_, end(), parsed, base);
    if (error != std::errc()) return false;
    at_ = next;
    value = parsed;
    return true;
  }

  std::string text_;  // the bytes up to the first NUL, terminated
  const char* at_;
};

// One row per camera index, in index order: index 1 is row 0. Moving or inserting a row changes
// which camera an existing file gets.
struct BuiltInCamera {
  const char* file;
  std::int32_t buffer_size, number_frames;
  double scale;
  std::int32_t transfer_mode, scan_mode;
  bool shutter;
  std::int32_t pll[7];
  std::int32_t h_start, h_size, v_start, v_size;
};

// clang-format off
constexpr BuiltInCamera kBuiltInCameras[14] = {
    {"~bl2250.cam",  0,  0,   0.0, 0, 1, false, {0, 0, 0, 0, 0, 0, 0},               40, 556, 16, 536},
    {"~bl2509.cam",  0,  0,   0.0, 0, 1, false, {0, 0, 0, 0, 0, 0, 0},               60, 320, 20, 276},
    {"~c4800.cam",   32, 1,  13.5, 2, 0, false, {776, 3, 6, 0, 1909, 1489, 1024},   40, 620, 32, 480},
    {"~c6415.cam",   32, 1,  13.5, 2, 0, false, {776, 3, 6, 0, 1909, 1489, 1024},   40, 620, 32, 480},
    {"~c6710.cam",   32, 1,  13.5, 2, 0, false, {776, 3, 6, 0, 1909, 1489, 1024},   40, 620, 32, 480},
    {"~tm-6.cam",    32, 1,  10.0, 2, 0, true,  {941, 3, 6, 0, 1909, 1489, 1024},   68, 624, 40, 568},
    {"~tm-7.cam",    32, 1,  11.0, 2, 0, true,  {769, 3, 6, 0, 1909, 1489, 1024},   32, 628, 32, 480},
    {"~tm-745.cam",  32, 1,  13.0, 2, 0, true,  {769, 3, 6, 0, 1909, 1489, 1024},   32, 628, 32, 480},
    {"~tm-765.cam",  32, 1,  11.0, 2, 0, true,  {941, 3, 6, 0, 1909, 1489, 1024},   68, 624, 40, 568},
    {"~rs-170t.cam", 32, 1,   1.0, 2, 0, false, {776, 3, 6, 0, 1909, 1489, 1024},   40, 620, 32, 480},
    {"~ccirt.cam",   32, 1,   1.0, 2, 0, false, {941, 3, 6, 0, 1909, 1489, 1024},   68, 624, 40, 568},
    {"~c2741.cam",   32, 1,   1.0, 2, 0, false, {776, 3, 6, 0, 1909, 1489, 1024},   40, 620, 32, 480},
    {"~ep7290.cam",  32, 1,   1.0, 2, 0, false, {776, 3, 6, 0, 1909, 1489, 1024},   40, 620, 32, 480},
    {"~helivex.cam", 32, 1, 100.0, 0, 1, false, {776, 3, 6, 0, 1909, 1489, 1024},    4, 128,  4, 128},
};
// clang-format on

constexpr const char* kShutterLabels[8] = {"None", "1/125", "1/250", "1/500", "1/1000", "1/2000", "1/4000", "1/10000"};

// Clears the whole field first and copies at most N - 1 characters, so the text is terminated even
// when it is cut.
template <std::size_t N>
void SetText(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  std::strncpy(field, text, N - 1);
}

}  // namespace

// "A,640,480,8,0,0,13.0,1,2.5,3,1" gives width 640, height 480, camera index 8, pixel scale 13,
// beam energy 2.5, frame energy 3 and units 1; both hex fields and the integer after the scale are
// dropped. "B,640,x" keeps the letter and the width only. A blank before a comma also ends the
// parse, since Literal skips no white space.
LetterHeader ParseLetterHeader(const char* bytes, std::size_t size) {
  Scanner in(bytes, size);
  LetterHeader h;
  std::int32_t skipped = 0;
  char letter = 0;
  // Empty input returns the all-zero header. Which letter it is goes unchecked here;
  // IsLetterFormat answers that.
  if (!in.Char(letter)) return h;
  h.letter = letter;
  if (!in.Literal(',') || !in.Int(h.width)) return h;
  if (!in.Literal(',') || !in.Int(h.height)) return h;
  if (!in.Literal(',') || !in.Int(h.camera_index)) return h;
  if (!in.Literal(',') || !in.Hex()) return h;
  if (!in.Literal(',') || !in.Hex()) return h;
  if (!in.Literal(',') || !in.Double(h.pixel_scale)) return h;
  if (!in.Literal(',') || !in.Int(skipped)) return h;
  if (!in.Literal(',') || !in.Double(h.beam_energy)) return h;
  if (!in.Literal(',') || !in.Int(h.frame_energy)) return h;
  if (!in.Literal(',') || !in.Int(h.energy_units)) return h;
  return h;
}

const char* LetterCameraFile(int camera_index) {
  // The range test must come before the subtraction that makes the row number: index 8 reads row
  // 7, "~tm-745.cam".
  if (camera_index < 1 || camera_index > 14) return nullptr;
  return kBuiltInCameras[camera_index - 1].file;
}

// Both records are replaced whole on success and left untouched when the index is out of range.
bool LetterBuiltInCamera(int camera_index, CameraStruct& camera, CameraSpecialStruct& special) {
  if (camera_index < 1 || camera_index > 14) return false;
  const BuiltInCamera& row = kBuiltInCameras[camera_index - 1];
  camera = CameraStruct{};
  // The record names no camera file, because its values come from the table and not from row.file.
  SetText(camera.CAMFile, "None");
  camera.Resolution = camera_index == 14 ? 0 : 2;
  camera.FrameBufferSize = row.buffer_size;
  camera.NumberFrames = row.number_frames;
  camera.FramesNotSize = true;
  camera.PixelBits = 8;
  camera.PixelHScale = row.scale;
  camera.PixelVScale = row.scale;
  camera.PixelUnits = morvane::pixel_units::kMicrometres;
  camera.Gamma = 1.0;

  special = CameraSpecialStruct{};
  special.TransferMode = row.transfer_mode;
  special.ScanMode = row.scan_mode;
  special.Shutter = row.shutter;
  // Only rows 5 to 8, camera indexes 6 to 9, have a shutter; the others get no labels.
  if (row.shutter) {
    for (int i = 0; i < 8; ++i) SetText(special.ShutterLabels[i], kShutterLabels[i]);
  }
  for (int i = 0; i < 7; ++i) special.PLL[i] = row.pll[i];
  special.HorizontalStart = row.h_start;
  special.HorizontalSize = row.h_size;
  special.VerticalStart = row.v_start;
  special.VerticalSize = row.v_size;
  return true;
}

}  // namespace morvane
