// The print commands of the MDI client: the printer set-up, the PRINT dialog
// and the print itself, frame pages then the M2 page as the print settings
// choose, each a job of the application's printer. The printer makes PDF
// files, so a print ends by saying where they went, and a print of nothing
// says so.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "morvane/client/mdi_client.h"
#include "morvane/config/neighbours.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/m2/plot/plot_window.h"
#include "morvane/records/commands.h"
#include "morvane/records/messages.h"
#include "morvane/remote/remote.h"
#include "morvane/results/results_window.h"
#include "morvane/shell/application.h"
#include "morvane/status/status_bar.h"
#include "morvane/views/beam.h"
#include "platform/gdi/printer_dc.h"
#include "platform/owl/application.h"
#include "platform/owl/printer.h"
#include "platform/ui/message_box.h"
#include "platform/win/ini_profile.h"
#include "platform/win/post.h"
#include "platform/win/window_state.h"

namespace {

constexpr char kNothingChosen[] =
    "Nothing was printed: nothing is ticked in the PRINT dialog.\nChoose what to print with File > Print...";

void RestoreWhenIconic(TWindow* window) {
  if (window && window->GetHandle() && window->IsIconic()) window->ShowWindow(SW_RESTORE);
}

// A printout that notes the file its job went to (the printer writes each
// job as a file), passing everything else to the page it wraps.
class NotedPrintout : public TPrintout {
 public:
  explicit NotedPrintout(std::unique_ptr<TPrintout> page) : TPrintout(page->GetTitle()), page_(std::move(page)) {}

  void SetPrintParams(TPrintDC* dc, TSize pageSize) override {
    TPrintout::SetPrintParams(dc, pageSize);
    page_->SetPrintParams(dc, pageSize);
  }
  void GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) override {
    page_->GetDialogInfo(minPage, maxPage, selFromPage, selToPage);
  }
  void BeginPrinting() override { page_->BeginPrinting(); }
  void BeginDocument(int startPage, int endPage, unsigned flags) override {
    page_->BeginDocument(startPage, endPage, flags);
  }
  bool HasPage(int pageNumber) override { return page_->HasPage(pageNumber); }
  void PrintPage(int page, TRect& rect, unsigned flags) override { page_->PrintPage(page, rect, flags); }
  void EndDocument() override { page_->EndDocument(); }
  // The job has ended here, its document whole or abandoned.
  void EndPrinting() override {
    page_->EndPrinting();
    if (DC) file = gdi::PrintedFile(DC->GetHDC());
  }

  std::filesystem::path file;  // empty when the job left no file

 private:
  std::unique_ptr<TPrintout> page_;
};

// A path as short as the narrow message field wants it: the user's home
// folder as "~".
std::string Short(const std::filesystem::path& path) {
  const char* home = std::getenv("HOME");
  const std::string text = path.string();
  if (home == nullptr || home[0] == '\0') return text;
  std::string prefix = home;
  if (prefix.back() != '/') prefix += '/';
  return text.rfind(prefix, 0) == 0 ? "~/" + text.substr(prefix.size()) : text;
}

// Where the print's files went, for the status bar.
std::string WherePrinted(const std::vector<std::filesystem::path>& files) {
  if (files.size() == 1) return "Printed " + Short(files.front());
  const std::filesystem::path folder = files.back().parent_path();
  bool one_folder = true;
  for (const std::filesystem::path& file : files) one_folder = one_folder && file.parent_path() == folder;
  return "Printed " + std::to_string(files.size()) + " PDFs into " +
         (one_folder ? Short(folder) : std::string("their folders"));
}

}  // namespace

TPrinter& ZEVPCMDIClient::ApplicationPrinter() {
  if (DORUVAro* app = GetShellApplication()) {
    if (!app->Printer) app->Printer = std::make_unique<TPrinter>(app);
    return *app->Printer;
  }
  if (!OwnPrinter) OwnPrinter = std::make_unique<TPrinter>(GetApplicationObject());
  return *OwnPrinter;
}

void ZEVPCMDIClient::CmFilePrinterSetup() { ApplicationPrinter().Setup(this); }

void ZEVPCMDIClient::CmFilePrintDlg() {
  TPrinter& printer = ApplicationPrinter();
  if (RunSettingsDialog(morvane::kPrintDialogResource, &printer)) CmFilePrint();
}

void ZEVPCMDIClient::RepaintBeam() {
  if (!Beam) return;
  Beam->NewColors();
  Beam->Invalidate(true);
  Beam->UpdateWindow();
}

bool ZEVPCMDIClient::PrintPage(TPrinter& printer, const char* title, bool printFrame) {
  std::unique_ptr<TPrintout> page =
      morvane::MakePrintout({&printer, title, true, printFrame, Config.get(), FrameBuffer.get()});
  if (!page) return false;
  NotedPrintout printout(std::move(page));
  TWindow* parent = MainWindowObject();
  if (!printer.Print(parent ? parent : this, printout, false)) return false;
  if (!printout.file.empty()) PrintedFiles.push_back(printout.file);
  return true;
}

void ZEVPCMDIClient::CmFilePrint() {
  TPrinter& printer = ApplicationPrinter();
  char device[256] = "";
  GetProfileString("windows", "device", "", device, sizeof device);
  if (device[0] == '\0') {
    printer.Setup(this);
    return;
  }
  const PrintStruct print = Config->GetPrintData();
  const bool frame_pages = print.PrintBeamImage || print.PrintResults;
  const bool m2_page = print.PrintM2Plot || print.PrintM2Results;
  // Nothing ticked (the settings a fresh start has): the print is over at
  // once, and the user learns why nothing came.
  if (!frame_pages && !m2_page) {
    Config->QuorveldMessageBox(kNothingChosen, "Print", MB_ICONINFORMATION);
    PostMessage(morvane::kPrintingDone, morvane::kPrintingDone, 0);
    return;
  }
  PrintedFiles.clear();
  bool failed = false;
  const int slots = Config->GetMaxNumberFrames();
  char title[32];
  if (frame_pages) {
    if (print.PrintBeamImage && Beam) {
      Beam->NewColors();
      RestoreWhenIconic(Beam);
    }
    if (print.PrintResults) RestoreWhenIconic(Results);
    DisplayStruct display = Config->GetDisplay();
    display.LightBackground = !print.DarkBackground;
    Config->SetDisplay(display);
    if (!print.CurrentOnly) {
      const int count = print.NumberFrames != 0 ? print.NumberFrames : slots;
      for (int i = 0; i < count; ++i) {
        int frame = print.StartFrame + i;
        if (frame > slots) frame -= slots;  // wraps once
        if (!FrameBuffer->ValidFrame(frame)) continue;
        Config->SetCurrentFrame(frame);
        RepaintBeam();
        std::snprintf(title, sizeof title, "Frame %d", frame);
        if (!PrintPage(printer, title, true)) {
          failed = true;
          break;
        }
      }
    } else {
      const int current = Config->GetCurrentFrame();
      if (FrameBuffer->ValidFrame(current)) {
        RepaintBeam();
        std::snprintf(title, sizeof title, "Frame %d", current);
        failed = !PrintPage(printer, title, true);
      }
    }
    display = Config->GetDisplay();
    display.LightBackground = false;
    Config->SetDisplay(display);
    if (Beam) Beam->NewColors();
  }
  if (m2_page) {
    if (print.PrintM2Results) RestoreWhenIconic(Results);
    if (print.PrintM2Plot) RestoreWhenIconic(PlotWindow);
    failed = !PrintPage(printer, "Zentra Plot and Results", false) || failed;
  }
  // A failed job has told of itself; what was printed is told here.
  if (StatusBar) {
    if (!PrintedFiles.empty()) {
      StatusBar->SetHintText(WherePrinted(PrintedFiles).c_str());
    } else if (!failed) {
      StatusBar->SetHintText("Nothing was printed: no frame chosen holds data");
    }
  }
  PostMessage(morvane::kPrintingDone, morvane::kPrintingDone, 0);
}
