// The remote-control library. After "InitRemote" a thread serves the socket
// <layer home>/run/remote.sock; a peer of another user is closed at once.
// Each line of a connection is one request, answered "ok" or "refused":
//
//   command N [VALUE]   posts remote command N (0x2501..0x261B, decimal or
//                       0x hex) to the MDI client, with no data and VALUE
//                       as the second parameter
//   ack BITS            posts the acknowledgement 0x2700 with BITS (2: frame
//                       data taken, 8: results taken)
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/win/layer_exports.h"

namespace {

constexpr UINT kFirstCommand = 0x2501;
constexpr UINT kLastCommand = 0x261B;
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

bool Post(UINT message, WPARAM wParam, LPARAM lParam) {
  return layer && layer->size >= sizeof(WinLayerExports) && layer->PostMessageA(client_window, message, wParam, lParam);
}

bool Carry(const std::string& line) {
  char* end = nullptr;
  if (line.rfind("command ", 0) == 0) {
    const unsigned long number = std::strtoul(line.c_str() + 8, &end, 0);
    const long value = std::strtol(end, nullptr, 0);
    if (number < kFirstCommand || number > kLastCommand) return false;
    return Post(static_cast<UINT>(number), 0, value);
  }
  if (line.rfind("ack ", 0) == 0) {
    const long bits = std::strtol(line.c_str() + 4, nullptr, 0);
    return Post(kAcknowledge, kAcknowledge, bits);
  }
  return false;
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
      const char* answer = Carry(line) ? "ok\n" : "refused\n";
      if (::write(connection, answer, std::char_traits<char>::length(answer)) < 0) return;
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
