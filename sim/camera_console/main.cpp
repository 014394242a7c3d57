// camera-console: the bench's camera console as a program of its own, for
// Morvane started as its companion (and for the other programs that
// subscribe to a console). It serves until its window is closed or it is
// told to stop (SIGTERM or SIGINT); either way it tells its subscribers that
// it closes.
//
//   camera-console [--tab N] [--serial N] [--serial-list TEXT] [--settings FILE]
//
// --serial-list is the list of serial numbers it reports (default: its own).
// The beam and the camera's frame rate come from FILE, else from beam-sim.ini
// in the program folder, else from the built-in defaults. Once its window
// exists it prints one line, "camera-console: tab N, serial S", on stdout, and
// then one line for each command it carries out ("camera-console: menus
// locked"), before it answers the command.
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/win/kernel/last_error.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/post.h"
#include "sim/camera_console.h"

namespace {

bool ParseNumber(const char* text, int low, int high, int* value) {
  const char* end = text + std::char_traits<char>::length(text);
  const auto [next, error] = std::from_chars(text, end, *value);
  return error == std::errc() && next == end && *value >= low && *value <= high;
}

int Usage() {
  std::fprintf(stderr, "usage: camera-console [--tab N] [--serial N] [--serial-list TEXT] [--settings FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path file;
  sim::ConsoleSettings console_settings;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    if (arg == "--settings") {
      file = argv[++i];
    } else if (arg == "--serial-list") {
      console_settings.serial_list = argv[++i];
    } else if (arg == "--tab") {
      if (!ParseNumber(argv[++i], 0, 999999, &console_settings.tab)) return Usage();
    } else if (arg == "--serial") {
      if (!ParseNumber(argv[++i], 0, 0x7fffffff, &console_settings.serial)) return Usage();
    } else {
      return Usage();
    }
  }
  std::string error;
  bool built_in = false;
  const std::optional<sim::BenchSettings> settings = sim::BenchSettings::ForProgram(file, &error, &built_in);
  if (!settings) {
    std::fprintf(stderr, "camera-console: %s\n", error.c_str());
    return 2;
  }

  // Taken by sigwait on a thread of their own, never by a handler: block them
  // before any thread starts.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  console_settings.closed = [] { PostQuitMessage(0); };
  console_settings.said = [](const std::string& what) {
    std::printf("camera-console: %s\n", what.c_str());
    std::fflush(stdout);
  };
  std::unique_ptr<sim::CameraConsole> console =
      sim::CameraConsole::Start(*settings, std::move(console_settings), sim::FrameClock::Mode::kTimer);
  if (!console) {
    std::fprintf(stderr, "camera-console: cannot open the console (error %u)\n", GetLastError());
    return 1;
  }
  const HWND window = console->window();
  std::thread stopper([&stop, window] {
    int signal = 0;
    sigwait(&stop, &signal);
    PostMessage(window, WM_CLOSE, 0, 0);
  });
  std::printf("camera-console: tab %d, serial %d\n", console->tab(), console->serial());
  std::fflush(stdout);

  MSG message;
  while (GetMessage(&message, nullptr, 0, 0) > 0) DispatchMessage(&message);
  console.reset();
  // The window was closed by a message: wake the stopper.
  kill(getpid(), SIGTERM);
  stopper.join();
  return 0;
}
