/*
 * Starts the simulated bench as a child process and holds the caller until its log shows that it
 * serves; also writes the registry value for a fast motor start.
 */
#include "testing/morvane/bench_process.h"

#include <chrono>

#include "platform/win/kernel/registry.h"
#include "platform/win/windows.h"
#include "testing/file_bytes.h"

namespace testing_kit {

std::optional<Process> StartBenchProcess(const std::string& programDir, const std::filesystem::path& settings,
                                         const std::filesystem::path& log) {
  std::optional<Process> bench =
      Process::Spawn({programDir + "/beam-sim", "--settings", settings.string()}, Environment(), log.string());
  // A bound far above a loaded machine's start, by the clock rather than by
  // counted naps.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  // An empty `bench` (a failed spawn) is tested first, since the next test dereferences it.
  while (bench && bench->Running() && std::chrono::steady_clock::now() < give_up) {
    // The whole log is read afresh each time, so a line caught half written is found at a later
    // look.
    if (ReadBytes(log).find("frame grabber at") != std::string::npos) return bench;
    Sleep(100);
  }
  return std::nullopt;
}

void SetMorvaneFastStart() {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Quorveld\\ZevM2", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                     nullptr) != ERROR_SUCCESS)
    return;
  const DWORD fast_start = 1;
  RegSetValueEx(key, "FastStart", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&fast_start), sizeof fast_start);
  RegCloseKey(key);
}

}  // namespace testing_kit
