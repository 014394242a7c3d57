/*
 * Settles the log's switch and file name at load time and clears the old file, then opens, appends
 * to and closes the file within each Log call.
 */
#include "components/shared/debug_log/debug_log.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/win/module.h"
#include "components/shared/registry/reg_util.h"

namespace components::shared {

void TDebugLog::Loaded() {
  vcl::TComponent::Loaded();
  if (Designing()) return;
  const std::filesystem::path program = winlayer::ModulePath(nullptr).value_or(std::filesystem::path());

  {
    TRegUtil reg(nullptr);
    reg.SetRootKey(hkHKEY_CURRENT_USER);
    reg.BaseKey = "SOFTWARE\\Quorveld\\" + program.stem().string() + "\\Debug";
    if (reg.ValueExists("DebugLog")) Enabled = Enabled || reg.ReadBool("DebugLog", false);
  }

  if (DebugLogFileName.empty()) DebugLogFileName = program.string() + ".log";
  // The error_code overload keeps a failed delete from throwing out of loading.
  std::error_code ignored;
  std::filesystem::remove(DebugLogFileName, ignored);
}

bool TDebugLog::Log(const std::string& text) {
  if (!Enabled) return false;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(DebugLogFileName.c_str(), "a"), &std::fclose);
  if (!file) return false;
  if (std::fwrite(text.data(), 1, text.size(), file.get()) != text.size()) return false;
  // Writes are buffered, so a full disk may show up only at this flush.
  return std::fflush(file.get()) == 0;
}

}  // namespace components::shared
