/*
 * Sends all requests over one Unix socket connection, then collects answers until enough line ends
 * have come, the peer closes or a read fails.
 */
#include "testing/socket_exchange.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>

namespace testing_kit {

std::string ExchangeLines(const std::filesystem::path& socket_path, const std::string& requests, long lines) {
  const int peer = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copies at most one byte less than the field holds, so the zeroed last byte still ends the
  // path.
  socket_path.native().copy(address.sun_path, sizeof address.sun_path - 1);
  if (::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(peer);
    return "no connection";
  }
  std::string answers;
  if (::write(peer, requests.data(), requests.size()) == static_cast<ssize_t>(requests.size())) {
    char buffer[256];
    // Counts line ends, not reads: with `lines` 2, "a\nb" counts 1 and is read on. Bytes after the
    // last wanted line stay in the result.
    while (std::count(answers.begin(), answers.end(), '\n') < lines) {
      const ssize_t got = ::read(peer, buffer, sizeof buffer);
      if (got <= 0) break;
      answers.append(buffer, static_cast<std::size_t>(got));
    }
  }
  ::close(peer);
  return answers;
}

}  // namespace testing_kit
