// The node's access to the host's manager function NumericArrayResize.
//
// The function is looked up on its first call and then called straight: in the
// module given through SetLVRTModule; else in the executable, when it exports
// "gLVRTVersion" or "AZNewHandle"; else in an already loaded "lvrt.dll" (it is
// never loaded for this). With no such module, or no NumericArrayResize in it,
// the node shows a fatal message box and ends the process with exit code 1.
// Calls racing on the first use bind to the same address.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixolet/lv_types.h"
#include "platform/win/kernel/windef.h"

namespace pixolet {

// Remembers the module to look in; returns it.
HMODULE SetManagerModule(HMODULE module);

MgErr NumericArrayResize(std::int32_t type_code, std::int32_t dims, UHandle* handle, std::size_t elements);

}  // namespace pixolet
