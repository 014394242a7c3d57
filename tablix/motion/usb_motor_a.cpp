/*
 * Keeps a link to the controller alive: Open takes the handles and starts a reader, a timer polls
 * the status, and a loss closes everything so that a later tick can open it again. While status_
 * says connected a tick checks the link; otherwise it reopens, once an Open has succeeded. Close
 * and StopReader move a reader out of reader_ before stopping it, so ReaderEnded can tell an end
 * that was asked for from a failure.
 */
#include "tablix/motion/usb_motor_a.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/message_box.h"
#include "platform/win/kernel/event.h"
#include "platform/win/kernel/last_error.h"
#include "tablix/motion/motor_commands.h"
#include "tablix/motion/transport_report.h"
#include "tablix/motion/vantrel_library.h"

namespace tablix {

TUSBReadA::TUSBReadA(std::intptr_t pipe, Deliver deliver, Ended ended)
    : TUsbReader(std::move(deliver), std::move(ended)),
      pipe_(pipe),
      wait_handle_(reinterpret_cast<const VantrelPipeRecord*>(pipe)->handle) {
  event_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);
}

TUSBReadA::~TUSBReadA() {
  // The base destructor is too late for this wait: the thread calls ReadPacket and uses event_,
  // and both go with this class. A reader never resumed is not waited for.
  Stop();
  if (!Suspended()) WaitFor();
  if (event_) CloseHandle(event_);
}

bool TUSBReadA::ReadPacket(char* buffer, DWORD* count, DWORD* error) {
  if (!event_) {
    *error = ERROR_NOT_ENOUGH_MEMORY;
    return false;
  }
  // The event is manual-reset and serves every read, so an old signal is cleared before it can end
  // the next wait at once.
  ResetEvent(event_);
  OVERLAPPED overlapped{};
  overlapped.hEvent = event_;
  if (Vantrel().Read(pipe_, buffer, kPacketSize, count, &overlapped)) return true;
  *error = GetLastError();
  if (*error != ERROR_IO_PENDING) return false;
  return AwaitRead(wait_handle_, overlapped, count, error);
}

TUsbMotorA::TUsbMotorA(vcl::TComponent* AOwner) : vcl::TWinControl(AOwner), timer_(new vcl::TTimer(this)) {
  timer_->SetEnabled(false);
  timer_->SetInterval(kWatchEveryMs);
  timer_->SetOnTimer([this](vcl::TObject* sender) { OnTimer(sender); });
}

TUsbMotorA::~TUsbMotorA() {
  closing_ = true;
  reconnect_ = false;
  timer_->SetEnabled(false);
  StopReader();
  CloseHandles();
  ended_.clear();
}

void TUsbMotorA::CloseHandles() {
  const VantrelLibrary& library = Vantrel();
  if (in_pipe_ != kVantrelNoHandle) library.ClosePipe(in_pipe_);
  if (out_pipe_ != kVantrelNoHandle) library.ClosePipe(out_pipe_);
  if (device_ != kVantrelNoHandle) library.CloseDevice(device_);
  in_pipe_ = out_pipe_ = kVantrelNoHandle;
  device_ = kVantrelNoHandle;
}

int TUsbMotorA::Open() {
  if (Designing()) return 0;
  closing_ = false;
  CloseHandles();
  DropFinishedReaders();
  const VantrelLibrary& library = Vantrel();
  if (!library.complete()) return 0;
  char path[260] = {};
  if (!library.DevicePath(Device, kMotorInterfaceClass, path, sizeof path)) return 0;
  path_.assign(path, strnlen(path, sizeof path));
  device_ = library.OpenDevice(Device, 0, kMotorInterfaceClass);
  in_pipe_ = library.OpenPipe(Device, kVantrelInPipe, FILE_FLAG_OVERLAPPED, kMotorInterfaceClass);
  out_pipe_ = library.OpenPipe(Device, kVantrelOutPipe, FILE_FLAG_OVERLAPPED, kMotorInterfaceClass);
  // All three or none: if only the out-pipe fails, the device and the in-pipe are closed again.
  if (device_ == kVantrelNoHandle || in_pipe_ == kVantrelNoHandle || out_pipe_ == kVantrelNoHandle) {
    CloseHandles();
    return 0;
  }
  StopReader();
  reconnect_ = true;
  reader_ = std::make_unique<TUSBReadA>(
      in_pipe_, [this](const std::string& line) { SetNewData(line); },
      [this](TUsbReader* reader) { ReaderEnded(reader); });
  reader_->Resume();
  status_ = kStatusConnected;
  timer_->SetEnabled(true);
  vcl::Fire(OnOpen, this);
  return 1;
}

// Unlike Close this leaves the handles open, since Open calls it with the new pipes already in
// place.
int TUsbMotorA::StopReader() {
  if (!reader_) return -1;
  closing_ = true;
  std::unique_ptr<TUSBReadA> reader = std::move(reader_);
  reader->Stop();
  WritePacket(kReaderStop);
  const int code = reader->WaitFor();
  closing_ = false;
  return code;
}

// Turns the watch off but leaves reconnect_ set: OnTimer and ReaderDead switch the timer on again
// afterwards, and that leads to the reopening. The stop packet needs the out-pipe, so it is
// written before the handles close.
int TUsbMotorA::Close() {
  timer_->SetEnabled(false);
  if (!reader_) {
    CloseHandles();
    return -1;
  }
  closing_ = true;
  std::unique_ptr<TUSBReadA> reader = std::move(reader_);
  reader->Stop();
  WritePacket(kReaderStop);
  CloseHandles();
  const int code = reader->WaitFor();
  closing_ = false;
  return code;
}

bool TUsbMotorA::Status() {
  if (device_ == kVantrelNoHandle) return false;
  const VantrelLibrary& library = Vantrel();
  std::int32_t status = 0;
  if (library.Status(device_, &status) && status == kStatusConnected) return true;
  library.Reset(device_);
  return false;
}

void TUsbMotorA::OnTimer(vcl::TObject*) {
  if (closing_) return;
  if (status_ == kStatusConnected) {
    std::int32_t status = 0;
    const VantrelLibrary& library = Vantrel();
    if (device_ != kVantrelNoHandle && library.Status(device_, &status) && status == kStatusConnected) return;
    // The connected value must not stay here, or the next tick would check instead of reopen. If
    // the query failed yet left 3 in status, 0 is stored; other values are kept as they are.
    status_ = status == kStatusConnected ? 0 : status;
    // The handler may pump messages a long while (a modal box): no tick in
    // between may tell or reopen what this one is still handling.
    timer_->SetEnabled(false);
    vcl::Fire(OnError, this);
    if (device_ != kVantrelNoHandle) library.Reset(device_);
    Close();
    timer_->SetEnabled(true);
    return;
  }
  if (!reconnect_) {
    timer_->SetEnabled(false);
    return;
  }
  // A failed Open leaves status_ unconnected, so with the timer back on the next attempt follows
  // one interval later.
  timer_->SetEnabled(false);
  Open();
  timer_->SetEnabled(true);
}

void TUsbMotorA::ReaderEnded(TUsbReader* reader) {
  // A reader that was detached (closing) has ended as asked.
  if (!reader_ || reader != reader_.get()) return;
  // This call comes out of the reader's own Execute, so the object cannot be freed here. It is
  // parked until a later Open finds it finished. With reader_ now empty, the Close in ReaderDead
  // only closes handles and waits for no thread.
  ended_.push_back(std::move(reader_));
  ReaderDead(reader);
}

void TUsbMotorA::ReaderDead(vcl::TObject* Sender) {
  // The read failure is told here, on the GUI thread, with the reader as sender,
  // unless the status check has told this loss already. Marked lost first, with
  // no ticks while the handler may pump messages (a modal box), so that the
  // loss is told once.
  const bool told = status_ != kStatusConnected;
  status_ = kStatusLost;
  timer_->SetEnabled(false);
  if (auto* reader = dynamic_cast<TUsbReader*>(Sender); reader && reader->Error() != 0 && !told) {
    LastError = reader->ErrorText();
    vcl::Fire(OnError, Sender);
    if (!Silent) ShowBox(LastError, "PipeRead GetLastError", MB_ICONINFORMATION);
  }
  Close();
  timer_->SetEnabled(true);
}

void TUsbMotorA::DropFinishedReaders() {
  std::erase_if(ended_, [](const std::unique_ptr<TUSBReadA>& reader) { return reader->Finished(); });
}

void TUsbMotorA::SetNewData(const std::string& text) {
  if (closing_) return;
  new_data_ = text;
  vcl::Fire(OnNewData, this);
}

bool TUsbMotorA::WritePacket(const std::string& text) {
  if (out_pipe_ == kVantrelNoHandle) return false;
  if (text.size() > kPacketSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // Each packet has the full size, padded with zeros: a 3-character command is followed by 61 zero
  // bytes. A text of 64 characters still fits, one of 65 is refused above.
  char packet[kPacketSize + 1] = {};
  std::memcpy(packet, text.data(), text.size());
  DWORD written = 0;
  return Vantrel().Write(out_pipe_, packet, kPacketSize, &written, kWriteLimitMs) != 0;
}

void TUsbMotorA::WriteSome(const std::string& text) {
  write_data_ = text;
  if (Designing() || out_pipe_ == kVantrelNoHandle) return;
  if (WritePacket(text)) return;
  LastError = SystemErrorText(GetLastError());
  vcl::Fire(OnError, this);
  if (!Silent) ShowBox(LastError, "Writefile System Error", MB_ICONINFORMATION);
}

}  // namespace tablix
