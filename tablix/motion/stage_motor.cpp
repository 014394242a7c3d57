/*
 * Finds, opens and shares the serial ports of the stepper controllers and moves command text
 * through them. SearchPorts fills the process-wide table and closes each port again; OpenPort
 * later opens an entry, counts the bar as its user, resets the controller and hands the bar a copy
 * of the record. Transfers are overlapped but waited for, so each call blocks until its transfer
 * ends. The destructor gives back what the bar counted. The table has no lock, which is why all
 * this belongs on one thread.
 */
#include "tablix/motion/stage_motor.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/ui/message_box.h"
#include "platform/vcl/exceptions.h"
#include "platform/vcl/registry.h"
#include "platform/vcl/screen.h"
#include "platform/win/files.h"
#include "platform/win/kernel/clock.h"
#include "platform/win/kernel/event.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/wait.h"
#include "platform/win/serial_port.h"
#include "tablix/motion/motor_commands.h"
#include "tablix/motion/msg_form.h"
#include "tablix/motion/transport_report.h"

namespace tablix {
namespace {

struct PortEntry {
  TMotorPort port;
  int users = 0;  // track bars holding the port open
};

// Used on the GUI thread only.
struct PortState {
  PortEntry entries[TMotor::kEntries];
  bool searched = false;
  bool diag = false;
};

PortState& State() {
  static PortState state;
  return state;
}

std::string PortName(int digit) { return "COM" + std::to_string(digit); }

// Share mode 0 makes the port exclusive: a second open fails while a handle is alive. The
// overlapped flag is why transfers pass an OVERLAPPED.
HANDLE OpenComm(const std::string& name) {
  return CreateFile(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED,
                    nullptr);
}

// Output waits for CTS and DSR, so `write_total` decides how long a silent line can hold a write:
// the search gives 1000 ms, while 0 means no limit. Reads end after 1000 ms with whatever has
// come.
void Configure(HANDLE handle, DWORD write_total) {
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  GetCommState(handle, &dcb);
  BuildCommDCB("baud=9600 parity=N data=8 stop=1", &dcb);
  dcb.fBinary = 1;
  dcb.fOutxCtsFlow = 1;
  dcb.fOutxDsrFlow = 1;
  dcb.fDtrControl = DTR_CONTROL_DISABLE;
  // Leaves RTS free for PulseReset, which uses it as the reset line.
  dcb.fRtsControl = RTS_CONTROL_DISABLE;
  // After a line error, transfers fail until ClearCommError is called, as Fail does.
  dcb.fAbortOnError = 1;
  dcb.fOutX = 0;
  dcb.fInX = 0;
  dcb.XonChar = 17;
  dcb.XoffChar = 19;
  SetCommState(handle, &dcb);
  COMMTIMEOUTS timeouts{0, 0, TMotor::kPortTimeoutMs, 0, write_total};
  SetCommTimeouts(handle, &timeouts);
  SetupComm(handle, TMotor::kPortBuffer, TMotor::kPortBuffer);
}

void PulseReset(HANDLE handle) {
  EscapeCommFunction(handle, SETRTS);
  Sleep(TMotor::kResetPulseMs);
  EscapeCommFunction(handle, CLRRTS);
  Sleep(TMotor::kResetPulseMs);
}

void SetStageCursor(vcl::TCursor cursor) {
  if (vcl::Screen) vcl::Screen->Cursor = cursor;
}

// An overlapped transfer's end: its result, waiting while it is incomplete.
bool Finish(HANDLE handle, OVERLAPPED& overlapped, BOOL started, DWORD* done) {
  if (started) return true;
  if (GetLastError() != ERROR_IO_PENDING) return false;
  // Waiting is required: the OVERLAPPED and the read buffer are on the caller's stack and must
  // outlive the transfer.
  return GetOverlappedResult(handle, &overlapped, done, TRUE) != FALSE;
}

// Takes the error code first, since the calls after it may overwrite it, and closes the event
// before a throw could leak it.
bool Fail(HANDLE handle, HANDLE event, bool raise) {
  const DWORD error = GetLastError();
  DWORD errors = 0;
  ClearCommError(handle, &errors, nullptr);
  const std::string text = SystemErrorText(error);
  if (event) CloseHandle(event);
  if (raise) throw vcl::EInOutError(text, static_cast<int>(error));
  return false;
}

}  // namespace

namespace internal {
// Closes handles whatever their user count; the diag flag stays.
void ResetPortTable() {
  for (PortEntry& entry : State().entries) {
    if (entry.port.handle != INVALID_HANDLE_VALUE) CloseHandle(entry.port.handle);
    entry = PortEntry{};
  }
  State().searched = false;
}
}  // namespace internal

TMotor::TMotor(vcl::TComponent* AOwner) : vcl::TTrackBar(AOwner) {
  try {
    vcl::TRegistry registry(KEY_ALL_ACCESS);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (registry.OpenKey("SOFTWARE\\Quorveld\\Debug", true) && registry.ValueExists("MotorDiag")) {
      State().diag = registry.ReadBool("MotorDiag");
    }
  } catch (const vcl::Exception&) {
    // Registry errors leave the flag as it was.
  }
}

TMotor::~TMotor() {
  for (int i = 0; i < kEntries; ++i) {
    if (!uses_[i]) continue;
    PortEntry& entry = State().entries[i];
    // With two bars on an entry, the first to go leaves users at 1 and the port open; the second
    // closes it. The entry stays found, so OpenPort can open it again without a search.
    if (--entry.users > 0) continue;
    if (entry.port.handle != INVALID_HANDLE_VALUE) CloseHandle(entry.port.handle);
    entry.port.handle = INVALID_HANDLE_VALUE;
  }
}

void TMotor::TakeOverPort(const TMotor& source) {
  Motor = source.Motor;
  for (int i = 0; i < kEntries; ++i) {
    // A bar counts once per entry, matching the single decrement in its destructor.
    if (source.uses_[i] && !uses_[i]) {
      ++State().entries[i].users;
      uses_[i] = true;
    }
  }
}

TMotorPort TMotor::PortTable(int index) { return State().entries[index & 1].port; }
bool TMotor::Searched() { return State().searched; }
bool TMotor::MotorDiag() { return State().diag; }

// Only our controller, just reset, answers the status query with "B=0025":
// table commands go to no other device that answers a number.
static bool AnswersStatus(const std::string& reply) { return reply.find("B=0025") != std::string::npos; }

// Runs once per process, even when nothing is found. The first controller to answer becomes entry
// 0, the table, and the next entry 1, the wheels; so with controllers on COM1 and COM4, COM4 is
// the table.
void TMotor::SearchPorts() {
  PortState& state = State();
  if (state.searched) return;
  SetStageCursor(vcl::crHourGlass);
  auto form = std::make_unique<TMsgForm>(nullptr);
  form->CancelButton->SetVisible(false);
  int found = 0;
  for (int digit : {3, 4, 1, 2}) {
    if (found == kEntries) break;
    const std::string name = PortName(digit);
    form->SetCaption("Search " + name + "...");
    HANDLE handle = OpenComm(name);
    if (handle == INVALID_HANDLE_VALUE) {
      if (state.diag) ShowBox(SystemErrorText(GetLastError()), name.c_str(), MB_ICONWARNING);
      continue;
    }
    Configure(handle, kPortTimeoutMs);
    PulseReset(handle);
    std::string reply;
    // "B=0025\r\n" is exactly the eight bytes asked for, so a full answer ends the read before its
    // timeout. A silent device gives an empty reply, which AnswersStatus rejects.
    if (WritePort(handle, kStepperAskStatus, false) && ReadPort(handle, reply, false, kStepperStatusBytes) &&
        AnswersStatus(reply)) {
      state.entries[found].port = TMotorPort{true, digit, INVALID_HANDLE_VALUE};
      ++found;
    }
    // The port is exclusive, so it has to be closed before OpenPort can open it.
    CloseHandle(handle);
  }
  state.searched = true;
  SetStageCursor(vcl::crDefault);
}

// An entry that was not found, or does not open, still fills `record`; PortOpen then says no. A
// port already open is reused, but its controller is reset again on every call.
void TMotor::OpenPort(int index, TMotorPort& record) {
  PortEntry& entry = State().entries[index & 1];
  if (entry.port.found) {
    if (entry.port.handle == INVALID_HANDLE_VALUE) {
      const HANDLE handle = OpenComm(PortName(entry.port.port));
      if (handle != INVALID_HANDLE_VALUE) {
        Configure(handle, 0);
        entry.port.handle = handle;
      }
    }
    if (entry.port.handle != INVALID_HANDLE_VALUE) {
      // Counted before InitController, whose writes can throw; the destructor then still releases
      // the port.
      if (!uses_[index & 1]) ++entry.users;
      uses_[index & 1] = true;
      InitController(entry.port.handle);
    }
  }
  record = entry.port;
}

void TMotor::InitController(HANDLE handle) {
  PulseReset(handle);
  // Drops bytes left from before the reset, so that they are not read as the answer to a later
  // query.
  PurgeComm(handle, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
  for (const char* line : kStepperInit) WritePort(handle, line, true);
}

bool TMotor::WritePort(HANDLE handle, const std::string& text, bool raise) const {
  OVERLAPPED overlapped{};
  overlapped.hEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  if (!overlapped.hEvent) return Fail(handle, nullptr, raise);
  DWORD done = 0;
  const BOOL started = WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &done, &overlapped);
  if (!Finish(handle, overlapped, started, &done)) return Fail(handle, overlapped.hEvent, raise);
  CloseHandle(overlapped.hEvent);
  return true;
}

// At most 31 bytes are read, so the zeroed buffer stays terminated, and `text` ends at the first
// zero byte. A timeout is no failure: it returns true with a shorter or empty text. On failure
// `text` is untouched.
bool TMotor::ReadPort(HANDLE handle, std::string& text, bool raise, int count) const {
  char buffer[kMostRead + 1] = {};
  const DWORD wanted = static_cast<DWORD>(std::clamp(count, 0, kMostRead));
  OVERLAPPED overlapped{};
  overlapped.hEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  if (!overlapped.hEvent) return Fail(handle, nullptr, raise);
  DWORD done = 0;
  const BOOL started = ReadFile(handle, buffer, wanted, &done, &overlapped);
  if (!Finish(handle, overlapped, started, &done)) return Fail(handle, overlapped.hEvent, raise);
  CloseHandle(overlapped.hEvent);
  text.assign(buffer, strnlen(buffer, sizeof buffer));
  return true;
}

bool TMotor::RingOn() const {
  DWORD lines = 0;
  // Without an open port the status call fails and the answer is false.
  return GetCommModemStatus(Motor.handle, &lines) && (lines & MS_RING_ON);
}

void TMotor::Dispatch(vcl::TMessage& Message) {
  // The second press of a quick pair arrives as a double click, so both messages count.
  if (Message.Msg != WM_LBUTTONDOWN && Message.Msg != WM_LBUTTONDBLCLK) {
    vcl::TTrackBar::Dispatch(Message);
    return;
  }
  // The control follows the press in a loop of its own, inside this call,
  // and tells the end of the move before it returns.
  struct Pressed {
    bool& flag;
    // The old value is put back even when Dispatch throws, and a nested press leaves the outer one
    // marked.
    bool was;
    ~Pressed() { flag = was; }
  } pressed{pressed_, std::exchange(pressed_, true)};
  vcl::TTrackBar::Dispatch(Message);
}

}  // namespace tablix
