/*
 * Shows the rows of ResultRows in an MDI child and tells the client window when a frame's results
 * have been shown. A results message copies the data from the configuration object, rebuilds the
 * lists and asks for a paint; a settings message first renews the settings copies and the layout,
 * then takes the same path. Painting draws into an off-screen bitmap, copies it to the window and
 * posts the notice, which other methods post when no paint will come. TopIndex and Column, the
 * scroll state, are shared by layout, painting and the scroll handlers.
 */
#include "morvane/results/results_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "morvane/config/config.h"
#include "morvane/records/messages.h"
#include "platform/gdi/wingdi.h"
#include "platform/owl/dc.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"

namespace morvane {
namespace {

// MF_END on the first entry makes the popup the only item of its level, and MF_END on the last
// entry closes the popup's own list. A new command goes between them and also needs an entry in
// the response table.
constexpr ui::MenuItemTemplate kResultsMenuItems[] = {
    {MF_POPUP | MF_END, 0, "Results"},
    {MF_STRING, CM_RESULTSQUANT, "&Quantitative"},
    {MF_STRING, CM_RESULTSELLIP, "&Elliptical"},
    {MF_STRING, CM_RESULTSGAUSS, "&Gaussian"},
    {MF_STRING, CM_RESULTSTOPHAT, "&Top Hat"},
    {MF_STRING, CM_RESULTSDIVERGENCE, "&Divergence"},
    {MF_STRING, CM_RESULTSHISTOGRAM, "&Histogram"},
    {MF_STRING, CM_RESULTSSTATISTICS, "&Statistics"},
    {MF_STRING, CM_RESULTSRESETSTATISTICS, "&Reset Statistics"},
    {MF_STRING | MF_END, CM_RESULTSCOPY, "&Copy Results to Clipboard"},
};

// The window's font: "MS Sans Serif", height -13, bold.
HFONT MakeFont() { return CreateFontA(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif"); }

// The result depends on the font selected into the DC, so the caller selects the window's font
// first.
SIZE TextSize(HDC dc, const char* text) {
  SIZE size{};
  GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
  return size;
}

void DrawText(HDC dc, int x, int y, const char* text) { TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text))); }

bool Toggle(bool on) { return !on; }

}  // namespace

void RegisterResultsMenu() { ui::RegisterMenuTemplate(nullptr, kResultsMenu, kResultsMenuItems); }

}  // namespace morvane

// Settings messages and WM_MDIMAXIMIZE all lead to CcUpdateConfig, because each can change labels,
// units or layout. The menu commands share EvPopup, which tells them apart by id.
DEFINE_RESPONSE_TABLE1(TResults, TMDIChild)
EV_COMMAND_AND_ID(morvane::CM_RESULTSQUANT, EvPopup), EV_COMMAND_AND_ID(morvane::CM_RESULTSELLIP, EvPopup),
    EV_COMMAND_AND_ID(morvane::CM_RESULTSGAUSS, EvPopup), EV_COMMAND_AND_ID(morvane::CM_RESULTSTOPHAT, EvPopup),
    EV_COMMAND_AND_ID(morvane::CM_RESULTSDIVERGENCE, EvPopup), EV_COMMAND_AND_ID(morvane::CM_RESULTSHISTOGRAM, EvPopup),
    EV_COMMAND_AND_ID(morvane::CM_RESULTSSTATISTICS, EvPopup),
    EV_COMMAND_AND_ID(morvane::CM_RESULTSRESETSTATISTICS, EvPopup), EV_COMMAND_AND_ID(morvane::CM_RESULTSCOPY, EvPopup),
    EV_MESSAGE(morvane::kApertureChanged, CcUpdateConfig), EV_MESSAGE(morvane::kCameraChanged, CcUpdateConfig),
    EV_MESSAGE(morvane::kComputationsChanged, CcUpdateConfig), EV_MESSAGE(morvane::kDisplayChanged, CcUpdateConfig),
    EV_MESSAGE(morvane::kM2Changed, CcUpdateConfig), EV_MESSAGE(morvane::kResultsReady, CcResults),
    EV_MESSAGE(WM_MDIMAXIMIZE, CcUpdateConfig), EV_WM_HSCROLL, EV_WM_LBUTTONDBLCLK, EV_WM_LBUTTONDOWN,
    EV_WM_NCRBUTTONDOWN, EV_WM_RBUTTONDOWN, EV_WM_SIZE, EV_WM_VSCROLL, EV_WM_CLOSE, END_RESPONSE_TABLE;

TResults::TResults(TMDIClient& parent, TConfig* config, morvane::FrameBufferServices* frameBuffer, const char* title,
                   TWindow* clientWnd, bool shrinkToClient, TModule* module)
    : TMDIChild(parent, title, clientWnd, shrinkToClient, module), morvane::ResultRows(config, frameBuffer) {
  // Styles are settled here because Attr is used when the window is created, which happens later.
  Attr.Style &= ~WS_MINIMIZEBOX;
  Attr.Style |= WS_VSCROLL | WS_HSCROLL;
  Camera = Config->GetCamera();
  // The off-screen copy covers the whole client area: nothing is erased.
  SetBkgndColor(TColor::Transparent);
  SetCaption("Results Display");
}

TResults::~TResults() {
  // The window is destroyed while this object is still a complete TResults, so messages sent
  // during destruction still find its members.
  Destroy(0);
  DeleteBigWinG();
}

void TResults::GetWindowClass(WNDCLASS& windowClass) {
  TMDIChild::GetWindowClass(windowClass);
  // Windows sends double-click messages only to classes with CS_DBLCLKS, and EvLButtonDblClk
  // depends on them. CS_NOCLOSE disables Close in the system menu.
  windowClass.style |= CS_NOCLOSE | CS_DBLCLKS;
}

void TResults::SetupWindow() {
  TMDIChild::SetupWindow();
  SetIcon(GetModule(), morvane::kResultsIcon);
  SetIconSm(GetModule(), morvane::kResultsIcon);
  Computations = ComputationsStruct{};
  Copies.Results = ResultsStruct{};
  Copies.Statistics = M2StatisticsStruct{};
  // The surface can be made only now, since NewBigWinG does nothing without a window handle.
  // CcUpdateConfig then fills the lists and the layout, so the first paint has both.
  NewBigWinG();
  CcUpdateConfig(0, 0);
  SetScrollPos(SB_VERT, 0);
  TopIndex = 0;
  EnableScrollBar(SB_HORZ, ESB_DISABLE_BOTH);
  SetScrollRange(SB_HORZ, 0, 0);
  if (GetModule() != nullptr) PopupMenu = std::make_unique<TPopupMenu>(*GetModule(), morvane::kResultsMenu);
}

TWindowAttr TResults::GetMaxSizeAndPosition() {
  TWindowAttr attr = Attr;
  RECT client{};
  // A window that does not exist leaves its rectangle at zero and so takes no room from the pane.
  if (GetMDIClient() != nullptr && GetMDIClient()->GetHandle() != nullptr)
    ::GetClientRect(GetMDIClient()->GetHandle(), &client);
  RECT beam{};
  if (morvane::BeamServices* active = Config->GetBeam()) beam = active->GetPlacement();
  RECT plot{};
  if (morvane::M2PlotWindowServices* window = Config->GetM2PlotWindow(); window && window->GetHandle())
    ::GetWindowRect(window->GetHandle(), &plot);
  const int cw = client.right - client.left, ch = client.bottom - client.top;
  const int pw = plot.right - plot.left;
  const int bw = beam.right - beam.left, bh = beam.bottom - beam.top;
  int w, h;
  // The pane goes beside the beam window when the width left by the plot exceeds the height,
  // otherwise it gives up the beam window's height. Take a plot 300 wide and a beam window of 400
  // x 350: a client of 1000 x 600 gives a pane of 296 x 598, while one of 800 x 600 gives 496 x
  // 248.
  if (cw - pw > ch) {
    h = ch - 2;
    w = cw - pw - bw - 4;
  } else {
    h = ch - bh - 2;
    w = cw - pw - 4;
  }
  attr.X = 1;
  attr.Y = 1;
  // A crowded client leaves no pane rather than a negative one.
  attr.W = std::max(w, 0);
  attr.H = std::max(h, 0);
  return attr;
}

LRESULT TResults::CcResults(WPARAM, LPARAM stage) {
  Copies.Results = Config->GetResults(true);
  // The quantitative values are replaced by those of the current frame's header; without a buffer
  // or a header, those of the last completed results stay.
  const int frame = Config->GetCurrentFrame();
  if (FrameBuffer != nullptr)
    if (const ZEVHeader* header = FrameBuffer->GetInfo(frame)) Copies.Results.Quant = header->Quant;
  Copies.M2Results = Config->GetM2Results();
  Copies.PassFailFlags = Config->GetPassFailFlag();
  Copies.Statistics = Config->GetStatistics();
  char caption[32];
  std::snprintf(caption, sizeof caption, "Frame %d", frame);
  SetCaption(caption);
  // Set before MakeLabelsList, which chooses between the plain and the starred divergence labels
  // by it.
  StarredDivergence = Copies.M2Results.Artificial.ComputeFocalWidth;
  MakeLabelsList();
  MakeValuesList();
  if (GetHandle() != nullptr) {
    // A pane the client left no room for is never painted: the capture
    // object hears of the frame's results at once instead.
    const TRect area = GetClientRect();
    // Other stages take the branch below even when the pane has no room, and post nothing from
    // here.
    if (stage == morvane::kStageComplete && (area.Width() <= 0 || area.Height() <= 0 || !IsWindowVisible())) {
      PostShown();
    } else {
      Invalidate(false);
    }
  }
  return 0;
}

LRESULT TResults::CcUpdateConfig(WPARAM, LPARAM) {
  // The label choice and the settings copies are renewed before the lists are rebuilt, because the
  // rows are made from them.
  KLabels = Config->GetM2().KDisplay;
  Computations = Config->GetComputations();
  Camera = Config->GetCamera();
  // SizeWindows needs the new row count for its scroll range, so the labels come first. CcResults
  // then builds the lists again from fresh results and requests the repaint.
  MakeLabelsList();
  SizeWindows(false);
  CcResults(0, morvane::kStageComplete);
  return 0;
}

void TResults::DeleteBigWinG() {
  if (hBigWinGDC == nullptr) return;
  // A bitmap cannot be deleted while it is selected into a DC. Putting the old one back returns
  // hBigBitmap, which is what gets deleted here.
  DeleteObject(SelectObject(hBigWinGDC, hOldBitmap));
  DeleteDC(hBigWinGDC);
  hBigWinGDC = nullptr;
  hBigBitmap = hOldBitmap = nullptr;
}

void TResults::NewBigWinG() {
  DeleteBigWinG();
  if (GetHandle() == nullptr) return;
  HDC screen = ::GetDC(nullptr);
  hBigWinGDC = CreateCompatibleDC(screen);
  if (hBigWinGDC != nullptr) {
    const TRect area = GetClientRect();
    // The bitmap is made to match the screen DC, because a new memory DC is monochrome and would
    // give a monochrome copy. The sizes are held at 1 or more for an empty client area.
    hBigBitmap = CreateCompatibleBitmap(screen, std::max(area.Width(), 1), std::max(area.Height(), 1));
    if (hBigBitmap != nullptr) {
      hOldBitmap = static_cast<HBITMAP>(SelectObject(hBigWinGDC, hBigBitmap));
    } else {
      // Dropping the DC keeps the rule that a non-null hBigWinGDC has a bitmap of this window
      // selected, on which DeleteBigWinG and Paint rely.
      DeleteDC(hBigWinGDC);
      hBigWinGDC = nullptr;
    }
  }
  ::ReleaseDC(nullptr, screen);
}

// Measures sample texts in the window's font to place the columns, then works out how many columns
// and rows fit and sets both scroll bars to match. It has to run again after a change of size,
// settings or row count.
void TResults::SizeWindows(bool resetScroll) {
  if (GetHandle() == nullptr) return;
  const HWND hwnd = GetHandle();
  const TRect area = GetClientRect();
  HDC dc = ::GetDC(hwnd);
  HFONT font = morvane::MakeFont();
  HGDIOBJ old = SelectObject(dc, font);
  const SIZE label = morvane::TextSize(dc, "XXXXXXXXXXXX");
  ValuesLoc = label.cx;
  // Both this height and the column width below are divisors later on, so neither may be 0.
  ItemHeight = std::max<int>(label.cy, 1);
  ValuesWidth = std::max<int>(morvane::TextSize(dc, "00000000000").cx, 1);
  const int unitsWidth = morvane::TextSize(dc, "XXXXXXXX").cx;
  // The widest value text a column holds, and the widest unit text shown.
  const int valueText = morvane::TextSize(dc, "-0.000e+00 ").cx;
  int unitsText = morvane::TextSize(dc, "Units").cx;
  for (int row = 0, n = RowCount(); row < n; ++row)
    unitsText = std::max<int>(unitsText, morvane::TextSize(dc, UnitsList[row]).cx);
  SelectObject(dc, old);
  DeleteObject(font);
  ::ReleaseDC(hwnd, dc);

  if (Config->GetM2().Statistics) {
    // There are five columns in all, the current value and four statistics. With an area of 700,
    // labels 120, units 80 and columns of 110, 500 / 110 gives 4 columns; one is kept however
    // narrow the pane is.
    NumColumns = std::clamp((area.Width() - ValuesLoc - unitsWidth) / ValuesWidth, 1, 5);
    // A wider pane shows more columns, so the first one may have to move back: with 3 visible,
    // Column can be at most 2.
    Column = std::min(Column, 5 - NumColumns);
    EnableScrollBar(SB_HORZ, ESB_ENABLE_BOTH);
    SetScrollRange(SB_HORZ, 0, 5 - NumColumns);
  } else {
    NumColumns = 1;
    Column = 0;
    EnableScrollBar(SB_HORZ, ESB_DISABLE_BOTH);
    SetScrollRange(SB_HORZ, 0, 0);
  }
  UnitsLoc = ValuesLoc + NumColumns * ValuesWidth;
  // A pane narrower than the columns (the screen's font is wider than the one
  // they were made for) would cut the units off: they move left into the last
  // value column's spare room, never over its value.
  const int over = UnitsLoc + unitsText - area.Width();
  // The shift is limited to the room that the widest value leaves. In a column of 110 with a value
  // text of 90, units that stick out by 35 move left by 20.
  if (over > 0) UnitsLoc -= std::clamp(ValuesWidth - valueText, 0, over);
  if (resetScroll) {
    SetScrollPos(SB_VERT, 0);
    TopIndex = 0;
  }
  const int n = RowCount();
  // The 2 stands for the title line and the blank line under it. When all rows fit, an earlier
  // scroll position would only hide the first ones.
  if ((n + 2) * ItemHeight < area.Height()) {
    SetScrollPos(SB_VERT, 0);
    TopIndex = 0;
  }
  // One line is taken off for the titles. A height of 200 with lines of 20 gives 9, and 15 rows
  // then give a MaxIndex of 15 + 2 - 9 = 8; scrolled that far, rows 8 to 14 end at 180.
  ItemsDisplayed = area.Height() / ItemHeight - 1;
  MaxIndex = std::max(n + 2 - ItemsDisplayed, 0);
  if (area.Height() == (ItemsDisplayed + 2) * ItemHeight && MaxIndex != 0) --MaxIndex;
  if (MaxIndex > 0) {
    EnableScrollBar(SB_VERT, ESB_ENABLE_BOTH);
    SetScrollRange(SB_VERT, 0, MaxIndex);
  } else {
    EnableScrollBar(SB_VERT, ESB_DISABLE_BOTH);
    SetScrollRange(SB_VERT, 0, 0);
  }
}

// The message is posted rather than sent, so the client handles it after the current paint or size
// message and not inside it. The frame number travels in lParam.
void TResults::PostShown() {
  const HWND client = GetMDIClient() != nullptr ? GetMDIClient()->GetHandle() : nullptr;
  if (client != nullptr)
    ::PostMessage(client, morvane::kResultsShown, morvane::kResultsShown, Copies.Results.FrameNumber);
}

void TResults::Paint(TDC&, bool, TRect&) {
  // Without a surface nothing is drawn, but the capture object still hears
  // that the results were shown, or it would wait for them for ever.
  if (hBigWinGDC == nullptr) {
    PostShown();
    return;
  }
  const HWND hwnd = GetHandle();
  const TRect area = GetClientRect();
  const RECT fill{0, 0, area.Width(), area.Height()};
  FillRect(hBigWinGDC, &fill, GetSysColorBrush(COLOR_WINDOW));
  HFONT font = morvane::MakeFont();
  HGDIOBJ old = SelectObject(hBigWinGDC, font);
  SetBkMode(hBigWinGDC, TRANSPARENT);
  SetTextColor(hBigWinGDC, RGB(0, 0, 0));

  char text[morvane::kRowText];
  Config->LoadStringA(morvane::kLabelTitle, text, sizeof text);
  morvane::DrawText(hBigWinGDC, 0, 0, text);
  Config->LoadStringA(morvane::kUnitsTitle, text, sizeof text);
  morvane::DrawText(hBigWinGDC, UnitsLoc, 0, text);
  // Titles scroll with the values: with Column at 2, the second visible title is 30601 + 2 + 1,
  // Minimum.
  for (int k = 0; k < NumColumns && Column + k < 5; ++k) {
    Config->LoadStringA(morvane::kFirstValueTitle + Column + k, text, sizeof text);
    morvane::DrawText(hBigWinGDC, ValuesLoc + k * ValuesWidth, 0, text);
  }

  const bool statistics = Config->GetM2().Statistics;
  const int n = RowCount();
  int y = 2 * ItemHeight;
  // Rows below the bottom edge are still drawn, and GDI clips them to the bitmap.
  for (int row = TopIndex; row < n; ++row, y += ItemHeight) {
    SetTextColor(hBigWinGDC, RGB(0, 0, 0));
    morvane::DrawText(hBigWinGDC, UnitsLoc, y, UnitsList[row]);
    const int flag = ValuesPassFail[row];
    // A flag of -1 shows red and 1 green; other values stay black, as in rows without a test.
    const COLORREF value_colour = flag == -1 ? RGB(255, 0, 0) : (flag == 1 ? RGB(0, 160, 0) : RGB(0, 0, 0));
    // An uncalibrated total is a raw count: shown with thousands separators.
    const bool commas = std::strstr(LabelsList[row], "Total") != nullptr && Computations.EnergyOfBeam == 0.0;
    // The text is built in the buffer shared by all calls, so each result has to be drawn before
    // the next call. The list entry itself is not changed, and the clipboard text stays free of
    // separators.
    const auto value_text = [&](const char* value) {
      std::snprintf(text, sizeof text, "%s", value);
      if (commas) morvane::Commas(text, sizeof text);
      return text;
    };
    // With the current value in view, statistic k stands one column further right, at k + 1.
    if (!statistics || Column == 0) {
      SetTextColor(hBigWinGDC, value_colour);
      morvane::DrawText(hBigWinGDC, ValuesLoc, y, value_text(ValuesList[row]));
      SetTextColor(hBigWinGDC, RGB(0, 0, 0));
      if (statistics)
        for (int k = 0; k + 1 < NumColumns; ++k)
          morvane::DrawText(hBigWinGDC, ValuesLoc + (k + 1) * ValuesWidth, y, value_text(ValuesStatList[row * 4 + k]));
    } else {
      SetTextColor(hBigWinGDC, RGB(0, 0, 0));
      // The current value is scrolled out here, so the first visible column is statistic Column -
      // 1: Column 2 starts with Deviation, at row * 4 + 1.
      for (int k = 0; k < NumColumns && Column - 1 + k < 4; ++k)
        morvane::DrawText(hBigWinGDC, ValuesLoc + k * ValuesWidth, y,
                          value_text(ValuesStatList[row * 4 + Column - 1 + k]));
    }
    // A label longer than its column covers what runs under it.
    SetTextColor(hBigWinGDC, RGB(0, 0, 0));
    SetBkColor(hBigWinGDC, GetSysColor(COLOR_WINDOW));
    SetBkMode(hBigWinGDC, OPAQUE);
    morvane::DrawText(hBigWinGDC, 0, y, LabelsList[row]);
    SetBkMode(hBigWinGDC, TRANSPARENT);
  }
  // The font must be out of the DC before it can be deleted.
  SelectObject(hBigWinGDC, old);
  DeleteObject(font);

  // This DC covers the whole visible client area, so the copy is not limited to the part that was
  // marked for repainting.
  HDC dc = ::GetDC(hwnd);
  BitBlt(dc, 0, 0, area.Width(), area.Height(), hBigWinGDC, 0, 0, SRCCOPY);
  ::ReleaseDC(hwnd, dc);
  ::ValidateRect(hwnd, nullptr);
  PostShown();
}

void TResults::EvSize(UINT sizeType, TSize& size) {
  if (sizeType == SIZE_MINIMIZED) {
    TMDIChild::EvSize(sizeType, size);
    // A minimised window is not painted, and the capture object must not wait for it.
    PostShown();
  } else if (sizeType == SIZE_MAXIMIZED && !sizing_) {
    // MoveWindow can bring a further size message into this method before it returns. The flag
    // sends that one to the plain branch, which prevents endless moving.
    sizing_ = true;
    const TWindowAttr pane = GetMaxSizeAndPosition();
    MoveWindow(pane.X, pane.Y, pane.W, pane.H, true);
    sizing_ = false;
  } else {
    TMDIChild::EvSize(sizeType, size);
  }
  // The surface takes the new client size before the layout and the repaint that use it. The
  // layout also returns to the first row.
  NewBigWinG();
  SizeWindows(true);
  Invalidate(false);
}

void TResults::EvVScroll(UINT code, UINT pos, HWND) {
  int index = TopIndex;
  switch (code) {
    case SB_LINEUP:
      --index;
      break;
    case SB_LINEDOWN:
      ++index;
      break;
    case SB_PAGEUP:
      // The blank line under the titles is among the lines counted, so a page is one less: with
      // ItemsDisplayed at 9, eight rows fit and a page moves by 8.
      index -= ItemsDisplayed - 1;
      break;
    case SB_PAGEDOWN:
      index += ItemsDisplayed - 1;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      index = static_cast<int>(pos);
      break;
    default:
      break;
  }
  // The steps above may overshoot, and this is where the index is brought back into range. Scroll
  // codes without a case leave it as it was.
  TopIndex = std::clamp(index, 0, MaxIndex);
  SetScrollPos(SB_VERT, TopIndex);
  Invalidate(false);
}

void TResults::EvHScroll(UINT code, UINT pos, HWND) {
  int low = 0, high = 0;
  // The range comes from the scroll bar itself, where SizeWindows stored 0 to 5 - NumColumns; it
  // is 0 to 0 when the run statistics are off, and then Column cannot leave 0.
  GetScrollRange(SB_HORZ, low, high);
  int column = GetScrollPos(SB_HORZ);
  switch (code) {
    case SB_LINELEFT:
      --column;
      break;
    case SB_LINERIGHT:
      ++column;
      break;
    case SB_PAGELEFT:
      column = low;
      break;
    case SB_PAGERIGHT:
      column = high;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      column = static_cast<int>(pos);
      break;
    default:
      break;
  }
  Column = std::clamp(column, low, high);
  SetScrollPos(SB_HORZ, Column);
  Invalidate(false);
}

void TResults::EvLButtonDblClk(UINT, TPoint&) {
  // Sent rather than posted, so this handler returns only after the client has dealt with the
  // command.
  if (GetMDIClient() != nullptr)
    ::SendMessage(GetMDIClient()->GetHandle(), WM_COMMAND, morvane::CM_OPTIONSCOMPUTATIONS, 0);
}

void TResults::EvLButtonDown(UINT, TPoint&) {
  if (Config->GetContextHelp() && GetMDIClient() != nullptr)
    ::PostMessage(GetMDIClient()->GetHandle(), WM_COMMAND, morvane::kResultsHelpTopic, 0);
}

void TResults::EvPopup(UINT id) {
  // Changes are made to a copy. The member is not touched here; CcUpdateConfig renews it from the
  // configuration object.
  ComputationsStruct computations = Computations;
  switch (id) {
    case morvane::CM_RESULTSQUANT:
      computations.Quant = morvane::Toggle(computations.Quant);
      break;
    case morvane::CM_RESULTSELLIP:
      computations.Ellip = morvane::Toggle(computations.Ellip);
      break;
    case morvane::CM_RESULTSGAUSS:
      computations.Gauss = morvane::Toggle(computations.Gauss);
      break;
    case morvane::CM_RESULTSTOPHAT:
      computations.Tophat = morvane::Toggle(computations.Tophat);
      break;
    case morvane::CM_RESULTSDIVERGENCE:
      computations.Divergence = morvane::Toggle(computations.Divergence);
      break;
    case morvane::CM_RESULTSHISTOGRAM:
      computations.Histogram = morvane::Toggle(computations.Histogram);
      break;
    case morvane::CM_RESULTSSTATISTICS:
      computations.Statistics = morvane::Toggle(computations.Statistics);
      break;
    case morvane::CM_RESULTSRESETSTATISTICS:
      if (Config->GetCompute() != nullptr) Config->GetCompute()->ResetStatistics();
      break;
    case morvane::CM_RESULTSCOPY: {
      // The buffer starts as zeros because GetValues appends to a terminated text, and this gives
      // it an empty one.
      std::vector<char> line(morvane::kClipboardText, '\0');
      GetValues(line.data(), line.size());
      if (OpenClipboard(GetHandle())) {
        // A clipboard held by another program is left alone.
        if (EmptyClipboard()) {
          const std::size_t length = std::strlen(line.data());
          // The extra byte is zeroed by the allocation and ends the text, as CF_TEXT requires;
          // only the characters are copied.
          HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, length + 1);
          if (block != nullptr) {
            std::memcpy(GlobalLock(block), line.data(), length);
            GlobalUnlock(block);
            // Once the clipboard has accepted the block, the system owns it, so it must not be
            // freed or written to afterwards.
            SetClipboardData(CF_TEXT, block);
          }
        }
        CloseClipboard();
      }
      break;
    }
    default:
      break;
  }
  // Reached for all ids, so after a reset, a copy or an unknown id the settings are handed back
  // unchanged.
  Config->SetComputations(computations);
}
