/*
 * Holds the pointer position in one atomic word, which GetCursorPos reads without a lock. Moves by
 * the user and by SetCursorPos are both stored through NotePointerPosition, but only SetCursorPos
 * goes on to call the warp listener. A presenter that reports a real move is therefore not asked
 * to make it again.
 */
#include "platform/win/cursor_position.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace winlayer {
namespace {

// Both coordinates in one word, so a reader never sees half a move.
std::atomic<std::uint64_t> pointer{0};

// Going through 32 unsigned bits keeps a negative y from spreading its sign over x: (5, -1) packs
// to 0x00000005FFFFFFFF.
std::uint64_t Pack(POINT p) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x)) << 32) | static_cast<std::uint32_t>(p.y);
}

POINT Unpack(std::uint64_t v) {
  return POINT{static_cast<LONG>(static_cast<std::int32_t>(v >> 32)),
               static_cast<LONG>(static_cast<std::int32_t>(v & 0xFFFFFFFFu))};
}

struct WarpListener {
  std::mutex mutex;
  std::function<void(POINT)> listener;
};

WarpListener& Warp() {
  static WarpListener* warp = new WarpListener;  // lives until exit
  return *warp;
}

}  // namespace

void NotePointerPosition(POINT point) { pointer.store(Pack(point), std::memory_order_release); }

void SetPointerWarpListener(std::function<void(POINT)> listener) {
  std::lock_guard lock(Warp().mutex);
  Warp().listener = std::move(listener);
}

}  // namespace winlayer

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  *point = winlayer::Unpack(winlayer::pointer.load(std::memory_order_acquire));
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  const POINT point{x, y};
  // Stored before the listener runs, so a listener that calls GetCursorPos reads the new position.
  winlayer::NotePointerPosition(point);
  std::function<void(POINT)> listener;
  {
    std::lock_guard lock(winlayer::Warp().mutex);
    listener = winlayer::Warp().listener;
  }
  if (listener) listener(point);
  return TRUE;
}
