// APXPrintOut: one printed page of Morvane. A frame page carries the heading
// with the frame's date, the beam window's picture and the frame's results
// table; the M2 page the M2 plot window's picture and the M2 results table;
// the print settings say which parts. With `scale` the page is drawn in
// units of about one screen pixel (scaled by the screen font's height / 16),
// the page size in those units being screen pixels' worth of paper.
//
//   APXPrintOut page(&printer, "Frame 3", true, true, config, frames);
//   printer.Print(frame, page, false);
//
// The pictures and the rows come from the windows registered with the
// configuration object; a test gives its own by overriding the sources.
#pragma once

#include <memory>

#include "morvane/records/settings_output.h"
#include "morvane/report/page_dc.h"
#include "platform/owl/printer.h"

class TConfig;
class TFrameBuffer;

namespace morvane {
class ResultRows;
}

// The screen the scaled units are measured on.
struct ScreenMetrics {
  int dpi_x;
  int dpi_y;
  int font_height;  // of one line in the screen's default font
};

class APXPrintOut : public TPrintout {
 public:
  APXPrintOut(TPrinter* printer, const char* title, bool scale, bool printFrame, TConfig* config,
              TFrameBuffer* framebuffer);
  ~APXPrintOut() override;

  void GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) override;
  void BeginPrinting() override;
  bool HasPage(int page) override;
  void PrintPage(int page, TRect& rect, unsigned flags) override;

  void BeginPage(TRect& rect);
  void EndPage();
  void PrintHeading(TRect& rect);
  void PrintM2Heading(TRect& rect);
  void PrintBMP(TRect& rect);
  void PrintM2Plot(TRect& rect);
  void PrintResults(TRect& rect, int y);
  void PrintM2Results(TRect& rect, int y);

  static constexpr PageFont kHeadingFont{-10, 700, false, false};
  static constexpr PageFont kValueFont{-10, 400, false, false};
  static constexpr PageFont kFailedFont{-10, 700, true, true};
  static constexpr PageFont kPassedFont{-10, 700, true, false};

 protected:
  // The sources: the page's DC, the screen, the beam window's picture after
  // it has repainted the current frame, the M2 plot's picture, the rows.
  virtual std::unique_ptr<PageDC> MakePage();
  virtual ScreenMetrics Screen();
  virtual PagePicture BeamPicture();
  virtual PagePicture PlotPicture();
  virtual const morvane::ResultRows* Rows();

  TConfig* Config;
  TFrameBuffer* Framebuffer;
  TPrinter* Printer;
  PrintStruct PrintData{};
  bool Scale;
  bool PrintFrame;
  int MapMode = 8;  // anisotropic
  int PrevMode = 0;
  TSize OldVExt;
  TSize OldWExt;

 private:
  // The table's rows from `first` on; `frame` stops at the first statistics,
  // laser or real-time group, the M2 page starts there.
  void PrintRows(const morvane::ResultRows& rows, int y, bool frame, bool statistics);
  void Columns(bool statistics, int (&x)[7]);

  std::unique_ptr<PageDC> page_;  // while a page is drawn
  int label_width_ = 0, line_ = 0, value_width_ = 0;
};
