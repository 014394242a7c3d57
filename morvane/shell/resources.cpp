/*
 * Gathers the program's menus, texts, splash picture and cursor and registers them in one pass.
 * The menus and texts are constant tables, while the splash is painted at run time into a
 * temporary bitmap and copied out as 8-bit pixels. The public routine joins the string tables
 * first, then registers the menus and the pictures. The joined texts and the splash pixels live in
 * static storage, so they stay valid after it returns.
 */
#include "morvane/shell/resources.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "morvane/driver/board_names.h"
#include "morvane/records/commands.h"
#include "morvane/records/messages.h"
#include "morvane/shell/application.h"
#include "morvane/shell/icons.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/text.h"
#include "platform/owl/frame_window.h"
#include "platform/owl/mdi_client.h"
#include "platform/ui/bitmap_resource.h"
#include "platform/ui/menu.h"
#include "platform/win/cursor.h"

namespace morvane::shell {
namespace {

// clang-format off
constexpr ui::MenuItemTemplate kMainMenuItems[] = {
    {MF_POPUP, 0, "&File"},
      {MF_STRING, morvane::CM_FILEOPEN, "&Load..."},
      {MF_STRING, morvane::CM_FILESAVEAS, "Save &As..."},
      {MF_STRING, morvane::CM_FILEEXPORTIMAGE, "Export I&mage..."},
      {MF_STRING, morvane::CM_FILESAVEFROG, "Save &FROG..."},
      {MF_SEPARATOR, 0, nullptr},
      {MF_STRING, morvane::CM_FILESAVECONFIG, "&Save Config..."},
      {MF_STRING, morvane::CM_FILERESTORECONFIG, "Rest&ore Config..."},
      {MF_STRING, morvane::CM_FILESAVECONFIGONEXIT, "Save Config on E&xit"},
      {MF_SEPARATOR, 0, nullptr},
      {MF_STRING, morvane::CM_FILELOGGING, "Loggi&ng..."},
      {MF_SEPARATOR, 0, nullptr},
      {MF_STRING, morvane::CM_FILEPRINTDLG, "&Print..."},
      {MF_STRING, morvane::CM_FILEPRINTERSETUP, "P&rint Setup..."},
      {MF_SEPARATOR, 0, nullptr},
      {MF_STRING | MF_END, morvane::CM_EXIT, "E&xit"},
    {MF_POPUP, 0, "&Options"},
      {MF_STRING, morvane::CM_OPTIONSCAMERA, "&Camera..."},
      {MF_STRING, morvane::CM_OPTIONSCAPTURE, "Capt&ure..."},
      {MF_STRING, morvane::CM_OPTIONSM2, "&M2 Setup..."},
      {MF_SEPARATOR, 0, nullptr},
      {MF_STRING | MF_END, morvane::CM_OPTIONSPASSWORD, "&Password..."},
    {MF_POPUP, 0, "&Capture"},
      {MF_STRING, morvane::CM_FILESETREFERENCE, "Set &Reference Frame"},
      {MF_STRING, morvane::CM_FILEGENERATEGAIN, "&Generate Gain Frame"},
      {MF_SEPARATOR, 0, nullptr},
      {MF_STRING, morvane::CM_FILELOADGAIN, "&Load Gain..."},
      {MF_STRING | MF_END, morvane::CM_FILESAVEGAINAS, "&Save Gain As..."},
    {MF_POPUP, 0, "&M\xB2"},
      {MF_STRING | MF_END, morvane::CM_INITMOTORS, "&Initialize Motors"},
    {MF_STRING, morvane::CM_RUNSTOP, "S&tart!"},
    {MF_POPUP, 0, "&Window"},
      {MF_STRING, CM_CASCADECHILDREN, "&Cascade"},
      {MF_STRING, CM_TILECHILDREN, "&Tile"},
      {MF_STRING | MF_END, CM_ARRANGEICONS, "Arrange &Icons"},
    {MF_POPUP | MF_END, 0, "&Help"},
      {MF_STRING, CM_HELPCONTENTS, "&Contents"},
      {MF_STRING, CM_HELPSEARCH, "&Search for Help On..."},
      {MF_STRING, CM_HELPUSING, "&How to Use Help"},
      {MF_STRING, CM_HELPMANUAL, "Operator's &Manual"},
      {MF_STRING, CM_CONTEXTHELP, "What's &This?"},
      {MF_SEPARATOR, 0, nullptr},
      {MF_STRING | MF_END, CM_HELPABOUT, "&About..."},
};

// The factory pop-up itself: its items at the top level.
constexpr ui::MenuItemTemplate kFactoryMenuItems[] = {
    {MF_STRING, morvane::CM_FACTORYINTGAIN, "&Integer Gain Display"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, morvane::CM_FACTORYVXDERROR, "&VxD Error Codes"},
    {MF_STRING, morvane::CM_FACTORYSAVECONFIG, "&Save Config Button"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, morvane::CM_AUTOCALIBRATE, "&Baselyne"},
    {MF_STRING, morvane::CM_FACTORYBASELINEOFF, "Baselyne &Off"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, morvane::CM_FACTORYCHOPNEGATIVE, "&Chop Negative Pixel"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, morvane::CM_FACTORYIGNOREAVERAGE, "Ignore &Results Average"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, morvane::CM_FACTORYTEST, "&Test"},
};

// A command's text holds the status hint and the tooltip, split by a newline; the Start/Stop
// captions and the failure message are a single part. The escape \xB2 takes in every hex digit
// that follows it, so the next character must not be one: in the M\xB2 Setup text the space ends
// it.
constexpr winlayer::StringResource kShellStringTable[] = {
    {morvane::CM_FILEOPEN, "Loads frames from a data file\nLoad"},
    {morvane::CM_FILESAVEAS, "Saves frames to a data file\nSave"},
    {morvane::CM_FILESAVEFROG, "Pop up FROG dialog box\nFROG"},
    {morvane::CM_FILEEXPORTIMAGE, "Exports frames as images or text\nExport"},
    {morvane::CM_FILESAVECONFIG, "Saves the current settings to a configuration file\nSave Config"},
    {morvane::CM_FILERESTORECONFIG, "Restores the settings of a configuration file\nRestore Config"},
    {morvane::CM_FILESAVECONFIGONEXIT, "Check to save your current settings when quitting ZEV-PC\nSave on Exit"},
    {morvane::CM_FILESETREFERENCE, "Create new reference frame based on Capture dialog box setting\nReference"},
    {morvane::CM_FILELOGGING, "Sets up the logging of results\nLogging"},
    {morvane::CM_FILEGENERATEGAIN, "Generates a gain frame\nGain Frame"},
    {morvane::CM_FILELOADGAIN, "Loads Gain frame from a disk file\nLoad Gain"},
    {morvane::CM_FILESAVEGAINAS, "Saves Gain frame to disk\nSave Gain"},
    {morvane::CM_FILEPRINT, "Pop up Print dialog box\nPrint"},
    {morvane::CM_FILEPRINTERSETUP, "Chooses the printer\nPrint Setup"},
    {morvane::CM_FILEPRINTDLG, "Prints frames, results and the M\xB2 plot\nPrint"},
    {morvane::CM_OPTIONSAPERTURE, "Pop up Aperture dialog box\nAperture"},
    {morvane::CM_OPTIONSCAMERA, "Camera settings\nCamera"},
    {morvane::CM_OPTIONSCAPTURE, "Capture settings\nCapture"},
    {morvane::CM_OPTIONSCOMPUTATIONS, "Pop up Computations dialog box\nComputations"},
    {morvane::CM_OPTIONSDISPLAY, "Pop up Display dialog box\nDisplay"},
    {morvane::CM_OPTIONSM2, "M\xB2 measurement settings\nM\xB2 Setup"},
    {morvane::CM_OPTIONSPASSWORD, "Locks or unlocks the settings\nPassword"},
    {morvane::CM_RUNSTOP, "Starts or stops capturing frames\nStart/Stop"},
    {morvane::kStartText, "S&tart!"},
    {morvane::kStopText, "S&top!"},
    {morvane::CM_INITMOTORS, "Initializes the table and filter-wheel motors\nMotors"},
    {morvane::CM_EXIT, "Quits the program\nExit"},
    {CM_HELPCONTENTS, "Shows the contents of the help\nHelp"},
    {CM_HELPSEARCH, "Searches the help for a topic\nSearch"},
    {CM_HELPUSING, "How to use the help\nHelp on Help"},
    {CM_HELPMANUAL, "Opens the operator's manual\nManual"},
    {CM_CONTEXTHELP, "Click on a window for its help\nWhat's This?"},
    {CM_HELPABOUT, "Program version and serial number\nAbout"},
    // A file command ended by a failure of the operation itself.
    {morvane::kFileFailedText, "The file operation failed."},
};
// clang-format on

// The splash picture: a beam spot on a dark field with the program's name.
void RegisterSplash() {
  constexpr int kWidth = 800, kHeight = 200;
  // The pixels are handed over at the end as a raw pointer; static storage keeps that memory in
  // place after the return.
  static std::vector<RGBQUAD> colours(256);
  static std::vector<BYTE> pixels(static_cast<std::size_t>(kWidth) * kHeight);
  // 0..199: dark blue through cyan and yellow to white; 255: white text.
  for (int i = 0; i < 200; ++i) {
    // t runs from 0 to 1 and each channel ramps over its own part of it, clamped at both ends.
    // RGBQUAD lists blue, green, red: entry 0 gives 160, 20, 10 and entry 199 gives 40, 255, 255.
    // The sums stay within a byte, as 20 + 235 and 10 + 245 both make 255.
    const double t = i / 199.0;
    colours[i] = RGBQUAD{static_cast<BYTE>(std::lround(40 + 120 * std::clamp(1.2 - 1.6 * t, 0.0, 1.0))),
                         static_cast<BYTE>(std::lround(20 + 235 * std::clamp(1.8 * t - 0.3, 0.0, 1.0))),
                         static_cast<BYTE>(std::lround(10 + 245 * std::clamp(2.2 * t - 1.0, 0.0, 1.0))), 0};
  }
  // The spot and the field reach index 199 at most, so these white entries are left to the text.
  for (int i = 200; i < 256; ++i) colours[i] = RGBQUAD{255, 255, 255, 0};
  // BITMAPINFO declares a single colour entry, so this struct supplies all 256 directly behind the
  // header, where an 8-bit section looks for them.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD table[256];
  } info{};
  info.header.biSize = sizeof info.header;
  info.header.biWidth = kWidth;
  // A negative height makes the rows run from the top down, so y = 0 below is the top row, as in
  // the text coordinates.
  info.header.biHeight = -kHeight;
  info.header.biPlanes = 1;
  // The colour count stays 0 from the initialiser, which for 8 bits means the full 256 entries.
  info.header.biBitCount = 8;
  std::copy(colours.begin(), colours.end(), info.table);
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP surface = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  // Without a surface the drawing is skipped and the picture is still registered, its pixels all
  // zero on a first call.
  if (surface && bits) {
    auto* row = static_cast<BYTE*>(bits);
    // Bitmap rows are padded to a multiple of 4 bytes: 800 gives 803 & ~3 = 800, so no padding,
    // while a width of 798 would also give 800.
    const int stride = (kWidth + 3) & ~3;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // An elliptical Gaussian spot on the right, over a faint gradient.
        const double dx = (x - 640) / 70.0, dy = (y - 100) / 55.0;
        // The spot is 1 at its centre (640, 100), giving index 199; 70 pixels to the right it is
        // exp(-2), about 0.135, giving 27.
        const double spot = std::exp(-2.0 * (dx * dx + dy * dy));
        // The field fades from 0.08 in the top row, index 16, to index 0 in the bottom one. Taking
        // the larger of the two values keeps the index within 199; their sum would pass it at the
        // spot's centre.
        const double field = 0.08 * (1.0 - static_cast<double>(y) / kHeight);
        row[static_cast<std::size_t>(y) * stride + x] = static_cast<BYTE>(std::lround(199 * std::max(spot, field)));
      }
    }
    HGDIOBJ old_bitmap = SelectObject(dc, surface);
    // Transparent mode draws just the letters; otherwise each text would get a filled box over the
    // field.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    // A negative height asks for a character height of 56 pixels; a positive one would mean the
    // whole cell, with its internal leading.
    HFONT title = CreateFont(-56, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    HGDIOBJ old_font = SelectObject(dc, title);
    TextOut(dc, 40, 36, "Morvane", 7);
    HFONT line = CreateFont(-18, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    SelectObject(dc, line);
    const char* kLines[] = {"Laser beam measurement and M\xB2", "Starting..."};
    TextOut(dc, 42, 112, kLines[0], static_cast<int>(std::strlen(kLines[0])));
    TextOut(dc, 42, 146, kLines[1], static_cast<int>(std::strlen(kLines[1])));
    // GDI objects must not be deleted while selected, so the first font goes back before both new
    // ones are deleted, and the first bitmap before the surface is.
    SelectObject(dc, old_font);
    DeleteObject(title);
    DeleteObject(line);
    SelectObject(dc, old_bitmap);
    // The pixels are copied before the surface is deleted, which frees the memory behind bits.
    // Each row is packed to kWidth bytes, without padding.
    for (int y = 0; y < kHeight; ++y) {
      std::memcpy(&pixels[static_cast<std::size_t>(y) * kWidth], row + static_cast<std::size_t>(y) * stride, kWidth);
    }
  }
  if (surface) DeleteObject(surface);
  DeleteDC(dc);
  ui::RegisterBitmap(nullptr, static_cast<WORD>(kSplashBitmap),
                     ui::BitmapTemplate{kWidth, kHeight, 8, colours, pixels.data()});
}

// The What's-This cursor: an arrow with a question mark.
void RegisterHelpCursor() {
  // All rows are 20 characters wide. The closing 0, 0 is the place of the arrow's tip, the top
  // left character.
  winlayer::RegisterCursor(nullptr, MAKEINTRESOURCE(static_cast<WORD>(kHelpCursor)),
                           winlayer::DrawnCursor(
                               {
                                   "X...................",
                                   "XX..................",
                                   "XoX.................",
                                   "XooX................",
                                   "XoooX.......XXXXX...",
                                   "XooooX.....XoooooX..",
                                   "XoooooX...XooXXXooX.",
                                   "XooooooX..XoX..XooX.",
                                   "XoooooooX..X..XooX..",
                                   "XooooooooX...XooX...",
                                   "XoooooXXXXX..XoX....",
                                   "XooXooX......XoX....",
                                   "XoX.XooX......X.....",
                                   "XX..XooX.....XoX....",
                                   "X....XooX....XoX....",
                                   ".....XooX.....X.....",
                                   "......XX............",
                               },
                               0, 0));
}

}  // namespace

const std::span<const winlayer::StringResource> kShellStrings = kShellStringTable;

void RegisterProgramResources(std::initializer_list<std::span<const winlayer::StringResource>> more) {
  // Assigning starts the table over, so a second call does not list the texts twice. The order is
  // the shell's texts, the board names, then the tables of `more` as given. Entries are copied, so
  // the caller's list may be a temporary.
  static std::vector<winlayer::StringResource> texts;
  texts.assign(std::begin(kShellStringTable), std::end(kShellStringTable));
  texts.insert(texts.end(), std::begin(morvane::driver::kBoardNameStrings),
               std::end(morvane::driver::kBoardNameStrings));
  for (std::span<const winlayer::StringResource> table : more) texts.insert(texts.end(), table.begin(), table.end());
  winlayer::RegisterStringTable(nullptr, texts);
  // Both menus are flat lists in which MF_END marks the last item of a level. A command added at
  // the end of a pop-up has to take over that flag, or it falls outside the pop-up.
  ui::RegisterMenuTemplate(nullptr, MAKEINTRESOURCE(kMainMenu), kMainMenuItems);
  ui::RegisterMenuTemplate(nullptr, MAKEINTRESOURCE(kFactoryMenu), kFactoryMenuItems);
  RegisterSplash();
  RegisterHelpCursor();
  RegisterWindowIcons();
}

}  // namespace morvane::shell
