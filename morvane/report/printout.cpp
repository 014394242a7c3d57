/*
 * Lays out and draws a single report page, either for the current frame or for M2. BeginPrinting
 * takes a snapshot of the print settings, and PrintPage then opens a PageDC, sets the scaled
 * mapping, draws the parts asked for and restores the mapping. The drawing methods use page_,
 * which exists only during that span, and the column sizes that Columns measures. Pictures and
 * table rows come from virtual sources, which give an empty picture or null when their window is
 * absent, and the page is then drawn without that part.
 */
#include "morvane/report/printout.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "morvane/config/config.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/m2/plot/plot_window.h"
#include "morvane/results/result_rows.h"
#include "morvane/views/beam.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/text.h"
#include "platform/gdi/window_dc.h"
#include "platform/win/rect.h"
#include "platform/win/window_position.h"

namespace {

// The groups that end a frame's table and begin the M2 page's.
bool NamesLaserGroup(const char* label) {
  // The match is case-sensitive and accepts the word anywhere in the label, so a plain row such as
  // "Laser Power" counts as well as a group title.
  return std::strstr(label, "Laser") || std::strstr(label, "Statistics") || std::strstr(label, "Real Time");
}

// Reads a fixed-size field that may fill its array without a terminator: eight characters in a
// char[8] give all eight and no more.
std::string Field(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

std::string LaserLine(const M2Struct& m2) {
  return Field(m2.LaserModel, sizeof m2.LaserModel) + " " + Field(m2.SerialNumber, sizeof m2.SerialNumber) + " " +
         Field(m2.Comment, sizeof m2.Comment);
}

// Maps a row's pass/fail state to its font: -1 failed, 1 passed, 0 plain. Another state keeps the
// font of the row before, so the callers hand in their running font. The result may refer to that
// argument, which must therefore outlive it.
const PageFont& ValueFont(int state, const PageFont& previous) {
  if (state == -1) return APXPrintOut::kFailedFont;
  if (state == 1) return APXPrintOut::kPassedFont;
  if (state == 0) return APXPrintOut::kValueFont;
  return previous;
}

}  // namespace

APXPrintOut::APXPrintOut(TPrinter* printer, const char* title, bool scale, bool printFrame, TConfig* config,
                         TFrameBuffer* framebuffer)
    : TPrintout(title),
      Config(config),
      Framebuffer(framebuffer),
      Printer(printer),
      Scale(scale),
      PrintFrame(printFrame) {}

APXPrintOut::~APXPrintOut() = default;

void APXPrintOut::GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) {
  // The zeros offer no page range to choose from, as there is just one page.
  minPage = maxPage = selFromPage = selToPage = 0;
}

void APXPrintOut::BeginPrinting() {
  page_ = MakePage();
  // Runs the mapping set-up and its undoing once on a page of its own, which is dropped again
  // before the real page is drawn.
  if (page_) {
    TRect scratch;
    BeginPage(scratch);
    EndPage();
    page_.reset();
  }
  if (Printer) {
    Printer->GetSetup().MinPage = 1;
    Printer->GetSetup().MaxPage = 1;
  }
  // PrintPage works from this copy, so BeginPrinting must run first; otherwise the settings are
  // still the defaults.
  PrintData = Config->GetPrintData();
  TPrintout::BeginPrinting();
}

bool APXPrintOut::HasPage(int page) {
  if (!Printer) return page == 1;
  const TPrintDialog::TData& setup = Printer->GetSetup();
  return setup.MinPage <= page && page <= setup.MaxPage;
}

std::unique_ptr<PageDC> APXPrintOut::MakePage() {
  if (!DC) return nullptr;
  return MakePageDC(DC->GetHDC());
}

ScreenMetrics APXPrintOut::Screen() {
  HDC screen = GetDC(nullptr);
  // The 16 stands in for the font height when the text can't be measured, and makes the font
  // factor in BeginPage 1.
  ScreenMetrics metrics{GetDeviceCaps(screen, LOGPIXELSX), GetDeviceCaps(screen, LOGPIXELSY), 16};
  SIZE size{};
  if (GetTextExtentPoint32(screen, "X", 1, &size) && size.cy > 0) metrics.font_height = size.cy;
  ReleaseDC(nullptr, screen);
  return metrics;
}

PagePicture APXPrintOut::BeamPicture() {
  auto* beam = dynamic_cast<TBeam*>(Config->GetBeam());
  if (!beam || !beam->GetHandle()) return {};
  // The frame as displayed: overlays, palette and display settings included.
  beam->Invalidate(true);
  // Forces the repaint to happen now, so that the surface is up to date before it is copied. The
  // returned DC stays the beam window's and is not released here.
  beam->UpdateWindow();
  RECT client{};
  GetClientRect(beam->GetHandle(), &client);
  return {beam->GetSurfaceDC(), nullptr, nullptr, static_cast<int>(beam->GetBitmapWidth()),
          static_cast<int>(client.bottom - client.top)};
}

PagePicture APXPrintOut::PlotPicture() {
  auto* plot = dynamic_cast<M2PlotWindow*>(Config->GetM2PlotWindow());
  if (!plot || !plot->GetSurfaceBits()) return {};
  const WinGInfo& info = plot->GetBigInfo();
  // A top-down DIB has a negative biHeight, so the absolute value is given as the picture's
  // height. The bits stay in the plot window's memory.
  return {nullptr, reinterpret_cast<const BITMAPINFO*>(&info), plot->GetSurfaceBits(),
          static_cast<int>(info.Header.biWidth), std::abs(static_cast<int>(info.Header.biHeight))};
}

const morvane::ResultRows* APXPrintOut::Rows() {
  return dynamic_cast<const morvane::ResultRows*>(Config->GetResultsWin());
}

// Sets up units of about one screen pixel. With a page 4800 dots wide at 600 dpi and a 96 dpi
// screen, MulDiv gives 768 units; a screen font 20 high scales that by 16/20 to 614, so each unit,
// and the text with it, grows. Without Scale, rect and the mapping are left alone.
void APXPrintOut::BeginPage(TRect& rect) {
  if (!Scale || !page_) return;
  const ScreenMetrics screen = Screen();
  const int font = screen.font_height > 0 ? screen.font_height : 16;
  const int printer_x = page_->GetDeviceCaps(LOGPIXELSX);
  const int printer_y = page_->GetDeviceCaps(LOGPIXELSY);
  const int w = static_cast<int>(MulDiv(PageSize.cx, screen.dpi_x, printer_x) * (16.0 / font));
  const int h = static_cast<int>(MulDiv(PageSize.cy, screen.dpi_y, printer_y) * (16.0 / font));
  rect = TRect(0, 0, w, h);
  // The mode comes first, since GDI ignores extents set in its fixed-scale modes. The replaced
  // values are kept for EndPage.
  PrevMode = page_->SetMapMode(MapMode);
  OldVExt = page_->SetViewportExt(PageSize);
  OldWExt = page_->SetWindowExt(TSize(w, h));
}

void APXPrintOut::EndPage() {
  if (!Scale || !page_) return;
  // The extents go back while the anisotropic mode is still in force, and the mode last.
  page_->SetWindowExt(OldWExt);
  page_->SetViewportExt(OldVExt);
  page_->SetMapMode(PrevMode);
}

void APXPrintOut::PrintPage(int, TRect& rect, unsigned) {
  page_ = MakePage();
  if (!page_) return;
  TRect local;
  BeginPage(local);
  // The drawing methods need the rectangle in page units, so it is converted here and turned back
  // for the caller before EndPage removes the mapping.
  if (Scale) page_->DPtoLP(rect);
  if (PrintFrame) {
    if (PrintData.PrintBeamImage) {
      PrintBMP(rect);
      // The picture starts at 50 and is usually 480 high, ending at 530, so the table is moved
      // down by 550. Without the picture it starts at the top and is printed whatever PrintResults
      // says.
      if (PrintData.PrintResults) PrintResults(rect, 550);
    } else {
      PrintResults(rect, 0);
    }
  } else {
    if (PrintData.PrintM2Plot) {
      PrintM2Plot(rect);
      if (PrintData.PrintM2Results) PrintM2Results(rect, 550);
    } else {
      PrintM2Results(rect, 0);
    }
  }
  if (Scale) page_->LPtoDP(rect);
  EndPage();
  page_.reset();
}

void APXPrintOut::PrintHeading(TRect&) {
  const int frame = Config->GetCurrentFrame();
  if (!Framebuffer->ValidFrame(frame)) return;
  page_->SelectFont(kHeadingFont);
  page_->TextOut(80, 0, LaserLine(Config->GetM2()).c_str());
  page_->Line(80, 15, 704, 15);
  if (const ZEVHeader* header = Framebuffer->GetInfo(frame)) {
    char text[64];
    // The date parts are padded with blanks and the time parts with zeros: month 3 prints as " 3",
    // minute 5 as "05".
    std::snprintf(text, sizeof text, "%2d/%2d/%2d,%.2d:%.2d:%.2d.%.2d", static_cast<int>(header->Date.Month),
                  static_cast<int>(header->Date.Day), static_cast<int>(header->Date.Year), header->Time.ti_hour,
                  header->Time.ti_min, header->Time.ti_sec, header->Time.ti_hund);
    page_->TextOut(550, 16, text);
  }
  page_->Line(80, 35, 704, 35);
}

void APXPrintOut::PrintM2Heading(TRect&) {
  page_->SelectFont(kHeadingFont);
  page_->TextOut(80, 0, LaserLine(Config->GetM2()).c_str());
  // The M2 page is dated by frame 1, not by the current frame; without a header the date is left
  // out.
  if (const ZEVHeader* header = Framebuffer->GetInfo(1)) {
    char text[48];
    std::snprintf(text, sizeof text, "%2d/%2d/%2d", static_cast<int>(header->Date.Month),
                  static_cast<int>(header->Date.Day), static_cast<int>(header->Date.Year));
    page_->TextOut(550, 16, text);
  }
  page_->Line(80, 15, 704, 15);
}

void APXPrintOut::PrintBMP(TRect& rect) {
  const int frame = Config->GetCurrentFrame();
  if (!Framebuffer->ValidFrame(frame)) return;
  Config->SetCurrentFrame(frame);
  const PagePicture picture = BeamPicture();
  const int w = picture.width;
  const int h = std::abs(picture.height);
  PrintHeading(rect);
  // Tested after the heading, so a page without a picture still gets its heading.
  if (w <= 0 || h <= 0) return;
  int width = 512, height = 480;
  // Keeps the picture's proportions. A wide one is 480 high, so 640 by 480 stays 640 by 480; a
  // square or tall one is 512 wide, so 1024 by 1024 becomes 512 by 512.
  if (w > h) {
    width = static_cast<int>(480.0 * w / h + 0.5);
  } else {
    height = static_cast<int>(512.0 * h / w);
  }
  // Centres the picture: 640 wide on a page of 768 starts at 64. One as wide as the page or wider
  // starts at 0.
  const int left = width < rect.Width() ? (rect.Width() - width) / 2 : 0;
  page_->StretchPicture(TRect(left, 50, left + width, 50 + height), picture);
}

void APXPrintOut::PrintM2Plot(TRect& rect) {
  const int frame = Config->GetCurrentFrame();
  if (!Framebuffer->ValidFrame(frame)) return;
  Config->SetCurrentFrame(frame);
  const PagePicture picture = PlotPicture();
  PrintM2Heading(rect);
  if (picture.width <= 0 || picture.height == 0) return;
  // The plot is always stretched to 512 by 480, whatever its own proportions.
  page_->StretchPicture(TRect(120, 50, 120 + 512, 50 + 480), picture);
}

// Measures the table's columns. With a label width of 160 and a value width of 90, x is 80, 240,
// 330, 420, 510, 600, and the units stand at 690; without statistics they move up to 330, the
// place of the mean. The heading font must be selected before measuring, and it stays selected for
// the captions and labels that follow.
void APXPrintOut::Columns(bool statistics, int (&x)[7]) {
  page_->SelectFont(kHeadingFont);
  const TSize label = page_->GetTextExtent("XXXXXXXXXXXXXXXXXXXX");
  label_width_ = label.cx;
  line_ = label.cy;
  value_width_ = page_->GetTextExtent("000000000000000").cx;
  for (int i = 0; i < 6; ++i) x[i] = 80 + (i == 0 ? 0 : label_width_ + (i - 1) * value_width_);
  x[6] = 80 + label_width_ + (statistics ? 5 : 1) * value_width_;
}

namespace {

void Captions(PageDC& page, int y, bool statistics, const int (&x)[7]) {
  page.TextOut(x[1], y, "Current");
  if (statistics) {
    page.TextOut(x[2], y, "Mean");
    page.TextOut(x[3], y, "Deviation");
    page.TextOut(x[4], y, "Minimum");
    page.TextOut(x[5], y, "Maximum");
  }
  page.TextOut(x[6], y, "Units");
}

}  // namespace

void APXPrintOut::PrintResults(TRect& rect, int y) {
  PrintHeading(rect);
  const bool statistics = Config->GetComputations().Statistics;
  int x[7];
  Columns(statistics, x);
  Captions(*page_, y + 40, statistics, x);
  const morvane::ResultRows* rows = Rows();
  if (!rows) return;
  const auto labels = rows->GetLabelsList();
  const auto units = rows->GetUnitsList();
  const auto values = rows->GetValuesList();
  const auto stats = rows->GetValuesStatList();
  const int* states = rows->GetValuesPassFail();
  // Labels and units are drawn in a first pass, in the heading font, so that the second pass can
  // change fonts row by row for the values.
  for (int i = 0; i < morvane::kMaxRows && labels[i][0] != '\0'; ++i) {
    if (NamesLaserGroup(labels[i])) break;
    const int row = y + 60 + i * line_;
    page_->TextOut(x[0], row, labels[i]);
    if (units[i][0] != '\0' && units[i][0] != '-') page_->TextOut(x[6], row, units[i]);
  }
  PageFont font = kHeadingFont;
  for (int i = 0; i < morvane::kMaxRows && labels[i][0] != '\0'; ++i) {
    if (labels[i][0] == '-') {
      if (NamesLaserGroup(labels[i])) break;
      continue;
    }
    font = ValueFont(states[i], font);
    page_->SelectFont(font);
    const int row = y + 60 + i * line_;
    page_->TextOut(x[1], row, values[i]);
    if (statistics)
      for (int s = 0; s < 4; ++s) page_->TextOut(x[2 + s], row, stats[i * 4 + s]);
  }
}

void APXPrintOut::PrintM2Results(TRect& rect, int y) {
  PrintM2Heading(rect);
  // Whether statistics are shown is taken from the M2 settings here, while the frame page takes it
  // from the computations.
  const M2Struct m2 = Config->GetM2();
  const bool statistics = m2.Statistics;
  int x[7];
  Columns(statistics, x);
  Captions(*page_, y + 40, statistics, x);
  page_->TextOut(x[0], y + 60, "Laser Location");
  page_->TextOut(x[6], y + 60, "mm");
  char location[32];
  std::snprintf(location, sizeof location, "%.2f", m2.LaserLocation);
  page_->SelectFont(kValueFont);
  page_->TextOut(x[1], y + 60, location);
  const morvane::ResultRows* rows = Rows();
  if (!rows) return;
  const auto labels = rows->GetLabelsList();
  const auto units = rows->GetUnitsList();
  const auto values = rows->GetValuesList();
  const auto stats = rows->GetValuesStatList();
  const int* states = rows->GetValuesPassFail();
  // Skips the rows ahead of the first laser, statistics or real-time group. If there is none,
  // first stops at the end of the list and both loops below print nothing.
  int first = 0;
  while (first < morvane::kMaxRows && labels[first][0] != '\0' && !NamesLaserGroup(labels[first])) ++first;
  page_->SelectFont(kHeadingFont);
  // The laser location takes the first line and the second stays blank, so the groups start on the
  // third.
  int row = y + 60 + 2 * line_;
  for (int i = first; i < morvane::kMaxRows && labels[i][0] != '\0'; ++i, row += line_) {
    page_->TextOut(x[0], row, labels[i]);
    if (units[i][0] != '\0' && units[i][0] != '-') page_->TextOut(x[6], row, units[i]);
  }
  PageFont font = kHeadingFont;
  row = y + 60 + 2 * line_;
  // The row advances in the loop header, so a skipped group title still uses up its line and the
  // values stay level with their labels. The statistics are indexed by i, the place in the full
  // list, not by the printed line.
  for (int i = first; i < morvane::kMaxRows && labels[i][0] != '\0'; ++i, row += line_) {
    if (labels[i][0] == '-') continue;
    font = ValueFont(states[i], font);
    page_->SelectFont(font);
    page_->TextOut(x[1], row, values[i]);
    if (statistics)
      for (int s = 0; s < 4; ++s) page_->TextOut(x[2 + s], row, stats[i * 4 + s]);
  }
}
