// The manager functions a host offers its nodes, exported by name. A program
// linked with lvhost_export_manager_functions() (CMakeLists.txt) is a
// development host: a node finds these in the executable module itself.
// liblvrt.so carries the same functions for programs that do not export them.
#include <cstddef>
#include <cstdint>

#include "platform/lvhost/handle.h"

#define LVHOST_EXPORT __attribute__((visibility("default")))

extern "C" {

LVHOST_EXPORT lvhost::MgErr NumericArrayResize(std::int32_t type_code, std::int32_t dims, lvhost::UHandle* handle,
                                               std::size_t elements) {
  return lvhost::ResizeNumericArray(type_code, dims, handle, elements);
}

LVHOST_EXPORT lvhost::UHandle AZNewHandle(std::size_t bytes) { return lvhost::NewHandle(bytes); }

}  // extern "C"
