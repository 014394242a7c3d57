// TComPort: a serial port with the transports' line interface. Open starts a
// reader (TRead) that reads the port a byte at a time, hands every line
// ended by a carriage return or a line feed to the GUI thread, and also
// writes: WriteSome only places the command in a one-line hand-over slot,
// waiting (pumping messages) until the slot is empty. A reader that ends
// unasked raises OnError and is replaced.
//
//   TComPort port(owner);
//   port.Port = "COM3";                 // Init "" means "9600,N,8,1"
//   port.OnNewData = [&](TObject*) { Use(port.NewData()); };
//   if (port.Open()) port.WriteSome("? P\r");
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/vcl/controls.h"
#include "platform/vcl/thread.h"
#include "platform/win/serial_port.h"

namespace tablix {

class TComPort;

class TRead : public vcl::TThread {
 public:
  TRead(TComPort* owner, HANDLE port);

 protected:
  void Execute() override;

 private:
  TComPort* const owner_;
  const HANDLE port_;
  std::string line_;
};

class TComPort : public vcl::TWinControl {
 public:
  static constexpr char kDefaultInit[] = "9600,N,8,1";
  static constexpr DWORD kReadTimeoutMs = 20;

  explicit TComPort(vcl::TComponent* AOwner);
  ~TComPort() override;

  std::string ClassName() const override { return "TComPort"; }

  std::string Port;
  std::string Init;
  const std::string& NewData() const { return new_data_; }
  void SetNewData(const std::string& text);
  // The hand-over slot: the command waiting for the reader, empty once taken.
  std::string WriteData() const;
  void WriteSome(const std::string& text);
  vcl::TNotifyEvent OnNewData;
  vcl::TNotifyEvent OnOpen;
  vcl::TNotifyEvent OnError;

  int Open();
  void Close();
  void NeedRead(vcl::TObject* Sender);

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  friend class TRead;
  // The reader takes the slot's command, leaving it empty.
  std::string TakeCommand();
  void StartReader();
  void StopReader();
  void ReaderEnded(TRead* reader);

  HANDLE handle_ = INVALID_HANDLE_VALUE;
  bool closing_ = false;
  bool destroying_ = false;
  COMMTIMEOUTS timeouts_{};
  std::unique_ptr<TRead> reader_;
  std::vector<std::unique_ptr<TRead>> ended_;
  mutable std::mutex slot_mutex_;
  std::string slot_;  // under slot_mutex_
  std::string new_data_;
};

}  // namespace tablix
