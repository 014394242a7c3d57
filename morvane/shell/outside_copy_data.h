// The WM_COPYDATA commands of an outside M2 client, read and checked: each
// kind's block must hold the value it carries, texts are bounded by the block
// and by their field, and values must lie inside the settings' range tables
// and lists. The setting kinds change copies of the settings; the kinds that
// act at once (configuration file, frame save, wheels, table) are handed back
// for the main frame to carry out.
//
//   morvane::shell::CopyDataSettings copies{config->GetM2(), ...};
//   auto decision = morvane::shell::DecodeCopyData(kind, data, size, running, copies);
//   if (decision.store) ... store the copies ...
#pragma once

#include <cstdint>
#include <string>

#include "morvane/records/settings_records.h"
#include "platform/win/kernel/windef.h"

namespace morvane::shell {

// The answers in reply kReplyCopyData.
inline constexpr int kCopyAccepted = 0;
inline constexpr int kCopyRefused = 1;
inline constexpr int kCopyTooLong = 2;
// The longest file name a kind may carry, without its terminator.
inline constexpr std::size_t kMaxCopyFileName = 259;

struct CopyDataSettings {
  M2Struct m2;
  CameraStruct camera;
  ComputationsStruct computations;
  DisplayStruct display;
};

enum class CopyDataAction { kNone, kLoadConfig, kSaveFrames, kND, kTablePosition };

struct CopyDataDecision {
  int reply = kCopyRefused;  // the answer, unless the action decides it
  bool store = false;        // the copies changed and go back to the configuration
  CopyDataAction action = CopyDataAction::kNone;
  std::string file;  // kLoadConfig, kSaveFrames
  double value = 0;  // kND, kTablePosition
};

// `data` holds `size` bytes from the other process (null when size is 0).
CopyDataDecision DecodeCopyData(ULONG_PTR kind, const void* data, DWORD size, bool running, CopyDataSettings& settings);

}  // namespace morvane::shell
