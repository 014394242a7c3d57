/*
 * Runs a TPaletteSelector on a shown form and checks the bar's pixels, the search for palette
 * files and the events it fires. The palettes are made with TPaletteMap or copied from the shipped
 * folder, then read back through the selector, so the colours seen tell which file was loaded.
 * Files placed in the program's palette folder are removed again, and those with free names carry
 * the process id, because other test processes use the same folder.
 */
#include "components/display/palette_selector/palette_selector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

#include "platform/gdi/wingdi.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_dir.h"

namespace components::display {
namespace {

using components::display::LogPal;
using components::display::TPaletteMap;

// A ramp whose every level has its own colour: level i is (2i, 255 - 2i, i).
LogPal Ramp() {
  LogPal record;
  record.palVersion = 0x300;
  record.palNumEntries = 256;
  for (int i = 0; i < 128; ++i) {
    // Level i sits at entry 11 + i, where the map's ramp begins. The largest level gives (254, 1,
    // 127), so each part fits a byte.
    record.palPalEntry[static_cast<std::size_t>(11 + i)] = {static_cast<BYTE>(2 * i), static_cast<BYTE>(255 - 2 * i),
                                                            static_cast<BYTE>(i), 0};
  }
  return record;
}

// The colour expected for a level; it must follow the same formula as Ramp.
vcl::TColor Level(int i) { return RGB(2 * i, 255 - 2 * i, i); }

// A palette file in the program's "Palette" folder, gone with the test.
class PaletteFile {
 public:
  explicit PaletteFile(const std::string& name, const LogPal& record = Ramp())
      : path_(TPaletteSelector::PaletteFolder() + name) {
    // The folder has to exist first, since SavePalette silently skips a file it cannot make.
    std::filesystem::create_directories(TPaletteSelector::PaletteFolder());
    TPaletteMap map(nullptr);
    map.SetPalette(record);
    map.SavePalette(path_);
  }
  ~PaletteFile() { std::filesystem::remove(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Gives each test a visible form with one selector and counts its two events. Members are built in
// the order they are declared, so the application must stand before the form it owns, and the form
// before the selector.
struct Selector : ::testing::Test {
  Selector() {
    form->SetBounds(100, 100, 200, 240);
    selector->SetParent(form);
    selector->SetButtonCaption("Palette...");
    selector->OnColorClick = [this](vcl::TObject*) { ++color_clicks; };
    selector->OnRightMouse = [this](vcl::TObject*) { ++right_clicks; };
    form->Show();
    // Handles the messages left by showing the form, so that a test starts from a settled window.
    testing_kit::PumpWaiting();
  }
  vcl::TBitmap& Bar() { return selector->Image()->Picture.Bitmap(); }

  testing_kit::VirtualTime time;
  vcl::TApplication app;
  vcl::TForm* form = new vcl::TForm(&app);
  TPaletteSelector* selector = new TPaletteSelector(form);
  int color_clicks = 0, right_clicks = 0;
  // Names of this process's own, as the tests share the program folder.
  std::string unique = std::to_string(getpid());
};

TEST_F(Selector, EachRampLevelFillsOneRowLevelZeroAtTheBottom) {
  EXPECT_EQ(selector->Width(), 50);
  EXPECT_EQ(selector->Height(), 150);
  testing_kit::TempDir dir;
  const std::string file = (dir / "ramp.pal").string();
  TPaletteMap writer(nullptr);
  writer.SetPalette(Ramp());
  writer.SavePalette(file);
  selector->SetPaletteName(file);
  EXPECT_EQ(selector->Hint, file);
  // 156 less the 28 below the bar leaves 128 rows, one per level; the default height of 150 would
  // leave 122 and skip some levels.
  selector->SetBounds(0, 0, 50, 156);
  ASSERT_EQ(Bar().Height(), 128);
  for (int y = 0; y < 128; ++y) {
    // Row 0 is the top of the bitmap, so it holds level 127 and row 127 holds level 0.
    ASSERT_EQ(static_cast<vcl::TColor>(Bar().Canvas().Pixels(25, y)), Level(127 - y)) << "row " << y;
  }
  EXPECT_EQ(selector->GetPaletteColor(5), Level(5));
  EXPECT_EQ(selector->Button()->Top() + selector->Button()->Height(), 156 - 2);  // inside the border
  EXPECT_EQ(selector->Image()->Width(), 50 - 6);
  EXPECT_EQ(selector->Button()->Caption(), "Palette...");

  selector->SetBounds(0, 0, 50, 92);  // 64 rows: every other level
  ASSERT_EQ(Bar().Height(), 64);
  EXPECT_EQ(static_cast<vcl::TColor>(Bar().Canvas().Pixels(25, 63)), Level(0));
  EXPECT_EQ(static_cast<vcl::TColor>(Bar().Canvas().Pixels(25, 0)), Level(126));

  // Both end rows held ramp colours just before, so white in both shows that the whole height was
  // painted over.
  selector->SetPaletteName("");
  EXPECT_EQ(Bar().Canvas().Pixels(25, 0), 0xFFFFFFu);
  EXPECT_EQ(Bar().Canvas().Pixels(25, 63), 0xFFFFFFu);
}

TEST_F(Selector, ANameNotFoundIsLookedForInThePaletteFolder) {
  const PaletteFile in_folder("Ramp " + unique + ".pal");
  // The directory does not exist, so the file can be found by its bare name only.
  selector->SetPaletteName("/nowhere/Ramp " + unique + ".pal");
  EXPECT_EQ(selector->PaletteName(), in_folder.path());
  EXPECT_EQ(selector->Hint, in_folder.path());
  EXPECT_EQ(selector->GetPaletteColor(100), Level(100));

  LogPal grey = Ramp();
  // One flat colour, unlike any level of Ramp, tells the fallback file from the ramp loaded just
  // before.
  for (int i = 0; i < 128; ++i) grey.palPalEntry[static_cast<std::size_t>(11 + i)] = {9, 9, 9, 0};
  const PaletteFile fallback("~DEFAULT.PAL", grey);
  selector->SetPaletteName("Missing " + unique + ".pal");
  EXPECT_EQ(selector->PaletteName(), TPaletteSelector::PaletteFolder() + "~DEFAULT.PAL");
  EXPECT_EQ(selector->GetPaletteColor(100), RGB(9, 9, 9));
}

// The palette folder as the build ships it: a name it does not hold falls
// back to the default palette, which the folder holds as "~Default.pal".
TEST_F(Selector, AMissingNameFallsBackToTheShippedDefaultPalette) {
  const std::filesystem::path shipped = std::filesystem::path(SHIPPED_PALETTE_FOLDER);
  ASSERT_TRUE(std::filesystem::exists(shipped / "~Default.pal"));
  std::filesystem::create_directories(TPaletteSelector::PaletteFolder());
  // Remembers what was copied, so that the cleanup removes these files and leaves others in the
  // folder alone.
  std::vector<std::filesystem::path> copied;
  for (const auto& entry : std::filesystem::directory_iterator(shipped)) {
    const std::filesystem::path to = TPaletteSelector::PaletteFolder() / entry.path().filename();
    std::filesystem::copy_file(entry.path(), to, std::filesystem::copy_options::overwrite_existing);
    copied.push_back(to);
  }
  TPaletteMap expected(nullptr);
  ASSERT_NE(expected.LoadPalette((shipped / "~Default.pal").string()), nullptr);

  selector->SetPaletteName("Missing " + unique + ".pal");
  // The expected colour is read straight from the shipped file, without the selector's search.
  EXPECT_EQ(selector->GetPaletteColor(100), expected.GetPaletteColor(100));
  // A record starts as zeros, which read as black; this catches the case where nothing was loaded
  // and both sides agree on black.
  EXPECT_NE(selector->GetPaletteColor(100), RGB(0, 0, 0));
  const int h = Bar().Height();
  ASSERT_GT(h, 0);
  EXPECT_NE(static_cast<vcl::TColor>(Bar().Canvas().Pixels(25, 0)), RGB(0, 0, 0));  // no black bar
  for (const auto& path : copied) std::filesystem::remove(path);
}

TEST_F(Selector, ARightClickIsReportedAloneALeftClickAsAColourClick) {
  const HWND panel = selector->Handle();
  // The messages go to the panel's window, but the point lies inside the image, which spans 3 to
  // 47 across and 3 to 125 down at the default size. The image's handlers therefore report them.
  const LPARAM at = MAKELPARAM(20, 40);
  SendMessage(panel, WM_RBUTTONDOWN, MK_RBUTTON, at);
  SendMessage(panel, WM_RBUTTONUP, 0, at);
  // The press is what counts; the release must not add a second report.
  EXPECT_EQ(right_clicks, 1);
  EXPECT_EQ(color_clicks, 0);
  SendMessage(panel, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessage(panel, WM_LBUTTONUP, 0, at);
  EXPECT_EQ(right_clicks, 1);
  // A count of one also shows that the image's handler and the panel's own Click do not both
  // report the same click.
  EXPECT_EQ(color_clicks, 1);
}

TEST_F(Selector, TheButtonChoosesAFileAndAlwaysReports) {
  const PaletteFile chosen("Chosen " + unique + ".pal");
  testing_kit::ScriptedDialogs dialogs;
  // The answer has to be set before the button is pressed, because Click runs the dialog to its
  // end.
  dialogs.Cancel();
  selector->Button()->Click();
  EXPECT_EQ(selector->PaletteName(), "");
  EXPECT_EQ(color_clicks, 1);
  dialogs.AnswerFileName(chosen.path());
  selector->Button()->Click();
  EXPECT_EQ(selector->PaletteName(), chosen.path());
  EXPECT_EQ(color_clicks, 2);
}

}  // namespace
}  // namespace components::display
