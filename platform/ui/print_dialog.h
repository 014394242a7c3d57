// The Print and Print Setup dialogs: PrintDlg.
//
// Print Setup (PD_PRINTSETUP) chooses the printer (the default one or another
// of the installed printers), the orientation and the paper size; Print
// chooses the printer's page range and copies, and its Setup button opens
// Print Setup over it. The choice comes back in hDevMode (a DEVMODE) and
// hDevNames (a DEVNAMES), global blocks PrintDlg makes when they are null and
// reads and rewrites when the caller passes the ones of an earlier call.
// PD_RETURNDEFAULT fills them for the default printer without a dialog.
//
// The installed printers are what ui::SetPrinters said, by default the one
// PDF printer the drawing layer prints to. There is no printer DC yet:
// PD_RETURNDC and PD_RETURNIC leave hDC null.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/common_dialog.h"
#include "platform/win/global_memory.h"
#include "platform/win/message.h"

inline constexpr int CCHDEVICENAME = 32;
inline constexpr int CCHFORMNAME = 32;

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

// Offsets (in characters from the record's start) of NUL-ended texts that
// follow the record in its block.
struct DEVNAMES {
  WORD wDriverOffset;
  WORD wDeviceOffset;
  WORD wOutputOffset;
  WORD wDefault;  // DN_DEFAULTPRN when it names the default printer
};
using LPDEVNAMES = DEVNAMES*;
inline constexpr WORD DN_DEFAULTPRN = 0x0001;

using LPPRINTHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using LPSETUPHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct PRINTDLG {
  DWORD lStructSize;  // sizeof(PRINTDLG)
  HWND hwndOwner;
  HGLOBAL hDevMode;
  HGLOBAL hDevNames;
  HDC hDC;
  DWORD Flags;
  WORD nFromPage;
  WORD nToPage;
  WORD nMinPage;
  WORD nMaxPage;
  WORD nCopies;
  HINSTANCE hInstance;
  LPARAM lCustData;
  LPPRINTHOOKPROC lpfnPrintHook;
  LPSETUPHOOKPROC lpfnSetupHook;
  LPCSTR lpPrintTemplateName;
  LPCSTR lpSetupTemplateName;
  HGLOBAL hPrintTemplate;
  HGLOBAL hSetupTemplate;
};
using LPPRINTDLG = PRINTDLG*;

inline constexpr DWORD PD_ALLPAGES = 0x00000000;
inline constexpr DWORD PD_SELECTION = 0x00000001;
inline constexpr DWORD PD_PAGENUMS = 0x00000002;
inline constexpr DWORD PD_NOSELECTION = 0x00000004;
inline constexpr DWORD PD_NOPAGENUMS = 0x00000008;
inline constexpr DWORD PD_COLLATE = 0x00000010;
inline constexpr DWORD PD_PRINTTOFILE = 0x00000020;
inline constexpr DWORD PD_PRINTSETUP = 0x00000040;
inline constexpr DWORD PD_NOWARNING = 0x00000080;
inline constexpr DWORD PD_RETURNDC = 0x00000100;
inline constexpr DWORD PD_RETURNIC = 0x00000200;
inline constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
inline constexpr DWORD PD_SHOWHELP = 0x00000800;
inline constexpr DWORD PD_USEDEVMODECOPIES = 0x00040000;
inline constexpr DWORD PD_DISABLEPRINTTOFILE = 0x00080000;
inline constexpr DWORD PD_HIDEPRINTTOFILE = 0x00100000;

// TRUE when the user pressed OK (or PD_RETURNDEFAULT found a printer); FALSE
// when cancelled (CommDlgExtendedError 0) or on an error (its code).
BOOL PrintDlg(LPPRINTDLG print);

// The psh1 button of the Print dialog that opens Print Setup.
inline constexpr int psh1 = 0x0400;

namespace ui {

struct PrinterInfo {
  std::string name;
  std::string driver;
  std::string port;
};

// The printers the dialogs offer, the first being the default one.
void SetPrinters(std::vector<PrinterInfo> printers);
std::vector<PrinterInfo> Printers();

}  // namespace ui
