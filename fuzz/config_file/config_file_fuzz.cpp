// Configuration files: a program starting on one, a running configuration
// object restoring one, and what the object then saves restoring to itself.
//
// Input: the answers to the message boxes (4 bytes), then the file's text.
// Beyond the sanitizers it checks that a saved configuration, once restored,
// is a fixed point: restoring it and saving again writes the same text.
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/kit/fuzz_input.h"
#include "fuzz/kit/fuzz_kit.h"
#include "fuzz/morvane_kit/morvane_harness.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_kit::MorvaneHarness& harness = fuzz_kit::MorvaneHarness::Get();
  fuzz_kit::FuzzInput in(data, size);
  harness.Answer(in.TakeBytes(4));
  const std::string text = in.TakeRest();

  // Start-up on the file as the program's own configuration.
  harness.WriteFile("zevm2.cfg", text);
  harness.MakeConfig().reset();
  harness.WriteFile("zevm2.cfg", harness.default_config());

  // Restored into a running object, then saved and restored again.
  const std::unique_ptr<TConfig> config = harness.MakeConfig();
  harness.WriteFile("input.cfg", text);
  config->RestoreConfig(harness.PathOf("input.cfg").c_str());
  // A restore repairs a record set (CheckConfig) and names the file in the
  // configuration, so the first round may change things; from then on a
  // save must restore to itself.
  const std::string saved = harness.PathOf("saved.cfg");
  if (config->SaveConfig(saved.c_str()) && config->RestoreConfig(saved.c_str())) {
    if (!config->SaveConfig(saved.c_str())) fuzz_kit::Fail("a restored configuration cannot be saved");
    const std::string first = ReadFile(saved);
    if (!config->RestoreConfig(saved.c_str())) fuzz_kit::Fail("a saved configuration is refused");
    if (!config->SaveConfig(saved.c_str())) fuzz_kit::Fail("a restored configuration cannot be saved");
    if (ReadFile(saved) != first) fuzz_kit::Fail("a saved configuration does not restore to itself");
  }
  harness.Settle();
  return 0;
}

void BeamFuzzMakeSeeds(const std::filesystem::path& folder) {
  // The defaults name the harness's scratch folder; seeds name a fixed one.
  std::string defaults = fuzz_kit::MorvaneHarness::Get().default_config();
  const std::string scratch = fuzz_kit::MorvaneHarness::Get().folder().string();
  for (std::size_t at; (at = defaults.find(scratch)) != std::string::npos;)
    defaults.replace(at, scratch.size(), "/opt/zev");
  const auto seed = [&](const char* name, const std::string& text) {
    fuzz_kit::WriteSeed(folder, name, std::string(4, '\0') + text);
  };
  seed("defaults", defaults);
  seed("misc-only", "[Misc]\r\nYorl=0\r\n");
  seed("not-a-configuration", "[Camera]\r\nPixelBits=12\r\n");
  seed("camera-window",
       "[Misc]\r\nYorl=0\r\n[Camera]\r\nHorizontalStart=16\r\nVerticalStart=8\r\nHorizontalSize=640\r\n"
       "VerticalSize=480\r\nResolution=1\r\n[Capture]\r\nCaptureLocation=2,2\r\n");
}
