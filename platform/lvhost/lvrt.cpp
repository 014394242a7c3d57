// liblvrt.so, the run-time engine's library ("lvrt.dll"): the manager
// functions (manager_functions.cpp) and the run-time's version word, for hosts
// whose executable does not export them itself.
#include <cstdint>

extern "C" {

__attribute__((visibility("default"))) std::uint32_t gLVRTVersion = 0x01000000;

}  // extern "C"
