/*
 * Runs the position dialog of a manual M2 run, converting the camera location between motor steps
 * outside and millimetres in the field. RegisterManualDialog has to come first, as it supplies the
 * template and the lamp pictures that SetupWindow loads. SetupWindow fills the field, hides the
 * lamps, restores the saved screen position and finally sets bSetupWindow, which lets EvIndicators
 * and EvMove act. The four button handlers end in CloseWindow, which writes the location back
 * through the caller's pointer, so that integer must outlive the dialog.
 */
#include "morvane/m2/manual/manual_dialog.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "morvane/config/config.h"
#include "morvane/controls/number_edits.h"
#include "morvane/controls/spins.h"
#include "morvane/controls/validators.h"
#include "morvane/m2/manual/manual_plan.h"
#include "morvane/records/app_settings.h"
#include "platform/ui/bitmap_resource.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"

namespace {

constexpr char kPositionValue[] = "ManualDialog";
// The field's range in millimetres, above the remote command's lower limit.
constexpr double kHighestMM = 10000.0;

// The three lamp tables run in parallel: index i ties a button id to its bit, its text and bitmap
// kManualLampBitmap + i. A reordering has to be made in each of them.
constexpr int kLampIds[4] = {kManualLampDim, kManualLampBright, kManualLampMisaligned, kManualLampBig};
constexpr int kLampBits[4] = {morvane::m2::kLampTooDim, morvane::m2::kLampTooBright, morvane::m2::kLampMisaligned,
                              morvane::m2::kLampTooBig};
constexpr const char* kLampTexts[4] = {"Too Dim", "Too Bright", "Misaligned", "Too Big"};
constexpr int kLampWidth = 120;
constexpr int kLampHeight = 30;

constexpr DWORD kLampStyle = BS_PUSHBUTTON | BS_BITMAP;

constexpr ui::DialogItem kManualItems[] = {
    {kManualMessage, WC_STATIC, "", SS_LEFT, 8, 6, 290, 84},
    {-1, WC_STATIC, "Camera Z Location, mm", SS_LEFT, 8, 98, 86, 10},
    {kManualZLocation, WC_EDIT, "", ES_LEFT | WS_BORDER | WS_TABSTOP, 96, 96, 64, 13},
    {kManualLampDim, WC_BUTTON, "Too Dim", kLampStyle, 8, 116, 68, 20},
    {kManualLampBright, WC_BUTTON, "Too Bright", kLampStyle, 82, 116, 68, 20},
    {kManualLampMisaligned, WC_BUTTON, "Misaligned", kLampStyle, 156, 116, 68, 20},
    {kManualLampBig, WC_BUTTON, "Too Big", kLampStyle, 230, 116, 68, 20},
    {kManualContinue, WC_BUTTON, "Continue", BS_DEFPUSHBUTTON | WS_TABSTOP, 8, 144, 50, 14},
    {kManualSkip, WC_BUTTON, "Skip", BS_PUSHBUTTON | WS_TABSTOP, 64, 144, 50, 14},
    {kManualAbort, WC_BUTTON, "Abort", BS_PUSHBUTTON | WS_TABSTOP, 120, 144, 50, 14},
    {kManualEnd, WC_BUTTON, "End", BS_PUSHBUTTON | WS_TABSTOP, 176, 144, 50, 14},
};
constexpr ui::DialogTemplate kManualTemplate{"Manual Capture Control",
                                             DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                             0,
                                             0,
                                             306,
                                             166,
                                             kManualItems};

// White text on red, 32 bits per pixel.
void RegisterLamp(int index, std::vector<std::uint32_t>& pixels) {
  // The same red as the brush below, as 0x00RRGGBB. If no drawing surface can be made, the lamp is
  // still registered, as a plain red block without text.
  pixels.assign(static_cast<std::size_t>(kLampWidth) * kLampHeight, 0x00C00000u);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kLampWidth;
  // A negative height makes the bitmap top-down, so its first row in memory is the top row of the
  // picture.
  info.bmiHeader.biHeight = -kLampHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP surface = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (surface && bits) {
    HGDIOBJ old_bitmap = SelectObject(dc, surface);
    RECT all{0, 0, kLampWidth, kLampHeight};
    HBRUSH red = CreateSolidBrush(RGB(192, 0, 0));
    FillRect(dc, &all, red);
    DeleteObject(red);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    HFONT font = CreateFont(-16, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    HGDIOBJ old_font = SelectObject(dc, font);
    DrawText(dc, kLampTexts[index], -1, &all, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The font, like the bitmap after it, is selected out of the context before it is deleted; GDI
    // objects must not be deleted while selected.
    SelectObject(dc, old_font);
    DeleteObject(font);
    SelectObject(dc, old_bitmap);
    // Copies 120 x 30 x 4 = 14400 bytes. This has to happen before the surface is deleted, because
    // `bits` belongs to it.
    std::memcpy(pixels.data(), bits, pixels.size() * sizeof pixels[0]);
  }
  if (surface) DeleteObject(surface);
  DeleteDC(dc);
  ui::RegisterBitmap(nullptr, static_cast<WORD>(kManualLampBitmap + index),
                     ui::BitmapTemplate{kLampWidth, kLampHeight, 32, {}, pixels.data()});
}

}  // namespace

void RegisterManualDialog() {
  ui::RegisterDialogTemplate(nullptr, static_cast<WORD>(kManualDialogResource), kManualTemplate);
  // The lamps' pictures are drawn once and live as long as the module.
  static std::array<std::vector<std::uint32_t>, 4> pictures;
  // A static initialiser runs once, so a second call registers the template again but does not
  // redraw the lamps or touch their pixel buffers.
  static const bool drawn = [] {
    for (int i = 0; i < 4; ++i) RegisterLamp(i, pictures[static_cast<std::size_t>(i)]);
    return true;
  }();
  (void)drawn;
}

// clang-format off
DEFINE_RESPONSE_TABLE1(TManualDialog, TDialog)
  EV_COMMAND(kManualAbort, EvAbort),
  EV_COMMAND(kManualContinue, EvContinue),
  EV_COMMAND(kManualEnd, EvEnd),
  EV_COMMAND(kManualSkip, EvSkip),
  EV_MESSAGE(kManualIndicators, EvIndicators),
  EV_WM_MOVE,
END_RESPONSE_TABLE;
// clang-format on

TManualDialog::TManualDialog(TWindow* parent, TConfig* config, const char* message, int* zlocation, TResId resId,
                             TModule* module)
    : TDialog(parent, resId, module), Config(config), Message(message ? message : ""), ZLocation(zlocation) {
  // The remote command's lower limit is a table position in steps; the
  // field is in millimetres.
  const int steps_mm = Config->GetM2().StepsMM;
  // Without a positive StepsMM there is no conversion, and the limit falls back to 0 instead of
  // dividing by zero. The validator and the spin below share this limit and the upper one, so
  // typing and spinning obey the same range.
  const double lowest = steps_mm > 0 ? morvane::GetRemoteZMin() / steps_mm : 0.0;
  ZEdit = new TDblEdit(this, kManualZLocation, kManualZSpin, 16, 2);
  ZEdit->SetValidator(new TDoubleValidator(lowest, kHighestMM));
  new TDblSpin(this, kManualZSpin, 1.0, lowest, kHighestMM, ZEdit, true);
}

// The window goes first: its lamp buttons refer to the bitmaps until they are destroyed.
TManualDialog::~TManualDialog() {
  Destroy(IDCANCEL);
  for (HBITMAP lamp : Lamps)
    if (lamp) DeleteObject(lamp);
}

void TManualDialog::SetupWindow() {
  TDialog::SetupWindow();
  ::SetDlgItemText(GetHandle(), kManualMessage, Message.c_str());
  const int steps_mm = Config->GetM2().StepsMM;
  // With 100 steps per millimetre, for example, a location of 5000 steps is shown as 50 mm.
  ZEdit->SetValue(steps_mm > 0 ? static_cast<double>(*ZLocation) / steps_mm : 0.0);
  for (int i = 0; i < 4; ++i) {
    // Each dialog loads its own four handles, which its destructor deletes.
    Lamps[i] = LoadBitmap(nullptr, MAKEINTRESOURCE(kManualLampBitmap + i));
    const HWND lamp = GetDlgItem(kLampIds[i]);
    ::SendMessage(lamp, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(Lamps[i]));
    // No beam has been judged yet.
    ::ShowWindow(lamp, SW_HIDE);
  }

  char text[64] = "";
  if (Config->GetKey(kPositionValue, text, sizeof text)) {
    text[sizeof text - 1] = '\0';
    int left = 0, top = 0;
    // Both numbers must parse, as in "120,80"; otherwise the dialog stays where its template
    // placed it.
    if (std::sscanf(text, "%d,%d", &left, &top) == 2) {
      ::SetWindowPos(GetHandle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  // Set last, so that the move just made to the saved place is not written back as if the user had
  // made it.
  bSetupWindow = true;
}

void TManualDialog::CloseWindow(int result) {
  const int steps_mm = Config->GetM2().StepsMM;
  // A text the field refuses would be read as 0 mm: the last value it
  // accepted stands instead.
  if (!ZEdit->IsValid(false)) ZEdit->RestoreValidValue();
  *ZLocation = morvane::m2::StepsOfMillimetres(ZEdit->GetValue(), steps_mm);
  // The field is read before this call, while its edit control still exists.
  TDialog::CloseWindow(result);
}

// Each message carries the state of all four lamps: a set bit shows its lamp and a clear bit hides
// it, so a sender must repeat the bits that still hold. Messages that arrive before setup has
// finished are dropped.
LRESULT TManualDialog::EvIndicators(WPARAM, LPARAM indicators) {
  if (!bSetupWindow) return 0;
  for (int i = 0; i < 4; ++i) {
    ::ShowWindow(GetDlgItem(kLampIds[i]), (indicators & kLampBits[i]) != 0 ? SW_SHOW : SW_HIDE);
  }
  return 0;
}

void TManualDialog::EvMove(TPoint& clientOrigin) {
  // Moves made while the dialog is built (its centring) are not the user's:
  // they would overwrite the place it is about to be put back to.
  if (bSetupWindow) {
    // The outer frame is stored, not clientOrigin, because SetWindowPos takes the frame's corner;
    // storing the client origin would shift the dialog by its border and caption at each opening.
    RECT rect{};
    ::GetWindowRect(GetHandle(), &rect);
    char text[32];
    std::snprintf(text, sizeof text, "%d,%d", static_cast<int>(rect.left), static_cast<int>(rect.top));
    Config->WriteKey(kPositionValue, text);
  }
  TWindow::EvMove(clientOrigin);
}
