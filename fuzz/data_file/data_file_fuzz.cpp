// The data-file checks: a file about to be loaded or saved into, compared
// with the configuration (with the letter-format header of the oldest data
// files read on the way), the count of its records, and what the checks do
// when the user adopts the file's camera.
//
// Input: a mode (1 byte: bit 0 checks for a load, bit 1 for a save), the
// answers to the message boxes (4 bytes), then the file's bytes. Beyond the
// sanitizers it checks that a letter-format header's camera index, when in
// range, names a camera file.
#include <string>

#include "fuzz/kit/fuzz_input.h"
#include "fuzz/kit/fuzz_kit.h"
#include "fuzz/morvane_kit/morvane_harness.h"
#include "morvane/frame_files/letter_format.h"
#include "morvane/frame_files/old_frame_headers.h"

namespace {

void CheckLetterHeader(const std::string& bytes) {
  const morvane::LetterHeader header = morvane::ParseLetterHeader(bytes.data(), bytes.size());
  if (header.camera_index >= 1 && header.camera_index <= 14 && !morvane::LetterCameraFile(header.camera_index)) {
    fuzz_kit::Fail("a camera index in range names no camera file");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_kit::MorvaneHarness& harness = fuzz_kit::MorvaneHarness::Get();
  fuzz_kit::FuzzInput in(data, size);
  const std::uint8_t mode = in.Take<std::uint8_t>();
  harness.Answer(in.TakeBytes(4));
  const std::string bytes = in.TakeRest();
  CheckLetterHeader(bytes);
  harness.WriteFile("data.dat", bytes);
  const std::string path = harness.PathOf("data.dat");

  const std::unique_ptr<TConfig> config = harness.MakeConfig();
  int error = 0, records = 0;
  bool exists = false, has_header = false, valid = false, demo = false, current = false;
  bool same_camera = false, same_resolution = false, same_bits = false, same_scale = false, same_energy = false;
  auto header = std::make_unique<ZEVHeader>();
  HEADER_VERSION version = VERSION_ERROR;
  config->CheckFile(path.c_str(), error, exists, has_header, valid, demo, *header, version, current, same_camera,
                    same_resolution, same_bits, same_scale, same_energy, records);
  config->RecordsInFile(path.c_str());
  if (mode & 1) config->CheckFile(path.c_str(), true);
  if (mode & 2) config->CheckFile(path.c_str(), false);
  harness.Settle();
  return 0;
}

void BeamFuzzMakeSeeds(const std::filesystem::path& folder) {
  // Letter-format files: the 200-byte text header, then one byte per pixel.
  const auto letter = [](const std::string& text, int pixels) {
    std::string header = text;
    header.resize(200, ' ');
    return header + std::string(static_cast<std::size_t>(pixels), '\x40');
  };
  const auto with_mode = [](std::uint8_t mode, const std::string& file) {
    return std::string{static_cast<char>(mode), '\0', '\0', '\0', '\0'} + file;
  };
  fuzz_kit::WriteSeed(folder, "letter-a", with_mode(1, letter("A,4,3,3,1f,2e,9.9,0,1.5,100,2", 12)));
  fuzz_kit::WriteSeed(folder, "letter-c-two",
                      with_mode(3, letter("C,2,2,14,0,0,4.65,1,0,0,0", 4) + letter("C,2,2,14,0,0,4.65,1,0,0,0", 4)));
  fuzz_kit::WriteSeed(folder, "letter-short", with_mode(1, "B,640,480,1"));
  // A frame file of an earlier release whose camera the user adopts.
  std::string old(kOldHeaderArea, '\0');
  old.replace(0, 5, "m3.02");
  fuzz_kit::WriteSeed(folder, "binary-302", with_mode(1, old));
  fuzz_kit::WriteSeed(folder, "not-data", with_mode(3, "hello"));
}
