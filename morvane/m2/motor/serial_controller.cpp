/*
 * Drives one axis over one serial port. Open copies the axis's slot from the shared table, then
 * opens and sets up the port; motion calls become text lines formatted in buf and written to it.
 * Queries read their answer back into the same buf and parse it. Whether the axis moves is read
 * from the CTS line instead, by polling or by a watcher thread. That thread uses the port's
 * handle, so Open, Close and the destructor stop it before closing the handle.
 */
#include "morvane/m2/motor/serial_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "morvane/lib/run_exceptions.h"
#include "morvane/m2/motor/message_dialog.h"
#include "morvane/m2/motor/reply_parse.h"
#include "morvane/m2/motor/window_handle.h"
#include "platform/ui/message_box.h"
#include "platform/win/kernel/clock.h"
#include "platform/win/error_text.h"
#include "platform/win/kernel/event.h"
#include "platform/win/files.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/serial_port.h"
#include "platform/win/kernel/wait.h"

MotorInfo TMotorController0::Motors[2];

namespace {

// A slope's whole part, held within what a command can carry.
int Truncated(double value) {
  // Converting NaN or an infinity to int is undefined, so they give 0. Otherwise 200.9 gives 200,
  // -1.5 gives -1 and 3e9 is held at 2147483647.
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

// The serial watcher: waits for CTS to change while the axis moves. True when
// the move has ended (or the axis stood still); false when told to stop or
// when the wait failed (shown as "COM Error").
bool WatchCts(HANDLE port, HANDLE stop) {
  // A status that cannot be read counts as not standing, so the code goes on to the wait.
  auto standing = [port] {
    DWORD status = 0;
    return GetCommModemStatus(port, &status) && (status & MS_CTS_ON);
  };
  if (standing()) {
    ::ClearCommError(port, nullptr, nullptr);
    return true;
  }
  SetCommMask(port, EV_CTS);
  bool ended = true;
  if (!standing()) {  // a move that ended before the mask was set is not waited for
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    DWORD events = 0;
    DWORD done = 0;
    bool failed = !overlapped.hEvent;
    if (!failed && !WaitCommEvent(port, &events, &overlapped)) {
      if (GetLastError() != ERROR_IO_PENDING) {
        failed = true;
      } else {
        // The port's event comes first because the lowest signalled index is reported: a move that
        // ends just as the stop arrives still counts as ended.
        const HANDLE both[2] = {overlapped.hEvent, stop};
        if (WaitForMultipleObjects(2, both, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
          CancelIo(port);
          // Waits for the cancelled request to finish, since it may still write to overlapped and
          // events on this stack.
          GetOverlappedResult(port, &overlapped, &done, TRUE);
          ended = false;
        } else if (!GetOverlappedResult(port, &overlapped, &done, FALSE)) {
          failed = true;
        }
      }
    }
    if (failed) {
      // Taken before ClearCommError, which could replace the error to be shown.
      const DWORD error = GetLastError();
      ::ClearCommError(port, nullptr, nullptr);
      char text[512] = "";
      FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text, sizeof text,
                    nullptr);
      MessageBox(nullptr, text, "COM Error", MB_OK | MB_ICONEXCLAMATION);
      ended = false;
    }
    if (overlapped.hEvent) CloseHandle(overlapped.hEvent);
  }
  SetCommMask(port, 0);
  ::ClearCommError(port, nullptr, nullptr);
  return ended;
}

}  // namespace

TMotorController0::TMotorController0(TWindow* parent) : TMotorController(parent) {
  MotorControllerType = MotorControllerType0;
  MotorType = MotorTypeOld;
  // No wheel controller without a table controller.
  if (!Motors[0].isInstalled && Motors[1].isInstalled) Motors[1].isInstalled = false;
}

TMotorController0::~TMotorController0() {
  WaitMoveThread.Stop();  // before the port it watches goes
  if (Motor.isInstalled && Motor.hComm != INVALID_HANDLE_VALUE) {
    ::ClearCommError(Motor.hComm, nullptr, nullptr);
    ::PurgeComm(Motor.hComm, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
  }
  if (Motor.hComm != INVALID_HANDLE_VALUE) CloseHandle(Motor.hComm);  // when no Close came
}

void TMotorController0::InstallPorts(int x_port, int y_port) {
  Motors[0] = MotorInfo{true, x_port, INVALID_HANDLE_VALUE};
  Motors[1] = MotorInfo{true, y_port, INVALID_HANDLE_VALUE};
}

void TMotorController0::UninstallPorts() {
  Motors[0] = MotorInfo{};
  Motors[1] = MotorInfo{};
}

bool TMotorController0::Open(int who) {
  if (who < 0 || who > 1) return false;  // two slots only
  WaitMoveThread.Stop();
  // Must come before the slot is copied, which overwrites the handle; the port is also opened
  // unshared, so opening it again would fail while this handle lived.
  if (Motor.hComm != INVALID_HANDLE_VALUE) CloseHandle(Motor.hComm);
  Motor = Motors[who];
  if (!Motor.isInstalled) return false;

  TMessageDialog dialog(nullptr, nullptr, kMessageDialogResource);
  dialog.Create();
  // Room for one digit only: 3 gives "COM3", but 10 would give "COM:".
  const std::string port = std::string("COM") + static_cast<char>('0' + Motor.COMPort);
  dialog.SetCaption(("Init " + port + "...").c_str());

  // Overlapped, so that the watcher's pending wait for CTS does not block other calls on the same
  // handle.
  Motor.hComm =
      CreateFile(port.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (Motor.hComm == INVALID_HANDLE_VALUE) {
    Motor.isInstalled = false;  // a port that cannot be opened leaves the axis without a controller
    return false;
  }
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  GetCommState(Motor.hComm, &dcb);
  BuildCommDCB("baud=9600 parity=N data=8 stop=1", &dcb);
  dcb.fBinary = 1;
  // Output is held while CTS is off, so a command written during a move leaves only when the axis
  // stands, and fails if that takes longer than kTransferLimitMs.
  dcb.fOutxCtsFlow = 1;
  dcb.fOutxDsrFlow = 1;
  dcb.fDtrControl = DTR_CONTROL_DISABLE;
  dcb.fRtsControl = RTS_CONTROL_DISABLE;
  SetCommState(Motor.hComm, &dcb);
  // The last two zeros give writes no time-out in the driver; kTransferLimitMs is what ends a
  // write that is held back.
  COMMTIMEOUTS timeouts{0, 0, 1000, 0, 0};
  SetCommTimeouts(Motor.hComm, &timeouts);
  SetupComm(Motor.hComm, 4096, 4096);
  // Comes last because it also writes two commands, which need the line settings above.
  ResetController(Motor.hComm);
  return Motor.isInstalled;
}

bool TMotorController0::Close() {
  WaitMoveThread.Stop();
  if (Motor.isInstalled && Motor.hComm != INVALID_HANDLE_VALUE) {
    CloseHandle(Motor.hComm);
    Motor.hComm = INVALID_HANDLE_VALUE;
  }
  return Motor.isInstalled;
}

bool TMotorController0::Read(char* str, int NumberToRead, bool fThrow) {
  return ReadComm(Motor.hComm, str, NumberToRead, fThrow);
}

bool TMotorController0::Write(const char* str, bool fThrow) { return WriteComm(Motor.hComm, str, fThrow); }

void TMotorController0::ResetController() { ResetController(Motor.hComm); }

bool TMotorController0::ClearCommError() { return ::ClearCommError(Motor.hComm, nullptr, nullptr); }

bool TMotorController0::PurgeComm() {
  return ::PurgeComm(Motor.hComm, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
}

// With "P %d" and 1200, buf holds "P 1200\r"; a format without %d ignores the value. Since buf
// also receives the replies, each command overwrites the last one.
void TMotorController0::Command(const char* format, int value) {
  std::snprintf(buf, sizeof buf, format, value);
  std::strncat(buf, "\r", sizeof buf - std::strlen(buf) - 1);
  WriteComm(Motor.hComm, buf, true);
}

void TMotorController0::GoTo(int loc) { Command("P %d", loc); }

void TMotorController0::GoToFarLimit() {
  Command("+");
  Command("C");
  Command("G");
}

void TMotorController0::GoToNearLimit() {
  Command("-");
  Command("C");
  Command("G");
}

void TMotorController0::SetFirstRate(int firstrate) { Command("F %d", firstrate); }
void TMotorController0::SetRate(int rate) { Command("R %d", rate); }
void TMotorController0::SetSlope(double slope) { Command("S %d", Truncated(slope)); }
void TMotorController0::SetPosition(int position) { Command("A %d", position); }
void TMotorController0::SetStepSize(int stepsize) { Command("N %d", stepsize); }

void TMotorController0::StepCCW(int stepsize) {
  Command("N %d", stepsize);
  Command("-");
  Command("G");
}

void TMotorController0::StepCW(int stepsize) {
  Command("N %d", stepsize);
  Command("+");
  Command("G");
}

void TMotorController0::Home() { Command("/H 1"); }

// A reply that does not read as a position is a failed exchange: it throws
// like an unanswered one, so no made-up position reaches the table.
int TMotorController0::GetPosition() {
  Command("? P");
  // A read can succeed with fewer bytes than asked, so leftovers of the command must not be parsed
  // as an answer. Reading 11 bytes into 32 also keeps a NUL at the end.
  std::memset(buf, 0, sizeof buf);
  ReadComm(Motor.hComm, buf, 11, true);
  const std::optional<int> position = morvane::m2::ScanNumber(buf, sizeof buf, "P=");
  if (!position) throw xCOMM("xCOMM");
  return *position;
}

// Sending the query can throw, but a failed read gives 3, so neither limit is reported. "B=2" has
// bit 0 clear and makes AtFarLimit true.
int TMotorController0::UserBits() {
  Command("? B");
  std::memset(buf, 0, sizeof buf);
  ReadComm(Motor.hComm, buf, 8, false);
  return morvane::m2::ScanNumber(buf, sizeof buf, "B=").value_or(3);
}

// When the status cannot be read it stays 0, which counts as moving.
bool TMotorController0::isMoving() {
  DWORD status = 0;
  GetCommModemStatus(Motor.hComm, &status);
  return (status & MS_CTS_ON) == 0;
}

void TMotorController0::WaitMoving(TWindow* postto) {
  WaitMoveThreadParam.hComm = Motor.hComm;
  WaitMoveThreadParam.PostTo = postto;
  WaitMoveThreadParam.MotorController = this;
  // Copied for the lambda, so the watcher's thread does not read Motor.
  const HANDLE port = Motor.hComm;
  WaitMoveThread.Start(WaitMoveThreadParam, morvane::m2::WindowHandle(postto),
                       [port](HANDLE stop) { return WatchCts(port, stop); });
}

void TMotorController0::AbortWaitMoving() { WaitMoveThreadParam.Done.store(true, std::memory_order_release); }

void TMotorController0::StopMoving() {
  // A control line is used because a text command would be held back by the CTS flow control until
  // the move had ended.
  EscapeCommFunction(Motor.hComm, SETDTR);
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
  // ms.
  const DWORD start = GetTickCount();
  while (isMoving() && GetTickCount() - start < morvane::m2::kStopLimitMs) Sleep(morvane::m2::kLookEveryMs);
  EscapeCommFunction(Motor.hComm, CLRDTR);
}
