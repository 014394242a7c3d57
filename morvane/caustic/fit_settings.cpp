#include "morvane/caustic/fit_settings.h"

#include <cstdint>
#include <cstdlib>

#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/registry.h"

namespace morvane {
namespace {

// The program's registry key (the configuration model keeps the same path).
constexpr char kProgramKey[] = "SOFTWARE\\Quorveld\\ZevM2";
// The size of the buffer a text number is read into.
constexpr DWORD kTextNumberBytes = 8;

// An 8-byte text; one that fills all eight bytes without a terminator is
// taken as too long, like one that does not fit.
bool ReadTextNumber(HKEY key, const char* name, double& value) {
  char text[kTextNumberBytes + 1] = {};
  DWORD size = kTextNumberBytes;
  if (RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
      (size >= kTextNumberBytes && text[kTextNumberBytes - 1] != '\0'))
    return false;
  text[size] = '\0';
  value = std::atof(text);
  return true;
}

bool ReadNumber(HKEY key, const char* name, std::uint32_t& value) {
  std::uint32_t number = 0;
  DWORD size = sizeof number;
  if (RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size) != ERROR_SUCCESS)
    return false;
  value = number;
  return true;
}

}  // namespace

void RefreshFitSettings(double& SigmaChange, bool& FWeightedM2Fit) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kProgramKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  ReadTextNumber(key, "Sigma", SigmaChange);
  std::uint32_t weighted = 0;
  if (ReadNumber(key, "weighted", weighted)) FWeightedM2Fit = weighted != 0;
  RegCloseKey(key);
}

bool ReadProgramTextNumber(const char* name, double& value) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kProgramKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  const bool read = ReadTextNumber(key, name, value);
  RegCloseKey(key);
  return read;
}

bool ReadProgramNumber(const char* name, std::uint32_t& value) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kProgramKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  const bool read = ReadNumber(key, name, value);
  RegCloseKey(key);
  return read;
}

}  // namespace morvane
