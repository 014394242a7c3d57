/*
 * Exchanges command and reply lines with a USB device opened by name. WriteSome sends each command
 * as one packet of fixed size, while a reader thread's lines come back through SetNewData to
 * OnNewData. Handle and reader belong together: Open makes the handle first, and Close stops the
 * reader before closing it. A reader that ends by itself is parked in ended_, then ReaderDead
 * tells its error and tries to open again within a limit. The flags closing_, opened_ and
 * destroying_ tell those steps when to give up.
 */
#include "tablix/motion/usb_motor.h"

#include <cstring>

#include "platform/ui/message_box.h"
#include "platform/vcl/application.h"
#include "platform/win/kernel/clock.h"
#include "platform/win/kernel/event.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/wait.h"
#include "tablix/motion/transport_report.h"

namespace tablix {

TUSBRead::TUSBRead(HANDLE file, Deliver deliver, Ended ended)
    : TUsbReader(std::move(deliver), std::move(ended)), file_(file) {}

bool TUSBRead::ReadPacket(char* buffer, DWORD* count, DWORD* error) {
  // A fresh event for every read.
  OVERLAPPED overlapped{};
  overlapped.hEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  if (!overlapped.hEvent) {
    *error = GetLastError();
    return false;
  }
  bool done = ReadFile(file_, buffer, kPacketSize, count, &overlapped);
  if (!done) {
    *error = GetLastError();
    // Pending means the read has started, not failed; AwaitRead then decides the result. The event
    // must stay open until that wait is over.
    if (*error == ERROR_IO_PENDING) done = AwaitRead(file_, overlapped, count, error);
  }
  CloseHandle(overlapped.hEvent);
  return done;
}

TUsbMotor::TUsbMotor(vcl::TComponent* AOwner) : vcl::TWinControl(AOwner) {}

TUsbMotor::~TUsbMotor() {
  // Set before Close, because lines can still be handed over while Close waits for the reader.
  destroying_ = true;
  Close();
  ended_.clear();
}

int TUsbMotor::Open() {
  if (Designing()) return 0;
  closing_ = false;
  if (file_ != INVALID_HANDLE_VALUE) {
    // The old reader waits on this handle: it goes first.
    StopReader(false);
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
  }
  // Parked readers are freed here only once finished, since a retry can call Open from within such
  // a reader's own notice.
  std::erase_if(ended_, [](const std::unique_ptr<TUSBRead>& reader) { return reader->Finished(); });
  file_ = CreateFile(USB.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  vcl::Fire(OnOpen, this);
  if (file_ == INVALID_HANDLE_VALUE) return 0;
  // A reader can be here already if an OnOpen handler called Open itself. It gives way to the new
  // one.
  if (reader_) {
    closing_ = true;
    opened_ = false;
    StopReader(false);
  }
  opened_ = true;
  closing_ = false;
  reader_ = std::make_unique<TUSBRead>(
      file_, [this](const std::string& line) { SetNewData(line); },
      [this](TUsbReader* reader) { ReaderEnded(reader); });
  reader_->Resume();
  return 1;
}

void TUsbMotor::StopReader(bool write_stop) {
  if (!reader_) return;
  // Taking the reader out of reader_ first makes ReaderEnded ignore its notice, so a wanted stop
  // is not counted as a death.
  std::unique_ptr<TUSBRead> reader = std::move(reader_);
  reader->Stop();
  if (write_stop) {
    char packet[kPacketSize] = {'C', '\r'};
    DWORD written = 0;
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    if (overlapped.hEvent) {
      if (!WriteFile(file_, packet, kPacketSize, &written, &overlapped) && GetLastError() == ERROR_IO_PENDING) {
        if (WaitForSingleObject(overlapped.hEvent, kWriteLimitMs) != WAIT_OBJECT_0) CancelIo(file_);
        // After a cancel this still waits for the write to end, because packet and overlapped live
        // on this stack frame.
        GetOverlappedResult(file_, &overlapped, &written, TRUE);
      }
      CloseHandle(overlapped.hEvent);
    }
  }
  reader->WaitFor();
}

void TUsbMotor::Close() {
  closing_ = true;
  opened_ = false;
  if (file_ == INVALID_HANDLE_VALUE) {
    StopReader(false);
    return;
  }
  StopReader(true);
  CloseHandle(file_);
  file_ = INVALID_HANDLE_VALUE;
}

void TUsbMotor::ReaderEnded(TUsbReader* reader) {
  if (!reader_ || reader != reader_.get()) return;
  // The reader is still in its callback and is the Sender below, so it is kept alive rather than
  // destroyed here.
  ended_.push_back(std::move(reader_));
  ReaderDead(reader);
}

void TUsbMotor::ReaderDead(vcl::TObject* Sender) {
  ++deaths_;
  if (auto* reader = dynamic_cast<TUsbReader*>(Sender); reader && reader->Error() != 0) {
    LastError = reader->ErrorText();
    vcl::Fire(OnError, Sender);
    if (!Silent) ShowBox(LastError, "Readfile GetLastError", MB_ICONINFORMATION);
  }
  // The current death is already counted: with a limit of 3, deaths 1 to 3 go on to reopen and the
  // 4th closes.
  if (deaths_ > kReopensAllowed) {
    // Given up: the device stays closed for the rest of the transport's life.
    Close();
    return;
  }
  if (closing_ || !opened_) return;
  const std::uint64_t give_up = winlayer::CurrentClock().NowMs() + kRetryForMs;
  while (!Open()) {
    if (vcl::Application) vcl::Application->ProcessMessages();
    // Messages pumped above may have called Close. This check must come before the next Open,
    // which would clear closing_ and lose that request.
    if (closing_ || !opened_ || destroying_ || winlayer::CurrentClock().NowMs() >= give_up) return;
    Sleep(kRetryEveryMs);
  }
}

void TUsbMotor::SetNewData(const std::string& text) {
  new_data_ = text;
  // A reply the reader handed over while the component is being destroyed
  // reaches no one: its owner may be half gone.
  if (destroying_) return;
  vcl::Fire(OnNewData, this);
}

void TUsbMotor::Report(DWORD error) {
  LastError = SystemErrorText(error);
  vcl::Fire(OnError, this);
  if (!Silent) ShowBox(LastError, "Writefile System Error", MB_ICONINFORMATION);
}

void TUsbMotor::WriteSome(const std::string& text) {
  write_data_ = text;
  if (Designing() || file_ == INVALID_HANDLE_VALUE) return;
  // Exactly 64 characters still fit; 65 are refused before anything is sent.
  if (text.size() > kPacketSize) {
    Report(ERROR_INVALID_PARAMETER);
    return;
  }
  // The zeros pad the command: "T?\r" goes out as 3 characters and 61 zero bytes.
  char packet[kPacketSize + 1] = {};
  std::memcpy(packet, text.data(), text.size());
  OVERLAPPED overlapped{};
  overlapped.hEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  if (!overlapped.hEvent) {
    ShowBox("System resources unavailable", "Can not CreateEvent", MB_OK);
    return;
  }
  DWORD written = 0;
  if (!WriteFile(file_, packet, kPacketSize, &written, &overlapped)) {
    const DWORD error = GetLastError();
    if (error != ERROR_IO_PENDING) {
      // Refused at once: the command is lost, so it is told like any failure.
      Report(error);
    } else if (WaitForSingleObject(overlapped.hEvent, kWriteLimitMs) != WAIT_OBJECT_0) {
      CancelIo(file_);
      GetOverlappedResult(file_, &overlapped, &written, TRUE);
      Report(ERROR_SEM_TIMEOUT);
    } else if (!GetOverlappedResult(file_, &overlapped, &written, FALSE)) {
      Report(GetLastError());
    }
  }
  CloseHandle(overlapped.hEvent);
}

}  // namespace tablix
