/*
 * Keeps a 256-entry colour palette in three forms: list box lines of "index red green blue", a
 * binary record, and a system palette handle made on first need. Loading or setting a palette
 * fills the record and rebuilds the lines from it. Making the handle goes the other way, parsing
 * the lines into the record first, so an edited line reaches the colours only when a new handle is
 * made. The handle is counted by GetAPalette and ReturnPalette and destroyed when the count falls
 * to zero.
 */
#include "components/display/palette/palette_map.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/vcl/streams.h"

namespace components::display {
namespace {

// The low byte of a number truncated toward zero; what no integer has reads 0.
std::uint8_t LowByte(double value) {
  if (!std::isfinite(value)) return 0;
  // Works in double because casting an out-of-range double to an integer is undefined. 300.7 gives
  // 300 and then 44; -1.5 gives -1, which fmod leaves negative, and then 255.
  double r = std::fmod(std::trunc(value), 256.0);
  if (r < 0) r += 256.0;
  return static_cast<std::uint8_t>(r);
}

}  // namespace

TPaletteMap::TPaletteMap(vcl::TComponent* AOwner) : vcl::TListBox(AOwner) { SetVisible(false); }

TPaletteMap::~TPaletteMap() { FreePalette(); }

// Entries that no line names keep their colours, so an empty list leaves the record's entries as
// they were. If two lines name the same index, the later one wins.
void TPaletteMap::FixUpPalette() {
  for (int i = 0; i < Items().Count(); ++i) {
    char buffer[256] = {};
    const std::string& line = Items()[i];
    // Copies at most 255 characters, so the zeroed buffer still ends in the NUL that strtod needs.
    std::memcpy(buffer, line.data(), std::min(line.size(), sizeof buffer - 1));
    double numbers[4] = {};
    const char* at = buffer;
    // Missing numbers read as 0: "12 0 64" sets entry 12 to red 0, green 64, blue 0.
    for (double& n : numbers) {
      char* end = nullptr;
      n = std::strtod(at, &end);
      if (end == at) n = 0;  // nothing read: stay and read 0 for the rest too
      at = end;
    }
    // The record has 256 entries; a line naming another index changes nothing.
    if (!std::isfinite(numbers[0]) || numbers[0] <= -1.0 || numbers[0] >= 256.0) continue;
    // The cast truncates toward zero, so the range let through above, over -1 and under 256, lands
    // on 0 to 255.
    PALETTEENTRY& e = record_.palPalEntry[static_cast<int>(numbers[0])];
    e.peRed = LowByte(numbers[1]);
    e.peGreen = LowByte(numbers[2]);
    e.peBlue = LowByte(numbers[3]);
    e.peFlags = PC_NOCOLLAPSE;
  }
  record_.palVersion = 0x300;
  record_.palNumEntries = 256;
}

// Each call counts as one use, to be given back through ReturnPalette.
HPALETTE TPaletteMap::GetAPalette() {
  if (!palette_) {
    FixUpPalette();
    // LOGPALETTE already contains one entry, hence 255 more for 256.
    std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
    logical->palVersion = record_.palVersion;
    logical->palNumEntries = record_.palNumEntries;
    std::memcpy(logical->palPalEntry, record_.palPalEntry.data(), sizeof record_.palPalEntry);
    palette_ = CreatePalette(logical);
  }
  ++use_count_;
  return palette_;
}

// A handle that is not the current one leaves the count alone.
void TPaletteMap::ReturnPalette(HPALETTE palette) {
  if (palette && palette == palette_) --use_count_;
  if (use_count_ <= 0 && palette_) FreePalette();
}

// Destroys the handle whatever the count, so handles still held by callers end here too.
void TPaletteMap::FreePalette() {
  if (palette_) DeleteObject(palette_);
  palette_ = nullptr;
  use_count_ = 0;
}

// A handle made here counts as a use that is not returned, so later pairs of GetAPalette and
// ReturnPalette do not destroy it.
void TPaletteMap::EnsurePalette() {
  if (!palette_) GetAPalette();
}

LogPal* TPaletteMap::GetLogPalette() {
  EnsurePalette();
  return &record_;
}

// Level 0 is entry 11, the start of the ramp; level 300 is clamped to 244 and gives entry 255.
vcl::TColor TPaletteMap::GetPaletteColor(int level) {
  EnsurePalette();
  // Levels outside the ramp would leave the record; they get the nearest end.
  return MakeColor(kRampEntry + std::clamp(level, -kRampEntry, 255 - kRampEntry));
}

// Counts the ramp's colours, not the record's 256 entries.
int TPaletteMap::GetPaletteEntries() {
  EnsurePalette();
  return kRampLevels;
}

vcl::TColor TPaletteMap::Named(int entry) {
  EnsurePalette();
  return MakeColor(entry);
}

vcl::TColor TPaletteMap::MakeColor(int entry) const {
  const PALETTEENTRY& e = record_.palPalEntry[std::clamp(entry, 0, 255)];
  // Red is the low byte: red 255, green 255, blue 0 gives 255 + 65280 = 65535.
  return e.peRed + 256 * e.peGreen + 65536 * e.peBlue;
}

// Line i describes entry i, which SwitchLine11 relies on when it picks a line by entry number.
void TPaletteMap::RebuildLines() {
  vcl::TStringList& items = Items();
  items.Clear();
  for (int i = 0; i < 256; ++i) {
    const PALETTEENTRY& e = record_.palPalEntry[i];
    items.Add(std::to_string(i) + " " + std::to_string(e.peRed) + " " + std::to_string(e.peGreen) + " " +
              std::to_string(e.peBlue));
  }
}

// The lines are cleared before the file is opened, so on failure the list is empty while the
// record keeps its old colours.
LogPal* TPaletteMap::LoadPalette(const std::string& FileName) {
  Items().Clear();
  std::uint8_t bytes[sizeof(LogPal)];
  long got = 0;
  try {
    vcl::TFileStream file(FileName, vcl::fmOpenRead | vcl::fmShareDenyWrite);
    got = file.Read(bytes, sizeof bytes);
  } catch (const vcl::EStreamError&) {
    return nullptr;
  }
  // A short file replaces only as many leading bytes as were read; the rest of the record stays.
  if (got > 0) std::memcpy(&record_, bytes, static_cast<std::size_t>(got));
  RebuildLines();
  return &record_;
}

// Stream errors end here without a sign to the caller, who must check the file to learn of them.
void TPaletteMap::SavePalette(const std::string& FileName) {
  try {
    vcl::TFileStream file(FileName, vcl::fmCreate);
    file.Write(&record_, sizeof record_);
  } catch (const vcl::EStreamError&) {
  }
}

// Writes the lines as text, not the record, and lets stream errors reach the caller.
void TPaletteMap::SaveToFile(const std::string& FileName) {
  std::string text;
  for (int i = 0; i < Items().Count(); ++i) text += Items()[i] + "\r\n";
  vcl::TFileStream file(FileName, vcl::fmCreate);
  file.WriteBuffer(text.data(), static_cast<long>(text.size()));
}

void TPaletteMap::SetPalette(const LogPal& record) {
  record_ = record;
  RebuildLines();
}

void TPaletteMap::SetDark2DBackground(bool on) {
  if (on == dark_2d_) return;
  if (dark_3d_) SetDark3DBackground(false);
  dark_2d_ = on;
  SwitchLine11(on);
}

void TPaletteMap::SetDark3DBackground(bool on) {
  if (on == dark_3d_) return;
  if (dark_2d_) SetDark2DBackground(false);
  dark_3d_ = on;
  SwitchLine11(on);
}

// Dark: the palette's own line 11 back; light: it saved and light grey put
// in. Without a line 11 (nothing loaded) only the flags change.
void TPaletteMap::SwitchLine11(bool dark) {
  vcl::TStringList& items = Items();
  if (items.Count() <= kRampEntry) return;
  if (dark) {
    items.Put(kRampEntry, saved_line_11_);
  } else {
    // Must come before the Put, which overwrites the only copy in the list.
    saved_line_11_ = items[kRampEntry];
    items.Put(kRampEntry, "11 192 192 192");
  }
}

}  // namespace components::display
