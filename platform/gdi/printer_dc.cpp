// The PDF printer: its DC, documents and pages, written through cairo.
#include "platform/gdi/printer_dc.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/gdi/device_context.h"
#include "platform/gdi/internal/printer_job.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/surface32.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/registry.h"

namespace gdi::internal {
namespace {

// Sizes are for portrait; the PrinterDc constructor swaps them for landscape.
struct Paper {
  short id;
  int width_mm10;  // tenths of a millimetre
  int height_mm10;
};
// The first entry is also the fallback for an unknown paper id.
constexpr Paper kPapers[] = {
    {DMPAPER_LETTER, 2159, 2794}, {DMPAPER_LEGAL, 2159, 3556}, {DMPAPER_A4, 2100, 2970}, {DMPAPER_A3, 2970, 4200}};

// An inch is 254 tenths of a millimetre, and adding 127, half of that, rounds to the nearest
// pixel. At 100 dpi, say, A4's 2100 would give 210127 / 254 = 827, where plain division gives 826.
int MmToPixels(int mm10) { return static_cast<int>((static_cast<long>(mm10) * PrinterDc::kDpi + 127) / 254); }

// Cairo's output callback; closure points at the descriptor. A write may take only part of the
// data, so it loops until all is out, and retries when a signal interrupts.
cairo_status_t WriteToFd(void* closure, const unsigned char* data, unsigned int length) {
  const int fd = *static_cast<int*>(closure);
  while (length > 0) {
    const ssize_t written = ::write(fd, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    data += written;
    length -= static_cast<unsigned int>(written);
  }
  return CAIRO_STATUS_SUCCESS;
}

// A document name as a file name: no folder separators or control
// characters, not empty.
std::string FileNameFor(const char* name) {
  std::string clean;
  for (const char* c = name ? name : ""; *c; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    // Each unwanted byte becomes an underscore, so "a/b:c" turns into "a_b_c".
    clean += (byte < 0x20 || std::strchr("/\\:*?\"<>|", *c)) ? '_' : *c;
  }
  while (!clean.empty() && (clean.front() == '.' || clean.front() == ' ')) clean.erase(0, 1);
  // Leading dots and spaces are gone by now, so a name such as "..." ends up empty and lands here.
  if (clean.empty()) clean = "Document";
  // Leaves room within the usual 255-byte name limit for the number, ".pdf" and the temporary
  // file's extra characters.
  if (clean.size() > 200) clean.resize(200);
  return clean;
}

// "name.pdf", or "name (2).pdf" and on while the name is taken.
std::filesystem::path FreeName(const std::filesystem::path& folder, const std::string& stem) {
  std::filesystem::path path = folder / (stem + ".pdf");
  for (int n = 2; std::filesystem::exists(path) && n < 10000; ++n) {
    path = folder / (stem + " (" + std::to_string(n) + ").pdf");
  }
  return path;
}

}  // namespace

PrinterDc::PrinterDc(short paper, short orientation) : DeviceContext(DcKind::kPrinter) {
  // An id that matches no entry leaves Letter in place.
  Paper chosen = kPapers[0];
  for (const Paper& p : kPapers) {
    if (p.id == paper) chosen = p;
  }
  // Whole millimetres, rounded down: Letter's 2159 gives 215. The pixel size comes from the exact
  // tenths instead.
  width_mm_ = chosen.width_mm10 / 10;
  height_mm_ = chosen.height_mm10 / 10;
  width_ = MmToPixels(chosen.width_mm10);
  height_ = MmToPixels(chosen.height_mm10);
  if (orientation == DMORIENT_LANDSCAPE) {
    std::swap(width_, height_);
    std::swap(width_mm_, height_mm_);
  }
}

// Dropping the DC in mid-document discards the unfinished file.
PrinterDc::~PrinterDc() { Abandon(); }

// True means go on; with no procedure installed printing always goes on.
bool PrinterDc::AskAbortProc() { return !abort_proc || abort_proc(handle(), 0) != FALSE; }

// Opens a temporary file beside the target and a PDF surface that streams into it. EndDocument
// renames the file to the target; Abandon deletes it. Success returns a job number that counts up
// across all printer DCs in the process.
int PrinterDc::StartDocument(const DOCINFO& doc) {
  if (in_document_) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  // A path given by the caller is used as it is, and EndDocument's rename replaces a file already
  // there. Only names made up from the document title go through FreeName.
  if (doc.lpszOutput && *doc.lpszOutput) {
    target_ = doc.lpszOutput;
  } else {
    const std::filesystem::path folder = gdi::PdfPrinterFolder();
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return SP_ERROR;
    }
    target_ = FreeName(folder, FileNameFor(doc.lpszDocName));
  }
  // The temporary file shares the target's folder because a rename can't cross file systems.
  // "out/a.pdf" is written as "out/.a.pdf." plus six characters.
  const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : ".";
  // Appended piece by piece: "." + string draws a false -Wrestrict from GCC at -O3.
  std::string hidden = ".";
  hidden += target_.filename().string();
  hidden += ".XXXXXX";
  std::string pattern = (folder / hidden).string();
  // mkstemp fills in the X characters in place, so pattern holds the real name only after this
  // call.
  fd_ = ::mkstemp(pattern.data());
  if (fd_ < 0) {
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : winlayer::ErrorFromErrno(errno));
    return SP_ERROR;
  }
  ::fchmod(fd_, 0644);
  temporary_ = pattern;
  // PDF sizes are in points, 72 to the inch.
  const double points_x = width_ * 72.0 / kDpi, points_y = height_ * 72.0 / kDpi;
  // Cairo keeps the address of fd_, so the descriptor must stay open until the surface is
  // finished.
  pdf_ = cairo_pdf_surface_create_for_stream(&WriteToFd, &fd_, points_x, points_y);
  if (cairo_surface_status(pdf_) != CAIRO_STATUS_SUCCESS) {
    // Cleaning up first keeps it from overwriting the error code set next.
    Abandon();
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return SP_ERROR;
  }
  cairo_pdf_surface_set_metadata(pdf_, CAIRO_PDF_METADATA_TITLE, doc.lpszDocName ? doc.lpszDocName : "");
  in_document_ = true;
  failed_ = false;
  static int jobs = 0;
  return ++jobs;
}

// Gives the DC a fresh in-memory picture to draw on; EndPage puts it into the PDF. Pages can't
// nest, and the abort procedure is asked before each one.
int PrinterDc::StartPage() {
  if (!in_document_ || in_page_) return SP_ERROR;
  if (!AskAbortProc()) {
    Abandon();
    return SP_APPABORT;
  }
  std::shared_ptr<Surface32> page = Surface32::Create(width_, height_, RowOrder::kTopDown);
  if (!page) {
    // Marks the whole document as failed, so EndDocument discards it rather than delivering it
    // with a page short.
    failed_ = true;
    return SP_OUTOFMEMORY;
  }
  // All bytes 0xFF make the page white before anything is drawn.
  for (int y = 0; y < height_; ++y) std::memset(page->Row(y), 0xFF, static_cast<std::size_t>(width_) * 4);
  SetTarget(page, POINT{0, 0}, RECT{0, 0, width_, height_});
  in_page_ = true;
  return 1;
}

int PrinterDc::EndPage() {
  if (!in_page_) return SP_ERROR;
  in_page_ = false;
  // This reference keeps the picture alive once the DC lets go of it; cairo borrows its bits below
  // without copying them.
  std::shared_ptr<Surface> page = surface_ref();
  SetTarget(nullptr, POINT{0, 0}, RECT{0, 0, 0, 0});
  if (!page) return SP_ERROR;
  // The page picture onto the PDF page, at the printer's resolution.
  cairo_surface_t* image =
      cairo_image_surface_create_for_data(page->bits(), CAIRO_FORMAT_RGB24, width_, height_, page->stride());
  cairo_t* cr = cairo_create(pdf_);
  // Scales printer pixels to points, so the picture fills the page exactly.
  cairo_scale(cr, 72.0 / kDpi, 72.0 / kDpi);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_paint(cr);
  cairo_show_page(cr);
  // The status is read before the context that holds it is destroyed.
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(image);
  if (status != CAIRO_STATUS_SUCCESS || cairo_surface_status(pdf_) != CAIRO_STATUS_SUCCESS) {
    failed_ = true;
    return SP_OUTOFDISK;
  }
  if (!AskAbortProc()) {
    Abandon();
    return SP_APPABORT;
  }
  return 1;
}

// Finishing the surface pushes the last bytes through WriteToFd, so the order is finish, check,
// sync, close, rename. The target name therefore appears only once the data is complete on disk.
int PrinterDc::EndDocument() {
  if (!in_document_) return SP_ERROR;
  // A page left open is finished first. Its failure isn't returned here but shows up through
  // failed_.
  if (in_page_) EndPage();
  if (!in_document_) return SP_ERROR;  // the abort procedure ended it
  cairo_surface_finish(pdf_);
  const bool written = !failed_ && cairo_surface_status(pdf_) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(pdf_);
  pdf_ = nullptr;
  const bool synced = written && ::fsync(fd_) == 0;
  ::close(fd_);
  fd_ = -1;
  std::error_code error;
  // If the sync failed the rename is skipped; otherwise the comma expression renames and then
  // tests the error. Either failure removes the temporary file.
  if (!synced || (std::filesystem::rename(temporary_, target_, error), error)) {
    std::filesystem::remove(temporary_, error);
    in_document_ = false;
    SetLastError(ERROR_WRITE_FAULT);
    return SP_ERROR;
  }
  // Set only on success, so after a failed or abandoned job it still names the previous finished
  // file.
  printed_ = target_;
  in_document_ = false;
  return 1;
}

// Each step tests its own state, so this can be called at any time, even twice. After EndDocument
// nothing is left to release, and the finished file stays.
void PrinterDc::Abandon() {
  if (pdf_) {
    // Finishing still writes through fd_, so it must come before the close.
    cairo_surface_finish(pdf_);
    cairo_surface_destroy(pdf_);
    pdf_ = nullptr;
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
    std::error_code error;
    std::filesystem::remove(temporary_, error);
  }
  if (in_page_) SetTarget(nullptr, POINT{0, 0}, RECT{0, 0, 0, 0});
  in_page_ = false;
  in_document_ = false;
}

int PrinterCaps(DeviceContext& dc, int index) {
  // The cast is unchecked; the caller must already know that this is a printer DC.
  auto& printer = static_cast<PrinterDc&>(dc);
  switch (index) {
    case TECHNOLOGY:
      return DT_RASPRINTER;
    case HORZSIZE:
      return printer.width_mm();
    case VERTSIZE:
      return printer.height_mm();
    case HORZRES:
    // Printable and physical sizes are the same, as the page has no unprintable margin.
    case PHYSICALWIDTH:
      return printer.page_width();
    case VERTRES:
    case PHYSICALHEIGHT:
      return printer.page_height();
    case BITSPIXEL:
      return 32;
    case PLANES:
      return 1;
    case NUMCOLORS:
      return -1;
    case RASTERCAPS:
      return RC_BITBLT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return PrinterDc::kDpi;
    case COLORRES:
      return 24;
    default:
      return 0;
  }
}

HDC CreatePrinterDc(LPCSTR driver, LPCSTR device, const void* devmode) {
  // Either name is enough, in any letter case. Another printer gives null with no error code set
  // here.
  const bool pdf =
      (driver && strcasecmp(driver, kPdfPrinterDriver) == 0) || (device && strcasecmp(device, kPdfPrinterName) == 0);
  if (!pdf) return nullptr;
  short paper = DMPAPER_LETTER, orientation = DMORIENT_PORTRAIT;
  if (devmode) {
    const auto* mode = static_cast<const DEVMODE*>(devmode);
    // A DEVMODE field counts only when its dmFields bit is set; otherwise the default stays.
    if (mode->dmFields & DM_PAPERSIZE) paper = mode->dmPaperSize;
    if (mode->dmFields & DM_ORIENTATION) orientation = mode->dmOrientation;
  }
  return InsertDc(std::make_shared<PrinterDc>(paper, orientation));
}

}  // namespace gdi::internal

namespace {

// Checks the kind before casting. The calls below rely on it to set the error code for a bad
// handle.
std::shared_ptr<gdi::internal::PrinterDc> Printer(HDC handle) {
  auto dc = gdi::internal::FindDc(handle);
  if (!dc || dc->dc_kind() != gdi::internal::DcKind::kPrinter) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return std::static_pointer_cast<gdi::internal::PrinterDc>(dc);
}

}  // namespace

int StartDoc(HDC dc, const DOCINFO* doc) {
  auto printer = Printer(dc);
  if (!printer || !doc) return SP_ERROR;
  return printer->StartDocument(*doc);
}

int StartPage(HDC dc) {
  auto printer = Printer(dc);
  return printer ? printer->StartPage() : SP_ERROR;
}

int EndPage(HDC dc) {
  auto printer = Printer(dc);
  return printer ? printer->EndPage() : SP_ERROR;
}

int EndDoc(HDC dc) {
  auto printer = Printer(dc);
  return printer ? printer->EndDocument() : SP_ERROR;
}

// Succeeds even when no document is open, since Abandon then has nothing to do.
int AbortDoc(HDC dc) {
  auto printer = Printer(dc);
  if (!printer) return SP_ERROR;
  printer->Abandon();
  return 1;
}

int SetAbortProc(HDC dc, ABORTPROC procedure) {
  auto printer = Printer(dc);
  if (!printer) return SP_ERROR;
  // A null procedure removes the current one.
  printer->abort_proc = procedure;
  return 1;
}

namespace gdi {
namespace {
constexpr const char* kPrinterKey = "Software\\WinLayer\\Printers\\PDF";
}  // namespace

// Tries the environment variable, then the user-dirs.dirs file, then "Documents" in the home
// folder, and last the home folder itself.
std::filesystem::path DocumentsFolder() {
  const char* home_env = std::getenv("HOME");
  const std::filesystem::path home = home_env && *home_env ? home_env : "/";
  std::string documents;
  if (const char* dir = std::getenv("XDG_DOCUMENTS_DIR"); dir && *dir) documents = dir;
  if (documents.empty()) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::ifstream dirs((config && *config ? std::filesystem::path(config) : home / ".config") / "user-dirs.dirs");
    std::string line;
    while (std::getline(dirs, line)) {
      const std::string key = "XDG_DOCUMENTS_DIR=\"";
      // The prefix test runs first, so back() is never called on an empty line.
      if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
      // Takes the text between the quotes. With home /home/user, "$HOME/Docs" becomes
      // "/home/user/Docs" on the next line.
      documents = line.substr(key.size(), line.size() - key.size() - 1);
      if (documents.rfind("$HOME", 0) == 0) documents = home.string() + documents.substr(5);
    }
  }
  std::error_code error;
  // A configured folder that doesn't exist is passed over.
  if (!documents.empty() && std::filesystem::is_directory(documents, error)) return documents;
  if (std::filesystem::is_directory(home / "Documents", error)) return home / "Documents";
  return home;
}

std::filesystem::path PdfPrinterFolder() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kPrinterKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    char folder[4096] = "";
    // One byte is held back from the zero-filled buffer, so the text stays terminated even if the
    // stored value has no terminator.
    DWORD size = sizeof folder - 1;
    DWORD type = 0;
    const LONG got = RegQueryValueEx(key, "Folder", nullptr, &type, reinterpret_cast<BYTE*>(folder), &size);
    RegCloseKey(key);
    // An empty stored value counts as unset. Whether the folder exists is checked later, in
    // StartDocument.
    if (got == ERROR_SUCCESS && type == REG_SZ && folder[0]) return folder;
  }
  return DocumentsFolder();
}

bool SetPdfPrinterFolder(const std::filesystem::path& folder) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, kPrinterKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  const std::string text = folder.string();
  // The size includes the terminating zero. Storing an empty path brings back the default folder.
  const LONG set = RegSetValueEx(key, "Folder", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>(text.size() + 1));
  RegCloseKey(key);
  return set == ERROR_SUCCESS;
}

// Empty for a bad handle, or before this DC has finished a document.
std::filesystem::path PrintedFile(HDC dc) {
  auto printer = Printer(dc);
  return printer ? printer->printed() : std::filesystem::path();
}

}  // namespace gdi
