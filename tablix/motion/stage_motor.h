// TMotor: the base of the two stage track bars. Besides being a track bar it
// can drive the older serial stepper controllers, one per axis, on the ports
// COM3, COM4, COM1 and COM2: a process-wide table holds the two ports found
// (entry 0 the table axis, entry 1 the wheel axis), filled once per process
// by SearchPorts; OpenPort opens an entry's port and initialises its
// controller; WritePort and ReadPort move command text with overlapped I/O.
//
// An entry's port stays open while any track bar that opened it lives (the
// table counts them), so destroying one bar never closes the port the other
// still uses.
//
// The bar also knows while a press of the left button on it is followed by
// the control (a thumb drag, pages while the button is held): the end of
// the move the control then tells is a mouse release, where the end of a
// key's step is none.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vcl/bars.h"
#include "platform/win/kernel/windef.h"

namespace tablix {

// One entry of the port table, and the copy a track bar keeps.
struct TMotorPort {
  bool found = false;
  std::int32_t port = 0;                 // 1 to 4, the digit of "COMx"
  HANDLE handle = INVALID_HANDLE_VALUE;  // the open port, none when not open
};

class TMotor : public vcl::TTrackBar {
 public:
  static constexpr DWORD kResetPulseMs = 200;
  static constexpr DWORD kPortTimeoutMs = 1000;
  static constexpr DWORD kPortBuffer = 4096;
  static constexpr int kMostRead = 31;
  // The port table's entries, by axis.
  static constexpr int kTableEntry = 0;
  static constexpr int kWheelEntry = 1;
  static constexpr int kEntries = 2;

  explicit TMotor(vcl::TComponent* AOwner);
  ~TMotor() override;

  std::string ClassName() const override { return "TMotor"; }

  // This track bar's serial controller, copied from the port table.
  TMotorPort Motor;

  void SearchPorts();
  void OpenPort(int index, TMotorPort& record);
  void InitController(HANDLE handle);
  // With `raise` a failure throws EInOutError with the system's text;
  // otherwise it returns false. They leave the bar as it is: a query of the
  // controller is one of the bar's readings.
  bool WritePort(HANDLE handle, const std::string& text, bool raise) const;
  bool ReadPort(HANDLE handle, std::string& text, bool raise, int count) const;
  // This bar's serial controller is found and its port open.
  bool PortOpen() const { return Motor.found && Motor.handle != INVALID_HANDLE_VALUE; }
  // Its ring-indicator line: on while the controller moves.
  bool RingOn() const;

  // The process-wide state.
  static TMotorPort PortTable(int index);
  static bool Searched();
  static bool MotorDiag();

 protected:
  // A copy of a track bar takes over its serial record, and holds the
  // source's ports open as the source does.
  void TakeOverPort(const TMotor& source);
  // The control follows a press of the left button on it.
  bool MousePressed() const { return pressed_; }
  void Dispatch(vcl::TMessage& Message) override;

 private:
  bool uses_[kEntries] = {false, false};  // which table entries this bar holds open
  bool pressed_ = false;
};

namespace internal {
// Forgets the port table and the search (tests that run in one process).
void ResetPortTable();
}  // namespace internal

}  // namespace tablix
