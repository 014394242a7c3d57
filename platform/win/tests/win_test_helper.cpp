// A second process for the service tests (see helper_process.h). Usage:
//   win_test_helper [--uid N] <command> <arguments...>
// It runs one command and exits 0 on success, 1 on failure, 2 on bad usage;
// answers go to stdout. With --uid it first becomes that user (the tests run
// it so when they run as root, to stand for another user).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/files.h"
#include "platform/win/handle_table.h"
#include "platform/win/ini_profile.h"

namespace {

using Args = std::vector<std::string>;

int WaitForLine() {
  char c;
  while (::read(0, &c, 1) == 1 && c != '\n') {
  }
  return 0;
}

// ini-write FILE SECTION KEY-PREFIX COUNT: writes KEY-PREFIX0..COUNT-1 = their index.
int IniWrite(const Args& a) {
  const int count = std::atoi(a[3].c_str());
  for (int i = 0; i < count; ++i) {
    const std::string key = a[2] + std::to_string(i);
    if (!WritePrivateProfileString(a[1].c_str(), key.c_str(), std::to_string(i).c_str(), a[0].c_str())) return 1;
  }
  return 0;
}

// file-hold PATH: opens the file exclusively, says "held", keeps it until told.
int FileHold(const Args& a) {
  HANDLE file = CreateFile(a[0].c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  std::printf("held\n");
  std::fflush(stdout);
  WaitForLine();
  CloseHandle(file);
  return 0;
}

struct Command {
  const char* name;
  std::size_t arguments;
  int (*run)(const Args&);
};

constexpr Command kCommands[] = {
    {"ini-write", 4, IniWrite},
    {"file-hold", 1, FileHold},
};

}  // namespace

int main(int argc, char** argv) {
  Args args(argv + 1, argv + argc);
  if (args.size() >= 2 && args[0] == "--uid") {
    const uid_t uid = static_cast<uid_t>(std::atoi(args[1].c_str()));
    if (::setgid(uid) != 0 || ::setuid(uid) != 0) return 2;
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
