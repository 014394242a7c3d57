// The simulated bench's settings text. Beyond the sanitizers it checks that a
// refusal says why, and that what is accepted lies in the ranges the bench
// relies on (the frame size above all: frames are allocated from it).
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/kit/fuzz_kit.h"
#include "sim/bench_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const std::optional<sim::BenchSettings> settings =
      sim::BenchSettings::Parse(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  if (!settings) {
    if (error.empty()) fuzz_kit::Fail("settings refused without saying why");
    return 0;
  }
  const sim::CameraSettings& camera = settings->camera;
  if (camera.width < 1 || camera.width > 4096 || camera.height < 1 || camera.height > 4096) {
    fuzz_kit::Fail("a frame size outside 1..4096 accepted");
  }
  if (settings->board.gain4 == settings->board.gain1) fuzz_kit::Fail("equal gain points accepted");
  return 0;
}
