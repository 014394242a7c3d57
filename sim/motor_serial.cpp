#include "sim/motor_serial.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/win/kernel/last_error.h"
#include "platform/win/pty_modem_lines.h"
#include "platform/win/kernel/registry.h"
#include "platform/win/serial_port.h"

namespace sim {
namespace {

constexpr char kPortMapKey[] = "HARDWARE\\DEVICEMAP\\SERIALCOMM";
constexpr int kLookEveryMs = 5;  // how often the thread looks at the port's RTS and DTR

bool RegisterPort(const std::string& name, const std::string& device) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kPortMapKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  const LONG status = RegSetValueEx(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(device.c_str()),
                                    static_cast<DWORD>(device.size() + 1));
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) SetLastError(static_cast<DWORD>(status));
  return status == ERROR_SUCCESS;
}

// Removes the port's value while it still names our device.
void WithdrawPort(const std::string& name, const std::string& device) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kPortMapKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  char value[MAX_PATH] = {};
  DWORD size = sizeof value - 1;
  DWORD type = 0;
  if (RegQueryValueEx(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
      type == REG_SZ && device == value) {
    RegDeleteValue(key, name.c_str());
  }
  RegCloseKey(key);
}

}  // namespace

// One axis's pseudo-terminal: the master is the controller's end of the cable.
struct MotorSerialPorts::Port final : MotorListener {
  MotorAxis axis = MotorAxis::kX;
  std::string name;
  std::string device;
  int master = -1;
  int keeper = -1;  // the near end held open, so the master never sees a hang-up between the program's opens
  std::unique_ptr<winlayer::PseudoTerminalLines> lines;
  std::uint32_t rts_seen = 0;
  std::uint32_t dtr_seen = 0;

  ~Port() override {
    if (!device.empty()) WithdrawPort(name, device);
    if (keeper >= 0) ::close(keeper);
    if (master >= 0) ::close(master);
  }

  bool Open(MotorAxis which, int number) {
    axis = which;
    name = "COM" + std::to_string(number);
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
      winlayer::SetLastErrorFromErrno(errno);
      return false;
    }
    termios raw{};
    ::tcgetattr(master, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(master, TCSANOW, &raw);
    const char* path = ::ptsname(master);
    if (!path) {
      winlayer::SetLastErrorFromErrno(errno);
      return false;
    }
    keeper = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    lines = winlayer::PseudoTerminalLines::Create(path);
    if (keeper < 0 || !lines || !RegisterPort(name, path)) return false;
    device = path;
    rts_seen = lines->rts_raised();
    dtr_seen = lines->dtr_raised();
    return true;
  }

  void Reply(std::string_view bytes) override {
    // A full port (nobody reading) loses what does not fit, as a cable would.
    while (!bytes.empty()) {
      const ssize_t n = ::write(master, bytes.data(), bytes.size());
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  void Lines(bool moving, bool powered) override {
    // The ring-indicator line is on while the axis moves, as the older controllers show a move.
    lines->SetModemStatus((powered && !moving ? MS_CTS_ON : 0) | (powered && moving ? MS_RING_ON : 0) |
                          (powered ? MS_DSR_ON : 0));
  }

  // Hands what came in, and the edges of RTS and DTR, to the controller.
  // The lines first: a program pulses RTS before it writes to a reset controller.
  void Serve(MotorController& controller) {
    if (const std::uint32_t raised = lines->rts_raised(); raised != rts_seen) {
      rts_seen = raised;
      controller.SerialReset(axis);
    }
    if (const std::uint32_t raised = lines->dtr_raised(); raised != dtr_seen) {
      dtr_seen = raised;
      controller.SerialStop(axis);
    }
    char bytes[256];
    for (;;) {
      const ssize_t n = ::read(master, bytes, sizeof bytes);
      if (n <= 0) break;
      controller.SerialBytes(axis, std::string_view(bytes, static_cast<std::size_t>(n)));
    }
  }
};

MotorSerialPorts::MotorSerialPorts(std::shared_ptr<MotorController> controller)
    : controller_(std::move(controller)), x_(std::make_unique<Port>()), y_(std::make_unique<Port>()) {}

std::unique_ptr<MotorSerialPorts> MotorSerialPorts::Start(std::shared_ptr<MotorController> controller,
                                                          const MotorSettings& settings) {
  std::unique_ptr<MotorSerialPorts> ports(new MotorSerialPorts(std::move(controller)));
  if (!ports->x_->Open(MotorAxis::kX, settings.serial_port_x) ||
      !ports->y_->Open(MotorAxis::kY, settings.serial_port_y)) {
    return nullptr;
  }
  ports->stop_fd_ = ::eventfd(0, EFD_CLOEXEC);
  if (ports->stop_fd_ < 0) {
    winlayer::SetLastErrorFromErrno(errno);
    return nullptr;
  }
  ports->controller_->SetSerialListener(MotorAxis::kX, ports->x_.get());
  ports->controller_->SetSerialListener(MotorAxis::kY, ports->y_.get());
  ports->thread_ = std::thread([raw = ports.get()] { raw->Run(); });
  return ports;
}

MotorSerialPorts::~MotorSerialPorts() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    (void)!::write(stop_fd_, &one, sizeof one);
    thread_.join();
  }
  controller_->SetSerialListener(MotorAxis::kX, nullptr);
  controller_->SetSerialListener(MotorAxis::kY, nullptr);
  if (stop_fd_ >= 0) ::close(stop_fd_);
}

const std::string& MotorSerialPorts::port_name(MotorAxis axis) const {
  return axis == MotorAxis::kY ? y_->name : x_->name;
}

const std::string& MotorSerialPorts::device_path(MotorAxis axis) const {
  return axis == MotorAxis::kY ? y_->device : x_->device;
}

void MotorSerialPorts::Run() {
  for (;;) {
    pollfd entries[3] = {{x_->master, POLLIN, 0}, {y_->master, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
    const int ready = ::poll(entries, 3, kLookEveryMs);
    if (ready < 0 && errno != EINTR) return;
    if (entries[2].revents) return;
    x_->Serve(*controller_);
    y_->Serve(*controller_);
  }
}

}  // namespace sim
