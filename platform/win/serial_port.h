// Serial ports over termios: CreateFile("COMn") and the comm functions.
//
// Port names map to devices through the registry, as Windows lists its ports:
// the REG_SZ value named "COMn" under the key
// HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM holds the device path
// (for example "/dev/ttyUSB0", or the pseudo-terminal a simulator made).
// "COMn" and "\\.\COMn" both work, for any n. A port is always opened
// exclusively (a second open fails with ERROR_ACCESS_DENIED, as on Windows)
// and put in raw mode.
//
// ReadFile and WriteFile honour the COMMTIMEOUTS rules (interval, total
// multiplier and constant; MAXDWORD interval for "return at once") on the
// real monotonic clock, since the peer is real. On a port opened without
// FILE_FLAG_OVERLAPPED a transfer with an OVERLAPPED also completes before
// the call returns, fills Internal/InternalHigh and sets the OVERLAPPED's
// event. On a port opened with it, a transfer that can finish at once (a read
// whose bytes are there, a write the driver takes whole) does so and returns
// TRUE; any other returns FALSE with ERROR_IO_PENDING and completes later
// (files.h: GetOverlappedResult, CancelIo). Reads complete in the order they
// were made, and so do writes; PurgeComm's abort flags cancel them.
//
// The DCB fields that termios holds (baud rate, data bits, parity, stop bits,
// CTS flow as CRTSCTS, XON/XOFF with their characters, parity checking) go to
// the device; DTR and RTS control drive the lines; the others (DSR flow and
// sensitivity, abort on error, error and event characters, limits) are kept
// and reported back but have no effect. CTS output flow and RTS handshake
// share CRTSCTS. Modem lines use TIOCMGET/TIOCMBIS/TIOCMBIC. A pseudo-terminal
// has no modem lines: there EscapeCommFunction only remembers RTS and DTR, the
// peer never sees them, and GetCommModemStatus reports every input line off;
// it also keeps 8 data bits without parity whatever the DCB asks.
#pragma once

#include "platform/win/files.h"
#include "platform/win/kernel/windef.h"

struct DCB {
  DWORD DCBlength;  // sizeof(DCB)
  DWORD BaudRate;
  DWORD fBinary : 1;
  DWORD fParity : 1;  // check parity of received bytes
  DWORD fOutxCtsFlow : 1;
  DWORD fOutxDsrFlow : 1;  // kept only
  DWORD fDtrControl : 2;   // DTR_CONTROL_*
  DWORD fDsrSensitivity : 1;
  DWORD fTXContinueOnXoff : 1;
  DWORD fOutX : 1;
  DWORD fInX : 1;
  DWORD fErrorChar : 1;
  DWORD fNull : 1;
  DWORD fRtsControl : 2;  // RTS_CONTROL_*
  DWORD fAbortOnError : 1;
  DWORD fDummy2 : 17;
  WORD wReserved;
  WORD XonLim;
  WORD XoffLim;
  BYTE ByteSize;  // 5 to 8
  BYTE Parity;    // NOPARITY ...
  BYTE StopBits;  // ONESTOPBIT, ONE5STOPBITS, TWOSTOPBITS
  char XonChar;
  char XoffChar;
  char ErrorChar;
  char EofChar;
  char EvtChar;
  WORD wReserved1;
};
using LPDCB = DCB*;
static_assert(sizeof(DCB) == 28);

inline constexpr BYTE NOPARITY = 0;
inline constexpr BYTE ODDPARITY = 1;
inline constexpr BYTE EVENPARITY = 2;
inline constexpr BYTE MARKPARITY = 3;
inline constexpr BYTE SPACEPARITY = 4;
inline constexpr BYTE ONESTOPBIT = 0;
inline constexpr BYTE ONE5STOPBITS = 1;
inline constexpr BYTE TWOSTOPBITS = 2;
inline constexpr DWORD DTR_CONTROL_DISABLE = 0;
inline constexpr DWORD DTR_CONTROL_ENABLE = 1;
inline constexpr DWORD DTR_CONTROL_HANDSHAKE = 2;
inline constexpr DWORD RTS_CONTROL_DISABLE = 0;
inline constexpr DWORD RTS_CONTROL_ENABLE = 1;
inline constexpr DWORD RTS_CONTROL_HANDSHAKE = 2;
inline constexpr DWORD RTS_CONTROL_TOGGLE = 3;

inline constexpr DWORD CBR_110 = 110;
inline constexpr DWORD CBR_300 = 300;
inline constexpr DWORD CBR_600 = 600;
inline constexpr DWORD CBR_1200 = 1200;
inline constexpr DWORD CBR_2400 = 2400;
inline constexpr DWORD CBR_4800 = 4800;
inline constexpr DWORD CBR_9600 = 9600;
inline constexpr DWORD CBR_19200 = 19200;
inline constexpr DWORD CBR_38400 = 38400;
inline constexpr DWORD CBR_57600 = 57600;
inline constexpr DWORD CBR_115200 = 115200;

struct COMMTIMEOUTS {
  DWORD ReadIntervalTimeout;         // ms between two bytes; MAXDWORD: see the header comment
  DWORD ReadTotalTimeoutMultiplier;  // ms per byte asked for
  DWORD ReadTotalTimeoutConstant;    // ms
  DWORD WriteTotalTimeoutMultiplier;
  DWORD WriteTotalTimeoutConstant;
};
using LPCOMMTIMEOUTS = COMMTIMEOUTS*;
inline constexpr DWORD MAXDWORD = 0xFFFFFFFF;

struct COMSTAT {
  DWORD fCtsHold : 1;  // output waits for CTS
  DWORD fDsrHold : 1;  // output waits for DSR
  DWORD fRlsdHold : 1;
  DWORD fXoffHold : 1;
  DWORD fXoffSent : 1;
  DWORD fEof : 1;
  DWORD fTxim : 1;
  DWORD fReserved : 25;
  DWORD cbInQue;   // bytes received and not yet read
  DWORD cbOutQue;  // bytes written and not yet sent
};
using LPCOMSTAT = COMSTAT*;
static_assert(sizeof(COMSTAT) == 12);

// ClearCommError errors.
inline constexpr DWORD CE_RXOVER = 0x0001;
inline constexpr DWORD CE_OVERRUN = 0x0002;
inline constexpr DWORD CE_RXPARITY = 0x0004;
inline constexpr DWORD CE_FRAME = 0x0008;
inline constexpr DWORD CE_BREAK = 0x0010;

// PurgeComm flags.
inline constexpr DWORD PURGE_TXABORT = 0x0001;
inline constexpr DWORD PURGE_RXABORT = 0x0002;
inline constexpr DWORD PURGE_TXCLEAR = 0x0004;
inline constexpr DWORD PURGE_RXCLEAR = 0x0008;

// EscapeCommFunction functions.
inline constexpr DWORD SETXOFF = 1;
inline constexpr DWORD SETXON = 2;
inline constexpr DWORD SETRTS = 3;
inline constexpr DWORD CLRRTS = 4;
inline constexpr DWORD SETDTR = 5;
inline constexpr DWORD CLRDTR = 6;
inline constexpr DWORD SETBREAK = 8;
inline constexpr DWORD CLRBREAK = 9;

// GetCommModemStatus bits.
inline constexpr DWORD MS_CTS_ON = 0x0010;
inline constexpr DWORD MS_DSR_ON = 0x0020;
inline constexpr DWORD MS_RING_ON = 0x0040;
inline constexpr DWORD MS_RLSD_ON = 0x0080;

// SetCommMask events.
inline constexpr DWORD EV_RXCHAR = 0x0001;
inline constexpr DWORD EV_RXFLAG = 0x0002;
inline constexpr DWORD EV_TXEMPTY = 0x0004;
inline constexpr DWORD EV_CTS = 0x0008;
inline constexpr DWORD EV_DSR = 0x0010;
inline constexpr DWORD EV_RLSD = 0x0020;
inline constexpr DWORD EV_BREAK = 0x0040;
inline constexpr DWORD EV_ERR = 0x0080;
inline constexpr DWORD EV_RING = 0x0100;

BOOL GetCommState(HANDLE file, LPDCB dcb);
// FALSE with ERROR_INVALID_PARAMETER for sizes, parities, stop bits or baud
// rates the device cannot take (1.5 stop bits only with 5 data bits).
BOOL SetCommState(HANDLE file, LPDCB dcb);

// Applies a mode string to `dcb`, changing only what it names (plus the
// defaults below). Both forms: "9600,N,8,1[,x|p]" (the baud rate may be
// abbreviated: "96" is 9600) and "baud=9600 parity=N data=8 stop=1" with the
// keys to, xon, odsr, octs, dtr, rts and idsr; "COMn:" may come first. Flow
// control starts off and DTR and RTS enabled unless the text says otherwise;
// 110 baud brings two stop bits unless given.
BOOL BuildCommDCB(LPCSTR definition, LPDCB dcb);

BOOL GetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts);
BOOL SetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts);

// The driver's queues are fixed here; this only checks the handle.
BOOL SetupComm(HANDLE file, DWORD in_queue, DWORD out_queue);
BOOL PurgeComm(HANDLE file, DWORD flags);
BOOL ClearCommError(HANDLE file, LPDWORD errors, LPCOMSTAT stat);
BOOL EscapeCommFunction(HANDLE file, DWORD function);
BOOL GetCommModemStatus(HANDLE file, LPDWORD modem_status);
// A new mask also ends a pending WaitCommEvent, which then reports no events.
BOOL SetCommMask(HANDLE file, DWORD event_mask);
BOOL GetCommMask(HANDLE file, LPDWORD event_mask);

// Waits for one of the events of the mask (serial_events.cpp tells what each
// means here) and stores those that happened. At once when some already did;
// otherwise, on an overlapped port with an OVERLAPPED, FALSE with
// ERROR_IO_PENDING and `event_mask` filled at completion; else the call
// blocks. FALSE with ERROR_INVALID_PARAMETER while the mask is 0 or another
// wait pends; a cancelled wait fails with ERROR_OPERATION_ABORTED.
BOOL WaitCommEvent(HANDLE file, LPDWORD event_mask, LPOVERLAPPED overlapped);
