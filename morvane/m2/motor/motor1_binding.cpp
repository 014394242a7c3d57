/*
 * Loads the motor library and resolves its functions into one static table, at most once per run.
 * The first caller does the work inside call_once while others wait for it. Either outcome is
 * kept, the full table or the error code, so a failed load is not tried again.
 */
#include "morvane/m2/motor/motor1_binding.h"

#include <mutex>

#include "platform/win/kernel/last_error.h"
#include "platform/win/module.h"

namespace {

template <class F>
bool Bind(HMODULE module, const char* name, F& into) {
  into = winlayer::ProcAs<F>(GetProcAddress(module, name));
  return into != nullptr;
}

}  // namespace

const Motor1Library* BindMotor1Library() {
  static Motor1Library library{};
  static const Motor1Library* bound = nullptr;
  static DWORD error = ERROR_SUCCESS;
  static std::once_flag once;
  std::call_once(once, [] {
    // Kept loaded for the rest of the run, as a linked library is.
    HMODULE module = LoadLibrary("Motor1.dll");
    if (!module) {
      error = GetLastError();
      return;
    }
    // The chain stops at the first name not found. bound then stays null, so the partly filled
    // table, whose pointers FreeLibrary makes stale, is not handed out.
    const bool all = Bind(module, "_Motor1Open", library.Open) && Bind(module, "_Motor1Write", library.Write) &&
                     Bind(module, "_Motor1Read", library.Read) && Bind(module, "_Motor1ReadX", library.ReadX) &&
                     Bind(module, "_Motor1ReadY", library.ReadY) && Bind(module, "_Motor1Flush", library.Flush) &&
                     Bind(module, "_Motor1FlushX", library.FlushX) && Bind(module, "_Motor1MovingX", library.MovingX) &&
                     Bind(module, "_Motor1MovingY", library.MovingY) &&
                     Bind(module, "_Motor1CurrentX", library.CurrentX) && Bind(module, "_Motor1CWX", library.CWX) &&
                     Bind(module, "_Motor1CCWX", library.CCWX);
    if (all) {
      bound = &library;
    } else {
      error = ERROR_PROC_NOT_FOUND;
      FreeLibrary(module);
    }
  });
  // Set again on each failing call, as the thread's last error may have changed since the load.
  if (!bound) SetLastError(error);
  return bound;
}
