/*
 * Drives the real results window inside an MDI frame, with fakes for the computations, the frame
 * store and the beam and plot windows around it. The fixture sets up frame 3 as the current one,
 * and most tests then open the window maximised, send it messages directly and pump the queue so
 * that painting takes place. What the window tells the rest of the program is read from a recorder
 * on the MDI client's messages; the rest is read from its getters, scroll ranges and the
 * clipboard. Layout tests measure text in the window's font and derive the sizes they expect from
 * it, so they do not depend on fixed pixel widths.
 */
#include "morvane/results/results_window.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "morvane/records/messages.h"
#include "morvane/results/tests/results_fixture.h"
#include "platform/gdi/wingdi.h"
#include "platform/ui/icon.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"
#include "testing/message_recorder.h"
#include "testing/morvane/mdi_frame.h"

namespace {

using testing_kit::Posted;

// Opens the surface to the tests.
class ProbeResults : public TResults {
 public:
  using TResults::DeleteBigWinG;
  using TResults::TResults;
};

// A beam window placed in the MDI client.
class PlacedBeam : public testing_kit::FakeBeam {
 public:
  RECT GetPlacement() const override { return placement; }
  // Empty until a test fills it in.
  RECT placement{};
};

class ResultsWindowTest : public results_test::ResultsTest {
 protected:
  // The status bar, the stored frame and the finished results must all name frame 3. AddFrame
  // comes before the header is written because it is what puts the header there. The menu is
  // registered before a window is opened.
  ResultsWindowTest() : frame_(800, 600) {
    morvane::RegisterResultsMenu();
    status_bar_.current_frame = 3;
    AddFrame(3, 0);
    frames_.headers[3]->Quant.ApertureTotal = 1234567;
    computations_.done_results.FrameNumber = 3;
  }

  // The size must be in Attr before Create uses it. The pump lets the first paint finish, so its
  // messages are not counted by a recorder that a test starts afterwards.
  ProbeResults& Open() {
    results_ = new ProbeResults(*frame_.client(), config_.get(), &frames_);
    results_->Attr = results_->GetMaxSizeAndPosition();
    results_->Create();
    results_->ShowWindow(SW_SHOWMAXIMIZED);
    testing_kit::PumpWaiting();
    return *results_;
  }

  HWND client() const { return frame_.client()->GetHandle(); }
  // Counts only exact matches: posted to the client, with the given frame number as the last
  // parameter.
  int Shown(const testing_kit::MessageRecorder& recorder, int frame) const {
    const auto messages = recorder.For(client());
    return static_cast<int>(std::count(messages.begin(), messages.end(),
                                       Posted(client(), morvane::kResultsShown, morvane::kResultsShown, frame)));
  }

  // Storing the setting is followed by the notice, handed straight to the window because no relay
  // runs here. Open must have been called, as results_ is null before it.
  void SetStatistics(bool on) {
    M2Struct m2 = config_->GetM2();
    m2.Statistics = on;
    config_->SetM2(m2);
    results_->HandleMessage(morvane::kM2Changed, morvane::kM2Changed, 0);
  }

  testing_kit::MdiFrame frame_;
  ProbeResults* results_ = nullptr;  // owned by the MDI client
};

// Each stage gets its own recorder, so the count of one holds for that stage alone and a doubled
// notice cannot hide a missing one. The loop relies on the stage numbers being consecutive.
TEST_F(ResultsWindowTest, EveryStageRefreshesAndEndsInOneShownNotice) {
  ProbeResults& results = Open();
  for (LPARAM stage = morvane::kStageQuant; stage <= morvane::kStageComplete; ++stage) {
    SCOPED_TRACE(stage);
    testing_kit::MessageRecorder recorder;
    results.HandleMessage(morvane::kResultsReady, morvane::kResultsReady, stage);
    testing_kit::PumpWaiting();
    EXPECT_EQ(Shown(recorder, 3), 1);
  }
  EXPECT_EQ(results.GetWindowText(), "Frame 3");
  // The total comes from the current frame's header.
  EXPECT_STREQ(results.GetValuesList()[1], "1234567");
}

// The shown notice must go out even when there is nothing to draw on or nothing visible, once for
// the lost surface and at least once for the minimised window.
TEST_F(ResultsWindowTest, MinimisingAndALostSurfaceStillTellTheCaptureObject) {
  ProbeResults& results = Open();
  {
    // This recorder ends with the block, so its notice is not counted towards the minimising
    // below.
    testing_kit::MessageRecorder recorder;
    results.DeleteBigWinG();
    results.Invalidate(false);
    testing_kit::PumpWaiting();
    EXPECT_FALSE(results.HasSurface());
    EXPECT_EQ(Shown(recorder, 3), 1);
  }
  testing_kit::MessageRecorder recorder;
  results.ShowWindow(SW_MINIMIZE);
  // Checked without pumping, so the notice must have been posted by the time ShowWindow returns.
  EXPECT_GE(Shown(recorder, 3), 1);
}

TEST_F(ResultsWindowTest, StatisticsColumnsFollowTheWidthAndScrollSideways) {
  ProbeResults& results = Open();
  EXPECT_EQ(results.GetNumColumns(), 1);
  SetStatistics(true);
  // Room for exactly three value columns, by the layer's own text metrics.
  HDC dc = GetDC(results.GetHandle());
  // Font and sample strings have to agree with those the window measures its columns by, or the
  // width computed below would not give three columns.
  HFONT font = CreateFontA(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  HGDIOBJ old = SelectObject(dc, font);
  SIZE label{}, value{}, units{};
  GetTextExtentPoint32A(dc, "XXXXXXXXXXXX", 12, &label);
  GetTextExtentPoint32A(dc, "00000000000", 11, &value);
  GetTextExtentPoint32A(dc, "XXXXXXXX", 8, &units);
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(results.GetHandle(), dc);
  const TRect window = results.GetWindowRect();
  const TRect inside = results.GetClientRect();
  // Five pixels are spare, too few for a fourth column. With a label of 120, units of 80 and
  // values of 90, the inside is 120 + 80 + 270 + 5 = 475; the border's width is added because
  // MoveWindow takes the outer size.
  const int width = label.cx + units.cx + 3 * value.cx + 5 + (window.Width() - inside.Width());
  results.ShowWindow(SW_RESTORE);
  results.MoveWindow(1, 1, width, window.Height(), true);
  testing_kit::PumpWaiting();
  ASSERT_EQ(results.GetNumColumns(), 3);
  int low = -1, high = -1;
  GetScrollRange(results.GetHandle(), SB_HORZ, &low, &high);
  // Five statistics columns with three in view leave 5 - 3 = 2 as the last first column.
  EXPECT_EQ(high, 2);
  results.HandleMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 2), 0);
  EXPECT_EQ(results.GetColumn(), 2);  // Deviation, Minimum, Maximum
  // Already at the end, so a page to the right must stay at 2 and not run past the last column.
  results.HandleMessage(WM_HSCROLL, SB_PAGERIGHT, 0);
  EXPECT_EQ(results.GetColumn(), 2);
  results.HandleMessage(WM_HSCROLL, SB_LINELEFT, 0);
  EXPECT_EQ(results.GetColumn(), 1);
  // Switching statistics off while scrolled to column 1 must also bring the view back to column 0,
  // the only one left.
  SetStatistics(false);
  EXPECT_EQ(results.GetNumColumns(), 1);
  EXPECT_EQ(results.GetColumn(), 0);
}

// Beside the plot on a first start the pane can be narrower than the
// columns: the units move left into the value column's spare room and stay
// whole ("mm mrad", not "mm m").
TEST_F(ResultsWindowTest, UnitsStayWholeInAPaneNarrowerThanTheColumns) {
  ProbeResults& results = Open();
  HDC dc = GetDC(results.GetHandle());
  HFONT font = CreateFontA(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  HGDIOBJ old = SelectObject(dc, font);
  // Valid only while the font is selected into dc, so all the widths are taken before the old font
  // goes back.
  const auto width = [dc](const char* text) {
    SIZE size{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
    return static_cast<int>(size.cx);
  };
  // The value column is wider than the longest formatted value, and the difference is the room the
  // units may move into.
  const int label = width("XXXXXXXXXXXX"), value = width("00000000000"), value_text = width("-0.000e+00 ");
  int units = 0;
  for (int row = 0; row < results.RowCount(); ++row) units = std::max(units, width(results.GetUnitsList()[row]));
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(results.GetHandle(), dc);
  EXPECT_EQ(results.GetUnitsLoc(), label + value);  // room enough: where the columns put them
  ASSERT_GE(units, width("mm mrad"));

  const TRect window = results.GetWindowRect();
  const int frame = window.Width() - results.GetClientRect().Width();
  // Half of the spare room is taken away. With a value column of 99 and a text of 79, the pane is
  // 10 pixels short, so the units must move 10 to the left and end exactly at the edge.
  const int inside = label + value + units - (value - value_text) / 2;
  results.ShowWindow(SW_RESTORE);
  results.MoveWindow(1, 1, inside + frame, window.Height(), true);
  testing_kit::PumpWaiting();
  ASSERT_EQ(results.GetClientRect().Width(), inside);
  EXPECT_EQ(results.GetUnitsLoc() + units, inside);
  EXPECT_GE(results.GetUnitsLoc(), label + value_text);

  // Narrower still: the units stop at the values' edge.
  results.MoveWindow(1, 1, label + value_text + frame, window.Height(), true);
  testing_kit::PumpWaiting();
  // The units no longer fit at all here, but they must not move further and cover the values.
  EXPECT_EQ(results.GetUnitsLoc(), label + value_text);
}

TEST_F(ResultsWindowTest, TheWindowTakesItsIcon) {
  ui::RegisterIcon(morvane::kResultsIcon, [](HDC) {});  // the program registers its drawing
  const ProbeResults& results = Open();
  // Both icon sizes must lead back to the same resource. An empty drawing is enough, since only
  // the identity is compared.
  for (const WPARAM which : {ICON_BIG, ICON_SMALL})
    EXPECT_EQ(ui::IconResource(reinterpret_cast<HICON>(SendMessage(results.GetHandle(), WM_GETICON, which, 0))), 22103);
}

TEST_F(ResultsWindowTest, RowsScrollOnlyWhenTheyDoNotFit) {
  ProbeResults& results = Open();
  EXPECT_EQ(results.GetMaxIndex(), 0);  // 22 rows fit in 600 pixels
  results.ShowWindow(SW_RESTORE);
  results.MoveWindow(1, 1, 400, 200, true);
  testing_kit::PumpWaiting();
  ASSERT_GT(results.GetMaxIndex(), 0);
  results.HandleMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(results.GetTopIndex(), 1);
  // Three pages are more than the rows need, so the index must stop at its maximum.
  results.HandleMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  results.HandleMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  results.HandleMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(results.GetTopIndex(), results.GetMaxIndex());
  // Dragging the thumb has to scroll at once, before the button is released.
  results.HandleMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 0);
  EXPECT_EQ(results.GetTopIndex(), 0);
}

TEST_F(ResultsWindowTest, PaneIsWhatTheBeamAndPlotWindowsLeave) {
  testing_kit::ClientWindow plot_window;
  MoveWindow(plot_window.hwnd(), 0, 0, 200, 150, FALSE);
  testing_kit::FakeM2PlotWindow plot;
  // The fake gives out the handle of a real window 200 by 150, because the plot's size is read
  // from its window.
  struct Plot : testing_kit::FakeM2PlotWindow {
    HWND GetHandle() const override { return window; }
    HWND window = nullptr;
  } placed_plot;
  placed_plot.window = plot_window.hwnd();
  PlacedBeam beam;
  beam.placement = RECT{300, 1, 450, 201};
  config_->SetActiveBeam(&beam);
  config_->SetM2PlotWindow(&placed_plot);
  results_ = new ProbeResults(*frame_.client(), config_.get(), &frames_);
  RECT client_area;
  GetClientRect(client(), &client_area);
  // The window itself is never created; the pane is worked out from the client area and the
  // registered neighbours alone.
  const TWindowAttr pane = results_->GetMaxSizeAndPosition();
  EXPECT_EQ(pane.X, 1);
  EXPECT_EQ(pane.Y, 1);
  ASSERT_GT(client_area.right - 200, client_area.bottom);  // wide: the beam stands beside
  EXPECT_EQ(pane.H, client_area.bottom - 2);
  // The plot's 200 and the beam's 450 - 300 = 150 are taken off, with 4 pixels for gaps: a client
  // 780 wide leaves 426.
  EXPECT_EQ(pane.W, client_area.right - 200 - 150 - 4);
  // Both fakes are locals and end before the configuration does, so they are withdrawn first.
  config_->SetActiveBeam(nullptr);
  config_->SetM2PlotWindow(nullptr);
}

// Four clicks, the last in help mode, must give exactly two commands in this order: the options
// command sent, then the help topic posted.
TEST_F(ResultsWindowTest, MouseAndTheCopyCommand) {
  ProbeResults& results = Open();
  testing_kit::MessageRecorder recorder;
  results.HandleMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(10, 10));
  results.HandleMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
  results.HandleMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(10, 10));
  config_->SetContextHelp(true);
  results.HandleMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
  config_->SetContextHelp(false);
  std::vector<testing_kit::RecordedMessage> commands;
  for (const auto& m : recorder.For(client()))
    if (m.message == WM_COMMAND) commands.push_back(m);
  EXPECT_EQ(commands, (std::vector<testing_kit::RecordedMessage>{
                          testing_kit::Sent(client(), WM_COMMAND, morvane::CM_OPTIONSCOMPUTATIONS, 0),
                          Posted(client(), WM_COMMAND, morvane::kResultsHelpTopic, 0)}));

  results.HandleMessage(WM_COMMAND, morvane::CM_RESULTSCOPY, 0);
  // The buffer has the size of the clipboard text, so a cut would fall at the same place in both.
  char expected[morvane::kClipboardText] = "";
  results.GetValues(expected, sizeof expected);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE block = GetClipboardData(CF_TEXT);
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(block)), expected);
  // The clipboard owns the block, so it is unlocked but not freed.
  GlobalUnlock(block);
  CloseClipboard();
  EXPECT_EQ(std::string(expected).substr(0, 8), "1234567,");
}

}  // namespace
