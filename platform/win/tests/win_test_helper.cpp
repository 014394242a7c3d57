// A second process for the service tests (see helper_process.h). Usage:
//   win_test_helper [--uid N] <command> <arguments...>
// It runs one command and exits 0 on success, 1 on failure, 2 on bad usage;
// answers go to stdout. With --uid it first becomes that user (the tests run
// it so when they run as root, to stand for another user).
#include <fcntl.h>
#include <grp.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/files.h"
#include "platform/win/kernel/handle_table.h"
#include "platform/win/ini_profile.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/mutex.h"
#include "platform/win/kernel/registry.h"
#include "platform/win/shared_memory.h"
#include "platform/win/tests/test_device.h"
#include "platform/win/kernel/wait.h"

namespace {

using Args = std::vector<std::string>;

int WaitForLine() {
  char c;
  while (::read(0, &c, 1) == 1 && c != '\n') {
  }
  return 0;
}

// ini-write FILE SECTION KEY-PREFIX COUNT: writes KEY-PREFIX0..COUNT-1 = their index;
// on a failure prints "error N" with the last-error code.
int IniWrite(const Args& a) {
  const int count = std::atoi(a[3].c_str());
  for (int i = 0; i < count; ++i) {
    const std::string key = a[2] + std::to_string(i);
    if (!WritePrivateProfileString(a[1].c_str(), key.c_str(), std::to_string(i).c_str(), a[0].c_str())) {
      std::printf("error %u\n", static_cast<unsigned>(GetLastError()));
      return 1;
    }
  }
  return 0;
}

void SayHeld() {
  std::printf("held\n");
  std::fflush(stdout);
}

// file-hold PATH: opens the file exclusively, says "held", keeps it until told.
int FileHold(const Args& a) {
  HANDLE file = CreateFile(a[0].c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  SayHeld();
  WaitForLine();
  CloseHandle(file);
  return 0;
}

HKEY Root(const std::string& name) { return name == "HKLM" ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

// reg-set ROOT KEY NAME sz|dword VALUE
int RegSet(const Args& a) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(Root(a[0]), a[1].c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != 0) return 1;
  LONG status;
  if (a[3] == "dword") {
    const DWORD number = static_cast<DWORD>(std::strtoul(a[4].c_str(), nullptr, 10));
    status = RegSetValueEx(key, a[2].c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
  } else {
    status = RegSetValueEx(key, a[2].c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(a[4].c_str()),
                           static_cast<DWORD>(a[4].size() + 1));
  }
  RegCloseKey(key);
  return status == 0 ? 0 : 1;
}

// reg-get ROOT KEY NAME: prints "sz:<text>" or "dword:<number>".
int RegGet(const Args& a) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(Root(a[0]), a[1].c_str(), 0, KEY_READ, &key) != 0) return 1;
  char data[256] = {};
  DWORD size = sizeof data - 1;
  DWORD type = 0;
  const LONG status = RegQueryValueEx(key, a[2].c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  if (status != 0) return 1;
  if (type == REG_DWORD) {
    DWORD number;
    std::memcpy(&number, data, 4);
    std::printf("dword:%u", number);
  } else {
    std::printf("sz:%s", data);
  }
  return 0;
}

// reg-fill ROOT KEY PREFIX COUNT: sets DWORD values PREFIX0..COUNT-1 to their index.
int RegFill(const Args& a) {
  const int count = std::atoi(a[3].c_str());
  for (int i = 0; i < count; ++i) {
    if (RegSet({a[0], a[1], a[2] + std::to_string(i), "dword", std::to_string(i)}) != 0) return 1;
  }
  return 0;
}

// shm-read NAME: prints the mapping's text.
int ShmRead(const Args& a) {
  HANDLE mapping = OpenFileMapping(FILE_MAP_READ, FALSE, a[0].c_str());
  if (!mapping) return 1;
  const char* text = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  if (!text) return 1;
  std::printf("%s", text);
  UnmapViewOfFile(text);
  CloseHandle(mapping);
  return 0;
}

// shm-write NAME TEXT: writes the text (with its NUL) at the start of an existing mapping.
int ShmWrite(const Args& a) {
  HANDLE mapping = OpenFileMapping(FILE_MAP_ALL_ACCESS, FALSE, a[0].c_str());
  if (!mapping) return 1;
  char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  if (!view) return 1;
  std::memcpy(view, a[1].c_str(), a[1].size() + 1);
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  return 0;
}

// shm-hold NAME TEXT: creates a 1024-byte mapping holding the text, says "held", keeps it until told.
int ShmHold(const Args& a) {
  HANDLE mapping = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 1024, a[0].c_str());
  if (!mapping) return 1;
  char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  std::memcpy(view, a[1].c_str(), a[1].size() + 1);
  SayHeld();
  WaitForLine();
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  return 0;
}

// mutex-hold NAME: opens or creates the mutex, takes it, says "held", releases it when told.
int MutexHold(const Args& a) {
  HANDLE mutex = CreateMutex(nullptr, FALSE, a[0].c_str());
  if (!mutex || WaitForSingleObject(mutex, 10000) != WAIT_OBJECT_0) return 1;
  SayHeld();
  WaitForLine();
  if (!ReleaseMutex(mutex)) return 1;
  CloseHandle(mutex);
  return 0;
}

// mutex-probe NAME: exit 0 when a mutex of that name exists, 3 when not.
int MutexProbe(const Args& a) {
  HANDLE mutex = OpenMutex(MUTEX_ALL_ACCESS, FALSE, a[0].c_str());
  if (!mutex) return GetLastError() == ERROR_FILE_NOT_FOUND ? 3 : 1;
  CloseHandle(mutex);
  return 0;
}

// raw-open PATH / raw-shm-open NAME: exit 0 when the open is refused with EACCES.
int RawOpen(const Args& a) {
  const int fd = ::open(a[0].c_str(), O_RDONLY);
  return fd < 0 && errno == EACCES ? 0 : 1;
}
int RawShmOpen(const Args& a) {
  const int fd = ::shm_open(a[0].c_str(), O_RDONLY, 0);
  return fd < 0 && errno == EACCES ? 0 : 1;
}

// device-serve NAME: serves the test device as "\\.\NAME", says "held", serves until told.
int DeviceServe(const Args& a) {
  auto device = std::make_shared<win_testing::TestDevice>();
  auto registration = winlayer::DeviceInterface::Register(win_testing::kTestClass, "test", {a[0]}, device);
  if (!registration) return 1;
  SayHeld();
  WaitForLine();
  return 0;
}

struct Command {
  const char* name;
  std::size_t arguments;
  int (*run)(const Args&);
};

constexpr Command kCommands[] = {
    {"ini-write", 4, IniWrite},       {"file-hold", 1, FileHold}, {"reg-set", 5, RegSet},
    {"reg-get", 3, RegGet},           {"reg-fill", 4, RegFill},   {"shm-read", 1, ShmRead},
    {"shm-write", 2, ShmWrite},       {"shm-hold", 2, ShmHold},   {"mutex-hold", 1, MutexHold},
    {"mutex-probe", 1, MutexProbe},   {"raw-open", 1, RawOpen},   {"raw-shm-open", 1, RawShmOpen},
    {"device-serve", 1, DeviceServe},
};

}  // namespace

int main(int argc, char** argv) {
  Args args(argv + 1, argv + argc);
  if (args.size() >= 2 && args[0] == "--uid") {
    const uid_t uid = static_cast<uid_t>(std::atoi(args[1].c_str()));
    if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) return 2;
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) return 2;
  for (const Command& command : kCommands) {
    if (args[0] != command.name) continue;
    const Args rest(args.begin() + 1, args.end());
    if (rest.size() != command.arguments) return 2;
    const int code = command.run(rest);
    std::fflush(stdout);
    return code;
  }
  return 2;
}
