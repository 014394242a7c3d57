// Printing: TPrintout (what a job prints, page by page) and TPrinter (the
// chosen printer, its set-up dialog, and the job).
//
//   class TReport : public TPrintout {
//     bool HasPage(int page) override { return page <= 2; }
//     void PrintPage(int page, TRect& rect, unsigned flags) override { ... draw on *DC ... }
//   };
//   TPrinter printer;
//   TReport report("Run 7");
//   if (!printer.Print(frame, report, false)) { ... it was reported ... }
//
// Print asks the printout for its page range (GetDialogInfo), shows the
// Print dialog when asked to prompt, makes the printer's DC, gives it to the
// printout (SetPrintParams, with the page size in printer pixels), then runs
// BeginPrinting, BeginDocument, for each page from the first while HasPage
// (and within the range) PrintPage with the whole page as rectangle,
// EndDocument and EndPrinting. Meanwhile the "Printing" dialog (its Cancel
// stops the job) keeps the program responsive and the parent takes no
// input. A failure or a cancel is reported in a "Print Error" box
// ("'title' not printed. reason.", the reason with the system's why and,
// for the PDF printer, its folder) and Print returns false. The default
// printer is the PDF printer, which writes each job as a PDF file into the
// folder chosen in the printer set-up (see platform/gdi/printer_dc.h).
#pragma once

#include <memory>
#include <string>

#include "platform/owl/dc.h"
#include "platform/owl/dialog.h"
#include "platform/owl/print_dialog.h"

class TApplication;

class TPrintout {
 public:
  explicit TPrintout(const char* title);
  virtual ~TPrintout();
  TPrintout(const TPrintout&) = delete;
  TPrintout& operator=(const TPrintout&) = delete;

  virtual void SetPrintParams(TPrintDC* dc, TSize pageSize);
  virtual void GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage);
  virtual void BeginPrinting() {}
  virtual void BeginDocument(int startPage, int endPage, unsigned flags);
  virtual bool HasPage(int pageNumber);
  virtual void PrintPage(int page, TRect& rect, unsigned flags);
  virtual void EndDocument() {}
  virtual void EndPrinting() {}

  const char* GetTitle() const { return Title.c_str(); }
  TPrintDC* GetPrintDC() const { return DC; }
  TSize GetPageSize() const { return PageSize; }
  bool WantBanding() const { return Banding; }
  void SetBanding(bool banding) { Banding = banding; }

 protected:
  std::string Title;
  bool Banding = false;
  TPrintDC* DC = nullptr;
  TSize PageSize;
};

// The strings of the printing reports, in the module's string table (the
// texts here are used where the module has none).
inline constexpr UINT IDS_PRNON = 32590;             // "on"
inline constexpr UINT IDS_PRNERRORTEMPLATE = 32591;  // "'%s' not printed. %s."
inline constexpr UINT IDS_PRNOUTOFMEMORY = 32592;    // "Out of memory"
inline constexpr UINT IDS_PRNOUTOFDISK = 32593;      // "Out of disk space"
inline constexpr UINT IDS_PRNCANCEL = 32594;         // "Printing canceled"
inline constexpr UINT IDS_PRNMGRABORT = 32595;       // "Printing aborted in Print Manager"
inline constexpr UINT IDS_PRNGENERROR = 32596;       // "Error encountered during print"
inline constexpr UINT IDS_PRNERRORCAPTION = 32597;   // "Print Error"
inline constexpr UINT IDD_ABORTDIALOG = 32599;       // the "Printing" dialog's template

class TPrinterAbortDlg : public TDialog {
 public:
  TPrinterAbortDlg(TWindow* parent, const char* title, const char* device, const char* port, TModule* module = nullptr);
  void SetupWindow() override;
  void CmCancel() override;

  static constexpr int ID_TITLE = 101;
  static constexpr int ID_DEVICE = 102;
  static constexpr int ID_PORT = 103;

 private:
  std::string title_, device_, port_;
};

class TPrinter {
 public:
  enum TPrinterError {
    NoError = 0,
    OutOfMemory = -5,
    OutOfDisk = -4,
    UserAbort = -3,
    ManagerAbort = -2,
    GeneralError = -1
  };

  explicit TPrinter(TApplication* app = nullptr);
  virtual ~TPrinter();
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  // The printer set-up dialog over `parent`.
  virtual void Setup(TWindow* parent);
  virtual bool Print(TWindow* parent, TPrintout& printout, bool prompt);
  virtual void ReportError(TWindow* parent, TPrintout& printout);

  TPrintDialog::TData& GetSetup() { return Data; }
  int GetError() const { return Error; }
  // Whether the user chose to stop the running job (the abort dialog's Cancel).
  static bool UserAborted();

 protected:
  // The printer's DC for the set-up record; null when it cannot be made.
  virtual std::unique_ptr<TPrintDC> MakeDC();
  TPrintDialog::TData Data;
  int Error = NoError;
  DWORD SystemError = 0;  // the system's code for a failed job, 0 when none was given
  TApplication* Application;
};
