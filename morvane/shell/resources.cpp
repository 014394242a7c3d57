#include "morvane/shell/resources.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "morvane/driver/board_names.h"
#include "morvane/records/messages.h"
#include "morvane/shell/application.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/text.h"
#include "platform/owl/frame_window.h"
#include "platform/owl/mdi_client.h"
#include "platform/ui/bitmap_resource.h"
#include "platform/ui/menu.h"

namespace morvane::shell {
namespace {

// clang-format off
constexpr ui::MenuItemTemplate kMainMenuItems[] = {
    {MF_POPUP, 0, "&File"},
      {MF_STRING, 10001, "&Load..."},
      {MF_STRING, 10002, "Save &As..."},
      {MF_STRING, 10004, "Export I&mage..."},
      {MF_SEPARATOR, 0, nullptr},
      {MF_STRING, 10005, "&Save Config..."},
      {MF_STRING, 10006, "Rest&ore Config..."},
      {MF_STRING, 10007, "Save Config on E&xit"},
      {MF_SEPARATOR, 0, nullptr},
      {MF_STRING, 10009, "Loggi&ng..."},
      {MF_SEPARATOR, 0, nullptr},
      {MF_STRING, 10022, "&Print..."},
      {MF_STRING, 10021, "P&rint Setup..."},
      {MF_SEPARATOR, 0, nullptr},
      {MF_STRING | MF_END, CM_EXIT, "E&xit"},
    {MF_POPUP, 0, "&Options"},
      {MF_STRING, 10102, "&Camera..."},
      {MF_STRING, 10103, "Capt&ure..."},
      {MF_STRING, 10108, "&M2 Setup..."},
      {MF_SEPARATOR, 0, nullptr},
      {MF_STRING | MF_END, 10109, "&Password..."},
    {MF_POPUP, 0, "&Capture"},
      {MF_STRING, 10008, "Set &Reference Frame"},
      {MF_STRING, 10010, "&Generate Gain Frame"},
      {MF_SEPARATOR, 0, nullptr},
      {MF_STRING, 10012, "&Load Gain..."},
      {MF_STRING | MF_END, 10013, "&Save Gain As..."},
    {MF_POPUP, 0, "&M\xB2"},
      {MF_STRING | MF_END, 10500, "&Initialize Motors"},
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
    {MF_STRING, 10701, "&Integer Gain Display"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, 10702, "&VxD Error Codes"},
    {MF_STRING, 10704, "&Save Config Button"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, 10403, "&Baselyne"},
    {MF_STRING, 10705, "Baselyne &Off"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, 10706, "&Chop Negative Pixel"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, 10703, "Ignore &Results Average"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, 10707, "&Test"},
};

constexpr winlayer::StringResource kShellStringTable[] = {
    {10001, "Loads frames from a data file\nLoad"},
    {10002, "Saves frames to a data file\nSave"},
    {10003, "Pop up FROG dialog box\nFROG"},
    {10004, "Exports frames as images or text\nExport"},
    {10005, "Saves the current settings to a configuration file\nSave Config"},
    {10006, "Restores the settings of a configuration file\nRestore Config"},
    {10007, "Check to save your current settings when quitting ZEV-PC\nSave on Exit"},
    {10008, "Create new reference frame based on Capture dialog box setting\nReference"},
    {10009, "Sets up the logging of results\nLogging"},
    {10010, "Generates a gain frame\nGain Frame"},
    {10012, "Loads Gain frame from a disk file\nLoad Gain"},
    {10013, "Saves Gain frame to disk\nSave Gain"},
    {10020, "Pop up Print dialog box\nPrint"},
    {10021, "Chooses the printer\nPrint Setup"},
    {10022, "Prints frames, results and the M\xB2 plot\nPrint"},
    {10101, "Pop up Aperture dialog box\nAperture"},
    {10102, "Camera settings\nCamera"},
    {10103, "Capture settings\nCapture"},
    {10105, "Pop up Computations dialog box\nComputations"},
    {10106, "Pop up Display dialog box\nDisplay"},
    {10108, "M\xB2 measurement settings\nM\xB2 Setup"},
    {10109, "Locks or unlocks the settings\nPassword"},
    {10400, "Starts or stops capturing frames\nStart/Stop"},
    {10450, "S&tart!"},
    {10451, "S&top!"},
    {10500, "Initializes the table and filter-wheel motors\nMotors"},
    {CM_EXIT, "Quits the program\nExit"},
    {CM_HELPCONTENTS, "Shows the contents of the help\nHelp"},
    {CM_HELPSEARCH, "Searches the help for a topic\nSearch"},
    {CM_HELPUSING, "How to use the help\nHelp on Help"},
    {CM_HELPMANUAL, "Opens the operator's manual\nManual"},
    {CM_CONTEXTHELP, "Click on a window for its help\nWhat's This?"},
    {CM_HELPABOUT, "Program version and serial number\nAbout"},
    // A file command ended by a failure of the operation itself.
    {32761, "The file operation failed."},
};
// clang-format on

// The splash picture: a beam spot on a dark field with the program's name.
void RegisterSplash() {
  constexpr int kWidth = 800, kHeight = 200;
  static std::vector<RGBQUAD> colours(256);
  static std::vector<BYTE> pixels(static_cast<std::size_t>(kWidth) * kHeight);
  // 0..199: dark blue through cyan and yellow to white; 255: white text.
  for (int i = 0; i < 200; ++i) {
    const double t = i / 199.0;
    colours[i] = RGBQUAD{static_cast<BYTE>(std::lround(40 + 120 * std::clamp(1.2 - 1.6 * t, 0.0, 1.0))),
                         static_cast<BYTE>(std::lround(20 + 235 * std::clamp(1.8 * t - 0.3, 0.0, 1.0))),
                         static_cast<BYTE>(std::lround(10 + 245 * std::clamp(2.2 * t - 1.0, 0.0, 1.0))), 0};
  }
  for (int i = 200; i < 256; ++i) colours[i] = RGBQUAD{255, 255, 255, 0};
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD table[256];
  } info{};
  info.header.biSize = sizeof info.header;
  info.header.biWidth = kWidth;
  info.header.biHeight = -kHeight;
  info.header.biPlanes = 1;
  info.header.biBitCount = 8;
  std::copy(colours.begin(), colours.end(), info.table);
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP surface = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (surface && bits) {
    auto* row = static_cast<BYTE*>(bits);
    const int stride = (kWidth + 3) & ~3;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // An elliptical Gaussian spot on the right, over a faint gradient.
        const double dx = (x - 640) / 70.0, dy = (y - 100) / 55.0;
        const double spot = std::exp(-2.0 * (dx * dx + dy * dy));
        const double field = 0.08 * (1.0 - static_cast<double>(y) / kHeight);
        row[static_cast<std::size_t>(y) * stride + x] = static_cast<BYTE>(std::lround(199 * std::max(spot, field)));
      }
    }
    HGDIOBJ old_bitmap = SelectObject(dc, surface);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    HFONT title = CreateFont(-56, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    HGDIOBJ old_font = SelectObject(dc, title);
    TextOut(dc, 40, 36, "Morvane", 7);
    HFONT line = CreateFont(-18, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    SelectObject(dc, line);
    const char* kLines[] = {"Laser beam measurement and M\xB2", "Starting..."};
    TextOut(dc, 42, 112, kLines[0], static_cast<int>(std::strlen(kLines[0])));
    TextOut(dc, 42, 146, kLines[1], static_cast<int>(std::strlen(kLines[1])));
    SelectObject(dc, old_font);
    DeleteObject(title);
    DeleteObject(line);
    SelectObject(dc, old_bitmap);
    for (int y = 0; y < kHeight; ++y) {
      std::memcpy(&pixels[static_cast<std::size_t>(y) * kWidth], row + static_cast<std::size_t>(y) * stride, kWidth);
    }
  }
  if (surface) DeleteObject(surface);
  DeleteDC(dc);
  ui::RegisterBitmap(nullptr, static_cast<WORD>(kSplashBitmap),
                     ui::BitmapTemplate{kWidth, kHeight, 8, colours, pixels.data()});
}

}  // namespace

const std::span<const winlayer::StringResource> kShellStrings = kShellStringTable;

void RegisterProgramResources(std::initializer_list<std::span<const winlayer::StringResource>> more) {
  static std::vector<winlayer::StringResource> texts;
  texts.assign(std::begin(kShellStringTable), std::end(kShellStringTable));
  texts.insert(texts.end(), std::begin(morvane::driver::kBoardNameStrings),
               std::end(morvane::driver::kBoardNameStrings));
  for (std::span<const winlayer::StringResource> table : more) texts.insert(texts.end(), table.begin(), table.end());
  winlayer::RegisterStringTable(nullptr, texts);
  ui::RegisterMenuTemplate(nullptr, MAKEINTRESOURCE(kMainMenu), kMainMenuItems);
  ui::RegisterMenuTemplate(nullptr, MAKEINTRESOURCE(kFactoryMenu), kFactoryMenuItems);
  RegisterSplash();
}

}  // namespace morvane::shell
