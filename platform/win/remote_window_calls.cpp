// Window calls on the windows of other processes: the caller's side sends the
// call's number over the transport, the window's side runs it on the
// window's thread (remote_windows.h).
#include <cstdint>

#include "platform/win/activation.h"
#include "platform/win/internal/remote_windows.h"
#include "platform/win/window_position.h"
#include "platform/win/window.h"
#include "platform/win/window_state.h"

namespace winlayer::internal {

// Relies on the call numbers being contiguous, with kCallShowWindow first and kCallGetText last; a
// new call must lie between them.
bool IsWindowCall(UINT message) { return message >= kCallShowWindow && message <= kCallGetText; }

// Each result has to fit one LRESULT, since nothing else travels back; handles and text are packed
// into it.
LRESULT RunWindowCall(HWND hwnd, UINT message, WPARAM wParam) {
  if (!IsLocalWindow(hwnd)) return 0;  // gone meanwhile: never travels back out
  switch (message) {
    case kCallShowWindow:
      return ShowWindow(hwnd, static_cast<int>(wParam));
    case kCallIsIconic:
      return IsIconic(hwnd);
    case kCallSetForeground:
      return SetForegroundWindow(hwnd);
    case kCallBringToTop:
      return BringWindowToTop(hwnd);
    case kCallLastActivePopup:
      return static_cast<LRESULT>(reinterpret_cast<std::uintptr_t>(GetLastActivePopup(hwnd)));
    case kCallIsVisible:
      return IsWindowVisible(hwnd);
    case kCallGetText: {
      char text[1024];
      const int length = InternalGetWindowText(hwnd, text, sizeof text);
      std::uint64_t packed = 0;
      std::uint64_t count = 0;
      // One reply carries up to 7 bytes from offset wParam, lowest byte first, with their count in
      // the top byte. "Hi" at offset 0 gives 0x0200000000006948. The cast to unsigned char stops a
      // byte above 0x7F from spreading sign bits over the others.
      for (std::size_t at = wParam; at < static_cast<std::size_t>(length) && count < 7; ++at, ++count) {
        packed |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[at])) << (8 * count);
      }
      return static_cast<LRESULT>(packed | count << 56);
    }
    default:
      return 0;
  }
}

// Empty when there is no transport or it gives no answer, which keeps a failed call apart from a
// result of 0.
std::optional<LRESULT> CallRemoteWindow(HWND hwnd, UINT message, WPARAM wParam) {
  RemoteWindows* remote = Remote();
  if (!remote) return std::nullopt;
  return remote->Send(hwnd, message, wParam, 0);
}

}  // namespace winlayer::internal

namespace winlayer::internal {

// Fetches the text piece by piece, using the length so far as the next offset. Ten characters
// arrive as 7, then 3, then a count of 0 that ends the loop. With max_count 5, four bytes of the
// first piece are kept and the NUL follows. If a call fails midway, the text so far is returned.
int RemoteWindowText(HWND hwnd, LPSTR text, int max_count) {
  int length = 0;
  while (length < max_count - 1) {
    const std::optional<LRESULT> part = CallRemoteWindow(hwnd, kCallGetText, static_cast<WPARAM>(length));
    if (!part) break;
    const auto packed = static_cast<std::uint64_t>(*part);
    const int count = static_cast<int>(packed >> 56);
    if (count == 0) break;
    for (int i = 0; i < count && length < max_count - 1; ++i) text[length++] = static_cast<char>(packed >> (8 * i));
  }
  text[length] = '\0';
  return length;
}

}  // namespace winlayer::internal
