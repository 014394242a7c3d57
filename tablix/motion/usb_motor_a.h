// TUsbMotorA: the USB transport through the outside vantrel library
// (vantrel_library.h). It opens the controller by its device number, writes
// each command as one 64-byte packet through the out-pipe and runs a reader
// (TUSBReadA) on the in-pipe that hands every reply line to the GUI thread.
// A timer watches the connection every 3000 ms: a lost status fires OnError,
// resets the port and closes; a later tick reopens, and a dead reader leads
// to the same reopening.
//
//   TUsbMotorA usb(owner);
//   usb.Device = 1;
//   usb.OnNewData = [&](TObject*) { Parse(usb.NewData()); };
//   if (usb.Open()) usb.WriteSome("C?\r");
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/controls.h"
#include "platform/vcl/timer.h"
#include "tablix/motion/usb_reader.h"
#include "tablix/motion/vantrel_library.h"

namespace tablix {

class TUsbMotorA;

class TUSBReadA : public TUsbReader {
 public:
  TUSBReadA(std::intptr_t pipe, Deliver deliver, Ended ended);
  ~TUSBReadA() override;

 protected:
  bool ReadPacket(char* buffer, DWORD* count, DWORD* error) override;

 private:
  const std::intptr_t pipe_;
  // The pipe record's system handle, taken at the start: the owner may free
  // the record while a read waits (closing ends the wait).
  const HANDLE wait_handle_;
  HANDLE event_ = nullptr;  // made once, for every read
};

class TUsbMotorA : public vcl::TWinControl {
 public:
  static constexpr unsigned kWatchEveryMs = 3000;

  explicit TUsbMotorA(vcl::TComponent* AOwner);
  ~TUsbMotorA() override;

  std::string ClassName() const override { return "TUsbMotorA"; }

  std::string USB;  // the owner's name for the device (display only)
  std::int32_t Device = 0;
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
  // The reader's exit code, -1 when no reader ran.
  int Close();
  bool Status();
  void OnTimer(vcl::TObject* Sender);
  void ReaderDead(vcl::TObject* Sender);

  // What tests look at.
  bool IsOpen() const { return out_pipe_ != kVantrelNoHandle; }
  bool Watching() const { return timer_->Enabled(); }

 private:
  void CloseHandles();
  // One packet through the out-pipe; false with the last error set.
  bool WritePacket(const std::string& text);
  // Detaches the running reader, stops it (writing "C\r") and waits for it.
  int StopReader();
  void ReaderEnded(TUsbReader* reader);
  void DropFinishedReaders();

  std::int32_t device_ = kVantrelNoHandle;
  std::intptr_t in_pipe_ = kVantrelNoHandle;
  std::intptr_t out_pipe_ = kVantrelNoHandle;
  std::string path_;
  bool reconnect_ = false;
  bool closing_ = false;
  std::int32_t status_ = kStatusLost;
  std::unique_ptr<TUSBReadA> reader_;
  std::vector<std::unique_ptr<TUSBReadA>> ended_;  // readers past their end, freed once finished
  vcl::TTimer* timer_;
  std::string new_data_;
  std::string write_data_;

  static constexpr std::int32_t kStatusLost = -1;
};

}  // namespace tablix
