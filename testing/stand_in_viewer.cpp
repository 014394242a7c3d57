/*
 * Puts a small shell script first on PATH that writes its arguments to a fifo, which this object
 * holds open and reads back line by line. The constructor saves the environment variables it
 * changes and the destructor puts them back.
 */
#include "testing/stand_in_viewer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace testing_kit {

StandInViewer::StandInViewer(int exit_status) : dir_("viewer") {
  const std::filesystem::path fifo = dir_ / "opened";
  ::mkfifo(fifo.c_str(), 0600);
  // Both ends held: a read never sees an end of file between two viewers.
  fifo_ = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  const std::filesystem::path viewer = dir_ / "xdg-open";
  std::ofstream(viewer) << "#!/bin/sh\nprintf '%s\\n' \"$*\" > \"" << fifo.string() << "\"\nexit " << exit_status
                        << "\n";
  ::chmod(viewer.c_str(), 0700);
  const char* path = std::getenv("PATH");
  Set(path_, dir_.path().string() + ":" + (path ? path : "/usr/bin:/bin"));
  Set(display_, ":99");
  Set(presenter_, "sdl");
}

StandInViewer::~StandInViewer() {
  // A variable that was not set before is removed again rather than left empty.
  for (SavedVariable* saved : {&path_, &display_, &presenter_}) {
    if (saved->value) {
      ::setenv(saved->name, saved->value->c_str(), 1);
    } else {
      ::unsetenv(saved->name);
    }
  }
  if (fifo_ >= 0) ::close(fifo_);
}

void StandInViewer::Set(SavedVariable& saved, const std::string& value) {
  if (const char* old = std::getenv(saved.name)) saved.value = old;
  ::setenv(saved.name, value.c_str(), 1);
}

std::string StandInViewer::Opened(int ms) {
  pollfd wait{fifo_, POLLIN, 0};
  // The wait of `ms` starts afresh for each poll, and a line already pending is returned without
  // polling.
  while (pending_.find('\n') == std::string::npos && ::poll(&wait, 1, ms) == 1) {
    char buffer[512];
    const ssize_t got = ::read(fifo_, buffer, sizeof buffer);
    if (got <= 0) break;
    pending_.append(buffer, static_cast<std::size_t>(got));
  }
  const std::size_t end = pending_.find('\n');
  if (end == std::string::npos) return "";
  std::string line = pending_.substr(0, end);
  // One read may bring several lines: from "a\nb\n" this call returns "a" and keeps "b\n" for the
  // next.
  pending_.erase(0, end + 1);
  return line;
}

}  // namespace testing_kit
