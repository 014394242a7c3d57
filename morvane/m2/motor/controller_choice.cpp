/*
 * Reads the user's choice of controller from the registry and turns it into an object, with
 * defaults for what cannot be read. MakeMotorController reads the choice afresh on each call and
 * sets the shared serial port installation to match before it constructs anything. When the
 * library, its search or the USB object fails, it falls through to a TMotorController0 whose ports
 * have just been uninstalled.
 */
#include "morvane/m2/motor/controller_choice.h"

#include <cstdint>

#include "morvane/m2/motor/motor1_binding.h"
#include "morvane/m2/motor/serial_controller.h"
#include "morvane/m2/motor/usb_controller.h"
#include "morvane/m2/motor/window_handle.h"
#include "morvane/persist/config_registry.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/registry.h"

namespace morvane::m2 {

std::optional<std::uint32_t> ReadNumber(HKEY key, const char* name) {
  std::uint32_t value = 0;
  DWORD size = sizeof value;
  DWORD type = 0;
  // A text value of four bytes would fit the buffer too, so the type is checked as well as the
  // size.
  if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof value) {
    return std::nullopt;
  }
  return value;
}

ControllerChoice ReadControllerChoice() {
  ControllerChoice choice;
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kProgramKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return choice;
  // A missing value gives nullopt, which does not equal 0u, so only a stored 0 picks serial.
  choice.serial = ReadNumber(key, kControllerValue) == 0u;
  for (auto [name, port] :
       {std::pair{kSerialPortXValue, &choice.port_x}, std::pair{kSerialPortYValue, &choice.port_y}}) {
    const std::optional<std::uint32_t> value = ReadNumber(key, name);
    // The pointers lead into choice: a stored 7 replaces the default, while 0 or 12 leaves it
    // standing.
    if (value && *value >= 1 && *value <= 9) *port = static_cast<int>(*value);
  }
  RegCloseKey(key);
  return choice;
}

std::unique_ptr<TMotorController> MakeMotorController(TWindow* parent) {
  const ControllerChoice choice = ReadControllerChoice();
  if (choice.serial) {
    TMotorController0::InstallPorts(choice.port_x, choice.port_y);
    return std::make_unique<TMotorController0>(parent);
  }
  TMotorController0::UninstallPorts();
  if (const Motor1Library* motor1 = BindMotor1Library(); motor1 && motor1->Open(WindowHandle(parent))) {
    if (std::unique_ptr<TMotorController1> usb = TMotorController1::Create(parent)) return usb;
  }
  return std::make_unique<TMotorController0>(parent);
}

}  // namespace morvane::m2
