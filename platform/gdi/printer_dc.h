// Printing: the printer DC of the PDF printer, its documents and pages.
//
//   HDC dc = CreateDC("pdf", "PDF", nullptr, &devmode);   // or PrintDlg's PD_RETURNDC
//   DOCINFO doc{sizeof doc, "Frame 3"};
//   StartDoc(dc, &doc);
//   StartPage(dc);  ... draw in page pixels (or under a mapping mode) ...  EndPage(dc);
//   EndDoc(dc);     // the PDF file is there now, whole
//   DeleteDC(dc);
//
// The printer prints at 300 pixels per inch on the DEVMODE's paper (Letter,
// Legal, A4, A3; Letter without one) and orientation. Each page is drawn by
// the layer's own primitives into a 32-bit page picture, which EndPage puts
// into the document through cairo, so a page looks as it would on a window.
// The document goes to DOCINFO::lpszOutput when given, else to a file named
// after the document (characters a file name cannot hold become "_", a
// number is added when the name is taken) in the PDF printer's folder:
// the folder the user chose in the printer set-up, by default the user's
// documents folder. It is written to a temporary file beside it and renamed
// at EndDoc, so it appears whole or not at all. An abort procedure
// (SetAbortProc) is asked at each page; when it answers FALSE the document
// is abandoned.
#pragma once

#include <filesystem>
#include <string>

#include "platform/win/kernel/windef.h"

inline constexpr int CCHDEVICENAME = 32;
inline constexpr int CCHFORMNAME = 32;

// A printer's settings: which fields hold something is in dmFields.
struct DEVMODE {
  BYTE dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;  // DM_* bits of the fields that hold something
  short dmOrientation;
  short dmPaperSize;
  short dmPaperLength;
  short dmPaperWidth;
  short dmScale;
  short dmCopies;
  short dmDefaultSource;
  short dmPrintQuality;
  short dmColor;
  short dmDuplex;
  short dmYResolution;
  short dmTTOption;
  short dmCollate;
  BYTE dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;
};
using LPDEVMODE = DEVMODE*;

inline constexpr DWORD DM_ORIENTATION = 0x00000001;
inline constexpr DWORD DM_PAPERSIZE = 0x00000002;
inline constexpr DWORD DM_COPIES = 0x00000100;
inline constexpr short DMORIENT_PORTRAIT = 1;
inline constexpr short DMORIENT_LANDSCAPE = 2;
inline constexpr short DMPAPER_LETTER = 1;
inline constexpr short DMPAPER_LEGAL = 5;
inline constexpr short DMPAPER_A3 = 8;
inline constexpr short DMPAPER_A4 = 9;

struct DOCINFO {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput = nullptr;  // a file to print to instead of the printer's folder
  LPCSTR lpszDatatype = nullptr;
  DWORD fwType = 0;
};

// Results of the spooling calls.
inline constexpr int SP_ERROR = -1;
inline constexpr int SP_APPABORT = -2;
inline constexpr int SP_USERABORT = -3;
inline constexpr int SP_OUTOFDISK = -4;
inline constexpr int SP_OUTOFMEMORY = -5;

// GetDeviceCaps of a printer DC.
inline constexpr int DT_RASPRINTER = 2;
inline constexpr int PHYSICALWIDTH = 110;
inline constexpr int PHYSICALHEIGHT = 111;
inline constexpr int PHYSICALOFFSETX = 112;
inline constexpr int PHYSICALOFFSETY = 113;

using ABORTPROC = BOOL (*)(HDC dc, int error);

// A job id (> 0), or SP_ERROR (with the last error: 3 when the folder is
// missing, 5 when it cannot be written, ...) when the document cannot be
// started. `dc` must be a printer DC without an open document.
int StartDoc(HDC dc, const DOCINFO* doc);
// > 0 on success; SP_ERROR outside a document or page; SP_APPABORT when the
// abort procedure stopped the job (the document is then abandoned).
int StartPage(HDC dc);
int EndPage(HDC dc);
// > 0 when the file was written whole; SP_ERROR (nothing left behind) else.
int EndDoc(HDC dc);
// Abandons the document: its temporary file goes.
int AbortDoc(HDC dc);
int SetAbortProc(HDC dc, ABORTPROC procedure);

namespace gdi {

// The PDF printer's name, driver and port as the printer lists show them.
inline constexpr const char* kPdfPrinterName = "PDF";
inline constexpr const char* kPdfPrinterDriver = "pdf";

// The folder the PDF printer writes into: the user's choice (kept in the
// registry, HKEY_CURRENT_USER "Software\WinLayer\Printers\PDF", value
// "Folder"), else DocumentsFolder().
std::filesystem::path PdfPrinterFolder();
// Keeps the choice; false when it cannot be stored.
bool SetPdfPrinterFolder(const std::filesystem::path& folder);
// The user's documents folder: XDG_DOCUMENTS_DIR (from the environment or
// ~/.config/user-dirs.dirs), else ~/Documents, else the home folder.
std::filesystem::path DocumentsFolder();

// The file the printer DC's last finished document went to (empty before).
std::filesystem::path PrintedFile(HDC dc);

}  // namespace gdi
