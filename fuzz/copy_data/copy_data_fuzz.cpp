// The WM_COPYDATA commands of an outside M2 client. Input: the kind (1 byte,
// 1530 + its value modulo 25), whether a run goes on (1 byte), then the data
// block. Beyond the sanitizers it checks that a refused or over-long command
// changes nothing, that an accepted one keeps the settings inside their
// ranges, and that the text fields stay terminated.
#include <cmath>
#include <cstring>
#include <string>

#include "fuzz/kit/fuzz_kit.h"
#include "morvane/records/messages.h"
#include "morvane/records/ranges.h"
#include "morvane/shell/outside_copy_data.h"

namespace {

morvane::shell::CopyDataSettings Defaults() {
  return {morvane::DefaultM2Struct(), morvane::DefaultCameraStruct(), morvane::DefaultComputationsStruct(),
          morvane::DefaultDisplayStruct()};
}

bool Terminated(const char* field) { return ::strnlen(field, 32) < 32; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const ULONG_PTR kind = morvane::kCopyConfigFile + data[0] % 25;
  const bool running = data[1] & 1;
  morvane::shell::CopyDataSettings settings = Defaults();
  const morvane::shell::CopyDataSettings before = settings;
  const auto decision = morvane::shell::DecodeCopyData(kind, size > 2 ? data + 2 : nullptr,
                                                       static_cast<DWORD>(size - 2), running, settings);
  if (!decision.store && std::memcmp(&settings, &before, sizeof settings) != 0) fuzz_kit::Fail("refused but changed");
  if (decision.file.size() > morvane::shell::kMaxCopyFileName) fuzz_kit::Fail("file name too long");
  const M2Struct& m2 = settings.m2;
  if (!Terminated(m2.Comment) || !Terminated(m2.SerialNumber) || !Terminated(m2.LaserModel)) {
    fuzz_kit::Fail("text not terminated");
  }
  // What changed lies inside its range.
  const M2Struct& old = before.m2;
  const int method = settings.computations.BeamWidthMethod;
  if ((m2.NumberOfRuns != old.NumberOfRuns &&
       (m2.NumberOfRuns < M2Range.NumberOfRuns.MIN || m2.NumberOfRuns > M2Range.NumberOfRuns.MAX)) ||
      (m2.M2Mode != old.M2Mode && (m2.M2Mode < 0 || m2.M2Mode > 1)) ||
      (method != before.computations.BeamWidthMethod && (method < 0 || method > 4)) ||
      (m2.WaveLength != old.WaveLength && !(m2.WaveLength >= M2Range.WaveLength.MIN)) ||
      (m2.ZStep != old.ZStep && m2.ZStep <= 0)) {
    fuzz_kit::Fail("a value outside its range was stored");
  }
  return 0;
}

void BeamFuzzMakeSeeds(const std::filesystem::path& folder) {
  const auto seed = [&](const char* name, int kind, bool running, const std::string& block) {
    std::string bytes;
    bytes.push_back(static_cast<char>(kind - 1530));
    bytes.push_back(running ? 1 : 0);
    bytes += block;
    fuzz_kit::WriteSeed(folder, name, bytes);
  };
  double mm = 1.0;
  seed("zstep", 1539, false, std::string(reinterpret_cast<const char*>(&mm), sizeof mm));
  seed("zstep-short", 1539, false, std::string(reinterpret_cast<const char*>(&mm), 5));
  const std::int32_t method = 3;
  seed("method", 1554, false, std::string(reinterpret_cast<const char*>(&method), sizeof method));
  seed("serial-running", 1545, true, std::string("SN-1\0", 5));
  seed("comment-unterminated", 1544, false, std::string(40, 'c'));
  seed("config-name", 1530, false, std::string("zevm2.cfg\0", 10));
  seed("config-long", 1530, false, std::string(300, 'n'));
  seed("statistics", 1551, false, std::string(1, '\1'));
}
