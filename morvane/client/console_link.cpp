/*
 * Keeps the link to the console window and copies frames out of its shared memory. Subscribe finds
 * the window and stores its handle, which Start, Stop and Drop then use through Tell. Messages
 * carry no pixels: the stored tab number names the memory that CopyFrameMemory reads.
 */
#include "morvane/client/console_link.h"

#include <cstring>
#include <limits>
#include <memory>

#include "morvane/records/app_settings.h"
#include "platform/win/send.h"
#include "platform/win/shared_memory.h"
#include "platform/win/window.h"

namespace morvane::console {

namespace {

// -1 means that no tab has been named since the link was reset.
int tab = -1;
HWND control_window = nullptr;

// Messages to no console reach nobody.
void Tell(UINT message, HWND client, LPARAM value) {
  if (control_window) SendMessage(control_window, message, reinterpret_cast<WPARAM>(client), value);
}

struct HandleCloser {
  void operator()(void* handle) const { CloseHandle(handle); }
};
struct ViewUnmapper {
  void operator()(const void* view) const { UnmapViewOfFile(view); }
};

}  // namespace

std::string FrameMemoryName(int number) { return "Heli3_" + std::to_string(number); }

int Tab() { return tab; }
void SetTab(int number) { tab = number; }
HWND ControlWindow() { return control_window; }

void ResetLink() {
  tab = -1;
  control_window = nullptr;
}

void RestoreLink(int kept_tab, HWND kept_window) {
  tab = kept_tab;
  control_window = kept_window;
}

std::int32_t Subscribe(HWND client) {
  const HWND console = FindWindow(kWindowClass, kWindowTitle);
  if (!console) return 0;
  control_window = console;
  const LRESULT answer = SendMessage(console, kSubscribe, reinterpret_cast<WPARAM>(client), 0);
  // An answer that is not a positive 32-bit number gives 0, as a missing console does.
  if (answer < 1 || answer > std::numeric_limits<std::int32_t>::max()) return 0;
  return static_cast<std::int32_t>(answer);
}

void Start(HWND client) {
  // Set before the message goes out: SendMessage waits, and a frame announced meanwhile would be
  // turned down if the flag were still false.
  SetHeliVex3CanSendData(true);
  Tell(kStart, client, 1);
}

void Stop(HWND client) {
  SetHeliVex3CanSendData(false);
  Tell(kStop, client, 1);
}

void Drop(HWND client) {
  Stop(client);
  Tell(kDrop, client, tab);
}

bool CopyFrameMemory(int number, std::span<unsigned char, kFrameMemoryBytes> buffer) {
  // Declared before the view, so on each return the view is unmapped first and the mapping closed
  // after it.
  const std::unique_ptr<void, HandleCloser> mapping(
      OpenFileMapping(FILE_MAP_READ, FALSE, FrameMemoryName(number).c_str()));
  if (!mapping) return false;
  // A view of the whole size fails on a smaller memory, so nothing is read past its end.
  const std::unique_ptr<const void, ViewUnmapper> view(
      MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, buffer.size()));
  if (!view) return false;
  std::memcpy(buffer.data(), view.get(), buffer.size());
  return true;
}

}  // namespace morvane::console
