// TPaletteMap: the one 256-colour palette of the display library, held as a
// record (the content of palette files, 1,032 bytes) and as 256 editable text
// lines "index red green blue", with names for the fixed entries and one
// shared palette object counted by its users.
//
//   TPaletteMap map(owner);
//   map.LoadPalette(folder + "Color 2D.pal");   // null when it cannot be read
//   HPALETTE palette = map.GetAPalette();        // text lines applied, one use
//   ...
//   map.ReturnPalette(palette);                  // the last user deletes it
//
// Loading and the dark-background switches change record and lines, never the
// palette object: free it before and get it again after to see the change.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/gdi/palette.h"
#include "platform/vcl/graphics.h"
#include "platform/vcl/lists.h"

namespace components::display {

// The palette record as palette files hold it.
struct LogPal {
  std::uint16_t palVersion = 0;
  std::uint16_t palNumEntries = 0;
  std::array<PALETTEENTRY, 256> palPalEntry{};
  std::uint32_t Reserved = 0;
};
static_assert(sizeof(LogPal) == 1032);
static_assert(offsetof(LogPal, palPalEntry) == 4 && offsetof(LogPal, Reserved) == 1028);

// Fixed entries.
inline constexpr int kBelowScaleEntry = 10;
inline constexpr int kRampEntry = 11;  // level i at 11 + i
inline constexpr int kRampLevels = 128;
inline constexpr int kSaturationEntry = 139;
inline constexpr int kAboveScaleEntry = 140;
inline constexpr int kBackground2DEntry = 141;
inline constexpr int kTextColor2DEntry = 142;
inline constexpr int kAperture2DEntry = 143;
inline constexpr int kBackground3DEntry = 144;
inline constexpr int kTextColor3DEntry = 145;
inline constexpr int kFill3DEntry = 146;
inline constexpr int kSpecial2DEntry = 147;
inline constexpr int kGridEntry = 155;
inline constexpr int kGridTextEntry = 156;
inline constexpr int kXSymbolEntry = 157;
inline constexpr int kXCurveEntry = 158;
inline constexpr int kYSymbolEntry = 159;
inline constexpr int kYCurveEntry = 160;
inline constexpr int kXCurrentEntry = 161;
inline constexpr int kYCurrentEntry = 162;
inline constexpr int kXExcludeEntry = 163;
inline constexpr int kYExcludeEntry = 164;

class TPaletteMap : public vcl::TListBox {
 public:
  explicit TPaletteMap(vcl::TComponent* AOwner);
  ~TPaletteMap() override;
  std::string ClassName() const override { return "TPaletteMap"; }

  // Applies the text lines to the record.
  void FixUpPalette();
  // The palette object, made from the lines on first use; counts a use.
  HPALETTE GetAPalette();
  // One user less when `palette` is the map's own; the object goes when
  // none is left.
  void ReturnPalette(HPALETTE palette);
  // Deletes the object whatever the number of users.
  void FreePalette();
  LogPal* GetLogPalette();
  vcl::TColor GetPaletteColor(int level);
  int GetPaletteEntries();
  int Entries() const { return kRampLevels; }
  HPALETTE hPalette() { return GetAPalette(); }
  // The colour of an entry of the record, as it stands.
  vcl::TColor MakeColor(int entry) const;

  // Null when the file cannot be read; a shorter file overwrites only what it holds.
  LogPal* LoadPalette(const std::string& FileName);
  // A file that cannot be made is skipped.
  void SavePalette(const std::string& FileName);
  // The text lines, CR LF after each.
  void SaveToFile(const std::string& FileName);
  void SetPalette(const LogPal& record);

  void SetDark2DBackground(bool on);
  void SetDark3DBackground(bool on);
  bool Dark2DBackground() const { return dark_2d_; }
  bool Dark3DBackground() const { return dark_3d_; }

  vcl::TColor BelowScale() { return Named(kBelowScaleEntry); }
  vcl::TColor Saturation() { return Named(kSaturationEntry); }
  vcl::TColor AboveScale() { return Named(kAboveScaleEntry); }
  vcl::TColor Background2D() { return Named(kBackground2DEntry); }
  vcl::TColor TextColor2D() { return Named(kTextColor2DEntry); }
  vcl::TColor Aperture2D() { return Named(kAperture2DEntry); }
  vcl::TColor Background3D() { return Named(kBackground3DEntry); }
  vcl::TColor TextColor3D() { return Named(kTextColor3DEntry); }
  vcl::TColor Fill3D() { return Named(kFill3DEntry); }
  vcl::TColor Special2D() { return Named(kSpecial2DEntry); }
  vcl::TColor GridColor() { return Named(kGridEntry); }
  vcl::TColor GridTextColor() { return Named(kGridTextEntry); }
  vcl::TColor XSymbolColor() { return Named(kXSymbolEntry); }
  vcl::TColor XCurveColor() { return Named(kXCurveEntry); }
  vcl::TColor YSymbolColor() { return Named(kYSymbolEntry); }
  vcl::TColor YCurveColor() { return Named(kYCurveEntry); }
  vcl::TColor XCurrentColor() { return Named(kXCurrentEntry); }
  vcl::TColor YCurrentColor() { return Named(kYCurrentEntry); }
  vcl::TColor XExcludeColor() { return Named(kXExcludeEntry); }
  vcl::TColor YExcludeColor() { return Named(kYExcludeEntry); }

  int UseCount() const { return use_count_; }
  bool HasPaletteObject() const { return palette_ != nullptr; }

 private:
  vcl::TColor Named(int entry);
  void EnsurePalette();
  void RebuildLines();
  void SwitchLine11(bool dark);

  LogPal record_;
  std::string saved_line_11_;
  int use_count_ = 0;
  HPALETTE palette_ = nullptr;
  bool dark_2d_ = false;
  bool dark_3d_ = false;
};

}  // namespace components::display
