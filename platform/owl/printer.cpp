// TPrintout, TPrinter and the "Printing" dialog.
#include "platform/owl/printer.h"

#include <climits>
#include <cstdio>

#include "platform/gdi/printer_dc.h"
#include "platform/owl/application.h"
#include "platform/owl/static.h"
#include "platform/ui/button.h"
#include "platform/ui/message_box.h"
#include "platform/ui/static_control.h"
#include "platform/win/error_text.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/message_queue.h"
#include "platform/win/string_compare.h"
#include "platform/win/window_state.h"

TPrintout::TPrintout(const char* title) : Title(title ? title : "") {}
TPrintout::~TPrintout() = default;

// Print calls this with a live context before BeginPrinting and with null after EndPrinting. The
// context belongs to Print, so DC must not be used after that.
void TPrintout::SetPrintParams(TPrintDC* dc, TSize pageSize) {
  DC = dc;
  PageSize = pageSize;
}

// The defaults describe a single page and no selection, which agrees with HasPage accepting only
// page 1.
void TPrintout::GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) {
  minPage = 1;
  maxPage = 1;
  selFromPage = selToPage = 0;
}

void TPrintout::BeginDocument(int, int, unsigned) {}
bool TPrintout::HasPage(int pageNumber) { return pageNumber == 1; }
void TPrintout::PrintPage(int, TRect&, unsigned) {}

namespace {

// The title and device rows start empty and are filled by SetupWindow. SS_NOPREFIX keeps an
// ampersand in a document or printer name visible instead of turning it into an underline.
constexpr ui::DialogItem kAbortItems[] = {
    {-1, WC_STATIC, "Now printing", SS_CENTER, 6, 6, 160, 9},
    {TPrinterAbortDlg::ID_TITLE, WC_STATIC, "", SS_CENTER | SS_NOPREFIX, 6, 17, 160, 9},
    {TPrinterAbortDlg::ID_DEVICE, WC_STATIC, "", SS_CENTER | SS_NOPREFIX, 6, 28, 160, 9},
    {IDCANCEL, WC_BUTTON, "Cancel", BS_DEFPUSHBUTTON | WS_TABSTOP, 61, 44, 50, 14},
};
constexpr ui::DialogTemplate kAbortTemplate{
    "Printing", DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 172, 64,
    kAbortItems};

// Shared by the Cancel button, which sets it, and AbortProc, which reads it. Print clears it
// before each job and again after a failed one, so only one job at a time can use it.
bool user_aborted = false;

std::string Text(TModule* module, UINT id, const char* fallback) {
  std::string text = (module ? module : &GetGlobalModule())->LoadString(id);
  return text.empty() ? fallback : text;
}

// Asked by the printer at each page: the waiting messages run (the abort
// dialog's Cancel among them), then whether to go on.
BOOL AbortProc(HDC, int) {
  MSG msg;
  TApplication* app = GetApplicationObject();
  while (!user_aborted && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The quit message has been removed from the queue here, so it is posted again for the
      // application's main loop. Leaving the loop at once keeps this one from fetching it again.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (app && app->ProcessAppMsg(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  // Only a cancel stops the job; a pending quit does not.
  return user_aborted ? FALSE : TRUE;
}

}  // namespace

TPrinterAbortDlg::TPrinterAbortDlg(TWindow* parent, const char* title, const char* device, const char* port,
                                   TModule* module)
    : TDialog(parent, kAbortTemplate, module),
      title_(title ? title : ""),
      device_(device ? device : ""),
      port_(port ? port : "") {
  // A template registered by the module under this id takes the place of the built-in one.
  if (ui::FindDialogTemplate(Module ? Module->GetHandle() : nullptr, MAKEINTRESOURCE(IDD_ABORTDIALOG))) {
    Template = nullptr;
    ResId = TResId(static_cast<int>(IDD_ABORTDIALOG));
  }
}

void TPrinterAbortDlg::SetupWindow() {
  TDialog::SetupWindow();
  const std::string on = Text(Module, IDS_PRNON, "on");
  // For a document "Report" the rows read "'Report' on the" and then the device, "on" and the
  // port.
  const std::string title = "'" + title_ + "' " + on + " the";
  const std::string device = device_ + " " + on + " " + port_;
  SetDlgItemText(HWindow, ID_TITLE, title.c_str());
  SetDlgItemText(HWindow, ID_DEVICE, device.c_str());
}

void TPrinterAbortDlg::CmCancel() {
  user_aborted = true;
  // The dialog stays open with its button greyed until Print notices the abort and destroys it.
  if (HWindow) ::EnableWindow(GetDlgItem(IDCANCEL), FALSE);
}

TPrinter::TPrinter(TApplication* app) : Application(app ? app : GetApplicationObject()) {
  TPrintDialog(nullptr, Data).GetDefaultPrinter();
}

TPrinter::~TPrinter() = default;

bool TPrinter::UserAborted() { return user_aborted; }

void TPrinter::Setup(TWindow* parent) {
  // The set-up bit is set only around this call; left on, it would make a later Execute open the
  // set-up dialog.
  Data.Flags |= PD_PRINTSETUP;
  TPrintDialog(parent, Data).Execute();
  Data.Flags &= ~PD_PRINTSETUP;
}

std::unique_ptr<TPrintDC> TPrinter::MakeDC() {
  auto dc =
      std::make_unique<TPrintDC>(Data.GetDriverName(), Data.GetDeviceName(), Data.GetOutputName(), Data.GetDevMode());
  if (!dc->IsOK()) return nullptr;
  return dc;
}

bool TPrinter::Print(TWindow* parent, TPrintout& printout, bool prompt) {
  Error = NoError;
  int min_page = 1, max_page = 1, sel_from = 0, sel_to = 0;
  printout.GetDialogInfo(min_page, max_page, sel_from, sel_to);
  int from = min_page > 0 ? min_page : 1;
  // A maximum below the first page means an unknown length. For 0 and 0, from is 1 and to is
  // INT_MAX, and HasPage then decides where printing ends.
  int to = max_page >= from ? max_page : INT_MAX;
  if (prompt) {
    Data.MinPage = min_page;
    Data.MaxPage = max_page;
    Data.Flags &= ~PD_PRINTSETUP;
    // Without known limits there is no range to offer, so the page number fields are disabled.
    if (min_page == 0 && max_page == 0) Data.Flags |= PD_NOPAGENUMS;
    if (TPrintDialog(parent, Data).Execute() != IDOK) return false;  // a cancel is no error
    if (Data.Flags & PD_PAGENUMS) {
      from = Data.FromPage;
      to = Data.ToPage;
    }
  }
  SystemError = 0;
  std::unique_ptr<TPrintDC> dc = MakeDC();
  if (!dc) {
    Error = GeneralError;
    ReportError(parent, printout);
    return false;
  }
  const TSize page_size(dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
  printout.SetPrintParams(dc.get(), page_size);

  // The "Printing" dialog, and no input for the parent meanwhile.
  user_aborted = false;
  const HWND parent_handle = parent ? parent->GetHandle() : nullptr;
  // Remembered so that a parent which was already disabled is not enabled by mistake at the end.
  const bool parent_was_enabled = parent_handle && ::IsWindowEnabled(parent_handle);
  auto abort = std::make_unique<TPrinterAbortDlg>(parent, printout.GetTitle(), Data.GetDeviceName(),
                                                  Data.GetOutputName(), parent ? parent->GetModule() : nullptr);
  abort->Create();
  if (parent_handle) ::EnableWindow(parent_handle, FALSE);
  // The abort procedure must be in place before StartDoc, or messages would not run and Cancel
  // could not be seen while the job spools.
  dc->SetAbortProc(&AbortProc);

  // Why a spooling call failed, taken at once (later calls change it).
  const auto spooled = [&](int result) {
    // Only the first failure is kept. The error code is zeroed before each spooling call so that
    // an older one is not taken for its cause.
    if (result <= 0 && SystemError == 0) SystemError = ::GetLastError();
    return result;
  };
  printout.BeginPrinting();
  ::SetLastError(0);
  int result = spooled(dc->StartDoc(printout.GetTitle()));
  if (result > 0) {
    // An open-ended range is passed on as 0 rather than INT_MAX.
    printout.BeginDocument(from, to == INT_MAX ? 0 : to, 0);
    for (int page = from; page <= to && printout.HasPage(page); ++page) {
      ::SetLastError(0);
      result = spooled(dc->StartPage());
      if (result <= 0) break;
      // Made afresh for each page, because PrintPage receives it by reference and may change it.
      TRect rect(0, 0, page_size.cx, page_size.cy);
      printout.PrintPage(page, rect, 0);
      ::SetLastError(0);
      result = spooled(dc->EndPage());
      if (result <= 0) break;
    }
    // Pairs with BeginDocument even when a page failed; EndPrinting below pairs with BeginPrinting
    // even when StartDoc failed.
    printout.EndDocument();
    if (result > 0) {
      ::SetLastError(0);
      result = spooled(dc->EndDoc());
    } else {
      dc->AbortDoc();
    }
  }
  printout.EndPrinting();
  printout.SetPrintParams(nullptr, page_size);

  // The parent is enabled before the dialog goes, since otherwise Windows could activate another
  // program's window. It is checked again because messages handled during printing may have
  // destroyed it.
  if (parent_handle && parent_was_enabled && ::IsWindow(parent_handle)) ::EnableWindow(parent_handle, TRUE);
  abort->Destroy();
  abort.reset();
  if (result > 0) return true;
  // A user cancel outranks whatever the spooler returned. Otherwise a negative result no lower
  // than OutOfMemory is kept as the error code, and zero or anything lower becomes GeneralError.
  Error = user_aborted ? UserAbort : (result < 0 && result >= OutOfMemory ? result : GeneralError);
  if (Error == ManagerAbort && user_aborted) Error = UserAbort;
  user_aborted = false;
  ReportError(parent, printout);
  return false;
}

void TPrinter::ReportError(TWindow* parent, TPrintout& printout) {
  // Texts come from the parent's module if it has one, else from the program's, and each has a
  // built-in fallback.
  TModule* module = parent && parent->GetModule() ? parent->GetModule() : &GetGlobalModule();
  std::string reason;
  switch (Error) {
    case OutOfMemory:
      reason = Text(module, IDS_PRNOUTOFMEMORY, "Out of memory");
      break;
    case OutOfDisk:
      reason = Text(module, IDS_PRNOUTOFDISK, "Out of disk space");
      break;
    case UserAbort:
      reason = Text(module, IDS_PRNCANCEL, "Printing canceled");
      break;
    case ManagerAbort:
      reason = Text(module, IDS_PRNMGRABORT, "Printing aborted in Print Manager");
      break;
    default:
      reason = Text(module, IDS_PRNGENERROR, "Error encountered during print");
      // The system's reason says more, and for the PDF printer where it
      // could not write.
      if (SystemError != 0) {
        char system[256] = "";
        ::FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, SystemError, 0, system,
                        sizeof system, nullptr);
        std::string why = system;
        while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == '.')) why.pop_back();
        // The system text has lost its line end and full stop by now, because the message template
        // adds its own. "Access is denied." thus ends as "Error encountered during print: Access
        // is denied."
        if (!why.empty()) reason += ": " + why;
        if (lstrcmpi(Data.GetDriverName(), gdi::kPdfPrinterDriver) == 0)
          reason += " (PDF folder " + gdi::PdfPrinterFolder().string() + ")";
      }
      break;
  }
  const std::string format = Text(module, IDS_PRNERRORTEMPLATE, "'%s' not printed. %s.");
  char text[512];
  // A replacement template must keep two %s, the title first and the reason second. Text beyond
  // 511 characters is cut.
  std::snprintf(text, sizeof text, format.c_str(), printout.GetTitle(), reason.c_str());
  const std::string caption = Text(module, IDS_PRNERRORCAPTION, "Print Error");
  ::MessageBox(parent ? parent->GetHandle() : nullptr, text, caption.c_str(), MB_OK | MB_ICONSTOP);
}
