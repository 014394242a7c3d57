/*
 * Two 256-entry tables share one byte format: a process-wide atomic one and a plain one per
 * thread. Device input reaches the first through NoteKeyEvent, key messages reach the second
 * through TakeKeyMessage, and SetKeyDown updates both. IsKeyDown, MouseKeyFlags and
 * GetAsyncKeyState read the shared table, while GetKeyState reads the calling thread's.
 */
#include "platform/win/keyboard_state.h"

#include <array>
#include <atomic>

namespace winlayer {
namespace {

// One byte per key: bit 0x80 down, bit 0x01 toggled.
std::array<std::atomic<unsigned char>, 256>& Keys() {
  static auto* keys = new std::array<std::atomic<unsigned char>, 256>{};  // lives until exit
  return *keys;
}

// The calling thread's state: down and toggle bits as in Keys().
std::array<unsigned char, 256>& ThreadKeys() {
  thread_local std::array<unsigned char, 256> keys{};
  return keys;
}

// Only a change from up to down flips the toggle, so auto-repeat leaves it alone: from 0x00 a
// press gives 0x81, a repeat keeps 0x81, the release gives 0x01 and the next press 0x80.
unsigned char Changed(unsigned char value, bool down) {
  const bool was_down = value & 0x80;
  if (down && !was_down) value ^= 0x01;  // a press flips the toggle
  return static_cast<unsigned char>(down ? (value | 0x80) : (value & ~0x80));
}

}  // namespace

void NoteKeyEvent(UINT virtual_key, bool down) {
  if (virtual_key > 0xFF) return;
  std::atomic<unsigned char>& key = Keys()[virtual_key];
  key.store(Changed(key.load(std::memory_order_relaxed), down), std::memory_order_relaxed);
}

void SetKeyDown(UINT virtual_key, bool down) {
  if (virtual_key > 0xFF) return;
  NoteKeyEvent(virtual_key, down);
  ThreadKeys()[virtual_key] = Changed(ThreadKeys()[virtual_key], down);
}

namespace internal {

void TakeKeyMessage(UINT message, WPARAM virtual_key) {
  if (virtual_key > 0xFF) return;
  // Any other message counts as a release.
  const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  unsigned char& key = ThreadKeys()[virtual_key];
  key = Changed(key, down);
}

}  // namespace internal

bool IsKeyDown(UINT virtual_key) {
  return virtual_key <= 0xFF && (Keys()[virtual_key].load(std::memory_order_relaxed) & 0x80);
}

WPARAM MouseKeyFlags() {
  WPARAM flags = 0;
  if (IsKeyDown(VK_LBUTTON)) flags |= MK_LBUTTON;
  if (IsKeyDown(VK_RBUTTON)) flags |= MK_RBUTTON;
  if (IsKeyDown(VK_MBUTTON)) flags |= MK_MBUTTON;
  if (IsKeyDown(VK_SHIFT)) flags |= MK_SHIFT;
  if (IsKeyDown(VK_CONTROL)) flags |= MK_CONTROL;
  return flags;
}

}  // namespace winlayer

namespace {

// The toggle bit is kept for every key but reported for VK_CAPITAL alone: 0x81 gives 0x8001 for
// Caps Lock and 0x8000 for Shift.
SHORT StateOf(unsigned char value, int virtual_key) {
  return static_cast<SHORT>(((value & 0x80) ? 0x8000 : 0) |
                            ((virtual_key == static_cast<int>(VK_CAPITAL)) ? (value & 0x01) : 0));
}

}  // namespace

SHORT GetKeyState(int virtual_key) {
  if (virtual_key < 0 || virtual_key > 0xFF) return 0;
  return StateOf(winlayer::ThreadKeys()[static_cast<std::size_t>(virtual_key)], virtual_key);
}

SHORT GetAsyncKeyState(int virtual_key) {
  if (virtual_key < 0 || virtual_key > 0xFF) return 0;
  const unsigned char value = winlayer::Keys()[static_cast<std::size_t>(virtual_key)].load(std::memory_order_relaxed);
  // The mask drops the toggle, so even Caps Lock yields just the down bit here.
  return static_cast<SHORT>(StateOf(value, virtual_key) & 0x8000);
}
