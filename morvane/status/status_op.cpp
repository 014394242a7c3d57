/*
 * Puts a dialog into an MDI child window and lays a progress gauge over a placeholder control in
 * it. The constructor only makes the interface objects. Sizes and places need real windows, so
 * SetupWindow works them out once the handles exist. After that SetValue moves the gauge.
 */
#include "morvane/status/status_op.h"

#include "morvane/config/neighbours.h"
#include "platform/owl/dialog.h"
#include "platform/owl/gauge.h"
#include "platform/owl/static.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"

namespace morvane {
namespace {

// The shade frame of the custom controls is an etched frame here; the gauge
// covers it.
constexpr ui::DialogItem kStatusOpItems[] = {
    {kStatusOpShade, WC_STATIC, "", SS_ETCHEDFRAME, 16, 16, 126, 16},
};

}  // namespace

const ui::DialogTemplate kStatusOpDialog{
    "Generate Gain Frame Status", WS_CHILD | WS_VISIBLE | DS_SETFONT, 16, 32, 161, 49, kStatusOpItems};

}  // namespace morvane

TStatusOp::TStatusOp(TMDIClient& parent, TResId resId, const char* title, TWindow* client, bool shrinkToClient,
                     TModule* module)
    : TMDIChild(parent, title, client != nullptr ? client : new TDialog(nullptr, resId), shrinkToClient, module),
      resId_(resId),
      shrink_(shrinkToClient) {
  TWindow* dialog = GetClientWindow();
  new TStatic(dialog, morvane::kStatusOpShade);
  gauge_ = new TGauge(dialog, "%d%%", morvane::kStatusOpGauge, 0, 0, 64, 16, true, 1);
  gauge_->SetRange(0, 100);
}

void TStatusOp::SetupWindow() {
  // The base call comes first because the code below needs the window handles.
  TMDIChild::SetupWindow();
  TWindow* dialog = GetClientWindow();
  // Shrunk to the client: the dialog's own size from its template.
  const ui::DialogTemplate* layout = ui::FindDialogTemplate(nullptr, resId_);
  if (shrink_ && layout != nullptr && dialog != nullptr && dialog->GetHandle() != nullptr) {
    // The template's size is in dialog units: MapDialogRect turns it into pixels, then
    // AdjustWindowRectEx adds the window's borders and caption.
    RECT size{0, 0, layout->cx, layout->cy};
    ::MapDialogRect(dialog->GetHandle(), &size);
    ::AdjustWindowRectEx(&size, GetStyle(), FALSE, GetExStyle());
    const TRect place = GetWindowRect();
    // GetWindowRect answers in screen coordinates, but a child window is moved in those of its
    // parent.
    POINT corner{place.left, place.top};
    ::ScreenToClient(GetParentH(), &corner);
    MoveWindow(corner.x, corner.y, size.right - size.left, size.bottom - size.top, true);
  }
  HWND shade = dialog != nullptr ? dialog->GetDlgItem(morvane::kStatusOpShade) : nullptr;
  if (shade == nullptr || gauge_->GetHandle() == nullptr) return;
  RECT place;
  ::GetWindowRect(shade, &place);
  POINT corner{place.left, place.top};
  ::ScreenToClient(dialog->GetHandle(), &corner);
  ::MoveWindow(gauge_->GetHandle(), corner.x, corner.y, place.right - place.left, place.bottom - place.top, FALSE);
  // The gauge draws its own sunken box where the frame was.
  ::ShowWindow(shade, SW_HIDE);
}

void TStatusOp::SetValue(int percent) {
  gauge_->SetValue(percent);
  // Paints at once instead of waiting for the message loop, which does not run while a long
  // operation holds the thread.
  gauge_->UpdateWindow();
}
