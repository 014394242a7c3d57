#include "morvane/status/install.h"

#include <memory>

#include "morvane/status/status_op.h"
#include "platform/owl/mdi_client.h"
#include "platform/win/windows.h"

namespace morvane::status {

StatusOpMaker TStatusOpMaker() {
  ui::RegisterDialogTemplate(nullptr, static_cast<WORD>(kStatusOpResource), kStatusOpDialog);
  return [](const StatusOpRequest& request) -> std::unique_ptr<StatusOpServices> {
    // Without the client's window there is nowhere to show it: the caller
    // then goes on without a progress window.
    auto* client = request.client != nullptr
                       ? dynamic_cast<TMDIClient*>(TWindow::GetWindowPtr(request.client->ClientHandle()))
                       : nullptr;
    if (client == nullptr) return nullptr;
    auto window = std::make_unique<TStatusOp>(*client, TResId(request.resource), request.title, nullptr, true);
    window->Create();
    // A child made while the active one is maximised comes maximised; the
    // progress window keeps its own small size.
    window->ShowWindow(window->IsZoomed() ? SW_RESTORE : SW_SHOW);
    return window;
  };
}

}  // namespace morvane::status
