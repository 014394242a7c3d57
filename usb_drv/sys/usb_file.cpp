// The pipe a file name names: the last run of decimal digits in the name
// ("\PIPE03" and "\PIPE03X" name pipe 3, "\7A12" pipe 12). Called with the
// configuration lock held.
#include "usb_drv/sys/usb_drv.h"

namespace {

bool IsDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }

// More digits than this cannot name a pipe (and would overflow the number).
constexpr int kMaxDigits = 9;

}  // namespace

PIPE_INFO* USB_PipeWithName(PDEVICE_OBJECT DeviceObject, PUNICODE_STRING FileName) {
  PDEVICE_EXTENSION pdx = ExtensionOf(DeviceObject);
  Trace("USB_PipeWithName FileName = %wZ\n", FileName);
  const ULONG length = FileName->Length / sizeof(WCHAR);
  const PWCH name = FileName->Buffer;
  PIPE_INFO* pipeInfo = nullptr;
  ULONG uval = 0;
  bool valid = length >= 1;

  // From the last character backwards to the last digit; the first character
  // is never taken as a digit.
  ULONG i = length ? length - 1 : 0;
  while (valid && i > 0 && !IsDigit(name[i])) --i;
  if (valid && i == 0) valid = false;  // no digit at all

  int digits = 0;
  ULONG multiplier = 1;
  while (valid && i > 0 && IsDigit(name[i])) {
    if (++digits > kMaxDigits) {
      valid = false;
      break;
    }
    uval += static_cast<ULONG>(name[i] - u'0') * multiplier;
    multiplier *= 10;
    --i;
  }
  if (valid) {
    ASSERT(uval < pdx->PipeCount);
    if (uval < pdx->PipeCount) pipeInfo = &pdx->PipeTable[uval];
  }
  Trace("Exit USB_PipeWithName() pipeInfo = 0x%08X, ix = %d\n", TraceValue(pipeInfo), uval);
  return pipeInfo;
}
