// TUsbMotor: the USB transport through the device names "\\.\UsbMotor0" to
// "\\.\UsbMotor3", with overlapped file I/O. Each command goes out as one
// 64-byte packet; a reader (TUSBRead) hands every reply line to the GUI
// thread. When the reader dies, the device is opened again, at most three
// times in the transport's life: after the fourth death it stays closed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/controls.h"
#include "tablix/motion/usb_reader.h"

namespace tablix {

class TUSBRead : public TUsbReader {
 public:
  TUSBRead(HANDLE file, Deliver deliver, Ended ended);

 protected:
  bool ReadPacket(char* buffer, DWORD* count, DWORD* error) override;

 private:
  const HANDLE file_;
};

class TUsbMotor : public vcl::TWinControl {
 public:
  static constexpr int kReopensAllowed = 3;
  // How long a reopen after a reader's death keeps trying, and how often.
  static constexpr DWORD kRetryForMs = 30000;
  static constexpr DWORD kRetryEveryMs = 250;

  explicit TUsbMotor(vcl::TComponent* AOwner);
  ~TUsbMotor() override;

  std::string ClassName() const override { return "TUsbMotor"; }

  std::string USB;  // the device name to open
  const std::string& NewData() const { return new_data_; }
  void SetNewData(const std::string& text);
  const std::string& WriteData() const { return write_data_; }
  void WriteSome(const std::string& text);
  vcl::TNotifyEvent OnNewData;
  vcl::TNotifyEvent OnOpen;
  vcl::TNotifyEvent OnError;
  bool Silent = true;
  std::string LastError;

  int Open();
  void Close();
  void ReaderDead(vcl::TObject* Sender);

  // What tests look at.
  bool IsOpen() const { return file_ != INVALID_HANDLE_VALUE; }
  bool Reading() const { return reader_ != nullptr; }
  int ReaderDeaths() const { return deaths_; }

 private:
  void StopReader(bool write_stop);
  void ReaderEnded(TUsbReader* reader);
  void Report(DWORD error);

  HANDLE file_ = INVALID_HANDLE_VALUE;
  bool closing_ = false;
  bool opened_ = false;
  bool destroying_ = false;
  int deaths_ = 0;
  std::unique_ptr<TUSBRead> reader_;
  std::vector<std::unique_ptr<TUSBRead>> ended_;
  std::string new_data_;
  std::string write_data_;
};

}  // namespace tablix
