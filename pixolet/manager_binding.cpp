/*
 * Forwards array resizing to the host's own routine through a function pointer resolved on the
 * first call. That call picks a module, looks the export up in it and caches the address, and
 * later calls go straight through the cache. A module has to be set before the first resize,
 * because the cached address is not looked up again.
 */
#include "pixolet/manager_binding.h"

#include <atomic>
#include <cstdlib>

#include "platform/ui/message_box.h"
#include "platform/win/module.h"

namespace pixolet {
namespace {

std::atomic<HMODULE> manager_module{nullptr};
// Null until the first successful Bind; nothing resets it afterwards.
std::atomic<NumericArrayResizeProc> bound_resize{nullptr};

[[noreturn]] void Fatal(LPCSTR text) {
  MessageBox(nullptr, text, "Fatal Error", MB_OK | MB_ICONSTOP | MB_TASKMODAL);
  std::exit(1);
}

// A stored null counts as no module given, so the search goes on to the executable.
HMODULE FindManagerModule() {
  if (HMODULE module = manager_module.load()) return module;
  HMODULE executable = GetModuleHandle(nullptr);
  if (GetProcAddress(executable, "gLVRTVersion") || GetProcAddress(executable, "AZNewHandle")) return executable;
  return GetModuleHandle("lvrt.dll");
}

// Never returns null: Fatal ends the process on either failure, so the caller can store and call
// the result unchecked.
NumericArrayResizeProc Bind() {
  HMODULE module = FindManagerModule();
  if (!module) Fatal("LABVIEW.LIB was not called from a LabVIEW process.");
  auto resize = winlayer::ProcAs<NumericArrayResizeProc>(GetProcAddress(module, "NumericArrayResize"));
  if (!resize) Fatal("LABVIEW.LIB could not locate \"NumericArrayResize\".");
  return resize;
}

}  // namespace

HMODULE SetManagerModule(HMODULE module) {
  manager_module.store(module);
  return module;
}

MgErr NumericArrayResize(std::int32_t type_code, std::int32_t dims, UHandle* handle, std::size_t elements) {
  NumericArrayResizeProc resize = bound_resize.load(std::memory_order_acquire);
  // There is no lock: threads that both see null each run Bind and store their own result.
  if (!resize) {
    resize = Bind();
    bound_resize.store(resize, std::memory_order_release);
  }
  return resize(type_code, dims, handle, elements);
}

}  // namespace pixolet
