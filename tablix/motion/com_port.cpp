/*
 * Runs a serial port with one background thread that both reads and writes. Each turn of that
 * thread reads at most one byte, passes a finished line to the GUI thread through Synchronize,
 * then sends the command waiting in the slot. The slot is shared between the threads under its
 * mutex, while the reader pointers and the flags are touched on the GUI thread. Open must succeed
 * before WriteSome can queue anything.
 */
#include "tablix/motion/com_port.h"

#include "platform/vcl/application.h"
#include "platform/win/files.h"
#include "platform/win/kernel/clock.h"

namespace tablix {

// The thread is created suspended, so StartReader can store it in reader_ before it runs.
TRead::TRead(TComPort* owner, HANDLE port) : vcl::TThread(true), owner_(owner), port_(port) {
  Priority = vcl::tpHighest;
}

void TRead::Execute() {
  while (!Terminated()) {
    char byte = 0;
    DWORD count = 0;
    // A failed read goes on at once; the time-outs bound each read.
    if (ReadFile(port_, &byte, 1, &count, nullptr) && count == 1) {
      if (byte == '\r' || byte == '\n') {
        // The terminator is not kept, and the swap empties line_ for the next line. "OK\r\n"
        // therefore arrives as "OK" and then as an empty line.
        std::string line;
        line.swap(line_);
        Synchronize([this, line] { owner_->SetNewData(line); });
      } else {
        line_ += byte;
      }
    }
    const std::string command = owner_->TakeCommand();
    if (!command.empty()) {
      DWORD written = 0;
      WriteFile(port_, command.data(), static_cast<DWORD>(command.size()), &written, nullptr);
    }
  }
  Synchronize([this] { owner_->ReaderEnded(this); });
}

TComPort::TComPort(vcl::TComponent* AOwner) : vcl::TWinControl(AOwner) {}

TComPort::~TComPort() {
  destroying_ = true;
  Close();
  ended_.clear();
}

std::string TComPort::WriteData() const {
  std::lock_guard lock(slot_mutex_);
  return slot_;
}

std::string TComPort::TakeCommand() {
  std::lock_guard lock(slot_mutex_);
  std::string command;
  command.swap(slot_);
  return command;
}

void TComPort::WriteSome(const std::string& text) {
  if (Designing()) {
    std::lock_guard lock(slot_mutex_);
    slot_ = text;
    return;
  }
  if (handle_ == INVALID_HANDLE_VALUE) return;
  for (;;) {
    {
      // The lock ends with this block. Held while messages are pumped, it would keep the reader
      // from emptying the slot.
      std::lock_guard lock(slot_mutex_);
      if (slot_.empty()) {
        slot_ = text;
        return;
      }
    }
    if (vcl::Application) vcl::Application->ProcessMessages();
    Sleep(1);
    // A reader that is gone takes nothing: the slot would never empty.
    if (!reader_) return;
  }
}

void TComPort::SetNewData(const std::string& text) {
  new_data_ = text;
  // A reply the reader handed over while the component is being destroyed
  // reaches no one: its owner may be half gone.
  if (destroying_) return;
  vcl::Fire(OnNewData, this);
}

int TComPort::Open() {
  if (Designing()) return 0;
  closing_ = false;
  if (handle_ != INVALID_HANDLE_VALUE) Close();
  // Close may just have set closing_, which would stop NeedRead from replacing a reader.
  closing_ = false;
  handle_ = CreateFile(Port.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // Fires even when the port could not be opened; a handler can tell by IsOpen.
  vcl::Fire(OnOpen, this);
  if (handle_ == INVALID_HANDLE_VALUE) return 0;
  // A one-byte read waits at most 20 * 1 + 20 = 40 ms, which also bounds how long a queued command
  // waits for an idle line.
  timeouts_ = COMMTIMEOUTS{kReadTimeoutMs, kReadTimeoutMs, kReadTimeoutMs, 0, 0};
  SetCommTimeouts(handle_, &timeouts_);
  if (Init.empty()) Init = kDefaultInit;
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  GetCommState(handle_, &dcb);
  if (BuildCommDCB(Init.c_str(), &dcb)) SetCommState(handle_, &dcb);
  StartReader();
  return 1;
}

void TComPort::StartReader() {
  std::erase_if(ended_, [](const std::unique_ptr<TRead>& reader) { return reader->Finished(); });
  reader_ = std::make_unique<TRead>(this, handle_);
  reader_->Resume();
}

void TComPort::StopReader() {
  if (!reader_) return;
  // With reader_ already empty, the ending thread's ReaderEnded call is ignored and starts no
  // replacement.
  std::unique_ptr<TRead> reader = std::move(reader_);
  reader->Terminate();
  reader->WaitFor();
}

void TComPort::Close() {
  if (handle_ == INVALID_HANDLE_VALUE) return;
  if (reader_) {
    closing_ = true;
    StopReader();
  }
  CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
}

void TComPort::ReaderEnded(TRead* reader) {
  if (!reader_ || reader != reader_.get()) return;
  // The reader is still inside its own Synchronize call, so it is parked here and not destroyed;
  // StartReader drops it once finished. Emptying reader_ also keeps NeedRead from waiting for the
  // very thread that is waiting for it.
  ended_.push_back(std::move(reader_));
  NeedRead(reader);
}

void TComPort::NeedRead(vcl::TObject*) {
  if (closing_ || handle_ == INVALID_HANDLE_VALUE) return;
  // A reader still running (a caller's own notice) makes way for the new one.
  StopReader();
  vcl::Fire(OnError, this);
  StartReader();
}

}  // namespace tablix
