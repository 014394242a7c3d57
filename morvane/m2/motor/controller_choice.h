// Which motor controller the table and the wheels use, and making it.
//
// The registry value "MotorController" (DWORD, under the current user's key
// "SOFTWARE\Quorveld\ZevM2") chooses: 0 the older serial controllers, one per
// axis, on the ports that "COMPORT_X" and "COMPORT_Y" name (DWORD 1..9; 3 and
// 4 when missing or out of range); any other value, or none, the Motor1
// library, whose search decides whether a controller is there.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "morvane/m2/motor/motor_controller.h"
#include "platform/win/kernel/registry.h"

namespace morvane::m2 {

inline constexpr char kControllerValue[] = "MotorController";
inline constexpr char kSerialPortXValue[] = "COMPORT_X";
inline constexpr char kSerialPortYValue[] = "COMPORT_Y";

struct ControllerChoice {
  bool serial = false;
  int port_x = 3;
  int port_y = 4;
};

ControllerChoice ReadControllerChoice();

// A DWORD value of an open key; none when it is missing or of another type.
std::optional<std::uint32_t> ReadNumber(HKEY key, const char* name);

// The controller an axis object makes (after its search dialog is up): with
// the serial controllers chosen, their ports installed and a
// TMotorController0; otherwise the Motor1 library's search with the parent's
// window (its kMotorSearching messages go there) and a TMotorController1 when it found
// a controller that answers its type query, else a TMotorController0 without
// ports (not installed). Never null.
std::unique_ptr<TMotorController> MakeMotorController(TWindow* parent);

}  // namespace morvane::m2
