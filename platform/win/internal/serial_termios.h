// Translation between a DCB and termios settings.
#pragma once

#include <termios.h>

#include "platform/win/serial_port.h"

namespace winlayer::internal {

// `kept` with the fields termios holds replaced by what `settings` says.
DCB DcbFromTermios(const termios& settings, const DCB& kept);

// Writes the DCB's line settings into `settings` (raw mode, receiver on, modem
// control lines ignored for carrier); ERROR_SUCCESS or why the DCB cannot be
// applied.
DWORD ApplyDcb(const DCB& dcb, termios* settings);

// A DCB for a freshly opened port: its termios settings, DTR and RTS enabled,
// binary mode, XON 17 and XOFF 19.
DCB InitialDcb(const termios& settings);

}  // namespace winlayer::internal
