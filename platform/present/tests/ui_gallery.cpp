// The user-interface layer's windows to look at: a sample dialog that holds
// every kind of control, a frame whose menu bar has a pop-up open, a
// message box and the file chooser in a folder too long for its label, each
// written as PNG.
//
//   ui_gallery --out DIR     shows them one after the other and writes
//                            DIR/dialog.png, DIR/menu.png, DIR/message_box.png,
//                            DIR/open_dialog.png
//                            (the windows' surfaces; the menu's frame and
//                            pop-up composed where they stand on the screen),
//                            with a display also DIR/dialog_shown.png (read back
//                            from it), then DIR/ready
//
// The menu and the message box are photographed from a timer that fires
// inside their own loops, which then close them as a user would (Escape,
// Enter). The display test runs it under Xvfb; it also runs headless.
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/gdi/png.h"
#include "platform/gdi/surface32.h"
#include "platform/gdi/wingdi.h"
#include "platform/present/presenter.h"
#include "platform/present/tests/display_program.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"
#include "testing/picture_program.h"

namespace {

testing_kit::PictureProgram pictures;

enum : int {
  kName = 101,
  kExposure,
  kExposureSpin,
  kGain,
  kCamera,
  kUnits,
  kFrames,
  kOffset,
  kProgress,
  kSingle,
  kContinuous,
  kTriggered,
  kAutoExposure,
  kBackground,
  kLamp,
  kInfoIcon,
};

constexpr DWORD kChild = 0;
constexpr ui::DialogItem kItems[] = {
    {-1, WC_BUTTON, "Capture", BS_GROUPBOX, 7, 4, 118, 58},
    {kSingle, WC_BUTTON, "&Single frame", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 14, 16, 100, 10},
    {kContinuous, WC_BUTTON, "&Continuous", BS_AUTORADIOBUTTON, 14, 28, 100, 10},
    {kTriggered, WC_BUTTON, "&Triggered", BS_AUTORADIOBUTTON, 14, 40, 100, 10},
    {-1, WC_BUTTON, "Options", BS_GROUPBOX, 132, 4, 118, 58},
    {kAutoExposure, WC_BUTTON, "&Auto exposure", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 139, 16, 104, 10},
    {kBackground, WC_BUTTON, "Su&btract background", BS_AUTO3STATE | WS_TABSTOP, 139, 28, 104, 10},
    {kLamp, WC_STATIC, " Ready", SS_LEFT | SS_CENTERIMAGE | SS_SUNKEN, 139, 42, 40, 11},
    {-1, WC_STATIC, "&Name:", SS_LEFT, 7, 70, 50, 8},
    {kName, WC_EDIT, "Beam 1", ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, 62, 68, 63, 12, WS_EX_CLIENTEDGE},
    {-1, WC_STATIC, "E&xposure (ms):", SS_LEFT, 7, 86, 54, 8},
    {kExposure, WC_EDIT, "", ES_RIGHT | ES_NUMBER | WS_TABSTOP | WS_GROUP, 62, 84, 63, 12, WS_EX_CLIENTEDGE},
    {kExposureSpin, UPDOWN_CLASS, "", UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_AUTOBUDDY, 0, 0, 10, 12},
    {-1, WC_STATIC, "&Gain:", SS_LEFT, 7, 102, 50, 8},
    {kGain, TRACKBAR_CLASS, "", TBS_AUTOTICKS | WS_TABSTOP | WS_GROUP, 58, 98, 70, 20},
    {-1, WC_STATIC, "Ca&mera:", SS_LEFT, 132, 70, 40, 8},
    {kCamera, WC_COMBOBOX, "", CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 174, 68, 76, 60},
    {-1, WC_STATIC, "&Units:", SS_LEFT, 132, 86, 40, 8},
    {kUnits, WC_COMBOBOX, "", CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 174, 84, 76, 60},
    {-1, WC_STATIC, "&Frames:", SS_LEFT, 7, 124, 60, 8},
    {kFrames, WC_LISTBOX, "", LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 7, 134, 118, 50, WS_EX_CLIENTEDGE},
    {-1, WC_STATIC, "&Offset:", SS_LEFT, 132, 104, 40, 8},
    {kOffset, WC_SCROLLBAR, "", SBS_HORZ | WS_TABSTOP | WS_GROUP, 174, 102, 76, 10},
    {-1, WC_STATIC, "Saving frames:", SS_LEFT, 132, 124, 118, 8},
    {kProgress, PROGRESS_CLASS, "", kChild, 132, 134, 118, 10},
    {kInfoIcon, WC_STATIC, "", SS_ICON, 132, 150, 20, 20},
    {-1, WC_STATIC, "Frames are kept until the\nstore is cleared.", SS_LEFT, 156, 152, 94, 18},
    {-1, WC_STATIC, "", SS_ETCHEDHORZ, 7, 190, 243, 2},
    {IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 90, 198, 50, 14},
    {IDCANCEL, WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 145, 198, 50, 14},
    {IDHELP, WC_BUTTON, "&Help", BS_PUSHBUTTON | WS_TABSTOP, 200, 198, 50, 14},
};

constexpr ui::DialogTemplate kSample{
    "Camera Settings", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 40, 30, 257, 219, kItems};

HBRUSH lamp_brush = nullptr;

INT_PTR SampleProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      CheckRadioButton(dialog, kSingle, kTriggered, kContinuous);
      CheckDlgButton(dialog, kAutoExposure, BST_CHECKED);
      CheckDlgButton(dialog, kBackground, BST_INDETERMINATE);
      SendDlgItemMessage(dialog, kExposureSpin, UDM_SETRANGE32, 1, 1000);
      SendDlgItemMessage(dialog, kExposureSpin, UDM_SETPOS32, 0, 40);
      SendDlgItemMessage(dialog, kGain, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
      SendDlgItemMessage(dialog, kGain, TBM_SETPOS, TRUE, 4);
      for (const char* camera : {"Cam-8", "Cam-10", "Cam-12", "Cam-14"}) {
        SendDlgItemMessage(dialog, kCamera, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(camera));
      }
      SendDlgItemMessage(dialog, kCamera, CB_SETCURSEL, 1, 0);
      for (const char* unit : {"\xB5m", "mm", "pixels"}) {
        SendDlgItemMessage(dialog, kUnits, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(unit));
      }
      SendDlgItemMessage(dialog, kUnits, CB_SETCURSEL, 1, 0);
      for (int i = 1; i <= 12; ++i) {
        const std::string frame = "Frame " + std::to_string(i) + (i == 3 ? "  (reference)" : "");
        SendDlgItemMessage(dialog, kFrames, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(frame.c_str()));
      }
      SendDlgItemMessage(dialog, kFrames, LB_SETCURSEL, 2, 0);
      SCROLLINFO offset{sizeof offset, SIF_ALL, 0, 100, 20, 30, 0};
      SetScrollInfo(GetDlgItem(dialog, kOffset), SB_CTL, &offset, TRUE);
      SendDlgItemMessage(dialog, kProgress, PBM_SETPOS, 60, 0);
      SendDlgItemMessage(dialog, kInfoIcon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIcon(nullptr, IDI_INFORMATION)),
                         0);
      return TRUE;
    }
    case WM_CTLCOLORSTATIC:
      // The status lamp: light green behind black text.
      if (GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == kLamp) {
        SetBkColor(reinterpret_cast<HDC>(wParam), RGB(128, 255, 128));
        return reinterpret_cast<INT_PTR>(lamp_brush);
      }
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// The windows' surfaces composed where they stand on the screen, cut to
// their union.
bool Compose(std::initializer_list<HWND> windows, const std::filesystem::path& path) {
  RECT all{};
  for (HWND hwnd : windows) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    UnionRect(&all, &all, &r);
  }
  auto picture = gdi::Surface32::Create(all.right - all.left, all.bottom - all.top, gdi::RowOrder::kTopDown);
  for (int y = 0; y < picture->height(); ++y)
    std::memset(picture->Row(y), 0x80, static_cast<std::size_t>(picture->width()) * 4);
  for (HWND hwnd : windows) {
    gdi::PaintFrames(hwnd);
    UpdateWindow(hwnd);
    std::shared_ptr<gdi::Surface32> surface = gdi::WindowSurface(hwnd);
    RECT r{};
    GetWindowRect(hwnd, &r);
    for (int y = 0; y < surface->height(); ++y) {
      std::memcpy(picture->Row(y + r.top - all.top) + (r.left - all.left) * 4, surface->Row(y),
                  static_cast<std::size_t>(surface->width()) * 4);
    }
  }
  return gdi::WritePng(*picture, path);
}

// Photographs the dialog from inside its modal loop, then presses OK.
void PhotographDialog(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  const HWND dialog = FindWindow(WC_DIALOG, "Camera Settings");
  pictures.Check(dialog != nullptr, "finding the sample dialog");
  if (!dialog) return;
  pictures.Photograph(dialog, "dialog.png", "the dialog's screenshot");
  if (pictures.Sdl()) {
    pictures.Check(present::ScreenshotShown(pictures.presenter(), dialog, pictures.Out() / "dialog_shown.png"),
                   "the dialog as shown");
  }
  PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

HWND frame = nullptr;

// Photographs the open menu from inside the menu loop, then closes it.
void PhotographMenu(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  const ui::OpenMenu menu = ui::CurrentMenu();
  pictures.Check(menu.owner == frame && menu.popups.size() == 2, "opening the menu and its sub-menu");
  pictures.Settle();
  if (menu.popups.size() == 2)
    pictures.Check(Compose({frame, menu.popups[0], menu.popups[1]}, pictures.Out() / "menu.png"), "the menu's picture");
  EndMenu();
}

// Photographs the dialog captioned `caption` (`what`) from inside its loop
// into `file`, then presses `button`.
void PhotographAndPress(const char* caption, const std::string& what, const char* file, int button) {
  const HWND dialog = FindWindow(WC_DIALOG, caption);
  pictures.Check(dialog != nullptr, "finding " + what);
  if (!dialog) return;
  pictures.Photograph(dialog, file, what + "'s screenshot");
  PostMessage(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
}

// The message box, answered Yes.
void PhotographBox(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  PhotographAndPress("Save Frames", "the message box", "message_box.png", IDYES);
}

// The file chooser, cancelled.
void PhotographChooser(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  PhotographAndPress("Open Beam Frames", "the file chooser", "open_dialog.png", IDCANCEL);
}

constexpr ui::MenuItemTemplate kMenu[] = {
    {MF_POPUP, 0, "&File"},
    {MF_STRING, 201, "&Open...\tCtrl+O"},
    {MF_STRING, 202, "&Save\tCtrl+S"},
    {MF_STRING | MF_GRAYED, 203, "Save &As..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_POPUP, 0, "&Recent Files"},
    {MF_STRING, 211, "&1 beam_0001.dat"},
    {MF_STRING | MF_END, 212, "&2 focus_scan.dat"},
    {MF_STRING | MF_CHECKED, 204, "Auto &Save"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, 205, "E&xit\tAlt+F4"},
    {MF_POPUP, 0, "&Edit"},
    {MF_STRING | MF_END, 301, "&Copy\tCtrl+C"},
    {MF_POPUP, 0, "&View"},
    {MF_STRING | MF_END, 401, "&2-D"},
    {MF_STRING, 10400, "S&tart!"},
    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_STRING | MF_END, 501, "&About..."},
};

LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_APPWORKSPACE));
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (!pictures.Begin(argc, argv, "ui_gallery")) return 2;
  lamp_brush = CreateSolidBrush(RGB(128, 255, 128));

  // The sample dialog, modal over nothing.
  SetTimer(nullptr, 0, 300, &PhotographDialog);
  pictures.Check(DialogBoxIndirect(nullptr, &kSample, nullptr, &SampleProc) == IDOK,
                 "ending the sample dialog with OK");

  // A frame with a menu bar; its File menu and Recent Files sub-menu open.
  WNDCLASS window_class{};
  window_class.lpfnWndProc = &FrameProc;
  window_class.lpszClassName = "GalleryFrame";
  RegisterClass(&window_class);
  frame = CreateWindow("GalleryFrame", "UI Gallery", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 40, 420, 260, nullptr,
                       ui::MenuFromTemplate(kMenu), nullptr, nullptr);
  SetFocus(frame);
  pictures.Settle();
  SetTimer(nullptr, 0, 300, &PhotographMenu);
  // Alt+F opens File on its first item; Down three times (past the
  // separator) and Right open Recent Files, all before the timer fires.
  for (const UINT key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT}) {
    keybd_event(static_cast<BYTE>(key), 0, 0, 0);
    keybd_event(static_cast<BYTE>(key), 0, KEYEVENTF_KEYUP, 0);
  }
  SendMessage(frame, WM_SYSCOMMAND, SC_KEYMENU, 'f');

  // The message box, for real even without a display.
  SetTimer(nullptr, 0, 300, &PhotographBox);
  const ui::MessageBoxRequest box{frame, "Save the 12 frames of this run before you close?\n\nUnsaved frames are lost.",
                                  "Save Frames", MB_YESNOCANCEL | MB_ICONQUESTION};
  pictures.Check(ui::ModalMessageBox(box) == IDYES, "answering the message box");

  // The file chooser in a folder whose path is wider than its label.
  const std::filesystem::path folder = pictures.Out() / "chooser" / "bench frames of the week" / "december";
  std::filesystem::create_directories(folder / "focus scan");
  for (const char* name : {"beam_0001.dat", "beam_0002.dat", "waist.dat"}) std::ofstream(folder / name) << "\n";
  char file[MAX_PATH] = "";
  OPENFILENAME open{};
  open.lStructSize = sizeof open;
  open.hwndOwner = frame;
  open.lpstrFilter = "Frame data (*.dat)\0*.dat\0All files (*.*)\0*.*\0";
  open.lpstrFile = file;
  open.nMaxFile = sizeof file;
  const std::string initial = folder.string();
  open.lpstrInitialDir = initial.c_str();
  open.lpstrTitle = "Open Beam Frames";
  open.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  SetTimer(nullptr, 0, 300, &PhotographChooser);
  pictures.Check(!GetOpenFileName(&open), "cancelling the file chooser");
  std::filesystem::remove_all(pictures.Out() / "chooser");
  DestroyWindow(frame);
  present_test::Drain();
  return pictures.Finish();
}
