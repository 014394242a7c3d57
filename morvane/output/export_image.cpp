#include "morvane/output/export_image.h"

#include <memory>

#include "platform/owl/dialog.h"
#include "platform/owl/gauge.h"
#include "platform/owl/mdi_client.h"
#include "platform/owl/static.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"

namespace morvane::output {
namespace {

// The shaded panel is an etched frame here; the gauge covers it.
constexpr ui::DialogItem kExportImageItems[] = {
    {-1, WC_STATIC, "Exporting Frame", SS_LEFT, 8, 8, 56, 9},
    {kExportFrameText, WC_STATIC, "", SS_LEFT, 66, 8, 40, 9},
    {-1, WC_STATIC, "To", SS_LEFT, 8, 20, 56, 9},
    {kExportFileText, WC_STATIC, "", SS_LEFT, 66, 20, 160, 9},
    {kExportPanel, WC_STATIC, "", SS_ETCHEDFRAME, 8, 34, 218, 14},
};

}  // namespace

const ui::DialogTemplate kExportImageDialog{"Export Image Status", WS_CHILD | WS_VISIBLE | DS_SETFONT, 16, 32, 234, 56,
                                            kExportImageItems};

ExportProgressMaker TExportImageMaker() {
  ui::RegisterDialogTemplate(nullptr, static_cast<WORD>(kExportProgressResource), kExportImageDialog);
  return [](const ExportProgressRequest& request) -> std::unique_ptr<ExportProgressServices> {
    auto* client = request.client != nullptr
                       ? dynamic_cast<TMDIClient*>(TWindow::GetWindowPtr(request.client->ClientHandle()))
                       : nullptr;
    if (client == nullptr) return nullptr;
    auto window = std::make_unique<TExportImage>(*client, TResId(request.resource), request.title, nullptr, true);
    window->Create();
    // A child made while the active one is maximised comes maximised; the
    // progress window keeps its own small size.
    window->ShowWindow(window->IsZoomed() ? SW_RESTORE : SW_SHOWNORMAL);
    // The export does not let the message loop run: paint it now.
    window->UpdateWindow();
    return window;
  };
}

}  // namespace morvane::output

TExportImage::TExportImage(TMDIClient& parent, TResId resId, const char* title, TWindow* client, bool shrinkToClient,
                           TModule* module)
    : TMDIChild(parent, title, client != nullptr ? client : new TDialog(nullptr, resId), shrinkToClient, module),
      ResId(resId),
      Shrink(shrinkToClient) {
  TWindow* dialog = GetClientWindow();
  Frame = new TStatic(dialog, morvane::output::kExportFrameText);
  File = new TStatic(dialog, morvane::output::kExportFileText);
  Panel = new TControl(dialog, morvane::output::kExportPanel);
  Gauge = new TGauge(dialog, "%d%%", morvane::output::kExportGauge, 0, 0, 64, 16, true, 1);
  Gauge->SetRange(0, 100);
}

TDialog* TExportImage::GetClientDialog() { return dynamic_cast<TDialog*>(GetClientWindow()); }

void TExportImage::SetupWindow() {
  TMDIChild::SetupWindow();
  TWindow* dialog = GetClientWindow();
  if (dialog == nullptr || dialog->GetHandle() == nullptr) return;
  // Shrunk to the client: the dialog's own size from its template.
  const ui::DialogTemplate* layout = ui::FindDialogTemplate(nullptr, ResId);
  if (Shrink && layout != nullptr) {
    RECT size{0, 0, layout->cx, layout->cy};
    ::MapDialogRect(dialog->GetHandle(), &size);
    ::AdjustWindowRectEx(&size, GetStyle(), FALSE, GetExStyle());
    const TRect place = GetWindowRect();
    POINT corner{place.left, place.top};
    ::ScreenToClient(GetParentH(), &corner);
    MoveWindow(corner.x, corner.y, size.right - size.left, size.bottom - size.top, true);
  }
  if (Panel->GetHandle() == nullptr || Gauge->GetHandle() == nullptr) return;
  RECT place;
  ::GetWindowRect(Panel->GetHandle(), &place);
  POINT corner{place.left, place.top};
  ::ScreenToClient(dialog->GetHandle(), &corner);
  ::MoveWindow(Gauge->GetHandle(), corner.x, corner.y, place.right - place.left, place.bottom - place.top, FALSE);
  // The gauge draws its own sunken box where the panel was.
  ::ShowWindow(Panel->GetHandle(), SW_HIDE);
}
