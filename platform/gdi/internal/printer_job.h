// The printer DC behind an HDC of the PDF printer: its paper, its document
// and the page being drawn.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/gdi/internal/dc.h"
#include "platform/gdi/printer_dc.h"

typedef struct _cairo_surface cairo_surface_t;

namespace gdi::internal {

class PrinterDc : public DeviceContext {
 public:
  static constexpr int kDpi = 300;

  PrinterDc(short paper, short orientation);
  ~PrinterDc() override;

  int page_width() const { return width_; }  // pixels
  int page_height() const { return height_; }
  int width_mm() const { return width_mm_; }
  int height_mm() const { return height_mm_; }

  int StartDocument(const DOCINFO& doc);
  int StartPage();
  int EndPage();
  int EndDocument();
  void Abandon();
  ABORTPROC abort_proc = nullptr;
  const std::filesystem::path& printed() const { return printed_; }

 private:
  bool AskAbortProc();

  int width_ = 0;
  int height_ = 0;
  int width_mm_ = 0;
  int height_mm_ = 0;
  bool in_document_ = false;
  bool in_page_ = false;
  bool failed_ = false;
  int fd_ = -1;
  std::filesystem::path temporary_;
  std::filesystem::path target_;
  std::filesystem::path printed_;
  cairo_surface_t* pdf_ = nullptr;
};

// GetDeviceCaps of a printer DC.
int PrinterCaps(DeviceContext& dc, int index);

// A printer DC for the PDF printer, or null when `driver`/`device` name no
// printer of this layer.
HDC CreatePrinterDc(LPCSTR driver, LPCSTR device, const void* devmode);

}  // namespace gdi::internal
