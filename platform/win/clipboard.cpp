/*
 * Keeps one process-wide table from format number to memory handle, with a single mutex over all
 * of it. A thread claims the table with OpenClipboard, works on the blocks and gives it up with
 * CloseClipboard. Emptying, storing and fetching first check that the calling thread is the
 * opener; asking for the owner or for a format's presence needs no opening.
 */
#include "platform/win/clipboard.h"

#include <map>
#include <mutex>

#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/thread.h"

namespace {

struct Clipboard {
  std::mutex mutex;
  bool open = false;
  DWORD opener_thread = 0;  // the clipboard is opened per thread, with or without a window
  HWND opener = nullptr;
  HWND owner = nullptr;
  std::map<UINT, HANDLE> blocks;
};

Clipboard& TheClipboard() {
  static auto* clipboard = new Clipboard;  // lives until exit
  return *clipboard;
}

// With the mutex held.
bool OpenedByCallerLocked(const Clipboard& c) { return c.open && c.opener_thread == GetCurrentThreadId(); }

// The map holds plain handles that release nothing themselves, so each block is freed before the
// clear. Call with the mutex held.
void FreeBlocksLocked(Clipboard& c) {
  for (const auto& [format, block] : c.blocks) GlobalFree(block);
  c.blocks.clear();
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
  Clipboard& c = TheClipboard();
  std::lock_guard lock(c.mutex);
  // The same thread may open again with the same window. No count is kept, so one CloseClipboard
  // ends it however often it was opened.
  if (c.open && !(c.opener_thread == GetCurrentThreadId() && c.opener == owner)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  c.open = true;
  c.opener_thread = GetCurrentThreadId();
  c.opener = owner;
  return TRUE;
}

BOOL CloseClipboard() {
  Clipboard& c = TheClipboard();
  std::lock_guard lock(c.mutex);
  if (!OpenedByCallerLocked(c)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  c.open = false;
  c.opener = nullptr;
  return TRUE;
}

BOOL EmptyClipboard() {
  Clipboard& c = TheClipboard();
  std::lock_guard lock(c.mutex);
  if (!OpenedByCallerLocked(c)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  FreeBlocksLocked(c);
  // Only this line changes the owner, so it outlasts CloseClipboard; a null opener leaves no
  // owner.
  c.owner = c.opener;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE memory) {
  Clipboard& c = TheClipboard();
  std::lock_guard lock(c.mutex);
  if (!OpenedByCallerLocked(c)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  HANDLE& slot = c.blocks[format];
  // A new format starts with a null slot. Storing the handle already there must not free it, or
  // the table would keep a dead block.
  if (slot && slot != memory) GlobalFree(slot);
  slot = memory;
  return memory;
}

HANDLE GetClipboardData(UINT format) {
  Clipboard& c = TheClipboard();
  std::lock_guard lock(c.mutex);
  if (!OpenedByCallerLocked(c)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  auto it = c.blocks.find(format);
  return it == c.blocks.end() ? nullptr : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  Clipboard& c = TheClipboard();
  std::lock_guard lock(c.mutex);
  auto it = c.blocks.find(format);
  // A format stored with null memory has an entry but counts as unavailable.
  return it != c.blocks.end() && it->second ? TRUE : FALSE;
}

HWND GetClipboardOwner() {
  Clipboard& c = TheClipboard();
  std::lock_guard lock(c.mutex);
  return c.owner;
}
