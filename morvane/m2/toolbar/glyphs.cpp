/*
 * Turns pictures typed as rows of characters into 8-bit bitmaps and hands them to the resource
 * layer under their button ids. A character's position in kInk is its colour index, so kInk and
 * kColours form one key that both the check and the conversion depend on. The shape and characters
 * of the drawings are proved at compile time, which lets RegisterGlyphs convert them with no
 * checks of its own. The hint texts form a separate table that RegisterGlyphs does not touch: a
 * program passes kToolbarStrings to its string table as a step of its own.
 */
#include "morvane/m2/toolbar/glyphs.h"

#include <cstring>

#include "morvane/m2/toolbar/toolbar.h"
#include "platform/ui/bitmap_resource.h"

namespace morvane::m2_toolbar {
namespace {

// The 16 colours, by the character that stands for each in the pictures.
constexpr char kInk[] = "krgonpt.#RGYBMCW";
// The entries stand in the order of kInk, so a change to one needs the same change in the other.
// RGBQUAD puts blue first, then green, red and a reserved byte: 'n' is at index 4, where {128, 0,
// 0, 0} is navy, and the same numbers read as red first would be dark red.
constexpr RGBQUAD kColours[16] = {
    {0, 0, 0, 0},       {0, 0, 128, 0},   {0, 128, 0, 0},   {0, 128, 128, 0},    // black, dark red, dark green, olive
    {128, 0, 0, 0},     {128, 0, 128, 0}, {128, 128, 0, 0}, {192, 192, 192, 0},  // navy, purple, teal, silver
    {128, 128, 128, 0}, {0, 0, 255, 0},   {0, 255, 0, 0},   {0, 255, 255, 0},    // grey, red, green, yellow
    {255, 0, 0, 0},     {255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 255, 0},  // blue, magenta, cyan, white
};

// Evaluated by the compiler through AllWellFormed. A picture with fewer than 20 rows fails here
// too: its missing rows are null pointers, and reading through one is not allowed in a constant
// expression.
constexpr bool WellFormed(const Glyph& glyph) {
  for (const char* row : glyph.rows) {
    int n = 0;
    for (; row[n] != '\0'; ++n) {
      bool known = false;
      // A range-for over a character array also visits the terminating zero, which is not a
      // colour, so it is left out of the comparison.
      for (char c : kInk) known = known || (c != '\0' && c == row[n]);
      if (!known) return false;
    }
    // Both short and long rows are refused. With 19 characters the conversion would read the
    // terminator at x = 19, which strchr finds at index 16, one past the last colour; with 21 the
    // last pixel would be dropped silently.
    if (n != kGlyphSize) return false;
  }
  return true;
}

// clang-format off
constexpr Glyph kGlyphs[] = {
    {kBeamView, {
        "....................",
        "....................",
        "....................",
        ".......kkkkkkkkkk...",
        "......kCCCCCCCCkk...",
        ".....kCCCCCCCCknk...",
        "....kCCCCCCCCknnk...",
        "...kCCCCCCCCknnnk...",
        "..kkkkkkkkkknnnnk...",
        "..kBBBBBBBBknnnnk...",
        "..kBBBBBBBBknnnnk...",
        "..kBBBBBBBBknnnnk...",
        "..kBBBBBBBBknnnnk...",
        "..kBBBBBBBBknnnk....",
        "..kBBBBBBBBknnk.....",
        "..kBBBBBBBBknk......",
        "..kBBBBBBBBkk.......",
        "..kkkkkkkkkk........",
        "....................",
        "...................."}},
    {kRealTime, {
        "....................",
        ".......kkkkkk.......",
        ".....kkWWWWWWkk.....",
        "....kWWWWkkWWWWk....",
        "...kWWWWWkkWWWWWk...",
        "..kWWWWWWkkWWWWWWk..",
        "..kWWWWWWkkWWWWWWk..",
        ".kWWWWWWWkkWWWWWWWk.",
        ".kWWWWWWWkkWWWWWWWk.",
        ".kkkWWWWWkkWWWWWkkk.",
        ".kkkWWWWWkkRRRRRkkk.",
        ".kWWWWWWWWWRRRRRWWk.",
        ".kWWWWWWWWWWWWWWWWk.",
        "..kWWWWWWWWWWWWWWk..",
        "..kWWWWWWWWWWWWWWk..",
        "...kWWWWWWWWWWWWk...",
        "....kWWWWkkWWWWk....",
        ".....kkWWkkWWkk.....",
        ".......kkkkkk.......",
        "...................."}},
    {kLiveVideo, {
        "....................",
        "....................",
        "....................",
        "....kkkk............",
        "...k####k...........",
        "...k####k...........",
        ".kkkkkkkkkkkkk......",
        ".k###########k...kk.",
        ".k#WW########k..k#k.",
        ".k###########k.k##k.",
        ".k###########kk###k.",
        ".k###########k####k.",
        ".k###########k####k.",
        ".k###########kk###k.",
        ".k###########k.k##k.",
        ".k#RR########k..k#k.",
        ".k#RR########k...kk.",
        ".kkkkkkkkkkkkk......",
        "....................",
        "...................."}},
    {kExclude, {
        "....................",
        ".k..................",
        ".kBB............BB..",
        ".kBBg..........gBB..",
        ".k...g........g.....",
        ".k....BB....BB......",
        ".k....BBg..gBB......",
        ".k.......gg.........",
        ".k....RR.BB.RR......",
        ".k.....RRBBRR.......",
        ".k......RRRR........",
        ".k.......RR.........",
        ".k......RRRR........",
        ".k.....RR..RR.......",
        ".k....RR....RR......",
        ".k..................",
        ".k..................",
        ".k..................",
        ".kkkkkkkkkkkkkkkkkk.",
        "...................."}},
    {kNearLimit, {
        "....................",
        "....................",
        "....................",
        "..kkk..........n....",
        "..kkk........nnn....",
        "..kkk.......nnnn....",
        "..kkk.....nnnnnn....",
        "..kkk...nnnnnnnn....",
        "..kkk..nnnnnnnnn....",
        "..kkknnnnnnnnnnn....",
        "..kkk..nnnnnnnnn....",
        "..kkk...nnnnnnnn....",
        "..kkk.....nnnnnn....",
        "..kkk.......nnnn....",
        "..kkk........nnn....",
        "..kkk..........n....",
        "....................",
        "....................",
        "....................",
        "...................."}},
    {kStepNear, {
        "....................",
        "....................",
        "....................",
        ".............n......",
        "............nn......",
        "..........nnnn......",
        ".........nnnnn......",
        "........nnnnnn......",
        "......nnnnnnnn......",
        ".....nnnnnnnnn......",
        "......nnnnnnnn......",
        "........nnnnnn......",
        ".........nnnnn......",
        "..........nnnn......",
        "............nn......",
        ".............n......",
        "....................",
        "..kkkkkkkkkkkkkkkk..",
        "..k..k..k..k..k..k..",
        "...................."}},
    {kStopMove, {
        "....................",
        "....................",
        "......kkkkkkkk......",
        ".....kRRRRRRRRk.....",
        "....kRRRRRRRRRRk....",
        "...kRRRRRRRRRRRRk...",
        "..kRRRRRRRRRRRRRRk..",
        "..kRRRRRRRRRRRRRRk..",
        "..kRRWWWWWWWWWWRRk..",
        "..kRRWWWWWWWWWWRRk..",
        "..kRRWWWWWWWWWWRRk..",
        "..kRRRRRRRRRRRRRRk..",
        "..kRRRRRRRRRRRRRRk..",
        "..kRRRRRRRRRRRRRRk..",
        "...kRRRRRRRRRRRRk...",
        "....kRRRRRRRRRRk....",
        ".....kRRRRRRRRk.....",
        "......kkkkkkkk......",
        "....................",
        "...................."}},
    {kStepFar, {
        "....................",
        "....................",
        "....................",
        "......n.............",
        "......nn............",
        "......nnnn..........",
        "......nnnnn.........",
        "......nnnnnn........",
        "......nnnnnnnn......",
        "......nnnnnnnnn.....",
        "......nnnnnnnn......",
        "......nnnnnn........",
        "......nnnnn.........",
        "......nnnn..........",
        "......nn............",
        "......n.............",
        "....................",
        "..kkkkkkkkkkkkkkkk..",
        "..k..k..k..k..k..k..",
        "...................."}},
    {kFarLimit, {
        "....................",
        "....................",
        "....................",
        "....n..........kkk..",
        "....nnn........kkk..",
        "....nnnn.......kkk..",
        "....nnnnnn.....kkk..",
        "....nnnnnnnn...kkk..",
        "....nnnnnnnnn..kkk..",
        "....nnnnnnnnnnnkkk..",
        "....nnnnnnnnn..kkk..",
        "....nnnnnnnn...kkk..",
        "....nnnnnn.....kkk..",
        "....nnnn.......kkk..",
        "....nnn........kkk..",
        "....n..........kkk..",
        "....................",
        "....................",
        "....................",
        "...................."}},
    {kPrint, {
        "....................",
        ".....kkkkkkkkkk.....",
        ".....kWWWWWWWWk.....",
        ".....kWkkkkkkWk.....",
        ".....kWWWWWWWWk.....",
        ".....kWkkkkkWWk.....",
        "...kkkkkkkkkkkkkk...",
        "..k##############k..",
        "..k##############k..",
        "..k###########GG#k..",
        "..k##############k..",
        "..kkkkkkkkkkkkkkkk..",
        "..k#kWWWWWWWWWWk#k..",
        "..kkkWkkkkkkkkWkkk..",
        "....kWWWWWWWWWWk....",
        "....kWkkkkkkkWWk....",
        "....kWWWWWWWWWWk....",
        "....kkkkkkkkkkkk....",
        "....................",
        "...................."}},
    {kSaveConfig, {
        "....................",
        "..kkkkkkkkkkkkkkk...",
        "..knnk#######knnnk..",
        "..knnk####kk#knnnk..",
        "..knnk####kk#knnnk..",
        "..knnk####kk#knnnk..",
        "..knnk#######knnnk..",
        "..knnkkkkkkkkknnnk..",
        "..knnnnnnnnnnnnnnk..",
        "..knnnnnnnnnnnnnnk..",
        "..knnWWWWWWWWWWnnk..",
        "..knnWkkkkkkkkWnnk..",
        "..knnWWWWWWWWWWnnk..",
        "..knnWkkkkkkkkWnnk..",
        "..knnWWWWWWWWWWnnk..",
        "..knnWWWWWWWWWWnnk..",
        "..kkkkkkkkkkkkkkkk..",
        "....................",
        "....................",
        "...................."}},
};

// Independent of kGlyphs in order and extent: fields such as kZLocation have a text but no
// picture, so entries are matched by id, not by position. \xB2 is the superscript two in the
// Windows Latin code page; a hex escape runs on over any hex digits after it, so a letter from A
// to F or a digit must not follow it directly.
constexpr winlayer::StringResource kStrings[] = {
    {kBeamView, "3D/2D Beam Display Toggle\n2D <=> 3D"},
    {kZLocation, "Z Location\nZ Location"},
    {kNearLimit, "Near Limit\nNear Limit"},
    {kStepNear, "Step Near\nStep Near"},
    {kStopMove, "Stop Table Move\nStop Table Move"},
    {kStepFar, "Step Far\nStep Far"},
    {kFarLimit, "Far Limit (Z Cal)\nFar Limit (Z Cal)"},
    {kNDValue, "ND Value\nND Value"},
    {kNDSpin, "ND Value\nND Value"},
    {kWheelA, "ND Wheel A\nND WheelA"},
    {kWheelB, "ND Wheel B\nND WheelB"},
    {kRealTime, "Real Time\nReal Time"},
    {kLiveVideo, "Live Video\nLive Video"},
    {kExclude, "Exclude from M\xB2\nExclude from M\xB2"},
    {kPrint, "Pop up Print dialog box\nPrint"},
    {kLaserModel, "Laser Model\nLaser Model"},
    {kSerialNumber, "Serial Number\nSerial Number"},
    {kComment, "Comment\nComment"},
};
// clang-format on

constexpr bool AllWellFormed() {
  // Covers the drawings but not the ids, which have to be kept distinct by hand when an entry is
  // added.
  for (const Glyph& glyph : kGlyphs) {
    if (!WellFormed(glyph)) return false;
  }
  return true;
}
// A misdrawn row stops the build here, before RegisterGlyphs could turn it into a wrong index. The
// assertion has to stay for as long as the conversion goes unchecked.
static_assert(AllWellFormed(), "every picture is 20 rows of 20 known colours");

}  // namespace

// The extern declaration in the header gives this constant external linkage; without it a const at
// namespace scope would be visible in this source alone. The span only points at kStrings, which
// lives as long as the program.
const std::span<const winlayer::StringResource> kToolbarStrings = kStrings;

// A view of the static table, not a copy, so it stays valid after the call and its size follows
// the table when a picture is added.
std::span<const Glyph> Glyphs() { return kGlyphs; }

// Fills a picture's 400 bytes completely before registering it. The buffer is static because the
// template receives a pointer into it, which must not refer to a local that ends with this call. A
// repeated call writes the same indices and registers the same ids again.
void RegisterGlyphs(HINSTANCE module) {
  // The pixels as colour indices, made once and kept as long as the module.
  static BYTE pixels[std::size(kGlyphs)][kGlyphSize * kGlyphSize];
  for (std::size_t g = 0; g < std::size(kGlyphs); ++g) {
    for (int y = 0; y < kGlyphSize; ++y) {
      for (int x = 0; x < kGlyphSize; ++x) {
        // The distance from the start of kInk to the character found is the colour index, and rows
        // are stored from the top down. In the first picture, row 4 has 'C' at x = 7, so byte 4 *
        // 20 + 7 = 87 becomes 14, cyan. A character absent from kInk would make strchr return null
        // and the subtraction meaningless; the assertion above excludes that.
        pixels[g][y * kGlyphSize + x] =
            static_cast<BYTE>(std::strchr(kInk, kGlyphs[g].rows[static_cast<std::size_t>(y)][x]) - kInk);
      }
    }
    // Eight bits per pixel, although 16 colours would fit in four, so each index keeps a whole
    // byte and needs no packing. The cast means an id has to fit in 16 bits.
    ui::RegisterBitmap(module, static_cast<WORD>(kGlyphs[g].id),
                       ui::BitmapTemplate{kGlyphSize, kGlyphSize, 8, kColours, pixels[g]});
  }
}

}  // namespace morvane::m2_toolbar
