/*
 * Holds the link to the controller: finds it through the layer's device functions, sends it
 * commands, and turns its answer bytes into queued lines and state. Reads, flushes, state queries
 * and the watcher's rounds all go through FetchLocked, which reopens a lost device, drains its
 * replies and feeds each line to the state and the queues; Write does the same after sending. A
 * failed device call leads to LoseLocked, which drops the handle but keeps the path, so the next
 * call can try again. Attach has to come before Open, and mutex_ guards what the callers and the
 * watcher share.
 */
#include "sim/motor1/motor1_link.h"

#include <cstring>
#include <vector>

#include "platform/win/kernel/wait.h"
#include "sim/motor_wire.h"

namespace motor1 {
namespace {

constexpr DWORD kMaxDetailSize = 4096;
constexpr std::size_t kFetchSize = 4096;  // answer bytes fetched at a time

// The interface paths of the controllers present, in the order listed.
std::vector<std::string> ControllerPaths(const WinLayerExports& layer) {
  std::vector<std::string> paths;
  HDEVINFO set =
      layer.SetupDiGetClassDevsA(&sim::kMotorControllerClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return paths;
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof data;
  for (DWORD i = 0; layer.SetupDiEnumDeviceInterfaces(set, nullptr, &sim::kMotorControllerClass, i, &data); ++i) {
    DWORD size = 0;
    // Called without a buffer only to learn the size, so its result is not looked at; if it fills
    // in nothing, size stays 0 and the entry is skipped below.
    layer.SetupDiGetDeviceInterfaceDetailA(set, &data, nullptr, 0, &size, nullptr);
    if (size <= sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A) || size > kMaxDetailSize) continue;
    std::vector<char> bytes(size, '\0');
    auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_A>(bytes.data());
    // The API wants the size of the fixed structure here, not that of the whole buffer.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    if (layer.SetupDiGetDeviceInterfaceDetailA(set, &data, detail, size, nullptr, nullptr)) {
      // The path starts right after the DWORD cbSize, so size minus that DWORD is the most that
      // may be searched for its end.
      paths.emplace_back(detail->DevicePath, strnlen(detail->DevicePath, size - sizeof(DWORD)));
    }
  }
  layer.SetupDiDestroyDeviceInfoList(set);
  return paths;
}

HANDLE OpenController(const WinLayerExports& layer, const std::string& path) {
  return layer.CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
}

void Keep(std::deque<std::string>& queue, std::string_view line) {
  // At 256 lines the oldest makes room, so a queue that the program does not read cannot grow
  // without end.
  if (queue.size() == kLinesKept) queue.pop_front();
  queue.emplace_back(line);
}

}  // namespace

Link& TheLink() {
  // Built on first use and destroyed when the library is unloaded, when the destructor ends the
  // watcher.
  static Link link;
  return link;
}

Link::~Link() { Close(); }

void Link::Attach(const WinLayerExports* layer) {
  std::lock_guard lock(mutex_);
  layer_ = layer;
}

// A table shorter than the one this was built with lacks entries, so it counts as not attached.
// Takes no lock itself; Open calls it with mutex_ held.
bool Link::Attached() const { return layer_ && layer_->size >= sizeof(WinLayerExports); }

bool Link::Open(HWND window) {
  // The old watcher has to be joined first: assigning a new thread to a watcher_ that is still
  // joinable would end the process.
  Close();
  std::vector<std::string> paths;
  {
    std::lock_guard lock(mutex_);
    if (!Attached()) return false;
    window_ = window;
    paths = ControllerPaths(*layer_);
  }
  for (std::size_t i = 0; i < paths.size(); ++i) {
    // The name stays valid while the window handles the message: it is sent.
    const std::string name = "UsbMotor" + std::to_string(i);
    // Sent with mutex_ free, because the window's handler runs before this returns and may call
    // the library, which would otherwise block on the lock.
    if (window) layer_->SendMessageA(window, kSearching, kSearching, reinterpret_cast<LPARAM>(name.c_str()));
    HANDLE device = OpenController(*layer_, paths[i]);
    if (device == INVALID_HANDLE_VALUE) continue;
    std::lock_guard lock(mutex_);
    device_ = device;
    path_ = paths[i];
    lost_ = false;
    state_ = ControllerState{};
    stop_ = layer_->CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Without the stop event there is no watcher, yet Open still succeeds; a loss is then noticed
    // only when the program calls.
    if (stop_) watcher_ = std::thread([this] { Watch(); });
    return true;
  }
  // path_ is still empty from Close, so later calls find nothing to reopen and the window gets no
  // 0x404.
  return false;
}

void Link::Close() {
  HANDLE stop = nullptr;
  {
    std::lock_guard lock(mutex_);
    stop = stop_;
  }
  // Joined without holding mutex_, since the watcher takes it in each round and the join would
  // never end. The event is closed only afterwards, because the watcher waits on it.
  if (watcher_.joinable()) {
    layer_->SetEvent(stop);
    watcher_.join();
  }
  std::lock_guard lock(mutex_);
  if (stop_) layer_->CloseHandle(stop_);
  stop_ = nullptr;
  if (device_ != INVALID_HANDLE_VALUE) layer_->CloseHandle(device_);
  device_ = INVALID_HANDLE_VALUE;
  path_.clear();
  lost_ = false;
  window_ = nullptr;
  cutter_.Clear();
  state_ = ControllerState{};
  all_.clear();
  x_.clear();
  y_.clear();
}

bool Link::ReopenLocked() {
  if (device_ != INVALID_HANDLE_VALUE) return true;
  // An empty path means closed or never opened, as opposed to lost, so nothing is searched for.
  if (path_.empty()) return false;
  HANDLE device = OpenController(*layer_, path_);
  if (device == INVALID_HANDLE_VALUE) {
    // A controller plugged in again (a bench started anew) comes back under
    // another interface path: look for it as Open does.
    for (const std::string& path : ControllerPaths(*layer_)) {
      device = OpenController(*layer_, path);
      if (device == INVALID_HANDLE_VALUE) continue;
      path_ = path;
      break;
    }
  }
  if (device == INVALID_HANDLE_VALUE) return false;
  device_ = device;
  if (lost_ && window_) layer_->PostMessageA(window_, kControllerBack, kControllerBack, 0);
  lost_ = false;
  return true;
}

bool Link::FetchLocked() {
  if (!ReopenLocked()) return false;
  std::vector<char> bytes(kFetchSize);
  // Fetches until the device has nothing more. A line split between two fetches stays in cutter_
  // until its end arrives.
  for (;;) {
    DWORD got = 0;
    if (!layer_->DeviceIoControl(device_, sim::IOCTL_MOTOR_REPLIES, nullptr, 0, bytes.data(),
                                 static_cast<DWORD>(bytes.size()), &got, nullptr)) {
      LoseLocked();
      return false;
    }
    if (got == 0) return true;
    cutter_.Feed(std::string_view(bytes.data(), std::min<std::size_t>(got, bytes.size())),
                 [this](std::string_view line) {
                   // The state is updated before the line is queued, so flushing a line or
                   // dropping it from a full queue loses nothing of what it told.
                   Apply(line, state_);
                   Keep(all_, line);
                   const unsigned groups = GroupsOf(line);
                   if (groups & kGroupX) Keep(x_, line);
                   if (groups & kGroupY) Keep(y_, line);
                 });
  }
}

void Link::LoseLocked() {
  if (device_ != INVALID_HANDLE_VALUE) layer_->CloseHandle(device_);
  device_ = INVALID_HANDLE_VALUE;
  // What the lost controller said and what it was doing are gone with it.
  cutter_.Clear();
  all_.clear();
  x_.clear();
  y_.clear();
  state_.moving_x = false;
  state_.moving_y = false;
  // Posted, not sent, because mutex_ is held and a handler calling the library would block. lost_
  // limits it to one message until the device is open again.
  if (!lost_ && window_) layer_->PostMessageA(window_, kControllerLost, kControllerLost, 0);
  lost_ = true;
}

void Link::Write(const char* command) {
  std::lock_guard lock(mutex_);
  if (!command || !ReopenLocked()) return;
  // Looks one character past the limit, which tells a text of exactly the allowed length from one
  // that is too long.
  const std::size_t length = strnlen(command, sim::kMotorCommandLength + 1);
  if (length > sim::kMotorCommandLength) return;  // no command is that long
  // Noted before sending, because the fetch below may already bring the stop line; noting
  // afterwards would leave the moving flag set. If sending fails, LoseLocked clears the flag
  // again.
  Note(std::string_view(command, length), state_);
  DWORD unused = 0;
  if (!layer_->DeviceIoControl(device_, sim::IOCTL_MOTOR_COMMAND, const_cast<char*>(command),
                               static_cast<DWORD>(length), nullptr, 0, &unused, nullptr)) {
    LoseLocked();
    return;
  }
  FetchLocked();
}

bool Link::Read(char* buffer, unsigned group) {
  std::lock_guard lock(mutex_);
  // The result is not needed: a loss has already emptied the queues, so the read finds nothing.
  FetchLocked();
  std::deque<std::string>& queue = group == kGroupX ? x_ : (group == kGroupY ? y_ : all_);
  if (!buffer || queue.empty()) return false;
  const std::string& line = queue.front();
  const std::size_t n = std::min(line.size(), kLongestLine);
  std::memcpy(buffer, line.data(), n);
  buffer[n] = '\0';
  queue.pop_front();
  return true;
}

void Link::Flush(unsigned group) {
  std::lock_guard lock(mutex_);
  // Fetched first so that replies still waiting in the device are discarded too, not read later as
  // if new.
  FetchLocked();
  if (group == kGroupX) {
    x_.clear();
    return;
  }
  all_.clear();
  x_.clear();
  y_.clear();
}

ControllerState Link::State() {
  std::lock_guard lock(mutex_);
  FetchLocked();
  return state_;
}

void Link::Watch() {
  for (;;) {
    // Waits without the lock, so callers are not held up. Anything but a timeout, a failed wait
    // included, ends the thread.
    if (layer_->WaitForSingleObject(stop_, kWatchEveryMs) != WAIT_TIMEOUT) return;
    std::lock_guard lock(mutex_);
    FetchLocked();
  }
}

}  // namespace motor1
