/*
 * Builds a small MDI program that draws numbered bell curves and offers a menu, tool bar, status
 * bar, settings dialog and two-page print job. The application's constructor registers the
 * resources first, because the frame, its buttons and the dialog refer to them by id. Commands are
 * split between the active chart, the frame and the application, and several handlers log what
 * they did in one shared list. The frame's Grid flag links the menu command, the settings dialog
 * and the charts' painting. The frame holds the printer, but the application's destructor deletes
 * it.
 */
#include "platform/owl/tests/demo_app.h"

#include <cmath>
#include <cstring>

#include "platform/ui/ui.h"
#include "platform/win/string_resource.h"

namespace owl_demo {

// Handlers append to this in the order they run, for example "child 2: copy". Printing is logged
// only when it succeeds, and the settings only on OK.
std::vector<std::string> handled;

namespace {

// The list is flat: a popup's items follow it up to the one marked MF_END. On "&Help" the flag
// ends the menu bar itself, and on "&About..." it ends that last popup.
constexpr ui::MenuItemTemplate kMenu[] = {
    {MF_POPUP, 0, "&File"},
    {MF_STRING, CM_FILENEW, "&New\tCtrl+N"},
    {MF_STRING, CM_SETTINGS, "&Settings..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, CM_FILEPRINT, "&Print..."},
    {MF_STRING, CM_FILEPRINTSETUP, "P&rint Setup..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, CM_EXIT, "E&xit"},
    {MF_POPUP, 0, "&Edit"},
    {MF_STRING, CM_EDITCOPY, "&Copy\tCtrl+C"},
    {MF_STRING | MF_END, CM_EDITPASTE, "&Paste\tCtrl+V"},
    {MF_POPUP, 0, "&View"},
    {MF_STRING | MF_END, CM_GRID, "&Grid"},
    {MF_POPUP, 0, "&Window"},
    {MF_STRING, CM_CASCADECHILDREN, "&Cascade"},
    {MF_STRING, CM_TILECHILDREN, "&Tile"},
    {MF_STRING | MF_END, CM_ARRANGEICONS, "&Arrange Icons"},
    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_STRING | MF_END, CM_HELPABOUT, "&About..."},
};

// Keyed by the command's or gadget's id. Each text has a full sentence, a line feed and a short
// name.
constexpr winlayer::StringResource kStrings[] = {
    {CM_FILENEW, "Opens a new chart window\nNew chart"},
    {CM_FILEPRINT, "Prints the charts\nPrint"},
    {CM_EDITCOPY, "Copies the chart\nCopy"},
    {CM_EDITPASTE, "Pastes a chart\nPaste"},
    {CM_SETTINGS, "Changes the settings\nSettings"},
    {CM_HELPABOUT, "Shows who made this\nAbout"},
    {CM_GRID, "Shows the grid\nGrid"},
    {IdTextGadget, "The run's state\nState"},
};

// 20 x 20 glyphs: '.' the button face, 'k' black, 'w' white, 'b' blue, 'r' red, 'y' yellow, 'g' grey.
constexpr const char* kNewGlyph[20] = {
    "....................", "...kkkkkkkkkk.......", "...kwwwwwwwwkk......", "...kwwwwwwwwkwk.....",
    "...kwwwwwwwwkkkk....", "...kwwwwwwwwwwwk....", "...kwbbbbbbbbwwk....", "...kwwwwwwwwwwwk....",
    "...kwbbbbbbwwwwk....", "...kwwwwwwwwwwwk....", "...kwbbbbbbbbwwk....", "...kwwwwwwwwwwwk....",
    "...kwrrrrrwwwwwk....", "...kwwwwwwwwwwwk....", "...kwbbbbbbbbwwk....", "...kwwwwwwwwwwwk....",
    "...kwwwwwwwwwwwk....", "...kkkkkkkkkkkkk....", "....................", "...................."};
constexpr const char* kCopyGlyph[20] = {
    "....................", ".kkkkkkkk...........", ".kwwwwwwk...........", ".kwbbbbwk...........",
    ".kwwwwwwk...........", ".kwbbbkkkkkkkk......", ".kwwwwkwwwwwwkk.....", ".kwbbbkwbbbbwkwk....",
    ".kwwwwkwwwwwwkkkk...", ".kkkkkkwbbbbbbbwk...", "......kwwwwwwwwwk...", "......kwbbbbbbbwk...",
    "......kwwwwwwwwwk...", "......kwbbbbbbbwk...", "......kwwwwwwwwwk...", "......kkkkkkkkkkk...",
    "....................", "....................", "....................", "...................."};
constexpr const char* kPasteGlyph[20] = {
    "....................", "......kkkkk.........", "..kkkkgyyygkkkk.....", "..kyyygkkkgyyyk.....",
    "..kyykkkkkkkkyk.....", "..kyyyyyyyyyyyk.....", "..kyyyyykkkkkkkkk...", "..kyyyyykwwwwwwkwk..",
    "..kyyyyykwbbbbwkkkk.", "..kyyyyykwwwwwwwwwk.", "..kyyyyykwbbbbbbbwk.", "..kyyyyykwwwwwwwwwk.",
    "..kyyyyykwbbbbbbbwk.", "..kyyyyykwwwwwwwwwk.", "..kkkkkkkwbbbbbbbwk.", "........kwwwwwwwwwk.",
    "........kkkkkkkkkkk.", "....................", "....................", "...................."};
constexpr const char* kPrintGlyph[20] = {
    "....................", ".....kkkkkkkkk......", ".....kwwwwwwwk......", ".....kwbbbbbwk......",
    ".....kwwwwwwwk......", ".....kwbbbbbwk......", "..kkkkkkkkkkkkkkk...", ".kgggggggggggggggk..",
    ".kgwwwwwwwwwwwwwgk..", ".kgggggggggggggyyk..", ".kgggggggggggggggk..", ".kkkkkkkkkkkkkkkkk..",
    ".kgkwwwwwwwwwwwkgk..", "..kkwbbbbbbbbbwkk...", "....kwwwwwwwwwwk....", "....kkkkkkkkkkkk....",
    "....................", "....................", "....................", "...................."};
constexpr const char* kGridGlyph[20] = {
    "....................", "....................", "..ggggggggggggggg...", "..gwwwwgwwwwgwwwg...",
    "..gwwwwgwwwwgwwwg...", "..gwwwwgwwwwgwwwg...", "..ggggggggggggggg...", "..gwwwwgwwwwgwwwg...",
    "..gwbwwgwwwwgwwwg...", "..gwwbwgwwwwgwwwg...", "..ggggbggggggrggg...", "..gwwwwbwwwwgwrwg...",
    "..gwwwwgbwwwgrwwg...", "..gwwwwgwbbbrwwwg...", "..ggggggggggggggg...", "....................",
    "....................", "....................", "....................", "...................."};

// The order must match the letters in RegisterGlyph's string, because a pixel is stored as its
// letter's place there: 'b' is the fourth letter, so it is stored as 3 and takes the fourth entry.
constexpr RGBQUAD kGlyphColours[] = {
    {192, 192, 192, 0},  // '.' the button face
    {0, 0, 0, 0},        // 'k'
    {255, 255, 255, 0},  // 'w'
    {128, 0, 0, 0},      // 'b' dark blue (blue, green, red)
    {0, 0, 192, 0},      // 'r'
    {0, 255, 255, 0},    // 'y'
    {128, 128, 128, 0},  // 'g'
};

// Adding a glyph may move the inner vectors, but a moved vector keeps its buffer, so pointers
// already given to registered bitmaps stay valid.
std::vector<std::vector<BYTE>>& GlyphPixels() {
  static auto* pixels = new std::vector<std::vector<BYTE>>;  // lives until exit: the resources point at it
  return *pixels;
}

void RegisterGlyph(UINT id, const char* const (&rows)[20]) {
  std::vector<BYTE> pixels;
  for (const char* row : rows) {
    // Turns a letter into its colour index, so 'w' becomes 2. Rows may hold only these seven
    // letters and need 20 of them each.
    for (int x = 0; x < 20; ++x) pixels.push_back(static_cast<BYTE>(std::strchr(".kwbryg", row[x]) - ".kwbryg"));
  }
  GlyphPixels().push_back(std::move(pixels));
  ui::RegisterBitmap(nullptr, static_cast<WORD>(id),
                     ui::BitmapTemplate{20, 20, 8, kGlyphColours, GlyphPixels().back().data()});
}

// The order matters: it is the tab order, and a label's mnemonic moves the focus to the control
// after it. WS_GROUP on the first radio button and next on OK makes the two radio buttons one
// group, in which choosing one clears the other.
constexpr ui::DialogItem kSettingsItems[] = {
    {-1, WC_BUTTON, "Chart", BS_GROUPBOX, 7, 4, 120, 64},
    {IdGrid, WC_BUTTON, "Show &grid", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 14, 16, 100, 10},
    {-1, WC_STATIC, "&Title:", SS_LEFT, 14, 32, 30, 8},
    {IdTitle, WC_EDIT, "", ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, 44, 30, 76, 12, WS_EX_CLIENTEDGE},
    {-1, WC_STATIC, "&Units:", SS_LEFT, 14, 50, 30, 8},
    {IdUnits, WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 44, 48, 76, 60},
    {-1, WC_STATIC, "&Frames:", SS_LEFT, 134, 6, 60, 8},
    {IdFrames, WC_LISTBOX, "", LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 134, 16, 80, 52, WS_EX_CLIENTEDGE},
    {-1, WC_STATIC, "G&ain:", SS_LEFT, 7, 78, 30, 8},
    {IdGain, WC_SCROLLBAR, "", SBS_HORZ | WS_TABSTOP | WS_GROUP, 44, 76, 170, 10},
    {IdColour, WC_BUTTON, "&Colour", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 44, 92, 60, 10},
    {IdMono, WC_BUTTON, "&Monochrome", BS_AUTORADIOBUTTON, 110, 92, 70, 10},
    {IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 110, 110, 50, 14},
    {IDCANCEL, WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 164, 110, 50, 14},
};
constexpr ui::DialogTemplate kSettingsDialog{
    "Chart Settings", DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 221, 131, kSettingsItems};

// The chart an MDI child shows: a Gaussian profile over a grid.
class TChart : public TWindow {
 public:
  TChart(TWindow* parent, int number) : TWindow(parent), number_(number) { SetBkgndColor(TColor::SysWindow); }

  void Paint(TDC& dc, bool, TRect&) override {
    const TRect area = GetClientRect();
    if (area.IsEmpty()) return;
    // The flag is read at each paint, so charts share one setting. When the main window is not a
    // TDemoFrame the grid is drawn.
    auto* frame = dynamic_cast<TDemoFrame*>(GetApplicationObject()->GetMainWindow());
    if (!frame || frame->Grid) {
      TPen grid(TColor(200, 200, 200), 1, PS_DOT);
      dc.SelectObject(grid);
      for (int x = area.left; x < area.right; x += 20) {
        dc.MoveTo(x, area.top);
        dc.LineTo(x, area.bottom);
      }
      for (int y = area.top; y < area.bottom; y += 20) {
        dc.MoveTo(area.left, y);
        dc.LineTo(area.right, y);
      }
      // The pen is destroyed at the end of this block, so the DC must let go of it first.
      dc.RestorePen();
    }
    TPen curve(number_ % 2 ? TColor(0, 0, 160) : TColor(160, 0, 0), 2);
    dc.SelectObject(curve);
    // A higher number gives a narrower curve. Chart 1 in an area 700 wide has a sigma of 100, so
    // its left edge lies at t = -3.5.
    const double sigma = area.Width() / (6.0 + number_);
    for (int x = area.left; x < area.right; ++x) {
      const double t = (x - area.left - area.Width() / 2.0) / sigma;
      // The curve keeps 10 pixels free below and 30 above. In a height of 340 the peak rises 300
      // over the base line, while at t = -3.5 the rise is under one pixel and is cut to 0.
      const int y = area.bottom - 10 - static_cast<int>((area.Height() - 40) * std::exp(-t * t / 2));
      if (x == area.left) {
        dc.MoveTo(x, y);
      } else {
        dc.LineTo(x, y);
      }
    }
    dc.RestorePen();
    // A negative height asks for the height of the characters without the leading above them.
    TFont font("Arial", -13, 0, 0, 0, FW_BOLD);
    dc.SelectObject(font);
    dc.SetBkMode(TRANSPARENT);
    const std::string label = "Beam profile " + std::to_string(number_);
    dc.TextOut(area.left + 8, area.top + 6, label.c_str());
    dc.RestoreFont();
  }

 private:
  int number_;
};

}  // namespace

void RegisterResources() {
  // A second application object in the same process must not register the resources and store the
  // glyph pixels again.
  static bool done = false;
  if (done) return;
  done = true;
  ui::RegisterMenuTemplate(nullptr, IdMenu, kMenu);
  winlayer::RegisterStringTable(nullptr, kStrings);
  ui::RegisterDialogTemplate(nullptr, IdSettingsDialog, kSettingsDialog);
  // A bitmap has the same id as its command, which is why the tool bar's buttons are given one id
  // twice.
  RegisterGlyph(CM_FILENEW, kNewGlyph);
  RegisterGlyph(CM_EDITCOPY, kCopyGlyph);
  RegisterGlyph(CM_EDITPASTE, kPasteGlyph);
  RegisterGlyph(CM_FILEPRINT, kPrintGlyph);
  RegisterGlyph(CM_GRID, kGridGlyph);
}

// clang-format off
DEFINE_RESPONSE_TABLE1(TDemoChild, TMDIChild)
  EV_COMMAND(CM_EDITCOPY, CmEditCopy),
  EV_COMMAND_ENABLE(CM_EDITCOPY, CeEditCopy),
END_RESPONSE_TABLE;
// clang-format on

TDemoChild::TDemoChild(TMDIClient& client, int number)
    : TMDIChild(client, ("Chart " + std::to_string(number)).c_str()), Number(number) {
  // The chart has this window as its parent, which deletes it along with its other children.
  SetClientWindow(new TChart(this, number));
}

void TDemoChild::CmEditCopy() { handled.push_back("child " + std::to_string(Number) + ": copy"); }
void TDemoChild::CeEditCopy(TCommandEnabler& enabler) { enabler.Enable(true); }

// clang-format off
DEFINE_RESPONSE_TABLE1(TDemoFrame, TDecoratedMDIFrame)
  EV_COMMAND(CM_FILENEW, CmFileNew),
  EV_COMMAND(CM_SETTINGS, CmSettings),
  EV_COMMAND(CM_FILEPRINT, CmFilePrint),
  EV_COMMAND(CM_FILEPRINTSETUP, CmFilePrintSetup),
  EV_COMMAND(CM_GRID, CmToggleGrid),
  EV_COMMAND_ENABLE(CM_GRID, CeToggleGrid),
END_RESPONSE_TABLE;
// clang-format on

TDemoFrame::TDemoFrame() : TDecoratedMDIFrame("Beam Charts", IdMenu, *new TMDIClient, true) {
  Attr.X = 40;
  Attr.Y = 30;
  Attr.W = 760;
  Attr.H = 540;
  ControlBar = new TControlBar(this);
  ControlBar->Insert(*new TButtonGadget(CM_FILENEW, CM_FILENEW, TButtonGadget::Command, true));
  ControlBar->Insert(*new TSeparatorGadget(6));
  ControlBar->Insert(*new TButtonGadget(CM_EDITCOPY, CM_EDITCOPY, TButtonGadget::Command, true));
  ControlBar->Insert(*new TButtonGadget(CM_EDITPASTE, CM_EDITPASTE, TButtonGadget::Command, true));
  ControlBar->Insert(*new TSeparatorGadget(6));
  ControlBar->Insert(*new TButtonGadget(CM_FILEPRINT, CM_FILEPRINT, TButtonGadget::Command, true));
  ControlBar->Insert(*new TSeparatorGadget(6));
  // This button stays down while the grid is on, following the check that CeToggleGrid sets; the
  // others spring back.
  ControlBar->Insert(*new TButtonGadget(CM_GRID, CM_GRID, TButtonGadget::NonExclusive, true));
  ControlBar->Insert(*new TSeparatorGadget(12));
  ControlBar->Insert(*new TTextGadget(IdTextGadget, TGadget::Recessed, TTextGadget::Center, 12, "Live"));
  ControlBar->EnableTooltip(true);
  Insert(*ControlBar, TDecoratedFrame::Top);
  StatusBar = new TStatusBar(this);
  StatusBar->Insert(*new TTextGadget(0, TGadget::Recessed, TTextGadget::Right, 8, "Frame 1"));
  StatusBar->Insert(*new TTextGadget(0, TGadget::Recessed, TTextGadget::Right, 6, "OK"));
  Insert(*StatusBar, TDecoratedFrame::Bottom);
  std::strcpy(Settings.Title, "Run 1");
  Settings.Grid = 1;
  // The byte B5 is the micro sign in the Windows Latin code page. The escape ends before 'm'
  // because that is not a hex digit.
  Settings.Units.AddString("\xB5m");
  // The second argument marks the entry as selected, so the dialog opens with "mm" and, below,
  // "Frame 2" chosen.
  Settings.Units.AddString("mm", true);
  Settings.Frames.AddString("Frame 1");
  Settings.Frames.AddString("Frame 2", true);
  Settings.Frames.AddString("Frame 3");
  Settings.Gain = TScrollBarData{0, 100, 40};
  Settings.Colour = 1;
}

TDemoChild* TDemoFrame::NewChild() {
  // The count is raised before use, so the first chart is number 1. Closing a chart does not lower
  // it here, so its number is not given out again.
  auto* child = new TDemoChild(*GetClientWindow(), ++Children);
  child->Create();
  return child;
}

void TDemoFrame::CmFileNew() {
  handled.push_back("frame: new");
  NewChild();
}

void TDemoFrame::CmSettings() {
  TDialog dialog(this, IdSettingsDialog);
  // These objects attach to the template's controls by id, and the dialog deletes them as its
  // children. Transfer visits them in the order they are made, so that order must match the fields
  // of TSettingsData.
  new TCheckBox(&dialog, IdGrid);
  // The limit is the size of the Title field, so the edit control transfers just as many bytes as
  // the record sets aside.
  new TEdit(&dialog, IdTitle, sizeof Settings.Title);
  new TComboBox(&dialog, IdUnits);
  new TListBox(&dialog, IdFrames);
  new TScrollBar(&dialog, IdGain);
  new TRadioButton(&dialog, IdColour);
  new TRadioButton(&dialog, IdMono);
  // The dialog works on a copy, so Cancel leaves Settings and Grid as they were.
  TSettingsData data = Settings;
  dialog.SetTransferBuffer(&data);
  if (dialog.Execute() == IDOK) {
    Settings = data;
    Grid = data.Grid != 0;
    handled.push_back("frame: settings");
  }
}

void TDemoFrame::CmFilePrint() {
  // Made at first use and then kept, so what the user picks in the printer set-up also holds for
  // later print jobs.
  if (!Printer) Printer = new TPrinter;
  TDemoPrintout printout("Beam Charts");
  if (Printer->Print(this, printout, false)) handled.push_back("frame: printed");
}

void TDemoFrame::CmFilePrintSetup() {
  if (!Printer) Printer = new TPrinter;
  Printer->Setup(this);
}

void TDemoFrame::CmToggleGrid() {
  Grid = !Grid;
  handled.push_back("frame: grid");
}
void TDemoFrame::CeToggleGrid(TCommandEnabler& enabler) {
  enabler.SetCheck(Grid ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}

// clang-format off
DEFINE_RESPONSE_TABLE1(TDemoApp, TApplication)
  EV_COMMAND(CM_HELPABOUT, CmHelpAbout),
  EV_COMMAND(CM_EXIT, CmFileExit),
END_RESPONSE_TABLE;
// clang-format on

TDemoApp::TDemoApp() : TApplication("Beam Charts") { RegisterResources(); }

TDemoApp::~TDemoApp() {
  // The base class destructor has not run yet, so the frame can still be reached; it is null when
  // no main window was made. Clearing the pointer leaves the frame no deleted printer to use.
  if (auto* frame = Frame()) {
    delete frame->Printer;
    frame->Printer = nullptr;
  }
}

void TDemoApp::InitMainWindow() { SetMainWindow(new TDemoFrame); }

void TDemoApp::CmHelpAbout() { handled.push_back("application: about"); }

void TDemoApp::CmFileExit() {
  // Closing goes through the CanClose questions, so a window can refuse and the program then runs
  // on.
  if (GetMainWindow()) GetMainWindow()->CloseWindow();
}

void TDemoPrintout::GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) {
  minPage = 1;
  // PrintPage knows two layouts, page 1 and any other. A higher maximum would repeat the ruled
  // page until its own layout is added.
  maxPage = 2;
  selFromPage = selToPage = 0;
}

namespace {

// An 8-bit picture of a beam spot, dark in the middle on a grey scale that
// runs from white (0) to black (255), stretched over `area`.
void PrintBeamImage(TDC& dc, const TRect& area) {
  constexpr int kSide = 64;
  // BITMAPINFO declares room for one colour only. This struct puts all 256 straight after the
  // header, where an 8-bit picture needs them, and is cast for the call below.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info{};
  info.header.biSize = sizeof info.header;
  info.header.biWidth = kSide;
  // A positive height means the first row in memory is the bottom one. The spot is symmetric, so
  // it looks the same either way.
  info.header.biHeight = kSide;
  info.header.biPlanes = 1;
  info.header.biBitCount = 8;
  info.header.biClrUsed = 256;
  for (int i = 0; i < 256; ++i) {
    const auto level = static_cast<BYTE>(255 - i);
    info.colours[i] = RGBQUAD{level, level, level, 0};
  }
  std::vector<BYTE> pixels(kSide * kSide);  // rows of 64 are already 4-byte aligned
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      // The half moves the centre between pixels 31 and 32, and the divisors make the spot wider
      // than high. The four middle pixels come to 254, almost black, and the corners to 0, which
      // is white.
      const double dx = (x - kSide / 2 + 0.5) / 12.0, dy = (y - kSide / 2 + 0.5) / 9.0;
      pixels[static_cast<std::size_t>(y) * kSide + x] = static_cast<BYTE>(255 * std::exp(-(dx * dx + dy * dy) / 2));
    }
  }
  dc.StretchDIBits(area, TRect(0, 0, kSide, kSide), pixels.data(), reinterpret_cast<const BITMAPINFO&>(info),
                   DIB_RGB_COLORS);
  TPen frame(TColor::Black, 1);
  dc.SelectObject(frame);
  // Without the empty brush, Rectangle would fill its inside and cover the picture just drawn.
  dc.SelectStockObject(NULL_BRUSH);
  dc.Rectangle(area);
  dc.RestorePen();
  dc.RestoreBrush();
}

}  // namespace

void TDemoPrintout::PrintPage(int page, TRect&, unsigned) {
  Printed.push_back(page);
  // DC is set by SetPrintParams, so a page can be printed only after that call.
  TPrintDC& dc = *DC;
  // 100 logical units to the inch.
  dc.SetMapMode(MM_ANISOTROPIC);
  // The extents take effect only in the mapping mode set just before. 100 units span the pixels of
  // one inch: at 300 pixels per inch, x = 150 lands on pixel 450, an inch and a half in. Both
  // extents are positive, so y grows downwards.
  dc.SetWindowExt(TSize(100, 100));
  dc.SetViewportExt(TSize(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY)));
  // The height is in logical units, so 20 is a fifth of an inch. The font must be selected after
  // the mapping is set, because its size in pixels is worked out from it.
  TFont heading("MS Sans Serif", -20, 0, 0, 0, FW_BOLD);
  dc.SelectObject(heading);
  const std::string title = std::string(GetTitle()) + ", page " + std::to_string(page);
  if (page == 1) {
    TBrush black(TColor::Black);
    // A square of exactly one inch, and the picture below is three inches wide, so the scale can
    // be measured on the printed page.
    dc.FillRect(TRect(25, 25, 125, 125), black);
    dc.TextOut(150, 50, title.c_str());
    PrintBeamImage(dc, TRect(50, 200, 350, 500));
  } else {
    dc.TextOut(50, 50, title.c_str());
    TPen rule(TColor::Black, 4);  // 4/100 inch
    dc.SelectObject(rule);
    // Five rules, 6.5 inches long, at y = 120, 150, 180, 210 and 240.
    for (int i = 0; i < 5; ++i) {
      dc.MoveTo(50, 120 + i * 30);
      dc.LineTo(700, 120 + i * 30);
    }
    dc.RestorePen();
  }
  // The heading font ends with this method, so the DC releases it first. Pixel mapping is then put
  // back for whatever uses the DC next.
  dc.RestoreFont();
  dc.SetMapMode(MM_TEXT);
}

}  // namespace owl_demo
