// The display's system palette and its 20 static colours.
#include <algorithm>
#include <functional>
#include <mutex>

#include "platform/gdi/internal/dc.h"
#include "platform/gdi/internal/system_palette.h"
#include "platform/win/kernel/last_error.h"

namespace gdi::internal {
namespace {

constexpr std::array<PALETTEENTRY, 20> kStatics = {{
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
}};

struct SystemPaletteState {
  std::mutex mutex;
  std::array<PALETTEENTRY, 256> entries{};
  std::function<void(HDC)> listener;
};

// Puts the first ten static colours at 0 to 9 and the last ten at 246 to 255. The 236 entries
// between them, 10 to 245, stay black until a palette is realised into them.
std::array<PALETTEENTRY, 256> StaticsOnly() {
  std::array<PALETTEENTRY, 256> entries{};
  std::copy(kStatics.begin(), kStatics.begin() + 10, entries.begin());
  std::copy(kStatics.begin() + 10, kStatics.end(), entries.begin() + 246);
  return entries;
}

SystemPaletteState& State() {
  // Built on first use with the static colours already in place, so a read before any realisation
  // still sees them.
  static SystemPaletteState* state = [] {
    auto* s = new SystemPaletteState;  // lives until exit
    s->entries = StaticsOnly();
    return s;
  }();
  return *state;
}

bool SameColour(const PALETTEENTRY& a, const PALETTEENTRY& b) {
  return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
}

}  // namespace

const std::array<PALETTEENTRY, 20>& StaticColours() { return kStatics; }

std::array<PALETTEENTRY, 256> SystemPalette() {
  SystemPaletteState& s = State();
  std::lock_guard lock(s.mutex);
  return s.entries;
}

// Rebuilds the whole table from the static colours, then gives each logical entry that does not
// collapse the next free slot from 10 upwards. Nothing of the previously realised palette
// survives. Returns whether any visible colour changed.
bool RealizeIntoSystemPalette(const std::vector<PALETTEENTRY>& logical) {
  std::array<PALETTEENTRY, 256> next = StaticsOnly();
  std::size_t free_slot = 10;
  for (const PALETTEENTRY& e : logical) {
    // Slot 245 is the last free one; further logical entries are dropped so that the upper static
    // colours stay intact.
    if (free_slot > 245) break;
    // An entry equal to a static colour needs no slot of its own: {255, 0, 0} with flags 0 is
    // skipped because static 13 already shows it. With PC_NOCOLLAPSE it takes a slot all the same.
    const bool collapses =
        (e.peFlags & PC_NOCOLLAPSE) == 0 &&
        std::any_of(kStatics.begin(), kStatics.end(), [&](const PALETTEENTRY& s) { return SameColour(s, e); });
    if (collapses) continue;
    next[free_slot++] = PALETTEENTRY{e.peRed, e.peGreen, e.peBlue, 0};
  }
  SystemPaletteState& s = State();
  std::lock_guard lock(s.mutex);
  const bool changed = !std::equal(next.begin(), next.end(), s.entries.begin(),
                                   [](const auto& a, const auto& b) { return SameColour(a, b); });
  // Stored even when the colours are equal; comparison and store share one lock, so no other
  // thread can alter the table between them.
  s.entries = next;
  return changed;
}

void NotifySystemPaletteChanged(HDC dc) {
  std::function<void(HDC)> listener;
  {
    SystemPaletteState& s = State();
    std::lock_guard lock(s.mutex);
    // The listener is copied under the lock and called after it is released, because a listener
    // that reads the system palette takes the same mutex and would otherwise deadlock.
    listener = s.listener;
  }
  if (listener) listener(dc);
}

}  // namespace gdi::internal

UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries) {
  if (!gdi::internal::FindDc(dc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // Rejecting start >= 256 also keeps the unsigned 256 - start below from wrapping round.
  if (!gdi::GetScreenSettings().palette_device || start >= 256) return 0;
  if (entries == nullptr) return 256;
  const auto palette = gdi::internal::SystemPalette();
  const UINT n = std::min<UINT>(count, 256 - start);
  std::copy_n(palette.begin() + start, n, entries);
  return n;
}

namespace gdi {

void SetSystemPaletteListener(std::function<void(HDC)> listener) {
  auto& s = internal::State();
  std::lock_guard lock(s.mutex);
  s.listener = std::move(listener);
}

// Puts back the static colours only; the listener stays installed and is not called.
void ResetSystemPalette() {
  auto& s = internal::State();
  std::lock_guard lock(s.mutex);
  s.entries = internal::StaticsOnly();
}

}  // namespace gdi
