/*
 * Fills a table of function pointers from the library on first use and shares it, unchanged, for
 * the rest of the process. A missing library or ordinal leaves a null entry instead of raising an
 * error.
 */
#include "tablix/motion/vantrel_library.h"

#include "platform/win/module.h"

namespace tablix {
namespace {

template <class F>
void Import(HMODULE module, std::uintptr_t ordinal, F& entry) {
  // GetProcAddress takes an ordinal in place of a name when the pointer's value is that small
  // number.
  entry = module ? winlayer::ProcAs<F>(GetProcAddress(module, reinterpret_cast<LPCSTR>(ordinal))) : nullptr;
}

VantrelLibrary Load() {
  VantrelLibrary library;
  // Kept for the life of the process, as an imported library is.
  HMODULE module = LoadLibrary("vantrel.dll");
  Import(module, 1, library.CountDevices);
  Import(module, 38, library.DevicePath);
  Import(module, 2, library.OpenDevice);
  Import(module, 26, library.OpenPipe);
  Import(module, 27, library.ClosePipe);
  Import(module, 3, library.CloseDevice);
  Import(module, 31, library.Read);
  Import(module, 36, library.Write);
  Import(module, 35, library.Status);
  Import(module, 41, library.Reset);
  return library;
}

}  // namespace

// TUsbMotorA::Open asks this before its first call, as calling a null entry would crash.
bool VantrelLibrary::complete() const {
  return CountDevices && DevicePath && OpenDevice && OpenPipe && ClosePipe && CloseDevice && Read && Write && Status &&
         Reset;
}

const VantrelLibrary& Vantrel() {
  static const VantrelLibrary library = Load();
  return library;
}

}  // namespace tablix
