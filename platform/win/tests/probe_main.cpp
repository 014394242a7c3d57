// win_probe: a second process for the tests of what processes share through
// the layer home. It prints one result per line:
//   win_probe register NAME...      the registered message number of each name
//   win_probe windows N             the handle values of N new windows
//   win_probe client CLASS TITLE    finds the test's window and talks to it
//                                   (probe_protocol.h), printing "key value"
//   win_probe server CLASS TITLE    announces two windows to the test's window
//                                   and serves them until it is told to die
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win/tests/probe_protocol.h"
#include "platform/win/windows.h"

namespace {

// Turns a handle into a plain number, so that it can be printed and compared as text by another
// process.
unsigned long Value(HWND hwnd) { return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(hwnd)); }

// Serves the windows of both client and server. It runs while the process waits in GetMessage, and
// also while the client is blocked in a SendMessage of its own.
LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case win_probe::kAnswerBack:
      return static_cast<LRESULT>(wParam) * 2;
    case win_probe::kDestroySelf:
      DestroyWindow(hwnd);
      // The window is already gone here, but the answer still goes back to the sender.
      return win_probe::kDestroyed;
    case win_probe::kDie:
      // _exit skips the usual flushing of stdio, so printed lines would be lost without this.
      std::fflush(stdout);
      ::_exit(0);
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

HWND MakeWindow(LPCSTR title) {
  // A static local, so the class is registered on the first call only, however many windows
  // follow.
  static const bool registered = [] {
    WNDCLASS window_class{};
    window_class.lpfnWndProc = Procedure;
    window_class.lpszClassName = "Probe";
    return RegisterClass(&window_class) != 0;
  }();
  (void)registered;
  return CreateWindow("Probe", title, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

// Prints each result under its own key, in a fixed order. A missing target prints "found 0" and
// ends with exit code 1.
int Client(LPCSTR class_name, LPCSTR title) {
  const HWND target = FindWindow(class_name, title);
  std::printf("found %lu\n", Value(target));
  if (!target) return 1;
  const HWND own = MakeWindow("probe client");
  int posted = 0;
  for (int i = 0; i < win_probe::kPostCount; ++i) {
    posted += PostMessage(target, win_probe::kPosted, static_cast<WPARAM>(i), win_probe::kPostedL);
  }
  std::printf("posted %d\n", posted);
  // The test answers with the product, so 6 and 7 should print 42.
  std::printf("send %ld\n", static_cast<long>(SendMessage(target, win_probe::kSent, 6, 7)));

  // sizeof counts the terminating zero, so 9 bytes travel for 8 characters.
  COPYDATASTRUCT text{win_probe::kTextKind, sizeof(win_probe::kText), const_cast<char*>(win_probe::kText)};
  std::printf("text %ld\n", static_cast<long>(SendMessage(target, WM_COPYDATA, reinterpret_cast<WPARAM>(own),
                                                          reinterpret_cast<LPARAM>(&text))));
  // The pattern depends on the 4096-byte page as well: byte 0 is 7 and byte 4096 is 8, so swapped
  // or repeated pages show up.
  std::vector<std::uint8_t> bytes(win_probe::kBlockSize);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = win_probe::BlockByte(i);
  COPYDATASTRUCT block{win_probe::kBlockKind, static_cast<DWORD>(bytes.size()), bytes.data()};
  std::printf("block %ld\n", static_cast<long>(SendMessage(target, WM_COPYDATA, reinterpret_cast<WPARAM>(own),
                                                           reinterpret_cast<LPARAM>(&block))));

  // The test calls back into this process before it answers, so the own window must respond while
  // this call is still waiting.
  std::printf("nested %ld\n",
              static_cast<long>(SendMessage(target, win_probe::kNested, reinterpret_cast<WPARAM>(own), 0)));
  // The number is not fixed in the protocol; both processes have to get the same one from the
  // name.
  const UINT registered = RegisterWindowMessage(win_probe::kRegisteredName);
  std::printf("registered %ld\n", static_cast<long>(SendMessage(target, registered, 0, reinterpret_cast<LPARAM>(own))));
  DestroyWindow(own);
  return 0;
}

// Both windows exist before the announcement, so the test can use them as soon as it arrives.
int Server(LPCSTR class_name, LPCSTR title) {
  const HWND first = MakeWindow("probe first");
  const HWND second = MakeWindow("probe second");
  const HWND test = FindWindow(class_name, title);
  if (!test ||
      !PostMessage(test, win_probe::kAnnounce, reinterpret_cast<WPARAM>(first), reinterpret_cast<LPARAM>(second))) {
    return 1;
  }
  // The loop ends on WM_QUIT or an error; kDie ends the process from inside the procedure instead.
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "register") == 0) {
    for (int i = 2; i < argc; ++i) std::printf("%u\n", RegisterWindowMessage(argv[i]));
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "windows") == 0) {
    const int count = std::atoi(argv[2]);
    // The windows are not destroyed between rounds, so all N are alive together.
    for (int i = 0; i < count; ++i) std::printf("%lu\n", Value(MakeWindow("")));
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "client") == 0) return Client(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "server") == 0) return Server(argv[2], argv[3]);
  std::fprintf(stderr, "usage: win_probe register NAME... | windows N | client CLASS TITLE | server CLASS TITLE\n");
  // Distinct from 1, which the client and server return when they cannot reach the test's window.
  return 2;
}
