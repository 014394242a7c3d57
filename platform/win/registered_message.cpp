#include "platform/win/registered_message.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/win/internal/text.h"
#include "platform/win/kernel/internal/text_case.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/layer_home.h"

namespace {

constexpr UINT kFirstRegistered = 0xC000;
constexpr UINT kLastRegistered = 0xFFFF;

// Closes the table file (dropping its lock) on every path.
struct TableFile {
  int fd;
  ~TableFile() {
    if (fd >= 0) ::close(fd);
  }
};

bool ReadAll(int fd, std::string& text) {
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

// The table is the file "messages" in the layer's run folder: one name per
// line, line i (from 0) holding the name of message 0xC000 + i. It is read and
// extended under an exclusive flock, so processes agree on every number.
UINT RegisterWindowMessage(LPCSTR name) {
  if (!name || !*name || std::strpbrk(name, "\r\n")) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::string path = (winlayer::LayerDir("run") / "messages").string();
  TableFile file{::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600)};
  std::string table;
  if (file.fd < 0 || ::flock(file.fd, LOCK_EX) != 0 || !ReadAll(file.fd, table)) {
    winlayer::SetLastErrorFromErrno(errno);
    return 0;
  }
  UINT number = kFirstRegistered;
  std::size_t start = 0;
  while (start < table.size()) {
    std::size_t end = table.find('\n', start);
    if (end == std::string::npos) end = table.size();  // a torn last line still counts as written
    if (winlayer::internal::EqualsIgnoreCase(std::string_view(table).substr(start, end - start), name)) {
      return number;
    }
    ++number;
    start = end + 1;
  }
  if (number > kLastRegistered) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  std::string line = name;
  if (!table.empty() && table.back() != '\n') line.insert(line.begin(), '\n');
  line += '\n';
  if (::write(file.fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    winlayer::SetLastErrorFromErrno(errno);
    return 0;
  }
  return number;
}
