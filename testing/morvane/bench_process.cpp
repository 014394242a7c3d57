#include "testing/morvane/bench_process.h"

#include <chrono>
#include <fstream>
#include <thread>

#include "testing/file_bytes.h"

namespace morvane_test {

std::optional<testing_kit::Process> StartBenchProcess(const std::filesystem::path& programDir,
                                                      const std::filesystem::path& folder,
                                                      const std::string& settings) {
  const std::filesystem::path ini = folder / "beam-sim.ini";
  const std::filesystem::path log = folder / "bench.log";
  std::ofstream(ini) << settings;
  std::optional<testing_kit::Process> bench = testing_kit::Process::Spawn(
      {(programDir / "beam-sim").string(), "--settings", ini.string()}, testing_kit::Environment(), log.string());
  // It says so once its frame grabber serves; a real wait for another process.
  for (int i = 0; i < 300 && bench && bench->Running(); ++i) {
    if (testing_kit::ReadBytes(log).find("frame grabber at") != std::string::npos) return bench;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::nullopt;
}

}  // namespace morvane_test
