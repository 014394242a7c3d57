// A configuration object for Morvane's fuzz targets: a program folder of its
// own (in the scratch home) holding the default configuration file, the
// neighbours a test would fake (a client window, a status bar, silent dialogs
// and progress window), and message boxes and dialogs answered from the
// fuzz input instead of a user.
//
//   fuzz_kit::MorvaneHarness& harness = fuzz_kit::MorvaneHarness::Get();
//   harness.Answer(in.TakeBytes(4));            // the answers to the next boxes
//   std::unique_ptr<TConfig> config = harness.MakeConfig();
//   ... config->CheckFile(path.c_str(), true) ...
//   harness.Settle();                            // drops the notifications posted
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "morvane/config/config.h"

namespace fuzz_kit {

class MorvaneHarness {
 public:
  // Made on first use, with the process's scratch home.
  static MorvaneHarness& Get();

  // The program folder, and a file in it.
  const std::filesystem::path& folder() const { return folder_; }
  std::string PathOf(std::string_view name) const { return (folder_ / name).string(); }
  void WriteFile(std::string_view name, std::string_view bytes) const;

  // A configuration object started on the program folder's zevm2.cfg (the
  // built-in defaults, saved, unless a target wrote another one there).
  std::unique_ptr<TConfig> MakeConfig();
  // The text of that default configuration file.
  const std::string& default_config() const { return default_config_; }

  // Each message box and dialog from now on takes its answer from the next
  // byte (one of the box's own buttons; 6 append, 5 overwrite or 7 no for
  // the append dialog); when they run out, the last button or IDCANCEL.
  void Answer(std::span<const std::uint8_t> answers);
  int NextAnswer(int choices);

  // Puts back what a configuration may change for the whole process (the
  // application settings, the registry) and drops the notifications it
  // posted, so that each input runs as if it were the first.
  void Settle();

 private:
  MorvaneHarness();
  std::filesystem::path folder_;
  std::string default_config_;
  std::span<const std::uint8_t> answers_;
  HWND client_window_ = nullptr;
};

}  // namespace fuzz_kit
