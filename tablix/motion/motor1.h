// TMotor1: Tablix's link to the two-axis motor controller (table on X,
// filter wheels on Y). It owns the three transports, finds the controller
// (Open: the vantrel devices first, then the "\\.\UsbMotorN" names; the
// serial port is never chosen), writes command lines through the active
// transport, parses every reply line (motor_reply.h) into positions, moving
// and limit flags, and raises its events on the GUI thread.
//
//   TMotor1 motor(form);
//   motor.OnError = [&](TObject*) { DisableBars(); };
//   if (!motor.Open()) ... "Cannot find the Quorveld USB Motor Controller." ...
//   motor.WriteSome("GX1200\r");
//
// MovingX is also read by the table's move-waiting thread, so it is atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/vcl/controls.h"
#include "tablix/motion/com_port.h"
#include "tablix/motion/usb_motor.h"
#include "tablix/motion/usb_motor_a.h"

namespace tablix {

class TMotor1 : public vcl::TWinControl {
 public:
  static constexpr DWORD kIdentifyWaitMs = 3000;
  static constexpr DWORD kIdentifyPollMs = 10;

  // The transport FActiveTransport names, written qualified
  // (Transport::kVantrel); unscoped so that it stays a plain 32-bit number.
  enum Transport : std::int32_t {
    kNone = -1,       // none: nothing is written, no reply is read
    kVantrel = 0,     // TUsbMotorA, through the vantrel library
    kSerial = 1,      // TComPort, never chosen by Open
    kDeviceName = 2,  // TUsbMotor, on the "\\.\UsbMotorN" names
  };
  static_assert(sizeof(Transport) == 4);

  explicit TMotor1(vcl::TComponent* AOwner);
  ~TMotor1() override;

  std::string ClassName() const override { return "TMotor1"; }

  std::string Device;
  std::string NewData;
  const std::string& NewXData() const { return new_x_data_; }
  const std::string& NewYData() const { return new_y_data_; }
  const std::string& WriteData() const { return write_data_; }
  vcl::TNotifyEvent OnNewData;
  vcl::TNotifyEvent OnNewXData;
  vcl::TNotifyEvent OnNewYData;
  std::int32_t CurrentX = 0;
  std::int32_t CurrentY = 0;
  bool MovingX() const { return moving_x_.load(std::memory_order_acquire); }
  bool MovingY() const { return moving_y_; }
  bool CCWX() const { return ccw_x_; }
  bool CWX() const { return cw_x_; }
  vcl::TNotifyEvent OnError;
  vcl::TNotifyEvent OnOpen;
  vcl::TNotifyEvent OnRestore;
  bool GetSilent() const;
  void SetSilent(bool silent);

  int Open();
  void Close();
  void WriteSome(const std::string& text);
  void MyNewData(vcl::TObject* Sender);
  void MyError(vcl::TObject* Sender);
  void MyRestore(vcl::TObject* Sender);

  TComPort* ComPort() const { return com_port_; }
  TUsbMotorA* UsbMotorA() const { return usb_motor_a_; }
  TUsbMotor* UsbMotor() const { return usb_motor_; }
  Transport ActiveTransport() const { return FActiveTransport; }
  bool Identified() const { return FIdentified; }

 private:
  // Pumps messages until the controller answered "C?" or the time is up.
  bool AwaitIdentified();

  TComPort* com_port_;
  TUsbMotorA* usb_motor_a_;
  TUsbMotor* usb_motor_;
  Transport FActiveTransport = Transport::kNone;
  bool FIdentified = false;
  std::atomic<bool> moving_x_{false};
  bool moving_y_ = false;
  bool ccw_x_ = false;
  bool cw_x_ = false;
  std::string new_x_data_;
  std::string new_y_data_;
  std::string write_data_;
};

}  // namespace tablix
