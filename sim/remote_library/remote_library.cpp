// The remote-control library. After "InitRemote" a thread serves the socket
// <layer home>/run/remote.sock; a peer of another user is closed at once.
// Each line of a connection is one request, answered "ok" or "refused":
//
//   command N [VALUE [TEXT]]  posts remote command N (one of the program's
//                       command numbers between 0x2501 and 0x261B, decimal
//                       or 0x hex) to the MDI client: the first parameter a
//                       new page-file mapping of 4 KiB holding TEXT (cut to
//                       fit, terminated), handed over to the program, which
//                       closes it; VALUE the second parameter
//   ack BITS            posts the acknowledgement 0x2700 with BITS (2: frame
//                       data taken, 8: results taken)
//   pending             answers, instead, how many of the mappings posted so
//                       far the program has not closed yet
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "morvane/records/messages.h"
#include "platform/win/layer_exports.h"

namespace {

// The numbers the program has a command for: a number between them names
// nothing, and its mapping would never be taken.
bool IsCommand(unsigned long number) {
  using namespace morvane;
  static constexpr UINT kCommands[] = {
#define MORVANE_REMOTE_NUMBER(name) kRemote##name,
      MORVANE_REMOTE_COMMANDS(MORVANE_REMOTE_NUMBER)
#undef MORVANE_REMOTE_NUMBER
  };
  return (number >= kRemotePFF && number <= kRemotePFFLast) ||
         std::find(std::begin(kCommands), std::end(kCommands), number) != std::end(kCommands);
}
constexpr UINT kAcknowledge = 0x2700;

const WinLayerExports* layer = nullptr;
HWND client_window = nullptr;

std::filesystem::path LayerHome() {
  if (const char* home = std::getenv("WIN_LAYER_HOME"); home && *home) return home;
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state)
    return std::filesystem::path(state) / "winlayer";
  const char* user = std::getenv("HOME");
  return std::filesystem::path(user && *user ? user : "/tmp") / ".local" / "state" / "winlayer";
}

constexpr DWORD kCommandDataSize = 4096;
constexpr DWORD kPageReadWrite = 0x04;
constexpr DWORD kMapWrite = 0x0002;
constexpr DWORD kMapRead = 0x0004;
const HANDLE kPageFile = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

bool Attached() { return layer && layer->size >= sizeof(WinLayerExports); }

bool Post(UINT message, WPARAM wParam, LPARAM lParam) {
  return Attached() && layer->PostMessageA(client_window, message, wParam, lParam);
}

// The mappings posted so far that the program may still hold (the serving
// thread's alone).
std::vector<HANDLE> posted;

// A handle the program has closed names nothing any more (handle values are
// never reused), so no view of it can be made.
std::size_t StillOpen() {
  std::erase_if(posted, [](HANDLE mapping) {
    void* view = layer->MapViewOfFile(mapping, kMapRead, 0, 0, 0);
    if (view) layer->UnmapViewOfFile(view);
    return view == nullptr;
  });
  return posted.size();
}

// A command's data: `text`, terminated, in a mapping of its own that the
// program takes over with the command.
bool PostCommand(UINT number, long value, std::string_view text) {
  if (!Attached()) return false;
  const HANDLE mapping = layer->CreateFileMappingA(kPageFile, nullptr, kPageReadWrite, 0, kCommandDataSize, nullptr);
  if (!mapping) return false;
  if (auto* view = static_cast<char*>(layer->MapViewOfFile(mapping, kMapWrite, 0, 0, 0))) {
    const std::size_t length = std::min<std::size_t>(text.size(), kCommandDataSize - 1);
    std::memcpy(view, text.data(), length);
    view[length] = '\0';
    layer->UnmapViewOfFile(view);
  }
  layer->HandOverHandle(mapping);
  if (!layer->PostMessageA(client_window, number, reinterpret_cast<WPARAM>(mapping), value)) {
    // Never posted: the program will not take it.
    layer->CloseHandle(mapping);
    return false;
  }
  posted.push_back(mapping);
  return true;
}

std::string_view Trimmed(const char* text) {
  while (*text == ' ') ++text;
  return text;
}

// One request; its answer.
std::string Carry(const std::string& line) {
  char* end = nullptr;
  if (line.rfind("command ", 0) == 0) {
    const unsigned long number = std::strtoul(line.c_str() + 8, &end, 0);
    const long value = std::strtol(end, &end, 0);
    if (!IsCommand(number)) return "refused";
    return PostCommand(static_cast<UINT>(number), value, Trimmed(end)) ? "ok" : "refused";
  }
  if (line == "pending") {
    if (!Attached()) return "refused";
    // Not std::to_string: its table is a unique symbol, which would keep the
    // library loaded after FreeLibrary.
    char count[24];
    std::snprintf(count, sizeof count, "%zu", StillOpen());
    return count;
  }
  if (line.rfind("ack ", 0) == 0) {
    const long bits = std::strtol(line.c_str() + 4, nullptr, 0);
    return Post(kAcknowledge, kAcknowledge, bits) ? "ok" : "refused";
  }
  return "refused";
}

bool SameUser(int connection) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

void Serve(int connection) {
  std::string pending;
  char buffer[256];
  for (;;) {
    const ssize_t got = ::read(connection, buffer, sizeof buffer);
    if (got <= 0) return;
    pending.append(buffer, static_cast<std::size_t>(got));
    if (pending.size() > 4096) return;  // no line is that long
    for (std::size_t at; (at = pending.find('\n')) != std::string::npos;) {
      const std::string line = pending.substr(0, at);
      pending.erase(0, at + 1);
      const std::string answer = Carry(line) + "\n";
      if (::write(connection, answer.data(), answer.size()) < 0) return;
    }
  }
}

class Listener {
 public:
  bool Start() {
    if (thread_.joinable()) return true;
    const std::filesystem::path run = LayerHome() / "run";
    std::error_code ignored;
    std::filesystem::create_directories(run, ignored);
    ::chmod(run.c_str(), 0700);
    path_ = run / "remote.sock";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path_.native().size() >= sizeof address.sun_path) return false;
    path_.native().copy(address.sun_path, sizeof address.sun_path - 1);
    socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) return false;
    ::unlink(path_.c_str());
    const mode_t previous = ::umask(0177);
    const bool bound = ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::umask(previous);
    if (!bound || ::listen(socket_, 4) != 0) {
      ::close(socket_);
      socket_ = -1;
      return false;
    }
    thread_ = std::thread([this] { Accept(); });
    return true;
  }
  ~Listener() {
    if (!thread_.joinable()) return;
    stopping_ = true;
    ::shutdown(socket_, SHUT_RDWR);
    thread_.join();
    ::close(socket_);
    ::unlink(path_.c_str());
  }

 private:
  void Accept() {
    while (!stopping_) {
      const int connection = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) {
        if (stopping_) return;
        continue;
      }
      if (SameUser(connection)) Serve(connection);
      ::close(connection);
    }
  }
  std::filesystem::path path_;
  int socket_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

Listener listener;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void WinLayerAttach(const WinLayerExports* exports) { layer = exports; }

__attribute__((visibility("default"))) int InitRemote(HWND client, std::int32_t demo) {
  (void)demo;
  client_window = client;
  return listener.Start() ? 1 : 0;
}

// The remote command prompt's call: the commands come through the socket.
__attribute__((visibility("default"))) int ListenCallback(int, int, int, int, int) { return 0; }
}
