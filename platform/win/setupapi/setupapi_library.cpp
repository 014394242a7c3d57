// libsetupapi.so, the layer's "setupapi.dll": the setup-API functions that
// programs take by name with GetProcAddress, forwarded to the program's own
// layer (layer_exports.h). Until LoadLibrary has attached it, every function
// fails as for a bad argument.
#include "platform/win/layer_exports.h"
#include "platform/win/setupapi.h"

#define SETUPAPI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

const WinLayerExports* layer = nullptr;

bool Attached() { return layer && layer->size >= sizeof(WinLayerExports); }

}  // namespace

SETUPAPI_EXPORT void WinLayerAttach(const WinLayerExports* exports) { layer = exports; }

SETUPAPI_EXPORT HDEVINFO SetupDiGetClassDevsA(const GUID* class_guid, LPCSTR enumerator, HWND parent, DWORD flags) {
  if (!Attached()) return INVALID_HANDLE_VALUE;
  return layer->SetupDiGetClassDevsA(class_guid, enumerator, parent, flags);
}

SETUPAPI_EXPORT BOOL SetupDiEnumDeviceInterfaces(HDEVINFO set, PSP_DEVINFO_DATA device, const GUID* interface_class,
                                                 DWORD member_index, PSP_DEVICE_INTERFACE_DATA data) {
  if (!Attached()) return FALSE;
  return layer->SetupDiEnumDeviceInterfaces(set, device, interface_class, member_index, data);
}

SETUPAPI_EXPORT BOOL SetupDiGetDeviceInterfaceDetailA(HDEVINFO set, PSP_DEVICE_INTERFACE_DATA data,
                                                      PSP_DEVICE_INTERFACE_DETAIL_DATA_A detail, DWORD detail_size,
                                                      LPDWORD required_size, PSP_DEVINFO_DATA device) {
  if (!Attached()) return FALSE;
  return layer->SetupDiGetDeviceInterfaceDetailA(set, data, detail, detail_size, required_size, device);
}

SETUPAPI_EXPORT BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) {
  if (!Attached()) return FALSE;
  return layer->SetupDiDestroyDeviceInfoList(set);
}
