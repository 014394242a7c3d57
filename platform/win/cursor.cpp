/*
 * Keeps the current cursor as one atomic number and the registered pictures in a list guarded by a
 * mutex. Registering adds or replaces an entry under a normalised key; loading searches for that
 * key and turns the entry's index into a handle, which the query calls turn back into the entry.
 * Standard shapes have no entry: their handle is their number. Setting a cursor swaps the number
 * first and then tells the listener, which can fetch the picture by handle.
 */
#include "platform/win/cursor.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/win/kernel/last_error.h"
#include "platform/win/module.h"

namespace {

constexpr std::uintptr_t kStandardIds[] = {32512, 32513, 32514, 32515, 32516, 32642, 32643,
                                           32644, 32645, 32646, 32648, 32649, 32650, 32651};
// Handles of registered cursors: this plus their index.
constexpr std::uintptr_t kFirstRegistered = 0x20000;

// A key that KeyOf accepts has either a number or a name, never both, so number 5 and the name "5"
// do not compare equal.
struct Key {
  HINSTANCE module;
  WORD id = 0;       // non-zero for a number
  std::string name;  // upper-cased, for a name
  bool operator==(const Key&) const = default;
};

struct Entry {
  Key key;
  winlayer::CursorPicture picture;
};

struct Cursors {
  std::mutex mutex;
  std::vector<Entry> entries;  // never shrinks: an index is a handle
  std::function<void()> listener;
};

Cursors& All() {
  static Cursors* cursors = new Cursors;  // lives until exit: handles stay valid
  return *cursors;
}

// The arrow until a program sets another.
std::atomic<std::uintptr_t> current{32512};

HINSTANCE Normalise(HINSTANCE module) { return module ? module : GetModuleHandle(nullptr); }

// A number, "#n" or a name, as the resource calls read it; false for null.
bool KeyOf(HINSTANCE module, LPCSTR name, Key& key) {
  if (!name) return false;
  key.module = Normalise(module);
  const auto value = reinterpret_cast<std::uintptr_t>(name);
  // Values up to 0xFFFF are numbers carried in the pointer, as MAKEINTRESOURCE makes them, and
  // must not be read as text.
  if (value <= 0xFFFF) {
    key.id = static_cast<WORD>(value);
    return key.id != 0;
  }
  if (name[0] == '#' && name[1] != '\0') {
    char* end = nullptr;
    const unsigned long number = std::strtoul(name + 1, &end, 10);
    // "#12202" becomes the number 12202. "#0", "#70000" and "#12a" fail this test and are kept as
    // names, the last one as "#12A".
    if (end && *end == '\0' && number > 0 && number <= 0xFFFF) {
      key.id = static_cast<WORD>(number);
      return true;
    }
  }
  // toupper is undefined for negative values other than EOF, so each char goes through unsigned
  // char first.
  for (const char* c = name; *c; ++c) key.name += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  return !key.name.empty();
}

bool IsStandard(std::uintptr_t value) {
  for (std::uintptr_t id : kStandardIds) {
    if (id == value) return true;
  }
  return false;
}

// The entry of a registered cursor's handle; call under the mutex.
const Entry* EntryOf(HCURSOR cursor) {
  const auto value = reinterpret_cast<std::uintptr_t>(cursor);
  // Null and the standard handles (up to 32651) lie below 0x20000 and stop here; 0x20002 gives
  // index 2. The returned pointer holds only while the mutex is held, since a later registration
  // may move the entries.
  if (value < kFirstRegistered) return nullptr;
  const std::vector<Entry>& entries = All().entries;
  const std::size_t index = value - kFirstRegistered;
  return index < entries.size() ? &entries[index] : nullptr;
}

HCURSOR HandleOf(std::uintptr_t value) { return reinterpret_cast<HCURSOR>(value); }

}  // namespace

namespace winlayer {

CursorPicture DrawnCursor(std::initializer_list<const char*> rows, int hot_x, int hot_y) {
  CursorPicture picture;
  picture.height = static_cast<int>(rows.size());
  for (const char* row : rows) picture.width = std::max(picture.width, static_cast<int>(std::strlen(row)));
  picture.hot_x = hot_x;
  picture.hot_y = hot_y;
  // Every pixel starts transparent and the width is that of the longest row, so a shorter row is
  // simply transparent at its right end.
  picture.pixels.assign(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height), 0);
  std::size_t at = 0;
  for (const char* row : rows) {
    for (int x = 0; row[x] != '\0'; ++x) {
      if (row[x] == 'X') picture.pixels[at + static_cast<std::size_t>(x)] = 0xFF000000u;
      if (row[x] == 'o') picture.pixels[at + static_cast<std::size_t>(x)] = 0xFFFFFFFFu;
    }
    // Steps by the full width, not by the row's own length: with width 16, the third row starts at
    // pixel 32 even when the rows above it are shorter.
    at += static_cast<std::size_t>(picture.width);
  }
  return picture;
}

void RegisterCursor(HINSTANCE module, LPCSTR name, CursorPicture picture) {
  Key key;
  if (!KeyOf(module, name, key)) return;
  std::lock_guard lock(All().mutex);
  for (Entry& entry : All().entries) {
    if (entry.key == key) {
      // Replacing in place keeps the entry's index, and with it the handles already given out. It
      // also keeps keys unique, so LoadCursor can stop at the first match.
      entry.picture = std::move(picture);
      return;
    }
  }
  All().entries.push_back(Entry{std::move(key), std::move(picture)});
}

int CursorResource(HCURSOR cursor) {
  const auto value = reinterpret_cast<std::uintptr_t>(cursor);
  if (IsStandard(value)) return static_cast<int>(value);
  std::lock_guard lock(All().mutex);
  const Entry* entry = EntryOf(cursor);
  return entry ? entry->key.id : 0;
}

std::string CursorResourceName(HCURSOR cursor) {
  std::lock_guard lock(All().mutex);
  const Entry* entry = EntryOf(cursor);
  return entry ? entry->key.name : std::string();
}

bool CursorPictureOf(HCURSOR cursor, CursorPicture& picture) {
  std::lock_guard lock(All().mutex);
  const Entry* entry = EntryOf(cursor);
  if (!entry) return false;
  picture = entry->picture;
  return true;
}

void SetCursorListener(std::function<void()> listener) {
  std::lock_guard lock(All().mutex);
  All().listener = std::move(listener);
}

}  // namespace winlayer

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
  const auto value = reinterpret_cast<std::uintptr_t>(name);
  // With a null instance a standard number wins over a registered cursor of the same number; with
  // an instance given, only registered cursors are searched.
  if (!instance && IsStandard(value)) return HandleOf(value);
  Key key;
  if (KeyOf(instance, name, key)) {
    std::lock_guard lock(All().mutex);
    const std::vector<Entry>& entries = All().entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].key == key) return HandleOf(kFirstRegistered + i);
    }
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  // The exchange reads the old cursor and stores the new one in one step, so two threads setting
  // cursors at once each get back the one they really replaced.
  const HCURSOR before = HandleOf(current.exchange(reinterpret_cast<std::uintptr_t>(cursor)));
  if (before != cursor) {
    std::function<void()> listener;
    {
      // The listener is copied under the lock and called after it is released. The mutex is not
      // recursive, so a listener that calls CursorPictureOf would otherwise block on it.
      std::lock_guard lock(All().mutex);
      listener = All().listener;
    }
    if (listener) listener();
  }
  return before;
}

HCURSOR GetCursor() { return HandleOf(current.load()); }

BOOL DestroyCursor(HCURSOR cursor) {
  const auto value = reinterpret_cast<std::uintptr_t>(cursor);
  if (IsStandard(value)) return TRUE;
  std::lock_guard lock(All().mutex);
  // Nothing is freed, so the index stays taken. Null is neither standard nor registered and gives
  // FALSE.
  return EntryOf(cursor) ? TRUE : FALSE;
}
