/*
 * Fills an about box from the module's version resource, the Windows version and the caller's
 * serial number. The constructor only stores the number; SetupWindow does the rest once the
 * controls exist, and a failed version lookup leaves that control's template text standing.
 */
#include "morvane/report/about_dialog.h"

#include <cstdio>

#include "morvane/records/app_settings.h"
#include "morvane/report/project_version.h"
#include "platform/owl/static.h"
#include "platform/ui/button.h"
#include "platform/ui/icon.h"
#include "platform/win/version_info.h"

namespace {

constexpr int kFrameIcon = 22100;  // the main frame's icon

}  // namespace

AboutDialog::AboutDialog(TWindow* parent, int serialNumber, TResId resId, TModule* module)
    : TDialog(parent, resId, module), SerialNumber(serialNumber) {}

void AboutDialog::SetupWindow() {
  TStatic* text[5];
  // Created before the base SetupWindow so that it can attach them to the dialog's controls; the
  // ids must run consecutively, kAboutVersion + 0 to + 4, in the order unpacked below.
  for (int i = 0; i < 5; ++i) text[i] = new TStatic(this, kAboutVersion + i, 255);
  TDialog::SetupWindow();
  TStatic* version = text[0];
  TStatic* system = text[1];
  TStatic* copyright = text[2];
  TStatic* serial = text[3];
  TStatic* special = text[4];

  ProjectRCVersion project(GetModule());
  char* name = nullptr;
  char* number = nullptr;
  char line[300];
  // The template text serves as prefix: "Version" with number "2.1" gives "Version 2.1".
  if (project.GetProductName(name) && project.GetProductVersion(number)) {
    std::snprintf(line, sizeof line, "%s %s", version->GetText().c_str(), number);
    version->SetText(line);
  }
  char* notice = nullptr;
  if (project.GetCopyright(notice)) copyright->SetText(notice);

  OSVERSIONINFO os{};
  // GetVersionEx requires the size beforehand; if it fails, the generic text is chosen.
  os.dwOSVersionInfoSize = sizeof os;
  const DWORD family = GetVersionEx(&os) ? os.dwPlatformId : VER_PLATFORM_WIN32s;
  system->SetText(family == VER_PLATFORM_WIN32_WINDOWS ? "Zentra For Windows 98/ME"
                  : family == VER_PLATFORM_WIN32_NT    ? "Zentra For Windows 2000/XP"
                                                       : "Zentra For Windows");

  std::snprintf(line, sizeof line,
                morvane::GetAppSettings().HeliVex3 ? "Helivex III Serial Number %d" : "Frame Grabber Serial Number %d",
                static_cast<int>(SerialNumber));
  serial->SetText(line);

  char* build = nullptr;
  if (project.GetDebug(build)) special->SetText(build);

  HICON icon = LoadIcon(GetModule() ? GetModule()->GetHandle() : nullptr, MAKEINTRESOURCE(kFrameIcon));
  if (!icon) icon = LoadIcon(nullptr, IDI_APPLICATION);
  // LoadIcon returns shared icons, so nothing destroys this one.
  SendDlgItemMessage(kAboutPicture, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
}
