// The exports of libvantrel.so (vantrel.h) and its ordinal table.
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/wait.h"
#include "platform/win/layer_exports.h"
#include "platform/win/module.h"
#include "sim/motor_wire.h"
#include "sim/vantrel/vantrel.h"

namespace {

// The setup API names the size of a device's detail record; anything above this is skipped in
// Paths, not allocated.
constexpr DWORD kMaxDetailSize = 4096;

// Guards the layer pointer, both tables of handed-out handles and the counter. The exports take it
// before they call Paths, PathOf or PipeOf, which do not lock for themselves.
std::mutex mutex;
// Null until WinLayerAttach. The pointer is kept, not the table's contents, so the table must live
// as long as calls may come.
const WinLayerExports* layer = nullptr;
std::map<int, HANDLE> devices;  // the handles VantrelOpenDevice gave out
// Membership is checked before a caller's integer is used as a pointer, so a closed pipe or -1 is
// refused without being dereferenced.
std::set<VantrelPipe*> pipes;   // the records VantrelOpenPipe gave out
// Counts up and is not taken back on close, so an old handle does not come to mean a device opened
// later.
int next_device = 1;

// A table shorter than the one this library was built with may lack functions called here, so it
// counts as none.
bool Attached() { return layer && layer->size >= sizeof(WinLayerExports); }

// Without a layer there is nowhere to keep the code: the caller then sees just the failing return
// value.
void Fail(DWORD code) {
  if (Attached()) layer->SetLastError(code);
}

// "{4BE6DEB1-3818-4588-8FCB-305A9213FA87}" and nothing else.
bool ParseClass(const char* text, GUID* guid) {
  // 38 characters are 32 hex digits, four hyphens and two braces.
  if (!text || std::strlen(text) != 38) return false;
  unsigned d1 = 0, d2 = 0, d3 = 0, b[8] = {};
  int used = 0;
  // %n is not counted in the result and is reached after the closing brace has matched. Eleven
  // fields can be read without that brace, but `used` then stays 0 and the text is refused.
  const int n = std::sscanf(text, "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}%n", &d1, &d2, &d3, &b[0], &b[1], &b[2],
                            &b[3], &b[4], &b[5], &b[6], &b[7], &used);
  if (n != 11 || used != 38) return false;
  guid->Data1 = d1;
  guid->Data2 = static_cast<WORD>(d2);
  guid->Data3 = static_cast<WORD>(d3);
  for (int i = 0; i < 8; ++i) guid->Data4[i] = static_cast<BYTE>(b[i]);
  return true;
}

// The interface paths of the class's devices, in the order listed.
std::vector<std::string> Paths(const char* interface_class) {
  std::vector<std::string> paths;
  GUID guid{};
  if (!Attached() || !ParseClass(interface_class, &guid)) return paths;
  // Lists what is present at this moment. A number therefore means the same device only while none
  // comes or goes.
  HDEVINFO set = layer->SetupDiGetClassDevsA(&guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return paths;
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof data;
  for (DWORD i = 0; layer->SetupDiEnumDeviceInterfaces(set, nullptr, &guid, i, &data); ++i) {
    DWORD size = 0;
    // Called without a buffer, this just fetches the size and is expected to fail, so its result
    // is ignored. If no size comes back, the 0 is caught by the next check.
    layer->SetupDiGetDeviceInterfaceDetailA(set, &data, nullptr, 0, &size, nullptr);
    if (size <= sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A) || size > kMaxDetailSize) continue;
    std::vector<char> bytes(size, '\0');
    auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_A>(bytes.data());
    // The API wants the size of the fixed structure here, not that of the whole buffer.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    if (layer->SetupDiGetDeviceInterfaceDetailA(set, &data, detail, size, nullptr, nullptr)) {
      // The path starts after the DWORD, so the search for its end is bounded by what remains:
      // with 100 bytes, at most 96.
      paths.emplace_back(detail->DevicePath, strnlen(detail->DevicePath, size - sizeof(DWORD)));
    }
  }
  layer->SetupDiDestroyDeviceInfoList(set);
  return paths;
}

// Device `number` (from 1) of the class, or empty.
std::string PathOf(int number, const char* interface_class) {
  const std::vector<std::string> paths = Paths(interface_class);
  if (number < 1 || static_cast<std::size_t>(number) > paths.size()) return {};
  return paths[static_cast<std::size_t>(number) - 1];
}

VantrelPipe* PipeOf(std::intptr_t pipe) {
  auto* record = reinterpret_cast<VantrelPipe*>(pipe);
  return pipes.contains(record) ? record : nullptr;
}

template <class F>
FARPROC Proc(F* f) {
  // Through void(*)(), the one function type any other converts to quietly.
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

}  // namespace

// Has to come before any other call is of use: until then VantrelCount gives 0 and the opens give
// -1.
extern "C" VANTREL_API void WinLayerAttach(const WinLayerExports* exports) {
  std::lock_guard lock(mutex);
  layer = exports;
}

// Also 0 for a class text that cannot be read or while no layer is attached.
int VantrelCount(const char* interface_class) {
  std::lock_guard lock(mutex);
  return static_cast<int>(Paths(interface_class).size());
}

int VantrelDevicePath(int number, const char* interface_class, char* buffer, int size) {
  std::lock_guard lock(mutex);
  const std::string path = PathOf(number, interface_class);
  // The terminator needs room as well: a path of 60 characters takes a buffer of 61. A null buffer
  // is reported as one that is too small.
  if (path.empty() || !buffer || size <= 0 || path.size() >= static_cast<std::size_t>(size)) {
    Fail(path.empty() ? ERROR_FILE_NOT_FOUND : ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return 1;
}

int VantrelOpenDevice(int number, int /*reserved*/, const char* interface_class) {
  std::lock_guard lock(mutex);
  const std::string path = PathOf(number, interface_class);
  if (path.empty()) {
    Fail(ERROR_FILE_NOT_FOUND);
    return -1;
  }
  // A path was found, so the layer is attached. On failure the code CreateFileA left is kept.
  HANDLE device = layer->CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
  if (device == INVALID_HANDLE_VALUE) return -1;
  const int handle = next_device++;
  devices[handle] = device;
  return handle;
}

std::intptr_t VantrelOpenPipe(int number, int pipe, DWORD flags, const char* interface_class) {
  std::lock_guard lock(mutex);
  const std::string path = PathOf(number, interface_class);
  if (path.empty() || pipe < 0 || pipe > 1) {
    Fail(path.empty() ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return -1;
  }
  // A pipe is opened by a name below the device's path, independently of any handle from
  // VantrelOpenDevice.
  const std::string name = path + (pipe == 0 ? "\\PIPE00" : "\\PIPE01");
  HANDLE file = layer->CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  // The library owns the record until VantrelClosePipe; the caller gets its address as an integer
  // and may read the handle in it.
  auto* record = new VantrelPipe{pipe, file};
  pipes.insert(record);
  return reinterpret_cast<std::intptr_t>(record);
}

void VantrelClosePipe(std::intptr_t pipe) {
  std::lock_guard lock(mutex);
  if (VantrelPipe* record = PipeOf(pipe)) {
    layer->CloseHandle(record->handle);
    pipes.erase(record);
    delete record;
  }
}

// Pipes stay open: each has a system handle of its own and is closed separately.
void VantrelCloseDevice(int handle) {
  std::lock_guard lock(mutex);
  if (auto it = devices.find(handle); it != devices.end()) {
    layer->CloseHandle(it->second);
    devices.erase(it);
  }
}

int VantrelRead(std::intptr_t pipe, void* buffer, DWORD size, DWORD* count, OVERLAPPED* overlapped) {
  HANDLE file = nullptr;
  {
    std::lock_guard lock(mutex);
    VantrelPipe* record = PipeOf(pipe);
    if (!record) {
      Fail(ERROR_INVALID_HANDLE);
      return 0;
    }
    // Copied out, because VantrelClosePipe may delete the record once the lock is released.
    file = record->handle;
  }
  // Outside the lock: a read may wait, and other calls must go on meanwhile.
  return layer->ReadFile(file, buffer, size, count, overlapped) ? 1 : 0;
}

int VantrelWrite(std::intptr_t pipe, const void* buffer, DWORD size, DWORD* count, DWORD timeout_ms) {
  HANDLE file = nullptr;
  {
    std::lock_guard lock(mutex);
    VantrelPipe* record = PipeOf(pipe);
    if (!record) {
      Fail(ERROR_INVALID_HANDLE);
      return 0;
    }
    file = record->handle;
  }
  OVERLAPPED overlapped{};
  // Manual reset, so that a wait does not use up the signal.
  overlapped.hEvent = layer->CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!overlapped.hEvent) return 0;
  DWORD done = 0;
  BOOL ok = layer->WriteFile(file, buffer, size, &done, &overlapped);
  if (!ok && layer->GetLastError() == ERROR_IO_PENDING) {
    if (layer->WaitForSingleObject(overlapped.hEvent, timeout_ms) == WAIT_OBJECT_0) {
      ok = layer->GetOverlappedResult(file, &overlapped, &done, FALSE);
    } else {
      // The request still points at `overlapped` and `done` on this stack, so the function must
      // not return before it has ended. Hence the cancel is followed by a waiting
      // GetOverlappedResult. A write that finishes just then is still reported as timed out, with
      // a count of 0.
      layer->CancelIo(file);
      layer->GetOverlappedResult(file, &overlapped, &done, TRUE);
      layer->SetLastError(ERROR_SEM_TIMEOUT);
      ok = FALSE;
    }
  }
  // Closing the event may change the last error, so the write's own code is saved and put back.
  const DWORD error = layer->GetLastError();
  layer->CloseHandle(overlapped.hEvent);
  layer->SetLastError(error);
  if (count) *count = ok ? done : 0;
  return ok ? 1 : 0;
}

int VantrelStatus(int handle, std::int32_t* status) {
  std::lock_guard lock(mutex);
  auto it = devices.find(handle);
  if (it == devices.end() || !status) {
    Fail(ERROR_INVALID_HANDLE);
    return 0;
  }
  // A request that takes nothing: it succeeds while the controller is there.
  DWORD unused = 0;
  char none = 0;
  const BOOL there =
      layer->DeviceIoControl(it->second, sim::IOCTL_MOTOR_REPLIES, nullptr, 0, &none, 0, &unused, nullptr);
  *status = there ? kVantrelConnected : kVantrelGone;
  // The return value says that the question could be asked; whether the controller is there stands
  // in `status`.
  return 1;
}

int VantrelReset(int handle) {
  std::lock_guard lock(mutex);
  // The bench's controller needs no port reset: it comes back with its power.
  return devices.contains(handle) ? 1 : 0;
}

// Programs bind to these numbers, so a function must keep the one vantrel.h gives it. The zero
// entry ends the table.
extern "C" VANTREL_API const WinLayerOrdinal WinLayerOrdinals[] = {
    {1, Proc(&VantrelCount)},
    {2, Proc(&VantrelOpenDevice)},
    {3, Proc(&VantrelCloseDevice)},
    {26, Proc(&VantrelOpenPipe)},
    {27, Proc(&VantrelClosePipe)},
    {31, Proc(&VantrelRead)},
    {35, Proc(&VantrelStatus)},
    {36, Proc(&VantrelWrite)},
    {38, Proc(&VantrelDevicePath)},
    {41, Proc(&VantrelReset)},
    {0, nullptr},
};
