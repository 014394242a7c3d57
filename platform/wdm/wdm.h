// Everything a driver includes: the kernel-mode shapes of the Windows Driver
// Model and the USB bus interface, served in user space by this layer.
#pragma once

#include "platform/wdm/ex.h"
#include "platform/wdm/io.h"
#include "platform/wdm/ke.h"
#include "platform/wdm/ntdef.h"
#include "platform/wdm/ntstatus.h"
#include "platform/wdm/po.h"
#include "platform/wdm/rtl.h"
#include "platform/wdm/usb.h"
