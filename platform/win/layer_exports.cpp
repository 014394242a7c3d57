#include "platform/win/layer_exports.h"

#include "platform/win/last_error.h"
#include "platform/win/module.h"

namespace winlayer::internal {
namespace {

constexpr WinLayerExports kExports = {
    sizeof(WinLayerExports),         &::SetupDiGetClassDevsA,
    &::SetupDiEnumDeviceInterfaces,  &::SetupDiGetDeviceInterfaceDetailA,
    &::SetupDiDestroyDeviceInfoList,
};

}  // namespace

void AttachLayerLibrary(HMODULE module) {
  const DWORD error = GetLastError();
  if (FARPROC attach = GetProcAddress(module, kWinLayerAttachName)) ProcAs<WinLayerAttachProc>(attach)(&kExports);
  SetLastError(error);  // a library without the hook is no failure of LoadLibrary
}

}  // namespace winlayer::internal
