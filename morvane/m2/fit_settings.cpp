#include "morvane/m2/fit_settings.h"

#include <cstdint>
#include <cstdlib>

#include "platform/win/last_error.h"
#include "platform/win/registry.h"

namespace morvane {
namespace {

// The program's registry key (the configuration model keeps the same path).
constexpr char kProgramKey[] = "SOFTWARE\\Quorveld\\ZevM2";
// The size of the buffer "Sigma" is read into.
constexpr DWORD kSigmaBytes = 8;

}  // namespace

void RefreshFitSettings(double& SigmaChange, bool& FWeightedM2Fit) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kProgramKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;

  // An 8-byte text; one that fills all eight bytes without a terminator is
  // taken as too long, like one that does not fit.
  char text[kSigmaBytes + 1] = {};
  DWORD size = kSigmaBytes;
  if (RegQueryValueEx(key, "Sigma", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS &&
      (size < kSigmaBytes || text[kSigmaBytes - 1] == '\0')) {
    text[size] = '\0';
    SigmaChange = std::atof(text);
  }
  std::uint32_t weighted = 0;
  size = sizeof weighted;
  if (RegQueryValueEx(key, "weighted", nullptr, nullptr, reinterpret_cast<BYTE*>(&weighted), &size) == ERROR_SUCCESS) {
    FWeightedM2Fit = weighted != 0;
  }
  RegCloseKey(key);
}

}  // namespace morvane
