// GetCommState and SetCommState: the DCB over termios.
#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>

#include "platform/win/internal/serial_device.h"
#include "platform/win/internal/serial_termios.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/serial_port.h"

namespace winlayer::internal {
namespace {

// One row pairs the number a DCB carries with the constant termios wants. The table is searched
// both ways: RateOf goes from speed to rate, ApplyDcb from rate to speed.
struct BaudRate {
  DWORD rate;
  speed_t speed;
};
// A rate missing here cannot be set: 14400, for example, makes ApplyDcb return
// ERROR_INVALID_PARAMETER instead of moving to a neighbouring rate.
constexpr BaudRate kRates[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

// Gives 0 for a speed outside the table, so a DCB read from such a device carries BaudRate 0,
// which ApplyDcb does not accept.
DWORD RateOf(speed_t speed) {
  for (const BaudRate& entry : kRates) {
    if (entry.speed == speed) return entry.rate;
  }
  return 0;
}

}  // namespace

// Starts from `kept` and overwrites the fields termios can express. For those the device's present
// state wins; the others, such as DTR control, the limits and the event character, come back as
// they were last set.
DCB DcbFromTermios(const termios& settings, const DCB& kept) {
  DCB dcb = kept;
  dcb.DCBlength = sizeof(DCB);
  dcb.BaudRate = RateOf(cfgetospeed(&settings));
  switch (settings.c_cflag & CSIZE) {
    case CS5:
      dcb.ByteSize = 5;
      break;
    case CS6:
      dcb.ByteSize = 6;
      break;
    case CS7:
      dcb.ByteSize = 7;
      break;
    default:
      dcb.ByteSize = 8;
      break;
  }
  if (!(settings.c_cflag & PARENB)) {
    dcb.Parity = NOPARITY;
  } else if (settings.c_cflag & CMSPAR) {
    // CMSPAR makes the parity bit constant, and PARODD then chooses between mark (always 1) and
    // space (always 0).
    dcb.Parity = (settings.c_cflag & PARODD) ? MARKPARITY : SPACEPARITY;
  } else {
    dcb.Parity = (settings.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
  }
  // CSTOPB is 1.5 stop bits with 5 data bits and 2 otherwise; keep which one was asked for.
  if (settings.c_cflag & CSTOPB) {
    dcb.StopBits = kept.StopBits == ONE5STOPBITS ? ONE5STOPBITS : TWOSTOPBITS;
  } else {
    dcb.StopBits = ONESTOPBIT;
  }
  dcb.fParity = (settings.c_iflag & INPCK) ? 1 : 0;
  dcb.fOutxCtsFlow = (settings.c_cflag & CRTSCTS) ? 1 : 0;
  // A remembered handshake mode holds only while CRTSCTS is set. When the device no longer has
  // that bit, RTS is reported as plainly enabled.
  if (!(settings.c_cflag & CRTSCTS) && dcb.fRtsControl == RTS_CONTROL_HANDSHAKE) {
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
  }
  dcb.fOutX = (settings.c_iflag & IXON) ? 1 : 0;
  dcb.fInX = (settings.c_iflag & IXOFF) ? 1 : 0;
  dcb.XonChar = static_cast<char>(settings.c_cc[VSTART]);
  dcb.XoffChar = static_cast<char>(settings.c_cc[VSTOP]);
  return dcb;
}

// Checks the whole DCB before it touches `settings`, so an error return leaves them as they were
// passed in. It edits only the structure; handing it to the device is left to SetCommState.
DWORD ApplyDcb(const DCB& dcb, termios* settings) {
  speed_t speed = 0;
  bool known = false;
  for (const BaudRate& entry : kRates) {
    if (entry.rate == dcb.BaudRate) {
      speed = entry.speed;
      known = true;
    }
  }
  // The ByteSize range matters twice: it also bounds the index into kSizes below.
  if (!known || dcb.ByteSize < 5 || dcb.ByteSize > 8 || dcb.Parity > SPACEPARITY || dcb.StopBits > TWOSTOPBITS ||
      (dcb.StopBits == ONE5STOPBITS && dcb.ByteSize != 5)) {
    return ERROR_INVALID_PARAMETER;
  }
  if (dcb.fRtsControl == RTS_CONTROL_TOGGLE) return ERROR_NOT_SUPPORTED;

  // Has to come before the other changes: cfmakeraw selects 8 data bits without parity and clears
  // IXON, which would undo the choices made below.
  cfmakeraw(settings);
  cfsetispeed(settings, speed);
  cfsetospeed(settings, speed);
  settings->c_cflag |= CREAD | CLOCAL;
  // The fields are cleared before being set because the later steps only OR bits in; a stop bit or
  // parity flag from the previous setup would otherwise survive.
  settings->c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  // ByteSize 7 gives index 2, which is CS7.
  settings->c_cflag |= kSizes[dcb.ByteSize - 5];
  switch (dcb.Parity) {
    case ODDPARITY:
      settings->c_cflag |= PARENB | PARODD;
      break;
    case EVENPARITY:
      settings->c_cflag |= PARENB;
      break;
    case MARKPARITY:
      settings->c_cflag |= PARENB | PARODD | CMSPAR;
      break;
    case SPACEPARITY:
      settings->c_cflag |= PARENB | CMSPAR;
      break;
    default:
      break;
  }
  if (dcb.StopBits != ONESTOPBIT) settings->c_cflag |= CSTOPB;
  // Either request sets the one shared bit, so a DCB that asks only for RTS handshake reads back
  // with fOutxCtsFlow set as well.
  if (dcb.fOutxCtsFlow || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE) settings->c_cflag |= CRTSCTS;
  settings->c_iflag &= ~(IXON | IXOFF | INPCK);
  if (dcb.fOutX) settings->c_iflag |= IXON;
  if (dcb.fInX) settings->c_iflag |= IXOFF;
  if (dcb.fParity) settings->c_iflag |= INPCK;
  settings->c_cc[VSTART] = static_cast<cc_t>(dcb.XonChar);
  settings->c_cc[VSTOP] = static_cast<cc_t>(dcb.XoffChar);
  // One byte is enough to satisfy a read and the driver's own timer stays off, so termios adds no
  // timeout of its own to the COMMTIMEOUTS rules.
  settings->c_cc[VMIN] = 1;
  settings->c_cc[VTIME] = 0;
  return ERROR_SUCCESS;
}

// Builds the DCB for a port on which none has been set yet: defaults for what termios cannot hold,
// the device's settings for the rest.
DCB InitialDcb(const termios& settings) {
  DCB kept{};
  kept.DCBlength = sizeof(DCB);
  kept.fBinary = 1;
  kept.fDtrControl = DTR_CONTROL_ENABLE;
  kept.fRtsControl = RTS_CONTROL_ENABLE;
  kept.fTXContinueOnXoff = 1;
  kept.XonLim = 2048;
  kept.XoffLim = 512;
  DCB dcb = DcbFromTermios(settings, kept);
  // Set after the conversion, because DcbFromTermios has just copied both characters from the
  // device's c_cc.
  dcb.XonChar = 17;
  dcb.XoffChar = 19;
  return dcb;
}

}  // namespace winlayer::internal

BOOL GetCommState(HANDLE file, LPDCB dcb) {
  auto port = winlayer::internal::LookupSerialPort(file);
  if (!port) return FALSE;
  if (!dcb) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  termios settings{};
  // The device is asked on every call, so the answer follows its real settings and not merely the
  // last DCB passed to SetCommState.
  if (::tcgetattr(port->fd(), &settings) != 0) {
    winlayer::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  *dcb = winlayer::internal::DcbFromTermios(settings, port->dcb());
  return TRUE;
}

// Works on a copy of the current settings: read, edit, write back, remember. A DCB that ApplyDcb
// rejects therefore changes neither the device nor the remembered DCB.
BOOL SetCommState(HANDLE file, LPDCB dcb) {
  auto port = winlayer::internal::LookupSerialPort(file);
  if (!port) return FALSE;
  if (!dcb) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  termios settings{};
  if (::tcgetattr(port->fd(), &settings) != 0) {
    winlayer::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  if (const DWORD error = winlayer::internal::ApplyDcb(*dcb, &settings); error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  if (::tcsetattr(port->fd(), TCSANOW, &settings) != 0) {
    winlayer::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  // Remembered only once the device took the settings, and before the lines are driven: if
  // SetOutputLine then fails, the call returns FALSE with the new settings already in force.
  port->set_dcb(*dcb);
  // DTR and RTS follow their control modes; handshake modes leave the line raised.
  if (!port->SetOutputLine(TIOCM_DTR, dcb->fDtrControl != DTR_CONTROL_DISABLE)) return FALSE;
  // Under handshake the driver moves RTS itself through CRTSCTS, so the line is not set by hand
  // here.
  if (dcb->fRtsControl != RTS_CONTROL_HANDSHAKE &&
      !port->SetOutputLine(TIOCM_RTS, dcb->fRtsControl != RTS_CONTROL_DISABLE)) {
    return FALSE;
  }
  return TRUE;
}
